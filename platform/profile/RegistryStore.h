// This file declares RegistryStore, the registry's keys and values as held in the store file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
//
// Reading and writing take time and memory in proportion to the text: a text as Serialize writes
// it (what every store file written here holds) is only checked and indexed when it is read, each
// key's values are read when the key is first looked up, and writing copies the sections of the
// keys that nobody looked up as they were. Any other text is read whole.
class RegistryStore {
public:
  static const std::vector<std::string>& RootNames();

  RegistryStore();

  // Replaces the contents with the text's; false (contents unchanged) when the text is not in the
  // format: no header line, a line that is neither a key, a value nor a comment, a value before
  // the first key, or a key outside the root keys.
  bool Parse(std::string_view text);
  // As Parse, keeping the text itself rather than a copy.
  bool Load(std::string text);
  std::string Serialize() const;
  // Hands the text that Serialize makes to output, in order and in pieces; false as soon as
  // output returns false.
  bool Write(const std::function<bool(std::string_view)>& output) const;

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
  // A key whose section of FText ("[path]", its values, an empty line) is exactly what Serialize
  // writes for it.
  struct TextKey {
    std::size_t SectionBegin = 0;
    std::size_t SectionSize = 0;
    std::size_t PathSize = 0;  // the path begins one byte after the section
    std::unique_ptr<RegistryKey> Read;  // its values once looked up; then written from here
    bool Deleted = false;
  };

  std::string_view PathOf(const TextKey& key) const;
  bool IndexWrittenText();
  bool ReadText();
  void AddMissingRoots();
  TextKey* FindTextKey(std::string_view normalized);
  const TextKey* FindTextKey(std::string_view normalized) const;
  std::vector<TextKey>::const_iterator FirstTextKeyFrom(std::string_view folded) const;
  RegistryKey* FindNormalized(std::string_view normalized);

  std::string FText;
  std::vector<TextKey> FTextKeys;  // sorted without regard to case
  std::map<std::string, RegistryKey> FKeys;  // every other key: upper-cased path -> key
};

// The path with empty components dropped ("A\\B\" -> "A\B"); the root's name in its proper case.
std::string NormalizeRegistryPath(std::string_view path);
