// This file implements ShellOpen over xdg-open.
#include "platform/process/ShellOpen.h"

#include "platform/process/Process.h"

bool ShellOpen(const std::string& file) {
  ProcessInformation opener;
  if (!SpawnProcess({"xdg-open", file}, opener)) return false;
  bool ended = WaitForProcess(opener, -1) == TWaitResult::Ended;
  bool opened = ended && opener.ExitCode == 0;
  CloseProcess(opener);
  return opened;
}
