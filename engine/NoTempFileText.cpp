// This file implements NoTempFileText.
#include "engine/NoTempFileText.h"

#include <cerrno>
#include <cstring>

std::string NoTempFileText(const std::string& target, int error) {
  const std::string reason =
      error == EEXIST ? "every temporary file name is taken" : std::strerror(error);
  return "No temporary file for " + target + ": " + reason + "; the download is not attempted.";
}
