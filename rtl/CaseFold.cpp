// This file implements the case folding of section and key names over ICU.
#include "rtl/CaseFold.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "rtl/AsciiCase.h"

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return false;
  }
  return true;
}

void FoldAsciiInto(std::string_view name, std::string& folded) {
  folded.assign(name);
  for (char& c : folded) c = AsciiLower(c);
}

void FoldUnicodeInto(std::string_view name, std::string& folded) {
  folded.clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    U8_NEXT_UNSAFE(bytes, offset, c);
    char encoded[U8_MAX_LENGTH];
    std::int32_t size = 0;
    U8_APPEND_UNSAFE(encoded, size, u_foldCase(c, U_FOLD_CASE_DEFAULT));
    folded.append(encoded, static_cast<std::size_t>(size));
  }
}

}  // namespace

void FoldCaseInto(std::string_view name, std::string& folded) {
  if (IsAscii(name) || !IsValidUtf8(name))
    FoldAsciiInto(name, folded);
  else
    FoldUnicodeInto(name, folded);
}

bool FoldsTo(std::string_view name, std::string_view folded, std::string& scratch) {
  if (IsAscii(name)) return name.size() == folded.size() && SameTextAscii(name, folded);
  FoldCaseInto(name, scratch);
  return scratch == folded;
}
