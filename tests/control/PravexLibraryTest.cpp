// This file tests libpravex.so as a host loads it: its exports, its class object, when it may be
// unloaded, and its registration against the registry store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "platform/profile/Registry.h"
#include "platform/com/Com.h"
#include "tests/control/ComTestSupport.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

constexpr CLSID PravexClsid = MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2");
constexpr IID PravexIid = MakeGuid("9FD3B972-2BFB-4401-A2BE-6EE3C9406388");
const std::string ClassKey = "CLSID\\{D7276DA2-8963-4915-AE3F-3A58190724F2}";

using TDllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using TDllFunction = HRESULT (*)();

// The library loaded as a host loads it, for the whole test binary.
class TLibrary {
public:
  TLibrary() : FHandle(dlopen(PRAVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  void* Handle() const { return FHandle; }
  template <typename Function>
  Function Get(const char* name) const {
    return reinterpret_cast<Function>(dlsym(FHandle, name));
  }
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    return Get<TDllGetClassObject>("DllGetClassObject")(clsid, iid, object);
  }
  HRESULT CanUnloadNow() const { return Get<TDllFunction>("DllCanUnloadNow")(); }
  HRESULT Register() const { return Get<TDllFunction>("DllRegisterServer")(); }
  HRESULT Unregister() const { return Get<TDllFunction>("DllUnregisterServer")(); }

private:
  void* FHandle;
};

const TLibrary& Library() {
  static const TLibrary library;
  return library;
}

std::string RunAndRead(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

// A string value under HKEY_CLASSES_ROOT, or nothing when the key or value is missing.
std::optional<std::string> ReadValue(const std::string& key, const char* valueName = nullptr) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  char data[1024] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result =
      RegQueryValueEx(handle, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return std::string(data);
}

bool KeyExists(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

TEST(PravexLibrary, ShowsOnlyTheFourExports) {
  ASSERT_NE(Library().Handle(), nullptr) << dlerror();
  const std::string symbols =
      RunAndRead("nm -D --defined-only --format=just-symbols '" PRAVEX_LIBRARY_PATH "'");
  std::set<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = symbols.find('\n', start)) != std::string::npos; start = end + 1)
    if (end > start) names.insert(symbols.substr(start, end - start));
  EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                          "DllRegisterServer", "DllUnregisterServer"}));
}

TEST(PravexLibrary, ClassObjectOnlyForTheControlsClass) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(Library().GetClassObject(MakeGuid("00000000-1111-2222-3333-444444444444"),
                                     IID_IClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Library().GetClassObject(PravexClsid, PravexIid, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  TComPtr<IClassFactory> factory;
  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  TComPtr<IUnknown> control;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.OutVoid()), S_OK);
  EXPECT_TRUE(ComQuery<IDispatch>(control.Get()));
  TComPtr<IUnknown> outer;
  EXPECT_EQ(factory->CreateInstance(control.Get(), IID_IUnknown, outer.OutVoid()),
            CLASS_E_NOAGGREGATION);
  ComQuery<IOleObject>(control.Get())->Close(OLECLOSE_NOSAVE);
}

TEST(PravexLibrary, CanUnloadOnlyWhenNothingIsHeld) {
  EXPECT_EQ(Library().CanUnloadNow(), S_OK);
  TComPtr<IClassFactory> factory;
  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  EXPECT_EQ(Library().CanUnloadNow(), S_FALSE);  // the factory is held

  TComPtr<IUnknown> control;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.OutVoid()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.Reset();
  EXPECT_EQ(Library().CanUnloadNow(), S_FALSE);  // an object lives and the server is locked

  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  EXPECT_EQ(Library().CanUnloadNow(), S_FALSE);  // the object still lives

  auto ole = ComQuery<IOleObject>(control.Get());
  ole->Close(OLECLOSE_NOSAVE);
  ole.Reset();
  control.Reset();
  EXPECT_EQ(Library().CanUnloadNow(), S_OK);
}

TEST(PravexLibrary, ControlObjectAnswersAHost) {
  TComPtr<IClassFactory> factory;
  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  TComPtr<IUnknown> control;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.OutVoid()), S_OK);
  auto ole = ComQuery<IOleObject>(control.Get());
  DWORD status = 0;
  ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_EQ(status, 205201u);
  auto dispatch = ComQuery<IDispatch>(control.Get());
  TVariant url("http://127.0.0.1:9/config.ini");
  EXPECT_EQ(PutByName(dispatch.Get(), "ConfigFile", url.Get()), S_OK);
  EXPECT_EQ(BstrToUtf8(GetByName(dispatch.Get(), "ConfigFile").Get().bstrVal),
            "http://127.0.0.1:9/config.ini");
  // A late-bound caller sees an unknown name as such.
  EXPECT_EQ(DispIdOf(dispatch.Get(), "NoSuchProperty"), DISPID_UNKNOWN);
  auto sink = MakeComObject<TRecordingSink>();
  DWORD cookie = 0;
  auto point = EventPointOf(control.Get());
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(sink->Events, (std::vector<DISPID>{DISPID{203}, DISPID{205}}));
  point->Unadvise(cookie);
}

// The values registration writes, in its order.
struct TRegistryValue {
  std::string Key;
  const char* ValueName;
  std::string Value;
};

TEST(PravexLibrary, RegistersTwiceAndUnregistersAgainstTheStore) {
  TTemporaryFolder folder(TTemporaryFolder::KeepTmpDir);
  const std::string store = folder / "registry.reg";
  setenv("PRAVEX_REGISTRY", store.c_str(), 1);
  const std::string path = PRAVEX_LIBRARY_PATH;

  const TRegistryValue expected[] = {
      {ClassKey, nullptr, "Pravex Control"},
      {ClassKey + "\\InprocServer32", nullptr, path},
      {ClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {"Pravex.Pravex", nullptr, "Pravex Control"},
      {"Pravex.Pravex\\Clsid", nullptr, "{D7276DA2-8963-4915-AE3F-3A58190724F2}"},
      {ClassKey + "\\ProgID", nullptr, "Pravex.Pravex"},
      {ClassKey + "\\Version", nullptr, "1.0"},
      {ClassKey + "\\TypeLib", nullptr, "{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}"},
      {ClassKey + "\\MiscStatus", nullptr, "0"},
      {ClassKey + "\\MiscStatus\\1", nullptr, "205201"},
      {ClassKey + "\\ToolboxBitmap32", nullptr, path + ",1"},
      {ClassKey + "\\Control", nullptr, ""},
      {ClassKey + "\\Verb", nullptr, ""},
      {ClassKey + "\\Verb\\0", nullptr, "Properties,0,2"},
      {"TypeLib\\{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}\\1.0", nullptr, "PravexProj Library"},
      {"TypeLib\\{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}\\1.0\\409\\win64", nullptr, path},
      {"Interface\\{9FD3B972-2BFB-4401-A2BE-6EE3C9406388}", nullptr, "IPravex"},
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Library().Register(), S_OK);
    for (const auto& value : expected)
      EXPECT_EQ(ReadValue(value.Key, value.ValueName), value.Value) << value.Key;
  }

  ASSERT_EQ(Library().Unregister(), S_OK);
  for (const std::string& key : {ClassKey, std::string("Pravex.Pravex"),
                                 std::string("TypeLib\\{EFDF6FCF-04AA-4D30-B6ED-34A1A005C498}"),
                                 std::string("Interface\\{9FD3B972-2BFB-4401-A2BE-6EE3C9406388}")})
    EXPECT_FALSE(KeyExists(key)) << key;
  // Missing keys are passed over.
  EXPECT_EQ(Library().Unregister(), S_OK);
  unsetenv("PRAVEX_REGISTRY");
}

TEST(PravexLibrary, RegistrationFailsWhenTheStoreCannotBeWritten) {
  // A store below a plain file can never be created, whoever runs the test.
  TTemporaryFolder folder(TTemporaryFolder::KeepTmpDir);
  const std::string blocker = folder.WriteFile("plain-file", "");
  const std::string store = blocker + "/registry.reg";
  setenv("PRAVEX_REGISTRY", store.c_str(), 1);
  EXPECT_EQ(Library().Register(), E_FAIL);
  unsetenv("PRAVEX_REGISTRY");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
