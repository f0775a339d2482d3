// This file implements how the benchmarks run programs.
#include "bench/BenchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

// Starts child programs directly from argument lists and measures them. Run builds on Spawn: it
// waits for the child, takes the child's peak memory from the same wait, and turns any
// unsuccessful end into an exception. CurlTransferSeconds builds on Run in turn, sending curl's
// standard output to a file and parsing the time from there.
extern char** environ;

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputFile) {
  std::vector<char*> argv;
  // The pointers borrow the strings in arguments, which outlive the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error code instead of setting errno.
  if (error != 0) throw std::runtime_error(arguments[0] + ": " + std::strerror(error));
  return pid;
}

ChildResult Run(const std::vector<std::string>& arguments, const std::string& outputFile) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point started = Clock::now();
  pid_t pid = Spawn(arguments, outputFile);
  int status = 0;
  rusage usage{};
  // A signal may interrupt the wait, so EINTR just repeats it.
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  ChildResult result{std::chrono::duration<double>(Clock::now() - started).count(), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments[0] + " failed");
  return result;
}

double CurlTransferSeconds(const std::string& url, const std::string& target,
                           const std::string& timeFile) {
  Run({"curl", "-s", "-S", "-f", "-o", target, "-w", "%{time_total}", url}, timeFile);
  double seconds = 0;
  // A missing or unreadable number leaves or sets 0, which the check below rejects.
  std::ifstream(timeFile) >> seconds;
  if (seconds <= 0) throw std::runtime_error("curl reported no time");
  return seconds;
}
