// This file implements RegistrySession.
#include "platform/profile/RegistrySession.h"

namespace {

RegistrySession* OpenSession = nullptr;

}  // namespace

std::mutex& RegistrySessionMutex() {
  static std::mutex mutex;
  return mutex;
}

RegistrySession* RegistrySession::Open() { return OpenSession; }

RegistrySession::~RegistrySession() { End(); }

LONG RegistrySession::Begin() {
  std::lock_guard guard(RegistrySessionMutex());
  if (OpenSession != nullptr) return ERROR_INVALID_PARAMETER;
  FPath = RegistryStorePath();
  FChanged = false;
  const LONG opened = OpenRegistryStoreForChange(FPath, FLock, FStore);
  if (opened == ERROR_SUCCESS) OpenSession = this;
  return opened;
}

LONG RegistrySession::End() {
  std::lock_guard guard(RegistrySessionMutex());
  if (OpenSession != this) return ERROR_SUCCESS;
  OpenSession = nullptr;
  const LONG saved = FChanged ? SaveRegistryStore(FPath, FStore) : ERROR_SUCCESS;
  FLock.Release();
  FStore = RegistryStore();
  FChanged = false;
  return saved;
}
