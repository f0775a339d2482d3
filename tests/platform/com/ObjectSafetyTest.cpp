// Tests of the safety answers and of the property-page list.
#include <gtest/gtest.h>

#include "tests/platform/com/TestObjects.h"

TEST(ObjectSafety, BothOptionsSupportedAndTheLastSettingReported) {
  auto object = MakeComObject<TestObject>();
  ObjectSafetyOptions safety;
  DWORD supported = 0, enabled = 99;
  ASSERT_EQ(safety.Get(object->Identity(), IID_IDispatch, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA);
  EXPECT_EQ(enabled, 0u);

  struct Case {
    DWORD Mask, Enabled, Reported;
  } cases[] = {
      {INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
       INTERFACESAFE_FOR_UNTRUSTED_CALLER},
      {3, 3, 3},
      {3, INTERFACESAFE_FOR_UNTRUSTED_DATA, INTERFACESAFE_FOR_UNTRUSTED_DATA},
      {3, 0, 0},
  };
  for (auto c : cases) {
    EXPECT_EQ(safety.Set(object->Identity(), ITestObject::Iid, c.Mask, c.Enabled), S_OK);
    ASSERT_EQ(safety.Get(object->Identity(), ITestObject::Iid, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, c.Reported);
  }
}

TEST(ObjectSafety, InterfaceTheObjectLacksIsRefused) {
  auto object = MakeComObject<TestObject>();
  ObjectSafetyOptions safety;
  DWORD supported = 5, enabled = 5;
  EXPECT_EQ(safety.Get(object->Identity(), IID_IClassFactory, &supported, &enabled), E_NOINTERFACE);
  EXPECT_EQ(supported, 0u);
  EXPECT_EQ(safety.Set(object->Identity(), IID_IClassFactory, 3, 3), E_NOINTERFACE);
}

TEST(PropertyPages, EmptyListAndCopies) {
  // The meaningless start values show that the structure is output only: its old pointer must be
  // neither read nor freed.
  CAUUID pages{5, reinterpret_cast<GUID*>(1)};
  ASSERT_EQ(FillPropertyPages(&pages, nullptr, 0), S_OK);
  EXPECT_EQ(pages.cElems, 0u);
  EXPECT_EQ(pages.pElems, nullptr);

  const GUID identifiers[] = {ITestObject::Iid, IID_ITestEvents};
  ASSERT_EQ(FillPropertyPages(&pages, identifiers, 2), S_OK);
  ASSERT_EQ(pages.cElems, 2u);
  EXPECT_EQ(pages.pElems[1], IID_ITestEvents);
  // The copy belongs to the caller and comes from the COM task allocator, so CoTaskMemFree has to
  // release it. The empty list above is a null pointer and needs no call.
  CoTaskMemFree(pages.pElems);
}
