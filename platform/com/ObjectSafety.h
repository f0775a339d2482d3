// This file declares IObjectSafety and ObjectSafetyOptions, an object's answer to a host that asks
// whether it is safe for scripting and for untrusted data.
#pragma once

#include "platform/com/IUnknown.h"

struct IObjectSafety : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("CB5BDC81-93C1-11CF-8F20-00805F2CD064");

  virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) = 0;
  virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabled) = 0;

protected:
  ~IObjectSafety() = default;
};

inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

// Serves IObjectSafety: for every interface the owner answers QueryInterface for, both options are
// supported, the host's settings are accepted, and the options it set last (within its mask) are
// reported as enabled; E_NOINTERFACE for an interface the owner lacks.
class ObjectSafetyOptions {
public:
  HRESULT Get(IUnknown* owner, REFIID iid, DWORD* supported, DWORD* enabled) const;
  HRESULT Set(IUnknown* owner, REFIID iid, DWORD optionSetMask, DWORD enabled);

private:
  DWORD FEnabled = 0;
};
