// This file tests that pravex-host, given a close option, ends on time whatever the control shows:
// real host processes against a loopback site whose log server misbehaves, or whose configuration
// fails the control's start-up, with the "Error" boxes answered by the host and printed on its
// standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"
#include "tests/fixtures/ToolProcess.h"

namespace {

using namespace std::chrono_literals;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

enum class LogServerKind { Refusing, Silent, MissingFile, Unnamed };

struct CloseCase {
  const char* Name;
  LogServerKind LogServer;
  // The configuration file; "@SITE@" stands for the site, "@LOG@" for the LogServer line.
  std::string Configuration;
  // How long the run may take from its start: the close option's 2 s, the close handling and, for
  // a server that never answers, the log POST's own total time-out of 60 s.
  std::chrono::seconds Bound;
};

// Names the case in the test's output.
void PrintTo(const CloseCase& test, std::ostream* stream) { *stream << test.Name; }

const std::string StartingConfiguration =
    "[GENERAL]\nCompanyName=Demo Company\nFTPHost=@SITE@\nFTPPath=updates\nRetries=0\n"
    "VersionFile=http://@SITE@/versions.txt\n@LOG@SessionLogPath=logs\n";

std::string RandomBytes() {
  std::mt19937 generator(20240611);
  std::string bytes(4096, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// A port on the loopback interface where nobody listens.
int ClosedPort() {
  HttpTestServer server;
  return server.Port();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

struct HostResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error
  std::chrono::duration<double> Time{};
  bool Ended = false;
};

// Runs pravex-host and stops it when it has not ended within bound.
HostResult RunHostWithin(const std::vector<std::string>& arguments, std::chrono::seconds bound) {
  std::vector<std::string> command = {PRAVEX_HOST_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + bound;
  ToolProcess process(command, true);
  HostResult result;
  std::string line;
  while (process.ReadLine(line, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())))
    result.Output += line + "\n";
  result.Ended = std::chrono::steady_clock::now() < deadline;
  result.ExitCode = result.Ended ? process.Wait() : process.Stop();
  result.Time = std::chrono::steady_clock::now() - start;
  return result;
}

class PravexHostClose : public ::testing::TestWithParam<CloseCase> {
protected:
  void SetUp() override {
    setenv("PRAVEX_REGISTRY", (FFolder / "registry.reg").c_str(), 1);
    setenv("PRAVEX_WINDIR", FFolder.Path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FSite.Serve("/versions.txt", "[Versions]\n");
  }

  std::string LogServerLine(LogServerKind kind) {
    switch (kind) {
      case LogServerKind::Refusing:
        return "LogServer=http://127.0.0.1:" + std::to_string(ClosedPort()) + "/log/post\n";
      case LogServerKind::Silent:
        // Longer than the POST may wait; the server's end cuts it short.
        FSite.ServeStalled("/log/post", 10min);
        return "LogServer=" + FSite.Url("/log/post") + "\n";
      case LogServerKind::MissingFile:
        return "LogServer=file://" + FFolder / "no-such-folder" + "/log.txt\n";
      case LogServerKind::Unnamed: return "";
    }
    return "";
  }

  // The session's local log, in the control's private folder below TMPDIR.
  std::string SessionLog() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FFolder.Path()))
      if (entry.path().filename() == "PXLOG.tmp") return TemporaryFolder::ReadFile(entry.path());
    return {};
  }

  TemporaryFolder FFolder{TemporaryFolder::PointTmpDir};
  HttpTestServer FSite;
};

TEST_P(PravexHostClose, EndsOnTimeAnsweringAndPrintingTheErrorBox) {
  const CloseCase& test = GetParam();
  std::string configuration = Replaced(test.Configuration, "@LOG@", LogServerLine(test.LogServer));
  FSite.Serve("/config.ini", Replaced(configuration, "@SITE@", FSite.Host()));

  const HostResult run = RunHostWithin(
      {"--set", "ConfigFile=" + FSite.Url("/config.ini"), "--close-after", "2"}, test.Bound);
  ASSERT_TRUE(run.Ended) << "still running after " << test.Bound.count() << " s:\n" << run.Output;
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_TRUE(Contains(run.Output, "event OnDestroy\n")) << run.Output;
  // The box of the close handling, printed and answered after the control's OnDestroy.
  const std::string closing = run.Output.substr(std::min(run.Output.find("event OnDestroy\n"), run.Output.size()));
  EXPECT_TRUE(Contains(closing, "pravex-host: box \"Error\": ")) << run.Output;
  EXPECT_TRUE(Contains(closing, "pravex-host: box \"Error\" answered OK\n")) << run.Output;
  EXPECT_TRUE(Contains(closing, "DllCanUnloadNow: ")) << run.Output;
  // The handling went on after the answer: the error's log line was written and saved.
  const std::string log = SessionLog();
  EXPECT_TRUE(Contains(log.substr(std::min(log.find(">>> Destroy Begin"), log.size())), "Exception raised:"))
      << log;
}

INSTANTIATE_TEST_SUITE_P(
    , PravexHostClose,
    ::testing::Values(
        CloseCase{"RefusingLogServer", LogServerKind::Refusing, StartingConfiguration, 30s},
        CloseCase{"SilentLogServer", LogServerKind::Silent, StartingConfiguration, 95s},
        CloseCase{"SecondAttemptToAMissingFile", LogServerKind::MissingFile, StartingConfiguration, 30s},
        CloseCase{"EmptyConfiguration", LogServerKind::Unnamed, "", 30s},
        CloseCase{"RandomBytes", LogServerKind::Unnamed, RandomBytes(), 30s},
        CloseCase{"NoGeneralSection", LogServerKind::Unnamed,
                  "[VARIABLES]\nA=1\n\n[JOB_A]\nName=A\nExistFormula=1\n", 30s}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Name); });

}  // namespace
