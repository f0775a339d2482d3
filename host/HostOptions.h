// This file declares HostOptions, the command line of pravex-host, and its parsing.
#pragma once

#include <string>
#include <vector>

#include "host/PageParameters.h"

// The usage text printed for a command line that does not parse.
extern const char* const Usage;

struct HostOptions {
  std::string Library;
  std::string Page;
  std::vector<PageParameter> Params;
  std::vector<PageParameter> Sets;
  bool ExitWhenHidden = false;
  double CloseAfter = -1;
  std::string Screenshot;
  bool Register = false;
  bool Unregister = false;
};

// Fills options from the arguments; false on an unknown option, a missing or malformed value, or
// both --register and --unregister.
bool ParseArguments(int argc, char** argv, HostOptions& options);
