// This file declares IUnknown, the root of every COM interface, and the interface-identity rules.
#pragma once

#include <concepts>
#include <type_traits>

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"

// Interfaces are abstract structs whose virtual functions sit in the documented vtable order;
// none has a virtual destructor, which would add slots. Each names its identifier as `Iid` and
// its direct base as `Base`, so that QueryInterface implementations can answer for the whole
// chain of bases.
struct IUnknown {
  static constexpr IID Iid = MakeGuid("00000000-0000-0000-C000-000000000046");

  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::Iid;

template <typename Interface>
concept ComInterface = requires {
  { Interface::Iid } -> std::convertible_to<IID>;
} && std::is_base_of_v<IUnknown, Interface>;

// QueryInterface of an object that offers Interface and IUnknown and nothing else.
template <ComInterface Interface>
HRESULT QueryOneInterface(Interface* self, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != Interface::Iid) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = self;
  self->AddRef();
  return S_OK;
}
