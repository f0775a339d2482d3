// This file declares ReadRegularFile, which reads a regular file whole.
#pragma once

#include <string>

// How ReadRegularFile ended.
enum class RegularFileRead { Done, CannotOpen, NotRegular, CannotRead };

// Reads the file at path whole into content. Anything but a regular file is refused unread, since
// a device or a pipe could block or never end. On CannotOpen and CannotRead, error holds errno of
// the failed call; on NotRegular it is EINVAL. Content is only complete on Done.
RegularFileRead ReadRegularFile(const std::string& path, std::string& content, int& error);
