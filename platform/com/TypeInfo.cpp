// This file implements TypeInfo, which serves GetIDsOfNames and Invoke from an interface's table.
#include "platform/com/TypeInfo.h"

#include <new>

#include "platform/com/ErrorInfo.h"

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool NameEquals(std::u16string_view left, std::string_view right) {
  // Table names are ASCII; a wide character beyond it never matches.
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    auto c = static_cast<unsigned char>(right[i]);
    if (LowerAscii(left[i]) != LowerAscii(static_cast<char16_t>(c))) return false;
  }
  return true;
}

std::u16string_view WideView(const OLECHAR* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// The variants of one call in declaration order, owning what the conversions made.
class ArgumentValues {
public:
  explicit ArgumentValues(std::size_t count) : FValues(count) {
    for (auto& value : FValues) VariantInit(&value);
  }
  ArgumentValues(const ArgumentValues&) = delete;
  ArgumentValues& operator=(const ArgumentValues&) = delete;
  ~ArgumentValues() {
    for (auto& value : FValues) VariantClear(&value);
  }
  std::vector<VARIANT>& Values() { return FValues; }

private:
  std::vector<VARIANT> FValues;
};

// Makes target the argument source in the declared type. A by-reference parameter takes only
// that exact by-reference type, and the callee then writes through the caller's pointer.
HRESULT ConvertArgument(const VARIANT& source, VARTYPE declared, VARIANT& target) {
  if (declared & VT_BYREF) {
    if (source.vt != declared) return DISP_E_TYPEMISMATCH;
    if (!source.byref) return E_INVALIDARG;
    target = source;  // borrows the pointer; VariantClear leaves what it points at alone
    return S_OK;
  }
  if (declared == VT_VARIANT) return VariantCopyInd(&target, &source);
  return VariantChangeType(&target, &source, 0, declared);
}

void FillException(EXCEPINFO* exception, HRESULT code, const std::string& defaultSource) {
  *exception = EXCEPINFO{};
  exception->scode = code;
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.Out()) == S_OK && error) {
    error->GetSource(&exception->bstrSource);
    error->GetDescription(&exception->bstrDescription);
    error->GetHelpFile(&exception->bstrHelpFile);
    error->GetHelpContext(&exception->dwHelpContext);
  }
  if (!exception->bstrSource) exception->bstrSource = SysAllocStringLen(nullptr, 0);
  if (SysStringLen(exception->bstrSource) == 0 && !defaultSource.empty()) {
    SysFreeString(exception->bstrSource);
    std::u16string wide = Utf8ToUtf16(defaultSource);
    exception->bstrSource = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
}

}  // namespace

TypeInfo::TypeInfo(TypeInfoOptions options) : FOptions(std::move(options)) {}

const MemberInfo* TypeInfo::FindMember(DISPID dispId, MemberKind kind) const {
  for (const auto& member : FOptions.Members)
    if (member.DispId == dispId && member.Kind == kind) return &member;
  return nullptr;
}

DISPID TypeInfo::FindDispId(std::string_view name) const {
  std::u16string wide = Utf8ToUtf16(name);
  for (const auto& member : FOptions.Members)
    if (NameEquals(wide, member.Name)) return member.DispId;
  return DISPID_UNKNOWN;
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* names, UINT nameCount, DISPID* dispIds) const {
  if (!names || !dispIds) return E_POINTER;
  if (nameCount == 0) return S_OK;
  const MemberInfo* found = nullptr;
  for (const auto& member : FOptions.Members) {
    if (!NameEquals(WideView(names[0]), member.Name)) continue;
    // A method's entry carries the parameter names; a property's entries have none to offer.
    if (!found || (found->Params.empty() && !member.Params.empty())) found = &member;
  }
  HRESULT result = S_OK;
  dispIds[0] = found ? found->DispId : DISPID_UNKNOWN;
  if (!found) result = DISP_E_UNKNOWNNAME;
  for (UINT i = 1; i < nameCount; ++i) {
    dispIds[i] = DISPID_UNKNOWN;
    if (found) {
      for (std::size_t p = 0; p < found->Params.size(); ++p)
        if (NameEquals(WideView(names[i]), found->Params[p].Name)) dispIds[i] = static_cast<DISPID>(p);
    }
    if (dispIds[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT TypeInfo::Invoke(void* instance, DISPID dispId, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, UINT* argumentError) const {
  try {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
      return E_INVALIDARG;

    const MemberInfo* member = nullptr;
    if (flags & DISPATCH_PROPERTYPUTREF) member = FindMember(dispId, MemberKind::PropertyPutRef);
    if (!member && (flags & DISPATCH_PROPERTYPUT)) member = FindMember(dispId, MemberKind::PropertyPut);
    if (!member && (flags & DISPATCH_METHOD)) member = FindMember(dispId, MemberKind::Method);
    if (!member && (flags & DISPATCH_PROPERTYGET)) member = FindMember(dispId, MemberKind::PropertyGet);
    if (!member || !member->Call) return DISP_E_MEMBERNOTFOUND;

    bool isPut = member->Kind == MemberKind::PropertyPut || member->Kind == MemberKind::PropertyPutRef;
    std::vector<ParamInfo> putParam;
    if (isPut) putParam.push_back({"Value", member->Type});
    const std::vector<ParamInfo>& declared = isPut ? putParam : member->Params;

    // Where each declared parameter sits in rgvarg: the unnamed ones come last in reverse order,
    // the named ones first with their positions in rgdispidNamedArgs.
    std::vector<int> slot(declared.size(), -1);
    UINT positional = params->cArgs - params->cNamedArgs;
    if (isPut) {
      if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      if (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
      slot[0] = 0;
    } else {
      if (params->cArgs > declared.size()) return DISP_E_BADPARAMCOUNT;
      for (UINT i = 0; i < positional; ++i) slot[i] = static_cast<int>(params->cArgs - 1 - i);
      for (UINT n = 0; n < params->cNamedArgs; ++n) {
        DISPID position = params->rgdispidNamedArgs[n];
        if (position < 0 || static_cast<std::size_t>(position) >= declared.size() ||
            slot[static_cast<std::size_t>(position)] != -1) {
          if (argumentError) *argumentError = n;
          return DISP_E_PARAMNOTFOUND;
        }
        slot[static_cast<std::size_t>(position)] = static_cast<int>(n);
      }
      for (int where : slot)
        if (where == -1) return DISP_E_PARAMNOTOPTIONAL;
    }

    ArgumentValues arguments(declared.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
      const VARIANT& given = params->rgvarg[slot[i]];
      HRESULT converted = ConvertArgument(given, declared[i].Type, arguments.Values()[i]);
      if (FAILED(converted)) {
        if (argumentError) *argumentError = static_cast<UINT>(slot[i]);
        return converted;
      }
    }

    TVariant value;
    // What an earlier, unrelated call left in the slot must not pass for this call's error.
    SetErrorInfo(0, nullptr);
    HRESULT code = member->Call(instance, std::span<VARIANT>(arguments.Values()), value.Out());
    if (FAILED(code)) {
      if (!exception) return code;
      FillException(exception, code, ErrorSource());
      return DISP_E_EXCEPTION;
    }
    if (result) {
      VariantInit(result);
      bool returnsValue = !isPut && member->Type != VT_EMPTY && member->Type != VT_VOID;
      if (returnsValue) {
        if (member->Type == VT_VARIANT || member->Type == value.Type()) {
          *result = value.Detach();
        } else if (HRESULT converted = VariantChangeType(result, &value.Get(), 0, member->Type);
                   FAILED(converted)) {
          return converted;
        }
      }
    }
    return code;
  } catch (...) {
    HRESULT code = HandleComException(ErrorSource());
    if (!exception) return code;
    FillException(exception, code, ErrorSource());
    return DISP_E_EXCEPTION;
  }
}

const TypeInfo* TypeLibInfo::FindInterface(REFIID iid) const {
  for (const TypeInfo* typeInfo : Interfaces)
    if (typeInfo && typeInfo->Iid() == iid) return typeInfo;
  return nullptr;
}
