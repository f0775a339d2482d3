// This file implements TSyncConfigINI: the GENERAL and VARIABLES sections and the accessors.
// The job sections are loaded in TSyncConfigINIJobs.cpp.
#include "engine/TSyncConfigINI.h"

#include "engine/TSyncParser.h"
#include "platform/files/FileSystem.h"
#include "platform/files/TempPath.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/StrToInt.h"
#include "support/QNL_General.h"

namespace {

// Loads the general settings as raw formula text and evaluates them when an accessor is called.
// LoadGeneral only copies text from the parsed file, while LoadVariables fills the evaluator that
// the accessors use. An accessor's result therefore follows the variables as they stand at the
// call, and SetParser must come before LoadVariables and any accessor.
constexpr const char* GeneralSection = "GENERAL";
constexpr const char* VariablesSection = "VARIABLES";
constexpr std::int32_t DefaultRetries = 2;
constexpr const char* DefaultVersionFile = "http://%FTPrsHost%/%FTPrsPath%/Support/QNLVersions.txt";
constexpr const char* DefaultLogServer = "http://%FTPrsHost%/%FTPrsPath%/Support/LogServer.asp";

// Only a file that the session fetched may be renamed: a "QNL" file right inside the private
// temporary folder. Any other name (a user's document, the session's own log) is left alone.
bool IsDownloadedTempFile(const std::string& fileName) {
  const std::string folder = GetTempPath();
  if (folder.empty() || fileName.size() <= folder.size() ||
      fileName.compare(0, folder.size(), folder) != 0)
    return false;
  const std::string name = fileName.substr(folder.size());
  return name.rfind(TempFilePrefix, 0) == 0 && name.find('/') == std::string::npos;
}

}  // namespace

std::string ChangeFileExtToBmp(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t separator = fileName.find_last_of("/\\:");
  // A dot before the last separator belongs to a folder: "/a.b/logo" becomes "/a.b/logo.bmp",
  // while "/a.b/logo.gif" becomes "/a.b/logo.bmp" by replacement.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    return fileName + ".bmp";
  return fileName.substr(0, dot) + ".bmp";
}

TSyncConfigINI::TSyncConfigINI(const std::string& fileName) : FIniFile(fileName) {}

TSyncConfigINI::~TSyncConfigINI() = default;

void TSyncConfigINI::LoadGeneral() {
  auto read = [&](const char* key, const std::string& defaultValue = std::string()) {
    return FIniFile.ReadString(GeneralSection, key, defaultValue);
  };
  FCompanyName = read("CompanyName");
  FCompanyURL = read("CompanyURL");
  FCompanyLogo = read("CompanyLogo");
  // ProgressAVI, OtherAVI, Unattended and ShowDetail are accepted keys without any effect.
  FSessionLogPath = read("SessionLogPath");
  FFTPHost = read("FTPHost");
  FFTPPath = read("FTPPath");
  FOptions = read("Options");
  std::int32_t retries = DefaultRetries;
  // The text is read as a plain number, never evaluated, so a formula here gives the default. A
  // negative number is accepted as it stands.
  if (!TryStrToInt(read("Retries"), retries)) retries = DefaultRetries;
  FRetries = retries;
  // The default applies only when the key is missing; "VersionFile=" with nothing behind it gives
  // an empty formula.
  FVersionFile = read("VersionFile", DefaultVersionFile);
  FLogServer = read("LogServer", DefaultLogServer);
}

void TSyncConfigINI::LoadVariables() {
  if (FParser == nullptr) throw Exception("The configuration has no evaluator.");
  TStringList& variables = FParser->Variables();
  // ReadSectionValues appends, so without this the variables of an earlier load would remain.
  variables.Clear();
  FIniFile.ReadSectionValues(VariablesSection, variables);
  FParser->ValidateVariables();
}

std::string TSyncConfigINI::Evaluate(const std::string& formula) {
  if (FParser == nullptr) throw Exception("The configuration has no evaluator.");
  return FParser->Evaluate(formula);
}

std::string TSyncConfigINI::GetCompanyName() { return Evaluate(FCompanyName); }
std::string TSyncConfigINI::GetCompanyURL() { return Evaluate(FCompanyURL); }
std::string TSyncConfigINI::GetSessionLogPath() { return Evaluate(FSessionLogPath); }
std::string TSyncConfigINI::GetFTPHost() { return Evaluate(FFTPHost); }
std::string TSyncConfigINI::GetFTPPath() { return Evaluate(FFTPPath); }
// Folding follows evaluation, so letters that come from variables are upper-cased too.
std::string TSyncConfigINI::GetOptions() { return AsciiUpperCase(Evaluate(FOptions)); }
std::string TSyncConfigINI::GetVersionFile() { return Evaluate(FVersionFile); }
std::string TSyncConfigINI::GetLogServer() { return Evaluate(FLogServer); }

std::string TSyncConfigINI::GetCompanyLogo() {
  const std::string logo = Evaluate(FCompanyLogo);
  if (!IsDownloadedTempFile(logo)) return std::string();
  const std::string bitmap = ChangeFileExtToBmp(logo);
  return RenameFileNoReplace(logo, bitmap) ? bitmap : std::string();
}
