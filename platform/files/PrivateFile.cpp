// This file implements CreatePrivateFile over open with O_NOFOLLOW.
#include "platform/files/PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* CreatePrivateFile(const std::string& path) {
  const int descriptor = open(path.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              0600);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // A file written before by a looser program keeps no access for others; devices stay as they are.
  bool usable = fstat(descriptor, &status) == 0;
  if (usable && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0)
    usable = fchmod(descriptor, status.st_mode & 0700) == 0;
  std::FILE* file = usable ? fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    errno = error;
  }
  return file;
}
