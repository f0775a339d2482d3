// This file declares the file-system queries and changes the engine makes: whether a file or a
// folder exists, whether a name is a regular file of its own, making a folder, and a rename that
// never replaces a file.
#pragma once

#include <string>

// True when path names something that is not a folder (a link is followed); false for "".
bool FileExists(const std::string& path);
// True when path names a folder (a link is followed); false for "".
bool DirectoryExists(const std::string& path);
// True when path names a regular file itself (a symbolic link is not followed, and so refused) or
// names nothing yet.
bool IsRegularOrMissing(const std::string& path);
// Makes one folder (mode 0777 less the umask); false, with errno set, when it cannot.
bool CreateDirectory(const std::string& path);
// Renames from to to, failing (errno EEXIST) rather than replacing an existing file. Where the file
// system cannot refuse the replacement itself, a hard link to the new name followed by removing
// the old one does the same.
bool RenameFileNoReplace(const std::string& from, const std::string& to);
