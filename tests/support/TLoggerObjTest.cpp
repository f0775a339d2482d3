// This file tests TLoggerObj: the machine-information block, time stamps, saving and Logger.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <regex>
#include <unistd.h>

#include "platform/system/LocaleDateTime.h"
#include "platform/version/ModuleFileName.h"
#include "platform/system/NetworkIdentity.h"
#include "platform/process/Process.h"
#include "platform/files/TempPath.h"
#include "platform/com/ComInitialize.h"
#include "rtl/Exception.h"
#include "support/PrivateTextFile.h"
#include "support/QNL_LoggerObj.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// A fresh temporary folder and Windows folder per test, the C locale and a working network query.
class TLoggerObjTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::setlocale(LC_TIME, "C");
    setenv("PRAVEX_WINDIR", (FFolder.Path() + "/windows/").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PRAVEX_WINDIR");
    SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::None);
    SetNetworkIdentityQueryHookForTesting({});
  }

  static std::vector<std::string> Lines(const TLoggerObj& logger) {
    TStringList lines;
    logger.GetLines(lines, false);
    return lines.Texts();
  }

  // The message of a time-stamped entry, after checking that its stamp has the C locale's form.
  static std::string Message(const std::string& entry) {
    // Group 1 is the date, group 2 the optional time, which a stamp at exactly midnight lacks, and
    // group 3 the message. The message uses [\s\S] because a dot does not match line breaks, and
    // entries may contain them.
    static const std::regex stamped(R"((\d\d/\d\d/\d\d)( \d\d:\d\d:\d\d)?: ([\s\S]*))");
    std::smatch match;
    // Returns a marked text instead of failing here, so the caller's comparison fails and shows
    // the offending entry.
    if (!std::regex_match(entry, match, stamped)) return "<not stamped: " + entry + ">";
    return match[3];
  }

  TemporaryFolder FFolder;
};

}  // namespace

TEST_F(TLoggerObjTest, FirstLogWritesMachineInfoBlock) {
  NetworkIdentity identity;
  ASSERT_TRUE(QueryNetworkIdentity(identity));
  const std::string domain = identity.UserDomain.empty() ? "UnnamedDomain" : identity.UserDomain;
  struct Case {
    NetworkIdentityFailure Failure;
    std::vector<std::string> Network;
  };
  const Case cases[] = {
      {NetworkIdentityFailure::None,
       {"UserDomain=" + domain, "ComputerName=" + identity.ComputerName,
        "UserName=" + identity.UserName}},
      {NetworkIdentityFailure::Whole,
       {"Network information not available.", "UserDomain=UnnamedDomain",
        "ComputerName=UnnamedComputer", "UserName=UnnamedUser"}},
      {NetworkIdentityFailure::UserName,
       {"Network information not available.", "UserDomain=" + domain,
        "ComputerName=" + identity.ComputerName, "UserName=UnnamedUser"}},
  };
  for (const auto& c : cases) {
    SetNetworkIdentityFailureForTesting(c.Failure);
    TLoggerObj logger;
    logger.SetFileName("");
    logger.Log("Load jobs");
    auto lines = Lines(logger);
    ASSERT_EQ(lines.size(), c.Network.size() == 3 ? 12u : 13u);
    EXPECT_EQ(lines[0], "[MachineInfo]");
    EXPECT_EQ(lines[1], "---< MachineInfo >---");
    std::vector<std::string> logged;
    for (std::size_t i = 2; i < lines.size() - 3; ++i) logged.push_back(Message(lines[i]));
    std::vector<std::string> expected = {"Application=" + GetModuleFileName(),
                                         "ApplicationVersion=1.0.0.0"};
    expected.insert(expected.end(), c.Network.begin(), c.Network.end());
    expected.push_back("WinDir=" + FFolder.Path() + "/windows");
    expected.push_back("TempDir=" + GetTempPath());
    EXPECT_EQ(logged, expected);
    EXPECT_EQ(lines[lines.size() - 3], "---< MachineInfo >---\r\n");
    EXPECT_EQ(lines[lines.size() - 2], "[Log]");
    EXPECT_EQ(Message(lines.back()), "Load jobs");

    logger.Log("Second");
    EXPECT_EQ(Lines(logger).size(), lines.size() + 1) << "the block stands once";
  }
}

TEST_F(TLoggerObjTest, NetworkQueryRunsInsideOneMoreInitialisationAndBalancesIt) {
  for (bool alreadyInitialized : {false, true}) {
    SCOPED_TRACE(alreadyInitialized);
    if (alreadyInitialized) {
      ASSERT_EQ(CoInitialize(), S_OK);
    }
    int before = ComInitializationCount();
    std::vector<int> duringQuery;
    SetNetworkIdentityQueryHookForTesting([&] { duringQuery.push_back(ComInitializationCount()); });
    TLoggerObj logger;
    logger.SetFileName("");
    logger.Log("x");
    SetNetworkIdentityQueryHookForTesting({});
    EXPECT_EQ(duringQuery, std::vector<int>{before + 1});
    EXPECT_EQ(ComInitializationCount(), before);
    if (alreadyInitialized) CoUninitialize();
  }
}

TEST_F(TLoggerObjTest, AddLinesBringsNoBlockAndCanEmptyTheLog) {
  TLoggerObj logger;
  logger.SetFileName("");
  // The block is written only when Log finds the log empty. These lines fill it first, so the
  // later Log call adds nothing but its own entry.
  logger.AddLines({"[CustInfo]", "Id=7"}, true);
  logger.Log("after");
  auto lines = Lines(logger);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[CustInfo]");
  EXPECT_EQ(lines[1], "Id=7");
  EXPECT_EQ(Message(lines[2]), "after");

  // With false the given lines replace the old ones, so an empty list clears the log.
  logger.AddLines(TStringList(), false);
  EXPECT_TRUE(Lines(logger).empty());
  logger.Log("again");
  EXPECT_EQ(Lines(logger).size(), 12u) << "an emptied log opens with the block again";

  // GetLines fills a separate list, so adding it back doubles the 12 entries to 24. AddLines takes
  // the copied block as ordinary lines and brings no second one.
  TStringList own;
  logger.GetLines(own, false);
  logger.AddLines(own, true);
  EXPECT_EQ(Lines(logger).size(), 24u);
}

TEST_F(TLoggerObjTest, MessageWithLineBreaksIsOneEntry) {
  TLoggerObj logger;
  logger.SetFileName("");
  logger.Log("<<< Startup End\r\n");
  // An entry is stored as given: breaks inside it do not split it, and a break at its end is not
  // trimmed. Reading the last two entries would go wrong if either happened.
  logger.Log("first\r\nsecond");
  auto lines = Lines(logger);
  EXPECT_EQ(Message(lines[lines.size() - 2]), "<<< Startup End\r\n");
  EXPECT_EQ(Message(lines.back()), "first\r\nsecond");
}

TEST_F(TLoggerObjTest, TimeStampUsesLocaleAndDropsMidnight) {
  LocaleTimeFormat american = LocaleTimeFormatFromPatterns("%-m/%-d/%Y", "%-I:%M:%S %p", "AM", "PM");
  SetLocaleTimeFormatForTesting(&american);
  std::tm time{};
  time.tm_year = 105, time.tm_mon = 5, time.tm_mday = 19;
  struct Case {
    int Hour, Minute, Second;
    const char* Stamp;
  };
  const Case cases[] = {{15, 7, 9, "6/19/2005 3:07:09 PM"},
                        {0, 0, 0, "6/19/2005"},
                        {0, 0, 1, "6/19/2005 12:00:01 AM"},
                        {12, 0, 0, "6/19/2005 12:00:00 PM"}};
  for (const auto& c : cases) {
    time.tm_hour = c.Hour, time.tm_min = c.Minute, time.tm_sec = c.Second;
    EXPECT_EQ(LogTimeStamp(time), c.Stamp);
  }
  SetLocaleTimeFormatForTesting(nullptr);
}

TEST_F(TLoggerObjTest, SavesEveryEntryWithCrLf) {
  TLoggerObj logger;
  std::string file = FFolder / "PXLOG.tmp";
  FFolder.WriteFile("PXLOG.tmp", std::string(10000, 'x'));
  logger.SetFileName(file);
  logger.AddLines({"one", "two\r\n", ""}, true);
  logger.SaveToFile();
  EXPECT_EQ(TemporaryFolder::ReadFile(file), "one\r\ntwo\r\n\r\n\r\n");
}

TEST_F(TLoggerObjTest, IgnoresFileThatCannotBeCreated) {
  TLoggerObj logger;
  logger.SetFileName(FFolder / "missing/PXLOG.tmp");
  logger.AddLines({"kept"}, true);
  EXPECT_NO_THROW(logger.SaveToFile());
  logger.SetFileName(FFolder.Path());  // a folder cannot be created as a file either
  EXPECT_NO_THROW(logger.SaveToFile());

  logger.SetFileName(FFolder / "PXLOG.tmp");
  logger.SaveToFile();
  EXPECT_EQ(TemporaryFolder::ReadFile(FFolder / "PXLOG.tmp"), "kept\r\n");

  logger.SetFileName("");
  logger.SaveToFile();  // does nothing
}

TEST_F(TLoggerObjTest, PassesOtherSaveFailuresOn) {
  TLoggerObj logger;
  // This device opens normally but refuses data with "no space left", so the failure comes from
  // writing and not from creating the file. Only creation failures are ignored.
  logger.SetFileName("/dev/full");
  logger.AddLines({"no room"}, true);
  try {
    logger.SaveToFile();
    FAIL() << "a write error must reach the caller";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cannot write file \"/dev/full\". No space left on device");
    EXPECT_EQ(error.ClassName(), "EWriteError");
  }
  // Clears the name before the logger is destroyed; otherwise the save on destruction would run
  // into the same write error.
  logger.SetFileName("");
}

TEST(SaveToPrivateFile, NamesTheFileItCannotCreate) {
  TemporaryFolder folder;
  std::string name = folder / "missing/log.txt";
  try {
    SaveToPrivateFile(TStringList{"a"}, name);
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cannot create file \"" + name + "\". No such file or directory");
    EXPECT_EQ(error.ClassName(), "EFCreateError");
  }
}

TEST_F(TLoggerObjTest, GetLinesReplacesOrAppends) {
  TLoggerObj logger;
  logger.SetFileName("");
  logger.AddLines({"a", "b"}, true);
  TStringList target{"earlier"};
  logger.GetLines(target, true);
  EXPECT_EQ(target.Texts(), (std::vector<std::string>{"earlier", "a", "b"}));
  // With false the earlier content of the target goes, including the line that was there before
  // the first call.
  logger.GetLines(target, false);
  EXPECT_EQ(target.Texts(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TLoggerObjTest, SavesAutomaticallyAtTheInterval) {
  SetNetworkIdentityFailureForTesting(NetworkIdentityFailure::None);
  std::string file = FFolder / "auto.log";
  auto savedLines = [&] {
    std::string text = TemporaryFolder::ReadFile(file);
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
      ++count;
    return count;
  };
  TLoggerObj logger;
  logger.SetFileName(file);
  logger.SetAutoSaveInterval(5);
  // The block's seven lines go through Log and count; its four direct entries do not. The fifth
  // counted line is "UserName=", so the first save holds the block up to that line.
  logger.Log("m1");
  EXPECT_EQ(savedLines(), 7u);
  EXPECT_NE(TemporaryFolder::ReadFile(file).find("UserName="), std::string::npos);
  EXPECT_EQ(TemporaryFolder::ReadFile(file).find("WinDir="), std::string::npos);
  logger.Log("m2");
  EXPECT_EQ(savedLines(), 7u);
  logger.Log("m3");  // the tenth counted line: the whole block and m1 to m3
  EXPECT_EQ(savedLines(), 15u);
  logger.Log("m4");
  EXPECT_EQ(savedLines(), 15u);

  TLoggerObj lines;
  std::string other = FFolder / "lines.log";
  lines.SetFileName(other);
  lines.SetAutoSaveInterval(5);
  lines.AddLines({"1", "2", "3", "4", "5", "6", "7"}, true);
  EXPECT_EQ(TemporaryFolder::ReadFile(other), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  lines.AddLines({"8", "9", "10", "11"}, true);
  EXPECT_EQ(TemporaryFolder::ReadFile(other).size(), 21u) << "the count restarted at 0";
}

TEST_F(TLoggerObjTest, DestroyingUnusedLoggerWritesEmptyFile) {
  std::string file = FFolder / "never.log";
  FFolder.WriteFile("never.log", "old content");
  {
    TLoggerObj logger;
    logger.SetFileName(file);
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(TemporaryFolder::ReadFile(file), "");
}

TEST(Logger, ExistsFromLoadWithProgramNameLog) {
  // Nothing in this test creates the object; it must already exist when the test program starts
  // running tests.
  ASSERT_NE(Logger, nullptr);
  std::string program = GetModuleFileName();
  EXPECT_EQ(Logger->FileName(), program + ".log") << "the program's name has no extension";
}

// Run as a child program by the next test: logs one line into the file it is given and ends, so
// that the unloading of the program saves the log.
TEST(Logger, ChildLogsAndEnds) {
  // The variable is the signal from the parent test. In a normal run it is absent and the shared
  // Logger is left alone.
  const char* file = std::getenv("PRAVEX_TEST_LOGGER_FILE");
  if (!file) GTEST_SKIP() << "runs only as the child of SavedWhenTheProgramEnds";
  Logger->SetFileName(file);
  Logger->Log("from the child");
}

TEST(Logger, SavedWhenTheProgramEnds) {
  TemporaryFolder folder;
  std::string file = folder / "child.log";
  setenv("PRAVEX_TEST_LOGGER_FILE", file.c_str(), 1);
  ProcessInformation child;
  bool started = SpawnProcess({GetModuleFileName(), "--gtest_filter=Logger.ChildLogsAndEnds"}, child);
  unsetenv("PRAVEX_TEST_LOGGER_FILE");
  ASSERT_TRUE(started);
  ASSERT_EQ(WaitForProcess(child, 60000), WaitResult::Ended);
  EXPECT_EQ(child.ExitCode, 0);
  std::string log = TemporaryFolder::ReadFile(file);
  EXPECT_EQ(log.rfind("[MachineInfo]\r\n---< MachineInfo >---\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n---< MachineInfo >---\r\n\r\n[Log]\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": from the child\r\n"), std::string::npos) << log;
}
