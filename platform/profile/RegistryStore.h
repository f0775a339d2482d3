// This file declares RegistryStore, the registry's keys and values as held in the store file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RegistryValue {
  std::string Name;  // empty: the key's default value
  std::uint32_t Type = 0;
  std::string Data;  // the value's bytes as stored; strings carry their terminating NUL
};

struct RegistryKey {
  std::string Path;  // full path as first written, beginning with the root key's name
  std::vector<RegistryValue> Values;  // in the order they were first set

  RegistryValue* FindValue(std::string_view name);
};

// The contents of the store: every key by its full path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."),
// compared without regard to the case of the ASCII letters. The root keys always exist, and so
// does every key above an existing key.
//
// Text format: the line "Windows Registry Editor Version 5.00", then one "[path]" line per key,
// each followed by its values: "name"=... or @=... for the default value, with "text" (\\ and \"
// escaped) for a plain string, dword:xxxxxxxx for a DWORD, hex:bytes for binary data and
// hex(type):bytes for every other type or a string that a quoted text cannot carry. String types
// in hex form hold two bytes per character (the character, then 00), as the format does. A
// trailing backslash continues a hex list on the next line.
class RegistryStore {
public:
  static const std::vector<std::string>& RootNames();

  RegistryStore();

  // Replaces the contents with the text's; false (contents unchanged) when the text is not in the
  // format: no header line, a line that is neither a key, a value nor a comment, a value before
  // the first key, or a key outside the root keys.
  bool Parse(std::string_view text);
  std::string Serialize() const;

  RegistryKey* Find(std::string_view path);
  // The key, created with every missing key above it; created tells whether it was missing.
  // Nullptr when the path does not begin with a root key's name.
  RegistryKey* Create(std::string_view path, bool& created);
  // Removes the key; false when it is missing, is a root key or has subkeys.
  bool Delete(std::string_view path);
  bool HasSubkeys(std::string_view path) const;
  // The names (last path component) of the key's direct subkeys, sorted without regard to case.
  std::vector<std::string> SubkeyNames(std::string_view path) const;

private:
  std::map<std::string, RegistryKey> FKeys;  // upper-cased path -> key
};

// The path with empty components dropped ("A\\B\" -> "A\B"); the root's name in its proper case.
std::string NormalizeRegistryPath(std::string_view path);
