// This file declares the version-resource functions: reading a file's VS_VERSIONINFO block.
#pragma once

#include <cstdint>
#include <string>

// The ELF section in which our binaries carry their version block.
inline constexpr const char* VersionSectionName = ".pravex.version";

// The binary value of the block's root ("\"): the fixed part of the version information.
struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature;  // 0xFEEF04BD
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;
  std::uint32_t dwFileVersionLS;
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
inline constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;

// The size of the buffer that GetFileVersionInfo needs for the file's version information: the
// block itself and room for the 8-bit copies of its texts. 0 when the file cannot be read or has
// no well-formed version block.
std::uint32_t GetFileVersionInfoSize(const std::string& fileName);

// Reads the version information into data (size bytes, as GetFileVersionInfoSize gave). False
// when the file has none or size is too small.
bool GetFileVersionInfo(const std::string& fileName, std::uint32_t size, void* data);

// Looks up a value of the version information that GetFileVersionInfo read into block: "\" for
// the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" for the translation table,
// "\StringFileInfo\<language><code page>\<key>" for a text. Key names compare without regard to
// ASCII case. A text value is handed out as zero-terminated 8-bit (UTF-8) text, made in block's
// spare room, with its length in characters including the zero; a binary value as it is stored,
// with its length in bytes. False when the value does not exist.
bool VerQueryValue(void* block, const std::string& subBlock, void** value, std::uint32_t* length);
