// This file implements the maker's general routines.
#include "support/QNL_General.h"

#include "platform/system/MessagePump.h"
#include "platform/system/NetworkIdentity.h"
#include "platform/process/Process.h"
#include "platform/files/FileMask.h"
#include "platform/process/ShellOpen.h"
#include "platform/files/TempFileName.h"
#include "platform/files/TempPath.h"
#include "platform/net/UrlDownload.h"
#include "platform/version/VersionResource.h"

#include <vector>

const std::array<const char*, 10> VersionInfoKeyNames = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

std::string GetVersionInfoValue(const std::string& fileName, TVersionInfoKey key) {
  if (key < viCompanyName || key > viComments) return {};
  std::uint32_t size = GetFileVersionInfoSize(fileName);
  if (size == 0) return {};
  std::vector<std::uint8_t> buffer(size);
  GetFileVersionInfo(fileName, size, buffer.data());
  // Only the U.S. English, Windows-1252 table is asked: the translation table is not consulted.
  void* value = nullptr;
  std::uint32_t length = 0;
  if (!VerQueryValue(buffer.data(), std::string("\\StringFileInfo\\040904E4\\") +
                                        VersionInfoKeyNames[key], &value, &length))
    return {};
  return static_cast<const char*>(value);
}

void FreeStringListObjects(TStringList& list) {
  for (int index = list.Count() - 1; index >= 0; --index) list.FreeObject(index);
  list.Clear();
}

std::string NewTempFileName() {
  // Without a private temporary folder there is no safe place: the empty text makes every use of
  // the name fail rather than write into the current folder.
  std::string folder = GetTempPath();
  if (folder.empty()) return {};
  return GetTempFileName(folder, TempFilePrefix);
}

void DeleteTempFiles() {
  std::string folder = GetTempPath();
  if (!folder.empty()) DeleteMatching(folder, TempFileMask);
}

bool DownloadURLToFile(const std::string& url, const std::string& fileName) {
  try {
    return SUCCEEDED(UrlDownloadToFile(url, fileName));
  } catch (...) {
    return false;
  }
}

bool DownloadURLToFile(const std::string& url, const std::string& fileName,
                       DownloadWatch& watch) {
  auto onProgress = [&watch](const UrlDownloadProgress&) {
    ProcessMessages();
    return watch.Cancelled && *watch.Cancelled ? E_ABORT : S_OK;
  };
  try {
    const HRESULT result = UrlDownloadToFile(url, fileName, onProgress, {.MaxBytes = watch.MaxBytes});
    watch.TooLarge = result == E_FILE_TOO_LARGE;
    return SUCCEEDED(result);
  } catch (...) {
    return false;
  }
}

bool RunCommandLine(bool wait, const std::string& commandLine) {
  return ExecuteFile(wait, "", commandLine);
}

bool ExecuteFile(bool wait, const std::string& fileName, const std::string& commandLine) {
  ProcessInformation process;
  if (CreateProcess(commandLine, process)) {
    if (wait) {
      // A wait that fails (the program was collected elsewhere, say) ends the wait as an end
      // would: the program was started, and waiting on could only hang the user interface.
      while (WaitForProcess(process, 10) == WaitResult::TimedOut) ProcessMessages();
      ProcessMessages();
    }
    CloseProcess(process);
    return true;
  }
  // The desktop's default action takes the file alone: parameters cannot be handed to it. It is
  // never awaited, also with wait: the opener may run the opened program in the foreground.
  return StartShellOpen(fileName.empty() ? commandLine : fileName);
}

std::string GetNetworkID() {
  NetworkIdentity identity;
  QueryNetworkIdentity(identity);
  if (identity.UserDomain.empty()) identity.UserDomain = "UnnamedDomain";
  if (identity.ComputerName.empty()) identity.ComputerName = "UnnamedComputer";
  if (identity.UserName.empty()) identity.UserName = "UnnamedUser";
  return identity.UserDomain + "-" + identity.ComputerName + "-" + identity.UserName;
}
