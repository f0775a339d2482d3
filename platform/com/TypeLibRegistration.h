// This file declares the registration of type libraries and the registry helpers of class
// registration, over the registry store under HKEY_CLASSES_ROOT.
#pragma once

#include <string_view>

#include "platform/com/TypeInfo.h"

// Writes the library's registration: TypeLib\{LIBID}\<major>.<minor> with its help string,
// FLAGS, HELPDIR and <locale in hex>\win64 (the library's file), and for each interface
// Interface\{IID} with its name, proxy-stub class and TypeLib back-reference. Writing it again
// writes the same values. S_OK, or TYPE_E_REGISTRYACCESS when the store refuses a key or value
// (what was written before stays).
HRESULT RegisterTypeLib(const TypeLibInfo& library, std::string_view fullPath,
                        std::string_view helpDir);
// Removes what RegisterTypeLib wrote (the TypeLib\{LIBID} key only when no other version is left);
// missing keys are passed over. S_OK, or TYPE_E_REGISTRYACCESS.
HRESULT UnRegisterTypeLib(const TypeLibInfo& library);

// Sets a string value of a key under HKEY_CLASSES_ROOT, creating the key and its parents;
// valueName "" is the key's default value. False when the store refuses.
bool ClassesRootSetValue(std::string_view key, std::string_view valueName, std::string_view value);
// Creates a key under HKEY_CLASSES_ROOT with no value. False when the store refuses.
bool ClassesRootCreateKey(std::string_view key);
// Deletes a key under HKEY_CLASSES_ROOT that has no subkeys; true when it is gone (also when it
// was missing), false when the store refuses.
bool ClassesRootDeleteKey(std::string_view key);
