// This file holds the fuzz target of the COM text boundary: arbitrary bytes as UTF-8 and as the
// text of a variant converted to numbers and Booleans.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Whatever the bytes, one round trip gives well-formed text that a second one keeps.
  std::u16string wide = Utf8ToUtf16(bytes);
  std::string utf8 = Utf16ToUtf8(wide);
  if (Utf8ToUtf16(utf8) != wide) std::abort();
  if (Utf16ToUtf8(Utf8ToUtf16(utf8)) != utf8) std::abort();

  TVariant text(std::string_view{bytes});
  for (VARTYPE type : {VT_I2, VT_I4, VT_UI4, VT_UI1, VT_R8, VT_BOOL, VT_CY}) {
    TVariant converted;
    if (FAILED(VariantChangeType(converted.Out(), &text.Get(), 0, type))) {
      if (converted.Type() != VT_EMPTY) std::abort();
      continue;
    }
    if (converted.Type() != type) std::abort();
    // A number that came from a text goes back to one.
    TVariant back;
    if (FAILED(VariantChangeType(back.Out(), &converted.Get(), 0, VT_BSTR))) std::abort();
  }
  return 0;
}
