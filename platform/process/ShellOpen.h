// This file declares ShellOpen and StartShellOpen, the desktop's default action on a file.
#pragma once

#include <string>

// Opens file with its default application by running "xdg-open" with the file as its one argument
// (no shell) and waiting for xdg-open itself to end; the opened application is not awaited. True
// when xdg-open exits with 0; False when it fails or cannot be started.
bool ShellOpen(const std::string& file);

// Starts "xdg-open" with the file as its one argument (no shell) and returns at once: where
// xdg-open runs the opened application in the foreground, waiting for it could hold the caller
// for as long as that application runs. xdg-open is collected in the background when it ends, so
// it leaves no zombie. True when xdg-open could be started, whatever it does afterwards.
bool StartShellOpen(const std::string& file);
