// This file holds helpers of the control's COM tests: an event sink that records what it hears,
// late-bound calls by name, and a property bag's error log.
#pragma once

#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "tests/fixtures/RecordingSink.h"

// The control's event interface.
inline constexpr IID TestEventsIid = MakeGuid("34845F25-CF53-4838-B413-FC08811DA7F0");

// The sink of the tests for the control's events.
using RecordingSink = RecordingSinkOf<TestEventsIid>;

// Keeps the names of the properties a load refused, and the code of each refusal.
class RecordingErrorLog final : public TComObject<IErrorLog> {
public:
  std::vector<std::string> Names;
  std::vector<SCODE> Codes;
  HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* exception) override {
    Names.push_back(Utf16ToUtf8(propertyName));
    Codes.push_back(exception ? exception->scode : S_OK);
    return S_OK;
  }
};

inline ComPtr<IConnectionPoint> EventPointOf(IUnknown* control) {
  ComPtr<IConnectionPoint> point;
  if (auto container = ComQuery<IConnectionPointContainer>(control))
    container->FindConnectionPoint(TestEventsIid, point.Out());
  return point;
}

inline DISPID DispIdOf(IDispatch* object, const std::string& name) {
  std::u16string wide = Utf8ToUtf16(name);
  LPOLESTR names[] = {wide.data()};
  DISPID dispId = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId);
  return dispId;
}

// A late-bound put of value to the named property, as a page script assigns it; exception and
// argumentError are handed to Invoke as they are.
inline HRESULT PutByName(IDispatch* object, const std::string& name, VARIANT& value,
                         EXCEPINFO* exception = nullptr, UINT* argumentError = nullptr) {
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  return object->Invoke(DispIdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT,
                        DISPATCH_PROPERTYPUT, &params, nullptr, exception, argumentError);
}

// A late-bound get; the result's type is VT_EMPTY when the get failed.
inline TVariant GetByName(IDispatch* object, const std::string& name) {
  TVariant result;
  DISPPARAMS params{nullptr, nullptr, 0, 0};
  object->Invoke(DispIdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                 &params, result.Out(), nullptr, nullptr);
  return result;
}
