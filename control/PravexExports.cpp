// This file holds the library's four exports and the class factory that its loading creates.
#include <utility>

#include "control/Pravex.h"
#include "control/PravexControl.h"
#include "platform/ui/TApplication.h"
#include "platform/profile/RegistrySession.h"
#include "platform/version/ModuleFileName.h"

#define PRAVEX_EXPORT extern "C" [[gnu::visibility("default")]]

namespace {

// Runs once when the library is loaded and once when it is unloaded: the module keeps the one
// class factory in between. A host unloads the library only when no control object lives, so
// the library's application object goes with it too.
struct PravexModule {
  PravexModule() { ComRegisterClassFactory(CLSID_Pravex, CreatePravexControl); }
  ~PravexModule() {
    ComRevokeClassFactories();
    delete std::exchange(Application, nullptr);
  }
};

const PravexModule Module;

std::string ThisLibraryPath() {
  return GetModuleFileNameOf(reinterpret_cast<const void*>(&ThisLibraryPath));
}

// Registration sets some thirty values: one session reads the store once, holds its lock
// throughout and writes it once. A store that cannot be opened for a change fails the
// registration as its first value would.
template <typename Registration>
HRESULT InRegistrySession(Registration registration) {
  return ComGuard(PravexProgId, [&]() -> HRESULT {
    RegistrySession session;
    if (session.Begin() != ERROR_SUCCESS) return E_FAIL;
    const HRESULT result = registration();
    return session.End() == ERROR_SUCCESS ? result : E_FAIL;
  });
}

}  // namespace

PRAVEX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return ComGuard(PravexProgId, [&] { return ComGetClassObject(clsid, iid, object); });
}

PRAVEX_EXPORT HRESULT DllCanUnloadNow() { return ComModuleCanUnloadNow(); }

PRAVEX_EXPORT HRESULT DllRegisterServer() {
  return InRegistrySession([] { return RegisterPravexServer(ThisLibraryPath()); });
}

PRAVEX_EXPORT HRESULT DllUnregisterServer() {
  return InRegistrySession([] { return UnregisterPravexServer(); });
}
