// This file tests the maker's general routines against real files and programs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/system/MessagePump.h"
#include "platform/version/ModuleFileName.h"
#include "platform/system/NetworkIdentity.h"
#include "platform/files/TempPath.h"
#include "platform/version/VersionBlock.h"
#include "platform/version/VersionResource.h"
#include "support/QNL_General.h"
#include "tests/fixtures/ElfFile.h"
#include "tests/fixtures/StandInOpener.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

std::string WriteScript(const TemporaryFolder& folder, const std::string& name,
                        const std::string& body) {
  return folder.WriteFile(name, "#!/bin/sh\n" + body + "\n", 0755);
}

// Polls up to 500 times at 10 ms, so it gives up after about five seconds. The check after the
// loop decides the result, so a file that appears during the last sleep still counts.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(path);
}

class Counted : public TObject {
public:
  Counted(std::vector<int>& freed, int number) : FFreed(freed), FNumber(number) {}
  ~Counted() override { FFreed.push_back(FNumber); }

private:
  std::vector<int>& FFreed;
  int FNumber;
};

}  // namespace

TEST(GetVersionInfoValue, ReadsOurOwnBinary) {
  const std::string self = GetModuleFileName();
  EXPECT_EQ(GetVersionInfoValue(self, viFileVersion), "1.0.0.0");
  EXPECT_EQ(GetVersionInfoValue(self, viProductName), "Pravex");
  EXPECT_EQ(GetVersionInfoValue(self, viOriginalFilename), "support_tests");
  EXPECT_EQ(GetVersionInfoValue(self, viComments), "") << "a key the block does not hold";
  // Ties the table of key names to the enum that indexes it; if the two drifted apart, a lookup
  // would ask the block for the wrong key.
  EXPECT_EQ(std::string(VersionInfoKeyNames[viLegalTradeMarks]), "LegalTradeMarks");
}

TEST(GetVersionInfoValue, OnlyTheUsEnglishWindows1252TableCounts) {
  TemporaryFolder folder;
  struct Case {
    std::uint16_t Language, CodePage;
    const char* Expected;
  };
  const Case cases[] = {{0x0409, 0x04E4, "3.1.4.1"}, {0x0409, 0x04B0, ""}, {0x0407, 0x04E4, ""}};
  for (const auto& c : cases) {
    auto block = BuildVersionBlock({.Language = c.Language,
                                    .CodePage = c.CodePage,
                                    .Strings = {{"FileVersion", "3.1.4.1"}}});
    auto image = MakeElfWithSection(VersionSectionName, block);
    std::string file = folder.WriteFile("app", std::string(image.begin(), image.end()));
    EXPECT_EQ(GetVersionInfoValue(file, viFileVersion), c.Expected) << std::hex << c.CodePage;
  }
  EXPECT_EQ(GetVersionInfoValue("/bin/sh", viFileVersion), "") << "no version block";
  EXPECT_EQ(GetVersionInfoValue(folder / "missing", viFileVersion), "");
}

TEST(FreeStringListObjects, FreesLastToFirstThenEmpties) {
  std::vector<int> freed;
  TStringList list;
  list.Add("a", std::make_unique<Counted>(freed, 1));
  list.Add("b");
  list.Add("c", std::make_unique<Counted>(freed, 3));
  FreeStringListObjects(list);
  EXPECT_EQ(freed, (std::vector<int>{3, 1}));
  EXPECT_EQ(list.Count(), 0);

  TStringList plain{"x", "y"};
  FreeStringListObjects(plain);
  EXPECT_TRUE(plain.Empty());
}

TEST(NewTempFileName, CreatesTwoDistinctEmptyFiles) {
  TemporaryFolder folder;
  std::string first = NewTempFileName(), second = NewTempFileName();
  const std::regex pattern(std::regex_replace(GetTempPath(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                              R"(\$&)") +
                           R"(QNL[0-9A-F]{1,4}\.tmp)");
  for (const auto& path : {first, second}) {
    EXPECT_TRUE(std::regex_match(path, pattern)) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  EXPECT_NE(first, second);
}

TEST(NewTempFileName, EmptyWithoutPrivateFolder) {
  TemporaryFolder folder;
  folder.WriteFile("pravex-" + std::to_string(geteuid()), "a file where the folder should be");
  EXPECT_EQ(NewTempFileName(), "");
}

TEST(DeleteTempFiles, DeletesEveryQnlEntryOnly) {
  TemporaryFolder folder;
  std::string temp = GetTempPath();
  std::string ours = NewTempFileName();
  for (const auto& name : {"QNL1.tmp", "QNLFFFF.tmp", "QNLlogo.bmp"})
    std::ofstream(temp + name) << "earlier run";
  std::ofstream(temp + "QNLRO.tmp") << "read-only";
  std::filesystem::permissions(temp + "QNLRO.tmp", std::filesystem::perms::owner_read);
  for (const auto& name : {"PXLOG.tmp", "PXCONFIG.tmp", "XQNL.tmp"}) std::ofstream(temp + name) << "stays";
  // The mask ignores case; a folder is passed over, not emptied; a link goes, its target stays.
  std::ofstream(temp + "qnl5.tmp") << "lower case";
  std::filesystem::create_directory(temp + "QNLfolder");
  std::ofstream(temp + "QNLfolder/QNLinner.tmp") << "not descended into";
  TemporaryFolder outside(TemporaryFolder::KeepTmpDir);
  const std::string target = outside.WriteFile("QNLtarget.tmp", "never followed");
  std::filesystem::create_symlink(target, temp + "QNLlink");

  DeleteTempFiles();

  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"PXLOG.tmp", "PXCONFIG.tmp", "XQNL.tmp", "QNLfolder"}));
  EXPECT_TRUE(std::filesystem::exists(temp + "QNLfolder/QNLinner.tmp"));
  EXPECT_EQ(TemporaryFolder::ReadFile(target), "never followed");
  EXPECT_FALSE(std::filesystem::exists(ours));
  DeleteTempFiles();  // nothing left to match
}

TEST(DownloadURLToFile, FetchesFileUrlAndReportsFailure) {
  TemporaryFolder folder;
  std::string source = folder.WriteFile("source.ini", "[GENERAL]\r\nName=1\r\n");
  std::string target = folder / "target.tmp";
  EXPECT_TRUE(DownloadURLToFile("file://" + source, target));
  EXPECT_EQ(TemporaryFolder::ReadFile(target), "[GENERAL]\r\nName=1\r\n");

  EXPECT_FALSE(DownloadURLToFile("file://" + folder / "missing.ini", folder / "other.tmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "other.tmp"));
  EXPECT_FALSE(DownloadURLToFile("http://127.0.0.1:1/none", folder / "other.tmp"));
  EXPECT_FALSE(DownloadURLToFile("no scheme at all", folder / "other.tmp"));
}

TEST(ExecuteFile, WaitsWhileTheMessagePumpRuns) {
  TemporaryFolder folder;
  std::string done = folder / "done";
  std::string script = WriteScript(folder, "update.sh", "sleep 0.3\necho ok > \"$1\"\nexit 7");
  int pumped = 0;
  bool endedDuringPump = false;
  SetProcessMessagesHook([&] {
    ++pumped;
    if (pumped == 1) endedDuringPump = std::filesystem::exists(done);
  });
  bool started = ExecuteFile(true, script, "\"" + script + "\" \"" + done + "\"");
  SetProcessMessagesHook({});
  EXPECT_TRUE(started) << "a non-zero exit code still counts as success";
  EXPECT_TRUE(std::filesystem::exists(done)) << "returned before the program ended";
  EXPECT_FALSE(endedDuringPump);
  EXPECT_GE(pumped, 5);
}

TEST(ExecuteFile, WithoutWaitReturnsAtOnce) {
  TemporaryFolder folder;
  std::string done = folder / "done";
  std::string script = WriteScript(folder, "update.sh", "sleep 0.3\necho ok > \"$1\"");
  EXPECT_TRUE(RunCommandLine(false, script + " " + done));
  EXPECT_FALSE(std::filesystem::exists(done));
  EXPECT_TRUE(WaitForFile(done));
}

// The shell fallback, with a stand-in xdg-open as the only program on PATH.
class ShellFallback : public StandInOpenerTest {};

TEST_F(ShellFallback, RunCommandLineHandsTheWholeLineToTheShell) {
  WriteOpener(0);
  EXPECT_TRUE(RunCommandLine(true, "pravex-missing-program \"a b\" c"));
  ASSERT_TRUE(WaitForOpened());
  EXPECT_EQ(Opened(), "1|pravex-missing-program \"a b\" c|");
}

TEST_F(ShellFallback, ExecuteFileHandsTheFileName) {
  WriteOpener(0);
  EXPECT_TRUE(ExecuteFile(false, "/srv/readme.txt", "pravex-missing-program /srv/readme.txt"));
  ASSERT_TRUE(WaitForOpened());
  EXPECT_EQ(Opened(), "1|/srv/readme.txt|");
}

// The children of this process that have ended and were not collected.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // After the name in parentheses: the state, then the parent's id.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

TEST_F(ShellFallback, NeverWaitsAndLeavesNoZombie) {
  WriteOpener(0, 2);
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "with wait" : "without wait");
    std::filesystem::remove(FFolder / "opened");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ExecuteFile(wait, "/srv/readme.txt", "pravex-missing-program"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
        << "the fallback waited for the opener";
    ASSERT_TRUE(WaitForOpened());
  }
  // The opener ends just after it wrote its record; it must then be collected.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(ShellFallback, TrueWhenTheOpenerStartsFalseWhenThereIsNone) {
  // The opener is not awaited, so its own failure cannot be seen.
  WriteOpener(3);
  EXPECT_TRUE(RunCommandLine(true, "pravex-missing-program"));
  ASSERT_TRUE(WaitForOpened());
  std::filesystem::remove(FFolder / "xdg-open");
  EXPECT_FALSE(RunCommandLine(true, "pravex-missing-program"));
  EXPECT_FALSE(RunCommandLine(false, "pravex-missing-program"));
}

TEST(GetNetworkID, JoinsDomainComputerAndUserWithDefaults) {
  struct Reset {
    ~Reset() { SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::None); }
  } reset;
  NetworkIdentity identity;
  ASSERT_TRUE(QueryNetworkIdentity(identity));
  std::string domain = identity.UserDomain.empty() ? "UnnamedDomain" : identity.UserDomain;
  EXPECT_EQ(GetNetworkID(), domain + "-" + identity.ComputerName + "-" + identity.UserName);

  SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::Whole);
  EXPECT_EQ(GetNetworkID(), "UnnamedDomain-UnnamedComputer-UnnamedUser");
  SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::UserName);
  EXPECT_EQ(GetNetworkID(), domain + "-" + identity.ComputerName + "-UnnamedUser");
}
