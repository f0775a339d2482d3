// This file implements starting programs with posix_spawnp and waiting for them with waitpid.
#include "platform/process/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "rtl/TrimBlanks.h"

extern char** environ;

namespace {

// Programs let go of before they ended; collected whenever we start or let go of another.
std::vector<pid_t>& UnawaitedChildren() {
  static std::vector<pid_t> children;
  return children;
}

void CollectEndedChildren() {
  auto& children = UnawaitedChildren();
  std::erase_if(children, [](pid_t child) {
    int status = 0;
    pid_t result = waitpid(child, &status, WNOHANG);
    return result == child || (result < 0 && errno == ECHILD);
  });
}

void RecordEnd(ProcessInformation& process, int status) {
  process.Ended = true;
  process.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  const std::size_t end = commandLine.size();
  while (at < end && IsSpaceOrTab(commandLine[at])) ++at;
  if (at == end) return arguments;

  // The program name: quotes only group, backslashes are path separators.
  std::string program;
  bool quoted = false;
  for (; at < end && (quoted || !IsSpaceOrTab(commandLine[at])); ++at) {
    if (commandLine[at] == '"')
      quoted = !quoted;
    else
      program += commandLine[at];
  }
  arguments.push_back(std::move(program));

  while (true) {
    while (at < end && IsSpaceOrTab(commandLine[at])) ++at;
    if (at == end) break;
    std::string argument;
    quoted = false;
    while (at < end && (quoted || !IsSpaceOrTab(commandLine[at]))) {
      char c = commandLine[at];
      if (c == '\\') {
        std::size_t backslashes = 0;
        while (at < end && commandLine[at] == '\\') ++backslashes, ++at;
        if (at < end && commandLine[at] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++at;
          }
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (c == '"') {
        if (quoted && at + 1 < end && commandLine[at + 1] == '"') {
          argument += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += c;
        ++at;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

bool SpawnProcess(const std::vector<std::string>& arguments, ProcessInformation& process) {
  process = ProcessInformation{};
  CollectEndedChildren();
  if (arguments.empty() || arguments[0].empty()) {
    errno = ENOENT;
    return false;
  }
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The program inherits none of our files beyond the standard three, and starts with the
  // default signal handling whatever this process has blocked or ignored.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t noSignals, allSignals;
  sigemptyset(&noSignals);
  sigfillset(&allSignals);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &allSignals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = -1;
  int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    errno = error;
    return false;
  }
  process.ProcessId = child;
  return true;
}

bool CreateProcess(const std::string& commandLine, ProcessInformation& process) {
  return SpawnProcess(SplitCommandLine(commandLine), process);
}

WaitResult WaitForProcess(ProcessInformation& process, int timeoutMilliseconds) {
  if (process.Ended) return WaitResult::Ended;
  if (process.ProcessId <= 0) return WaitResult::Failed;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMilliseconds, 0));
  while (true) {
    int status = 0;
    pid_t result = waitpid(process.ProcessId, &status, WNOHANG);
    if (result == process.ProcessId) {
      RecordEnd(process, status);
      return WaitResult::Ended;
    }
    if (result < 0 && errno != EINTR) return WaitResult::Failed;
    auto now = Clock::now();
    if (timeoutMilliseconds >= 0 && now >= deadline) return WaitResult::TimedOut;
    auto pause = std::chrono::microseconds(500);
    if (timeoutMilliseconds >= 0)
      pause = std::min(pause, std::chrono::duration_cast<std::chrono::microseconds>(deadline - now));
    std::this_thread::sleep_for(pause);
  }
}

void CloseProcess(ProcessInformation& process) {
  if (process.ProcessId > 0 && !process.Ended) {
    UnawaitedChildren().push_back(process.ProcessId);
    CollectEndedChildren();
  }
  process = ProcessInformation{};
}
