// Tests of the in-memory property bag and of loading and saving a table's properties through it.
#include <gtest/gtest.h>

#include "tests/platform/com/TestObjects.h"

TEST(PropertyBag, ReadsByNameInTheWantedType) {
  auto bag = MakeComObject<PropertyBag>();
  bag->Set("ConfigFile", "http://example.test/PX.ini");
  bag->Set("Limit", "42");

  TVariant asStored;
  ASSERT_EQ(bag->Read(u"configfile", asStored.Out(), nullptr), S_OK);
  EXPECT_EQ(asStored.Type(), VT_BSTR);
  EXPECT_EQ(BstrToUtf8(asStored.Get().bstrVal), "http://example.test/PX.ini");

  VARIANT number;
  number.vt = VT_I4;  // only the wanted type is set on entry
  number.bstrVal = reinterpret_cast<BSTR>(0x1);
  ASSERT_EQ(bag->Read(u"Limit", &number, nullptr), S_OK);
  EXPECT_EQ(number.vt, VT_I4);
  EXPECT_EQ(number.lVal, 42);

  TVariant missing;
  EXPECT_EQ(bag->Read(u"Nothing", missing.Out(), nullptr), E_INVALIDARG);
}

TEST(PropertyBag, ConversionFailureGoesToTheErrorLog) {
  auto bag = MakeComObject<PropertyBag>();
  auto log = MakeComObject<RecordingErrorLog>();
  bag->Set("Limit", "many");
  VARIANT number{};
  number.vt = VT_I4;
  EXPECT_EQ(bag->Read(u"Limit", &number, log.Get()), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(log->FErrors.size(), 1u);
  EXPECT_EQ(log->FErrors[0].first, "Limit");
  EXPECT_EQ(log->FErrors[0].second, DISP_E_TYPEMISMATCH);
}

TEST(PropertyBag, WriteReplacesByNameAndKeepsFirstOrder) {
  auto bag = MakeComObject<PropertyBag>();
  TVariant one(LONG{1}), two("two");
  ASSERT_EQ(bag->Write(u"B", &one.Get()), S_OK);
  ASSERT_EQ(bag->Write(u"A", &two.Get()), S_OK);
  ASSERT_EQ(bag->Write(u"b", &two.Get()), S_OK);
  EXPECT_EQ(bag->Names(), (std::vector<std::string>{"B", "A"}));
  const VARIANT* b = bag->Find("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->vt, VT_BSTR);
  EXPECT_EQ(bag->Find("C"), nullptr);
}

TEST(PropertyBag, LoadSetsEveryPropertyWithAPutAndPassesFailuresOver) {
  auto object = MakeComObject<TestObject>();
  auto bag = MakeComObject<PropertyBag>();
  auto log = MakeComObject<RecordingErrorLog>();
  bag->Set("Limit", "500");   // the put refuses it
  bag->Set("flag", "1");
  bag->Set("Text", "from the page");
  bag->Set("Count", "99");    // has no put: not loaded
  bag->Set("Other", "x");     // not a property
  EXPECT_EQ(LoadPropertiesFromBag(TestObjectTable(), static_cast<ITestObject*>(object.Get()),
                                  bag.Get(), log.Get()),
            S_OK);
  EXPECT_TRUE(object->FFlag);
  EXPECT_EQ(object->FText, "from the page");
  EXPECT_EQ(object->FCount, 7);
  EXPECT_EQ(object->FLimit, 10);
  ASSERT_EQ(log->FErrors.size(), 1u);
  EXPECT_EQ(log->FErrors[0].first, "Limit");
  EXPECT_EQ(log->FErrors[0].second, E_INVALIDARG);

  EXPECT_EQ(LoadPropertiesFromBag(TestObjectTable(), object.Get(), nullptr, nullptr), E_POINTER);
}

TEST(PropertyBag, SaveWritesThePropertiesWithGetAndPut) {
  auto object = MakeComObject<TestObject>();
  object->FFlag = true;
  object->FText = "saved";
  auto bag = MakeComObject<PropertyBag>();
  ASSERT_EQ(SavePropertiesToBag(TestObjectTable(), static_cast<ITestObject*>(object.Get()), bag.Get()),
            S_OK);
  EXPECT_EQ(bag->Names(), (std::vector<std::string>{"Flag", "Text", "Limit"}));
  EXPECT_EQ(bag->Find("Flag")->boolVal, VARIANT_TRUE);
  EXPECT_EQ(BstrToUtf8(bag->Find("Text")->bstrVal), "saved");
  EXPECT_EQ(bag->Find("Limit")->lVal, 10);
}
