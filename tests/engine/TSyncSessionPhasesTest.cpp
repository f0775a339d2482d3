// This file tests the session's phases (list, validate, transfer, execute) and its two queries
// against the loopback server, real files, real signatures and real processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "engine/TSyncParser.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/trust/AppendedSignature.h"
#include "platform/trust/TrustVerifier.h"
#include "rtl/Exception.h"
#include "tests/engine/SessionTestSupport.h"

using namespace std::chrono_literals;

namespace {

class Phases : public SessionTest {
protected:
  // UPDATEFILE line whose program writes its arguments into the marker file named after key.
  std::string UpdateFileLine(const std::string& key, const std::string& remote,
                             const std::string& suffix = "") const {
    // For key "a" and remote "a.sh" this gives UPDATEFILE=a,a.sh,"<folder>/ran-a a-argument". The
    // quoted part is the command line of the started program: its first argument is the marker
    // path, so the existence of that file proves that the program ran. A suffix such as "1"
    // numbers the lines when one job has several files.
    return "UPDATEFILE" + suffix + "=" + key + "," + remote + ",\"" + Marker(key) + " " + key +
           "-argument\"\r\n";
  }
  std::string Marker(const std::string& key) const { return FFolder / ("ran-" + key); }

  std::vector<std::string> EventTexts() const {
    std::vector<std::string> texts;
    for (const RecordedEvent& event : FEvents)
      if (event.Kind > skProgress)
        texts.push_back(std::to_string(event.Kind) + " " + event.Text + " " +
                        std::to_string(event.Index) + "/" + std::to_string(event.Count) + " " +
                        event.JobSection);
    return texts;
  }

  // Call it after the setup and before the phase under test. The log itself is kept; just the mark
  // from which new lines count moves to its present end, so log indexes in the tests start at the
  // phase's own first line.
  void Restart() {
    FEvents.clear();
    FLinesBefore = LogLines().size();
  }

  // One job with two files: the given bytes as its first, then a good signed program. Both are
  // transferred; the first one's update file is returned, ready for the execute phase.
  TSyncUpdateFile* TransferFirstFileThenAGoodOne(const std::string& key, const std::string& bytes) {
    FServer.Serve("/updates/" + key + ".sh", bytes);
    ServeSignedProgram("good.sh");
    StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\nRefreshVersion=refreshed\r\n" +
                                       UpdateFileLine(key, key + ".sh", "1") +
                                       UpdateFileLine("good", "good.sh", "2")));
    SelectAll();
    FSession->JobsTransfer();
    TSyncUpdateFile* first = Job("JOB_A")->GetUpdateFile(0);
    Restart();
    return first;
  }

  // After a failed first file: the good file after it still ran, and only it refreshed.
  void ExpectTheNextFileRanAfterTheFailure() const {
    EXPECT_TRUE(PathExists(Marker("good")));
    EXPECT_EQ(CountLogged("RefreshVersion: refreshed"), 1);
    EXPECT_LT(LogIndexOf("Execution FAILED!"), LogIndexOf("RefreshVersion: refreshed"));
  }
};

// A line of the validation listing, from its documented format.
std::string ListingLine(const char* marks, const char* section, const char* name,
                        const std::string& value) {
  // The fixed part with the four marks takes 38 characters, and the two padded columns with their
  // blanks bring a usual line to 90, well inside the buffer. The widths are minimums: a longer
  // name is not cut but pushes the value to the right. marks must hold at least four characters,
  // in the order exist, expired, stale, error.
  char head[256];
  std::snprintf(head, sizeof head, "Exist[%c] Expired[%c] Stale[%c] Error[%c] %-20s %-30s ",
                marks[0], marks[1], marks[2], marks[3], section, name);
  return head + value;
}

// A, with the dependent B, which has the dependent C; and D on its own.
std::string ThreeLevels() {
  // The third field of each UPDATEFILE line is left empty because the tests that use these jobs
  // only list or validate them and never start a program.
  return "[JOB_A]\r\nName=Alpha\r\nUPDATEFILE=a,a.sh,\r\nDEPENDENT=JOB_B\r\n"
         "[JOB_B]\r\nName=Beta\r\nUPDATEFILE=b,b.sh,\r\nDEPENDENT=JOB_C\r\n"
         "[JOB_C]\r\nName=Gamma\r\nUPDATEFILE=c,c.sh,\r\n"
         "[JOB_D]\r\nName=Delta\r\nUPDATEFILE=d,d.sh,\r\n";
}

TEST_F(Phases, ListJobsReportsParentsBeforeDependents) {
  StartSession(Configuration("", ThreeLevels()));
  Restart();
  FSession->ListJobs();
  // The order is depth first: the whole chain below JOB_A comes before the independent JOB_D. The
  // closing event belongs to no job, so its section is empty.
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "6 Building list... 0/0 JOB_A", "6 Building list... 0/0 JOB_B",
                              "6 Building list... 0/0 JOB_C", "6 Building list... 0/0 JOB_D",
                              "6 Listing Complete. 0/0 "}));
  EXPECT_TRUE(NewLogMessages().empty());
  EXPECT_EQ(FSession->GetJobDepth(Job("JOB_A")), 0);
  EXPECT_EQ(FSession->GetJobDepth(Job("JOB_B")), 1);
  EXPECT_EQ(FSession->GetJobDepth(Job("JOB_C")), 2);
  EXPECT_EQ(FSession->GetJobDepth(Job("JOB_D")), 0);
  // A null pointer and a job that the session does not hold both give 0, the same as a top-level
  // job. A depth of 0 therefore does not prove that the job belongs to the session.
  EXPECT_EQ(FSession->GetJobDepth(nullptr), 0);
  TSyncJob stranger(FSession->Parser());
  EXPECT_EQ(FSession->GetJobDepth(&stranger), 0);
}

// Without jobs the phases still raise their opening and closing events, and validation logs its
// two frame lines with no listing between them. Callers can rely on the end event also for an
// empty configuration.
TEST_F(Phases, EmptyJobList) {
  StartSession(Configuration("", ""));
  Restart();
  FSession->ListJobs();
  FSession->JobsValidate();
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{"6 Listing Complete. 0/0 ",
                                                    "7 Validation Begin... 0/0 ",
                                                    "10 Validation Complete. 0/0 "}));
  EXPECT_EQ(NewLogMessages(),
            (std::vector<std::string>{">>> JobsValidate Begin", "<<< JobsValidate End\r\n"}));
}

TEST_F(Phases, ValidationGatesDependentsOnTheirParentAndListsEachJob) {
  FFolder.WriteFile("app.ini", "[App]\r\nVersion=1.0\r\n");
  const std::string ini = FFolder / "app.ini";
  StartSession(Configuration(
      "", "[VARIABLES]\r\nInstalled=[GetIniValue(" + ini + ",App,Version,)]\r\n"
          "Present=[Exists(" + ini + ")]\r\n"
          // Installed and stale: its dependents are removed.
          "[JOB_A]\r\nName=Alpha\r\nExistFormula=%Present%\r\n"
          "StaleFormula=[LessThan(%Installed%,2.0)]\r\nExpiredFormula=0\r\nUPDATEFILE=a,a.sh,\r\n"
          "DEPENDENT=JOB_B\r\n"
          "[JOB_B]\r\nName=Beta\r\nExistFormula=1\r\nUPDATEFILE=b,b.sh,\r\nDEPENDENT=JOB_C\r\n"
          "[JOB_C]\r\nName=Gamma\r\nExistFormula=1\r\nUPDATEFILE=c,c.sh,\r\n"
          // Installed and current: its dependent is validated (and is not installed).
          "[JOB_D]\r\nName=Delta\r\nExistFormula=1\r\nUPDATEFILE=d,d.sh,\r\nDEPENDENT=JOB_E\r\n"
          "FileSizeFormula=0x400\r\n"
          "[JOB_E]\r\nName=Epsilon with a name longer than thirty\r\nExistFormula=%Installed%\r\n"
          "UPDATEFILE=e,e.sh,\r\nFileSizeFormula=oops\r\n"
          // Installed and superseded: its dependent is removed.
          "[JOB_F]\r\nName=Phi\r\nExistFormula=1\r\nExpiredFormula=1\r\nUPDATEFILE=f,f.sh,\r\n"
          "DEPENDENT=JOB_G\r\n"
          "[JOB_G]\r\nName=Gamma prime\r\nExistFormula=1\r\nUPDATEFILE=g,g.sh,\r\n"
          // Installed and current, but its size fails: its dependent is removed.
          "[JOB_H]\r\nName=Eta\r\nExistFormula=1\r\nFileSizeFormula=oops\r\n"
          "UPDATEFILE=h,h.sh,\r\nDEPENDENT=JOB_I\r\n"
          "[JOB_I]\r\nName=Iota\r\nExistFormula=1\r\nUPDATEFILE=i,i.sh,\r\n"));
  Restart();
  FSession->JobsValidate();

  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "7 Validation Begin... 0/0 ",
                              "8 Validating... 0/0 JOB_A",
                              "9  0/0 JOB_A",
                              "9 Removing... 0/0 JOB_B",
                              "9 Removing... 0/0 JOB_C",
                              "8 Validating... 0/0 JOB_D",
                              "9  0/0 JOB_D",
                              "8 Validating... 0/0 JOB_E",
                              "9  0/0 JOB_E",
                              "8 Validating... 0/0 JOB_F",
                              "9  0/0 JOB_F",
                              "9 Removing... 0/0 JOB_G",
                              "8 Validating... 0/0 JOB_H",
                              "9  0/0 JOB_H",
                              "9 Removing... 0/0 JOB_I",
                              "10 Validation Complete. 0/0 ",
                          }));
  // The listing comes as one block of lines without time stamps, after every job was validated.
  const std::vector<std::string> messages = NewLogMessages();
  const std::vector<std::string> expected = {
      ">>> JobsValidate Begin",
      ListingLine("* * ", "JOB_A", "Alpha", "1"),
      ListingLine("*   ", "JOB_D", "Delta", ""),
      ListingLine("   *", "JOB_E", "Epsilon with a name longer than thirty", "1.0"),
      ListingLine("**  ", "JOB_F", "Phi", ""),
      ListingLine("*  *", "JOB_H", "Eta", ""),
      "<<< JobsValidate End\r\n",
  };
  const std::size_t tail = expected.size() - 1;
  ASSERT_GE(messages.size(), expected.size());
  EXPECT_EQ(messages.front(), expected.front());
  EXPECT_EQ(std::vector<std::string>(messages.end() - tail, messages.end()),
            std::vector<std::string>(expected.begin() + 1, expected.end()));
  // The session's own line, spelt out, so that the helper above cannot hide a wrong format.
  EXPECT_EQ(messages[messages.size() - tail].substr(0, 39),
            "Exist[*] Expired[ ] Stale[*] Error[ ] J");
  EXPECT_TRUE(Job("JOB_A")->Stale());
  EXPECT_FALSE(Job("JOB_B")->Exist());  // removed jobs keep their flags
  EXPECT_EQ(Job("JOB_D")->FileSize(), 1024);
  EXPECT_TRUE(Job("JOB_E")->Error());
  EXPECT_TRUE(Job("JOB_H")->Error());
}

// The name uses a variable that is not defined, and the exception leaves JobsValidate instead of
// just marking the job. The phase then gives neither its end event nor its end line, but the busy
// state must be released while the exception passes through, or each later phase would be refused.
TEST_F(Phases, FormulaErrorOutsideTheGuardsEndsThePhase) {
  StartSession(Configuration("", "[JOB_A]\r\nName=%Nope%\r\nUPDATEFILE=a,a.sh,\r\n"));
  Restart();
  EXPECT_THROW(FSession->JobsValidate(), std::exception);
  EXPECT_EQ(SessionKinds(), (std::vector<int>{skValidateBegin, skValidateJob}));
  EXPECT_EQ(LogIndexOf("<<< JobsValidate End\r\n"), -1);
  EXPECT_FALSE(FSession->Busy());
  FSession->ListJobs();  // the session takes the next phase
  EXPECT_EQ(FEvents.back().Text, "Listing Complete.");
}

TEST_F(Phases, CancelDuringValidationPassesOverTheRest) {
  StartSession(Configuration("", ThreeLevels()));
  Restart();
  FOnEvent = [this](RecordedEvent& event, bool&) {
    if (event.Kind == skValidateJob && event.JobSection == "JOB_A") FSession->SetCancelled(true);
  };
  FSession->JobsValidate();
  EXPECT_EQ(EventTexts(),
            (std::vector<std::string>{"7 Validation Begin... 0/0 ", "8 Validating... 0/0 JOB_A",
                                      "9  0/0 JOB_A", "10 Validation Complete. 0/0 "}));
  EXPECT_EQ(CountLogged("<<< JobsValidate End\r\n"), 1);
}

TEST_F(Phases, TransferDownloadsEachFileOfTheSelectedJobsIntoNewFiles) {
  FServer.Serve("/updates/a1.sh", "first file");
  FServer.Serve("/updates/c.sh", "dependent file");
  StartSession(Configuration(
      "", "[JOB_A]\r\nName=Alpha\r\nUPDATEFILE1=a1,a1.sh,\r\nUPDATEFILE2=a2,[Uppercase(a)]2.sh,\r\n"
          "FileSizeFormula=7\r\n"
          "[JOB_B]\r\nName=Beta\r\nUPDATEFILE=b,b.sh,\r\nDEPENDENT=JOB_C\r\n"
          "[JOB_C]\r\nName=Gamma\r\nUPDATEFILE=c,c.sh,\r\n"
          "[JOB_EMPTY]\r\nName=Nothing\r\nDEPENDENT=JOB_NONE\r\n"));
  FServer.Serve("/updates/A2.sh", "second file");
  FSession->JobsValidate();
  Job("JOB_A")->SetSelected(true);
  Job("JOB_C")->SetSelected(true);
  Restart();
  FSession->JobsTransfer();

  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "11 Transfer Begin... 0/0 ",
                              "12 Transferring 1/2 JOB_A",
                              "12 Transferring 2/2 JOB_A",
                              "12 Transfer Complete -1/2 JOB_A",
                              "12 Transferring 1/1 JOB_C",
                              "12 Transfer Complete -1/1 JOB_C",
                              "13 Transfer Complete. 0/0 ",
                          }));
  // Between a "Transferring" and the next event of the phase, the transfer object's own.
  ASSERT_GE(FEvents.size(), 4u);
  EXPECT_EQ(FEvents[1].Kind, skTransferJob);
  EXPECT_EQ(FEvents[2].Kind, skConnected);
  EXPECT_EQ(FEvents[2].Job, nullptr);

  TSyncUpdateFile* first = Job("JOB_A")->GetUpdateFile(0);
  TSyncUpdateFile* second = Job("JOB_A")->GetUpdateFile(1);
  EXPECT_TRUE(first->Transferred() && second->Transferred());
  EXPECT_EQ(TemporaryFolder::ReadFile(first->GetLocalPath()), "first file");
  EXPECT_EQ(TemporaryFolder::ReadFile(second->GetLocalPath()), "second file");
  EXPECT_EQ(TemporaryFolder::ReadFile(Job("JOB_C")->GetUpdateFile(0)->GetLocalPath()),
            "dependent file");
  EXPECT_FALSE(Job("JOB_B")->GetUpdateFile(0)->Transferred());
  EXPECT_TRUE(first->GetLocalPath().starts_with(FSession->TempDir() + "QNL"));
  EXPECT_FALSE(IsExecutable(first->GetLocalPath()));
  EXPECT_EQ(LogIndexOf("JOB_A(Alpha) -> " + first->GetLocalPath()), 1);
  EXPECT_EQ(NewLogMessages().front(), ">>> JobsTransfer Begin");
  EXPECT_EQ(NewLogMessages().back(), "<<< JobsTransfer End\r\n");

  // A second transfer downloads into new files; the old ones stay until the cleanup.
  const std::string oldPath = first->GetLocalPath();
  FSession->JobsTransfer();
  EXPECT_NE(first->GetLocalPath(), oldPath);
  EXPECT_TRUE(PathExists(oldPath));
}

// A selected job with no files gets just its closing event, with index -1 and count 0, in both
// phases. Its dependent is not selected and stays silent, and the missing files are not an error.
TEST_F(Phases, SelectedJobWithoutFiles) {
  StartSession(Configuration(
      "", "[JOB_P]\r\nName=Parent\r\nDEPENDENT=kid\r\n[kid]\r\nName=Kid\r\nUPDATEFILE=k,k.sh,\r\n"));
  Job("JOB_P")->SetSelected(true);
  Restart();
  FSession->JobsTransfer();
  FSession->JobsExecute();
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "11 Transfer Begin... 0/0 ", "12 Transfer Complete -1/0 JOB_P",
                              "13 Transfer Complete. 0/0 ", "14 Update Begin... 0/0 ",
                              "15 Update Complete -1/0 JOB_P", "16 Update Complete. 0/0 "}));
}

TEST_F(Phases, CancelledBeforeTheTransferDownloadsNothing) {
  ServeSignedProgram("a.sh");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("a", "a.sh")));
  SelectAll();
  // Neither phase clears the flag when it starts, so this one call stops both the transfer and the
  // execution. Both still raise their begin and end events, and the server sees no request.
  FSession->SetCancelled(true);
  Restart();
  FSession->JobsTransfer();
  FSession->JobsExecute();
  EXPECT_EQ(Kinds(), (std::vector<int>{skTransferBegin, skTransferEnd, skExecuteBegin,
                                       skExecuteEnd}));
  EXPECT_EQ(FServer.RequestCount("/updates/a.sh"), 0);
  EXPECT_EQ(NewLogMessages(),
            (std::vector<std::string>{">>> JobsTransfer Begin", "<<< JobsTransfer End\r\n",
                                      ">>> JobsExecute Begin", "<<< JobsExecute End\r\n"}));
}

TEST_F(Phases, DownloadThatFailsEveryAttempt) {
  FServer.Fail("/updates/gone.sh", 404);
  ServeSignedProgram("good.sh");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("gone", "gone.sh", "1") +
                                     UpdateFileLine("good", "good.sh", "2") +
                                     "DEPENDENT=JOB_B\r\n[JOB_B]\r\nName=Beta\r\n" +
                                     UpdateFileLine("b", "good.sh")));
  SelectAll();
  Restart();
  FSession->JobsTransfer();

  // The number of progress events varies with the data received, so they are dropped before the
  // order is compared.
  std::vector<int> folded;
  for (int kind : Kinds())
    if (kind != skProgress) folded.push_back(kind);
  // One announcement, then three pairs of connect and disconnect for the three attempts, then the
  // announcement of the next file. The comparison skips the first recorded event, which is
  // skTransferBegin.
  const std::vector<int> failingFile = {skTransferJob, skConnected,   skDisconnected,
                                        skConnected,   skDisconnected, skConnected,
                                        skDisconnected, skTransferJob};
  ASSERT_GE(folded.size(), 1 + failingFile.size());
  EXPECT_EQ(std::vector<int>(folded.begin() + 1, folded.begin() + 1 + failingFile.size()),
            failingFile);
  EXPECT_EQ(FServer.RequestCount("/updates/gone.sh"), 3);
  EXPECT_EQ(CountLogged("### Error: Error downloading URL: http://" + FServer.Host() +
                        "/updates/gone.sh"),
            3);
  EXPECT_EQ(CountLogged("Failed 3 attempts for DownloadFile. Aborted. See log for details."), 1);
  EXPECT_EQ(CountLogged("Transfer FAILED!"), 1);
  TSyncJob* a = Job("JOB_A");
  EXPECT_TRUE(a->Error());
  EXPECT_FALSE(a->GetUpdateFile(0)->Transferred());
  EXPECT_TRUE(a->GetUpdateFile(1)->Transferred());  // the next file is still downloaded
  EXPECT_FALSE(Job("JOB_B")->Error());

  // The failed job is passed over as a whole; its dependent still runs.
  Restart();
  // The error belongs to the job, not to the file: good.sh was downloaded for JOB_A, yet it is not
  // started because the other file of that job failed. JOB_B fetched the same remote file for
  // itself and runs.
  FSession->JobsExecute();
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "14 Update Begin... 0/0 ", "15 Updating 1/1 JOB_B",
                              "15 Update Complete -1/1 JOB_B", "16 Update Complete. 0/0 "}));
  EXPECT_FALSE(PathExists(Marker("good")));
  EXPECT_TRUE(PathExists(Marker("b")));

  // A new transfer clears the error before it starts again.
  FServer.Serve("/updates/gone.sh", "now here");
  FSession->JobsTransfer();
  EXPECT_FALSE(a->Error());
}

// Takes every temporary file name there is: "QNL1.tmp" to "QNLFFFF.tmp".
void TakeEveryTempFileName(const std::string& folder) {
  for (unsigned number = 1; number <= 0xFFFF; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "QNL%X.tmp", number);
    const int file = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0) << name;
    close(file);
  }
}

TEST_F(Phases, NoFreeTemporaryNameFailsTheFileWithoutADownload) {
  ServeSignedProgram("good.sh");
  FServer.Serve("/updates/fetched.ini", "[S]\r\nK=v\r\n");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("good", "good.sh")));
  SelectAll();
  TakeEveryTempFileName(FSession->TempDir());
  Restart();
  FSession->JobsTransfer();

  EXPECT_EQ(CountLogged("### No temporary file for good.sh: every temporary file name is taken; "
                        "the download is not attempted."),
            1);
  EXPECT_EQ(CountLogged("Transfer FAILED!"), 1);
  EXPECT_FALSE(LoggedContaining(" -> ")) << "no download to an empty name";
  EXPECT_FALSE(LoggedContaining("Couldn't create directory"));
  EXPECT_EQ(FServer.RequestCount("/updates/good.sh"), 0);
  TSyncJob* a = Job("JOB_A");
  EXPECT_TRUE(a->Error());
  EXPECT_FALSE(a->GetUpdateFile(0)->Transferred());
  EXPECT_EQ(a->GetUpdateFile(0)->GetLocalPath(), "");

  // A formula's fetch fails alike.
  try {
    FSession->Parser()->Evaluate("[GetURLFile(" + FServer.Host() + ",updates,fetched.ini)]");
    ADD_FAILURE() << "the fetch went through";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "No temporary file for fetched.ini: every temporary file name is "
                               "taken; the download is not attempted.");
  }
  EXPECT_EQ(FServer.RequestCount("/updates/fetched.ini"), 0);
}

TEST_F(Phases, ConnectionDroppedInTheMiddleOfAFile) {
  const std::string body(200000, 'x');
  // The connection ends after 100000 of 200000 bytes. A body that is cut short must count as a
  // failed download, not as a shorter file. Retries=0 leaves exactly one attempt, so the log says
  // 1 and the server sees one request.
  FServer.ServeDropped("/updates/big.sh", body, 100000);
  StartSession(Configuration("Retries=0\r\n",
                             "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("big", "big.sh")));
  SelectAll();
  Restart();
  FSession->JobsTransfer();
  EXPECT_EQ(CountLogged("Transfer FAILED!"), 1);
  EXPECT_EQ(CountLogged("Failed 1 attempts for DownloadFile. Aborted. See log for details."), 1);
  EXPECT_TRUE(Job("JOB_A")->Error());
  EXPECT_FALSE(Job("JOB_A")->GetUpdateFile(0)->Transferred());
  EXPECT_EQ(FServer.RequestCount("/updates/big.sh"), 1);
}

TEST_F(Phases, CancelDuringADownload) {
  HttpTestAnswer slow;
  slow.Body = std::string(1 << 20, 'x');
  slow.PieceDelay = 20ms;
  FServer.Answer("/updates/slow.sh", slow);
  ServeSignedProgram("next.sh");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("slow", "slow.sh", "1") +
                                     UpdateFileLine("next", "next.sh", "2")));
  SelectAll();
  Restart();
  bool asked = false;
  FOnEvent = [&](RecordedEvent& event, bool&) {
    if (event.Kind == skProgress && !asked) {
      asked = true;
      FSession->SetCancelled(true);  // as the control's Cancel command does while it pumps
    }
  };
  FSession->JobsTransfer();

  // The running download stops at its next report; every later attempt and file fails too.
  EXPECT_TRUE(asked);
  EXPECT_EQ(CountLogged("Transfer FAILED!"), 2);
  EXPECT_TRUE(Job("JOB_A")->Error());
  EXPECT_FALSE(Job("JOB_A")->GetUpdateFile(0)->Transferred());
  EXPECT_FALSE(Job("JOB_A")->GetUpdateFile(1)->Transferred());
  EXPECT_EQ(CountLogged("Failed 3 attempts for DownloadFile. Aborted. See log for details."), 2);
  int connects = 0;
  for (int kind : Kinds()) connects += kind == skConnected;
  EXPECT_EQ(connects, 6);
  EXPECT_EQ(SessionKinds().back(), skTransferEnd);
  EXPECT_EQ(NewLogMessages().back(), "<<< JobsTransfer End\r\n");

  // The job is not executed, also once the flag is cleared again.
  FSession->SetCancelled(false);
  Restart();
  FSession->JobsExecute();
  EXPECT_EQ(SessionKinds(), (std::vector<int>{skExecuteBegin, skExecuteEnd}));
  EXPECT_FALSE(PathExists(Marker("next")));
}

TEST_F(Phases, ExecutionStartsTheVerifiedProgramAndRefreshesTheVersion) {
  ServeSignedProgram("a.sh");
  const std::string ini = FFolder / "installed.ini";
  StartSession(Configuration(
      "", "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("first", "a.sh", "1") +
              UpdateFileLine("second", "a.sh", "2") +
              "RefreshVersion=[SetIniValue(" + ini + ",App,Runs,[GetIniValue(" + ini +
              ",App,Runs,)]x)]\r\n"
              "[JOB_B]\r\nName=Beta\r\nRefreshVersion=\r\n" + UpdateFileLine("b", "a.sh")));
  SelectAll();
  FSession->JobsTransfer();
  TSyncUpdateFile* first = Job("JOB_A")->GetUpdateFile(0);
  ASSERT_TRUE(first->Transferred());
  EXPECT_FALSE(IsExecutable(first->GetLocalPath()));  // only verified files become executable
  Restart();
  FSession->JobsExecute();

  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "14 Update Begin... 0/0 ", "15 Updating 1/2 JOB_A",
                              "15 Updating 2/2 JOB_A", "15 Update Complete -1/2 JOB_A",
                              "15 Updating 1/1 JOB_B", "15 Update Complete -1/1 JOB_B",
                              "16 Update Complete. 0/0 "}));
  EXPECT_EQ(TemporaryFolder::ReadFile(Marker("first")), Marker("first") + " first-argument\n");
  EXPECT_EQ(TemporaryFolder::ReadFile(Marker("second")), Marker("second") + " second-argument\n");
  EXPECT_TRUE(PathExists(Marker("b")));
  EXPECT_TRUE(first->Executed());
  EXPECT_TRUE(IsExecutable(first->GetLocalPath()));
  EXPECT_EQ(CountLogged("JOB_A(Alpha) first " + first->GetLocalPath() + " " + Marker("first") +
                        " first-argument"),
            1);
  // RefreshVersion runs once per started file; an empty result logs nothing.
  EXPECT_EQ(CountLogged("RefreshVersion: x"), 1);
  EXPECT_EQ(CountLogged("RefreshVersion: xx"), 1);
  EXPECT_TRUE(Contains(TemporaryFolder::ReadFile(ini), "Runs=xx"));
  int refreshLines = 0;
  for (const std::string& line : NewLogMessages()) refreshLines += line.starts_with("RefreshVersion");
  EXPECT_EQ(refreshLines, 2);
  EXPECT_FALSE(Job("JOB_A")->Error());
  EXPECT_EQ(CountLogged("Execution FAILED!"), 0);
}

TEST_F(Phases, ExecutionPassesOverFilesThatWereNotTransferred) {
  ServeSignedProgram("a.sh");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\nRefreshVersion=refreshed\r\n" +
                                     UpdateFileLine("a", "a.sh")));
  SelectAll();
  Restart();
  FSession->JobsExecute();
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{"14 Update Begin... 0/0 ",
                                                    "15 Update Complete -1/1 JOB_A",
                                                    "16 Update Complete. 0/0 "}));
  EXPECT_EQ(NewLogMessages(),
            (std::vector<std::string>{">>> JobsExecute Begin", "<<< JobsExecute End\r\n"}));
  EXPECT_FALSE(Job("JOB_A")->Error());
  EXPECT_FALSE(Job("JOB_A")->GetUpdateFile(0)->Executed());
}

TEST_F(Phases, AVerifiedFileThatCannotBeStartedFailsTheJob) {
  // Validly signed, but without an interpreter line the system cannot start it.
  const std::string plain = Signing().PathOf("signed-plain");
  Signing().WriteSignedFile(plain, "exit 0\n", TestSigner::Valid);
  TSyncUpdateFile* file = TransferFirstFileThenAGoodOne("plain", ReadTestFile(plain));
  ASSERT_TRUE(file->Transferred());
  // An empty PATH leaves the shell's fallback no opener, so the file is refused there too.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string noPrograms = FFolder / "no-programs";
  std::filesystem::create_directory(noPrograms);
  setenv("PATH", noPrograms.c_str(), 1);
  FSession->JobsExecute();
  setenv("PATH", oldPath.c_str(), 1);

  EXPECT_EQ(CountLogged("Execution FAILED!"), 1);
  for (const std::string& line : NewLogMessages()) EXPECT_FALSE(line.starts_with("###")) << line;
  EXPECT_TRUE(Job("JOB_A")->Error());
  EXPECT_FALSE(file->Executed());
  EXPECT_TRUE(IsExecutable(file->GetLocalPath()));  // it was verified and made executable
  ExpectTheNextFileRanAfterTheFailure();
}

TEST_F(Phases, UnselectedJobsAreNeitherTransferredNorExecuted) {
  ServeSignedProgram("a.sh");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\n" + UpdateFileLine("a", "a.sh")));
  FSession->JobsTransfer();
  FSession->JobsExecute();
  // Restart is not called here, so the list opens with the two skInfo events raised before the
  // transfer. The phases themselves add just their begin and end events.
  EXPECT_EQ(SessionKinds(), (std::vector<int>{skInfo, skInfo, skTransferBegin, skTransferEnd,
                                              skExecuteBegin, skExecuteEnd}));
  EXPECT_EQ(FServer.RequestCount("/updates/a.sh"), 0);
}

struct BadFile {
  const char* Name;
  std::function<std::string(const SigningFixture&)> Make;  // the bytes served
  std::int32_t Code;
};

void PrintTo(const BadFile& bad, std::ostream* stream) { *stream << bad.Name; }

std::string SignedWith(const SigningFixture& signing, TestSigner signer) {
  const std::string path = signing.PathOf("matrix");
  signing.WriteSignedFile(path, UpdateProgram, signer);
  return ReadTestFile(path);
}

class UntrustedFiles : public Phases, public testing::WithParamInterface<BadFile> {};

// Nothing that fails the check is made executable or started; the job's next file still runs.
TEST_P(UntrustedFiles, AreNeverStarted) {
  TSyncUpdateFile* bad = TransferFirstFileThenAGoodOne("bad", GetParam().Make(Signing()));
  ASSERT_TRUE(bad->Transferred());
  FSession->JobsExecute();

  EXPECT_EQ(CountLogged("### Signature not verified: " + TrustResultText(GetParam().Code)), 1);
  EXPECT_EQ(CountLogged("Execution FAILED!"), 1);
  EXPECT_TRUE(Job("JOB_A")->Error());
  EXPECT_FALSE(bad->Executed());
  EXPECT_FALSE(PathExists(Marker("bad")));
  EXPECT_FALSE(IsExecutable(bad->GetLocalPath()));
  ExpectTheNextFileRanAfterTheFailure();
  EXPECT_EQ(EventTexts()[1], "15 Updating 1/2 JOB_A");
  EXPECT_EQ(EventTexts()[2], "15 Updating 2/2 JOB_A");
}

const BadFile BadFiles[] = {
    {"NoSignatureBlock", [](const SigningFixture&) { return UpdateProgram; }, TRUST_E_NOSIGNATURE},
    {"BlockWithoutSigner",
     [](const SigningFixture& signing) {
       const std::string path = signing.PathOf("nosigner");
       signing.WriteFileWithoutSigner(path, UpdateProgram);
       return ReadTestFile(path);
     },
     TRUST_E_NO_SIGNER_CERT},
    {"ContentChangedAfterSigning",
     [](const SigningFixture& signing) {
       std::string file = SignedWith(signing, TestSigner::Valid);
       file[UpdateProgram.find("exit")] = '#';
       return file;
     },
     TRUST_E_BAD_DIGEST},
    {"TruncatedBlock",
     [](const SigningFixture& signing) {
       const std::string file = SignedWith(signing, TestSigner::Valid);
       const SignatureBlock block = FindSignatureBlock(
           std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
       // The first half of the signature is gone; the descriptor still gives its whole length.
       const std::size_t half = block.Signature.size() / 2;
       const std::size_t signatureStart = file.size() - AppendedSignatureMarker.size() - 12 -
                                          block.Signature.size();
       return file.substr(0, signatureStart) + file.substr(signatureStart + half);
     },
     TRUST_E_SUBJECT_FORM_UNKNOWN},
    {"UntrustedSigner",
     [](const SigningFixture& signing) { return SignedWith(signing, TestSigner::Untrusted); },
     CERT_E_UNTRUSTEDROOT},
    {"ExpiredCertificate",
     [](const SigningFixture& signing) { return SignedWith(signing, TestSigner::Expired); },
     CERT_E_EXPIRED},
};

// Takes the test name from the case, as in
// Trust/UntrustedFiles.AreNeverStarted/ExpiredCertificate. The names must therefore be unique and
// made of characters that googletest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Trust, UntrustedFiles, testing::ValuesIn(BadFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Phases, TransferSizeCountsTheSelectedJobsPerFile) {
  // JOB_A and JOB_B are installed and current so that validation gets down to JOB_C and evaluates
  // its size; a removed job would keep its old one. The FTPPath of JOB_B must not pass to its
  // dependent, whose logged path still starts with "updates".
  StartSession(Configuration(
      "", "[JOB_A]\r\nName=Alpha\r\nExistFormula=1\r\nFileSizeFormula=1000\r\nUPDATEFILE1=a1,a1.sh,\r\n"
          "UPDATEFILE2=a2,a2.sh,\r\nUPDATEFILE3=a3,a3.sh,\r\nDEPENDENT=JOB_B\r\n"
          "[JOB_B]\r\nName=Beta\r\nExistFormula=1\r\nFileSizeFormula=5\r\nFTPPath=bpath\r\nUPDATEFILE=b,b.sh,\r\n"
          "DEPENDENT=JOB_C\r\n"
          "[JOB_C]\r\nName=Gamma\r\nFileSizeFormula=7\r\nUPDATEFILE=c,c.sh,\r\n"));
  FSession->JobsValidate();
  Job("JOB_A")->SetSelected(true);
  Job("JOB_C")->SetSelected(true);
  Restart();
  // Starting at -1 shows that both outputs are really written.
  std::int32_t files = -1, bytes = -1;
  FSession->GetTransferSize(files, bytes);
  EXPECT_EQ(files, 4);
  // FileSizeFormula is the size of one file, so JOB_A counts 3 * 1000 and JOB_C adds 7. JOB_B,
  // which lies between them, is not selected and adds neither files nor bytes.
  EXPECT_EQ(bytes, 3007);
  EXPECT_EQ(EventTexts(), std::vector<std::string>{"4 Determining transfer size... 0/0 "});
  EXPECT_EQ(NewLogMessages(), (std::vector<std::string>{
                                  "    1000 bytes in JOB_A(Alpha) updates/a1.sh",
                                  "    1000 bytes in JOB_A(Alpha) updates/a2.sh",
                                  "    1000 bytes in JOB_A(Alpha) updates/a3.sh",
                                  "       7 bytes in JOB_C(Gamma) updates/c.sh"}));
}

// A phase asked for from inside another phase's status event is refused and leaves the running
// phase as it would have gone; the two queries are answered.
TEST_F(Phases, PhaseStartedDuringAnotherIsRefused) {
  ServeSignedProgram("a.sh");
  StartSession(Configuration("", "[JOB_A]\r\nName=Alpha\r\nFileSizeFormula=10\r\n" +
                                     UpdateFileLine("a", "a.sh") +
                                     "DEPENDENT=JOB_B\r\n[JOB_B]\r\nName=Beta\r\n" +
                                     UpdateFileLine("b", "a.sh")));
  FSession->JobsValidate();
  SelectAll();
  Restart();
  std::int32_t depth = -1, files = -1, bytes = -1;
  bool nested = false;
  FOnEvent = [&](RecordedEvent& event, bool&) {
    if (nested || event.Kind != skTransferJob || event.JobSection != "JOB_B") return;
    nested = true;
    TSyncJob* job = event.Job;  // the recorder may move its events below
    const std::size_t before = FEvents.size();
    FSession->Startup();
    FSession->ListJobs();
    FSession->JobsValidate();
    FSession->JobsTransfer();
    FSession->JobsExecute();
    EXPECT_EQ(FEvents.size(), before);  // none of them raised anything
    depth = FSession->GetJobDepth(job);
    FSession->GetTransferSize(files, bytes);
    FEvents.pop_back();  // the query's own "Determining transfer size..."
  };
  FSession->JobsTransfer();

  ASSERT_TRUE(nested);
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                              "11 Transfer Begin... 0/0 ", "12 Transferring 1/1 JOB_A",
                              "12 Transfer Complete -1/1 JOB_A", "12 Transferring 1/1 JOB_B",
                              "12 Transfer Complete -1/1 JOB_B", "13 Transfer Complete. 0/0 "}));
  for (const char* phase : {"Startup", "ListJobs", "JobsValidate", "JobsTransfer", "JobsExecute"})
    EXPECT_EQ(CountLogged(std::string("### ") + phase +
                          " refused: another operation of the session is running."),
              1)
        << phase;
  EXPECT_EQ(CountLogged(">>> JobsTransfer Begin"), 1);
  EXPECT_EQ(CountLogged("<<< JobsTransfer End\r\n"), 1);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(files, 2);
  EXPECT_EQ(bytes, 10);
  EXPECT_TRUE(Job("JOB_A")->GetUpdateFile(0)->Transferred());
  EXPECT_TRUE(Job("JOB_B")->GetUpdateFile(0)->Transferred());
  EXPECT_FALSE(Job("JOB_B")->Error());
  EXPECT_FALSE(FSession->Busy());

  // The session takes the next phase once the running one is over.
  FOnEvent = nullptr;
  FSession->JobsExecute();
  EXPECT_TRUE(PathExists(Marker("a")));
  EXPECT_TRUE(PathExists(Marker("b")));
}

}  // namespace
