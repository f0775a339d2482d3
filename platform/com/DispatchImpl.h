// This file declares DispatchImpl, which serves IDispatch for an interface from its TypeInfo
// table, and DispatchWithoutTypeInfo, the base it shares with objects that dispatch by hand.
#pragma once

#include <type_traits>

#include "platform/com/Dispatch.h"
#include "platform/com/TypeInfo.h"

// Answers IDispatch's two type-information methods for an object that offers no ITypeInfo
// (GetTypeInfoCount answers 0); the object implements GetIDsOfNames and Invoke itself.
template <typename Interface>
  requires std::is_base_of_v<IDispatch, Interface>
class DispatchWithoutTypeInfo : public Interface {
public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) override {
    if (typeInfo) *typeInfo = nullptr;
    return DISP_E_BADINDEX;
  }

protected:
  ~DispatchWithoutTypeInfo() = default;
};

// Serves IDispatch's four methods for Interface from a table: list DispatchImpl<IPravex> among a
// TComObject's interfaces and implement DispatchTable() in the final class. Invoke reaches the
// members through Interface's vtable, as a late-bound caller of a dual interface expects, unless
// the final class names another interface in DispatchTarget() (a dispatch-only interface whose
// members are those of a sibling interface). No ITypeInfo object is offered.
template <typename Interface>
  requires std::is_base_of_v<IDispatch, Interface>
class DispatchImpl : public DispatchWithoutTypeInfo<Interface> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT nameCount, LCID, DISPID* dispIds) override {
    return DispatchTable().GetIDsOfNames(names, nameCount, dispIds);
  }
  HRESULT Invoke(DISPID dispId, REFIID reserved, LCID, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
    if (reserved != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DispatchTable().Invoke(DispatchTarget(), dispId, flags, params, result, exception,
                                  argumentError);
  }

protected:
  ~DispatchImpl() = default;
  virtual const TypeInfo& DispatchTable() const = 0;
  // The instance the table's calls go through.
  virtual void* DispatchTarget() { return static_cast<Interface*>(this); }
};
