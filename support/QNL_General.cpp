// This file implements the maker's general routines.
#include "support/QNL_General.h"

const std::array<const char*, 10> VersionInfoKeyNames = {
    "CompanyName",    "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

std::string GetVersionInfoValue(const std::string&, TVersionInfoKey) { return {}; }
void FreeStringListObjects(TStringList& list) {
  for (int index = list.Count() - 1; index >= 0; --index) list.FreeObject(index);
  list.Clear();
}
std::string NewTempFileName() { return {}; }
void DeleteTempFiles() {}
bool DownloadURLToFile(const std::string&, const std::string&) { return false; }
bool RunCommandLine(bool wait, const std::string& commandLine) {
  return ExecuteFile(wait, "", commandLine);
}
bool ExecuteFile(bool, const std::string&, const std::string&) { return false; }
std::string GetNetworkID() { return "UnnamedDomain-UnnamedComputer-UnnamedUser"; }
