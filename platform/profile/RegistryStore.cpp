// This file implements RegistryStore and its text format.
#include "platform/profile/RegistryStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <utility>

#include "rtl/AsciiCase.h"
#include "rtl/TrimBlanks.h"

namespace {

constexpr std::string_view Header = "Windows Registry Editor Version 5.00";
constexpr std::uint32_t TypeString = 1;
constexpr std::uint32_t TypeExpandString = 2;
constexpr std::uint32_t TypeBinary = 3;
constexpr std::uint32_t TypeDword = 4;
constexpr std::uint32_t TypeMultiString = 7;

bool IsStringType(std::uint32_t type) {
  return type == TypeString || type == TypeExpandString || type == TypeMultiString;
}

// The lines of a text one by one, ended by "\r\n", "\n" or "\r".
class LineReader {
public:
  explicit LineReader(std::string_view text) : FText(text) {}
  bool Next(std::string_view& line) {
    if (FPosition >= FText.size()) return false;
    std::size_t end = FPosition;
    while (end < FText.size() && FText[end] != '\r' && FText[end] != '\n') ++end;
    line = FText.substr(FPosition, end - FPosition);
    FPosition = end + 1;
    if (end + 1 < FText.size() && FText[end] == '\r' && FText[end + 1] == '\n') ++FPosition;
    return true;
  }

private:
  std::string_view FText;
  std::size_t FPosition = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal number of 1 to 8 digits.
bool ParseHexNumber(std::string_view text, std::uint32_t& number) {
  if (text.empty() || text.size() > 8) return false;
  number = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

// "xx,xx,...": one or two hex digits per byte; a single trailing comma is allowed.
bool ParseHexBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  text = TrimBlanks(text);
  if (text.empty()) return true;
  if (text.back() == ',') text.remove_suffix(1);
  std::size_t position = 0;
  for (;;) {
    std::size_t comma = text.find(',', position);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view token = TrimBlanks(text.substr(position, comma - position));
    std::uint32_t byte = 0;
    if (token.size() > 2 || !ParseHexNumber(token, byte)) return false;
    bytes += static_cast<char>(byte);
    if (comma == text.size()) return true;
    position = comma + 1;
  }
}

// A quoted text at the start of text, \\ and \" escaped; the rest after the closing quote.
bool ParseQuoted(std::string_view text, std::string& result, std::string_view& rest) {
  if (text.empty() || text.front() != '"') return false;
  result.clear();
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      result += text[++i];
    } else if (text[i] == '"') {
      rest = text.substr(i + 1);
      return true;
    } else {
      result += text[i];
    }
  }
  return false;
}

std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string HexBytes(std::string_view bytes) {
  std::string text;
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i > 0) text += ',';
    text += digits;
  }
  return text;
}

// A string that a quoted text can carry: one terminating NUL, no other NUL and no line break.
bool FitsQuoted(const std::string& data) {
  if (data.empty() || data.back() != '\0') return false;
  return data.find_first_of(std::string_view("\0\r\n", 3)) == data.size() - 1;
}

std::string FoldPath(std::string_view path) { return AsciiUpperCase(path); }

// Orders paths as their upper-cased forms order, without making them.
int CompareFolded(std::string_view left, std::string_view right) {
  const std::size_t common = std::min(left.size(), right.size());
  std::size_t i = 0;
  // Neighbouring keys share long beginnings, and equal bytes fold equally: pass over them eight
  // at a time.
  while (i + 8 <= common && std::memcmp(left.data() + i, right.data() + i, 8) == 0) i += 8;
  for (; i < common; ++i) {
    const auto a = static_cast<unsigned char>(AsciiUpper(left[i]));
    const auto b = static_cast<unsigned char>(AsciiUpper(right[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// One value line (trimmed, after the first key); lines gives the continuation lines of a hex list.
bool ReadValue(std::string_view line, LineReader& lines, RegistryValue& value) {
  std::string_view rest;
  if (line.front() == '@') {
    rest = line.substr(1);
  } else if (!ParseQuoted(line, value.Name, rest)) {
    return false;
  }
  rest = TrimBlanks(rest);
  if (rest.empty() || rest.front() != '=') return false;
  std::string data(TrimBlanks(rest.substr(1)));

  if (!data.empty() && data.front() == '"') {
    std::string_view after;
    if (!ParseQuoted(data, value.Data, after) || !TrimBlanks(after).empty()) return false;
    value.Data += '\0';
    value.Type = TypeString;
  } else if (data.starts_with("dword:")) {
    std::uint32_t number = 0;
    if (!ParseHexNumber(std::string_view(data).substr(6), number)) return false;
    for (int shift = 0; shift < 32; shift += 8) value.Data += static_cast<char>(number >> shift);
    value.Type = TypeDword;
  } else if (data.starts_with("hex")) {
    std::string_view next;
    while (!data.empty() && data.back() == '\\' && lines.Next(next)) {
      data.pop_back();
      data += TrimBlanks(next);
    }
    std::size_t colon = data.find(':');
    if (colon == std::string::npos) return false;
    const std::string_view kind = std::string_view(data).substr(3, colon - 3);
    if (kind.empty()) {
      value.Type = TypeBinary;
    } else if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' ||
               !ParseHexNumber(kind.substr(1, kind.size() - 2), value.Type)) {
      return false;
    }
    std::string bytes;
    if (!ParseHexBytes(std::string_view(data).substr(colon + 1), bytes)) return false;
    if (IsStringType(value.Type)) {
      if (bytes.size() % 2 != 0) return false;
      for (std::size_t i = 0; i < bytes.size(); i += 2)
        value.Data += bytes[i + 1] == '\0' ? bytes[i] : '?';
    } else {
      value.Data = std::move(bytes);
    }
  } else {
    return false;
  }
  return true;
}

void SetValue(RegistryKey& key, RegistryValue value) {
  if (RegistryValue* existing = key.FindValue(value.Name))
    *existing = std::move(value);
  else
    key.Values.push_back(std::move(value));
}

void AppendKeySection(const RegistryKey& key, std::string& text) {
  text += '[';
  text += key.Path;
  text += "]\n";
  for (const RegistryValue& value : key.Values) {
    text += value.Name.empty() ? std::string("@") : Quote(value.Name);
    text += '=';
    if (value.Type == TypeString && FitsQuoted(value.Data)) {
      text += Quote(std::string_view(value.Data).substr(0, value.Data.size() - 1));
    } else if (value.Type == TypeDword && value.Data.size() == 4) {
      std::uint32_t number = 0;
      for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(value.Data[static_cast<std::size_t>(i)]);
      char digits[16];
      std::snprintf(digits, sizeof digits, "dword:%08x", number);
      text += digits;
    } else if (value.Type == TypeBinary) {
      text += "hex:" + HexBytes(value.Data);
    } else {
      char kind[16];
      std::snprintf(kind, sizeof kind, "hex(%x):", value.Type);
      text += kind;
      if (IsStringType(value.Type)) {
        std::string wide;
        for (char c : value.Data) {
          wide += c;
          wide += '\0';
        }
        text += HexBytes(wide);
      } else {
        text += HexBytes(value.Data);
      }
    }
    text += '\n';
  }
  text += '\n';
}

// ---- Recognising the text that Serialize writes ----------------------------------------------
// Each check accepts only what Serialize writes for the value read from it; anything else sends
// the whole text to the full reader, which decides whether it is in the format at all. The
// checks walk a text that ends in a NUL (std::string's own), which stops every loop.

constexpr std::array<bool, 256> ByteSet(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr auto LowerHexDigits = ByteSet("0123456789abcdef");
constexpr auto QuotedStops = ByteSet(std::string_view("\"\\\n\0", 4));

bool IsLowerHex(char c) { return LowerHexDigits[static_cast<unsigned char>(c)]; }

// The end (after the closing quote) of the quoted text at p as Quote writes it, or nullptr.
const char* WrittenQuotedEnd(const char* p, const char* end, bool nulAllowed) {
  if (*p != '"') return nullptr;
  for (++p;; ++p) {
    while (!QuotedStops[static_cast<unsigned char>(*p)]) ++p;
    if (*p == '"') return p + 1;
    if (*p == '\\') {
      if (p[1] != '\\' && p[1] != '"') return nullptr;
      ++p;
    } else if (*p == '\n' || p == end || !nulAllowed) {
      return nullptr;
    }
  }
}

// What a hex list as HexBytes writes it holds.
struct HexList {
  std::size_t Bytes = 0;
  bool FitsQuoted = false;  // for two bytes per character: as FitsQuoted says of the characters
};

// The end of the hex list at p ("xx,xx,...", lower-case, no trailing comma or continuation), or
// nullptr; wide: every second byte 00.
const char* WrittenHexEnd(const char* p, bool wide, HexList& list) {
  list = HexList{};
  if (!IsLowerHex(*p)) return p;  // an empty list
  bool breakSeen = false;
  for (;; p += 3) {
    if (!IsLowerHex(p[0]) || !IsLowerHex(p[1])) return nullptr;
    if (wide && list.Bytes % 2 == 1) {
      if (p[0] != '0' || p[1] != '0') return nullptr;
    } else if (wide) {
      const int character = HexDigit(p[0]) * 16 + HexDigit(p[1]);
      list.FitsQuoted = character == 0 && !breakSeen;
      breakSeen = breakSeen || character == 0 || character == '\r' || character == '\n';
    }
    ++list.Bytes;
    if (p[2] != ',') break;
  }
  if (wide && list.Bytes % 2 != 0) return nullptr;
  return p + 2;
}

// The end of the data at p (after "="), or nullptr.
const char* WrittenDataEnd(const char* p, const char* end) {
  const std::string_view start(p, std::min<std::size_t>(static_cast<std::size_t>(end - p), 6));
  if (*p == '"') return WrittenQuotedEnd(p, end, false);
  HexList list;
  if (start.starts_with("dword:")) {
    p += 6;
    for (int i = 0; i < 8; ++i)
      if (!IsLowerHex(p[i])) return nullptr;
    return p + 8;
  }
  if (start.starts_with("hex:")) return WrittenHexEnd(p + 4, false, list);
  if (!start.starts_with("hex(")) return nullptr;
  p += 4;
  const char* kindEnd = p;
  while (IsLowerHex(*kindEnd) && kindEnd - p < 8) ++kindEnd;
  std::uint32_t type = 0;
  if (kindEnd == p || (*p == '0' && kindEnd - p > 1) || kindEnd[0] != ')' || kindEnd[1] != ':' ||
      !ParseHexNumber(std::string_view(p, static_cast<std::size_t>(kindEnd - p)), type))
    return nullptr;
  // Binary data, a DWORD of four bytes and a string that fits a quoted text have forms of their
  // own.
  if (type == TypeBinary) return nullptr;
  const char* dataEnd = WrittenHexEnd(kindEnd + 2, IsStringType(type), list);
  if ((type == TypeDword && list.Bytes == 4) || (type == TypeString && list.FitsQuoted))
    return nullptr;
  return dataEnd;
}

// The end (its line break) of the value line at p as Serialize writes it, or nullptr; name is
// the name as written (quotes and escapes kept, empty for "@").
const char* WrittenValueLineEnd(const char* p, const char* end, std::string_view& name) {
  const char* nameEnd = p + 1;
  if (*p == '@') {
    name = {};
  } else {
    nameEnd = WrittenQuotedEnd(p, end, true);
    if (nameEnd == nullptr || nameEnd - p <= 2) return nullptr;  // "" is written as @
    name = std::string_view(p, static_cast<std::size_t>(nameEnd - p));
  }
  if (*nameEnd != '=') return nullptr;
  const char* dataEnd = WrittenDataEnd(nameEnd + 1, end);
  return dataEnd != nullptr && dataEnd < end && *dataEnd == '\n' ? dataEnd : nullptr;
}

// Names as written compare as the names do: the escapes of \ and " do not fold.
bool HasSameNames(std::vector<std::string_view>& names) {
  std::sort(names.begin(), names.end(),
            [](std::string_view a, std::string_view b) { return CompareFolded(a, b) < 0; });
  for (std::size_t i = 1; i < names.size(); ++i)
    if (SameTextAscii(names[i - 1], names[i])) return true;
  return false;
}

constexpr std::string_view WrittenHeader = "Windows Registry Editor Version 5.00\n\n";

}  // namespace

RegistryValue* RegistryKey::FindValue(std::string_view name) {
  for (RegistryValue& value : Values)
    if (SameTextAscii(value.Name, name)) return &value;
  return nullptr;
}

const std::vector<std::string>& RegistryStore::RootNames() {
  static const std::vector<std::string> names = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                 "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
  return names;
}

std::string NormalizeRegistryPath(std::string_view path) {
  std::string normalized;
  std::size_t position = 0;
  while (position <= path.size()) {
    std::size_t slash = path.find('\\', position);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(position, slash - position);
    if (!part.empty()) {
      if (normalized.empty()) {
        std::string root(part);
        for (const std::string& name : RegistryStore::RootNames())
          if (SameTextAscii(name, part)) root = name;
        normalized = root;
      } else {
        normalized += '\\';
        normalized += part;
      }
    }
    position = slash + 1;
  }
  return normalized;
}

RegistryStore::RegistryStore() { AddMissingRoots(); }

void RegistryStore::AddMissingRoots() {
  for (const std::string& name : RootNames())
    if (FindTextKey(name) == nullptr) FKeys.try_emplace(FoldPath(name), RegistryKey{name, {}});
}

std::string_view RegistryStore::PathOf(const TextKey& key) const {
  return std::string_view(FText).substr(key.SectionBegin + 1, key.PathSize);
}

std::vector<RegistryStore::TextKey>::const_iterator RegistryStore::FirstTextKeyFrom(
    std::string_view folded) const {
  return std::lower_bound(FTextKeys.begin(), FTextKeys.end(), folded,
                          [&](const TextKey& key, std::string_view path) {
                            return CompareFolded(PathOf(key), path) < 0;
                          });
}

const RegistryStore::TextKey* RegistryStore::FindTextKey(std::string_view normalized) const {
  const auto found = FirstTextKeyFrom(normalized);
  if (found == FTextKeys.end() || !SameTextAscii(PathOf(*found), normalized)) return nullptr;
  return &*found;
}

RegistryStore::TextKey* RegistryStore::FindTextKey(std::string_view normalized) {
  return const_cast<TextKey*>(std::as_const(*this).FindTextKey(normalized));
}

RegistryKey* RegistryStore::FindNormalized(std::string_view normalized) {
  if (const auto found = FKeys.find(FoldPath(normalized)); found != FKeys.end())
    return &found->second;
  TextKey* key = FindTextKey(normalized);
  if (key == nullptr || key->Deleted) return nullptr;
  if (!key->Read) {
    auto read = std::make_unique<RegistryKey>(RegistryKey{std::string(PathOf(*key)), {}});
    const std::string_view section = std::string_view(FText).substr(
        key->SectionBegin + key->PathSize + 3, key->SectionSize - key->PathSize - 3);
    LineReader lines(section);
    std::string_view line;
    while (lines.Next(line) && !line.empty()) {
      RegistryValue value;
      ReadValue(line, lines, value);  // checked when the text was indexed
      read->Values.push_back(std::move(value));
    }
    key->Read = std::move(read);
  }
  return key->Read.get();
}

RegistryKey* RegistryStore::Find(std::string_view path) {
  return FindNormalized(NormalizeRegistryPath(path));
}

RegistryKey* RegistryStore::Create(std::string_view path, bool& created) {
  created = false;
  const std::string normalized = NormalizeRegistryPath(path);
  const std::size_t rootEnd = std::min(normalized.find('\\'), normalized.size());
  RegistryKey* key = FindNormalized(normalized.substr(0, rootEnd));
  if (key == nullptr) return nullptr;
  // Each key's path continues its parent's path as stored, so a name keeps the case in which it
  // was first written.
  std::size_t end = rootEnd;
  while (end < normalized.size()) {
    const std::size_t next = std::min(normalized.find('\\', end + 1), normalized.size());
    const std::string path = key->Path + normalized.substr(end, next - end);
    key = FindNormalized(path);
    created = key == nullptr;
    if (created) key = &FKeys.try_emplace(FoldPath(path), RegistryKey{path, {}}).first->second;
    end = next;
  }
  return key;
}

bool RegistryStore::HasSubkeys(std::string_view path) const {
  const std::string prefix = FoldPath(NormalizeRegistryPath(path)) + "\\";
  const auto next = FKeys.lower_bound(prefix);
  if (next != FKeys.end() && next->first.compare(0, prefix.size(), prefix) == 0) return true;
  for (auto it = FirstTextKeyFrom(prefix);
       it != FTextKeys.end() && StartsWithFolded(PathOf(*it), prefix); ++it)
    if (!it->Deleted) return true;
  return false;
}

bool RegistryStore::Delete(std::string_view path) {
  const std::string normalized = NormalizeRegistryPath(path);
  if (normalized.find('\\') == std::string::npos || HasSubkeys(path)) return false;
  if (FKeys.erase(FoldPath(normalized)) > 0) return true;
  TextKey* key = FindTextKey(normalized);
  if (key == nullptr || key->Deleted) return false;
  key->Deleted = true;
  key->Read.reset();
  return true;
}

std::vector<std::string> RegistryStore::SubkeyNames(std::string_view path) const {
  const std::string prefix = FoldPath(NormalizeRegistryPath(path)) + "\\";
  const auto isChild = [&](std::string_view child) {
    return child.find('\\', prefix.size()) == std::string_view::npos;
  };
  std::vector<std::string> fromText;
  for (auto it = FirstTextKeyFrom(prefix);
       it != FTextKeys.end() && StartsWithFolded(PathOf(*it), prefix); ++it)
    if (!it->Deleted && isChild(PathOf(*it)))
      fromText.emplace_back(PathOf(*it).substr(prefix.size()));
  std::vector<std::string> added;
  for (auto it = FKeys.lower_bound(prefix);
       it != FKeys.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    if (isChild(it->first)) added.push_back(it->second.Path.substr(prefix.size()));
  std::vector<std::string> names;
  names.reserve(fromText.size() + added.size());
  std::merge(fromText.begin(), fromText.end(), added.begin(), added.end(),
             std::back_inserter(names),
             [](const std::string& a, const std::string& b) { return CompareFolded(a, b) < 0; });
  return names;
}

bool RegistryStore::Parse(std::string_view text) { return Load(std::string(text)); }

bool RegistryStore::Load(std::string text) {
  RegistryStore loaded;
  loaded.FKeys.clear();
  loaded.FText = std::move(text);
  const bool indexed = loaded.IndexWrittenText();
  if (!indexed) loaded.FTextKeys.clear();
  loaded.AddMissingRoots();
  if (!indexed) {
    if (!loaded.ReadText()) return false;
    loaded.FText.clear();
    loaded.FText.shrink_to_fit();
  }
  *this = std::move(loaded);
  return true;
}

// Indexes the keys of a text as Serialize writes it; false (index incomplete) for any other.
bool RegistryStore::IndexWrittenText() {
  const std::string_view text = FText;
  if (!text.starts_with(WrittenHeader) || text.find('\r') != std::string_view::npos) return false;
  std::vector<std::string_view> names;
  std::size_t position = WrittenHeader.size();
  while (position < text.size()) {
    std::size_t lineEnd = text.find('\n', position);
    if (text[position] != '[' || lineEnd == std::string_view::npos) return false;
    const std::string_view header = text.substr(position, lineEnd - position);
    if (header.size() < 3 || header.back() != ']') return false;
    const std::string_view path = header.substr(1, header.size() - 2);
    if (!FTextKeys.empty() && CompareFolded(PathOf(FTextKeys.back()), path) >= 0) return false;

    // The path must be as Create stores it: the root's own name, or the parent's path as
    // indexed (parents sort before their subkeys) and one more name that is not empty.
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) {
      const auto& roots = RootNames();
      if (std::find(roots.begin(), roots.end(), path) == roots.end()) return false;
    } else {
      const std::string_view parent = path.substr(0, slash);
      const std::string_view previous = FTextKeys.empty() ? "" : PathOf(FTextKeys.back());
      const bool parentIsPrevious =
          previous == parent || (previous.starts_with(parent) && previous.size() > parent.size() &&
                                 previous[parent.size()] == '\\');
      if (slash + 1 == path.size()) return false;
      if (!parentIsPrevious) {
        const TextKey* indexed = FindTextKey(parent);
        if (indexed == nullptr || PathOf(*indexed) != parent) return false;
      }
    }

    names.clear();
    const char* const end = FText.c_str() + FText.size();
    const char* line = FText.c_str() + lineEnd + 1;
    for (;;) {
      if (line == end) return false;
      if (*line == '\n') break;
      std::string_view name;
      line = WrittenValueLineEnd(line, end, name);
      if (line == nullptr) return false;
      names.push_back(name);
      ++line;
    }
    const std::size_t cursor = static_cast<std::size_t>(line - FText.c_str()) + 1;
    if (names.size() > 1 && HasSameNames(names)) return false;
    FTextKeys.push_back(TextKey{.SectionBegin = position,
                                .SectionSize = cursor - position,
                                .PathSize = path.size(),
                                .Read = nullptr,
                                .Deleted = false});
    position = cursor;
  }
  return true;
}

// Reads any text in the format into FKeys.
bool RegistryStore::ReadText() {
  std::string_view text = FText;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LineReader lines(text);
  RegistryKey* current = nullptr;
  bool headerSeen = false;
  std::string_view next;
  while (lines.Next(next)) {
    const std::string_view line = TrimBlanks(next);
    if (line.empty()) continue;
    if (!headerSeen) {
      if (line != Header) return false;
      headerSeen = true;
      continue;
    }
    if (line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') return false;
      bool created = false;
      current = Create(line.substr(1, line.size() - 2), created);
      if (current == nullptr) return false;
      continue;
    }
    if (current == nullptr) return false;
    RegistryValue value;
    if (!ReadValue(line, lines, value)) return false;
    SetValue(*current, std::move(value));
  }
  return headerSeen;
}

bool RegistryStore::Write(const std::function<bool(std::string_view)>& output) const {
  // Sections of the text that follow each other are handed on as one piece; keys written anew
  // are gathered up to a block.
  constexpr std::size_t BlockSize = 64 * 1024;
  std::size_t copyBegin = 0;
  std::size_t copyEnd = 0;
  std::string written(WrittenHeader);
  const auto flushCopy = [&] {
    const bool done =
        copyEnd == copyBegin || output(std::string_view(FText).substr(copyBegin, copyEnd - copyBegin));
    copyBegin = copyEnd = 0;
    return done;
  };
  const auto flushWritten = [&] {
    const bool done = written.empty() || output(written);
    written.clear();
    return done;
  };
  const auto writeKey = [&](const RegistryKey& key) {
    if (!flushCopy()) return false;
    AppendKeySection(key, written);
    return written.size() < BlockSize || flushWritten();
  };
  const auto copyKey = [&](const TextKey& key) {
    if (!flushWritten()) return false;
    if (copyEnd != key.SectionBegin && !flushCopy()) return false;
    if (copyEnd == copyBegin) copyBegin = key.SectionBegin;
    copyEnd = key.SectionBegin + key.SectionSize;
    return true;
  };

  auto text = FTextKeys.begin();
  auto added = FKeys.begin();
  while (text != FTextKeys.end() || added != FKeys.end()) {
    const bool takeText = added == FKeys.end() ||
                          (text != FTextKeys.end() && CompareFolded(PathOf(*text), added->first) < 0);
    bool done = true;
    if (!takeText) {
      done = writeKey((added++)->second);
    } else if (text->Deleted) {
      ++text;
    } else if (text->Read) {
      done = writeKey(*(text++)->Read);
    } else {
      done = copyKey(*text++);
    }
    if (!done) return false;
  }
  return flushWritten() && flushCopy();
}

std::string RegistryStore::Serialize() const {
  std::string text;
  text.reserve(FText.size() + WrittenHeader.size());
  Write([&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}
