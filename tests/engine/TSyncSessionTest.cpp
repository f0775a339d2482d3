// This file tests the session's start-up, its customer check, its status event and its settings
// against the loopback server and real files.
#include "engine/TSyncSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "engine/TSyncConfigINI.h"
#include "engine/TSyncParser.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/system/MessagePump.h"
#include "rtl/Exception.h"
#include "rtl/TMemIniFile.h"
#include "support/QNL_General.h"
#include "tests/engine/SessionTestSupport.h"

using namespace std::chrono_literals;

namespace {

using Startup = SessionTest;

const std::string OneJob = "[JOB_A]\r\nName=App\r\nUPDATEFILE=a,a.exe,\r\n";

TEST_F(Startup, WithoutConfigFileLogsOnlyItsBrackets) {
  CreateSession("");
  FSession->SetConfigFile("");
  FSession->Startup();
  EXPECT_EQ(NewLogMessages(), (std::vector<std::string>{">>> Startup Begin", "<<< Startup End\r\n"}));
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(FSession->Config(), nullptr);
  EXPECT_EQ(FSession->Parser(), nullptr);
  EXPECT_EQ(FSession->Transfer(), nullptr);
  EXPECT_FALSE(FSession->HasOption("_AUTORUN_"));
  EXPECT_EQ(FServer.Requests().size(), 0u);
}

TEST_F(Startup, RunsItsStepsInOrder) {
  StartSession(Configuration("Retries=5\r\n",
                             "[VARIABLES]\r\nQB_USERACTID=C-1\r\n[CustInfo]\r\nLongACTID=C-1\r\n" +
                                 OneJob));
  const std::string temp = FSession->TempDir();
  const std::string configUrl = FServer.Url("/site/config.ini");
  const std::string versionUrl = FServer.Url("/site/versions.ini");
  EXPECT_EQ(NewLogMessages(),
            (std::vector<std::string>{
                ">>> Startup Begin",
                "Configuration file: " + configUrl,
                "File on web (" + configUrl + ") downloaded to " + temp + "PXCONFIG.tmp",
                "Create parser object",
                "Create configuration object",
                "Load general session settings",
                "Create file transfer object",
                "Load variables",
                "\r\n[CustInfo]\r\n---< CustInfo >---",
                "LongACTID=C-1",
                "QB_USERACTID=C-1",
                "---< CustInfo >---\r\n",
                "Load jobs",
                "Version file: " + versionUrl,
                "File on web (" + versionUrl + ") downloaded to " + temp + "PXVER.tmp",
                "<<< Startup End\r\n",
            }));
  ASSERT_EQ(FEvents.size(), 2u);
  EXPECT_EQ(FEvents[0].Kind, skInfo);
  EXPECT_EQ(FEvents[0].Text, "Processing configuration file...");
  EXPECT_EQ(FEvents[1].Kind, skInfo);
  EXPECT_EQ(FEvents[1].Text, "Transferring version file...");

  EXPECT_EQ(TemporaryFolder::ReadFile(temp + "PXVER.tmp"), "[Versions]\r\nApp=2.0\r\n");
  EXPECT_EQ(FSession->Transfer()->Retries(), 5);
  EXPECT_EQ(FSession->Transfer()->LogServer(), FServer.Url("/log/LogServer.asp"));
  EXPECT_EQ(FSession->Parser()->Transfer(), FSession->Transfer());
  EXPECT_EQ(FSession->Parser()->Evaluate("%TempDir%"), temp);
  ASSERT_EQ(FSession->Jobs().Count(), 1);
  EXPECT_EQ(FSession->Jobs()[0], "JOB_A");
  EXPECT_EQ(FSession->Status(), stPending);
  EXPECT_EQ(FSession->Config()->GetCompanyName(), "Test Maker");
}

TEST_F(Startup, ConfigurationVariableTempDirComesFirst) {
  StartSession(Configuration("", "[VARIABLES]\r\nTempDir=/elsewhere/\r\n"));
  EXPECT_EQ(FSession->Parser()->Evaluate("%TempDir%"), "/elsewhere/");
}

TEST_F(Startup, SecondStartupIsRefusedAndChangesNothing) {
  StartSession(Configuration("", OneJob));
  TSyncJob* job = Job("JOB_A");
  TSyncConfigINI* config = FSession->Config();
  FEvents.clear();
  FLinesBefore = LogLines().size();
  FServer.Serve("/site/config.ini", Configuration("", "[JOB_B]\r\nUPDATEFILE=b,b.exe,\r\n"));

  FSession->Startup();

  EXPECT_EQ(NewLogMessages(),
            std::vector<std::string>{"### Startup refused: the session has been started before."});
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(FServer.RequestCount("/site/config.ini"), 1);
  EXPECT_EQ(FSession->Config(), config);
  ASSERT_EQ(FSession->Jobs().Count(), 1);
  EXPECT_EQ(FSession->Jobs().Objects(0), job);
}

TEST_F(Startup, ConfigurationThatCannotBeFetched) {
  CreateSession("");
  FSession->SetConfigFile(FServer.Url("/site/missing.ini"));
  const std::string url = FServer.Url("/site/missing.ini");
  try {
    FSession->Startup();
    FAIL() << "Startup went through";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Error transferring configuration file: " + url);
  }
  ASSERT_EQ(FEvents.size(), 3u);
  EXPECT_EQ(FEvents[0].Text, "Processing configuration file...");
  EXPECT_EQ(FEvents[1].Kind, skError);
  EXPECT_EQ(FEvents[1].Text, "ERROR! Error downloading file: " + url);
  EXPECT_EQ(FEvents[2].Kind, skError);
  EXPECT_EQ(FEvents[2].Text, "Error transferring configuration file: " + url);
  EXPECT_EQ(FSession->Parser(), nullptr);
  EXPECT_EQ(FSession->Config(), nullptr);
  EXPECT_EQ(FSession->Transfer(), nullptr);
  EXPECT_EQ(FSession->Jobs().Count(), 0);
  EXPECT_EQ(LogIndexOf("<<< Startup End\r\n"), -1);
  EXPECT_FALSE(LoggedContaining("File on web"));
  EXPECT_EQ(FSession->Status(), stPending);
}

TEST_F(Startup, VersionFileThatCannotBeFetched) {
  CreateSession(Configuration("", OneJob));
  FServer.Fail("/site/versions.ini", 404);
  const std::string url = FServer.Url("/site/versions.ini");
  EXPECT_THROW(FSession->Startup(), Exception);
  EXPECT_EQ(SessionKinds(), (std::vector<int>{skInfo, skInfo, skError, skError}));
  EXPECT_EQ(FEvents[2].Text, "ERROR! Error downloading file: " + url);
  EXPECT_EQ(FEvents[3].Text, "Error transferring version file: " + url);
  EXPECT_EQ(FSession->Jobs().Count(), 1);  // everything else is loaded
  EXPECT_FALSE(PathExists(FSession->TempDir() + "PXVER.tmp"));
}

TEST_F(Startup, StaleCopiesAreDeletedBeforeTheFetch) {
  CreateSession(Configuration("", OneJob));
  FServer.Fail("/site/versions.ini", 404);
  const std::string oldCopy = FSession->TempDir() + "PXVER.tmp";
  std::ofstream(oldCopy) << "from an earlier session";
  EXPECT_THROW(FSession->Startup(), Exception);
  EXPECT_FALSE(PathExists(oldCopy));
}

TEST_F(Startup, EmptyVersionFileFetchesNothing) {
  StartSession(Configuration("VersionFile=\r\n", OneJob));
  EXPECT_EQ(SessionKinds(), std::vector<int>{skInfo});
  EXPECT_FALSE(LoggedContaining("Version file:"));
  EXPECT_EQ(FServer.RequestCount("/site/versions.ini"), 0);
  EXPECT_FALSE(PathExists(FSession->TempDir() + "PXVER.tmp"));
}

TEST_F(Startup, FailuresLeaveWhatWasCreated) {
  struct Case {
    const char* Name;
    std::string Rest;
    const char* Message;
    bool LogServerSet;
    bool TempDirAdded;
  } const cases[] = {
      {"VariablesRejected", "[VARIABLES]\r\nA=1\r\na=2\r\n" + OneJob,
       "Variable duplication not allowed: A", false, false},
      {"CustomerIdFails", "[VARIABLES]\r\nQB_USERACTID=[Uppercase(a,b)]\r\n" + OneJob, nullptr,
       true, true},
      {"JobFormulaFails", "[JOB_A]\r\nDEPENDENT=kid\r\n[kid]\r\nName=%Nope%\r\nUPDATEFILE=k,k,\r\n",
       "Variable not assigned: Nope", true, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    FSession.reset();
    FEvents.clear();
    CreateSession(Configuration("", test.Rest));
    try {
      FSession->Startup();
      ADD_FAILURE() << "Startup went through";
    } catch (const std::exception& error) {
      if (test.Message) {
        EXPECT_STREQ(error.what(), test.Message);
      }
    }
    EXPECT_NE(FSession->Parser(), nullptr);
    EXPECT_NE(FSession->Config(), nullptr);
    EXPECT_NE(FSession->Transfer(), nullptr);
    EXPECT_EQ(FSession->Transfer()->LogServer().empty(), !test.LogServerSet);
    EXPECT_EQ(IndexOfVariable(FSession->Parser()->Variables(), "TempDir") >= 0, test.TempDirAdded);
    EXPECT_EQ(FSession->Jobs().Count(), 0);
    EXPECT_EQ(SessionKinds(), std::vector<int>{skInfo});
  }
}

// Sections L1 to Llevels, each naming the next level twice, the last one with an update file.
std::string Chain(int levels, bool twice) {
  std::string text = "[JOB_Top]\r\nName=Top\r\nDEPENDENT1=L1\r\n";
  for (int level = 1; level < levels; ++level) {
    const std::string next = "L" + std::to_string(level + 1);
    text += "[L" + std::to_string(level) + "]\r\nName=L\r\nDEPENDENT1=" + next + "\r\n";
    if (twice) text += "DEPENDENT2=" + next + "\r\n";
  }
  return text + "[L" + std::to_string(levels) + "]\r\nName=Leaf\r\nUPDATEFILE=f,f.exe,\r\n";
}

long PeakMemoryKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(Startup, JobBoundsEndTheLoad) {
  struct BoundCase {
    std::string Configuration;
    std::string Failure;
  };
  const BoundCase cases[] = {
      // One job per path: 2^22 jobs asked for by a couple of kilobytes.
      {Chain(22, true), "Load jobs failed: the job sections make more than " +
                            std::to_string(MaxLoadedJobs) + " jobs (one for each DEPENDENT path)."},
      {Chain(MaxJobDepth + 5, false),
       "Load jobs failed: dependent jobs nest deeper than " + std::to_string(MaxJobDepth) +
           " levels at section L" + std::to_string(MaxJobDepth) + "."},
  };
  for (const BoundCase& entry : cases) {
    SCOPED_TRACE(entry.Failure);
    const long peakBefore = PeakMemoryKilobytes();
    const auto began = std::chrono::steady_clock::now();
    CreateSession(Configuration("", entry.Configuration));
    try {
      FSession->Startup();
      ADD_FAILURE() << "Startup went through";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), entry.Failure);
    }
    EXPECT_EQ(CountLogged("### " + entry.Failure), 1);
    EXPECT_EQ(LogIndexOf("<<< Startup End\r\n"), -1);
    EXPECT_EQ(FSession->Jobs().Count(), 0) << "the one top-level job never completed";
    EXPECT_EQ(FSession->Status(), stPending);
    FSession.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
    EXPECT_LT(PeakMemoryKilobytes() - peakBefore, 1024L * 1024) << "under 1 GiB more";
  }
}

TEST_F(Startup, DefaultLogServerNeedsItsVariables) {
  CreateSession(
      "[GENERAL]\r\nVersionFile=\r\n[VARIABLES]\r\nX=1\r\n" + OneJob);
  try {
    FSession->Startup();
    FAIL() << "Startup went through";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Variable not assigned: FTPrsHost");
  }
  EXPECT_GE(IndexOfVariable(FSession->Parser()->Variables(), "TempDir"), 0);
  EXPECT_EQ(FSession->Transfer()->LogServer(), "");
}

// The customer check and the copied block, for the cases that differ only in their data.
TEST_F(Startup, CustomerCheck) {
  struct Case {
    const char* Name;
    const char* Variables;
    const char* CustInfo;  // nullptr: no section
    std::vector<std::string> Block;
    bool Mismatch;
  } const cases[] = {
      {"NoSection", "QB_USERACTID=C-7\r\n", nullptr, {"QB_USERACTID=C-7"}, false},
      {"SameId", "QB_USERACTID=C-7\r\n", "LongACTID=C-7\r\n", {"LongACTID=C-7", "QB_USERACTID=C-7"},
       false},
      {"SameIdOtherCase", "QB_USERACTID=c-7x\r\n", "LongACTID=C-7X\r\n",
       {"LongACTID=C-7X", "QB_USERACTID=c-7x"}, false},
      {"OtherId", "QB_USERACTID=C-7\r\n", "LongACTID=C-8\r\n", {"LongACTID=C-8", "QB_USERACTID=C-7"},
       true},
      {"EmptyExpectedId", "QB_USERACTID=C-7\r\n", "LongACTID=\r\n", {"LongACTID=", "QB_USERACTID=C-7"},
       true},
      {"IdUndefined", "X=1\r\n", "LongACTID=C-8\r\n", {"LongACTID=C-8", "QB_USERACTID="}, false},
      {"IdFromFormula", "Who=c-9\r\nQB_USERACTID=[Uppercase(%Who%)]\r\n", "LongACTID=C-9\r\n",
       {"LongACTID=C-9", "QB_USERACTID=C-9"}, false},
      // The file's own key is replaced (its last line) in the copy that is read, not elsewhere.
      {"KeyInFileReplaced", "QB_USERACTID=C-7\r\n",
       "QB_USERACTID=first\r\nLongACTID=C-7\r\nQB_USERACTID=old\r\nExtra=x\r\n",
       {"QB_USERACTID=first", "LongACTID=C-7", "QB_USERACTID=C-7", "Extra=x"}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    FSession.reset();
    FLinesBefore = LogLines().size();
    std::string rest = std::string("[VARIABLES]\r\n") + test.Variables;
    if (test.CustInfo) rest += std::string("[CustInfo]\r\n") + test.CustInfo;
    StartSession(Configuration("", rest + OneJob));

    std::vector<std::string> expected = {"\r\n[CustInfo]\r\n---< CustInfo >---"};
    expected.insert(expected.end(), test.Block.begin(), test.Block.end());
    expected.push_back("---< CustInfo >---\r\n");
    const std::vector<std::string> messages = NewLogMessages();
    const int start = LogIndexOf(expected.front());
    ASSERT_GE(start, 0);
    const std::vector<std::string> block(messages.begin() + start,
                                         messages.begin() + start + expected.size());
    EXPECT_EQ(block, expected);
    EXPECT_EQ(CountLogged("### ID's not same."), test.Mismatch ? 1 : 0);
    EXPECT_EQ(FSession->Status(), test.Mismatch ? stFailed : stPending);
    // The configuration's own reading keeps the file's lines.
    if (test.CustInfo && std::string(test.Name) == "KeyInFileReplaced") {
      EXPECT_EQ(FSession->Config()->IniFile().ReadString("CustInfo", "QB_USERACTID", ""), "old");
      EXPECT_TRUE(Contains(TemporaryFolder::ReadFile(FSession->TempDir() + "PXCONFIG.tmp"),
                           "QB_USERACTID=old"));
    }
  }
}

TEST_F(Startup, FetchFileReportsOnlyItsFailure) {
  CreateSession("");
  FServer.Serve("/x.txt", "x");
  const std::string target = FSession->TempDir() + "x.txt";
  EXPECT_TRUE(FSession->FetchFile(FServer.Url("/x.txt"), target));
  EXPECT_EQ(CountLogged("File on web (" + FServer.Url("/x.txt") + ") downloaded to " + target), 1);
  EXPECT_TRUE(FEvents.empty());
  FLinesBefore = LogLines().size();
  EXPECT_FALSE(FSession->FetchFile(FServer.Url("/none"), target));
  EXPECT_TRUE(NewLogMessages().empty());
  ASSERT_EQ(FEvents.size(), 1u);
  EXPECT_EQ(FEvents[0].Kind, skError);
  EXPECT_EQ(FEvents[0].Text, "ERROR! Error downloading file: " + FServer.Url("/none"));
  EXPECT_EQ(FServer.RequestCount("/none"), 1);  // one attempt, no retries
}

using Settings = SessionTest;

TEST_F(Settings, StatusStaysFailedOnceFailed) {
  CreateSession("");
  const std::pair<TSessionStatus, TSessionStatus> steps[] = {
      {stSucceeded, stSucceeded}, {stPending, stPending}, {stSucceeded, stSucceeded},
      {stFailed, stFailed},       {stSucceeded, stFailed}, {stPending, stFailed},
  };
  EXPECT_EQ(FSession->Status(), stPending);
  for (const auto& [value, result] : steps) {
    FSession->SetStatus(value);
    EXPECT_EQ(FSession->Status(), result);
  }
  EXPECT_STREQ(StatusPrefix[stPending], "ERR_");
  EXPECT_STREQ(StatusPrefix[stSucceeded], "OK_");
  EXPECT_STREQ(StatusPrefix[stFailed], "ERR_");
}

TEST_F(Settings, CancelFlagAndManualMode) {
  CreateSession("");
  EXPECT_FALSE(FSession->Cancelled());
  EXPECT_FALSE(FSession->ManualMode());
  FSession->SetCancelled(true);
  FSession->SetCancelled(true);
  FSession->SetCancelled(false);
  EXPECT_FALSE(FSession->Cancelled());
  EXPECT_EQ(NewLogMessages(),
            (std::vector<std::string>{"### Process cancelled.", "### Process cancelled."}));
  FSession->SetManualMode(true);
  EXPECT_TRUE(FSession->ManualMode());
}

TEST_F(Settings, HandlerThatSetsCancelSetsTheSessionFlagSilently) {
  FOnEvent = [](RecordedEvent&, bool& cancel) { cancel = true; };
  CreateSession(Configuration("", OneJob));
  // The flag set at "Processing configuration file..." ends the fetch that follows.
  EXPECT_THROW(FSession->Startup(), Exception);
  EXPECT_TRUE(FSession->Cancelled());
  EXPECT_EQ(CountLogged("### Process cancelled."), 0);
}

TEST_F(Settings, HasOptionIsASubstringTestWithoutCase) {
  CreateSession(Configuration("Options=[Uppercase(x)] _AutoRun_ and _genericlogoff_\r\n", ""));
  EXPECT_FALSE(FSession->HasOption("_AUTORUN_"));  // before Startup
  FSession->Startup();
  const std::pair<const char*, bool> cases[] = {
      {"_AUTORUN_", true}, {"_autorun_", true}, {"_GENERICLOGOFF_", true}, {"RUN", true},
      {"X _AUTO", true},   {"", false},         {"_LOGUPLOADOFF_", false},
  };
  for (const auto& [word, found] : cases) EXPECT_EQ(FSession->HasOption(word), found) << word;
}

TEST_F(Settings, HasOptionEvaluatesTheOptionsForEveryWord) {
  CreateSession(Configuration("Options=%Missing%\r\n", ""));
  FSession->Startup();
  for (const char* word : {"_AUTORUN_", ""})
    EXPECT_THROW(
        try { FSession->HasOption(word); } catch (const std::exception& error) {
          EXPECT_STREQ(error.what(), "Variable not assigned: Missing");
          throw;
        },
        std::exception)
        << word;
}

TEST_F(Settings, WithoutHandlerTheSessionWorksTheSame) {
  CreateSession(Configuration("", OneJob));
  FSession->SetOnStatus(nullptr);
  FSession->Startup();
  FSession->ListJobs();
  FSession->JobsValidate();
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(FSession->Jobs().Count(), 1);
  EXPECT_EQ(CountLogged("<<< JobsValidate End\r\n"), 1);
}

TEST_F(Settings, ClientIdIsTheNetworkIdentity) {
  CreateSession("");
  EXPECT_EQ(FSession->GetClientID(), GetNetworkID());
  EXPECT_EQ(Logger->FileName(), FSession->TempDir() + "PXLOG.tmp");
}

}  // namespace

namespace {

using StartupFetch = SessionTest;

// The configuration and version fetches pump the message queue while the server is silent, and
// a cancel asked for meanwhile ends them within a moment.
TEST_F(StartupFetch, SilentServerKeepsThePumpRunningAndACancelEndsTheFetch) {
  for (const char* silent : {"/site/config.ini", "/site/versions.ini"}) {
    SCOPED_TRACE(silent);
    CreateSession(Configuration("", OneJob));
    FServer.ServeStalled(silent, 30s, "late");
    int pumped = 0;
    const auto start = std::chrono::steady_clock::now();
    SetProcessMessagesHook([&] {
      ++pumped;
      if (std::chrono::steady_clock::now() - start > 500ms) FSession->SetCancelled(true);
    });
    EXPECT_THROW(FSession->Startup(), Exception);
    SetProcessMessagesHook({});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_GE(pumped, 5);
    EXPECT_EQ(FEvents.back().Kind, skError);
    FEvents.clear();
  }
}

// An answer above the bound fails its fetch with a log line that says why, and leaves no file;
// with and without an announced length.
TEST_F(StartupFetch, AnswerAboveTheSizeBoundFailsTheFetch) {
  const std::string huge(TSyncSession::MaxStartupFileSize + 1, ';');
  struct Case {
    const char* Name;
    const char* Path;
    bool Chunked;
    const char* Error;
    const char* File;
  };
  for (const Case& test :
       {Case{"configuration", "/site/config.ini", false, "Error transferring configuration file: ",
             "PXCONFIG.tmp"},
        Case{"version file without a length", "/site/versions.ini", true,
             "Error transferring version file: ", "PXVER.tmp"}}) {
    SCOPED_TRACE(test.Name);
    CreateSession(Configuration("", OneJob));
    FServer.Answer(test.Path, {.Body = huge, .Chunked = test.Chunked});
    const std::string url = FServer.Url(test.Path);
    try {
      FSession->Startup();
      ADD_FAILURE() << "Startup went through";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), test.Error + url);
    }
    EXPECT_TRUE(LoggedContaining("### File larger than 16777216 bytes: " + url));
    EXPECT_FALSE(PathExists(FSession->TempDir() + test.File));
    for (const auto& entry : std::filesystem::directory_iterator(FSession->TempDir()))
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
          << entry.path() << " was left behind";
  }
}

TEST_F(StartupFetch, FilesOfANormalSessionStayAfterIt) {
  StartSession(Configuration("", OneJob));
  const std::string temp = FSession->TempDir();
  FSession.reset();
  EXPECT_TRUE(PathExists(temp + "PXCONFIG.tmp"));
  EXPECT_TRUE(PathExists(temp + "PXVER.tmp"));
}

}  // namespace
