// This file implements TToolProcess with posix_spawn and a pipe.
#include "tests/tools/ToolProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program as a child process and hands over its standard output line by line through a
// pipe. The constructor spawns the child and keeps the pipe's read end, ReadLine gathers bytes in
// FPending until a line is whole, and Wait reaps the child and stores its exit code. A positive
// FProcess means the child is still to be reaped, which Stop, Wait and the destructor check first.
extern char** environ;

namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

TToolProcess::TToolProcess(const std::vector<std::string>& arguments, bool withErrors) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int result = posix_spawn(&FProcess, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (result != 0) {
    close(pipeEnds[0]);
    throw std::runtime_error("cannot start " + arguments.front());
  }
  FOutput = pipeEnds[0];
}

TToolProcess::~TToolProcess() {
  if (FProcess > 0) {
    kill(FProcess, SIGTERM);
    for (int i = 0; i < 100 && waitpid(FProcess, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    // If the loop has already reaped the child, this returns -1 and SIGKILL is skipped.
    if (waitpid(FProcess, nullptr, WNOHANG) == 0) {
      kill(FProcess, SIGKILL);
      waitpid(FProcess, nullptr, 0);
    }
  }
  if (FOutput >= 0) close(FOutput);
}

bool TToolProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Buffered text is searched before the clock is checked, so lines that arrived in one read are
    // returned without polling again.
    const std::size_t end = FPending.find('\n');
    if (end != std::string::npos) {
      line = FPending.substr(0, end);
      FPending.erase(0, end + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || FOutput < 0) return false;
    pollfd pollEntry{.fd = FOutput, .events = POLLIN, .revents = 0};
    if (poll(&pollEntry, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(FOutput, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    FPending.append(buffer, static_cast<std::size_t>(count));
  }
}

int TToolProcess::Stop() {
  if (FProcess > 0) kill(FProcess, SIGTERM);
  return Wait();
}

int TToolProcess::Wait() {
  if (FProcess > 0) {
    int status = 0;
    while (waitpid(FProcess, &status, 0) < 0 && errno == EINTR) {
    }
    FExitCode = ExitCodeOf(status);
    // From here on a second Wait returns the stored code, and no signal goes to a process number
    // the system may have reused.
    FProcess = -1;
  }
  return FExitCode;
}

int RunTool(const std::vector<std::string>& arguments, std::string& output) {
  TToolProcess process(arguments);
  output.clear();
  std::string line;
  while (process.ReadLine(line, std::chrono::seconds(30))) output += line + "\n";
  return process.Wait();
}
