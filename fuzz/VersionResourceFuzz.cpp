// This file holds the fuzz target of the version-resource reader: arbitrary bytes as a binary.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/TempPath.h"
#include "platform/version/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch file per process, removed when the fuzzer exits.
  static const struct ScratchFile {
    std::string Name = GetTempPath() + "VersionResourceFuzz-" + std::to_string(getpid()) + ".bin";
    ~ScratchFile() { std::remove(Name.c_str()); }
  } scratch;
  const std::string& fileName = scratch.Name;
  if (std::FILE* file = std::fopen(fileName.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const std::uint32_t infoSize = GetFileVersionInfoSize(fileName);
  if (infoSize == 0 || infoSize > (64u << 20)) return 0;
  std::vector<std::uint8_t> block(infoSize);
  if (!GetFileVersionInfo(fileName, infoSize, block.data())) return 0;
  void* value = nullptr;
  std::uint32_t length = 0;
  for (const char* subBlock : {"\\", "\\VarFileInfo\\Translation",
                               "\\StringFileInfo\\040904E4\\FileVersion",
                               "\\StringFileInfo\\040904B0\\ProductName"})
    VerQueryValue(block.data(), subBlock, &value, &length);
  return 0;
}
