// This file holds pravex-version-block, the build step that writes a binary's version block.
//
// Usage: pravex-version-block <output> <version> <file name> <description>
// The version has up to four numeric parts ("1.0.0" becomes 1.0.0.0).
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/version/VersionBlock.h"

namespace {

bool ParseVersion(const std::string& text, std::array<std::uint16_t, 4>& parts) {
  std::istringstream input(text);
  std::string part;
  std::size_t index = 0;
  while (std::getline(input, part, '.')) {
    if (index == parts.size() || part.empty() || part.size() > 5 ||
        part.find_first_not_of("0123456789") != std::string::npos || std::stoul(part) > 0xFFFF)
      return false;
    parts[index++] = static_cast<std::uint16_t>(std::stoul(part));
  }
  return index > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: pravex-version-block <output> <version> <file name> <description>\n";
    return 2;
  }
  const std::string output = argv[1], fileName = argv[3], description = argv[4];
  std::array<std::uint16_t, 4> version{};
  if (!ParseVersion(argv[2], version)) {
    std::cerr << "pravex-version-block: not a version: " << argv[2] << "\n";
    return 2;
  }
  char versionText[32];
  std::snprintf(versionText, sizeof versionText, "%u.%u.%u.%u", version[0], version[1],
                version[2], version[3]);
  auto block = BuildVersionBlock({
      .FileVersion = version,
      .ProductVersion = version,
      .Strings = {{"CompanyName", "Pravex"},
                  {"FileDescription", description},
                  {"FileVersion", versionText},
                  {"InternalName", fileName},
                  {"OriginalFilename", fileName},
                  {"ProductName", "Pravex"},
                  {"ProductVersion", versionText}},
  });
  if (block.empty()) {
    std::cerr << "pravex-version-block: the texts are too long for a version block\n";
    return 1;
  }
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  file.close();
  if (!file) {
    std::cerr << "pravex-version-block: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
