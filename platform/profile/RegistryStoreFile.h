// This file declares how the registry functions read, write and lock the registry store file.
#pragma once

#include <chrono>
#include <string>

#include "platform/profile/Registry.h"
#include "platform/profile/RegistryStore.h"

// How long a change waits for the store's lock while another process holds it. Changes take
// moments, so a lock held longer belongs to a process that is stuck; the change then fails with
// ERROR_LOCK_VIOLATION, as a locked file refuses a lock that cannot wait.
inline constexpr std::chrono::seconds RegistryLockWait{3};

// Whether this user may replace the store: the file (when it exists) and its folder, or the
// nearest folder above it that exists, must be writable.
bool RegistryStoreWritable(const std::string& path);

// Reads the store at path (a missing file is an empty store): ERROR_SUCCESS, ERROR_BADDB for a
// text not in the format or not a regular file, ERROR_ACCESS_DENIED or ERROR_CANTREAD.
LONG LoadRegistryStore(const std::string& path, RegistryStore& store);

// Replaces the store at path atomically with the store's text (the file keeps its mode):
// ERROR_SUCCESS, ERROR_ACCESS_DENIED or ERROR_CANTWRITE; on failure the file is as it was.
LONG SaveRegistryStore(const std::string& path, const RegistryStore& store);

// The store's lock: a lock file beside the store, held from Open until Release or destruction.
class RegistryStoreLock {
public:
  RegistryStoreLock() = default;
  ~RegistryStoreLock() { Release(); }
  RegistryStoreLock(const RegistryStoreLock&) = delete;
  RegistryStoreLock& operator=(const RegistryStoreLock&) = delete;

  // Makes the store's folder when it is missing and takes the lock, waiting at most
  // RegistryLockWait: ERROR_SUCCESS, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED or
  // ERROR_CANTWRITE.
  LONG Open(const std::string& storePath);
  void Release();

private:
  int FDescriptor = -1;
};

// Opens the store for a change: refuses a store this user cannot write (ERROR_ACCESS_DENIED),
// then takes its lock and reads it.
LONG OpenRegistryStoreForChange(const std::string& path, RegistryStoreLock& lock,
                                RegistryStore& store);
