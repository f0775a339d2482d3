// This file implements GetTempFileName with exclusive creation.
#include "platform/files/TempFileName.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::string GetTempFileName(const std::string& folder, const std::string& prefix) {
  // Start from a number that differs between calls and processes, then take the next free one.
  auto seed = static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (getpid() << 8));
  const std::string stem = folder + prefix.substr(0, 3);
  for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
    unsigned number = (seed + attempt) % 0xFFFF + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%X.tmp", number);
    std::string path = stem + suffix;
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file >= 0) {
      close(file);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}
