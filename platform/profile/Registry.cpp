// This file implements the registry functions over the registry store file.
#include "platform/profile/Registry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <pwd.h>
#include <unistd.h>

#include "platform/files/RegularFile.h"
#include "platform/profile/RegistrySession.h"
#include "platform/profile/RegistryStore.h"
#include "platform/profile/RegistryStoreFile.h"

// An open key: its full path and the rights it was opened with.
struct HKEY__ {
  std::string Path;
  REGSAM Access = 0;
};

namespace {

constexpr REGSAM WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK |
                               DELETE_ACCESS | 0x00040000 /* WRITE_DAC */ |
                               0x00080000 /* WRITE_OWNER */;

std::mutex HandlesMutex;
std::set<HKEY> OpenHandles;

const char* PredefinedName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (key == HKEY_USERS) return "HKEY_USERS";
  return nullptr;
}

// The full path of subKey below key and the rights key was opened with; false for a handle that
// is neither predefined nor open.
bool ResolveKey(HKEY key, const char* subKey, std::string& path, REGSAM& access) {
  if (const char* root = PredefinedName(key)) {
    path = root;
    access = KEY_ALL_ACCESS;
  } else {
    std::lock_guard lock(HandlesMutex);
    if (OpenHandles.find(key) == OpenHandles.end()) return false;
    path = key->Path;
    access = key->Access;
  }
  if (subKey != nullptr && *subKey != '\0') path = NormalizeRegistryPath(path + "\\" + subKey);
  return true;
}

HKEY NewHandle(const std::string& path, REGSAM access) {
  HKEY handle = new HKEY__{path, access};
  std::lock_guard lock(HandlesMutex);
  OpenHandles.insert(handle);
  return handle;
}

bool HasLineBreak(const char* text) {
  return text != nullptr && std::strpbrk(text, "\r\n") != nullptr;
}

// Runs read on the store: the open session's copy, or the store file read afresh.
template <typename Read>
LONG ReadStore(Read read) {
  std::lock_guard guard(RegistrySessionMutex());
  if (RegistrySession* session = RegistrySession::Open()) return read(session->Store());
  RegistryStore store;
  if (const LONG loaded = LoadRegistryStore(RegistryStorePath(), store); loaded != ERROR_SUCCESS)
    return loaded;
  return read(store);
}

// Runs change on the store and keeps the store when change reports that it changed something:
// in the open session's copy, or else under the store's lock in the store file.
template <typename Change>
LONG ChangeStore(Change change) {
  std::lock_guard guard(RegistrySessionMutex());
  bool changed = false;
  if (RegistrySession* session = RegistrySession::Open()) {
    const LONG result = change(session->Store(), changed);
    if (result == ERROR_SUCCESS && changed) session->Changed();
    return result;
  }
  const std::string path = RegistryStorePath();
  RegistryStoreLock lock;
  RegistryStore store;
  LONG result = OpenRegistryStoreForChange(path, lock, store);
  if (result == ERROR_SUCCESS) result = change(store, changed);
  if (result == ERROR_SUCCESS && changed) result = SaveRegistryStore(path, store);
  return result;
}

}  // namespace

std::string RegistryStorePath() {
  if (const char* setting = std::getenv("PRAVEX_REGISTRY"); setting != nullptr && *setting != '\0')
    return setting;
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
    home = variable;
  } else {
    struct passwd entry{};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
      home = found->pw_dir;
  }
  return home + "/.local/share/pravex/registry.reg";
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD /*reserved*/, char* /*className*/,
                    DWORD /*options*/, REGSAM samDesired, const void* /*securityAttributes*/,
                    PHKEY result, DWORD* disposition) {
  if (result == nullptr || HasLineBreak(subKey)) return ERROR_INVALID_PARAMETER;
  std::string path;
  REGSAM parentAccess = 0;
  if (!ResolveKey(key, subKey, path, parentAccess)) return ERROR_INVALID_HANDLE;
  if ((samDesired & WriteRights) != 0 && !RegistryStoreWritable(RegistryStorePath()))
    return ERROR_ACCESS_DENIED;

  std::string parentPath;
  ResolveKey(key, nullptr, parentPath, parentAccess);
  bool found = false;
  const LONG read = ReadStore([&](RegistryStore& store) {
    if (store.Find(parentPath) == nullptr) return ERROR_KEY_DELETED;
    if (const RegistryKey* existing = store.Find(path)) {
      path = existing->Path;
      found = true;
    }
    return ERROR_SUCCESS;
  });
  if (read != ERROR_SUCCESS) return read;

  bool created = false;
  if (!found) {
    const LONG changed = ChangeStore([&](RegistryStore& current, bool& modified) {
      if (current.Find(parentPath) == nullptr) return ERROR_KEY_DELETED;
      RegistryKey* made = current.Create(path, created);
      if (made == nullptr) return ERROR_INVALID_PARAMETER;
      path = made->Path;
      modified = created;
      return ERROR_SUCCESS;
    });
    if (changed != ERROR_SUCCESS) return changed;
  }
  *result = NewHandle(path, samDesired);
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD /*options*/, REGSAM samDesired,
                  PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  std::string path;
  REGSAM parentAccess = 0;
  if (!ResolveKey(key, subKey, path, parentAccess)) return ERROR_INVALID_HANDLE;
  const LONG read = ReadStore([&](RegistryStore& store) {
    const RegistryKey* found = store.Find(path);
    if (found == nullptr) return ERROR_FILE_NOT_FOUND;
    path = found->Path;
    return ERROR_SUCCESS;
  });
  if (read != ERROR_SUCCESS) return read;
  if ((samDesired & WriteRights) != 0 && !RegistryStoreWritable(RegistryStorePath()))
    return ERROR_ACCESS_DENIED;
  *result = NewHandle(path, samDesired);
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type,
                     BYTE* data, DWORD* dataSize) {
  std::string path;
  REGSAM access = 0;
  if (!ResolveKey(key, nullptr, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  return ReadStore([&](RegistryStore& store) {
    RegistryKey* found = store.Find(path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    const RegistryValue* value = found->FindValue(valueName != nullptr ? valueName : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->Type;
    const auto size = static_cast<DWORD>(value->Data.size());
    if (data == nullptr) {
      if (dataSize != nullptr) *dataSize = size;
      return ERROR_SUCCESS;
    }
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->Data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type,
                   const BYTE* data, DWORD dataSize) {
  std::string path;
  REGSAM access = 0;
  if (!ResolveKey(key, nullptr, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if ((data == nullptr && dataSize > 0) || HasLineBreak(valueName)) return ERROR_INVALID_PARAMETER;
  const std::string name = valueName != nullptr ? valueName : "";
  const std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : dataSize);
  return ChangeStore([&](RegistryStore& store, bool& changed) {
    RegistryKey* found = store.Find(path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    if (RegistryValue* existing = found->FindValue(name)) {
      existing->Type = type;
      existing->Data = bytes;
    } else {
      found->Values.push_back(RegistryValue{name, type, bytes});
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
  std::string path;
  REGSAM access = 0;
  if (!ResolveKey(key, subKey, path, access)) return ERROR_INVALID_HANDLE;
  if (path.find('\\') == std::string::npos) return ERROR_ACCESS_DENIED;  // a root key
  return ChangeStore([&](RegistryStore& store, bool& changed) {
    if (store.Find(path) == nullptr) return ERROR_FILE_NOT_FOUND;
    if (!store.Delete(path)) return ERROR_ACCESS_DENIED;  // it has subkeys
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* /*reserved*/,
                  char* className, DWORD* classSize, void* /*lastWriteTime*/) {
  std::string path;
  REGSAM access = 0;
  if (!ResolveKey(key, nullptr, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
  if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
  std::string found;
  const LONG read = ReadStore([&](RegistryStore& store) {
    if (store.Find(path) == nullptr) return ERROR_KEY_DELETED;
    const std::vector<std::string> names = store.SubkeyNames(path);
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    found = names[index];
    return ERROR_SUCCESS;
  });
  if (read != ERROR_SUCCESS) return read;
  if (*nameSize <= found.size()) {
    *nameSize = static_cast<DWORD>(found.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, found.c_str(), found.size() + 1);
  *nameSize = static_cast<DWORD>(found.size());
  if (className != nullptr && classSize != nullptr && *classSize > 0) *className = '\0';
  if (classSize != nullptr) *classSize = 0;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (PredefinedName(key) != nullptr) return ERROR_SUCCESS;
  {
    std::lock_guard lock(HandlesMutex);
    if (OpenHandles.erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}
