// This file implements the reading of a page's object parameters with a small tolerant scanner.
#include "host/PageParameters.h"

#include <cctype>
#include <cstdint>

#include "rtl/AsciiCase.h"
#include "rtl/Utf16.h"

namespace {

// Finds one object element in HTML text and collects its param children, without building a
// document tree. ReadObjectParameters jumps from one '<' to the next and lets ReadTag consume each
// tag; ReadTag passes attribute values, but not names, through DecodeReferences. IsOurObject picks
// the element by its classid, and Attribute looks up values in the parsed tag. The scan position,
// which ReadTag moves past each tag, is the state that ties the two loops together.
std::string DecodeReferences(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      decoded += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    // The distance limit keeps an ordinary "&" from pairing with a far-off semicolon. The longest
    // decimal reference in range, "&#1114111;", has a distance of 9 and fits. On a miss only the
    // "&" is written, and the text after it is scanned as usual.
    if (end == std::string_view::npos || end - i > 10) {
      decoded += '&';
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    static constexpr std::pair<std::string_view, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool known = false;
    for (const auto& [entity, character] : named) {
      if (name == entity) {
        decoded += character;
        known = true;
      }
    }
    if (!known && name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      bool valid = !digits.empty();
      for (char c : digits) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : hex && std::isxdigit(static_cast<unsigned char>(c))
                              ? AsciiLower(c) - 'a' + 10
                              : -1;
        // Testing code before the multiplication bounds it: 0x10FFFF * 16 + 15 still fits in 32
        // bits.
        if (digit < 0 || code > 0x10FFFF) {
          valid = false;
          break;
        }
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
      if (valid) {
        // A reference to nothing, to a surrogate or beyond Unicode stands for U+FFFD.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        AppendUtf8(decoded, code);
        known = true;
      }
    }
    if (!known) {
      decoded += '&';
      continue;
    }
    // Continues behind the semicolon, so decoded text is not decoded again: "&amp;lt;" yields
    // "&lt;".
    i = end;
  }
  return decoded;
}

struct HtmlTag {
  std::string Name;  // lower case; "/object" for an end tag
  std::vector<PageParameter> Attributes;
};

// Reads the tag that starts at html[position] == '<'; position ends after its '>'.
HtmlTag ReadTag(std::string_view html, std::size_t& position) {
  HtmlTag tag;
  std::size_t i = position + 1;
  auto skipBlanks = [&] {
    while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
  };
  // A slash ends the name only once the name has begun. Thus "</object>" gives "/object", while
  // "<br/>" gives "br".
  while (i < html.size() && !std::isspace(static_cast<unsigned char>(html[i])) && html[i] != '>' &&
         !(html[i] == '/' && !tag.Name.empty()))
    tag.Name += AsciiLower(html[i++]);
  while (i < html.size()) {
    skipBlanks();
    if (i >= html.size() || html[i] == '>') break;
    if (html[i] == '/') {
      ++i;
      continue;
    }
    std::string name;
    while (i < html.size() && !std::isspace(static_cast<unsigned char>(html[i])) && html[i] != '=' &&
           html[i] != '>' && html[i] != '/')
      name += html[i++];
    skipBlanks();
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      skipBlanks();
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const std::size_t end = html.find(quote, i);
        // A value whose closing quote is absent runs to the end of the text.
        const std::size_t stop = end == std::string_view::npos ? html.size() : end;
        value = DecodeReferences(html.substr(i, stop - i));
        i = stop == html.size() ? stop : stop + 1;
      } else {
        std::string bare;
        // A slash does not end a bare value, so value=a/b stays whole.
        while (i < html.size() && !std::isspace(static_cast<unsigned char>(html[i])) && html[i] != '>')
          bare += html[i++];
        value = DecodeReferences(bare);
      }
    }
    // A stray "=" with no name before it still has its value consumed, which keeps the loop
    // advancing; the nameless result is dropped.
    if (!name.empty()) tag.Attributes.push_back({std::move(name), std::move(value)});
  }
  position = i < html.size() ? i + 1 : html.size();
  return tag;
}

// The first of several equally named attributes wins. The result points into the tag and is valid
// only while that tag lives.
const std::string* Attribute(const HtmlTag& tag, std::string_view name) {
  for (const auto& attribute : tag.Attributes)
    if (SameTextAscii(attribute.Name, name)) return &attribute.Value;
  return nullptr;
}

// Removes braces only as a pair; a lone one stays and makes the comparison in IsOurObject fail.
std::string_view StripBraces(std::string_view text) {
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') return text.substr(1, text.size() - 2);
  return text;
}

bool IsOurObject(const HtmlTag& tag, std::string_view clsid) {
  const std::string* classId = Attribute(tag, "classid");
  if (!classId) return false;
  std::string_view text = *classId;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.size() < 6 || !SameTextAscii(text.substr(0, 6), "clsid:")) return false;
  return SameTextAscii(StripBraces(text.substr(6)), StripBraces(clsid));
}

}  // namespace

std::optional<std::vector<PageParameter>> ReadObjectParameters(std::string_view html,
                                                               std::string_view clsid) {
  std::optional<std::vector<PageParameter>> parameters;
  int depth = 0;  // nested <object> elements inside ours
  std::size_t position = 0;
  while ((position = html.find('<', position)) != std::string_view::npos) {
    if (html.substr(position, 4) == "<!--") {
      const std::size_t end = html.find("-->", position + 4);
      // An unclosed comment ends the scan, and parameters collected before it are still returned.
      if (end == std::string_view::npos) break;
      position = end + 3;
      continue;
    }
    const HtmlTag tag = ReadTag(html, position);
    if (!parameters) {
      // Creating the empty list marks the element as found, so an object without parameters yields
      // an empty list, not nullopt. Later objects cannot restart the collection.
      if (tag.Name == "object" && IsOurObject(tag, clsid)) parameters.emplace();
      continue;
    }
    if (tag.Name == "object") {
      ++depth;
    } else if (tag.Name == "/object") {
      // At depth 0 this end tag closes our own element. A nested object raises depth to 1, its end
      // tag brings it back to 0, and param tags in between are ignored.
      if (depth == 0) break;
      --depth;
    } else if (tag.Name == "param" && depth == 0) {
      const std::string* name = Attribute(tag, "name");
      const std::string* value = Attribute(tag, "value");
      // A missing value becomes an empty string, but a param without a name is skipped.
      if (name && !name->empty()) parameters->push_back({*name, value ? *value : std::string()});
    }
  }
  return parameters;
}

std::optional<PageParameter> SplitAssignment(std::string_view text) {
  const std::size_t equals = text.find('=');
  // "A=B=C" splits into "A" and "B=C", and "A=" gives an empty value.
  if (equals == std::string_view::npos || equals == 0) return std::nullopt;
  return PageParameter{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}
