// This file implements MakeExecutableForOwner.
#include "platform/files/ExecutableMode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MakeExecutableForOwner(const std::string& path) {
  // Opened without following a link, so the mode change lands on the file that was checked.
  // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below.
  const int descriptor =
      open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat status {};
  bool done = fstat(descriptor, &status) == 0;
  if (done && !S_ISREG(status.st_mode)) {
    errno = EACCES;
    done = false;
  }
  if (done) done = fchmod(descriptor, (status.st_mode & 07777) | S_IXUSR) == 0;
  const int savedError = errno;
  close(descriptor);
  errno = savedError;
  return done;
}
