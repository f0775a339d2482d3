// This file implements TLoggerObj and the process-wide Logger.
#include "support/QNL_LoggerObj.h"

#include <ctime>

#include "platform/system/LocaleDateTime.h"
#include "platform/version/ModuleFileName.h"
#include "platform/system/NetworkIdentity.h"
#include "platform/files/TempPath.h"
#include "platform/files/WindowsDirectory.h"
#include "platform/com/ComInitialize.h"
#include "rtl/Exception.h"
#include "support/PrivateTextFile.h"
#include "support/QNL_General.h"

TLoggerObj* Logger = nullptr;

namespace {

// The logger lives from the loading of the library to its unloading.
struct LoggerLifetime {
  LoggerLifetime() {
    if (!Logger) Logger = new TLoggerObj;
  }
  ~LoggerLifetime() {
    delete Logger;
    Logger = nullptr;
  }
} loggerLifetime;

constexpr const char* CannotCreateFile = "Cannot create file";

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  std::size_t dot = fileName.rfind('.');
  std::size_t slash = fileName.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

// Lines come in bursts within one second: the stamp is formatted once per second and settings.
std::string TimeStamp() {
  static std::time_t stampedSecond = -1;
  static LocaleTimeFormat stampedFormat;
  static std::string stamp;
  const std::time_t now = std::time(nullptr);
  const LocaleTimeFormat& format = CurrentLocaleTimeFormat();
  if (now != stampedSecond || format != stampedFormat) {
    std::tm local{};
    localtime_r(&now, &local);
    stamp = LogTimeStamp(local);
    stampedSecond = now;
    stampedFormat = format;
  }
  return stamp;
}

}  // namespace

std::string LogTimeStamp(const std::tm& time) {
  std::string stamp = FormatShortDate(time);
  if (time.tm_hour != 0 || time.tm_min != 0 || time.tm_sec != 0)
    stamp += " " + FormatLongTime(time);
  return stamp;
}

TLoggerObj::TLoggerObj() { InitDefaults(); }

TLoggerObj::~TLoggerObj() {
  try {
    SaveToFile();
  } catch (...) {
    // Nothing can report a failure this late; the lines of a log that cannot be written are lost.
  }
}

void TLoggerObj::InitDefaults() {
  FWinDir = GetWindowsDirectory();
  FTempDir = GetTempPath();
  FTimeStamps = true;
  FMachineInfo = true;
  SetAutoSaveInterval(0);
  FFileName = ChangeFileExt(GetModuleFileName(), ".log");
  FActive = true;
}

void TLoggerObj::Log(const std::string& message) {
  if (!FActive) return;
  if (FLines.Empty() && FMachineInfo) WriteMachineInfo();
  if (FTimeStamps)
    FLines.Add(TimeStamp() + ": " + message);
  else
    FLines.Add(message);
  CheckAutoSave(1);
}

void TLoggerObj::WriteMachineInfo() {
  // The list is no longer empty after these two, so the Log calls below write no second block.
  FLines.Add("[MachineInfo]");
  FLines.Add("---< MachineInfo >---");
  const std::string application = GetModuleFileName();
  Log("Application=" + application);
  Log("ApplicationVersion=" + GetVersionInfoValue(application, viFileVersion));

  HRESULT initialized = CoInitialize(nullptr);
  NetworkIdentity identity;
  bool identified = QueryNetworkIdentity(identity);
  if (SUCCEEDED(initialized)) CoUninitialize();
  if (!identified) Log("Network information not available.");
  Log("UserDomain=" + (identity.UserDomain.empty() ? "UnnamedDomain" : identity.UserDomain));
  Log("ComputerName=" +
      (identity.ComputerName.empty() ? "UnnamedComputer" : identity.ComputerName));
  Log("UserName=" + (identity.UserName.empty() ? "UnnamedUser" : identity.UserName));
  Log("WinDir=" + FWinDir);
  Log("TempDir=" + FTempDir);

  FLines.Add("---< MachineInfo >---\r\n");
  FLines.Add("[Log]");
}

void TLoggerObj::AddLines(const TStringList& lines, bool append) {
  if (!FActive) return;
  if (&lines == &FLines) {
    TStringList copy(lines);
    AddLines(copy, append);
    return;
  }
  if (!append) FLines.Clear();
  FLines.AddStrings(lines);
  CheckAutoSave(lines.Count());
}

void TLoggerObj::SaveToFile() {
  if (FFileName.empty() || !FActive) return;
  try {
    SaveToPrivateFile(FLines, FFileName);
  } catch (const Exception& error) {
    // A file that cannot be created is ignored: the lines stay and a later save tries again.
    if (error.Message().find(CannotCreateFile) == std::string::npos) throw;
  }
}

void TLoggerObj::GetLines(TStringList& target, bool append) const {
  if (!append) target.Clear();
  target.AddStrings(FLines);
}

void TLoggerObj::SetAutoSaveInterval(int interval) {
  FAutoSaveInterval = interval;
  FUnsavedCount = 0;
}

void TLoggerObj::CheckAutoSave(int linesAdded) {
  if (FAutoSaveInterval <= 0) return;
  FUnsavedCount += linesAdded;
  if (FUnsavedCount >= FAutoSaveInterval) {
    FUnsavedCount = 0;
    SaveToFile();
  }
}
