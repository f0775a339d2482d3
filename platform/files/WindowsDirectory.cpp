// This file implements GetWindowsDirectory over the setting PRAVEX_WINDIR.
#include "platform/files/WindowsDirectory.h"

#include <cstdlib>

std::string GetWindowsDirectory() {
  const char* setting = std::getenv("PRAVEX_WINDIR");
  std::string folder = setting && *setting ? setting : "/etc";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
