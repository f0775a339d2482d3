// This file holds the fuzz target of the comma-text split: any text splits, and the items it
// gives join into a text that splits back into the same items.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtl/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = SplitCommaText(text);
  // A single empty item joins into the empty text, which holds no item at all.
  if (items.size() == 1 && items.front().empty()) return 0;
  if (SplitCommaText(JoinCommaText(items)) != items) __builtin_trap();
  return 0;
}
