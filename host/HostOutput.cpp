// This file implements the host's output lines.
#include "host/HostOutput.h"

#include <cstdio>

// Joins each line with its newline before writing and flushes after it. Result codes are cast to
// unsigned for %08X, so 0 gives 0x00000000.
void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void PrintError(const std::string& line) {
  std::fputs(("pravex-host: " + line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

std::string HResultText(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}
