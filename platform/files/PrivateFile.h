// This file declares CreatePrivateFile, which opens a file for writing that only its owner reads.
#pragma once

#include <cstdio>
#include <string>

// Opens path for writing from its start, emptied; a missing file is created with mode 0600, and an
// existing regular file loses any access of others. A symbolic link at path is refused (ELOOP),
// never followed, and a pipe without a reader is refused (ENXIO) rather than waited on. Returns a
// binary stdio stream, or null with errno set.
std::FILE* CreatePrivateFile(const std::string& path);
