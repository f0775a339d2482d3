// This file implements BSTR allocation and the UTF-8 conversions of the COM boundary.
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// Keeps each string in one malloc block: byte length, characters, terminating null. A BSTR points
// just behind the length, so LengthPrefix steps back to reach it and SysFreeString steps back to
// free the block. Allocation goes through SysAllocStringLen, which reports failure as nullptr;
// Utf8ToBstr and the UTF-16 constructor of Bstr turn that into std::bad_alloc.
constexpr std::size_t PrefixSize = sizeof(std::uint32_t);

std::uint32_t& LengthPrefix(BSTR text) {
  return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - PrefixSize);
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The prefix counts bytes in 32 bits, so longer texts cannot be described.
  if (length > (std::numeric_limits<std::uint32_t>::max() - PrefixSize) / sizeof(OLECHAR) - 1)
    return nullptr;
  std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
  // Three characters take 4 + 6 + 2 = 12 bytes, and the prefix then holds 6, leaving out the
  // terminator.
  auto* block = static_cast<char*>(std::malloc(PrefixSize + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  auto* result = reinterpret_cast<BSTR>(block + PrefixSize);
  LengthPrefix(result) = static_cast<std::uint32_t>(bytes);
  if (text)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  result[length] = 0;
  return result;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - PrefixSize);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  // Copying before freeing lets text point into the old string. A null text is no failure: it
  // leaves *target null and returns 1.
  BSTR copy = SysAllocString(text);
  if (text && !copy) return 0;
  SysFreeString(std::exchange(*target, copy));
  return 1;
}

UINT SysStringByteLen(BSTR text) { return text ? LengthPrefix(text) : 0; }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

BSTR Utf8ToBstr(std::string_view text) {
  std::u16string wide = Utf8ToUtf16(text);
  BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!result) throw std::bad_alloc();
  return result;
}

std::string BstrToUtf8(BSTR text) { return Utf16ToUtf8(BstrView(text)); }

Bstr::Bstr(std::u16string_view text)
    : FText(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  if (!FText) throw std::bad_alloc();
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  if (this != &other) SysFreeString(std::exchange(FText, other.Detach()));
  return *this;
}

Bstr Bstr::Attach(BSTR text) {
  Bstr result;
  result.FText = text;
  return result;
}

BSTR Bstr::Detach() { return std::exchange(FText, nullptr); }

BSTR* Bstr::Out() {
  // The slot is cleared as well as freed, so a callee that writes nothing leaves an empty Bstr.
  SysFreeString(std::exchange(FText, nullptr));
  return &FText;
}
