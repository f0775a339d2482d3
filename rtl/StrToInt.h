// This file declares TryStrToInt, the reading of a 32-bit signed integer from text.
#pragma once

#include <cstdint>
#include <string>

// Optional leading blanks, an optional sign, then decimal digits, or hexadecimal digits after
// "$" or "0x" (either case of the "x"). False for any other text (trailing characters included)
// and for a number outside the 32-bit signed range; value is then left unchanged.
bool TryStrToInt(const std::string& text, std::int32_t& value);
