// This file declares RegistrySession, which lets a run of registry calls read the store once and
// write it once.
#pragma once

#include <mutex>
#include <string>

#include "platform/profile/Registry.h"
#include "platform/profile/RegistryStore.h"
#include "platform/profile/RegistryStoreFile.h"

// While a session is open, every registry call of this process works on the session's copy of
// the store, read once when the session began; End writes the copy back once, atomically, when a
// call changed it. The store's lock is held from Begin to End, so no other process changes the
// store in between and the copy stays true. A change that failed part-way keeps what the calls
// before it did, as it would without the session. Sessions do not nest; the destructor ends an
// open session.
class RegistrySession {
public:
  RegistrySession() = default;
  ~RegistrySession();
  RegistrySession(const RegistrySession&) = delete;
  RegistrySession& operator=(const RegistrySession&) = delete;

  // ERROR_SUCCESS, or what the first change would have met without the session:
  // ERROR_ACCESS_DENIED for a store this user cannot write, ERROR_LOCK_VIOLATION when another
  // process holds the lock past RegistryLockWait, ERROR_BADDB for a broken store file, ...
  // ERROR_INVALID_PARAMETER when a session is open already.
  LONG Begin();
  // Writes the copy when it changed, then releases the lock: the result of the write
  // (ERROR_SUCCESS when there was nothing to write or no session was open).
  LONG End();

  // For the registry functions, while they hold RegistrySessionMutex(): the open session, or
  // nullptr.
  static RegistrySession* Open();
  RegistryStore& Store() { return FStore; }
  void Changed() { FChanged = true; }

private:
  std::string FPath;
  RegistryStoreLock FLock;
  RegistryStore FStore;
  bool FChanged = false;
};

// Held by every registry call and by Begin and End, so that the calls of other threads see the
// session's copy whole.
std::mutex& RegistrySessionMutex();
