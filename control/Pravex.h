// This file declares the library's registration: what DllRegisterServer and DllUnregisterServer
// write and remove.
#pragma once

#include <string>

#include "platform/com/Com.h"

// Registration of the library at modulePath (its full path): the type library, then the class's
// keys under HKEY_CLASSES_ROOT. S_OK, or E_FAIL on any failure (what was written stays).
HRESULT RegisterPravexServer(const std::string& modulePath);
// Removes the type library's registration and the keys, deepest first; missing keys are passed
// over. S_OK, or E_FAIL.
HRESULT UnregisterPravexServer();
