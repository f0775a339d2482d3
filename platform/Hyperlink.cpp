// This file implements NavigateHyperlink over xdg-open.
#include "platform/Hyperlink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>

// Opens a link by running xdg-open as a child process and waiting for it to end. NavigateHyperlink
// first asks IsNavigableHyperlink, which accepts only three schemes and refuses control
// characters. The child inherits this process's environment and receives the target as a single
// argument, with no shell in between.
extern char** environ;

namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

bool IsNavigableHyperlink(const std::string& target) {
  const bool controlCharacter = std::any_of(target.begin(), target.end(), [](char c) {
    return std::iscntrl(static_cast<unsigned char>(c)) != 0;
  });
  if (controlCharacter) return false;
  return StartsWithIgnoringCase(target, "http://") || StartsWithIgnoringCase(target, "https://") ||
         StartsWithIgnoringCase(target, "mailto:");
}

bool NavigateHyperlink(const std::string& target) {
  if (!IsNavigableHyperlink(target)) return false;
  std::string program = "xdg-open";
  std::string argument = target;
  // The argument array needs writable pointers, hence the local string copies.
  std::array<char*, 3> argv = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  // A signal can interrupt the wait, so EINTR repeats it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
