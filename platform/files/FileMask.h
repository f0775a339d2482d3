// This file declares MatchesFileMask and DeleteMatching: file-name masks and deletion by mask.
#pragma once

#include <string>

// Whether name matches mask by the Windows wildcard rules: "*" any run of characters, "?" one
// character, ASCII letters compared without regard to case, and a trailing ".*" that also matches
// a name without any extension ("QNL*.*" matches "QNL1" as well as "QNL1.tmp").
bool MatchesFileMask(const std::string& name, const std::string& mask);

// Deletes every entry of folder whose name matches mask, whatever its permissions; a symbolic link
// is removed itself, never followed. Folders are not descended into, and an entry that cannot be
// deleted (a folder, for one) is skipped. Returns how many entries were deleted.
int DeleteMatching(const std::string& folder, const std::string& mask);
