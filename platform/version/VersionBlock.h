// This file declares BuildVersionBlock, which writes a VS_VERSIONINFO block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct VersionBlockContents {
  std::array<std::uint16_t, 4> FileVersion{};
  std::array<std::uint16_t, 4> ProductVersion{};
  std::uint16_t Language = 0x0409;  // U.S. English
  std::uint16_t CodePage = 0x04E4;  // Windows-1252
  std::vector<std::pair<std::string, std::string>> Strings{};  // key, value (UTF-8), in order
};

// The block in the standard layout: VS_VERSIONINFO with its VS_FIXEDFILEINFO, one StringFileInfo
// with one string table for Language and CodePage, and a VarFileInfo translation entry; texts in
// UTF-16 little-endian, every part aligned to 4 bytes. Empty when the texts make it
// larger than the format's 65535 bytes.
std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockContents& contents);
