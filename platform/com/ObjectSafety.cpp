// This file implements the safety answers of a scriptable object.
#include "platform/com/ObjectSafety.h"

#include "platform/com/ComPtr.h"

namespace {

// Answers which safety options an object supports and has enabled, after asking the object itself
// whether it offers the interface. One FEnabled value serves every interface, so what Set stores
// for one is what Get reports for another.
inline constexpr DWORD BothOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// The temporary ComPtr gives back the reference that a successful query adds.
bool Supports(IUnknown* owner, REFIID iid) {
  if (!owner) return false;
  ComPtr<IUnknown> answer;
  return SUCCEEDED(owner->QueryInterface(iid, answer.OutVoid())) && answer;
}

}  // namespace

HRESULT ObjectSafetyOptions::Get(IUnknown* owner, REFIID iid, DWORD* supported,
                                 DWORD* enabled) const {
  if (!supported || !enabled) return E_POINTER;
  *supported = 0;
  *enabled = 0;
  if (!Supports(owner, iid)) return E_NOINTERFACE;
  *supported = BothOptions;
  *enabled = FEnabled;
  return S_OK;
}

HRESULT ObjectSafetyOptions::Set(IUnknown* owner, REFIID iid, DWORD optionSetMask, DWORD enabled) {
  if (!Supports(owner, iid)) return E_NOINTERFACE;
  FEnabled = enabled & optionSetMask;
  return S_OK;
}
