// Tests of the class factory, the module's factory table and the module's unload answer.
#include <gtest/gtest.h>

#include "tests/platform/com/TestObjects.h"

namespace {

// Registers a creator for one class identifier before each test and revokes the registrations
// afterwards. The tests fetch the factory with ComGetClassObject, create objects with
// CreateInstance and compare ComModuleCanUnloadNow with what is still held. Factory references,
// living objects and server locks each keep the module loaded, and they are counted for the whole
// module. A reference kept too long therefore changes the unload answer, which is why the order of
// the Reset calls matters.
constexpr CLSID TestClsid = MakeGuid("A1B2C3D4-0000-4000-8000-000000000001");
constexpr CLSID OtherClsid = MakeGuid("A1B2C3D4-0000-4000-8000-000000000002");

class ClassFactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ComRegisterClassFactory(TestClsid, [this]() -> ComPtr<IUnknown> {
      if (FCreatorThrows) throw EOleSysError("No more objects", E_ACCESSDENIED);
      return ComPtr<IUnknown>(MakeComObject<TestObject>().Get()->Identity());
    });
  }
  void TearDown() override { ComRevokeClassFactories(); }

  ComPtr<IClassFactory> Factory() {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(ComGetClassObject(TestClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
    return factory;
  }

  bool FCreatorThrows = false;
};

}  // namespace

TEST_F(ClassFactoryTest, AnotherClassIsNotAvailable) {
  // A non-null start value shows that a failing call clears the result and does not merely leave
  // it alone.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(ComGetClassObject(OtherClsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ComGetClassObject(TestClsid, IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ComModuleCanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, UnloadWaitsForObjectsLocksAndFactoryHolders) {
  EXPECT_EQ(ComModuleCanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory = Factory();
  EXPECT_EQ(ComModuleCanUnloadNow(), S_FALSE);  // somebody holds the factory

  ComPtr<ITestObject> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, ITestObject::Iid, object.OutVoid()), S_OK);
  factory.Reset();
  EXPECT_EQ(ComModuleObjectCount(), 1);
  EXPECT_EQ(ComModuleCanUnloadNow(), S_FALSE);  // an object lives
  object.Reset();
  EXPECT_EQ(ComModuleCanUnloadNow(), S_OK);

  Factory()->LockServer(TRUE);
  EXPECT_EQ(ComModuleLockCount(), 1);
  EXPECT_EQ(ComModuleCanUnloadNow(), S_FALSE);
  Factory()->LockServer(FALSE);
  EXPECT_EQ(ComModuleCanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, CreateInstanceRefusesAggregationAndMissingInterfaces) {
  auto factory = Factory();
  auto outer = MakeComObject<TestObject>();
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(outer->Identity(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  outer.Reset();
  EXPECT_EQ(ComModuleObjectCount(), 0);  // the refused object is gone again
}

TEST_F(ClassFactoryTest, CreatorFailureComesBackWithErrorInformation) {
  FCreatorThrows = true;
  void* object = nullptr;
  EXPECT_EQ(Factory()->CreateInstance(nullptr, IID_IUnknown, &object), E_ACCESSDENIED);
  EXPECT_EQ(object, nullptr);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
  Bstr description;
  error->GetDescription(description.Out());
  EXPECT_EQ(description.ToUtf8(), "No more objects");
}

TEST_F(ClassFactoryTest, FactoryOutlivesRevocationWhileHeld) {
  ComPtr<IClassFactory> factory = Factory();
  ComRevokeClassFactories();
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(ComGetClassObject(TestClsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  ComPtr<IUnknown> created;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, created.OutVoid()), S_OK);
  created.Reset();
  factory.Reset();
  EXPECT_EQ(ComModuleCanUnloadNow(), S_OK);
}
