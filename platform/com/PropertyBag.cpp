// This file implements PropertyBag and the loading and saving of a table's properties.
#include "platform/com/PropertyBag.h"

#include <new>

#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeInfo.h"

namespace {

// Keeps named values in a vector and moves a table's properties between that store and a live
// object. Reads and writes copy values, so the bag and its callers never share ownership of one.
// Loading reads each property from an IPropertyBag and passes it to the table's put; saving runs
// the get and writes the result. Both directions take their list from PersistedProperties, so they
// cover the same properties under the same names.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view left, std::u16string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (LowerAscii(left[i]) != LowerAscii(right[i])) return false;
  return true;
}

// The properties that persist: those with both a get and a put, once each, in table order.
std::vector<const MemberInfo*> PersistedProperties(const TypeInfo& typeInfo) {
  std::vector<const MemberInfo*> properties;
  for (const auto& member : typeInfo.Members()) {
    if (member.Kind != MemberKind::PropertyGet) continue;
    if (!typeInfo.FindMember(member.DispId, MemberKind::PropertyPut)) continue;
    properties.push_back(&member);
  }
  return properties;
}

}  // namespace

PropertyBag::Entry* PropertyBag::FindEntry(std::u16string_view name) {
  for (auto& entry : FEntries)
    if (SameName(entry.Name, name)) return &entry;
  return nullptr;
}

void PropertyBag::Set(std::string_view name, std::string_view utf8Value) {
  TVariant value(utf8Value);
  Set(name, value.Get());
}

void PropertyBag::Set(std::string_view name, const VARIANT& value) {
  std::u16string wideName = Utf8ToUtf16(name);
  TVariant copy = TVariant::Copy(value);
  if (Entry* entry = FindEntry(wideName))
    entry->Value = std::move(copy);
  else
    FEntries.push_back({std::move(wideName), std::move(copy)});
}

const VARIANT* PropertyBag::Find(std::string_view name) const {
  std::u16string wideName = Utf8ToUtf16(name);
  for (const auto& entry : FEntries)
    if (SameName(entry.Name, wideName)) return &entry.Value.Get();
  return nullptr;
}

std::vector<std::string> PropertyBag::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : FEntries) names.push_back(Utf16ToUtf8(entry.Name));
  return names;
}

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) {
  if (!name || !value) return E_POINTER;
  try {
    Entry* entry = FindEntry(name);
    if (!entry) return E_INVALIDARG;
    // On entry only the wanted type is set; the rest of *value is not the caller's to free.
    VARTYPE wanted = value->vt;
    VARIANT converted;
    VariantInit(&converted);
    HRESULT code = wanted == VT_EMPTY ? VariantCopy(&converted, &entry->Value.Get())
                                      : VariantChangeType(&converted, &entry->Value.Get(), 0, wanted);
    if (FAILED(code)) {
      if (errorLog) {
        EXCEPINFO exception{};
        exception.scode = code;
        errorLog->AddError(name, &exception);
      }
      return code;
    }
    *value = converted;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  try {
    TVariant copy;
    if (HRESULT code = VariantCopy(copy.Out(), value); FAILED(code)) return code;
    if (Entry* entry = FindEntry(name))
      entry->Value = std::move(copy);
    else
      FEntries.push_back({std::u16string(name), std::move(copy)});
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT LoadPropertiesFromBag(const TypeInfo& typeInfo, void* instance, IPropertyBag* bag,
                              IErrorLog* errorLog) {
  if (!bag) return E_POINTER;
  try {
    for (const MemberInfo* property : PersistedProperties(typeInfo)) {
      std::u16string name = Utf8ToUtf16(property->Name);
      TVariant value;
      // As stored: the put converts it, just as it converts a script's assignment.
      if (FAILED(bag->Read(name.c_str(), value.Out(), nullptr))) continue;
      DISPID named = DISPID_PROPERTYPUT;
      DISPPARAMS params{&value.Get(), &named, 1, 1};
      EXCEPINFO exception{};
      UINT argumentError = 0;
      HRESULT code = typeInfo.Invoke(instance, property->DispId, DISPATCH_PROPERTYPUT, &params,
                                     nullptr, &exception, &argumentError);
      if (FAILED(code) && errorLog) {
        if (code != DISP_E_EXCEPTION) exception.scode = code;
        errorLog->AddError(name.c_str(), &exception);
      }
      ClearExcepInfo(&exception);
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT SavePropertiesToBag(const TypeInfo& typeInfo, void* instance, IPropertyBag* bag) {
  if (!bag) return E_POINTER;
  try {
    for (const MemberInfo* property : PersistedProperties(typeInfo)) {
      TVariant value;
      EXCEPINFO exception{};
      UINT argumentError = 0;
      HRESULT code = typeInfo.Invoke(instance, property->DispId, DISPATCH_PROPERTYGET, nullptr,
                                     value.Out(), &exception, &argumentError);
      HRESULT failure = code == DISP_E_EXCEPTION ? exception.scode : code;
      ClearExcepInfo(&exception);
      if (FAILED(code)) return failure;
      std::u16string name = Utf8ToUtf16(property->Name);
      if (HRESULT written = bag->Write(name.c_str(), &value.Get()); FAILED(written)) return written;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
