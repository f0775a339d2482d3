// This file declares the small COM objects the runtime's tests talk to: a dual interface with
// its table, an event sink and an error log that keep what they were given.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "tests/fixtures/RecordingSink.h"

// A dual interface: vtable members after IDispatch's, reachable by dispatch id through Table().
struct ITestObject : IDispatch {
  using Base = IDispatch;
  static constexpr IID Iid = MakeGuid("6B1C0E1A-3F4D-4E55-9A61-2C7D8E9F0A11");

  // The order of these members is the order of the vtable slots, so callers and implementers have
  // to be compiled against the same order.
  virtual HRESULT get_Flag(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Flag(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Text(BSTR* value) = 0;
  virtual HRESULT put_Text(BSTR value) = 0;
  virtual HRESULT get_Count(LONG* value) = 0;
  virtual HRESULT get_Limit(LONG* value) = 0;
  virtual HRESULT put_Limit(LONG value) = 0;  // refuses values above 100
  virtual HRESULT Twice(SHORT* key) = 0;      // key := key * 2, by reference
  virtual HRESULT Join(BSTR first, LONG second) = 0;
  virtual HRESULT Fail() = 0;                  // throws "broken on purpose"
  virtual HRESULT get_Self(IDispatch** value) = 0;

protected:
  // Protected and not virtual, so nobody can delete an object through this interface; Release ends
  // its life.
  ~ITestObject() = default;
};

// A property's get and put share one id, and the flags of the call choose between them. Id 99 has
// to stay free, because a test uses it as a member that does not exist.
enum : DISPID {
  DispIdFlag = 1,
  DispIdText = 2,
  DispIdCount = 3,
  DispIdLimit = 4,
  DispIdTwice = 5,
  DispIdJoin = 6,
  DispIdFail = 7,
  DispIdSelf = 8,
};

inline const TypeInfo& TestObjectTable() {
  static const TypeInfo table({
      .Iid = ITestObject::Iid,
      .Name = "TestObject",
      .HelpString = "An object of the tests",
      .Dual = true,
      .Members = {
          {"Flag", DispIdFlag, MemberKind::PropertyGet, VT_BOOL, {}, DispGet(&ITestObject::get_Flag)},
          {"Flag", DispIdFlag, MemberKind::PropertyPut, VT_BOOL, {}, DispPut(&ITestObject::put_Flag)},
          {"Text", DispIdText, MemberKind::PropertyGet, VT_BSTR, {}, DispGet(&ITestObject::get_Text)},
          {"Text", DispIdText, MemberKind::PropertyPut, VT_BSTR, {}, DispPut(&ITestObject::put_Text)},
          {"Count", DispIdCount, MemberKind::PropertyGet, VT_I4, {}, DispGet(&ITestObject::get_Count)},
          {"Limit", DispIdLimit, MemberKind::PropertyGet, VT_I4, {}, DispGet(&ITestObject::get_Limit)},
          {"Limit", DispIdLimit, MemberKind::PropertyPut, VT_I4, {}, DispPut(&ITestObject::put_Limit)},
          {"Twice", DispIdTwice, MemberKind::Method, VT_EMPTY, {{"Key", VT_I2 | VT_BYREF}},
           DispMethod(&ITestObject::Twice)},
          {"Join", DispIdJoin, MemberKind::Method, VT_EMPTY, {{"First", VT_BSTR}, {"Second", VT_I4}},
           DispMethod(&ITestObject::Join)},
          {"Fail", DispIdFail, MemberKind::Method, VT_EMPTY, {}, DispMethod(&ITestObject::Fail)},
          {"Self", DispIdSelf, MemberKind::PropertyGet, VT_DISPATCH, {}, DispGet(&ITestObject::get_Self)},
      },
  });
  return table;
}

class TestObject final : public TComObject<DispatchImpl<ITestObject>> {
public:
  bool FFlag = false;
  std::string FText;
  // The tests rely on these starting values, 7 and 10, to show that a refused or skipped put
  // changed nothing.
  LONG FCount = 7;
  LONG FLimit = 10;
  std::string FJoined;

  HRESULT get_Flag(VARIANT_BOOL* value) override { *value = ToVariantBool(FFlag); return S_OK; }
  // Any value but zero counts as true, so a put of 2 is read back as -1, the VARIANT_TRUE of
  // get_Flag.
  HRESULT put_Flag(VARIANT_BOOL value) override { FFlag = value != 0; return S_OK; }
  // The caller receives a new BSTR and has to free it. The guard turns an exception from the
  // conversion into a failure code.
  HRESULT get_Text(BSTR* value) override {
    return ComGuard("Test.Object", [&] { *value = Utf8ToBstr(FText); });
  }
  HRESULT put_Text(BSTR value) override { FText = BstrToUtf8(value); return S_OK; }
  HRESULT get_Count(LONG* value) override { *value = FCount; return S_OK; }
  HRESULT get_Limit(LONG* value) override { *value = FLimit; return S_OK; }
  // 100 is still accepted. A higher value leaves FLimit untouched, and the error text stays
  // readable through GetErrorInfo.
  HRESULT put_Limit(LONG value) override {
    if (value > 100) return ReportComError(E_INVALIDARG, "Limit too high", "Test.Object");
    FLimit = value;
    return S_OK;
  }
  // The result goes back through the pointer, so 21 in the caller's variable becomes 42.
  HRESULT Twice(SHORT* key) override { *key = static_cast<SHORT>(*key * 2); return S_OK; }
  // Keeps both arguments in one string, so that "a" and 1 give "a/1" and a swapped order would
  // show.
  HRESULT Join(BSTR first, LONG second) override {
    FJoined = BstrToUtf8(first) + "/" + std::to_string(second);
    return S_OK;
  }
  // The exception stays inside the guard; the caller sees E_UNEXPECTED with this text as the
  // description.
  HRESULT Fail() override {
    return ComGuard("Test.Object", [] { throw std::runtime_error("broken on purpose"); });
  }
  // The caller gets a reference of its own and has to release it, hence AddRef before the pointer
  // is handed out.
  HRESULT get_Self(IDispatch** value) override {
    AddRef();
    *value = this;
    return S_OK;
  }

  const TypeInfo& DispatchTable() const override { return TestObjectTable(); }

  // The reference count, read without changing it.
  ULONG References() {
    AddRef();
    return Release();
  }
};

// An event interface of the tests: dispatch-only, so a sink answers it with its IDispatch.
inline constexpr IID IID_ITestEvents = MakeGuid("0C8E5F6A-7B9D-4C1E-8F20-3A4B5C6D7E8F");

// The sink of the tests for that interface.
using RecordingSink = RecordingSinkOf<IID_ITestEvents>;

// Keeps the names and codes of the errors a loader reports.
class RecordingErrorLog final : public TComObject<IErrorLog> {
public:
  std::vector<std::pair<std::string, SCODE>> FErrors;

  // Copies the name and the code, so the log does not depend on the caller's memory. Without
  // exception details the code is recorded as S_OK.
  HRESULT AddError(LPCOLESTR name, EXCEPINFO* exception) override {
    FErrors.emplace_back(Utf16ToUtf8(name), exception ? exception->scode : S_OK);
    return S_OK;
  }
};

// Calls Invoke with arguments given in declaration order.
inline HRESULT CallByDispId(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args,
                            VARIANT* result = nullptr, EXCEPINFO* exception = nullptr,
                            UINT* argumentError = nullptr) {
  // DISPPARAMS wants the last argument first, so {text, number} becomes {number, text}. The copies
  // are shallow: strings and objects still belong to the caller, and nothing is cleared here.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // Automation requires the new value of a property put to be a named argument with this special
  // id; other calls pass no named arguments.
  DISPID named = DISPID_PROPERTYPUT;
  bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), put ? &named : nullptr,
                    static_cast<UINT>(reversed.size()), put ? 1u : 0u};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception,
                        argumentError);
}
