// This file declares GetWindowsDirectory, the folder that stands for the Windows folder.
#pragma once

#include <string>

// The setting PRAVEX_WINDIR, default "/etc", without a trailing "/".
std::string GetWindowsDirectory();
