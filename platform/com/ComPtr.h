// This file declares ComPtr, the owning reference to a COM interface.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/com/IUnknown.h"

// Holds one reference: copying adds one, destruction and Reset release it. Use Out() for an
// [out] interface parameter and Detach() to hand a reference out through one.
template <typename Interface>
class ComPtr {
public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference to a borrowed pointer.
  explicit ComPtr(Interface* object) : FObject(object) {
    if (FObject) FObject->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.FObject) {}
  ComPtr(ComPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  // From a pointer to a derived class or interface.
  template <typename Other>
    requires(std::is_convertible_v<Other*, Interface*> && !std::is_same_v<Other, Interface>)
  ComPtr(const ComPtr<Other>& other) : ComPtr(static_cast<Interface*>(other.Get())) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(FObject, other.FObject);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference that the caller already owns.
  static ComPtr Attach(Interface* object) {
    ComPtr result;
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
  friend bool operator==(const ComPtr& left, const ComPtr& right) = default;

  // Asks the held object for another interface; an empty pointer when it has none.
  template <ComInterface Other>
  ComPtr<Other> As() const {
    ComPtr<Other> result;
    if (FObject) FObject->QueryInterface(Other::Iid, result.OutVoid());
    return result;
  }

private:
  Interface* FObject = nullptr;
};

// Asks any interface for Interface; empty when the object lacks it.
template <ComInterface Interface, typename From>
ComPtr<Interface> ComQuery(From* object) {
  ComPtr<Interface> result;
  if (object) object->QueryInterface(Interface::Iid, result.OutVoid());
  return result;
}
