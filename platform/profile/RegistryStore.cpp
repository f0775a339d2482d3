// This file implements RegistryStore and its text format.
#include "platform/profile/RegistryStore.h"

#include <cstdio>

#include "rtl/AsciiCase.h"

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

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(position, end - position));
    position = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++position;
  }
  return lines;
}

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
  text = Trim(text);
  if (text.empty()) return true;
  if (text.back() == ',') text.remove_suffix(1);
  std::size_t position = 0;
  for (;;) {
    std::size_t comma = text.find(',', position);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view token = Trim(text.substr(position, comma - position));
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

RegistryStore::RegistryStore() {
  for (const std::string& name : RootNames()) FKeys.emplace(FoldPath(name), RegistryKey{name, {}});
}

RegistryKey* RegistryStore::Find(std::string_view path) {
  const auto found = FKeys.find(FoldPath(NormalizeRegistryPath(path)));
  return found == FKeys.end() ? nullptr : &found->second;
}

RegistryKey* RegistryStore::Create(std::string_view path, bool& created) {
  created = false;
  const std::string normalized = NormalizeRegistryPath(path);
  const std::size_t rootEnd = std::min(normalized.find('\\'), normalized.size());
  if (FKeys.find(FoldPath(normalized.substr(0, rootEnd))) == FKeys.end()) return nullptr;
  // Each key's path continues its parent's path as stored, so a name keeps the case in which it
  // was first written.
  RegistryKey* key = &FKeys.find(FoldPath(normalized.substr(0, rootEnd)))->second;
  std::size_t end = rootEnd;
  while (end < normalized.size()) {
    const std::size_t next = std::min(normalized.find('\\', end + 1), normalized.size());
    const std::string path = key->Path + normalized.substr(end, next - end);
    auto [slot, inserted] = FKeys.try_emplace(FoldPath(path), RegistryKey{path, {}});
    created = inserted;
    key = &slot->second;
    end = next;
  }
  return key;
}

bool RegistryStore::HasSubkeys(std::string_view path) const {
  const std::string prefix = FoldPath(NormalizeRegistryPath(path)) + "\\";
  const auto next = FKeys.lower_bound(prefix);
  return next != FKeys.end() && next->first.compare(0, prefix.size(), prefix) == 0;
}

bool RegistryStore::Delete(std::string_view path) {
  const std::string folded = FoldPath(NormalizeRegistryPath(path));
  const auto found = FKeys.find(folded);
  if (found == FKeys.end() || folded.find('\\') == std::string::npos || HasSubkeys(path))
    return false;
  FKeys.erase(found);
  return true;
}

std::vector<std::string> RegistryStore::SubkeyNames(std::string_view path) const {
  std::vector<std::string> names;
  const std::string prefix = FoldPath(NormalizeRegistryPath(path)) + "\\";
  for (auto it = FKeys.lower_bound(prefix);
       it != FKeys.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (it->first.find('\\', prefix.size()) == std::string::npos)
      names.push_back(it->second.Path.substr(prefix.size()));
  }
  return names;
}

bool RegistryStore::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(text);
  RegistryStore parsed;
  RegistryKey* current = nullptr;
  bool headerSeen = false;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = Trim(lines[index]);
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
      current = parsed.Create(line.substr(1, line.size() - 2), created);
      if (current == nullptr) return false;
      continue;
    }
    if (current == nullptr) return false;

    RegistryValue value;
    std::string_view rest;
    if (line.front() == '@') {
      rest = line.substr(1);
    } else if (!ParseQuoted(line, value.Name, rest)) {
      return false;
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') return false;
    std::string data(Trim(rest.substr(1)));

    if (!data.empty() && data.front() == '"') {
      std::string_view after;
      if (!ParseQuoted(data, value.Data, after) || !Trim(after).empty()) return false;
      value.Data += '\0';
      value.Type = TypeString;
    } else if (data.starts_with("dword:")) {
      std::uint32_t number = 0;
      if (!ParseHexNumber(std::string_view(data).substr(6), number)) return false;
      for (int shift = 0; shift < 32; shift += 8) value.Data += static_cast<char>(number >> shift);
      value.Type = TypeDword;
    } else if (data.starts_with("hex")) {
      while (!data.empty() && data.back() == '\\' && index + 1 < lines.size()) {
        data.pop_back();
        data += Trim(lines[++index]);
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

    if (RegistryValue* existing = current->FindValue(value.Name))
      *existing = std::move(value);
    else
      current->Values.push_back(std::move(value));
  }
  if (!headerSeen) return false;
  *this = std::move(parsed);
  return true;
}

std::string RegistryStore::Serialize() const {
  std::string text(Header);
  text += "\n\n";
  for (const auto& [folded, key] : FKeys) {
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
  return text;
}
