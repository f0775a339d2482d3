// This file declares TypeInfo, the table that describes a dispatch interface and serves
// GetIDsOfNames and Invoke from it, and the adapters that route calls to C++ members.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"

// The kind of a member; the values are the Invoke flags that reach it.
enum class MemberKind : WORD {
  Method = DISPATCH_METHOD,
  PropertyGet = DISPATCH_PROPERTYGET,
  PropertyPut = DISPATCH_PROPERTYPUT,
  PropertyPutRef = DISPATCH_PROPERTYPUTREF,
};

struct ParamInfo {
  std::string Name;
  VARTYPE Type;  // may carry VT_BYREF: the argument must then be passed by reference
};

// The target of a call: instance is the pointer given to TypeInfo::Invoke (the interface the
// table describes); args are the arguments in declaration order, already converted to the
// declared types; result (never nullptr) receives a get's or method's value, which Invoke then
// converts to the declared type. Build it with DispGet, DispPut or DispMethod, or write one.
using DispatchCall = std::function<HRESULT(void* instance, std::span<VARIANT> args, VARIANT* result)>;

// One member of a dispatch interface. A get has no parameters and returns Type; a put or putref
// takes one value of Type; a method takes Params and returns Type (VT_EMPTY: nothing).
struct MemberInfo {
  std::string Name;
  DISPID DispId;
  MemberKind Kind;
  VARTYPE Type = VT_EMPTY;
  std::vector<ParamInfo> Params = {};
  DispatchCall Call = {};  // empty: described only (an event interface implemented elsewhere)
};

struct TypeInfoOptions {
  IID Iid;
  std::string Name = {};
  std::string HelpString = {};
  bool Dual = false;  // a vtable interface callable by dispatch id too; else a dispinterface
  std::vector<MemberInfo> Members = {};
  // The source of a failure that comes without error information (the object's ProgID, say);
  // empty: the interface's name.
  std::string ErrorSource = {};
};

// An immutable description of one dispatch interface. Names compare without regard to the case
// of ASCII letters. Shared freely once built; not a COM object.
class TypeInfo {
public:
  explicit TypeInfo(TypeInfoOptions options);

  const IID& Iid() const { return FOptions.Iid; }
  const std::string& Name() const { return FOptions.Name; }
  const std::string& HelpString() const { return FOptions.HelpString; }
  bool Dual() const { return FOptions.Dual; }
  const std::vector<MemberInfo>& Members() const { return FOptions.Members; }
  const std::string& ErrorSource() const {
    return FOptions.ErrorSource.empty() ? FOptions.Name : FOptions.ErrorSource;
  }

  const MemberInfo* FindMember(DISPID dispId, MemberKind kind) const;
  // The dispatch id of a member name; DISPID_UNKNOWN when there is none.
  DISPID FindDispId(std::string_view name) const;

  // IDispatch::GetIDsOfNames: names[0] is a member, the others its parameter names (their
  // positions). Unknown names get DISPID_UNKNOWN and the result DISP_E_UNKNOWNNAME.
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT nameCount, DISPID* dispIds) const;

  // IDispatch::Invoke on instance. Checks the argument count (a put needs its one value, named
  // DISPID_PROPERTYPUT or unnamed), converts each argument to its declared type (a VT_BYREF
  // parameter takes only that exact by-reference type, and a null reference is E_INVALIDARG)
  // and calls the member, with the thread's error information cleared first. A member that fails
  // becomes DISP_E_EXCEPTION with exception filled from the thread's error information (source
  // ErrorSource() when it names none) when exception is given, else its own HRESULT.
  // argumentError receives the index (in rgvarg) of an argument that does not convert. A put to
  // a member without one (a read-only property) is DISP_E_MEMBERNOTFOUND.
  HRESULT Invoke(void* instance, DISPID dispId, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) const;

private:
  TypeInfoOptions FOptions;
};

// A coclass of a type library: what registration and the class factory need to know.
struct CoClassInfo {
  CLSID Clsid;
  std::string Name = {};
  std::string HelpString = {};
  IID DefaultInterface = IID_NULL;
  IID DefaultSource = IID_NULL;
};

struct EnumMember {
  std::string Name;
  LONG Value;
};

struct EnumInfo {
  GUID Guid;
  std::string Name;
  std::vector<EnumMember> Members;
};

// Library flags (documented values).
inline constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
inline constexpr WORD LIBFLAG_FCONTROL = 0x2;
inline constexpr WORD LIBFLAG_FHIDDEN = 0x4;

// A type library: the control's one table of its interfaces, enumerations and coclasses.
struct TypeLibInfo {
  GUID LibId;
  std::string Name = {};
  WORD MajorVersion = 1;
  WORD MinorVersion = 0;
  LCID Locale = 0;
  WORD Flags = 0;
  std::string HelpString = {};
  std::vector<const TypeInfo*> Interfaces = {};  // not owned
  std::vector<EnumInfo> Enums = {};
  std::vector<CoClassInfo> CoClasses = {};

  const TypeInfo* FindInterface(REFIID iid) const;
};

// ---- Adapters from table entries to C++ members ------------------------------------------------

namespace DispatchDetail {

// Holds one argument as the C++ parameter type T wants it, taken from a VARIANT that already has
// the declared type. Interface parameters are asked for with QueryInterface.
template <typename T>
struct DispatchArgument;

template <typename T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>)
struct DispatchArgument<T> {
  T Value;
  HRESULT Take(VARIANT& v) {
    switch (v.vt) {
      case VT_BOOL: Value = static_cast<T>(v.boolVal); break;
      case VT_I2: Value = static_cast<T>(v.iVal); break;
      case VT_UI1: Value = static_cast<T>(v.bVal); break;
      case VT_UI2: Value = static_cast<T>(v.uiVal); break;
      case VT_I4: case VT_INT: Value = static_cast<T>(v.lVal); break;
      case VT_UI4: case VT_UINT: Value = static_cast<T>(v.ulVal); break;
      default: return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
  }
  T Get() { return Value; }
};

template <>
struct DispatchArgument<CY> {
  CY Value{};
  HRESULT Take(VARIANT& v) {
    if (v.vt != VT_CY) return DISP_E_TYPEMISMATCH;
    Value = v.cyVal;
    return S_OK;
  }
  CY Get() { return Value; }
};

template <>
struct DispatchArgument<BSTR> {
  BSTR Value = nullptr;
  HRESULT Take(VARIANT& v) {
    if (v.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    Value = v.bstrVal;
    return S_OK;
  }
  BSTR Get() { return Value; }
};

template <typename T>
  requires(std::is_integral_v<T>)
struct DispatchArgument<T*> {
  T* Value = nullptr;
  HRESULT Take(VARIANT& v) {
    // Invoke has checked that the argument has the declared by-reference type.
    if (!(v.vt & VT_BYREF)) return DISP_E_TYPEMISMATCH;
    Value = static_cast<T*>(v.byref);
    return S_OK;
  }
  T* Get() { return Value; }
};

template <typename I>
  requires ComInterface<I>
struct DispatchArgument<I*> {
  ComPtr<I> Value;
  HRESULT Take(VARIANT& v) {
    IUnknown* object = v.vt == VT_DISPATCH ? static_cast<IUnknown*>(v.pdispVal)
                       : v.vt == VT_UNKNOWN ? v.punkVal
                                            : nullptr;
    if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    if (!object) return S_OK;
    if (FAILED(object->QueryInterface(I::Iid, Value.OutVoid()))) return DISP_E_TYPEMISMATCH;
    return S_OK;
  }
  I* Get() { return Value.Get(); }
};

// A reference to an interface pointer ([in] I**, as a putref takes it).
template <typename I>
  requires ComInterface<I>
struct DispatchArgument<I**> {
  DispatchArgument<I*> Inner;
  I* Pointer = nullptr;
  HRESULT Take(VARIANT& v) {
    VARIANT value = v;
    if (v.vt & VT_BYREF) {
      value.vt = v.vt & ~VT_BYREF;
      value.punkVal = *v.ppunkVal;
    }
    HRESULT result = Inner.Take(value);
    Pointer = Inner.Get();
    return result;
  }
  I** Get() { return &Pointer; }
};

// Stores a get's value in a VARIANT by its C++ type; Invoke converts it to the declared type.
template <typename T>
void StoreResult(T value, VARIANT* result) {
  if constexpr (std::is_same_v<T, BSTR>) {
    result->vt = VT_BSTR;
    result->bstrVal = value;  // the getter's string now belongs to the result
  } else if constexpr (std::is_pointer_v<T>) {
    using I = std::remove_pointer_t<T>;
    if constexpr (std::is_base_of_v<IDispatch, I>) {
      result->vt = VT_DISPATCH;
      result->pdispVal = value;  // the getter's reference now belongs to the result
    } else {
      result->vt = VT_UNKNOWN;
      result->punkVal = value;
    }
  } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, LONG> || std::is_same_v<T, INT>) {
    result->vt = VT_I4;
    result->lVal = static_cast<LONG>(value);
  } else if constexpr (std::is_same_v<T, ULONG> || std::is_same_v<T, UINT>) {
    result->vt = VT_UI4;
    result->ulVal = value;
  } else if constexpr (std::is_same_v<T, SHORT>) {
    result->vt = VT_I2;
    result->iVal = value;
  } else if constexpr (std::is_same_v<T, CY>) {
    result->vt = VT_CY;
    result->cyVal = value;
  } else {
    static_assert(sizeof(T) == 0, "no VARIANT form for this result type");
  }
}

}  // namespace DispatchDetail

// A get through the vtable: DispGet(&IPravex::get_ConfigFile).
template <typename I, typename T>
DispatchCall DispGet(HRESULT (I::*getter)(T*)) {
  return [getter](void* instance, std::span<VARIANT>, VARIANT* result) -> HRESULT {
    T value{};
    HRESULT code = (static_cast<I*>(instance)->*getter)(&value);
    if (SUCCEEDED(code)) DispatchDetail::StoreResult<T>(value, result);
    return code;
  };
}

// A put, putref or method without result through the vtable: DispMethod(&IPravex::put_Visible).
template <typename I, typename... Args>
DispatchCall DispMethod(HRESULT (I::*method)(Args...)) {
  return [method](void* instance, std::span<VARIANT> args, VARIANT*) -> HRESULT {
    if (args.size() != sizeof...(Args)) return DISP_E_BADPARAMCOUNT;
    return [&]<std::size_t... Index>(std::index_sequence<Index...>) -> HRESULT {
      std::tuple<DispatchDetail::DispatchArgument<Args>...> holders;
      HRESULT taken = S_OK;
      ((taken = SUCCEEDED(taken) ? std::get<Index>(holders).Take(args[Index]) : taken), ...);
      if (FAILED(taken)) return taken;
      return (static_cast<I*>(instance)->*method)(std::get<Index>(holders).Get()...);
    }(std::index_sequence_for<Args...>{});
  };
}

template <typename I, typename T>
DispatchCall DispPut(HRESULT (I::*setter)(T)) {
  return DispMethod(setter);
}
