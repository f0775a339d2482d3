// This file implements the library's registration: the type library, then the class's keys under
// HKEY_CLASSES_ROOT, and their removal.
#include "control/Pravex.h"

#include <filesystem>

#include "control/PravexControl.h"
#include "control/Pravex_TLB.h"

namespace {

constexpr std::string_view Source = PravexProgId;

// This path and ProgIdKey are relative to HKEY_CLASSES_ROOT; registration and removal both build
// their subkeys from these two strings, so the two stay in step.
const std::string ClassKey = "CLSID\\" + GuidToString(CLSID_Pravex);
const std::string ProgIdKey = PravexProgId;

}  // namespace

HRESULT RegisterPravexServer(const std::string& modulePath) {
  return ComGuard(Source, [&]() -> HRESULT {
    // Refused before anything is written, because the path itself becomes the InprocServer32
    // value.
    if (modulePath.empty()) return E_FAIL;
    // For /opt/a/lib.so the folder is /opt/a, while ToolboxBitmap32 below gets "/opt/a/lib.so,1".
    const std::string folder = std::filesystem::path(modulePath).parent_path().string();
    if (FAILED(RegisterTypeLib(PravexTypeLibrary(), modulePath, folder))) return E_FAIL;
    // This platform has no short form of a path; the full path is written as it is.
    const bool written =
        ClassesRootSetValue(ClassKey, "", "Pravex Control") &&
        ClassesRootSetValue(ClassKey + "\\InprocServer32", "", modulePath) &&
        ClassesRootSetValue(ClassKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
        ClassesRootSetValue(ProgIdKey, "", "Pravex Control") &&
        ClassesRootSetValue(ProgIdKey + "\\Clsid", "", GuidToString(CLSID_Pravex)) &&
        ClassesRootSetValue(ClassKey + "\\ProgID", "", PravexProgId) &&
        ClassesRootSetValue(ClassKey + "\\Version", "", "1.0") &&
        ClassesRootSetValue(ClassKey + "\\TypeLib", "", GuidToString(LIBID_Pravex)) &&
        ClassesRootSetValue(ClassKey + "\\MiscStatus", "", "0") &&
        ClassesRootSetValue(ClassKey + "\\MiscStatus\\1", "", std::to_string(PravexMiscStatus)) &&
        ClassesRootSetValue(ClassKey + "\\ToolboxBitmap32", "", modulePath + ",1") &&
        ClassesRootSetValue(ClassKey + "\\Control", "", "") &&
        ClassesRootSetValue(ClassKey + "\\Verb", "", "") &&
        ClassesRootSetValue(ClassKey + "\\Verb\\0", "", "Properties,0,2");
    // The && chain stops at the first write that fails, so the values after it are not attempted.
    return written ? S_OK : E_FAIL;
  });
}

HRESULT UnregisterPravexServer() {
  return ComGuard(Source, [&]() -> HRESULT {
    // The result is kept instead of returned, so a failure here does not stop the removal of the
    // keys.
    bool removed = SUCCEEDED(UnRegisterTypeLib(PravexTypeLibrary()));
    // A key that registration gains must be listed here too, ahead of its parent. The delete call
    // stands left of && so that it runs even once removed is false; swapped, the first failure
    // would skip all the remaining keys.
    for (const std::string& key :
         {ClassKey + "\\Verb\\0", ClassKey + "\\Verb", ClassKey + "\\Control",
          ClassKey + "\\ToolboxBitmap32", ClassKey + "\\MiscStatus\\1", ClassKey + "\\MiscStatus",
          ClassKey + "\\TypeLib", ClassKey + "\\Version", ClassKey + "\\ProgID",
          ProgIdKey + "\\Clsid", ProgIdKey, ClassKey + "\\InprocServer32", ClassKey})
      removed = ClassesRootDeleteKey(key) && removed;
    return removed ? S_OK : E_FAIL;
  });
}
