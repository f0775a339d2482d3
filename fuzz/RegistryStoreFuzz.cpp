// This file holds the fuzz target of the registry store reader: any text is accepted or refused,
// a store it accepts writes a text that reads back into the same store, and the indexed reading
// of a text as written agrees with the full reader, also once every key has been looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/RegistryStore.h"

namespace {

// Looks up every key below path, so that each is read from its section.
void LookUpAll(RegistryStore& store, const std::string& path) {
  if (store.Find(path) == nullptr) __builtin_trap();
  for (const std::string& name : store.SubkeyNames(path)) LookUpAll(store, path + "\\" + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryStore store;
  if (!store.Parse(text)) return 0;
  const std::string written = store.Serialize();
  RegistryStore again;
  if (!again.Parse(written) || again.Serialize() != written) __builtin_trap();
  // A comment line sends the text to the full reader.
  RegistryStore full;
  if (!full.Parse(written + ";\n") || full.Serialize() != written) __builtin_trap();
  if (!text.empty() && text.back() == '\n') {
    RegistryStore fullOriginal;
    if (!fullOriginal.Parse(std::string(text) + ";\n") || fullOriginal.Serialize() != written)
      __builtin_trap();
  }
  for (const std::string& root : RegistryStore::RootNames()) LookUpAll(again, root);
  if (again.Serialize() != written) __builtin_trap();
  return 0;
}
