// This file tests TryStrToInt, the reading of a 32-bit signed integer.
#include "rtl/StrToInt.h"

#include <gtest/gtest.h>

namespace {

// Runs TryStrToInt over a table of accepted and refused texts. Leading spaces, a sign and the
// prefixes 0x and $ are accepted, while trailing characters, even a space, are not. Hexadecimal
// may fill all 32 bits, so $FFFFFFFF reads as -1, but decimal 2147483648 is out of range.
struct IntCase {
  std::string Text;
  bool Valid;
  std::int32_t Value;
};

TEST(StrToInt, ReadsDecimalAndHexadecimal) {
  const IntCase cases[] = {
      {"0", true, 0},
      {"2", true, 2},
      {"+7", true, 7},
      {"-12", true, -12},
      {"  42", true, 42},
      {"0x1A", true, 26},
      {"0X1a", true, 26},
      {"$ff", true, 255},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"12a", false, 0},
      {"1 ", false, 0},
      {"three", false, 0},
      {"1.5", false, 0},
      {"ff", false, 0},
  };
  for (const IntCase& entry : cases) {
    // A starting value that no case expects shows that a failed call leaves the caller's variable
    // untouched.
    std::int32_t value = 12345;
    EXPECT_EQ(TryStrToInt(entry.Text, value), entry.Valid) << "text: '" << entry.Text << "'";
    EXPECT_EQ(value, entry.Valid ? entry.Value : 12345) << "text: '" << entry.Text << "'";
  }
}

}  // namespace
