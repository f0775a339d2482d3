// This file tests TSyncConfigINI: the GENERAL keys with their defaults, the variables and the
// accessors that evaluate on every call.
#include "engine/TSyncConfigINI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/TSyncParser.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/files/TempPath.h"
#include "rtl/Exception.h"
#include "support/QNL_General.h"
#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// A configuration over a file holding text, loaded as the start-up loads it.
struct LoadedConfig {
  LoadedConfig(const TemporaryFolder& folder, const std::string& text)
      : Config(folder.WriteFile("PXCONFIG.tmp", text)) {
    Config.SetParser(&Parser);
    Config.LoadGeneral();
    Config.LoadVariables();
  }
  TSyncParser Parser;
  TSyncConfigINI Config;
};

// Runs the action and returns the message of the Exception it throws, or an empty text when it
// throws none. A test that expects a message therefore also fails when the action succeeds.
// Exceptions of other types pass through to the test framework.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

TEST(TSyncConfigINI, FindsKeysWrittenInAnyCaseWithBlanks) {
  TemporaryFolder folder;
  LoadedConfig loaded(folder, "[  general  ]\n   rETRIES   =   7   \ncompanyname = Acme = Inc\n");
  EXPECT_EQ(loaded.Config.Retries(), 7);
  EXPECT_EQ(loaded.Config.GetCompanyName(), "Acme = Inc");
}

TEST(TSyncConfigINI, ReadsRetriesAsAnInteger) {
  struct RetriesCase {
    std::string Line;
    std::int32_t Retries;
  };
  const RetriesCase cases[] = {
      {"Retries=5", 5},   {"Retries=0x10", 16}, {"Retries=$1f", 31}, {"Retries=0", 0},
      {"Retries=-1", -1}, {"Retries=three", 2}, {"Retries=", 2},     {"Retries=1.5", 2},
      {"Other=1", 2},     {"Retries=99999999999", 2},
  };
  for (const RetriesCase& entry : cases) {
    TemporaryFolder folder;
    LoadedConfig loaded(folder, "[GENERAL]\n" + entry.Line + "\n");
    EXPECT_EQ(loaded.Config.Retries(), entry.Retries) << entry.Line;
  }
}

TEST(TSyncConfigINI, LastLinesAndLastSectionsCount) {
  TemporaryFolder folder;
  LoadedConfig loaded(folder,
                      "[GENERAL]\nCompanyURL=first section\nFTPHost=only in the first\n"
                      "[VARIABLES]\nHost=example.com\n"
                      "[General]\n"
                      "CompanyName=First\n"
                      "CompanyName=Second\n"
                      "; CompanyURL=commented out\n"
                      "CompanyURL=http://x/?a=b;c\n"
                      "FTPPath=%Host%/path\n"
                      "SessionLogPath=Logs\\[Uppercase(acme)]\n");
  EXPECT_EQ(loaded.Config.GetCompanyName(), "Second");
  EXPECT_EQ(loaded.Config.GetCompanyURL(), "http://x/?a=b;c");
  EXPECT_EQ(loaded.Config.GetFTPHost(), "");
  EXPECT_EQ(loaded.Config.GetFTPPath(), "example.com/path");
  EXPECT_EQ(loaded.Config.GetSessionLogPath(), "Logs\\ACME");
}

TEST(TSyncConfigINI, UrlDefaultsNeedTheirVariables) {
  TemporaryFolder folder;
  LoadedConfig bare(folder, "[GENERAL]\nCompanyName=x\n");
  EXPECT_EQ(FailureOf([&] { bare.Config.GetLogServer(); }), "Variable not assigned: FTPrsHost");
  EXPECT_EQ(FailureOf([&] { bare.Config.GetVersionFile(); }), "Variable not assigned: FTPrsHost");

  TemporaryFolder other;
  LoadedConfig defined(other, "[VARIABLES]\nFTPrsHost=updates.example.com\nFTPrsPath=acme\n");
  EXPECT_EQ(defined.Config.GetVersionFile(),
            "http://updates.example.com/acme/Support/QNLVersions.txt");
  EXPECT_EQ(defined.Config.GetLogServer(), "http://updates.example.com/acme/Support/LogServer.asp");

  TemporaryFolder third;
  LoadedConfig given(third, "[GENERAL]\nLogServer=http://logs/post.asp\nVersionFile=v.txt\n");
  EXPECT_EQ(given.Config.GetLogServer(), "http://logs/post.asp");
  EXPECT_EQ(given.Config.GetVersionFile(), "v.txt");
}

TEST(TSyncConfigINI, OptionsComeBackUpperCased) {
  struct OptionsCase {
    std::string Line;
    std::string Options;
  };
  const OptionsCase cases[] = {
      {"Options=_autorun_ _logUploadOff_", "_AUTORUN_ _LOGUPLOADOFF_"},
      {"Options=", ""},
      {"Options=x_GENERICLOGOFF_y", "X_GENERICLOGOFF_Y"},
      {"Options=[Uppercase(_autorun_)]\xe4", "_AUTORUN_\xe4"},
  };
  for (const OptionsCase& entry : cases) {
    TemporaryFolder folder;
    LoadedConfig loaded(folder, "[GENERAL]\n" + entry.Line + "\n");
    EXPECT_EQ(loaded.Config.GetOptions(), entry.Options) << entry.Line;
  }
}

TEST(TSyncConfigINI, AMissingFileGivesAnEmptyConfiguration) {
  TemporaryFolder folder;
  TSyncParser parser;
  parser.Variables().Add("Old=line");
  TSyncConfigINI config(folder / "PXCONFIG.tmp");
  EXPECT_EQ(config.Retries(), 0);  // nothing is set before LoadGeneral
  config.SetParser(&parser);
  EXPECT_EQ(config.GetCompanyName(), "");
  config.LoadGeneral();
  config.LoadVariables();
  EXPECT_EQ(config.Retries(), 2);
  EXPECT_EQ(parser.Variables().Count(), 0);
  EXPECT_EQ(config.IniFile().SectionNames().Count(), 0);
  EXPECT_EQ(config.GetCompanyName(), "");
  EXPECT_EQ(config.GetOptions(), "");
  EXPECT_EQ(FailureOf([&] { TSyncConfigINI unreadable(folder.Path()); }).rfind(
                "Cannot read the configuration file", 0),
            0u);
}

TEST(TSyncConfigINI, LoadsAndValidatesTheVariables) {
  TemporaryFolder folder;
  LoadedConfig loaded(folder,
                      "[VARIABLES]\n  Name  =  value = more  \nPath=%Name%\\x\nBare line\n");
  EXPECT_EQ(loaded.Parser.Variables().Texts(),
            (std::vector<std::string>{"Name=value = more", "Path=%Name%\\x", "Bare line"}));
  EXPECT_EQ(loaded.Parser.Evaluate("%path%"), "value = more\\x");

  const std::string duplicate = folder.WriteFile("dup.ini", "[VARIABLES]\nA=1\na=2\n");
  TSyncParser parser;
  TSyncConfigINI config(duplicate);
  config.SetParser(&parser);
  EXPECT_EQ(FailureOf([&] { config.LoadVariables(); }), "Variable duplication not allowed: A");
  EXPECT_EQ(parser.Variables().Count(), 2);  // the list holds the section's lines
}

TEST(TSyncConfigINI, LoadingEvaluatesNothingAndAccessorsPassFailuresOn) {
  TemporaryFolder folder;
  LoadedConfig loaded(folder, "[GENERAL]\nCompanyName=%Undefined%\nCompanyURL=[Nope(x)]\n"
                               "ProgressAVI=[Nope()]\nUnattended=maybe\n");
  EXPECT_EQ(FailureOf([&] { loaded.Config.GetCompanyName(); }),
            "Variable not assigned: Undefined");
  EXPECT_EQ(FailureOf([&] { loaded.Config.GetCompanyURL(); }), "Routine not recognized: Nope");
  EXPECT_EQ(loaded.Config.Retries(), 2);
}

TEST(TSyncConfigINI, AccessorsEvaluateOnEveryCall) {
  TemporaryFolder folder;
  const std::string names = folder.WriteFile("names.ini", "[N]\nCompany=One\n");
  LoadedConfig loaded(folder, "[GENERAL]\nCompanyName=[GetIniValue(" + names + ",N,Company,)]\n");
  EXPECT_EQ(loaded.Config.GetCompanyName(), "One");
  folder.WriteFile("names.ini", "[N]\nCompany=Two\n");
  EXPECT_EQ(loaded.Config.GetCompanyName(), "Two");
}

// A fetched file of the session: a new "QNL" file in the private temporary folder.
std::string FetchedFile(const std::string& content) {
  const std::string path = NewTempFileName();
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(TSyncConfigINI, CompanyLogoIsRenamedToItsBitmapName) {
  TemporaryFolder folder;
  const std::string logo = FetchedFile("image");
  LoadedConfig loaded(folder, "[GENERAL]\nCompanyLogo=" + logo + "\n");
  const std::string bitmap = ChangeFileExtToBmp(logo);
  EXPECT_EQ(loaded.Config.GetCompanyLogo(), bitmap);
  EXPECT_EQ(TemporaryFolder::ReadFile(bitmap), "image");
  EXPECT_FALSE(std::filesystem::exists(logo));
  // The file is gone from its old name, so a second call renames nothing.
  EXPECT_EQ(loaded.Config.GetCompanyLogo(), "");
}

TEST(TSyncConfigINI, CompanyLogoNeverReplacesAFile) {
  TemporaryFolder folder;
  const std::string logo = FetchedFile("new");
  const std::string bitmap = ChangeFileExtToBmp(logo);
  std::ofstream(bitmap, std::ios::binary) << "old";
  LoadedConfig exists(folder, "[GENERAL]\nCompanyLogo=" + logo + "\n");
  EXPECT_EQ(exists.Config.GetCompanyLogo(), "");
  EXPECT_EQ(TemporaryFolder::ReadFile(bitmap), "old");
  EXPECT_EQ(TemporaryFolder::ReadFile(logo), "new");

  TemporaryFolder other;
  LoadedConfig empty(other, "[GENERAL]\nCompanyLogo=\n");
  EXPECT_EQ(empty.Config.GetCompanyLogo(), "");
  TemporaryFolder third;
  const std::string absent = GetTempPath() + "QNLABSENT.tmp";
  LoadedConfig missing(third, "[GENERAL]\nCompanyLogo=" + absent + "\n");
  EXPECT_EQ(missing.Config.GetCompanyLogo(), "");
  EXPECT_FALSE(std::filesystem::exists(ChangeFileExtToBmp(absent)));
}

TEST(TSyncConfigINI, CompanyLogoRenamesNoFileButAFetchedOne) {
  TemporaryFolder home;
  const std::string privateFolder = GetTempPath();
  std::filesystem::create_directory(privateFolder + "QNLsub");
  const std::string targets[] = {
      home.WriteFile("thesis.doc", "chapter one"),         // a user's document
      home.WriteFile("QNL1.tmp", "not ours"),               // a "QNL" name outside the folder
      privateFolder + "PXLOG.tmp",                          // the session's own log
      privateFolder + "QNLsub/logo.gif",                    // below the folder, not in it
      privateFolder + "QNLsub/../../thesis.doc",             // out of it again
  };
  std::ofstream(privateFolder + "PXLOG.tmp", std::ios::binary) << "log";
  std::ofstream(privateFolder + "QNLsub/logo.gif", std::ios::binary) << "gif";
  for (const std::string& target : targets) {
    LoadedConfig loaded(home, "[GENERAL]\nCompanyLogo=" + target + "\n");
    EXPECT_EQ(loaded.Config.GetCompanyLogo(), "") << target;
    EXPECT_TRUE(std::filesystem::exists(target)) << target;
    EXPECT_FALSE(std::filesystem::exists(ChangeFileExtToBmp(target))) << target;
  }
  EXPECT_EQ(TemporaryFolder::ReadFile(home / "thesis.doc"), "chapter one");
}

TEST(TSyncConfigINI, CompanyLogoFetchedByAFormula) {
  TemporaryFolder folder;
  HttpTestServer server;
  server.Serve("/acme/Support/logo.gif", "picture");
  TSyncTransferHTTP transfer;
  LoadedConfig loaded(folder, "[GENERAL]\nCompanyLogo=[GetURLFile(" + server.Host() +
                                   ",acme/Support,logo.gif)]\n");
  loaded.Parser.SetTransfer(&transfer);
  const std::string first = loaded.Config.GetCompanyLogo();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(std::filesystem::path(first).extension(), ".bmp");
  EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("QNL", 0), 0u);
  EXPECT_EQ(TemporaryFolder::ReadFile(first), "picture");
  // Every call fetches the logo again.
  const std::string second = loaded.Config.GetCompanyLogo();
  EXPECT_NE(second, first);
  EXPECT_EQ(server.RequestCount("/acme/Support/logo.gif"), 2);
}

TEST(TSyncConfigINI, BitmapNames) {
  // Only a dot after the last separator starts an extension, and slash, backslash and drive colon
  // all count as separators. So "/a.b/logo" gains ".bmp" while the dot in its folder stays, and
  // "x.tar.gz" loses only ".gz".
  const std::pair<std::string, std::string> cases[] = {
      {"logo.gif", "logo.bmp"},
      {"/tmp/QNL1A.tmp", "/tmp/QNL1A.bmp"},
      {"/a.b/logo", "/a.b/logo.bmp"},
      {"C:\\a.b\\logo", "C:\\a.b\\logo.bmp"},
      {"C:logo", "C:logo.bmp"},
      {"x.tar.gz", "x.tar.bmp"},
      {"logo.bmp", "logo.bmp"},
  };
  for (const auto& [name, bitmap] : cases) EXPECT_EQ(ChangeFileExtToBmp(name), bitmap) << name;
}

}  // namespace
