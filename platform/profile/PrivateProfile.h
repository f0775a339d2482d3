// This file declares the private-profile functions that read and write values of INI files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A file name that is not a full path refers to the Windows folder (PRAVEX_WINDIR). Section and
// key names compare without regard to the case of the ASCII letters; the first section and the
// first key of a name count.

// Copies the key's value (blanks around it removed, then one pair of enclosing double or single
// quotes) into buffer, at most size - 1 characters and a terminating NUL, and returns the number
// of characters copied. A missing file, section or key gives the default (trailing blanks
// removed). A file that is not a regular file reads as missing. Section and key must be given.
std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const char* fileName);

// Writes "key=value" into the section, creating the file (not a missing folder), the section and
// the key as needed. An existing key line keeps everything up to its "="; only its value is
// replaced, and every other line stays byte for byte. A null value removes the key's line, a
// null key the whole section. The file is replaced atomically (a temporary file in the same
// folder, then a rename; its permissions are kept), and written through a link to its target.
// With section, key and value all null only the file name is checked (the profile cache flush
// of the original facility; there is no cache here). Nonzero on success, 0 on failure.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName);

// The path a profile file name refers to: a full path as it is, any other name inside the
// Windows folder.
std::string ProfileFilePath(const std::string& fileName);

// The same rules on a file's text, for the functions above and for their tests.
// The key's value as read (trimmed, one pair of enclosing quotes removed), or false when the
// section or the key is missing.
bool ReadProfileText(std::string_view text, std::string_view section, std::string_view key,
                     std::string& value);
// The text with the change made: value set (null: the key removed) in the section, or the section
// removed when key is null. Every untouched line stays byte for byte.
std::string ChangeProfileText(std::string_view text, std::string_view section, const char* key,
                              const char* value);
