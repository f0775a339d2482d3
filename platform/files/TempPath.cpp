// This file implements GetTempPath over TMPDIR.
#include "platform/files/TempPath.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::string GetTempPath() {
  const char* parent = std::getenv("TMPDIR");
  std::string folder = parent && *parent ? parent : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder != "/") folder += '/';
  folder += "pravex-" + std::to_string(geteuid());

  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return {};
  if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return {};
  // A folder of ours that others can reach is closed again rather than refused.
  if ((status.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder + '/';
}
