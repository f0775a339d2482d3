// Tests of the dispatch table: names, dispatch ids, argument conversion, by-reference arguments
// and errors of late-bound calls.
#include <gtest/gtest.h>

#include "tests/platform/com/TestObjects.h"

namespace {

// Calls a TTestObject the way a script would, by name and dispatch id through IDispatch, and
// checks what the table makes of it. A call goes through CallByDispId into Invoke, where the
// arguments are matched and converted to the declared types before the member runs; results and
// errors come back the same way. Tests whose argument layout CallByDispId cannot express fill a
// DISPPARAMS by hand.
VARIANT Value(VARTYPE type, LONG integer) {
  VARIANT v{};
  v.vt = type;
  // VT_BOOL and VT_I2 share the same 16 bits of the union. The number is stored as given, so a
  // Boolean of 1 or 2 can be made that is neither VARIANT_TRUE nor VARIANT_FALSE.
  if (type == VT_I2 || type == VT_BOOL)
    v.iVal = static_cast<SHORT>(integer);
  else
    v.lVal = integer;
  return v;
}

class TypeInfoTest : public ::testing::Test {
protected:
  ComPtr<TestObject> FObject = MakeComObject<TestObject>();
  IDispatch* Dispatch() { return FObject.Get(); }
};

}  // namespace

TEST_F(TypeInfoTest, NamesMapToDispatchIdsWithoutRegardToCase) {
  struct Case {
    const char16_t* Name;
    DISPID Expected;
  } cases[] = {{u"Flag", DispIdFlag}, {u"flag", DispIdFlag}, {u"TEXT", DispIdText},
               {u"Self", DispIdSelf}, {u"twice", DispIdTwice}};
  for (auto c : cases) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(c.Name)};
    DISPID id = 0;
    EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, c.Expected);
  }
  EXPECT_EQ(TestObjectTable().FindDispId("limit"), DispIdLimit);
  EXPECT_EQ(TestObjectTable().FindDispId("Missing"), DISPID_UNKNOWN);
}

TEST_F(TypeInfoTest, UnknownNamesAndParameterNames) {
  // The first name is the member and the others are names of its parameters, whose ids are their
  // positions: "second" is 1. One unknown name fails the call, yet the names that were found still
  // get their ids.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Join"), const_cast<LPOLESTR>(u"second"),
                      const_cast<LPOLESTR>(u"Nope")};
  DISPID ids[3] = {};
  EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DispIdJoin);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);

  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"ConfigFil")};
  DISPID id = 0;
  EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(TypeInfoTest, BooleanPutsTakeAnyNonZeroAndGetsAnswerMinusOneOrZero) {
  struct Case {
    VARIANT Given;
    bool Expected;
  } cases[] = {
      {Value(VT_BOOL, 1), true},  {Value(VT_BOOL, -1), true}, {Value(VT_BOOL, 2), true},
      {Value(VT_I4, 1), true},    {Value(VT_I4, 0), false},   {Value(VT_BOOL, 0), false},
  };
  for (auto& c : cases) {
    ASSERT_EQ(CallByDispId(Dispatch(), DispIdFlag, DISPATCH_PROPERTYPUT, {c.Given}), S_OK);
    EXPECT_EQ(FObject->FFlag, c.Expected);
    TVariant result;
    ASSERT_EQ(CallByDispId(Dispatch(), DispIdFlag, DISPATCH_PROPERTYGET, {}, result.Out()), S_OK);
    EXPECT_EQ(result.Type(), VT_BOOL);
    EXPECT_EQ(result.Get().boolVal, c.Expected ? -1 : 0);
  }
  TVariant word("True");
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdFlag, DISPATCH_PROPERTYPUT, {word.Get()}), S_OK);
  EXPECT_TRUE(FObject->FFlag);
}

TEST_F(TypeInfoTest, TextAndNumbersConvertToTheDeclaredTypes) {
  TVariant text("http://example.test/PX.ini");
  ASSERT_EQ(CallByDispId(Dispatch(), DispIdText, DISPATCH_PROPERTYPUT, {text.Get()}), S_OK);
  EXPECT_EQ(FObject->FText, "http://example.test/PX.ini");

  // A number is accepted for a text property and arrives as its decimal text.
  TVariant number(LONG{12});
  ASSERT_EQ(CallByDispId(Dispatch(), DispIdText, DISPATCH_PROPERTYPUT, {number.Get()}), S_OK);
  EXPECT_EQ(FObject->FText, "12");

  TVariant limit("55");
  ASSERT_EQ(CallByDispId(Dispatch(), DispIdLimit, DISPATCH_PROPERTYPUT, {limit.Get()}), S_OK);
  EXPECT_EQ(FObject->FLimit, 55);

  TVariant result;
  // Callers that cannot tell a property from a method send both flags; the property get has to be
  // found all the same.
  ASSERT_EQ(CallByDispId(Dispatch(), DispIdText, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {},
                         result.Out()),
            S_OK);
  EXPECT_EQ(result.Type(), VT_BSTR);
  EXPECT_EQ(BstrToUtf8(result.Get().bstrVal), "12");
}

TEST_F(TypeInfoTest, ArgumentThatDoesNotConvertIsNamed) {
  TVariant bad("twelve");
  // Starts at a value no argument has, so that 0 below shows it was written. The index counts
  // within rgvarg, where the only argument is at 0.
  UINT argumentError = 99;
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdLimit, DISPATCH_PROPERTYPUT, {bad.Get()}, nullptr,
                         nullptr, &argumentError),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argumentError, 0u);
  // The conversion failed before the member was called, so the limit keeps its starting value.
  EXPECT_EQ(FObject->FLimit, 10);
}

TEST_F(TypeInfoTest, MissingMembersAndKinds) {
  TVariant value(LONG{1});
  // Count has no put; Twice is no property; 99 is no member at all.
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdCount, DISPATCH_PROPERTYPUT, {value.Get()}),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdTwice, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(CallByDispId(Dispatch(), 99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  TVariant result;
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdCount, DISPATCH_PROPERTYGET, {}, result.Out()), S_OK);
  EXPECT_EQ(result.Get().lVal, 7);
}

TEST_F(TypeInfoTest, ArgumentCountsAreChecked) {
  // Built by hand, because CallByDispId would announce a named value for a put even with no
  // arguments.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(Dispatch()->Invoke(DispIdFlag, IID_NULL, 0, DISPATCH_PROPERTYPUT, &none, nullptr,
                               nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  TVariant text("a");
  TVariant number(LONG{1});
  // Too few arguments and too many give different codes: a missing one is reported as not
  // optional, a surplus one as a bad count.
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdJoin, DISPATCH_METHOD, {text.Get()}),
            DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdJoin, DISPATCH_METHOD,
                         {text.Get(), number.Get(), number.Get()}),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdJoin, DISPATCH_METHOD, {text.Get(), number.Get()}), S_OK);
  EXPECT_EQ(FObject->FJoined, "a/1");
}

TEST_F(TypeInfoTest, NamedArgumentsFindTheirPositions) {
  TVariant first("left");
  TVariant second(LONG{3});
  // rgvarg: the named ones first; Second is named (position 1), First positional.
  VARIANT args[] = {second.Get(), first.Get()};
  // The id of a named argument is its position in the declaration, so 1 puts 3 into Second and the
  // unnamed "left" fills First.
  DISPID named[] = {1};
  DISPPARAMS params{args, named, 2, 1};
  EXPECT_EQ(Dispatch()->Invoke(DispIdJoin, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                               nullptr, nullptr),
            S_OK);
  EXPECT_EQ(FObject->FJoined, "left/3");
}

TEST_F(TypeInfoTest, ByReferenceArgumentIsWrittenBack) {
  SHORT key = 21;
  VARIANT reference{};
  reference.vt = VT_I2 | VT_BYREF;
  // The variant only points at key; Twice writes through it, which makes 21 into 42 here.
  reference.piVal = &key;
  ASSERT_EQ(CallByDispId(Dispatch(), DispIdTwice, DISPATCH_METHOD, {reference}), S_OK);
  EXPECT_EQ(key, 42);

  // A value where a reference is declared, or a reference of another type, is refused.
  LONG wide = 5;
  VARIANT wrongReference{};
  wrongReference.vt = VT_I4 | VT_BYREF;
  wrongReference.plVal = &wide;
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdTwice, DISPATCH_METHOD, {Value(VT_I2, 3)}),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdTwice, DISPATCH_METHOD, {wrongReference}),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(wide, 5);
}

TEST_F(TypeInfoTest, FailingMemberBecomesAnExceptionWithItsDescription) {
  EXCEPINFO exception{};
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdFail, DISPATCH_METHOD, {}, nullptr, &exception),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_UNEXPECTED);
  EXPECT_EQ(BstrToUtf8(exception.bstrDescription), "broken on purpose");
  EXPECT_EQ(BstrToUtf8(exception.bstrSource), "Test.Object");
  ClearExcepInfo(&exception);
  EXPECT_EQ(exception.bstrDescription, nullptr);

  // Without an exception block the caller gets the member's own code; the error stays readable.
  TVariant high(LONG{500});
  EXPECT_EQ(CallByDispId(Dispatch(), DispIdLimit, DISPATCH_PROPERTYPUT, {high.Get()}), E_INVALIDARG);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
  Bstr description;
  error->GetDescription(description.Out());
  EXPECT_EQ(description.ToUtf8(), "Limit too high");
}

TEST_F(TypeInfoTest, InterfaceResultsCarryTheirReference) {
  TVariant result;
  ASSERT_EQ(CallByDispId(Dispatch(), DispIdSelf, DISPATCH_PROPERTYGET, {}, result.Out()), S_OK);
  EXPECT_EQ(result.Type(), VT_DISPATCH);
  EXPECT_EQ(result.Get().pdispVal, Dispatch());
  // One reference is the fixture's and one the result's; emptying the result gives the second
  // back.
  EXPECT_EQ(FObject->References(), 2u);
  result = TVariant();
  EXPECT_EQ(FObject->References(), 1u);
}

TEST_F(TypeInfoTest, TypeLibraryFindsItsInterfaces) {
  TypeLibInfo library{.LibId = MakeGuid("11111111-2222-3333-4444-555555555555"),
                      .Name = "Tests",
                      .Interfaces = {&TestObjectTable()}};
  EXPECT_EQ(library.FindInterface(ITestObject::Iid), &TestObjectTable());
  EXPECT_EQ(library.FindInterface(IID_IDispatch), nullptr);
  EXPECT_TRUE(TestObjectTable().Dual());
  EXPECT_NE(TestObjectTable().FindMember(DispIdFlag, MemberKind::PropertyPut), nullptr);
  EXPECT_EQ(TestObjectTable().FindMember(DispIdCount, MemberKind::PropertyPut), nullptr);
}
