// This file declares GetTempFileName, which creates a new temporary file with a unique name.
#pragma once

#include <string>

// Creates a new, empty file "<folder><prefix><1 to 4 hexadecimal digits>.tmp" (mode 0600) whose
// name no entry of the folder uses yet, and returns its path; folder must end with "/". Only the
// first three characters of prefix are used. An empty text when no file could be created.
std::string GetTempFileName(const std::string& folder, const std::string& prefix);
