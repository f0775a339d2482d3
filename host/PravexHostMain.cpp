// This file holds pravex-host, the container program that loads the control from its library,
// hands it a page's parameters, shows it in a window, prints its events and closes it.
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/PageParameters.h"
#include "platform/version/ModuleFileName.h"
#include "platform/com/Com.h"

namespace {

constexpr const char* Usage =
    "usage: pravex-host [--library PATH] [--page FILE] [--param NAME=VALUE]...\n"
    "                   [--set NAME=VALUE]... [--exit-when-hidden] [--close-after SECONDS]\n"
    "                   [--screenshot FILE.png]\n"
    "       pravex-host [--library PATH] --register | --unregister\n"
    "Loads the control (libpravex.so beside this program unless --library names it), loads the\n"
    "page's <object> parameters and the --param values into it, assigns each --set property as a\n"
    "page script would, shows it and prints its events. The control is closed when the window is\n"
    "closed, when it hides itself (--exit-when-hidden) or after SECONDS (--close-after).\n";

// The control's class, as a page names it in its <object classid="clsid:...">.
constexpr CLSID PravexClsid = MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2");
constexpr const char* PravexClsidText = "D7276DA2-8963-4915-AE3F-3A58190724F2";

using TDllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using TDllFunction = HRESULT (*)();

struct THostOptions {
  std::string Library;
  std::string Page;
  std::vector<TPageParameter> Params;
  std::vector<TPageParameter> Sets;
  bool ExitWhenHidden = false;
  double CloseAfter = -1;
  std::string Screenshot;
  bool Register = false;
  bool Unregister = false;
};

std::string HResultText(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void PrintError(const std::string& line) {
  std::fputs(("pravex-host: " + line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

bool ParseArguments(int argc, char** argv, THostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (argument == "--exit-when-hidden") {
      options.ExitWhenHidden = true;
    } else if (argument == "--register") {
      options.Register = true;
    } else if (argument == "--unregister") {
      options.Unregister = true;
    } else if (argument == "--library" || argument == "--page" || argument == "--screenshot" ||
               argument == "--param" || argument == "--set" || argument == "--close-after") {
      const char* text = value();
      if (!text) return false;
      if (argument == "--library") {
        options.Library = text;
      } else if (argument == "--page") {
        options.Page = text;
      } else if (argument == "--screenshot") {
        options.Screenshot = text;
      } else if (argument == "--close-after") {
        char* end = nullptr;
        options.CloseAfter = std::strtod(text, &end);
        if (*text == '\0' || *end != '\0' || options.CloseAfter < 0) return false;
      } else {
        auto assignment = SplitAssignment(text);
        if (!assignment) return false;
        (argument == "--param" ? options.Params : options.Sets).push_back(*assignment);
      }
    } else {
      return false;
    }
  }
  return !(options.Register && options.Unregister);
}

// The event names of the control's event interface, by dispatch identifier.
const char* EventName(DISPID dispId) {
  switch (dispId) {
    case 201: return "OnActivate";
    case 202: return "OnClick";
    case 203: return "OnCreate";
    case 204: return "OnDblClick";
    case 205: return "OnDestroy";
    case 206: return "OnDeactivate";
    case 207: return "OnKeyPress";
    case 208: return "OnPaint";
    default: return nullptr;
  }
}

// The host's event sink: it answers for the control's event interface (whose identifier it takes
// from the control's connection point) and prints every event on a line of its own.
class THostEventSink final : public TEventSink {
public:
  explicit THostEventSink(IID eventIid) : TEventSink(eventIid) {}

  HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    const char* name = EventName(dispId);
    std::string line = std::string("event ") + (name ? name : std::to_string(dispId));
    if (dispId == 207 && params && params->cArgs == 1 &&
        params->rgvarg[0].vt == (VT_I2 | VT_BYREF) && params->rgvarg[0].piVal)
      line += " Key=" + std::to_string(*params->rgvarg[0].piVal);
    Print(line);
    return S_OK;
  }
};

// The client site: the host's side of the embedding. The control asks nothing of it here.
class THostClientSite final : public TComObject<IOleClientSite> {
public:
  HRESULT SaveObject() override { return S_OK; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// Prints what a failed late-bound call or property-bag load reported.
class THostErrorLog final : public TComObject<IErrorLog> {
public:
  HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* exception) override {
    std::string line = "parameter " + Utf16ToUtf8(propertyName ? propertyName : u"") + " refused";
    if (exception) {
      line += " (" + HResultText(exception->scode) + ")";
      if (exception->bstrDescription) line += ": " + BstrToUtf8(exception->bstrDescription);
    }
    PrintError(line);
    return S_OK;
  }
};

// The host's window. Closing it, by the user or by the host's own rules, asks the host to close
// the control; the control is closed and released only from the top of the event loop.
class THostWindow final : public QWidget {
public:
  std::function<void()> OnCloseRequest;

protected:
  void closeEvent(QCloseEvent* event) override {
    if (OnCloseRequest) OnCloseRequest();
    event->accept();
  }
};

// Watches the control's widget for the moment it hides itself; the window system's own hiding
// (a minimised window) does not count.
class THideWatcher final : public QObject {
public:
  std::function<void()> OnHidden;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous() && OnHidden) OnHidden();
    return QObject::eventFilter(watched, event);
  }
};

std::string DefaultLibraryPath() {
  return (std::filesystem::path(GetModuleFileName()).parent_path() / "libpravex.so").string();
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

// Assigns one property as a page script does: by name through GetIDsOfNames, then a put.
bool AssignProperty(IDispatch* control, const TPageParameter& assignment) {
  std::u16string name = Utf8ToUtf16(assignment.Name);
  LPOLESTR names[] = {name.data()};
  DISPID dispId = DISPID_UNKNOWN;
  HRESULT code = control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId);
  if (FAILED(code)) {
    PrintError("no property " + assignment.Name + " (" + HResultText(code) + ")");
    return false;
  }
  TVariant value(assignment.Value);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value.Get(), &named, 1, 1};
  EXCEPINFO exception{};
  UINT argumentError = 0;
  code = control->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                         nullptr, &exception, &argumentError);
  if (FAILED(code)) {
    std::string line = "assignment to " + assignment.Name + " failed (" + HResultText(code) + ")";
    if (exception.bstrDescription) line += ": " + BstrToUtf8(exception.bstrDescription);
    PrintError(line);
  }
  ClearExcepInfo(&exception);
  return SUCCEEDED(code);
}

// Runs the library's registration export.
int RunRegistration(void* library, bool unregister) {
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = reinterpret_cast<TDllFunction>(dlsym(library, name));
  if (!function) {
    PrintError(std::string("the library has no ") + name);
    return 1;
  }
  const HRESULT code = function();
  Print(std::string(name) + ": " + HResultText(code));
  return code == S_OK ? 0 : 1;
}

// The control's connection point for its events, and the identifier of its event interface.
TComPtr<IConnectionPoint> EventPoint(IUnknown* control, IID& eventIid) {
  auto container = ComQuery<IConnectionPointContainer>(control);
  if (!container) return {};
  TComPtr<IEnumConnectionPoints> points;
  if (FAILED(container->EnumConnectionPoints(points.Out())) || !points) return {};
  TComPtr<IConnectionPoint> point;
  ULONG fetched = 0;
  if (points->Next(1, point.Out(), &fetched) != S_OK || !point) return {};
  if (FAILED(point->GetConnectionInterface(&eventIid))) return {};
  return point;
}

int RunControl(void* library, const THostOptions& options, QApplication& application) {
  std::vector<TPageParameter> parameters;
  if (!options.Page.empty()) {
    std::string html;
    if (!ReadFile(options.Page, html)) {
      PrintError("cannot read the page " + options.Page);
      return 1;
    }
    auto found = ReadObjectParameters(html, PravexClsidText);
    if (!found) {
      PrintError("the page holds no <object classid=\"clsid:" + std::string(PravexClsidText) + "\">");
      return 1;
    }
    parameters = std::move(*found);
  }
  parameters.insert(parameters.end(), options.Params.begin(), options.Params.end());

  auto getClassObject = reinterpret_cast<TDllGetClassObject>(dlsym(library, "DllGetClassObject"));
  if (!getClassObject) {
    PrintError("the library has no DllGetClassObject");
    return 1;
  }

  int exitCode = 0;
  {
    TComPtr<IClassFactory> factory;
    HRESULT code = getClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid());
    if (FAILED(code) || !factory) {
      PrintError("DllGetClassObject failed (" + HResultText(code) + ")");
      return 1;
    }
    TComPtr<IUnknown> control;
    code = factory->CreateInstance(nullptr, IID_IUnknown, control.OutVoid());
    factory.Reset();
    if (FAILED(code) || !control) {
      PrintError("creating the control failed (" + HResultText(code) + ")");
      return 1;
    }
    auto oleObject = ComQuery<IOleObject>(control.Get());
    auto dispatch = ComQuery<IDispatch>(control.Get());
    auto persist = ComQuery<IPersistPropertyBag>(control.Get());
    if (!oleObject || !dispatch || !persist) {
      PrintError("the control lacks IOleObject, IDispatch or IPersistPropertyBag");
      return 1;
    }
    auto site = MakeComObject<THostClientSite>();
    oleObject->SetClientSite(site.Get());

    // The sink first, so that the control's OnCreate reaches it.
    IID eventIid = IID_NULL;
    TComPtr<IConnectionPoint> point = EventPoint(control.Get(), eventIid);
    DWORD cookie = 0;
    if (point) {
      auto sink = MakeComObject<THostEventSink>(eventIid);
      code = point->Advise(sink->Identity(), &cookie);
      if (FAILED(code)) PrintError("connecting the event sink failed (" + HResultText(code) + ")");
    }

    if (parameters.empty()) {
      persist->InitNew();
    } else {
      auto bag = MakeComObject<TPropertyBag>();
      for (const auto& parameter : parameters) bag->Set(parameter.Name, parameter.Value);
      auto errorLog = MakeComObject<THostErrorLog>();
      code = persist->Load(bag.Get(), errorLog.Get());
      if (FAILED(code)) PrintError("loading the page's parameters failed (" + HResultText(code) + ")");
    }

    THostWindow window;
    window.setWindowTitle("Pravex");
    window.resize(450, 360);
    const RECT position{0, 0, 450, 360};
    code = oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, &window, &position);
    if (FAILED(code)) PrintError("activating the control failed (" + HResultText(code) + ")");

    for (const auto& assignment : options.Sets)
      if (!AssignProperty(dispatch.Get(), assignment)) exitCode = 1;

    bool screenshotTaken = false;
    auto takeScreenshot = [&](QWidget* widget) {
      if (options.Screenshot.empty() || screenshotTaken) return;
      screenshotTaken = widget->grab().save(QString::fromStdString(options.Screenshot), "PNG");
      if (screenshotTaken) Print("screenshot " + options.Screenshot);
    };

    bool closeRequested = false;
    auto requestClose = [&] {
      if (closeRequested) return;
      closeRequested = true;
      takeScreenshot(&window);
      // Quitting ends the event loop once the control's running work has returned to it; the
      // control itself is closed there, never from inside its own calls.
      application.quit();
    };
    window.OnCloseRequest = requestClose;

    THideWatcher watcher;
    QWidget* controlWidget = nullptr;
    for (QObject* child : window.children())
      if (auto* widget = qobject_cast<QWidget*>(child)) controlWidget = widget;
    if (controlWidget) {
      watcher.OnHidden = [&] {
        takeScreenshot(controlWidget);
        if (options.ExitWhenHidden && !closeRequested) {
          Print("control hidden");
          QTimer::singleShot(0, &application, requestClose);
        }
      };
      controlWidget->installEventFilter(&watcher);
    }
    if (options.CloseAfter >= 0)
      QTimer::singleShot(std::chrono::milliseconds(static_cast<long long>(options.CloseAfter * 1000)),
                         &application, requestClose);

    window.show();
    if (!closeRequested) application.exec();
    if (controlWidget) controlWidget->removeEventFilter(&watcher);

    // The control's destroy handling: OnDestroy, then the session's shutdown and log upload.
    code = oleObject->Close(OLECLOSE_NOSAVE);
    if (FAILED(code)) PrintError("closing the control failed (" + HResultText(code) + ")");
    if (point) {
      point->Unadvise(cookie);
      point.Reset();
    }
    oleObject->SetClientSite(nullptr);
    oleObject.Reset();
    dispatch.Reset();
    persist.Reset();
    control.Reset();
    // Work the control left queued (a session freed after its last call) runs before unloading.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    window.hide();
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  THostOptions options;
  if (!ParseArguments(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::string path = options.Library.empty() ? DefaultLibraryPath() : options.Library;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    PrintError(std::string("cannot load ") + path + ": " + dlerror());
    return 1;
  }

  // The Qt application outlives the library, whose objects live in it.
  std::optional<QApplication> application;
  int exitCode = 0;
  if (options.Register || options.Unregister) {
    exitCode = RunRegistration(library, options.Unregister);
  } else {
    application.emplace(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    exitCode = RunControl(library, options, *application);
  }

  auto canUnloadNow = reinterpret_cast<TDllFunction>(dlsym(library, "DllCanUnloadNow"));
  const HRESULT unload = canUnloadNow ? canUnloadNow() : S_FALSE;
  Print("DllCanUnloadNow: " + HResultText(unload));
  // A library still in use stays loaded until the process ends.
  if (unload == S_OK) dlclose(library);
  return exitCode;
}
