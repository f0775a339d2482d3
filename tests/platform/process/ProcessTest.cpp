// This file tests starting programs by command line and waiting for them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "platform/process/Process.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

using Strings = std::vector<std::string>;

// Writes an executable /bin/sh script.
std::string WriteScript(const TemporaryFolder& folder, const std::string& name,
                        const std::string& body) {
  return folder.WriteFile(name, "#!/bin/sh\n" + body + "\n", 0755);
}

// Ends each line with a line feed, as the echo calls of the test script do, so the result can be
// compared with the whole output file.
std::string Lines(const Strings& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TEST(SplitCommandLine, FollowsWindowsRules) {
  struct Case {
    std::string CommandLine;
    Strings Arguments;
  };
  // Backslashes count only in front of a quote: a\\b stays as it is, while in a\\\"b the first two
  // become one backslash and the third makes the quote a plain character, giving a\"b. Inside
  // quotes a doubled quote stands for one quote, and an unclosed quote runs to the end of the
  // line.
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"prog", {"prog"}},
      {"  prog  a   b ", {"prog", "a", "b"}},
      {"prog a\tb", {"prog", "a", "b"}},
      {R"("C:\Program Files\x.exe" -s)", {R"(C:\Program Files\x.exe)", "-s"}},
      {R"(C:\dir\prog.exe "a b" c)", {R"(C:\dir\prog.exe)", "a b", "c"}},
      {R"(p "a "b" c" d)", {"p", "a b c", "d"}},
      {R"(p a\\b a\"b)", {"p", R"(a\\b)", R"(a"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p "unclosed arg)", {"p", "unclosed arg"}},
      {R"("pr"og" x)", {"prog x"}},
      {R"(p\ "x)", {R"(p\)", "x"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitCommandLine(c.CommandLine), c.Arguments) << c.CommandLine;
}

TEST(Process, PassesArgumentsWithoutShellAndReportsExitCode) {
  TemporaryFolder folder;
  std::string output = folder / "arguments.txt";
  // The blank in the script's name makes the quotes around it in the command line necessary. The
  // output path travels in the environment, so it does not appear among the arguments under test.
  std::string script = WriteScript(folder, "echo args.sh",
                                   "for a in \"$@\"; do echo \"$a\" >> \"$OUT\"; done\nexit 3");
  setenv("OUT", output.c_str(), 1);
  ProcessInformation process;
  ASSERT_TRUE(CreateProcess("\"" + script + "\" one \"two words\" ';' '$HOME' `x` > " +
                                folder / "redirected",
                            process));
  ASSERT_EQ(WaitForProcess(process, 10000), WaitResult::Ended);
  unsetenv("OUT");
  EXPECT_EQ(process.ExitCode, 3);
  EXPECT_EQ(TemporaryFolder::ReadFile(output),
            Lines({"one", "two words", "';'", "'$HOME'", "`x`", ">", folder / "redirected"}));
  // A shell would have taken "> file" as a redirection and created this file. Here both words must
  // arrive as ordinary arguments.
  EXPECT_FALSE(std::filesystem::exists(folder / "redirected"));
  CloseProcess(process);
}

TEST(Process, FindsProgramOnPath) {
  ProcessInformation process;
  // The quotes keep "exit 5" together. Split in two, sh would run a bare "exit" and take the 5 as
  // its $0, so the exit code would be 0.
  ASSERT_TRUE(CreateProcess("sh -c \"exit 5\"", process));
  ASSERT_EQ(WaitForProcess(process, 10000), WaitResult::Ended);
  EXPECT_EQ(process.ExitCode, 5);
}

TEST(Process, RefusesWhatCannotStart) {
  TemporaryFolder folder;
  // Mode 0644 gives nobody the right to execute, so the start is refused with EACCES even when the
  // tests run as root.
  std::string notExecutable = folder.WriteFile("data.sh", "#!/bin/sh\nexit 0\n", 0644);
  const std::pair<std::string, int> cases[] = {
      {"", ENOENT},
      {"pravex-no-such-program-xyz arg", ENOENT},
      {folder / "missing.sh", ENOENT},
      {notExecutable, EACCES},
  };
  for (const auto& [commandLine, error] : cases) {
    ProcessInformation process;
    // Cleared so that the value compared below comes from this call and not from an earlier case.
    errno = 0;
    EXPECT_FALSE(CreateProcess(commandLine, process)) << commandLine;
    EXPECT_EQ(errno, error) << commandLine;
  }
}

TEST(Process, WaitTimesOutWhileRunning) {
  TemporaryFolder folder;
  std::string script = WriteScript(folder, "slow.sh", "sleep 0.3");
  ProcessInformation process;
  ASSERT_TRUE(CreateProcess(script, process));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForProcess(process, 10), WaitResult::TimedOut);
  // The script sleeps 300 ms, so staying below 250 ms shows that the wait gave up early and did
  // not sit through the sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  // A negative time waits without limit. The last wait, with time 0, must know the result from
  // before, because the system reports the end of a child only once.
  EXPECT_EQ(WaitForProcess(process, -1), WaitResult::Ended);
  EXPECT_EQ(process.ExitCode, 0);
  EXPECT_EQ(WaitForProcess(process, 0), WaitResult::Ended) << "an ended process stays ended";
}

TEST(Process, ReportsSignalAsExitCode) {
  ProcessInformation process;
  // No shell stands in between, so $$ is expanded by the started sh, which kills itself. The
  // result follows the shell convention of 128 plus the signal number, here 137.
  ASSERT_TRUE(CreateProcess("sh -c \"kill -9 $$\"", process));
  ASSERT_EQ(WaitForProcess(process, 10000), WaitResult::Ended);
  EXPECT_EQ(process.ExitCode, 128 + 9);
}

TEST(Process, WaitFailsForProcessNotOurs) {
  ProcessInformation none;
  EXPECT_EQ(WaitForProcess(none, 10), WaitResult::Failed);
  // Process 1 exists but is not a child of the test, and a process can wait only for its own
  // children.
  ProcessInformation stranger{.ProcessId = 1};
  EXPECT_EQ(WaitForProcess(stranger, 10), WaitResult::Failed);
}

TEST(Process, PassesOnlyStandardFiles) {
  TemporaryFolder folder;
  int heldFile = open((folder / "held.txt").c_str(), O_WRONLY | O_CREAT, 0600);  // no O_CLOEXEC
  // Numbers 0 to 2 are the standard files, which the child is meant to get; the held file needs a
  // higher number for the test to mean anything.
  ASSERT_GE(heldFile, 3);
  // The script lists the open files of its own shell. That shell may hold the script open as well,
  // so the test looks for the held number on a line of its own and does not compare the whole
  // list.
  std::string script = WriteScript(folder, "fds.sh", "ls /proc/$$/fd > \"$1\"");
  ProcessInformation process;
  ASSERT_TRUE(CreateProcess(script + " " + folder / "fds.txt", process));
  ASSERT_EQ(WaitForProcess(process, 10000), WaitResult::Ended);
  close(heldFile);
  std::string fds = TemporaryFolder::ReadFile(folder / "fds.txt");
  EXPECT_EQ(fds.find("\n" + std::to_string(heldFile) + "\n"), std::string::npos) << fds;
}

TEST(Process, ClosedProcessLeavesNoZombie) {
  TemporaryFolder folder;
  std::string script = WriteScript(folder, "short.sh", "sleep 0.05");
  ProcessInformation process;
  ASSERT_TRUE(CreateProcess(script, process));
  // Kept aside because CloseProcess resets the field to -1, and the number is needed for the look
  // into /proc.
  pid_t child = process.ProcessId;
  CloseProcess(process);
  EXPECT_EQ(process.ProcessId, -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Starting (or closing) another program collects the ended one.
  ProcessInformation next;
  ASSERT_TRUE(CreateProcess("true", next));
  WaitForProcess(next, -1);
  // An ended child keeps its /proc entry until its parent collects it, so a vanished entry proves
  // the collection. The 300 ms pause gives the 50 ms script ample time to end first.
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(child)));
}
