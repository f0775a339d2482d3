// This file declares BSTR, the length-prefixed UTF-16 string of COM, its allocation and Bstr.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Utf16.h"
#include "platform/com/ComTypes.h"

// A BSTR points at the first character; the 32-bit byte length of the text sits in the four bytes
// before it and a null character follows the text. A null BSTR stands for the empty string.
using BSTR = OLECHAR*;

// A copy of the null-terminated text; nullptr when text is nullptr or memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// A string of length characters, copied from text or left zero-filled when text is nullptr;
// the text may hold null characters. nullptr when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a string made by the functions above; nullptr is allowed.
void SysFreeString(BSTR text);
// Replaces *target by a copy of text; FALSE (0) when memory runs out, *target then unchanged.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
// The length in characters, from the prefix; 0 for nullptr.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// At the COM boundary the system's 8-bit text is UTF-8; malformed input becomes U+FFFD rather
// than failing (Utf16.h).
// A new BSTR holding text; the caller owns it. Throws std::bad_alloc when memory runs out.
BSTR Utf8ToBstr(std::string_view text);
std::string BstrToUtf8(BSTR text);
inline std::u16string_view BstrView(BSTR text) { return {text ? text : u"", SysStringLen(text)}; }

// Owns one BSTR and frees it; moves, never copies implicitly.
class Bstr {
public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : FText(Utf8ToBstr(utf8)) {}
  explicit Bstr(std::u16string_view text);
  Bstr(Bstr&& other) noexcept : FText(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept;
  ~Bstr() { SysFreeString(FText); }

  // Takes ownership of a BSTR made elsewhere.
  static Bstr Attach(BSTR text);
  // Gives up ownership; the caller frees the result.
  BSTR Detach();
  BSTR Get() const { return FText; }
  // Frees the held text and hands out the slot for an [out] parameter.
  BSTR* Out();

  UINT Length() const { return SysStringLen(FText); }
  std::u16string_view View() const { return BstrView(FText); }
  std::string ToUtf8() const { return BstrToUtf8(FText); }

private:
  BSTR FText = nullptr;
};
