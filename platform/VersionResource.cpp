// This file implements the version-resource functions.
#include "platform/VersionResource.h"

std::uint32_t GetFileVersionInfoSize(const std::string&) { return 0; }
bool GetFileVersionInfo(const std::string&, std::uint32_t, void*) { return false; }
bool VerQueryValue(void*, const std::string&, void**, std::uint32_t*) { return false; }
