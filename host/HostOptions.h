// This file declares THostOptions, the command line of pravex-host, and its parsing.
#pragma once

#include <string>
#include <vector>

#include "host/PageParameters.h"

// The usage text printed for a command line that does not parse.
extern const char* const Usage;

struct THostOptions {
  std::string Library;
  std::string Page;
  std::vector<TPageParameter> Params;
  std::vector<TPageParameter> Sets;
  bool ExitWhenHidden = false;
  double CloseAfter = -1;
  std::string Screenshot;
  bool Register = false;
  bool Unregister = false;
};

// Fills options from the arguments; false on an unknown option, a missing or malformed value, or
// both --register and --unregister.
bool ParseArguments(int argc, char** argv, THostOptions& options);
