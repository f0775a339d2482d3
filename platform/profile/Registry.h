// This file declares the registry functions over the registry store file.
#pragma once

#include <cstdint>
#include <string>

// The store is one text file in the "Windows Registry Editor Version 5.00" format at the setting
// PRAVEX_REGISTRY (default ~/.local/share/pravex/registry.reg), holding the root keys
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS. Every call reads the
// store afresh; every change locks the store (a lock file beside it), reads it, changes it and
// replaces it atomically, so two processes never lose each other's keys. A change waits a few
// seconds at most for a lock that another process holds, then fails with ERROR_LOCK_VIOLATION
// (RegistryStoreFile.h). While a RegistrySession is open, the calls work on its copy of the store
// instead. A store that the user cannot write refuses every access that asks for a write right
// (ERROR_ACCESS_DENIED). Key and value names compare without regard to the case of the ASCII
// letters. Results are Windows error codes.

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using REGSAM = DWORD;

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_OUTOFMEMORY = 14;
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_CANTREAD = 1012;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM DELETE_ACCESS = 0x00010000;  // the standard right DELETE
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens the key below key, creating it and any missing keys above it (and persisting them) when
// it is missing; an empty or null subKey opens key itself. className, options and security are
// accepted and ignored. disposition, when given, tells whether the key was created.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                    REGSAM samDesired, const void* securityAttributes, PHKEY result,
                    DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM samDesired, PHKEY result);
// Reads a value (null or empty name: the key's default value). With data null only the type and
// the size are returned; with a buffer too small ERROR_MORE_DATA and the size needed. String
// values are returned with their terminating NUL.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* dataSize);
// Stores a value of any type as the given bytes; needs KEY_SET_VALUE.
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise); a root key cannot be
// deleted.
LONG RegDeleteKey(HKEY key, const char* subKey);
// The name of the index-th subkey (in the store's order, which is sorted without regard to
// case); ERROR_NO_MORE_ITEMS past the last. nameSize is in characters, the NUL included on entry
// and excluded on return.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                  char* className, DWORD* classSize, void* lastWriteTime);
LONG RegCloseKey(HKEY key);

// The store file's path: PRAVEX_REGISTRY, or ~/.local/share/pravex/registry.reg.
std::string RegistryStorePath();
