// This file implements type-library registration and the class-registration helpers over the
// registry store.
#include "platform/com/TypeLibRegistration.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/profile/Registry.h"

namespace {

// The marshalers of Automation: one for dispinterfaces, one for dual and automation interfaces.
constexpr std::string_view DispatchProxyStub = "{00020420-0000-0000-C000-000000000046}";
constexpr std::string_view AutomationProxyStub = "{00020424-0000-0000-C000-000000000046}";

// Writes lower-case hexadecimal without prefix or padding, so locale 1033 becomes "409". A 32-bit
// value needs at most eight digits and the NUL, which fits the buffer.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string VersionText(const TypeLibInfo& library) {
  return Hex(library.MajorVersion) + "." + Hex(library.MinorVersion);
}

std::string LibraryKey(const TypeLibInfo& library) { return "TypeLib\\" + GuidToString(library.LibId); }

std::string VersionKey(const TypeLibInfo& library) { return LibraryKey(library) + "\\" + VersionText(library); }

// Probes only index 0, since one subkey is enough for the answer. A key that cannot be opened
// counts as having none.
bool HasSubkeys(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  char name[256];
  DWORD size = sizeof name;
  LONG result = RegEnumKeyEx(handle, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(handle);
  // ERROR_MORE_DATA means that a subkey exists but its name did not fit the buffer, so it counts
  // as found too.
  return result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
}

}  // namespace

bool ClassesRootSetValue(std::string_view key, std::string_view valueName, std::string_view value) {
  // A string_view need not end in NUL, while the registry calls take C strings, hence the copies.
  std::string keyText(key);
  std::string nameText(valueName);
  std::string valueText(value);
  HKEY handle = nullptr;
  // An existing key is opened rather than replaced, so its other values and subkeys stay and
  // registering again is harmless.
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, keyText.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  // String values are stored with their terminating NUL.
  LONG result = RegSetValueEx(handle, nameText.empty() ? nullptr : nameText.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(valueText.c_str()),
                              static_cast<DWORD>(valueText.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

bool ClassesRootCreateKey(std::string_view key) {
  std::string keyText(key);
  HKEY handle = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, keyText.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

bool ClassesRootDeleteKey(std::string_view key) {
  std::string keyText(key);
  // RegDeleteKey refuses a key that still has subkeys, so callers must delete from the leaves
  // upward. A missing key counts as success, which lets an interrupted or repeated removal run to
  // its end.
  LONG result = RegDeleteKey(HKEY_CLASSES_ROOT, keyText.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

HRESULT RegisterTypeLib(const TypeLibInfo& library, std::string_view fullPath,
                        std::string_view helpDir) {
  std::string version = VersionKey(library);
  std::string libId = GuidToString(library.LibId);
  bool written =
      ClassesRootSetValue(version, "", library.HelpString.empty() ? library.Name : library.HelpString) &&
      ClassesRootSetValue(version + "\\FLAGS", "", std::to_string(library.Flags)) &&
      ClassesRootSetValue(version + "\\HELPDIR", "", helpDir) &&
      ClassesRootSetValue(version + "\\" + Hex(library.Locale) + "\\win64", "", fullPath);
  for (const TypeInfo* typeInfo : library.Interfaces) {
    if (!written || !typeInfo) break;
    std::string key = "Interface\\" + GuidToString(typeInfo->Iid());
    std::string_view proxyStub = typeInfo->Dual() ? AutomationProxyStub : DispatchProxyStub;
    written = ClassesRootSetValue(key, "", typeInfo->Name()) &&
              ClassesRootSetValue(key + "\\ProxyStubClsid", "", proxyStub) &&
              ClassesRootSetValue(key + "\\ProxyStubClsid32", "", proxyStub) &&
              ClassesRootSetValue(key + "\\TypeLib", "", libId) &&
              ClassesRootSetValue(key + "\\TypeLib", "Version", VersionText(library));
  }
  return written ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(const TypeLibInfo& library) {
  bool removed = true;
  for (const TypeInfo* typeInfo : library.Interfaces) {
    if (!typeInfo) continue;
    std::string key = "Interface\\" + GuidToString(typeInfo->Iid());
    for (const std::string& subkey :
         {key + "\\TypeLib", key + "\\ProxyStubClsid32", key + "\\ProxyStubClsid", key})
      removed = ClassesRootDeleteKey(subkey) && removed;
  }
  std::string version = VersionKey(library);
  std::string locale = version + "\\" + Hex(library.Locale);
  for (const std::string& key :
       {locale + "\\win64", locale, version + "\\HELPDIR", version + "\\FLAGS", version})
    removed = ClassesRootDeleteKey(key) && removed;
  // Another version of the library may still be registered beside this one.
  std::string libraryKey = LibraryKey(library);
  if (!HasSubkeys(libraryKey)) removed = ClassesRootDeleteKey(libraryKey) && removed;
  return removed ? S_OK : TYPE_E_REGISTRYACCESS;
}
