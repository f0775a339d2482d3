// This file declares the module's counters of live COM objects and server locks.
#pragma once

#include "platform/com/HRESULT.h"

// Each module (the control library, the host program) that links this runtime has counters of
// its own: they decide whether that module's code is still in use (DllCanUnloadNow). They are
// interlocked, so objects may be released on any thread.
void ComModuleObjectCreated();
void ComModuleObjectDestroyed();
// A lock on the server: IClassFactory::LockServer, and every reference held on a class factory
// beyond the module's own.
void ComModuleLock();
void ComModuleUnlock();

long ComModuleObjectCount();
long ComModuleLockCount();
// S_OK when no object of this module is alive and no lock is held, else S_FALSE.
HRESULT ComModuleCanUnloadNow();
