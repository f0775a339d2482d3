// This file implements ReadRegularFile with POSIX calls.
#include "platform/files/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileRead ReadRegularFile(const std::string& path, std::string& content, int& error) {
  // Not blocking, so that opening a pipe without a writer does not wait before it is refused.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    error = errno;
    return RegularFileRead::CannotOpen;
  }
  struct stat status{};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = EINVAL;
    close(descriptor);
    return RegularFileRead::NotRegular;
  }
  content.clear();
  char block[16384];
  for (;;) {
    const ssize_t count = read(descriptor, block, sizeof block);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno;
      close(descriptor);
      return RegularFileRead::CannotRead;
    }
    content.append(block, static_cast<std::size_t>(count));
  }
  close(descriptor);
  return RegularFileRead::Done;
}

bool IsRegularOrMissing(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  return errno == ENOENT;
}
