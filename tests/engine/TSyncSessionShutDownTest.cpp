// This file tests the session's end: the shutdown, the cleanup of the temporary files and the log
// upload with its names, destinations, options and second attempt, against the loopback server.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "engine/TSyncTransferHTTP.h"
#include "engine/TSyncSessionText.h"
#include "support/QNL_General.h"
#include "tests/engine/SessionTestSupport.h"

namespace {

// One posted envelope, taken apart.
struct Envelope {
  std::string SourceFile;
  std::string DestinationFile;
  std::string DestinationPath;
  std::string Contents;
};

std::string Element(const std::string& body, const std::string& open, const std::string& close) {
  const std::size_t start = body.find(open);
  if (start == std::string::npos) return "<missing>";
  const std::size_t end = body.find(close, start + open.size());
  if (end == std::string::npos) return "<missing>";
  return body.substr(start + open.size(), end - start - open.size());
}

Envelope Parse(const std::string& body) {
  return {Element(body, "<SourceFile>", "</SourceFile>"),
          Element(body, "<DestinationFile>", "</DestinationFile>"),
          Element(body, "<DestinationPath>", "</DestinationPath>"),
          Element(body, "<FileContents><![CDATA[", "]]></FileContents>")};
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The upload name: prefix, the client identity, "-", yyyymmdd-hhmmsszzz and ".txt".
bool IsUploadName(const std::string& name, const std::string& prefix) {
  const std::string id = GetNetworkID();
  if (!name.starts_with(prefix + id + "-")) return false;
  return std::regex_match(name.substr(prefix.size() + id.size()),
                          std::regex("-[0-9]{8}-[0-9]{9}\\.txt"));
}

const std::string LastEntry = "*** Last entry before uploading above log file.";
const std::string SecondLastEntry = "*** Last entry before second attempt uploading above log file.";

class ShutDown : public SessionTest {
protected:
  std::vector<Envelope> Posted() const {
    std::vector<Envelope> envelopes;
    for (const HttpTestRequest& request : FServer.Requests("/log/LogServer.asp"))
      if (request.Method == "POST") envelopes.push_back(Parse(request.Body));
    return envelopes;
  }

  std::string Config(const std::string& general, const std::string& variables) const {
    return Configuration(general, "[VARIABLES]\r\n" + variables +
                                      "[JOB_A]\r\nName=Alpha\r\nUPDATEFILE=a,a.sh,\r\n");
  }
};

TEST_F(ShutDown, SessionNeverStartedPostsNothingAndStillCleansUp) {
  CreateSession("");
  const std::string temp = FSession->TempDir();
  std::ofstream(temp + "QNLold.tmp") << "left by an earlier session";
  std::ofstream(temp + "QNL1.bmp") << "logo";
  std::ofstream(temp + "PXCONFIG.tmp") << "kept";
  FSession->Destroy();
  EXPECT_EQ(NewLogMessages(), (std::vector<std::string>{
                                  ">>> Destroy Begin", ">>> ShutDown Begin",
                                  "Delete temp files " + temp + "QNL*.*", "SessionStatus=ERR_",
                                  ">>> UploadLogFile Begin", "<<< UploadLogFile End\r\n",
                                  "<<< ShutDown End\r\n", "BYE!", "<<< Destroy End", ""}));
  EXPECT_FALSE(PathExists(temp + "QNLold.tmp"));
  EXPECT_FALSE(PathExists(temp + "QNL1.bmp"));
  EXPECT_TRUE(PathExists(temp + "PXCONFIG.tmp"));
  EXPECT_TRUE(Posted().empty());
  FLinesBefore = LogLines().size();
  FSession->Destroy();  // runs once
  EXPECT_TRUE(NewLogMessages().empty());
}

TEST_F(ShutDown, StartedSessionFreesEverythingAndKeepsItsFixedFiles) {
  FServer.Serve("/updates/a.sh", "downloaded");
  StartSession(Config("", ""));
  SelectAll();
  FSession->JobsTransfer();
  const std::string downloaded = Job("JOB_A")->GetUpdateFile(0)->GetLocalPath();
  ASSERT_TRUE(PathExists(downloaded));
  const std::string temp = FSession->TempDir();
  FSession->Destroy();
  EXPECT_FALSE(PathExists(downloaded));
  EXPECT_TRUE(PathExists(temp + "PXCONFIG.tmp"));
  EXPECT_TRUE(PathExists(temp + "PXVER.tmp"));
  EXPECT_TRUE(PathExists(temp + "PXLOG.tmp"));
  EXPECT_EQ(FSession->Config(), nullptr);
  EXPECT_EQ(FSession->Parser(), nullptr);
  EXPECT_EQ(FSession->Transfer(), nullptr);
  EXPECT_EQ(FSession->Jobs().Count(), 0);
  EXPECT_FALSE(FSession->HasOption("_AUTORUN_"));
  EXPECT_EQ(NewLogMessages().back(), "");
  EXPECT_GT(LogIndexOf("<<< ShutDown End\r\n"), LogIndexOf(LastEntry));
}

TEST_F(ShutDown, IniLookupsReachTheLogBeforeTheCleanup) {
  FFolder.WriteFile("app.ini", "[App]\r\nVersion=3.1\r\n");
  StartSession(Config("CompanyName=[GetIniValue(" + (FFolder / "app.ini") + ",App,Version,)]\r\n",
                      ""));
  EXPECT_EQ(FSession->Config()->GetCompanyName(), "3.1");
  FSession->Destroy();
  const int lookup = LogIndexOf("GetIniValue " + (FFolder / "app.ini") + ",App,Version, ==> 3.1");
  EXPECT_GT(lookup, LogIndexOf(">>> ShutDown Begin"));
  EXPECT_LT(lookup, LogIndexOf("Delete temp files " + FSession->TempDir() + "QNL*.*"));
}

// Which uploads go where under which name, for the cases that differ only in their settings.
TEST_F(ShutDown, UploadNamesAndDestinations) {
  struct Upload {
    const char* Path;
    const char* Prefix;  // before the client identity
  };
  struct Case {
    const char* Name;
    std::string General;
    std::string Variables;
    TSessionStatus Status;
    std::vector<Upload> Uploads;
  } const cases[] = {
      {"GenericOnly", "", "", stPending, {{"logs/generic", "ERR_NoSuite_"}}},
      {"Succeeded", "", "", stSucceeded, {{"logs/generic", "OK_NoSuite_"}}},
      {"Failed", "", "", stFailed, {{"logs/generic", "ERR_NoSuite_"}}},
      {"CustomerSpecific", "", "SpecificLogPath=logs/customers\r\nQB_USERACTID=C-42\r\n",
       stSucceeded, {{"logs/generic", "OK_"}, {"logs/customers/C-42", "OK_"}}},
      {"CustomerSpecificWithoutGenericCopy", "Options=_GenericLogOff_\r\n",
       "SpecificLogPath=logs/customers\r\nQB_USERACTID=C-42\r\n", stPending,
       {{"logs/customers/C-42", "ERR_"}}},
      {"CustomerIdUndefined", "", "SpecificLogPath=logs/customers\r\n", stSucceeded,
       {{"logs/generic", "OK_NoSuite_"}}},
      {"CustomerIdEmpty", "", "SpecificLogPath=logs/customers\r\nQB_USERACTID=\r\n", stSucceeded,
       {{"logs/generic", "OK_NoSuite_"}}},
      {"SpecificPathEmpty", "", "SpecificLogPath=\r\nQB_USERACTID=C-42\r\n", stSucceeded,
       {{"logs/generic", "OK_NoSuite_"}}},
      {"SpecificPathUndefined", "", "QB_USERACTID=C-42\r\n", stPending,
       {{"logs/generic", "ERR_NoSuite_"}}},
      {"UploadSwitchedOff", "Options=_LOGUPLOADOFF_\r\n", "", stSucceeded, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    FServer.AcceptPosts("/log/LogServer.asp");
    const std::size_t postsBefore = FServer.Requests("/log/LogServer.asp").size();
    StartSession(Config(test.General, test.Variables));
    FSession->SetStatus(test.Status);
    FLinesBefore = LogLines().size();
    FSession->Destroy();

    std::vector<Envelope> posted = Posted();
    posted.erase(posted.begin(), posted.begin() + postsBefore);
    ASSERT_EQ(posted.size(), test.Uploads.size());
    for (std::size_t index = 0; index < posted.size(); ++index) {
      EXPECT_EQ(posted[index].DestinationPath, test.Uploads[index].Path);
      EXPECT_TRUE(IsUploadName(posted[index].DestinationFile, test.Uploads[index].Prefix))
          << posted[index].DestinationFile;
      EXPECT_EQ(posted[index].SourceFile, FSession->TempDir() + "PXLOG.tmp");
      EXPECT_EQ(posted[index].DestinationFile, posted[0].DestinationFile);
    }
    EXPECT_EQ(CountLogged(std::string("SessionStatus=") + StatusPrefix[test.Status]), 1);
    if (posted.empty()) {
      EXPECT_EQ(LogIndexOf(">>> UploadLogFile Begin"), -1);
      EXPECT_EQ(LogIndexOf("<<< UploadLogFile End\r\n"), -1);
      continue;
    }
    // The main upload carries the log up to its marker line; a generic copy before it less.
    const Envelope& main = posted.back();
    EXPECT_TRUE(EndsWith(main.Contents, LastEntry + "_CRLF_")) << main.Contents.substr(
        main.Contents.size() > 200 ? main.Contents.size() - 200 : 0);
    EXPECT_EQ(main.Contents.find("\r\n"), std::string::npos);
    EXPECT_EQ(CountLogged(FSession->TempDir() + "PXLOG.tmp -> " + main.DestinationPath), 1);
    if (posted.size() == 2) {
      // The log only grows, so the generic copy is the beginning of the main upload.
      EXPECT_LT(posted[0].Contents.size(), main.Contents.size());
      EXPECT_TRUE(main.Contents.starts_with(posted[0].Contents));
      EXPECT_TRUE(Contains(posted[0].Contents.substr(posted[0].Contents.rfind("SessionStatus=")),
                           ">>> UploadLogFile Begin"));
      EXPECT_TRUE(Contains(main.Contents.substr(posted[0].Contents.size()), LastEntry));
    }
    EXPECT_EQ(FSession->Status(), test.Status);
    EXPECT_EQ(CountLogged("<<< UploadLogFile End\r\n"), 1);
    FSession.reset();
  }
}

TEST_F(ShutDown, ServerAnswerOtherThan200IsNoError) {
  FServer.AcceptPosts("/log/LogServer.asp", 500);
  StartSession(Config("", ""));
  FSession->SetStatus(stSucceeded);
  FSession->Destroy();
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_EQ(FSession->Status(), stSucceeded);
  EXPECT_EQ(LogIndexOf(SecondLastEntry), -1);
  EXPECT_TRUE(LoggedContaining("Log transfer failed with status 500"));
  EXPECT_EQ(CountLogged("<<< Destroy End"), 1);
}

TEST_F(ShutDown, UnreachableLogServerEndsTheShutdownWithItsError) {
  StartSession(Config("LogServer=http://127.0.0.1:1/LogServer.asp\r\n", ""));
  FSession->SetStatus(stSucceeded);
  EXPECT_THROW(FSession->Destroy(), std::exception);
  EXPECT_EQ(FSession->Status(), stFailed);
  EXPECT_EQ(LogIndexOf(SecondLastEntry), -1);
  EXPECT_EQ(LogIndexOf("<<< UploadLogFile End\r\n"), -1);
  EXPECT_EQ(LogIndexOf("<<< ShutDown End\r\n"), -1);
  EXPECT_EQ(LogIndexOf("BYE!"), -1);
  FSession.reset();  // what the failed shutdown left is released here
}

// A log server that answers "cannot find the file": one second attempt under the "ERR_" name, to
// the generic path. The status handler points the transfer object at the loopback server once
// the first attempt has failed, so that the second attempt can be seen arriving.
TEST_F(ShutDown, CannotFindTheFileMakesOneSecondAttempt) {
  struct Case {
    const char* Name;
    std::string Variables;
    TSessionStatus Status;
    const char* SecondPrefix;
  } const cases[] = {
      {"Succeeded", "", stSucceeded, "ERR_OK_NoSuite_"},
      {"Pending", "", stPending, "ERR_ERR_NoSuite_"},
      {"CustomerSpecificWithoutGenericCopy",
       "SpecificLogPath=logs/customers\r\nQB_USERACTID=C-42\r\n", stSucceeded, "ERR_OK_"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    const std::size_t postsBefore = Posted().size();
    const std::string general =
        "LogServer=file:///nonexistent-pravex-folder/LogServer.asp\r\n" +
        std::string(test.Variables.empty() ? "" : "Options=_GENERICLOGOFF_\r\n");
    StartSession(Config(general, test.Variables));
    FSession->SetStatus(test.Status);
    FLinesBefore = LogLines().size();
    FOnEvent = [this](RecordedEvent& event, bool&) {
      if (event.Kind == skDisconnected && FSession->Transfer())
        FSession->Transfer()->SetLogServer(FServer.Url("/log/LogServer.asp"));
    };
    FSession->Destroy();
    FOnEvent = nullptr;

    std::vector<Envelope> posted = Posted();
    posted.erase(posted.begin(), posted.begin() + postsBefore);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].DestinationPath, "logs/generic");
    EXPECT_TRUE(IsUploadName(posted[0].DestinationFile, test.SecondPrefix))
        << posted[0].DestinationFile;
    EXPECT_TRUE(EndsWith(posted[0].Contents, SecondLastEntry + "_CRLF_"));
    EXPECT_EQ(FSession->Status(), stFailed);
    EXPECT_EQ(CountLogged(FSession->TempDir() + "PXLOG.tmp -> logs/generic/" +
                          posted[0].DestinationFile + " via " + FServer.Host()),
              1);
    EXPECT_LT(LogIndexOf(LastEntry), LogIndexOf(SecondLastEntry));
    EXPECT_EQ(CountLogged("<<< ShutDown End\r\n"), 1);
    FSession.reset();
  }
}

TEST_F(ShutDown, SecondAttemptThatFailsToo) {
  StartSession(Config("LogServer=file:///nonexistent-pravex-folder/LogServer.asp\r\n", ""));
  try {
    FSession->Destroy();
    FAIL() << "the shutdown went through";
  } catch (const std::exception& error) {
    EXPECT_TRUE(ContainsText(error.what(), "CANNOT FIND THE FILE")) << error.what();
  }
  EXPECT_EQ(CountLogged(SecondLastEntry), 1);
  EXPECT_EQ(LogIndexOf("<<< ShutDown End\r\n"), -1);
  EXPECT_EQ(FSession->Status(), stFailed);
}

}  // namespace
