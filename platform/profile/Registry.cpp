// This file implements the registry functions over the registry store file.
#include "platform/profile/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/AsciiCase.h"
#include "platform/profile/RegistryStore.h"
#include "platform/files/RegularFile.h"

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

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether this user may replace the store: the file (when it exists) and its folder, or the
// nearest folder above it that exists, must be writable.
bool StoreWritable(const std::string& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) == 0 && access(path.c_str(), W_OK) != 0) return false;
  std::string folder = ParentFolder(path);
  while (stat(folder.c_str(), &status) != 0) {
    if (errno != ENOENT || folder == "/" || folder == ".") return false;
    folder = ParentFolder(folder);
  }
  return S_ISDIR(status.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

LONG ErrorFromErrno(int error, LONG otherwise) {
  return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : otherwise;
}

LONG LoadStore(const std::string& path, RegistryStore& store) {
  std::string text;
  int error = 0;
  switch (ReadRegularFile(path, text, error)) {
    case RegularFileRead::Done:
      break;
    case RegularFileRead::CannotOpen:
      if (error == ENOENT) {
        store = RegistryStore();
        return ERROR_SUCCESS;
      }
      return ErrorFromErrno(error, ERROR_CANTREAD);
    case RegularFileRead::NotRegular:
      return ERROR_BADDB;
    case RegularFileRead::CannotRead:
      return ERROR_CANTREAD;
  }
  return store.Parse(text) ? ERROR_SUCCESS : ERROR_BADDB;
}

bool MakeFolders(const std::string& folder) {
  struct stat status{};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  if (folder == "/" || folder == ".") return false;
  if (!MakeFolders(ParentFolder(folder))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

LONG SaveStore(const std::string& path, const RegistryStore& store) {
  const std::string text = store.Serialize();
  std::random_device random;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
  const std::string temporary = path + suffix;
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return ErrorFromErrno(errno, ERROR_CANTWRITE);
  struct stat existing{};
  if (stat(path.c_str(), &existing) == 0) fchmod(descriptor, existing.st_mode & 07777);
  std::string_view rest = text;
  bool written = true;
  while (written && !rest.empty()) {
    const ssize_t count = write(descriptor, rest.data(), rest.size());
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) rest.remove_prefix(static_cast<std::size_t>(count));
  }
  written = written && fsync(descriptor) == 0;
  written = close(descriptor) == 0 && written;
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return ERROR_SUCCESS;
  const int error = errno;
  unlink(temporary.c_str());
  return ErrorFromErrno(error, ERROR_CANTWRITE);
}

// Runs change on the store under the store's lock and saves the store when change reports that
// it changed something. The lock file stays beside the store: removing it would let two
// writers hold locks on different files.
template <typename Change>
LONG ChangeStore(Change change) {
  const std::string path = RegistryStorePath();
  if (!StoreWritable(path)) return ERROR_ACCESS_DENIED;
  if (!MakeFolders(ParentFolder(path))) return ERROR_ACCESS_DENIED;
  const int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return ErrorFromErrno(errno, ERROR_CANTWRITE);
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lock);
      return ERROR_CANTWRITE;
    }
  }
  RegistryStore store;
  LONG result = LoadStore(path, store);
  bool changed = false;
  if (result == ERROR_SUCCESS) result = change(store, changed);
  if (result == ERROR_SUCCESS && changed) result = SaveStore(path, store);
  close(lock);  // releases the lock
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
  const std::string storePath = RegistryStorePath();
  if ((samDesired & WriteRights) != 0 && !StoreWritable(storePath)) return ERROR_ACCESS_DENIED;

  RegistryStore store;
  if (const LONG loaded = LoadStore(storePath, store); loaded != ERROR_SUCCESS) return loaded;
  std::string parentPath;
  ResolveKey(key, nullptr, parentPath, parentAccess);
  if (store.Find(parentPath) == nullptr) return ERROR_KEY_DELETED;

  bool created = false;
  if (RegistryKey* found = store.Find(path)) {
    path = found->Path;
  } else {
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
  const std::string storePath = RegistryStorePath();
  RegistryStore store;
  if (const LONG loaded = LoadStore(storePath, store); loaded != ERROR_SUCCESS) return loaded;
  const RegistryKey* found = store.Find(path);
  if (found == nullptr) return ERROR_FILE_NOT_FOUND;
  if ((samDesired & WriteRights) != 0 && !StoreWritable(storePath)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(found->Path, samDesired);
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type,
                     BYTE* data, DWORD* dataSize) {
  std::string path;
  REGSAM access = 0;
  if (!ResolveKey(key, nullptr, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  RegistryStore store;
  if (const LONG loaded = LoadStore(RegistryStorePath(), store); loaded != ERROR_SUCCESS)
    return loaded;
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

LONG RegDeleteValue(HKEY key, const char* valueName) {
  std::string path;
  REGSAM access = 0;
  if (!ResolveKey(key, nullptr, path, access)) return ERROR_INVALID_HANDLE;
  if ((access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  const std::string name = valueName != nullptr ? valueName : "";
  return ChangeStore([&](RegistryStore& store, bool& changed) {
    RegistryKey* found = store.Find(path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    for (auto it = found->Values.begin(); it != found->Values.end(); ++it) {
      if (SameTextAscii(it->Name, name)) {
        found->Values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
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
  RegistryStore store;
  if (const LONG loaded = LoadStore(RegistryStorePath(), store); loaded != ERROR_SUCCESS)
    return loaded;
  if (store.Find(path) == nullptr) return ERROR_KEY_DELETED;
  const std::vector<std::string> names = store.SubkeyNames(path);
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& found = names[index];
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
