// This file implements BSTR allocation and the UTF-8 conversions of the COM boundary.
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr std::size_t PrefixSize = sizeof(std::uint32_t);

std::uint32_t& LengthPrefix(BSTR text) {
  return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - PrefixSize);
}

constexpr char16_t Replacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The prefix counts bytes in 32 bits, so longer texts cannot be described.
  if (length > (std::numeric_limits<std::uint32_t>::max() - PrefixSize) / sizeof(OLECHAR) - 1)
    return nullptr;
  std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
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
  BSTR copy = SysAllocString(text);
  if (text && !copy) return 0;
  SysFreeString(std::exchange(*target, copy));
  return 1;
}

UINT SysStringByteLen(BSTR text) { return text ? LengthPrefix(text) : 0; }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80            ? 0
                : (lead >> 5) == 0x06  ? 1
                : (lead >> 4) == 0x0E  ? 2
                : (lead >> 3) == 0x1E  ? 3
                                       : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out += Replacement;
      ++i;
      continue;
    }
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogate code points and values beyond U+10FFFF are malformed.
    static constexpr char32_t Minimum[] = {0, 0x80, 0x800, 0x10000};
    if (valid && (code < Minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out += Replacement;
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, Replacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

BSTR Utf8ToBstr(std::string_view text) {
  std::u16string wide = Utf8ToUtf16(text);
  BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!result) throw std::bad_alloc();
  return result;
}

std::string BstrToUtf8(BSTR text) { return Utf16ToUtf8(BstrView(text)); }

TBstr::TBstr(std::u16string_view text)
    : FText(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  if (!FText) throw std::bad_alloc();
}

TBstr& TBstr::operator=(TBstr&& other) noexcept {
  if (this != &other) SysFreeString(std::exchange(FText, other.Detach()));
  return *this;
}

TBstr TBstr::Attach(BSTR text) {
  TBstr result;
  result.FText = text;
  return result;
}

BSTR TBstr::Detach() { return std::exchange(FText, nullptr); }

BSTR* TBstr::Out() {
  SysFreeString(std::exchange(FText, nullptr));
  return &FText;
}
