// This file declares GetTempPath, the user's private temporary folder.
#pragma once

#include <string>

// "${TMPDIR:-/tmp}/pravex-<uid>/", created with mode 0700 when missing, always with a trailing
// "/". An existing entry of that name is refused when it is a symbolic link, not a folder or owned
// by another user, since other users could then read or plant our files; the result is then an
// empty text.
std::string GetTempPath();

// The same; when the folder is refused or cannot be made, the result is empty and refusal says
// why, naming the folder.
std::string GetTempPath(std::string& refusal);
