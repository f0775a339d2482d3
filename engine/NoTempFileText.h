// This file declares NoTempFileText, the log text of a download that got no temporary file.
#pragma once

#include <string>

// Says that no temporary file could be made for the download of target (every "QNL" name taken,
// when error is EEXIST, else the system's text for error) and that no download is attempted.
std::string NoTempFileText(const std::string& target, int error);
