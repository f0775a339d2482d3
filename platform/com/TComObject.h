// This file declares TComObject, the reference-counted implementation of IUnknown for COM objects.
#pragma once

#include <atomic>
#include <new>
#include <tuple>
#include <utility>

#include "platform/com/ComModule.h"
#include "platform/com/ComPtr.h"

namespace ComObjectDetail {

// Whether iid names Interface or one of its bases (followed through each interface's `Base`).
template <typename Interface>
constexpr bool Answers(REFIID iid) {
  if (iid == Interface::Iid) return true;
  if constexpr (std::is_same_v<Interface, IUnknown>) {
    return false;
  } else {
    return Answers<typename Interface::Base>(iid);
  }
}

template <typename... Types>
using FirstOf = std::tuple_element_t<0, std::tuple<Types...>>;

}  // namespace ComObjectDetail

// Implements IUnknown once for every interface in Interfaces: QueryInterface answers for each
// interface and its bases (the first listed interface that matches wins; IUnknown gives the
// identity of the first), AddRef and Release keep an interlocked count and the last Release
// deletes the object, with the count pinned high while the destructors run. The object counts as alive in its module (ComModule.h) from construction
// to destruction.
//
// Make objects with MakeComObject, which hands out the one first reference. An interface that
// the object answers for without deriving from it (a dispatch-only event interface served by
// its IDispatch, say) is added by overriding QueryInterfaceExtra.
template <ComInterface... Interfaces>
class TComObject : public Interfaces... {
public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    using First = ComObjectDetail::FirstOf<Interfaces...>;
    if (iid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      ((ComObjectDetail::Answers<Interfaces>(iid) &&
        (*object = static_cast<Interfaces*>(this), true)) ||
       ...);
    }
    if (!*object) return QueryInterfaceExtra(iid, object);
    AddRef();
    return S_OK;
  }

  ULONG AddRef() override { return ++FReferences; }

  ULONG Release() override {
    const ULONG left = --FReferences;
    if (left == 0) {
      // A caller reached from the destructors (a sink's handler that queries and releases the
      // object) must neither bring the count to 0 again nor delete the object a second time.
      FReferences = DestroyingPin;
      delete this;
    }
    return left;
  }

  // The identity: this object's IUnknown, without a new reference.
  IUnknown* Identity() {
    using First = ComObjectDetail::FirstOf<Interfaces...>;
    return static_cast<IUnknown*>(static_cast<First*>(this));
  }

protected:
  TComObject() { ComModuleObjectCreated(); }
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;
  virtual ~TComObject() { ComModuleObjectDestroyed(); }

  // Answers for identifiers beyond Interfaces; must AddRef what it hands out.
  virtual HRESULT QueryInterfaceExtra(REFIID /*iid*/, void** /*object*/) { return E_NOINTERFACE; }

private:
  // Far from 0 in both directions, so unbalanced calls during destruction cannot reach it.
  static constexpr ULONG DestroyingPin = 0x40000000;

  std::atomic<ULONG> FReferences{1};
};

// Creates an object and returns its first reference. Throws what the constructor throws.
template <typename Object, typename... Arguments>
ComPtr<Object> MakeComObject(Arguments&&... arguments) {
  return ComPtr<Object>::Attach(new Object(std::forward<Arguments>(arguments)...));
}
