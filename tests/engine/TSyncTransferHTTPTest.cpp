// This file tests TSyncTransferHTTP against the loopback HTTP server and real files.
#include "engine/TSyncTransferHTTP.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/MessagePump.h"
#include "rtl/Exception.h"
#include "support/QNL_LoggerObj.h"
#include "tests/engine/RecordedRun.h"
#include "tests/engine/XmlEnvelopeReader.h"
#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

// Runs one transfer object through real downloads and uploads and checks all that a caller can
// observe: the return value or exception, the status events, the added log lines, the requests the
// server counted and the file left on disk. The fixture records events through the status callback
// and lends the transfer a cancel flag, so a test can steer a running call from inside a handler.
// A test first prepares the server's answer, then sets retries, log server or limits and the
// parameters, and only then starts the transfer. Downloads signal failure by an exception after
// the last attempt, while an upload can also return false.
struct Event {
  TSyncStatusKind Kind;
  std::string Text;
  std::int32_t Value1;
  std::int32_t Value2;
};

// A transfer object wired to a recorder of its events and to a cancel flag, as the session
// wires it, and the log lines it adds.
class TransferTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(nullptr, Logger) << "the process-wide logger must exist";
    // The first line logged into an empty log brings the machine-information block with it;
    // log one here so that a test sees only its own lines.
    Logger->Log(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Counted after the test's name is logged, so this index points at the first line the test
    // itself causes. Counted earlier, the name would turn up in NewLogMessages and break the
    // checks for an empty or exact log.
    FLinesBefore = LogLines().size();
    // The transfer gets the address, not the value, so a test that sets FCancelled while a call is
    // running is noticed by that call.
    FTransfer.SetCancelFlag(&FCancelled);
    FTransfer.SetOnStatus([this](TSyncStatusKind kind, const std::string& text,
                                 std::int32_t value1, std::int32_t value2) {
      // The event is stored before the hook runs, so it stays in FEvents even when the hook
      // throws, as in HandlerErrorFailsTheAttempt.
      FEvents.push_back({kind, text, value1, value2});
      if (FOnEvent) FOnEvent(FEvents.back());
    });
  }

  static std::vector<std::string> LogLines() { return LoggedLines(); }
  // The messages logged since the test began, without their time stamps.
  std::vector<std::string> NewLogMessages() const {
    std::vector<std::string> all = LogLines(), messages;
    for (std::size_t i = FLinesBefore; i < all.size(); ++i) {
      // Cuts at the first ": " only, so a message that holds the mark itself, such as "### Error:
      // handler failed", keeps it once the stamp is gone. A line without the mark is kept whole.
      std::size_t separator = all[i].find(": ");
      messages.push_back(separator == std::string::npos ? all[i] : all[i].substr(separator + 2));
    }
    return messages;
  }
  std::vector<int> Kinds() const { return KindsOf(FEvents); }
  // How many progress events a body raises depends on how it arrives, so a run of them is folded
  // into one before comparing. Tests that fix the exact number of reports use Kinds instead.
  std::vector<int> KindsFolded() const { return FoldProgressRuns(Kinds()); }
  // Passes all five entries each time, so nothing from an earlier call in the same test survives;
  // a size left out goes in as an empty text, which counts as 0.
  void Params(const std::string& path, const std::string& source, const std::string& destination,
              const std::string& size = "") {
    FTransfer.SetParams({FServer.Host(), path, source, destination, size});
  }

  HttpTestServer FServer;
  TemporaryFolder FFolder;
  TSyncTransferHTTP FTransfer;
  bool FCancelled = false;
  std::vector<Event> FEvents;
  // Empty unless a test sets it. It runs inside the transfer's own callback, so it can set the
  // cancel flag or throw in the middle of a download.
  std::function<void(const Event&)> FOnEvent;
  std::size_t FLinesBefore = 0;
};

// Makes a repeatable body in which a block that is lost, doubled or swapped shows up. With i * 7
// alone the bytes would repeat every 256; the i / 251 term shifts them, so byte 0 is 0, byte 256
// is 1 and byte 65536 is 5.
std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

}  // namespace

TEST_F(TransferTest, SetParamsStoresThePresentEntries) {
  FTransfer.SetParams({"host", "path", "source", "destination", "1234"});
  EXPECT_EQ("host", FTransfer.Host());
  EXPECT_EQ("path", FTransfer.Path());
  EXPECT_EQ("source", FTransfer.Source());
  EXPECT_EQ("destination", FTransfer.Destination());
  EXPECT_EQ(1234, FTransfer.Size());

  // A short list replaces only the entries it has. The empty second entry is present, so it clears
  // Path, whereas the destination and size of the first call remain.
  FTransfer.SetParams({"other", "", "s2"});
  EXPECT_EQ("other", FTransfer.Host());
  EXPECT_EQ("", FTransfer.Path());
  EXPECT_EQ("s2", FTransfer.Source());
  EXPECT_EQ("destination", FTransfer.Destination()) << "an entry beyond the list stays";
  EXPECT_EQ(1234, FTransfer.Size());

  FTransfer.SetParams({"h", "p", "s", "d", ""});
  EXPECT_EQ(0, FTransfer.Size()) << "an empty size counts as 0";
}

TEST_F(TransferTest, SetParamsRefusesASizeThatIsNoNumber) {
  // The three texts fail for different reasons: digits followed by letters, no digits at all, and
  // digits only but above 2147483647, the largest 32-bit value. None may be read in part, so
  // "12kB" must not become 12.
  for (const char* size : {"12kB", "abc", "99999999999"}) {
    SCOPED_TRACE(size);
    try {
      FTransfer.SetParams({"h", "p", "s", "d", size});
      ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
      EXPECT_EQ(std::string("'") + size + "' is not a valid integer value", error.Message());
      EXPECT_EQ("EConvertError", error.ClassName());
    }
  }
}

TEST_F(TransferTest, DownloadReportsConnectedProgressDisconnected) {
  // 3 * 1024 * 1024 is 3145728, the size also passed as text below, so the announced total and the
  // real length agree.
  const std::string body = Bytes(3 * 1024 * 1024);
  FServer.Serve("/site/updates/setup.exe", body);
  std::string target = FFolder / "QNL1.tmp";
  Params("site/updates", "setup.exe", target, "3145728");

  EXPECT_TRUE(FTransfer.DownloadFile());
  EXPECT_EQ(body, TemporaryFolder::ReadFile(target));
  EXPECT_EQ((std::vector<int>{skConnected, skProgress, skDisconnected}), KindsFolded());
  EXPECT_EQ("Connected", FEvents.front().Text);
  EXPECT_EQ("Disconnected", FEvents.back().Text);
  // The last event is the disconnect, so the one before it is the final progress report, where the
  // bytes received must have reached the total.
  const Event& last = FEvents[FEvents.size() - 2];
  EXPECT_EQ("Active", last.Text);
  EXPECT_EQ(static_cast<std::int32_t>(body.size()), last.Value1);
  EXPECT_EQ(static_cast<std::int32_t>(body.size()), last.Value2);
  for (const Event& event : FEvents)
    if (event.Kind == skProgress) {
      EXPECT_EQ(static_cast<std::int32_t>(body.size()), event.Value2);
    }
  EXPECT_TRUE(NewLogMessages().empty()) << "nothing is logged on success";
}

TEST_F(TransferTest, DestinationRule) {
  FServer.Serve("/p/setup.exe", "setup");
  FServer.Serve("/p/setup", "no extension");
  struct Case {
    const char* Name;
    std::string Source;
    std::string Destination;
    std::string Expected;  // the file written, which Destination() then names
  };
  // A destination without a dot is a folder and gets the source name appended; one with a dot,
  // even if only in a folder name like Data.1, is taken whole as the file to write. The folders
  // named here do not exist beforehand, so each case also needs its folder to be created.
  const Case cases[] = {
      {"file in a missing folder", "setup.exe", FFolder / "Temp/update.tmp", FFolder / "Temp/update.tmp"},
      {"folder", "setup.exe", FFolder / "Dl", FFolder / "Dl/setup.exe"},
      {"folder with delimiter", "setup.exe", FFolder / "Dl2/", FFolder / "Dl2/setup.exe"},
      {"dotted folder taken for a file", "setup.exe", FFolder / "Data.1/Dl", FFolder / "Data.1/Dl"},
      {"source without extension", "setup", FFolder / "Dl3", FFolder / "Dl3/setup"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    // The parameters must be set anew for each case, because a download replaces the stored
    // destination with the path it resolved.
    Params("p", test.Source, test.Destination);
    EXPECT_TRUE(FTransfer.DownloadFile());
    EXPECT_EQ(test.Expected, FTransfer.Destination());
    EXPECT_TRUE(std::filesystem::is_regular_file(test.Expected));
  }
}

// The first attempt turns Dl into Dl/setup and stores that. The result has no dot either, so
// applying the folder rule again on the second attempt would give Dl/setup/setup; the path must
// therefore be resolved once per call.
TEST_F(TransferTest, LaterAttemptsUseTheFirstResolvedPath) {
  FServer.FailFirst("/p/setup", 2, 503, "finally");
  // Two retries after the first try make three attempts, just enough to get past the two 503
  // answers.
  FTransfer.SetRetries(2);
  Params("p", "setup", FFolder / "Dl");
  EXPECT_TRUE(FTransfer.DownloadFile());
  EXPECT_EQ(FFolder / "Dl/setup", FTransfer.Destination());
  EXPECT_EQ("finally", TemporaryFolder::ReadFile(FFolder / "Dl/setup"));
  EXPECT_EQ(3, FServer.RequestCount("/p/setup"));
}

TEST_F(TransferTest, UncreatableFolderFailsEveryAttempt) {
  FServer.Serve("/p/a.exe", "a");
  FTransfer.SetRetries(1);
  struct Case {
    std::string Destination;
    std::string Folder;
  };
  // The message names the folder part with its closing delimiter, which is empty for a bare file
  // name. In the second case "one" is missing too, so creating "two" inside it fails.
  const Case cases[] = {
      {"update.tmp", ""},  // no folder part at all
      {FFolder / "one/two/update.tmp", FFolder / "one/two/"},  // only one level is created
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Destination);
    Params("p", "a.exe", test.Destination);
    try {
      FTransfer.DownloadFile();
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ("Couldn't create directory: " + test.Folder, error.Message());
    }
  }
  // The folder is dealt with before the server is asked, so neither of the two attempts in either
  // case sends a request.
  EXPECT_EQ(0, FServer.RequestCount("/p/a.exe"));
}

// The address is built as host, slash, path, slash, source, and an empty path leaves both slashes
// standing. The server is told to expect exactly that, so collapsing them would miss the served
// file.
TEST_F(TransferTest, EmptyPathGivesTwoSlashes) {
  FServer.Serve("//setup.exe", "root");
  Params("", "setup.exe", FFolder / "x.tmp");
  EXPECT_TRUE(FTransfer.DownloadFile());
  EXPECT_EQ(1, FServer.RequestCount("//setup.exe"));
}

TEST_F(TransferTest, FailedAttemptsAreRetriedLoggedAndRaised) {
  FServer.Fail("/p/gone.exe", 404);
  FServer.Fail("/p/broken.exe", 500);
  FServer.ServeDropped("/p/dropped.exe", Bytes(512 * 1024), 1000);
  struct Case {
    const char* Source;
    int Retries;
    int Attempts;
  };
  // Attempts are the retries plus the first try: 2 gives 3, 0 gives 1. A negative count such as -3
  // acts as 0, so a download is still tried once.
  for (Case test : {Case{"gone.exe", 2, 3}, Case{"broken.exe", 0, 1}, Case{"dropped.exe", 1, 2},
                    Case{"gone.exe", -3, 1}}) {
    SCOPED_TRACE(std::string(test.Source) + " retries " + std::to_string(test.Retries));
    // All cases share one fixture, so events, log position and request count start afresh for
    // each. The count matters for gone.exe, which appears twice and already has three requests
    // when its second case begins.
    FEvents.clear();
    FLinesBefore = LogLines().size();
    int requestsBefore = FServer.RequestCount(std::string("/p/") + test.Source);
    FTransfer.SetRetries(test.Retries);
    Params("p", test.Source, FFolder / "QNL2.tmp");
    std::string url = FServer.Url("/p/") + test.Source;
    std::string message = "Error downloading URL: " + url;
    try {
      FTransfer.DownloadFile();
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(message, error.Message());
    }
    std::vector<int> expectedKinds;
    std::vector<std::string> expectedLines;
    for (int i = 0; i < test.Attempts; ++i) {
      // Each attempt raises its own connect and disconnect pair, also when it fails, and logs one
      // error line.
      expectedKinds.insert(expectedKinds.end(), {skConnected, skDisconnected});
      expectedLines.push_back("### Error: " + message);
    }
    // This closing line is logged once, after the last attempt. The exception carries the error of
    // the attempt instead, so a caller never sees this text in it.
    expectedLines.push_back("Failed " + std::to_string(test.Attempts) +
                            " attempts for DownloadFile. Aborted. See log for details.");
    std::vector<int> kinds = Kinds();
    std::erase(kinds, skProgress);  // the dropped body reports its first bytes
    EXPECT_EQ(expectedKinds, kinds);
    EXPECT_EQ(expectedLines, NewLogMessages());
    EXPECT_EQ(test.Attempts, FServer.RequestCount(std::string("/p/") + test.Source) - requestsBefore);
    // For dropped.exe some bytes did arrive, so this also shows that a partial file does not stay
    // behind.
    EXPECT_FALSE(std::filesystem::exists(FFolder / "QNL2.tmp"));
  }
}

TEST_F(TransferTest, RetryThatSucceedsLogsOnlyTheFailures) {
  FServer.FailFirst("/p/a.exe", 2, 500, "third time");
  FTransfer.SetRetries(2);
  Params("p", "a.exe", FFolder / "a.tmp");
  EXPECT_TRUE(FTransfer.DownloadFile());
  EXPECT_EQ((std::vector<int>{skConnected, skDisconnected, skConnected, skDisconnected,
                              skConnected, skProgress, skDisconnected}),
            KindsFolded());
  std::string line = "### Error: Error downloading URL: " + FServer.Url("/p/a.exe");
  // Two failures give two lines and nothing more: the closing "Failed ... attempts" line belongs
  // to a call that has used up its attempts.
  EXPECT_EQ((std::vector<std::string>{line, line}), NewLogMessages());
}

// A set flag does not break the retry loop; each attempt still starts, raises its pair of events
// and fails at its first report.
TEST_F(TransferTest, CancelFlagAlreadySetStopsEveryAttempt) {
  FServer.Serve("/p/a.exe", Bytes(1024));
  FTransfer.SetRetries(2);
  FCancelled = true;
  Params("p", "a.exe", FFolder / "a.tmp");
  EXPECT_THROW(FTransfer.DownloadFile(), Exception);
  EXPECT_EQ((std::vector<int>{skConnected, skDisconnected, skConnected, skDisconnected,
                              skConnected, skDisconnected}),
            Kinds());
  // Three error lines, one per attempt, plus the closing line about the failed attempts.
  EXPECT_EQ(4u, NewLogMessages().size());
  EXPECT_FALSE(std::filesystem::exists(FFolder / "a.tmp"));
}

TEST_F(TransferTest, CancelDuringAnEventStopsAtTheNextReport) {
  // The body arrives over about a second, so that there is a next report.
  FServer.Answer("/p/slow.exe", {.Body = Bytes(40 * 64 * 1024), .PieceDelay = 25ms});
  FTransfer.SetRetries(1);
  FOnEvent = [this](const Event& event) {
    if (event.Kind == skProgress) FCancelled = true;  // as the control's Cancel button does
  };
  Params("p", "slow.exe", FFolder / "slow.tmp");
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(FTransfer.DownloadFile(), Exception);
  // The whole body would take 40 pieces times 25 ms, about 1000 ms, so ending within 900 ms shows
  // that the download was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
  // The report that reads the set flag still raises its event and then stops the download; the
  // second attempt stops at its first report (the connecting one, which raises nothing).
  EXPECT_EQ((std::vector<int>{skConnected, skProgress, skProgress, skDisconnected, skConnected,
                              skDisconnected}),
            Kinds());
  EXPECT_FALSE(std::filesystem::exists(FFolder / "slow.tmp"));
}

// An exception thrown by the status handler passes through the download and keeps its own text,
// rather than being replaced by "Error downloading URL". It counts as a failed attempt and is
// logged like one.
TEST_F(TransferTest, HandlerErrorFailsTheAttempt) {
  FServer.Serve("/p/a.exe", Bytes(1000));
  FOnEvent = [](const Event& event) {
    if (event.Kind == skProgress) throw Exception("handler failed");
  };
  Params("p", "a.exe", FFolder / "a.tmp");
  try {
    FTransfer.DownloadFile();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ("handler failed", error.Message());
  }
  EXPECT_EQ("### Error: handler failed", NewLogMessages().at(0));
  EXPECT_FALSE(std::filesystem::exists(FFolder / "a.tmp"));
}

TEST_F(TransferTest, UploadPostsTheEnvelope) {
  FServer.AcceptPosts("/logserver");
  FTransfer.SetLogServer(FServer.Url("/logserver"));
  // Only a CR LF pair becomes the _CRLF_ mark; the lone CR and the lone LF in the third and fourth
  // lines must reach the server unchanged.
  std::string source = FFolder.WriteFile("PXLOG.tmp", "line a\r\nline b\r\nlone\rcr\nlf\r\n");
  // The host entry plays no part in where an upload goes: the request is sent to the address given
  // to SetLogServer, and the path and destination travel as elements of the envelope.
  FTransfer.SetParams({"ftp.example", "logs/generic", source, "OK_NoSuite_x.txt", ""});

  EXPECT_TRUE(FTransfer.UploadFile());
  auto posts = FServer.Requests("/logserver");
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ("POST", posts[0].Method);
  EXPECT_EQ("<QNL><SourceFile>" + source +
                "</SourceFile><DestinationFile>OK_NoSuite_x.txt</DestinationFile>"
                "<DestinationPath>logs/generic</DestinationPath><FileContents><![CDATA["
                "line a_CRLF_line b_CRLF_lone\rcr\nlf_CRLF_]]></FileContents></QNL>",
            posts[0].Body);
  EXPECT_EQ((std::vector<int>{skConnected, skDisconnected}), Kinds());
  EXPECT_EQ((std::vector<std::string>{"POST attempt to: " + FServer.Url("/logserver"),
                                      "Log transfer successful."}),
            NewLogMessages());
}

// A source that does not exist is no error for an upload: the envelope is still posted, with an
// empty CDATA section. A file that opens but cannot be read raises instead, as a later test shows.
TEST_F(TransferTest, UploadOfAMissingFilePostsEmptyContents) {
  FServer.AcceptPosts("/log");
  FTransfer.SetLogServer(FServer.Url("/log"));
  FTransfer.SetParams({"h", "p", FFolder / "absent.tmp", "d.txt", ""});
  EXPECT_TRUE(FTransfer.UploadFile());
  EXPECT_NE(std::string::npos,
            FServer.Requests("/log").at(0).Body.find("<FileContents><![CDATA[]]></FileContents>"));
}

TEST_F(TransferTest, UploadKeepsMarkupInsideItsElements) {
  FServer.AcceptPosts("/log");
  FTransfer.SetLogServer(FServer.Url("/log"));
  // The contents hold "]]>" twice, which would end the CDATA section early. Each is split into
  // "]]", a section end, a new section start and ">", so a parser that joins the sections gets the
  // original text back. The other elements use entities such as &amp; instead.
  std::string source = FFolder.WriteFile("a&b.tmp", "x]]>y<z>&]]>");
  FTransfer.SetParams({"h", "a<b>", source, "R&D</DestinationFile>.txt", ""});
  EXPECT_TRUE(FTransfer.UploadFile());
  std::string body = FServer.Requests("/log").at(0).Body;
  EXPECT_NE(std::string::npos, body.find("<SourceFile>" + FFolder.Path() + "/a&amp;b.tmp</SourceFile>"));
  EXPECT_NE(std::string::npos,
            body.find("<DestinationFile>R&amp;D&lt;/DestinationFile&gt;.txt</DestinationFile>"));
  EXPECT_NE(std::string::npos, body.find("<DestinationPath>a&lt;b&gt;</DestinationPath>"));
  EXPECT_NE(std::string::npos,
            body.find("<FileContents><![CDATA[x]]]]><![CDATA[>y<z>&]]]]><![CDATA[>]]></FileContents></QNL>"));
}

TEST_F(TransferTest, UploadedEnvelopeIsWellFormedWhateverTheLogHolds) {
  FServer.AcceptPosts("/log");
  FTransfer.SetLogServer(FServer.Url("/log"));
  // XML 1.0 does not allow the control character 07, and a lone FC byte is not valid UTF-8, so a
  // parser would reject either. Each is posted as the replacement character U+FFFD, the bytes EF
  // BF BD.
  const std::string log = "[MachineInfo]\r\n[CustInfo]\r\nName=Bell\x07 M\xFCller\r\n[Log]\r\n";
  std::string source = FFolder.WriteFile("PXLOG.tmp", log);
  FTransfer.SetParams({"h", "logs", source, "OK_x.txt", ""});
  EXPECT_TRUE(FTransfer.UploadFile());

  const XmlEnvelope envelope = ReadXmlEnvelope(FServer.Requests("/log").at(0).Body);
  EXPECT_EQ(source, envelope.SourceFile);
  EXPECT_EQ("OK_x.txt", envelope.DestinationFile);
  EXPECT_EQ("logs", envelope.DestinationPath);
  EXPECT_EQ("[MachineInfo]_CRLF_[CustInfo]_CRLF_Name=Bell\xEF\xBF\xBD M\xEF\xBF\xBDller_CRLF_[Log]_CRLF_",
            envelope.FileContents);
  // Only the posted copy is mended.
  EXPECT_EQ(log, TemporaryFolder::ReadFile(source));
}

// A status other than 200 is an answer, not an exception: the call logs it and returns false. In a
// download the same 404 raises.
TEST_F(TransferTest, UploadAnswerOtherThan200IsFalse) {
  FServer.AcceptPosts("/log", 404);
  FTransfer.SetLogServer(FServer.Url("/log"));
  FTransfer.SetParams({"h", "p", FFolder.WriteFile("l.tmp", "x"), "d.txt", ""});
  EXPECT_FALSE(FTransfer.UploadFile());
  EXPECT_EQ("Log transfer failed with status 404 and message Not Found.", NewLogMessages().back());
  EXPECT_EQ((std::vector<int>{skConnected, skDisconnected}), Kinds());
}

TEST_F(TransferTest, UploadTransportFailureRaisesTheSystemText) {
  // The / operator binds before +, so the path is joined first and then prefixed. The address
  // names a missing file, so the transfer itself fails and there is no status to return false for.
  FTransfer.SetLogServer("file://" + FFolder / "missing/server.txt");
  FTransfer.SetParams({"h", "p", FFolder.WriteFile("l.tmp", "x"), "d.txt", ""});
  try {
    FTransfer.UploadFile();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ("The system cannot find the file specified.", error.Message());
    EXPECT_EQ("EOleException", error.ClassName());
  }
  EXPECT_EQ((std::vector<int>{skConnected, skDisconnected}), Kinds());
}

TEST_F(TransferTest, UploadRedirectedToAnotherServerFailsWithTheRedirectText) {
  HttpTestServer other;
  other.AcceptPosts("/log");
  // A 307 redirect keeps the method and the body, so following it would hand the log to the second
  // server. The zero request count on that server below shows that nothing was sent there.
  FServer.Redirect("/log", other.Url("/log"), 307);
  FTransfer.SetLogServer(FServer.Url("/log"));
  FTransfer.SetParams({"h", "p", FFolder.WriteFile("l.tmp", "secret"), "d.txt", ""});
  try {
    FTransfer.UploadFile();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ("The HTTP redirect request failed", error.Message());
    EXPECT_EQ("EOleException", error.ClassName());
  }
  EXPECT_EQ(0, other.RequestCount("/log"));
  EXPECT_EQ((std::vector<int>{skConnected, skDisconnected}), Kinds());
}

TEST_F(TransferTest, UploadOfAnUnreadableFileRaisesBeforeAnyRequest) {
  FServer.AcceptPosts("/log");
  FTransfer.SetLogServer(FServer.Url("/log"));
  // Opens, but every read fails: a real read error that even root gets.
  FTransfer.SetParams({"h", "p", "/proc/self/mem", "d.txt", ""});
  try {
    FTransfer.UploadFile();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ("EReadError", error.ClassName());
  }
  EXPECT_EQ(0, FServer.RequestCount("/log"));
  // The file is read after the connect event and before the request, so a read error leaves the
  // call with that single event.
  EXPECT_EQ((std::vector<int>{skConnected}), Kinds());
}

// A silent server: the download still pumps the message queue at its steady pace, raising no
// event, and a cancel asked for from the pump ends it, and every attempt left, at once.
TEST_F(TransferTest, StalledServerKeepsThePumpRunningAndACancelEndsTheCall) {
  FServer.ServeStalled("/p/silent.exe", 30s, "late");
  // The count is cut to 9 retries, which still leaves up to ten attempts against a server silent
  // for 30 seconds. The call can only end in time if the cancel also stops the attempts that
  // remain.
  FTransfer.SetRetries(1000000);
  Params("p", "silent.exe", FFolder / "QNL2.tmp");
  int pumped = 0;
  const auto start = std::chrono::steady_clock::now();
  SetProcessMessagesHook([&] {
    ++pumped;
    if (std::chrono::steady_clock::now() - start > 500ms) FCancelled = true;
  });
  EXPECT_THROW(FTransfer.DownloadFile(), Exception);
  // The hook refers to local variables of this test, so it must be removed before they go out of
  // scope.
  SetProcessMessagesHook({});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 3s) << "the cancel did not end the call";
  // The cancel comes after about 500 ms, so five calls mean the queue was served roughly every 100
  // ms or faster.
  EXPECT_GE(pumped, 5) << "the queue was not pumped while the server was silent";
  for (int kind : Kinds()) EXPECT_NE(kind, skProgress) << "a silent server makes no progress event";
  EXPECT_LE(FServer.RequestCount("/p/silent.exe"), 1) << "the cancelled attempts ask no more";
}

TEST_F(TransferTest, RetriesAreCutToTheAttemptCap) {
  FServer.Fail("/p/gone.exe", 404);
  FTransfer.SetRetries(1000000);
  // The first try counts towards the cap of 10, which leaves 9 retries. The cut happens, and is
  // logged, when the value is set and not when the download starts.
  EXPECT_EQ(FTransfer.Retries(), TSyncTransferHTTP::MaxDownloadAttempts - 1);
  EXPECT_EQ(NewLogMessages(), std::vector<std::string>{"Retries=1000000 cut to 9: a download makes "
                                                       "at most 10 attempts."});
  Params("p", "gone.exe", FFolder / "QNL2.tmp");
  EXPECT_THROW(FTransfer.DownloadFile(), Exception);
  EXPECT_EQ(FServer.RequestCount("/p/gone.exe"), TSyncTransferHTTP::MaxDownloadAttempts);
  EXPECT_EQ(NewLogMessages().back(), "Failed 10 attempts for DownloadFile. Aborted. See log for details.");

  FTransfer.SetRetries(9);
  EXPECT_EQ(FTransfer.Retries(), 9) << "a value within the cap stays as it is";
}

// A server that trickles below the speed floor fails the attempt as a stall does; the floor's
// stretch is lowered here so that the test does not take a minute.
TEST_F(TransferTest, TrickleBelowTheSpeedFloorFailsTheAttempt) {
  // At 10 bytes every 100 ms the 4000 bytes would need about 40 seconds, so an end within 10
  // seconds can only come from the speed floor. The rate of 100 bytes per second stays under the
  // floor of 1000 for longer than the one second allowed.
  FServer.Answer("/p/trickle.exe",
                 {.Body = Bytes(4000), .PieceDelay = 100ms, .PieceBytes = 10});  // 100 bytes/s
  FTransfer.SetDownloadLimits({.SlowFloor = 1000, .SlowTime = 1s});
  FTransfer.SetRetries(0);
  Params("p", "trickle.exe", FFolder / "QNL2.tmp");
  const auto start = std::chrono::steady_clock::now();
  try {
    FTransfer.DownloadFile();
    ADD_FAILURE() << "the trickle went through";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Error downloading URL: " + FServer.Url("/p/trickle.exe"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_FALSE(std::filesystem::exists(FFolder / "QNL2.tmp"));
}
