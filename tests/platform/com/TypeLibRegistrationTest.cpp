// Tests of type-library registration and of the class-registration helpers, against a registry
// store file of each test's own.
#include <gtest/gtest.h>

#include "platform/profile/Registry.h"
#include "tests/fixtures/TemporaryFolder.h"
#include "tests/platform/com/TestObjects.h"

namespace {

const TypeInfo& EventsTable() {
  static const TypeInfo table({.Iid = IID_ITestEvents,
                               .Name = "ITestEvents",
                               .Members = {{"OnPing", 201, MemberKind::Method}}});
  return table;
}

TypeLibInfo Library(WORD major = 1) {
  return {.LibId = MakeGuid("EFDF6FCF-04AA-4D30-B6ED-34A1A005C498"),
          .Name = "Tests",
          .MajorVersion = major,
          .MinorVersion = 0,
          .Locale = 0x409,
          .Flags = LIBFLAG_FCONTROL,
          .HelpString = "Tests Library",
          .Interfaces = {&TestObjectTable(), &EventsTable()}};
}

// A string value under HKEY_CLASSES_ROOT, or nothing when the key or value is missing.
std::optional<std::string> ValueOf(const std::string& key, const char* name = nullptr) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  // A value that does not fit these 1024 bytes makes the query fail and is reported as missing.
  char data[1024];
  DWORD size = sizeof data;
  DWORD type = 0;
  LONG result = RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  // Closed before the result is judged, so no path leaves the key open.
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_SZ || size == 0) return std::nullopt;
  // The size of a REG_SZ includes its terminating null: "1.0" is stored in 4 bytes and returned as
  // 3 characters.
  return std::string(data, size - 1);
}

// Needed beside ValueOf, because a key can exist without a default value.
bool KeyExists(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

class TypeLibRegistrationTest : public ::testing::Test {
protected:
  // Runs after the members are built, so the path is ready. The variable is set anew for each test
  // and removed afterwards, so that no later test writes to this store.
  void SetUp() override { setenv("PRAVEX_REGISTRY", FStore.c_str(), 1); }
  void TearDown() override { unsetenv("PRAVEX_REGISTRY"); }

  TemporaryFolder FFolder{TemporaryFolder::KeepTmpDir};
  // Has to stay below FFolder, since members are built in the order of their declaration and this
  // one uses the folder.
  std::string FStore = FFolder / "registry.reg";
};

const std::string LibraryKey = "TypeLib\\{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}";
const std::string ObjectKey = "Interface\\" + GuidToString(ITestObject::Iid);
const std::string EventsKey = "Interface\\" + GuidToString(IID_ITestEvents);

}  // namespace

TEST_F(TypeLibRegistrationTest, WritesTheLibraryAndItsInterfaces) {
  ASSERT_EQ(RegisterTypeLib(Library(), "/opt/pravex/libpravex.so", "/opt/pravex"), S_OK);
  struct Case {
    std::string Key;
    const char* Name;
    std::string Expected;
  } cases[] = {
      {LibraryKey + "\\1.0", nullptr, "Tests Library"},
      {LibraryKey + "\\1.0\\FLAGS", nullptr, "2"},
      {LibraryKey + "\\1.0\\HELPDIR", nullptr, "/opt/pravex"},
      {LibraryKey + "\\1.0\\409\\win64", nullptr, "/opt/pravex/libpravex.so"},
      {ObjectKey, nullptr, "TestObject"},
      {ObjectKey + "\\ProxyStubClsid32", nullptr, "{00020424-0000-0000-C000-000000000046}"},
      {ObjectKey + "\\TypeLib", nullptr, "{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}"},
      {ObjectKey + "\\TypeLib", "Version", "1.0"},
      {EventsKey, nullptr, "ITestEvents"},
      {EventsKey + "\\ProxyStubClsid32", nullptr, "{00020420-0000-0000-C000-000000000046}"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOf(c.Key, c.Name), c.Expected) << c.Key;
}

TEST_F(TypeLibRegistrationTest, RegisteringTwiceWritesTheSameStore) {
  ASSERT_EQ(RegisterTypeLib(Library(), "/opt/pravex/libpravex.so", "/opt/pravex"), S_OK);
  std::string once = TemporaryFolder::ReadFile(FStore);
  ASSERT_EQ(RegisterTypeLib(Library(), "/opt/pravex/libpravex.so", "/opt/pravex"), S_OK);
  EXPECT_EQ(TemporaryFolder::ReadFile(FStore), once);
  EXPECT_NE(once.find("[HKEY_CLASSES_ROOT\\TypeLib\\{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}\\1.0]"),
            std::string::npos);
}

TEST_F(TypeLibRegistrationTest, UnregisterRemovesItsVersionAndLeavesAnother) {
  ASSERT_EQ(RegisterTypeLib(Library(1), "/a/libpravex.so", "/a"), S_OK);
  // Both versions share one library id and the same interface keys, so the second registration
  // adds a version below the same library key.
  ASSERT_EQ(RegisterTypeLib(Library(2), "/b/libpravex.so", "/b"), S_OK);
  ASSERT_TRUE(ClassesRootSetValue("Unrelated", "", "stays"));

  ASSERT_EQ(UnRegisterTypeLib(Library(1)), S_OK);
  EXPECT_FALSE(KeyExists(LibraryKey + "\\1.0"));
  EXPECT_EQ(ValueOf(LibraryKey + "\\2.0\\409\\win64"), "/b/libpravex.so");
  EXPECT_FALSE(KeyExists(ObjectKey));  // interfaces are registered once, for whichever version

  ASSERT_EQ(UnRegisterTypeLib(Library(2)), S_OK);
  // With its last version gone, the library's own key is removed too.
  EXPECT_FALSE(KeyExists(LibraryKey));
  EXPECT_FALSE(KeyExists("TypeLib\\" + GuidToString(Library().LibId)));
  EXPECT_EQ(ValueOf("Unrelated"), "stays");

  // What is missing already is passed over.
  EXPECT_EQ(UnRegisterTypeLib(Library(2)), S_OK);
}

TEST_F(TypeLibRegistrationTest, StoreThatRefusesWritesFailsTheRegistration) {
  // A plain file stands where the path needs a folder, so the store cannot be created below it.
  std::string blocker = FFolder.WriteFile("plain-file", "x");
  setenv("PRAVEX_REGISTRY", (blocker + "/registry.reg").c_str(), 1);
  EXPECT_EQ(RegisterTypeLib(Library(), "/opt/pravex/libpravex.so", "/opt/pravex"),
            TYPE_E_REGISTRYACCESS);
  EXPECT_FALSE(ClassesRootSetValue("CLSID\\{X}", "", "value"));
  EXPECT_FALSE(ClassesRootCreateKey("CLSID\\{X}\\Control"));
}

TEST_F(TypeLibRegistrationTest, ClassKeyHelpers) {
  const std::string classKey = "CLSID\\{D7276DA2-8963-4915-AE3F-3A58190724F2}";
  // No key was created before this call, so setting a value has to create the whole path to it.
  ASSERT_TRUE(ClassesRootSetValue(classKey + "\\InprocServer32", "ThreadingModel", "Apartment"));
  ASSERT_TRUE(ClassesRootCreateKey(classKey + "\\Control"));
  EXPECT_EQ(ValueOf(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_TRUE(KeyExists(classKey + "\\Control"));
  EXPECT_EQ(ValueOf(classKey + "\\Control"), std::nullopt);

  // Deleting is not recursive: the subkeys have to go first, and a refused delete leaves the key
  // in place.
  EXPECT_FALSE(ClassesRootDeleteKey(classKey));  // it still has subkeys
  EXPECT_TRUE(ClassesRootDeleteKey(classKey + "\\Control"));
  EXPECT_TRUE(ClassesRootDeleteKey(classKey + "\\Control"));  // missing already
  EXPECT_TRUE(ClassesRootDeleteKey(classKey + "\\InprocServer32"));
  EXPECT_TRUE(ClassesRootDeleteKey(classKey));
  EXPECT_FALSE(KeyExists(classKey));
}
