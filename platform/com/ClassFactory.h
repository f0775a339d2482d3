// This file declares IClassFactory and ClassFactory, the class object that creates one class.
#pragma once

#include <atomic>
#include <functional>

#include "platform/com/ComPtr.h"

struct IClassFactory : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("00000001-0000-0000-C000-000000000046");

  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

protected:
  ~IClassFactory() = default;
};

inline constexpr IID IID_IClassFactory = IClassFactory::Iid;

// Makes a new object and returns its first reference; may throw.
using ObjectCreator = std::function<ComPtr<IUnknown>()>;

// The class factory of one class, kept by the module for its whole life (the module owns the
// first reference). Every further reference and every LockServer(TRUE) holds a lock on the
// module, so DllCanUnloadNow says S_FALSE while anybody holds the factory. Aggregation is
// refused with CLASS_E_NOAGGREGATION; a creator that throws yields its HRESULT with error
// information.
class ClassFactory final : public IClassFactory {
public:
  ClassFactory(CLSID clsid, ObjectCreator creator);
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

  const CLSID& Clsid() const { return FClsid; }

private:
  ~ClassFactory() = default;

  CLSID FClsid;
  ObjectCreator FCreator;
  std::atomic<ULONG> FReferences{1};
};

// The module's table of class factories, which serves DllGetClassObject and DllCanUnloadNow.
// The module keeps each registered factory until ComRevokeClassFactories (its unload).
void ComRegisterClassFactory(CLSID clsid, ObjectCreator creator);
// For a registered class, the factory asked for iid (E_NOINTERFACE if it lacks it); else
// CLASS_E_CLASSNOTAVAILABLE. *object is nullptr on failure.
HRESULT ComGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// Releases the module's own references on its factories.
void ComRevokeClassFactories();
