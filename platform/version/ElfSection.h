// This file declares ReadElfSection, which reads one named section of an ELF file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The bytes of the section called name in an ELF image (32 or 64 bits, either byte order), or
// nothing when the image is not ELF, is damaged or has no such section. Never reads outside image.
std::optional<std::vector<std::uint8_t>> ElfSectionFromImage(std::span<const std::uint8_t> image,
                                                             const std::string& name);

// The same for a file; nothing also when the file cannot be read.
std::optional<std::vector<std::uint8_t>> ReadElfSection(const std::string& fileName,
                                                        const std::string& name);
