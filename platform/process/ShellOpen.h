// This file declares ShellOpen, the desktop's default action on a file.
#pragma once

#include <string>

// Opens file with its default application by running "xdg-open" with the file as its one argument
// (no shell) and waiting for xdg-open itself to end; the opened application is not awaited. True
// when xdg-open exits with 0; False when it fails or cannot be started.
bool ShellOpen(const std::string& file);
