// This file holds the fuzz target of the private-profile reader and writer: any file text reads,
// and after a value has been written into it, reading gives that value back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/PrivateProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string value;
  ReadProfileText(text, "Settings", "Path", value);
  ReadProfileText(text, "", "", value);

  const std::string changed = ChangeProfileText(text, "Settings", "Path", "written value");
  if (!ReadProfileText(changed, "settings", "PATH", value) || value != "written value")
    __builtin_trap();
  const std::string removed = ChangeProfileText(changed, "Settings", "Path", nullptr);
  ReadProfileText(removed, "Settings", "Path", value);
  ChangeProfileText(text, "Settings", nullptr, nullptr);
  return 0;
}
