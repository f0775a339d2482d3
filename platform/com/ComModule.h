// This file declares the module's counters of live COM objects and server locks.
#pragma once

#include "rtl/HRESULT.h"

// Hidden, so that no module's counters resolve to another module's copy.
#define PRAVEX_COM_MODULE_LOCAL [[gnu::visibility("hidden")]]

// Each module (the control library, the host program) that links this runtime has counters of
// its own: they decide whether that module's code is still in use (DllCanUnloadNow). They are
// interlocked, so objects may be released on any thread.
PRAVEX_COM_MODULE_LOCAL void ComModuleObjectCreated();
PRAVEX_COM_MODULE_LOCAL void ComModuleObjectDestroyed();
// A lock on the server: IClassFactory::LockServer, and every reference held on a class factory
// beyond the module's own.
PRAVEX_COM_MODULE_LOCAL void ComModuleLock();
PRAVEX_COM_MODULE_LOCAL void ComModuleUnlock();

PRAVEX_COM_MODULE_LOCAL long ComModuleObjectCount();
PRAVEX_COM_MODULE_LOCAL long ComModuleLockCount();
// S_OK when no object of this module is alive and no lock is held, else S_FALSE.
PRAVEX_COM_MODULE_LOCAL HRESULT ComModuleCanUnloadNow();
