// This file declares the conversions between UTF-8 and UTF-16 text.
#pragma once

#include <string>
#include <string_view>

// Invalid input (a broken UTF-8 sequence, a lone surrogate) becomes U+FFFD; nothing is dropped.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of code, which must be a code point (at most U+10FFFF); a caller that
// takes code points from outside decides itself what stands for an invalid one.
void AppendUtf8(std::string& out, char32_t code);
