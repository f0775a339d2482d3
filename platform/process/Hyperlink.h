// This file declares NavigateHyperlink, the stand-in for the system's hyperlink navigation.
#pragma once

#include <string>

// Opens the target in the user's default application through ShellOpen ("xdg-open" with the
// target as its one argument, no shell). Only targets whose scheme is http, https or mailto
// (letters in any case) are opened: a link text comes from the downloaded configuration, and any
// other scheme (file, a local path, a command) could start a program. Returns false when the
// target is refused, xdg-open cannot be started or it ends unsuccessfully.
bool NavigateHyperlink(const std::string& target);

// Whether NavigateHyperlink would hand the target on: an allowed scheme and no control
// characters.
bool IsNavigableHyperlink(const std::string& target);
