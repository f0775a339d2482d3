// This file implements reading, writing and locking the registry store file with POSIX calls.
#include "platform/profile/RegistryStoreFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/RegularFile.h"

namespace {

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

LONG ErrorFromErrno(int error, LONG otherwise) {
  return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : otherwise;
}

bool MakeFolders(const std::string& folder) {
  struct stat status{};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  if (folder == "/" || folder == ".") return false;
  if (!MakeFolders(ParentFolder(folder))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(descriptor, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

bool RegistryStoreWritable(const std::string& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) == 0 && access(path.c_str(), W_OK) != 0) return false;
  std::string folder = ParentFolder(path);
  while (stat(folder.c_str(), &status) != 0) {
    if (errno != ENOENT || folder == "/" || folder == ".") return false;
    folder = ParentFolder(folder);
  }
  return S_ISDIR(status.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

LONG LoadRegistryStore(const std::string& path, RegistryStore& store) {
  try {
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
    return store.Load(std::move(text)) ? ERROR_SUCCESS : ERROR_BADDB;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG SaveRegistryStore(const std::string& path, const RegistryStore& store) {
  std::random_device random;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
  const std::string temporary = path + suffix;
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return ErrorFromErrno(errno, ERROR_CANTWRITE);
  struct stat existing{};
  if (stat(path.c_str(), &existing) == 0) fchmod(descriptor, existing.st_mode & 07777);
  bool written = false;
  try {
    written = store.Write([&](std::string_view piece) { return WriteAll(descriptor, piece); });
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  written = written && fsync(descriptor) == 0;
  written = close(descriptor) == 0 && written;
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return ERROR_SUCCESS;
  const int error = errno;
  unlink(temporary.c_str());
  return ErrorFromErrno(error, ERROR_CANTWRITE);
}

// The lock file stays beside the store: removing it would let two writers hold locks on
// different files.
LONG RegistryStoreLock::Open(const std::string& storePath) {
  Release();
  if (!MakeFolders(ParentFolder(storePath))) return ERROR_ACCESS_DENIED;
  const int descriptor = open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return ErrorFromErrno(errno, ERROR_CANTWRITE);
  // flock has no timeout of its own: try again at short, growing intervals until the bound.
  const auto deadline = std::chrono::steady_clock::now() + RegistryLockWait;
  auto pause = std::chrono::milliseconds(1);
  while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK || errno == EINTR;
    if (!busy || std::chrono::steady_clock::now() >= deadline) {
      close(descriptor);
      return busy ? ERROR_LOCK_VIOLATION : ERROR_CANTWRITE;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  FDescriptor = descriptor;
  return ERROR_SUCCESS;
}

void RegistryStoreLock::Release() {
  if (FDescriptor >= 0) close(FDescriptor);  // releases the lock
  FDescriptor = -1;
}

LONG OpenRegistryStoreForChange(const std::string& path, RegistryStoreLock& lock,
                                RegistryStore& store) {
  if (!RegistryStoreWritable(path)) return ERROR_ACCESS_DENIED;
  if (const LONG locked = lock.Open(path); locked != ERROR_SUCCESS) return locked;
  const LONG loaded = LoadRegistryStore(path, store);
  if (loaded != ERROR_SUCCESS) lock.Release();
  return loaded;
}
