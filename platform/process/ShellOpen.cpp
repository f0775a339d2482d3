// This file implements ShellOpen and StartShellOpen over xdg-open.
#include "platform/process/ShellOpen.h"

#include <cerrno>
#include <sys/wait.h>
#include <system_error>
#include <thread>

#include "platform/process/Process.h"

namespace {

// Waits for the one process on a thread of its own, so that nobody has to wait for it and it
// leaves no zombie; it waits for that process only and so never takes another's end.
void CollectInBackground(ProcessInformation& process) {
  const pid_t child = process.ProcessId;
  try {
    std::thread([child] {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    process = ProcessInformation{};
  } catch (const std::system_error&) {
    // No thread to spare: the process module collects it after one of its next starts.
    CloseProcess(process);
  }
}

}  // namespace

bool ShellOpen(const std::string& file) {
  ProcessInformation opener;
  if (!SpawnProcess({"xdg-open", file}, opener)) return false;
  bool ended = WaitForProcess(opener, -1) == WaitResult::Ended;
  bool opened = ended && opener.ExitCode == 0;
  CloseProcess(opener);
  return opened;
}

bool StartShellOpen(const std::string& file) {
  ProcessInformation opener;
  if (!SpawnProcess({"xdg-open", file}, opener)) return false;
  CollectInBackground(opener);
  return true;
}
