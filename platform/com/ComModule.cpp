// This file implements the module's object and lock counters.
#include "platform/com/ComModule.h"

#include <atomic>

namespace {

// Keeps two independent atomic tallies, one of objects and one of locks, and allows unloading when
// both read zero.
std::atomic<long> objectCount{0};
std::atomic<long> lockCount{0};

}  // namespace

void ComModuleObjectCreated() { ++objectCount; }
void ComModuleObjectDestroyed() { --objectCount; }
void ComModuleLock() { ++lockCount; }
void ComModuleUnlock() { --lockCount; }
long ComModuleObjectCount() { return objectCount; }
long ComModuleLockCount() { return lockCount; }
// One outstanding lock with no objects left still gives S_FALSE.
HRESULT ComModuleCanUnloadNow() { return objectCount == 0 && lockCount == 0 ? S_OK : S_FALSE; }
