// This file implements ClassFactory and the module's table of class factories.
#include "platform/com/ClassFactory.h"

#include <utility>
#include <vector>

#include "platform/com/ComModule.h"
#include "platform/com/ErrorInfo.h"

// Serves class factories from one static list, which ComRegisterClassFactory fills,
// ComGetClassObject searches and ComRevokeClassFactories empties. Each factory starts with the
// single reference that the list owns. CreateInstance runs the stored creator under ComGuard and
// asks the new object for the requested interface.
ClassFactory::ClassFactory(CLSID clsid, ObjectCreator creator)
    : FClsid(clsid), FCreator(std::move(creator)) {}

HRESULT ClassFactory::QueryInterface(REFIID iid, void** object) {
  return QueryOneInterface<IClassFactory>(this, iid, object);
}

// The first reference is the module's own; each one beyond it keeps the module loaded.
ULONG ClassFactory::AddRef() {
  ULONG count = ++FReferences;
  if (count >= 2) ComModuleLock();
  return count;
}

// Mirrors AddRef: going from 2 to 1 returns a module lock, while going from 1 to 0 deletes the
// factory without unlocking, because the first reference took no lock.
ULONG ClassFactory::Release() {
  ULONG left = --FReferences;
  if (left >= 1)
    ComModuleUnlock();
  else
    delete this;
  return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  return ComGuard(GuidToString(FClsid), [&]() -> HRESULT {
    ComPtr<IUnknown> created = FCreator();
    if (!created) return E_OUTOFMEMORY;
    // The local pointer drops its reference on return, so the object lives on only through the one
    // QueryInterface hands out.
    return created->QueryInterface(iid, object);
  });
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (lock)
    ComModuleLock();
  else
    ComModuleUnlock();
  return S_OK;
}

namespace {

// The module's own reference on each registered factory.
std::vector<ClassFactory*>& Factories() {
  static std::vector<ClassFactory*> factories;
  return factories;
}

}  // namespace

void ComRegisterClassFactory(CLSID clsid, ObjectCreator creator) {
  Factories().push_back(new ClassFactory(clsid, std::move(creator)));
}

HRESULT ComGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // With duplicate registrations the earliest one answers.
  for (ClassFactory* factory : Factories())
    if (factory->Clsid() == clsid) return factory->QueryInterface(iid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

void ComRevokeClassFactories() {
  // Empties the list before releasing; a factory still referenced elsewhere survives until its
  // last Release.
  std::vector<ClassFactory*> factories = std::exchange(Factories(), {});
  for (ClassFactory* factory : factories) factory->Release();
}
