// This file implements LogFileName.
#include "tools/LogFileName.h"

#include <string>
#include <utility>

namespace {

// Turns a posted body and its request path into a plain local file name. LogFileName takes the
// text of the DestinationFile element, decodes it and reduces it with SafeSegment, then falls back
// to the path and finally to a fixed name whenever the result is empty. ElementValue returns an
// empty view when either tag is missing, so a missing element and an empty one take the same
// fallback.
std::string_view ElementValue(std::string_view body, std::string_view element) {
  const std::string open = "<" + std::string(element) + ">";
  const std::string close = "</" + std::string(element) + ">";
  const std::size_t start = body.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t valueStart = start + open.size();
  const std::size_t end = body.find(close, valueStart);
  if (end == std::string_view::npos) return {};
  return body.substr(valueStart, end - valueStart);
}

// The engine escapes "&", "<" and ">" in the envelope's values; the predefined entities are
// turned back into their characters, anything else is left as it is.
std::string DecodeEntities(std::string_view value) {
  static constexpr std::pair<std::string_view, char> Entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string decoded;
  // Decoded characters are not scanned again: "&amp;lt;" becomes "&lt;", not "<".
  while (!value.empty()) {
    bool replaced = false;
    for (const auto& [entity, character] : Entities) {
      if (!value.starts_with(entity)) continue;
      decoded += character;
      value.remove_prefix(entity.size());
      replaced = true;
      break;
    }
    if (replaced) continue;
    decoded += value.front();
    value.remove_prefix(1);
  }
  return decoded;
}

std::string SafeSegment(std::string_view value) {
  // Both separators count, so "logs\a.txt" gives "a.txt"; a value that ends in a slash or holds
  // only dots gives an empty name.
  const std::size_t slash = value.find_last_of("/\\");
  if (slash != std::string_view::npos) value.remove_prefix(slash + 1);
  while (!value.empty() && value.front() == '.') value.remove_prefix(1);
  std::string safe;
  for (const char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    // The test is per byte, so a two-byte UTF-8 letter becomes "__".
    safe += plain ? c : '_';
  }
  // Long enough for any log name, short enough for any file system.
  if (safe.size() > 200) safe.resize(200);
  return safe;
}

}  // namespace

std::string LogFileName(std::string_view body, std::string_view requestPath) {
  // The query goes first, since SafeSegment would cut at a slash inside it: "/a.txt?x=/b" would
  // give "b".
  const std::size_t query = requestPath.find('?');
  if (query != std::string_view::npos) requestPath = requestPath.substr(0, query);
  std::string name = SafeSegment(DecodeEntities(ElementValue(body, "DestinationFile")));
  if (name.empty()) name = SafeSegment(requestPath);
  if (name.empty()) name = "log";
  return name;
}

std::string NumberedFileName(const std::string& name, unsigned attempt) {
  if (attempt <= 1) return name;
  const std::size_t dot = name.rfind('.');
  // Only the last dot starts the extension, so "a.tar.gz" gives "a.tar-2.gz"; a name whose only
  // dot is in front gets the number at its end.
  const std::size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, stemEnd) + "-" + std::to_string(attempt) + name.substr(stemEnd);
}
