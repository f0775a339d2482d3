// This file tests pravex-host end to end as a real process: an update site served by site-server,
// a page that hands the control its configuration, and the log the server receives at the close.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/fixtures/SigningFixture.h"
#include "tests/fixtures/TemporaryFolder.h"
#include "tests/fixtures/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The files of the folder, by name.
std::vector<std::string> FileNames(const std::string& folder) {
  // A folder that does not exist gives an empty list. The directory is read in no fixed order, so
  // callers check that there is exactly one name before they use the first.
  std::vector<std::string> names;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// An update site with one installed product whose version 1 an update program raises to 2,
// served by site-server, and a page that points the control at it.
class DemoSite {
public:
  explicit DemoSite(bool signProgram) {
    setenv("PRAVEX_TRUSTED_SIGNERS", FSigning.TrustedSignersFile().c_str(), 1);
    setenv("PRAVEX_REGISTRY", (FFolder / "registry.reg").c_str(), 1);
    setenv("PRAVEX_WINDIR", FFolder.Path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Root = FFolder / "site";
    Logs = FFolder / "logs";
    Marker = FFolder / "product-updated";
    State = FFolder.WriteFile("product.ini", "[Product]\nVersion=1\n");
    fs::create_directories(Root + "/updates");

    // The program notes its run in the file its argument names; the signature follows its end.
    const std::string program = "#!/bin/sh\necho updated > \"$1\"\nexit 0\n";
    const std::string programPath = Root + "/updates/product.sh";
    if (signProgram)
      FSigning.WriteSignedFile(programPath, program);
    else
      WriteTestFile(programPath, program);
    WriteTestFile(Root + "/updates/versions.txt", "[Versions]\nProduct=2\n");

    FServer.emplace(std::vector<std::string>{SITE_SERVER_PATH, "--root", Root, "--logs", Logs});
    std::string line;
    std::smatch match;
    if (FServer->ReadLine(line) &&
        std::regex_match(line, match, std::regex(R"(Listening on http://127\.0\.0\.1:(\d+)/)")))
      Host = "127.0.0.1:" + match[1].str();
    WriteTestFile(Root + "/config.ini", Configuration(fs::file_size(programPath)));
    Page = FFolder.WriteFile("page.html", PageText());
  }

  // Describes one job whose state lives in the product's ini file. Version 1 makes the product
  // present (0 < 1) and stale (1 < 2), so the job is due. RefreshVersion then writes 2, after
  // which the second formula no longer holds. The quoted Marker path reaches the program as its
  // argument.
  std::string Configuration(std::uintmax_t programSize) const {
    return "[GENERAL]\n"
           "CompanyName=Demo Company\n"
           "CompanyURL=http://" + Host + "/\n"
           "FTPHost=" + Host + "\n"
           "FTPPath=updates\n"
           "Options=_AUTORUN_\n"
           "Retries=0\n"
           "VersionFile=http://" + Host + "/updates/versions.txt\n"
           "LogServer=http://" + Host + "/log/post\n"
           "\n[VARIABLES]\n"
           "State=" + State + "\n"
           "Version=[GetIniValue(%State%,Product,Version,0)]\n"
           "\n[JOB_Product]\n"
           "Name=Demo Product\n"
           "ExistFormula=[LessThan(0,%Version%)]\n"
           "StaleFormula=[LessThan(%Version%,2)]\n"
           "FileSizeFormula=" + std::to_string(programSize) + "\n"
           "RefreshVersion=[SetIniValue(%State%,Product,Version,2)]\n"
           "UPDATEFILE1=product,product.sh,\"" + Marker + "\"\n";
  }

  // Puts a commented-out object with another class in front of the real one, so the host has to
  // find the control by its identifier and not by taking the first object in the text.
  std::string PageText() const {
    return "<html><body>\n<!-- <object classid=\"clsid:00000000-0000-0000-0000-000000000000\"> -->\n"
           "<object id=\"Pravex\" classid=\"clsid:D7276DA2-8963-4915-AE3F-3A58190724F2\" "
           "width=450 height=360>\n"
           "  <param name=\"ConfigFile\" value=\"http://" + Host + "/config.ini\">\n"
           "</object>\n</body></html>\n";
  }

  // The logs the server stored, as their names.
  std::vector<std::string> StoredLogs() const { return FileNames(Logs); }
  std::string StoredLog(const std::string& name) const { return ReadTestFile(Logs + "/" + name); }

  std::string Root;
  std::string Logs;
  // Written by the update program alone, so its presence proves that the program ran.
  std::string Marker;
  // The installed product's ini file, which starts at version 1. The job's formulas read it, and
  // RefreshVersion changes it.
  std::string State;
  std::string Host;
  std::string Page;

private:
  TemporaryFolder FFolder{TemporaryFolder::PointTmpDir};
  SigningFixture FSigning;
  std::optional<ToolProcess> FServer;
};

// Puts the path of the host program in front of the arguments and returns its exit status; what it
// printed ends up in output.
int RunHost(const std::vector<std::string>& arguments, std::string& output) {
  std::vector<std::string> command = {PRAVEX_HOST_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunTool(command, output);
}

TEST(PravexHost, AutorunInstallsASignedUpdateHidesAndUploadsTheLog) {
  DemoSite site(true);
  ASSERT_FALSE(site.Host.empty());
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  // --close-after only stops a run that never hides.
  const int exitCode = RunHost({"--page", site.Page, "--exit-when-hidden", "--close-after", "60"}, output);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_LT(seconds, 55.0) << "the control never hid itself";

  EXPECT_EQ(ReadTestFile(site.Marker), "updated\n");
  EXPECT_TRUE(Contains(ReadTestFile(site.State), "Version=2")) << ReadTestFile(site.State);
  EXPECT_TRUE(Contains(output, "event OnCreate\n")) << output;
  EXPECT_TRUE(Contains(output, "control hidden\n")) << output;
  EXPECT_TRUE(Contains(output, "event OnDestroy\n")) << output;
  EXPECT_TRUE(Contains(output, "DllCanUnloadNow: 0x00000000\n")) << output;
  EXPECT_LT(output.find("event OnCreate"), output.find("event OnDestroy"));

  const std::vector<std::string> logs = site.StoredLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("OK_", 0), 0u) << logs[0];
  const std::string log = site.StoredLog(logs[0]);
  EXPECT_TRUE(Contains(log, "RefreshVersion: ")) << log;
  // The uploaded log goes up to the line written just before the upload.
  const std::string marker = "*** Last entry before uploading above log file.";
  ASSERT_TRUE(Contains(log, marker)) << log;
  EXPECT_FALSE(Contains(log.substr(log.find(marker)), "<<< UploadLogFile End"));
}

TEST(PravexHost, AnUnsignedUpdateIsNeverStartedAndTheLogTellsTheFailure) {
  DemoSite site(false);
  ASSERT_FALSE(site.Host.empty());
  std::string output;
  // The failed job stays queued, so the control stays shown until the host closes it.
  const int exitCode = RunHost({"--page", site.Page, "--exit-when-hidden", "--close-after", "12"}, output);
  EXPECT_EQ(exitCode, 0) << output;

  EXPECT_FALSE(fs::exists(site.Marker));
  EXPECT_TRUE(Contains(ReadTestFile(site.State), "Version=1"));
  EXPECT_FALSE(Contains(output, "control hidden")) << output;
  const std::vector<std::string> logs = site.StoredLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].rfind("ERR_", 0), 0u) << logs[0];
  const std::string log = site.StoredLog(logs[0]);
  EXPECT_TRUE(Contains(log, "Execution FAILED!")) << log;
  EXPECT_FALSE(Contains(log, "RefreshVersion: ")) << log;
}

TEST(PravexHost, AScriptAssignmentStartsTheControlAsThePageDoes) {
  DemoSite site(true);
  ASSERT_FALSE(site.Host.empty());
  std::string output;
  // No page: the configuration arrives by a late-bound assignment. The unknown property is
  // reported and makes the exit status 1, the rest of the run goes on.
  const int exitCode = RunHost({"--set", "ConfigFile=http://" + site.Host + "/config.ini", "--set",
                                "NoSuchProperty=1", "--exit-when-hidden", "--close-after", "60"},
                               output);
  EXPECT_EQ(exitCode, 1) << output;
  EXPECT_EQ(ReadTestFile(site.Marker), "updated\n");
  EXPECT_TRUE(Contains(output, "control hidden\n")) << output;
  ASSERT_EQ(site.StoredLogs().size(), 1u);
  EXPECT_EQ(site.StoredLogs()[0].rfind("OK_", 0), 0u);
}

TEST(PravexHost, RefusesBadInput) {
  DemoSite site(true);
  const std::string noObject = site.Root + "/plain.html";
  WriteTestFile(noObject, "<html><object classid=\"clsid:00000000-0000-0000-0000-000000000000\">"
                          "<param name=ConfigFile value=x></object></html>");
  struct Case {
    std::vector<std::string> Arguments;
    int ExitCode;
  };
  const Case cases[] = {
      {{"--page", noObject}, 1},
      {{"--page", site.Root + "/missing.html"}, 1},
      {{"--library", site.Root + "/missing.so"}, 1},
      {{"--close-after"}, 2},
      {{"--param", "NoEquals"}, 2},
      {{"--register", "--unregister"}, 2},
      {{"--frobnicate"}, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Arguments.front());
    std::string output;
    EXPECT_EQ(RunHost(test.Arguments, output), test.ExitCode) << output;
  }
}

TEST(PravexHost, RegistersAndUnregistersTheControl) {
  DemoSite site(true);
  const std::string store = getenv("PRAVEX_REGISTRY");
  std::string output;
  ASSERT_EQ(RunHost({"--register"}, output), 0) << output;
  EXPECT_TRUE(Contains(output, "DllRegisterServer: 0x00000000")) << output;
  const std::string registry = ReadTestFile(store);
  EXPECT_TRUE(Contains(registry, "[HKEY_CLASSES_ROOT\\CLSID\\{D7276DA2-8963-4915-AE3F-3A58190724F2}\\InprocServer32]"))
      << registry;
  EXPECT_TRUE(Contains(registry, "libpravex.so")) << registry;
  ASSERT_EQ(RunHost({"--unregister"}, output), 0) << output;
  EXPECT_TRUE(Contains(output, "DllUnregisterServer: 0x00000000")) << output;
  EXPECT_FALSE(Contains(ReadTestFile(store), "D7276DA2"));
}

}  // namespace
