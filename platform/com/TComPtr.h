// This file declares TComPtr, the owning reference to a COM interface.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/com/IUnknown.h"

// Holds one reference: copying adds one, destruction and Reset release it. Use Out() for an
// [out] interface parameter and Detach() to hand a reference out through one.
template <typename Interface>
class TComPtr {
public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Adds a reference to a borrowed pointer.
  explicit TComPtr(Interface* object) : FObject(object) {
    if (FObject) FObject->AddRef();
  }
  TComPtr(const TComPtr& other) : TComPtr(other.FObject) {}
  TComPtr(TComPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  // From a pointer to a derived class or interface.
  template <typename Other>
    requires(std::is_convertible_v<Other*, Interface*> && !std::is_same_v<Other, Interface>)
  TComPtr(const TComPtr<Other>& other) : TComPtr(static_cast<Interface*>(other.Get())) {}
  TComPtr& operator=(TComPtr other) noexcept {
    std::swap(FObject, other.FObject);
    return *this;
  }
  ~TComPtr() { Reset(); }

  // Takes over a reference that the caller already owns.
  static TComPtr Attach(Interface* object) {
    TComPtr result;
    result.FObject = object;
    return result;
  }
  // Hands the reference to the caller, who must release it.
  Interface* Detach() { return std::exchange(FObject, nullptr); }
  void Reset() {
    if (auto* object = std::exchange(FObject, nullptr)) object->Release();
  }
  // Releases what is held and hands out the slot for an [out] parameter.
  Interface** Out() {
    Reset();
    return &FObject;
  }
  // The same slot typed for QueryInterface.
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

  Interface* Get() const { return FObject; }
  Interface* operator->() const { return FObject; }
  explicit operator bool() const { return FObject != nullptr; }
  friend bool operator==(const TComPtr& left, const TComPtr& right) = default;

  // Asks the held object for another interface; an empty pointer when it has none.
  template <ComInterface Other>
  TComPtr<Other> As() const {
    TComPtr<Other> result;
    if (FObject) FObject->QueryInterface(Other::Iid, result.OutVoid());
    return result;
  }

private:
  Interface* FObject = nullptr;
};

// Asks any interface for Interface; empty when the object lacks it.
template <ComInterface Interface, typename From>
TComPtr<Interface> ComQuery(From* object) {
  TComPtr<Interface> result;
  if (object) object->QueryInterface(Interface::Iid, result.OutVoid());
  return result;
}
