// This file implements GetTempPath over TMPDIR.
#include "platform/files/TempPath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string PrivateFolderName() {
  const char* parent = std::getenv("TMPDIR");
  std::string folder = parent && *parent ? parent : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder != "/") folder += '/';
  return folder + "pravex-" + std::to_string(geteuid());
}

std::string SystemError(const std::string& what, const std::string& folder, int error) {
  return "Cannot " + what + " the temporary folder " + folder + ". " + std::strerror(error);
}

}  // namespace

std::string GetTempPath() {
  std::string ignored;
  return GetTempPath(ignored);
}

std::string GetTempPath(std::string& refusal) {
  const std::string folder = PrivateFolderName();
  refusal.clear();
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    refusal = SystemError("create", folder, errno);
    return {};
  }
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) {
    refusal = SystemError("read", folder, errno);
    return {};
  }
  if (S_ISLNK(status.st_mode)) {
    refusal = "The temporary folder " + folder + " is a symbolic link.";
  } else if (!S_ISDIR(status.st_mode)) {
    refusal = "The temporary folder " + folder + " is not a folder.";
  } else if (status.st_uid != geteuid()) {
    refusal = "The temporary folder " + folder + " belongs to another user (uid " +
              std::to_string(status.st_uid) + ").";
  } else if ((status.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    // A folder of ours that others can reach is closed again rather than refused.
    refusal = SystemError("close", folder, errno);
  }
  return refusal.empty() ? folder + '/' : std::string();
}
