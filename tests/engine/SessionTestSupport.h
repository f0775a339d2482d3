// This file holds the fixture of the session tests: a fresh temporary folder, the loopback server
// that serves the configuration, the version file and the update files, the session itself with a
// recorder of its status events, and readers of what the session logged.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/TSyncConfigINI.h"
#include "engine/TSyncJob.h"
#include "engine/TSyncSession.h"
#include "engine/TSyncUpdateFile.h"
#include "support/QNL_LoggerObj.h"
#include "tests/engine/RecordedRun.h"
#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/SigningFixture.h"
#include "tests/fixtures/TemporaryFolder.h"

// One status event as the session delivered it; the job's section name is taken at delivery,
// since the job itself may be gone when the test looks.
struct RecordedEvent {
  TSyncStatusKind Kind;
  std::string Text;
  std::int32_t Index;
  std::int32_t Count;
  TSyncJob* Job;
  std::string JobSection;
};

// The program that the update files carry: it writes its arguments into the file its first
// argument names, so a test can tell that it ran and with what. The signature appended after it
// is never reached, since the script ends at "exit".
inline const std::string UpdateProgram = "#!/bin/sh\necho \"$@\" > \"$1\"\nexit 0\n";

inline bool PathExists(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0;
}

inline bool IsExecutable(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0 && (status.st_mode & 0111) != 0;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SessionTest : public ::testing::Test {
protected:
  // The signing keys are made once: making them is the slowest step of these tests.
  static void SetUpTestSuite() {
    if (!FSigning) FSigning = new SigningFixture();
  }
  static void TearDownTestSuite() {
    delete FSigning;
    FSigning = nullptr;
  }
  static const SigningFixture& Signing() { return *FSigning; }

  void SetUp() override {
    ASSERT_NE(nullptr, Logger);
    // The first line of a process brings the machine-information block; it is not the test's.
    if (LogLines().empty()) Logger->Log("Session test begins");
    FLinesBefore = LogLines().size();
    setenv("PRAVEX_TRUSTED_SIGNERS", Signing().TrustedSignersFile().c_str(), 1);
    FServer.AcceptPosts("/log/LogServer.asp");
  }

  void TearDown() override {
    FSession.reset();
    unsetenv("PRAVEX_TRUSTED_SIGNERS");
  }

  // A configuration that points every URL at the loopback server; extra is appended as it
  // stands (more sections, or more GENERAL lines when it begins with them).
  std::string Configuration(const std::string& general, const std::string& rest) const {
    return "[GENERAL]\r\n"
           "CompanyName=Test Maker\r\n"
           "FTPHost=" + FServer.Host() + "\r\n"
           "FTPPath=updates\r\n"
           "SessionLogPath=logs/generic\r\n"
           "LogServer=" + FServer.Url("/log/LogServer.asp") + "\r\n"
           "VersionFile=" + FServer.Url("/site/versions.ini") + "\r\n" +
           general + rest;
  }

  // Serves the configuration and the version file and creates the session, wired to the recorder.
  void CreateSession(const std::string& configuration,
                     const std::string& versions = "[Versions]\r\nApp=2.0\r\n") {
    FServer.Serve("/site/config.ini", configuration);
    FServer.Serve("/site/versions.ini", versions);
    FSession = std::make_unique<TSyncSession>();
    FSession->SetOnStatus([this](TSyncStatusKind kind, const std::string& text,
                                 std::int32_t index, std::int32_t count, bool& cancel,
                                 TSyncJob* job) {
      FEvents.push_back({kind, text, index, count, job, job ? job->SectionName() : ""});
      if (FOnEvent) FOnEvent(FEvents.back(), cancel);
    });
    FSession->SetConfigFile(FServer.Url("/site/config.ini"));
  }

  void StartSession(const std::string& configuration,
                    const std::string& versions = "[Versions]\r\nApp=2.0\r\n") {
    CreateSession(configuration, versions);
    FSession->Startup();
  }

  // Serves a signed copy of the update program under /updates/name.
  void ServeSignedProgram(const std::string& name, TestSigner signer = TestSigner::Valid) {
    const std::string path = Signing().PathOf("signed-" + name);
    Signing().WriteSignedFile(path, UpdateProgram, signer);
    FServer.Serve("/updates/" + name, ReadTestFile(path));
  }

  TSyncJob* Job(const std::string& section) const {
    for (int index = 0; index < FSession->Jobs().Count(); ++index)
      if (TSyncJob* found = Find(static_cast<TSyncJob*>(FSession->Jobs().Objects(index)), section))
        return found;
    return nullptr;
  }

  static TSyncJob* Find(TSyncJob* job, const std::string& section) {
    if (job->SectionName() == section) return job;
    for (int index = 0; index < job->DependentCount(); ++index)
      if (TSyncJob* found = Find(job->GetDependent(index), section)) return found;
    return nullptr;
  }

  static std::vector<std::string> LogLines() { return LoggedLines(); }

  // The log entries added since the test began; a time-stamped entry without its stamp.
  std::vector<std::string> NewLogMessages() const {
    const std::vector<std::string> all = LogLines();
    std::vector<std::string> messages;
    for (std::size_t index = FLinesBefore; index < all.size(); ++index) {
      const std::string& line = all[index];
      const std::size_t separator = line.find(": ");
      const bool stamped = separator != std::string::npos && separator > 0 &&
                           std::isdigit(static_cast<unsigned char>(line[0]));
      messages.push_back(stamped ? line.substr(separator + 2) : line);
    }
    return messages;
  }

  int CountLogged(const std::string& message) const {
    int count = 0;
    for (const std::string& line : NewLogMessages()) count += line == message;
    return count;
  }

  bool LoggedContaining(const std::string& part) const {
    for (const std::string& line : NewLogMessages())
      if (Contains(line, part)) return true;
    return false;
  }

  // Index of the first new log message equal to message, or -1.
  int LogIndexOf(const std::string& message) const {
    const std::vector<std::string> messages = NewLogMessages();
    for (std::size_t index = 0; index < messages.size(); ++index)
      if (messages[index] == message) return static_cast<int>(index);
    return -1;
  }

  std::vector<int> Kinds() const { return KindsOf(FEvents); }

  // The kinds without the transfer object's own (1 to 3).
  std::vector<int> SessionKinds() const {
    std::vector<int> kinds;
    for (const RecordedEvent& event : FEvents)
      if (event.Kind > skProgress) kinds.push_back(event.Kind);
    return kinds;
  }

  std::vector<int> KindsFolded() const { return FoldProgressRuns(Kinds()); }

  void SelectAll() {
    for (int index = 0; index < FSession->Jobs().Count(); ++index)
      SelectTree(static_cast<TSyncJob*>(FSession->Jobs().Objects(index)));
  }

  static void SelectTree(TSyncJob* job) {
    job->SetSelected(true);
    for (int index = 0; index < job->DependentCount(); ++index)
      SelectTree(job->GetDependent(index));
  }

  inline static SigningFixture* FSigning = nullptr;

  TemporaryFolder FFolder;  // first: the session's temporary folder lies inside it
  HttpTestServer FServer;
  std::unique_ptr<TSyncSession> FSession;
  std::vector<RecordedEvent> FEvents;
  std::function<void(RecordedEvent&, bool& cancel)> FOnEvent;
  std::size_t FLinesBefore = 0;
};
