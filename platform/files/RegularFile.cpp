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
  // Read straight into the content, sized for the file as it is now (one byte more, to see its
  // end); a file that grows meanwhile is read to its end all the same.
  std::size_t length = 0;
  content.resize(static_cast<std::size_t>(status.st_size) + 1);
  for (;;) {
    if (length == content.size()) content.resize(content.size() * 2);
    const ssize_t count = read(descriptor, content.data() + length, content.size() - length);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno;
      close(descriptor);
      return RegularFileRead::CannotRead;
    }
    length += static_cast<std::size_t>(count);
  }
  content.resize(length);
  close(descriptor);
  return RegularFileRead::Done;
}
