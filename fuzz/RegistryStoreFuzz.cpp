// This file holds the fuzz target of the registry store reader: any text is accepted or refused,
// and a store it accepts writes a text that reads back into the same store.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/profile/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryStore store;
  if (!store.Parse(text)) return 0;
  const std::string written = store.Serialize();
  RegistryStore again;
  if (!again.Parse(written) || again.Serialize() != written) __builtin_trap();
  return 0;
}
