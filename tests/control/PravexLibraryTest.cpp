// This file tests libpravex.so as a host loads it: its exports, its class object, when it may be
// unloaded, and its registration against the registry store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile/Registry.h"
#include "platform/version/ModuleFileName.h"
#include "platform/com/Com.h"
#include "platform/ui/TControl.h"
#include "support/QNL_General.h"
#include "tests/control/ComTestSupport.h"
#include "tests/control/TestSite.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

constexpr CLSID PravexClsid = MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2");
constexpr IID PravexIid = MakeGuid("9FD3B972-2BFB-4401-A2BE-6EE3C9406388");
// Must name the same class as PravexClsid, here in the braced text form that registry keys use.
const std::string ClassKey = "CLSID\\{D7276DA2-8963-4915-AE3F-3A58190724F2}";

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllFunction = HRESULT (*)();

// The library loaded as a host loads it, for the whole test binary.
class LoadedLibrary {
public:
  LoadedLibrary() : FHandle(dlopen(PRAVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  void* Handle() const { return FHandle; }
  template <typename Function>
  Function Get(const char* name) const {
    return reinterpret_cast<Function>(dlsym(FHandle, name));
  }
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    return Get<DllGetClassObjectFunction>("DllGetClassObject")(clsid, iid, object);
  }
  HRESULT CanUnloadNow() const { return Get<DllFunction>("DllCanUnloadNow")(); }
  HRESULT Register() const { return Get<DllFunction>("DllRegisterServer")(); }
  HRESULT Unregister() const { return Get<DllFunction>("DllUnregisterServer")(); }

private:
  void* FHandle;
};

const LoadedLibrary& Library() {
  static const LoadedLibrary library;
  return library;
}

// Collects what the command writes to standard output until the pipe ends. A command that cannot
// be started gives an empty text, and the exit status is not looked at.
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
  // Goes in as the room in the buffer and comes back as the size of the value.
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result =
      RegQueryValueEx(handle, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  // Closed before the result is examined, so the handle is released on both paths.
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
  // Lists just the symbols that the library defines and shows to the dynamic linker, one name to a
  // line.
  const std::string symbols =
      RunAndRead("nm -D --defined-only --format=just-symbols '" PRAVEX_LIBRARY_PATH "'");
  std::set<std::string> names;
  std::size_t start = 0;
  // Cuts the output at its line ends: for "A\nB\n" the first end is 1, which gives A, and the
  // search goes on at 2 and gives B. Empty lines are skipped.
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
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  ComPtr<IUnknown> control;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.OutVoid()), S_OK);
  EXPECT_TRUE(ComQuery<IDispatch>(control.Get()));
  ComPtr<IUnknown> outer;
  EXPECT_EQ(factory->CreateInstance(control.Get(), IID_IUnknown, outer.OutVoid()),
            CLASS_E_NOAGGREGATION);
  ComQuery<IOleObject>(control.Get())->Close(OLECLOSE_NOSAVE);
}

TEST(PravexLibrary, CanUnloadOnlyWhenNothingIsHeld) {
  EXPECT_EQ(Library().CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  EXPECT_EQ(Library().CanUnloadNow(), S_FALSE);  // the factory is held

  ComPtr<IUnknown> control;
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
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
  ComPtr<IUnknown> control;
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
  auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  auto point = EventPointOf(control.Get());
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(sink->FEvents, (std::vector<DISPID>{DISPID{203}, DISPID{205}}));
  point->Unadvise(cookie);
}

// The values registration writes, in its order.
struct ExpectedRegistryValue {
  std::string Key;
  // Null stands for the key's default value.
  const char* ValueName;
  std::string Value;
};

TEST(PravexLibrary, RegistersTwiceAndUnregistersAgainstTheStore) {
  TemporaryFolder folder(TemporaryFolder::KeepTmpDir);
  const std::string store = folder / "registry.reg";
  setenv("PRAVEX_REGISTRY", store.c_str(), 1);
  const std::string path = PRAVEX_LIBRARY_PATH;

  const ExpectedRegistryValue expected[] = {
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
  TemporaryFolder folder(TemporaryFolder::KeepTmpDir);
  const std::string blocker = folder.WriteFile("plain-file", "");
  const std::string store = blocker + "/registry.reg";
  setenv("PRAVEX_REGISTRY", store.c_str(), 1);
  EXPECT_EQ(Library().Register(), E_FAIL);
  unsetenv("PRAVEX_REGISTRY");
}


// ---- A foreign host that calls back, hands over bad values and sends real input -------------

constexpr DISPID OnActivate = 201;
constexpr DISPID OnClick = 202;
constexpr DISPID OnDblClick = 204;
constexpr DISPID OnDestroy = 205;
constexpr DISPID OnDeactivate = 206;
constexpr DISPID OnKeyPress = 207;
constexpr DISPID OnPaint = 208;

// The form's caption from its set-up.
constexpr const char* FormCaption = "Pravex";

// The properties a property bag loads: all with a get and a put.
constexpr std::size_t PersistedPropertyCount = 18;

ComPtr<IUnknown> CreateControl() {
  ComPtr<IClassFactory> factory;
  ComPtr<IUnknown> control;
  if (SUCCEEDED(Library().GetClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid())))
    factory->CreateInstance(nullptr, IID_IUnknown, control.OutVoid());
  return control;
}

// Runs the event loop until done() holds or the generous limit has passed.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void ProcessEventsFor(std::chrono::milliseconds time) {
  ProcessEventsUntil([] { return false; }, time);
}

TEST(PravexLibraryHost, FinalReleaseSurvivesASinkThatCallsBackFromOnDestroy) {
  auto sink = MakeComObject<RecordingSink>();
  IUnknown* held = nullptr;  // a host's non-owning pointer
  HRESULT queried = E_FAIL;
  std::string caption;
  sink->FOnEvent = [&](DISPID dispId, DISPPARAMS*) {
    if (dispId != OnDestroy) return;
    IDispatch* dispatch = nullptr;
    queried = held->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(queried)) return;
    TVariant value = GetByName(dispatch, "Caption");
    if (value.Type() == VT_BSTR) caption = BstrToUtf8(value.Get().bstrVal);
    dispatch->Release();
  };
  {
    ComPtr<IUnknown> control = CreateControl();
    ASSERT_TRUE(control);
    held = control.Get();
    DWORD cookie = 0;
    ASSERT_EQ(EventPointOf(control.Get())->Advise(sink->Identity(), &cookie), S_OK);
  }  // released without Close
  EXPECT_EQ(queried, S_OK);
  EXPECT_EQ(caption, FormCaption);
  EXPECT_EQ(sink->Count(OnDestroy), 1);
  EXPECT_EQ(Library().CanUnloadNow(), S_OK);
}

// Every kind of reference the conversions take.
const VARTYPE ReferenceKinds[] = {VT_I1,  VT_UI1, VT_I2,   VT_UI2,   VT_BOOL, VT_I4,      VT_UI4,
                                  VT_INT, VT_UINT, VT_ERROR, VT_R4,   VT_R8,   VT_DATE,    VT_I8,
                                  VT_UI8, VT_CY,  VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_VARIANT};

// Hands the same variant back for every property, as a careless or hostile host's bag may.
class HandBackBag final : public TComObject<IPropertyBag> {
public:
  explicit HandBackBag(const VARIANT& value) : FValue(value) {}
  HRESULT Read(LPCOLESTR, VARIANT* value, IErrorLog*) override {
    *value = FValue;
    return S_OK;
  }
  HRESULT Write(LPCOLESTR, VARIANT*) override { return S_OK; }

private:
  VARIANT FValue;
};

TEST(PravexLibraryHost, NullReferencesOfEveryKindAreBadArguments) {
  ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  auto dispatch = ComQuery<IDispatch>(control.Get());
  auto persist = ComQuery<IPersistPropertyBag>(control.Get());
  for (VARTYPE kind : ReferenceKinds) {
    SCOPED_TRACE(kind);
    VARIANT reference{};
    reference.vt = static_cast<VARTYPE>(kind | VT_BYREF);
    reference.byref = nullptr;
    UINT argumentError = 99;
    EXPECT_EQ(PutByName(dispatch.Get(), "Caption", reference, nullptr, &argumentError), E_INVALIDARG);
    EXPECT_EQ(argumentError, 0u);

    auto bag = MakeComObject<HandBackBag>(reference);
    auto log = MakeComObject<RecordingErrorLog>();
    EXPECT_EQ(persist->Load(bag.Get(), log.Get()), S_OK);
    EXPECT_EQ(log->Codes, std::vector<SCODE>(PersistedPropertyCount, E_INVALIDARG));
  }
  EXPECT_EQ(BstrToUtf8(GetByName(dispatch.Get(), "Caption").Get().bstrVal), FormCaption);
  ComQuery<IOleObject>(control.Get())->Close(OLECLOSE_NOSAVE);
}

TEST(PravexLibraryHost, EnumerationPutsKeepTheLowEightBits) {
  ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  auto dispatch = ComQuery<IDispatch>(control.Get());
  struct Case {
    LONG Put;
    LONG Got;
  };
  for (const char* name : {"AxBorderStyle", "PrintScale"}) {
    for (Case c : {Case{511, 255}, Case{-1, 255}, Case{258, 2}, Case{1, 1}}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(c.Put));
      TVariant value(c.Put);
      EXPECT_EQ(PutByName(dispatch.Get(), name, value.Get()), S_OK);
      TVariant got = GetByName(dispatch.Get(), name);
      EXPECT_EQ(got.Type(), VT_I4);
      EXPECT_EQ(got.Get().lVal, c.Got);
    }
  }
  ComQuery<IOleObject>(control.Get())->Close(OLECLOSE_NOSAVE);
}

TEST(PravexLibraryHost, DispatchAnswersByTheStandardRules) {
  ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  auto dispatch = ComQuery<IDispatch>(control.Get());

  // A type number that names no type, and a defined type that does not convert.
  VARIANT undefined{};
  undefined.vt = 15;
  UINT argumentError = 99;
  EXPECT_EQ(PutByName(dispatch.Get(), "Caption", undefined, nullptr, &argumentError),
            DISP_E_BADVARTYPE);
  EXPECT_EQ(argumentError, 0u);
  VARIANT array{};
  array.vt = VT_ARRAY | VT_I4;
  EXPECT_EQ(PutByName(dispatch.Get(), "PixelsPerInch", array), DISP_E_TYPEMISMATCH);

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  TVariant result;
  EXPECT_EQ(dispatch->Invoke(DispIdOf(dispatch.Get(), "Caption"), IID_IDispatch,
                             LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.Out(),
                             nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  TVariant one(LONG{1});
  EXPECT_EQ(PutByName(dispatch.Get(), "Active", one.Get()), DISP_E_MEMBERNOTFOUND);

  // A failing put names the control as its source.
  TVariant nothing(static_cast<IDispatch*>(nullptr));
  EXCEPINFO exception{};
  EXPECT_EQ(PutByName(dispatch.Get(), "Font", nothing.Get(), &exception), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_INVALIDARG);
  EXPECT_EQ(BstrToUtf8(exception.bstrSource), "Pravex.Pravex");
  ClearExcepInfo(&exception);
  ComQuery<IOleObject>(control.Get())->Close(OLECLOSE_NOSAVE);
}

// Closes every modal box that comes up (the error box of a failed shutdown) and keeps its text.
class BoxCloser {
public:
  BoxCloser() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      if (auto* message = qobject_cast<QMessageBox*>(box)) Texts.push_back(message->text().toStdString());
      box->close();
    });
    FTimer.start(20);
  }
  std::vector<std::string> Texts;

private:
  QTimer FTimer;
};

// A loopback port that refuses every connection: bound, never listening.
class RefusingPort {
public:
  RefusingPort() : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(FSocket, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size);
    FPort = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(FSocket); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
  }

private:
  int FSocket;
  int FPort = 0;
};

void SendMouse(QWidget* widget, QEvent::Type type) {
  const QPointF point(5, 5);
  QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Whether some widget took the key press; the focused widget receives it, as from a keyboard.
bool SendKey(Qt::Key key, const QString& text) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
  return event.isAccepted();
}

TEST(PravexLibraryHost, RealInputReachesTheSinkAndAFailedShutdownEndsOnce) {
  TestSite site;
  RefusingPort logServer;
  std::string configuration = site.Configuration();
  const std::string logLine = "LogServer=" + site.Server.Url("/log/post");
  configuration.replace(configuration.find(logLine), logLine.size(),
                        "LogServer=" + logServer.Url("/log/post"));
  site.Server.Serve("/site/config.ini", configuration);
  BoxCloser boxes;

  QWidget host;
  host.resize(450, 400);
  auto* outside = new QLineEdit(&host);
  outside->setGeometry(0, 370, 200, 24);
  host.show();
  host.activateWindow();
  ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &host; }));

  ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  auto dispatch = ComQuery<IDispatch>(control.Get());
  auto ole = ComQuery<IOleObject>(control.Get());
  auto sink = MakeComObject<RecordingSink>();
  bool swallow = false;
  sink->FOnEvent = [&](DISPID dispId, DISPPARAMS* params) {
    if (dispId == OnKeyPress && swallow) *params->rgvarg[0].piVal = 0;
  };
  DWORD cookie = 0;
  auto point = EventPointOf(control.Get());
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  const RECT position{0, 0, 450, 360};
  ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, &host, &position), S_OK);
  TVariant on(true);
  ASSERT_EQ(PutByName(dispatch.Get(), "KeyPreview", on.Get()), S_OK);
  // A started session lists the products and enables the form's buttons.
  TVariant url(site.ConfigUrl());
  ASSERT_EQ(PutByName(dispatch.Get(), "ConfigFile", url.Get()), S_OK);
  ASSERT_TRUE(ProcessEventsUntil([&] { return site.Server.RequestCount("/updates/versions.txt") > 0; }));
  ProcessEventsFor(std::chrono::milliseconds(500));

  QWidget* form = nullptr;
  for (QWidget* child : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != outside) form = child;
  ASSERT_NE(form, nullptr);
  QPushButton* button = nullptr;
  for (QPushButton* candidate : form->findChildren<QPushButton*>())
    if (!button && candidate->isVisible() && candidate->isEnabled()) button = candidate;
  ASSERT_NE(button, nullptr);
  outside->setFocus();

  struct InputCase {
    const char* Name;
    std::function<void()> Send;
    std::vector<DISPID> Events;
    std::vector<SHORT> Keys = {};
  };
  bool accepted = false;
  const InputCase cases[] = {
      {"mouse press and release",
       [&] {
         SendMouse(form, QEvent::MouseButtonPress);
         SendMouse(form, QEvent::MouseButtonRelease);
       },
       {OnClick}},
      {"double click",
       [&] {
         SendMouse(form, QEvent::MouseButtonDblClick);
         SendMouse(form, QEvent::MouseButtonRelease);
       },
       {OnDblClick}},
      {"focus in", [&] { button->setFocus(); }, {OnActivate}},
      {"key press, previewed", [&] { accepted = SendKey(Qt::Key_A, "a"); }, {OnKeyPress}, {'a'}},
      {"key press, swallowed by the host",
       [&] {
         swallow = true;
         accepted = SendKey(Qt::Key_B, "b");
         swallow = false;
       },
       {OnKeyPress},
       {'b'}},
      {"repaint", [&] { form->repaint(); }, {OnPaint}},
      {"focus out", [&] { outside->setFocus(); }, {OnDeactivate}},
  };
  std::vector<bool> acceptedKeys;
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // What the event loop still owes (repaints after a focus change) is not this case's.
    ProcessEventsFor(std::chrono::milliseconds(50));
    sink->FEvents.clear();
    sink->FKeys.clear();
    c.Send();
    EXPECT_EQ(sink->FEvents, c.Events);
    EXPECT_EQ(sink->FKeys, c.Keys);
    if (!c.Keys.empty()) acceptedKeys.push_back(accepted);
  }
  // A key the host left goes on to the widgets, which pass it over; a swallowed one ends there.
  EXPECT_EQ(acceptedKeys, (std::vector<bool>{false, true}));

  // The session's log server refuses: its shutdown at Close fails.
  sink->FEvents.clear();
  EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(sink->Count(OnDestroy), 1);
  EXPECT_EQ(boxes.Texts.size(), 1u);
  // Released with the sink still connected, the control raises nothing more.
  point.Reset();
  ole.Reset();
  dispatch.Reset();
  control.Reset();
  EXPECT_EQ(sink->Count(OnDestroy), 1);
  EXPECT_EQ(Library().CanUnloadNow(), S_OK);
}

// The caption of the library's control with this name among the widgets below parent; each
// widget of the layer carries its control in the property "pravexControl".
std::optional<std::string> CaptionOfControl(const QWidget& parent, const std::string& name) {
  for (const QWidget* widget : parent.findChildren<QWidget*>()) {
    const auto* control =
        static_cast<const TControl*>(widget->property("pravexControl").value<void*>());
    if (control != nullptr && control->Name() == name) return control->Caption();
  }
  return std::nullopt;
}

TEST(PravexLibraryHost, VersionLabelShowsTheLibrarysVersionNotTheHosts) {
  const std::string libraryVersion = GetVersionInfoValue(PRAVEX_LIBRARY_PATH, viFileVersion);
  const std::string hostVersion = GetVersionInfoValue(GetModuleFileName(), viFileVersion);
  ASSERT_EQ(hostVersion, "9.8.7.6");
  ASSERT_FALSE(libraryVersion.empty());
  ASSERT_NE(libraryVersion, hostVersion);

  QWidget host;
  host.resize(450, 400);
  ComPtr<IUnknown> control = CreateControl();
  ASSERT_TRUE(control);
  auto ole = ComQuery<IOleObject>(control.Get());
  const RECT position{0, 0, 450, 360};
  ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, &host, &position), S_OK);
  EXPECT_EQ(CaptionOfControl(host, "lblVersion"), libraryVersion);
  ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
}

}  // namespace

// The tests bring their own main because the controls need a QApplication. It is a local of main
// and so outlives every test. GoogleTest goes first and takes its own options out of argv before
// Qt reads the rest.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Lets the tests run without a display unless the caller has chosen a platform. Qt reads the
  // variable while the QApplication is constructed, so it has to be set before that.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
