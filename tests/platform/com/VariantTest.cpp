// Tests of VARIANT: layout, clearing, copying and the conversions of late binding.
#include <gtest/gtest.h>

#include <cstddef>

#include "tests/platform/com/TestObjects.h"

namespace {

// Checks the VARIANT functions directly, without an object that dispatches calls. The helpers
// build plain numbers and Booleans that own nothing, while TVariant holds strings and objects and
// frees them at the end of its scope. The tests follow a value from its layout through clearing
// and copying to conversion, and they use the reference count of a TTestObject to see whether a
// copy or a clear took or gave back a reference.
VARIANT Int(LONG value) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT Real(double value) {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

VARIANT Bool(bool value) {
  VARIANT v{};
  v.vt = VT_BOOL;
  // A true VARIANT Boolean is -1, not 1, which is why it turns into the text "-1" further down.
  v.boolVal = ToVariantBool(value);
  return v;
}

}  // namespace

TEST(Variant, HasTheDocumentedLayout) {
  // The type tag and its reserved words take 8 bytes and the union 16, its largest member being
  // two pointers; the total of 24 therefore holds for 64-bit builds only.
  static_assert(sizeof(VARIANT) == 24);
  static_assert(offsetof(VARIANT, lVal) == 8);
  static_assert(offsetof(VARIANT, bstrVal) == 8);
  VARIANT v;
  v.vt = VT_I4;
  // VariantInit only sets the type and frees nothing, so it may be used on a variant whose value
  // was never set.
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearFreesTheStringAndReleasesTheObject) {
  auto object = MakeComObject<TestObject>();
  {
    TVariant held(static_cast<IDispatch*>(object.Get()));
    EXPECT_EQ(object->References(), 2u);
    EXPECT_EQ(VariantClear(&held.Get()), S_OK);
    EXPECT_EQ(held.Type(), VT_EMPTY);
    EXPECT_EQ(object->References(), 1u);
  }
  TVariant text("Pravex");
  EXPECT_EQ(VariantClear(&text.Get()), S_OK);  // the sanitizer build sees a leak or double free
  VARIANT unknown{};
  unknown.vt = 0x0FFE;
  EXPECT_EQ(VariantClear(&unknown), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyIsDeep) {
  auto object = MakeComObject<TestObject>();
  TVariant text("config.ini");
  TVariant copy;
  ASSERT_EQ(VariantCopy(copy.Out(), &text.Get()), S_OK);
  EXPECT_NE(copy.Get().bstrVal, text.Get().bstrVal);
  EXPECT_EQ(BstrToUtf8(copy.Get().bstrVal), "config.ini");

  TVariant reference(static_cast<IUnknown*>(static_cast<ITestObject*>(object.Get())));
  ASSERT_EQ(VariantCopy(copy.Out(), &reference.Get()), S_OK);
  EXPECT_EQ(copy.Type(), VT_UNKNOWN);
  EXPECT_EQ(object->References(), 3u);
}

TEST(Variant, ByReferenceValuesStayTheCallersAndCopyIndReadsThem) {
  SHORT key = 65;
  VARIANT reference{};
  reference.vt = VT_I2 | VT_BYREF;
  reference.piVal = &key;
  TVariant copy;
  // Follows the pointer and stores the plain value, so the copy no longer depends on key.
  ASSERT_EQ(VariantCopyInd(copy.Out(), &reference), S_OK);
  EXPECT_EQ(copy.Type(), VT_I2);
  EXPECT_EQ(copy.Get().iVal, 65);
  // A by-reference variant does not own what it points to; clearing it only resets the variant.
  EXPECT_EQ(VariantClear(&reference), S_OK);
  EXPECT_EQ(key, 65);

  TVariant asInteger;
  // The clear above emptied the variant, so type and pointer have to be set again.
  reference.vt = VT_I2 | VT_BYREF;
  reference.piVal = &key;
  ASSERT_EQ(VariantChangeType(asInteger.Out(), &reference, 0, VT_I4), S_OK);
  EXPECT_EQ(asInteger.Get().lVal, 65);
}

TEST(Variant, NullReferencesAreBadArgumentsAndUndefinedTagsBadTypes) {
  for (VARTYPE kind : {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_BOOL, VT_I4, VT_UI4, VT_INT, VT_UINT,
                       VT_ERROR, VT_R4, VT_R8, VT_DATE, VT_I8, VT_UI8, VT_CY, VT_BSTR,
                       VT_DISPATCH, VT_UNKNOWN, VT_VARIANT, VT_DECIMAL}) {
    SCOPED_TRACE(kind);
    VARIANT reference{};
    reference.vt = static_cast<VARTYPE>(kind | VT_BYREF);
    TVariant target(LONG{9});
    EXPECT_EQ(VariantChangeType(&target.Get(), &reference, 0, VT_BSTR), E_INVALIDARG);
    EXPECT_EQ(VariantCopyInd(&target.Get(), &reference), E_INVALIDARG);
    EXPECT_EQ(target.Get().lVal, 9);
  }
  // 15 is no type at all; an array is one, just not convertible to a number.
  for (VARTYPE undefined : {VARTYPE{15}, VARTYPE{15 | VT_BYREF}, VARTYPE{0x0FFF}, VARTYPE{0x8003}}) {
    SCOPED_TRACE(undefined);
    VARIANT source{};
    source.vt = undefined;
    TVariant target;
    EXPECT_EQ(VariantChangeType(target.Out(), &source, 0, VT_I4), DISP_E_BADVARTYPE);
  }
  VARIANT array{};
  array.vt = VT_ARRAY | VT_I4;
  TVariant target;
  EXPECT_EQ(VariantChangeType(target.Out(), &array, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(Variant, ChangeTypeConvertsLikeAutomation) {
  struct Case {
    const char* Name;
    TVariant Source;
    USHORT Flags;
    VARTYPE Type;
    HRESULT Result;
    LONG Integer;           // for numeric and Boolean results
    const char* Text;       // for VT_BSTR results
  };
  Case cases[] = {
      {"int to text", TVariant(LONG{5}), 0, VT_BSTR, S_OK, 0, "5"},
      {"negative to text", TVariant(LONG{-40}), 0, VT_BSTR, S_OK, 0, "-40"},
      {"text to int", TVariant("  42 "), 0, VT_I4, S_OK, 42, nullptr},
      {"signed text", TVariant("-7"), 0, VT_I2, S_OK, -7, nullptr},
      {"no number", TVariant("abc"), 0, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"empty text", TVariant(""), 0, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"too big for I2", TVariant(LONG{70000}), 0, VT_I2, DISP_E_OVERFLOW, 0, nullptr},
      {"true to text", TVariant(true), 0, VT_BSTR, S_OK, 0, "-1"},
      {"true to alpha text", TVariant(true), VARIANT_ALPHABOOL, VT_BSTR, S_OK, 0, "True"},
      {"false to alpha text", TVariant(false), VARIANT_ALPHABOOL, VT_BSTR, S_OK, 0, "False"},
      {"word true", TVariant("TRUE"), 0, VT_BOOL, S_OK, -1, nullptr},
      {"word false", TVariant("false"), 0, VT_BOOL, S_OK, 0, nullptr},
      {"digit one", TVariant("1"), 0, VT_BOOL, S_OK, -1, nullptr},
      {"digit zero", TVariant("0"), 0, VT_BOOL, S_OK, 0, nullptr},
      {"two is true", TVariant(LONG{2}), 0, VT_BOOL, S_OK, -1, nullptr},
      {"true to int", TVariant(true), 0, VT_I4, S_OK, -1, nullptr},
      {"empty to text", TVariant(), 0, VT_BSTR, S_OK, 0, ""},
      {"empty to int", TVariant(), 0, VT_I4, S_OK, 0, nullptr},
      {"dispatch to text", TVariant(static_cast<IDispatch*>(nullptr)), 0, VT_BSTR,
       DISP_E_TYPEMISMATCH, 0, nullptr},
  };
  for (auto& c : cases) {
    TVariant target;
    HRESULT result = VariantChangeType(target.Out(), &c.Source.Get(), c.Flags, c.Type);
    EXPECT_EQ(result, c.Result) << c.Name;
    if (FAILED(result)) {
      EXPECT_EQ(target.Type(), VT_EMPTY) << c.Name;
      continue;
    }
    ASSERT_EQ(target.Type(), c.Type) << c.Name;
    if (c.Type == VT_BSTR)
      EXPECT_EQ(BstrToUtf8(target.Get().bstrVal), c.Text) << c.Name;
    else if (c.Type == VT_I2 || c.Type == VT_BOOL)
      EXPECT_EQ(target.Get().iVal, c.Integer) << c.Name;
    else
      EXPECT_EQ(target.Get().lVal, c.Integer) << c.Name;
  }
}

TEST(Variant, RealsRoundHalfToEven) {
  struct Case {
    double Value;
    LONG Expected;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1.4, 1}, {1.6, 2}};
  for (auto c : cases) {
    VARIANT source = Real(c.Value);
    VARIANT target{};
    ASSERT_EQ(VariantChangeType(&target, &source, 0, VT_I4), S_OK) << c.Value;
    EXPECT_EQ(target.lVal, c.Expected) << c.Value;
  }
  VARIANT half = Real(1.5);
  TVariant text;
  ASSERT_EQ(VariantChangeType(text.Out(), &half, 0, VT_BSTR), S_OK);
  EXPECT_EQ(BstrToUtf8(text.Get().bstrVal), "1.5");
}

TEST(Variant, FailedChangeLeavesTheTargetAlone) {
  TVariant target(LONG{9});
  // 1 << 20 is 1048576, far above the largest I2, so the conversion fails while the target still
  // holds 9.
  VARIANT source = Int(1 << 20);
  EXPECT_EQ(VariantChangeType(&target.Get(), &source, 0, VT_I2), DISP_E_OVERFLOW);
  EXPECT_EQ(target.Type(), VT_I4);
  EXPECT_EQ(target.Get().lVal, 9);
  VARIANT null{};
  // VT_NULL has no text form, unlike VT_EMPTY, which converts to an empty string.
  null.vt = VT_NULL;
  EXPECT_EQ(VariantChangeType(&target.Get(), &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(target.Get().lVal, 9);
}

TEST(Variant, ChangeInPlaceReplacesTheSource) {
  VARIANT value = Bool(true);
  // Source and target are the same variant, so the result has to be complete before the old value
  // is freed. The value runs from true to "-1" to the number -1, and the second change also frees
  // the string, leaving nothing to clear.
  ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_BSTR), S_OK);
  EXPECT_EQ(BstrToUtf8(value.bstrVal), "-1");
  ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, -1);
}

TEST(Variant, UnknownAndDispatchConvertThroughQueryInterface) {
  auto object = MakeComObject<TestObject>();
  TVariant unknown(static_cast<IUnknown*>(static_cast<ITestObject*>(object.Get())));
  TVariant dispatch;
  ASSERT_EQ(VariantChangeType(dispatch.Out(), &unknown.Get(), 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(dispatch.Type(), VT_DISPATCH);
  EXPECT_EQ(dispatch.Get().pdispVal, static_cast<IDispatch*>(object.Get()));
  EXPECT_EQ(object->References(), 3u);

  auto sink = MakeComObject<RecordingErrorLog>();  // has no IDispatch
  TVariant plain(static_cast<IUnknown*>(sink.Get()));
  EXPECT_EQ(VariantChangeType(dispatch.Out(), &plain.Get(), 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
}
