// This file implements the file-system queries and changes over POSIX calls.
#include "platform/files/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers path queries with stat or lstat and changes names with single system calls, reporting
// failure as false. StatusOf serves the two existence checks, for which a failed stat counts as
// absent.
bool StatusOf(const std::string& path, struct stat& status) {
  return !path.empty() && stat(path.c_str(), &status) == 0;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat status {};
  return StatusOf(path, status) && !S_ISDIR(status.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat status {};
  return StatusOf(path, status) && S_ISDIR(status.st_mode);
}

bool IsRegularOrMissing(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  // Other errors, such as a denied search, do not count as missing.
  return errno == ENOENT;
}

bool CreateDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RenameFileNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only an unsupported flag or call leads to the fallback; EEXIST is final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}
