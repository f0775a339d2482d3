// This file holds pravex-host's main program: it loads the control's library, makes the control,
// hands it a page's parameters, shows it in a window, prints its events, closes and releases it,
// and unloads the library.
#include <QApplication>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/HostMessageBoxes.h"
#include "host/HostOptions.h"
#include "host/HostOutput.h"
#include "host/HostRun.h"
#include "host/HostWindow.h"
#include "host/HostedControl.h"
#include "host/PageParameters.h"
#include "platform/files/RegularFile.h"
#include "platform/version/ModuleFileName.h"

namespace {

// The control's class, as a page names it in its <object classid="clsid:...">.
constexpr const char* PravexClsidText = "D7276DA2-8963-4915-AE3F-3A58190724F2";

// How long the host keeps handling the work the control left queued after its release.
constexpr auto QueuedWorkTime = std::chrono::milliseconds(200);

using DllFunction = HRESULT (*)();

std::string DefaultLibraryPath() {
  return (std::filesystem::path(GetModuleFileName()).parent_path() / "libpravex.so").string();
}

void* LoadLibrary(const HostOptions& options) {
  const std::string path = options.Library.empty() ? DefaultLibraryPath() : options.Library;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) PrintError(std::string("cannot load ") + path + ": " + dlerror());
  return library;
}

// Prints the library's answer to DllCanUnloadNow and unloads it when it may; a library still in
// use stays loaded until the process ends.
void UnloadLibrary(void* library) {
  auto canUnloadNow = reinterpret_cast<DllFunction>(dlsym(library, "DllCanUnloadNow"));
  const HRESULT unload = canUnloadNow ? canUnloadNow() : S_FALSE;
  Print("DllCanUnloadNow: " + HResultText(unload));
  if (unload == S_OK) dlclose(library);
}

// Runs the library's registration export.
int RunRegistration(void* library, bool unregister) {
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = reinterpret_cast<DllFunction>(dlsym(library, name));
  if (!function) {
    PrintError(std::string("the library has no ") + name);
    return 1;
  }
  const HRESULT code = function();
  Print(std::string(name) + ": " + HResultText(code));
  return code == S_OK ? 0 : 1;
}

// The page's <object> parameters, then the --param values; false, with the reason printed, when
// the page cannot be read or does not host the control.
bool ReadPageParameters(const HostOptions& options, std::vector<PageParameter>& parameters) {
  if (!options.Page.empty()) {
    std::string html;
    int error = 0;
    if (ReadRegularFile(options.Page, html, error) != RegularFileRead::Done) {
      PrintError("cannot read the page " + options.Page);
      return false;
    }
    auto found = ReadObjectParameters(html, PravexClsidText);
    if (!found) {
      PrintError("the page holds no <object classid=\"clsid:" + std::string(PravexClsidText) + "\">");
      return false;
    }
    parameters = std::move(*found);
  }
  parameters.insert(parameters.end(), options.Params.begin(), options.Params.end());
  return true;
}

// Work the control left queued (a session freed after its last call) runs before unloading.
void RunQueuedWork() {
  const auto end = std::chrono::steady_clock::now() + QueuedWorkTime;
  while (std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

int RunControl(void* library, const HostOptions& options, QApplication& application) {
  std::vector<PageParameter> parameters;
  if (!ReadPageParameters(options, parameters)) return 1;

  HostMessageBoxes boxes;
  HostedControl control;
  if (!control.Create(library)) return 1;
  control.ConnectEvents();
  control.LoadParameters(parameters);

  HostWindow window;
  window.setWindowTitle("Pravex");
  window.resize(450, 360);
  control.Embed(window);
  const bool assigned = control.AssignProperties(options.Sets);

  HostRun run(window, options, application, boxes);
  run.Run();

  control.Close();
  control.Release();
  RunQueuedWork();
  window.hide();
  return assigned ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  if (!ParseArguments(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  void* library = LoadLibrary(options);
  if (!library) return 1;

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
  UnloadLibrary(library);
  return exitCode;
}
