// This file implements ReadElfSection.
#include "platform/ElfSection.h"

// Both functions ignore their arguments and return an empty optional, so callers get no section
// bytes from either.
std::optional<std::vector<std::uint8_t>> ElfSectionFromImage(std::span<const std::uint8_t>,
                                                             const std::string&) {
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadElfSection(const std::string&, const std::string&) {
  return std::nullopt;
}
