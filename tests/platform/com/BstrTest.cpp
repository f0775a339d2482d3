// Tests of BSTR allocation, its length prefix and the UTF-8 conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Bstr.h"

// Checks the memory layout of BSTRs, the allocation calls and the conversions between UTF-8 and
// UTF-16. A BSTR points at its first character, with a four-byte count before it and a null after
// the last character. Raw strings need a matching SysFreeString, while TBstr owns its string and
// gives it up by a move or by Detach.
TEST(Bstr, LengthPrefixCountsBytesAndANullFollows) {
  BSTR text = SysAllocString(u"Pravex");
  ASSERT_NE(text, nullptr);
  std::uint32_t prefix;
  // The count is in bytes and leaves out the terminator: six characters of two bytes give 12.
  // Copying it out avoids reading character storage through an integer pointer.
  std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
  EXPECT_EQ(prefix, 12u);
  EXPECT_EQ(SysStringLen(text), 6u);
  EXPECT_EQ(SysStringByteLen(text), 12u);
  EXPECT_EQ(text[6], u'\0');
  EXPECT_EQ(BstrView(text), u"Pravex");
  SysFreeString(text);
}

TEST(Bstr, LengthFormKeepsEmbeddedNullsAndZeroFillsWithoutText) {
  // The length has to be passed, because a search for the terminator would stop after the first
  // character.
  BSTR text = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(BstrView(text), std::u16string_view(u"a\0b", 3));
  SysFreeString(text);

  BSTR blank = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(SysStringLen(blank), 4u);
  // The bound is inclusive, so index 4, the terminator behind the four characters, is checked too.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(blank[i], 0) << i;
  SysFreeString(blank);
}

TEST(Bstr, NullStandsForTheEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrView(nullptr), u"");
  EXPECT_EQ(BstrToUtf8(nullptr), "");
  SysFreeString(nullptr);
}

TEST(Bstr, ReAllocReplacesTheTarget) {
  BSTR text = SysAllocString(u"old");
  EXPECT_EQ(SysReAllocString(&text, u"newer"), 1);
  EXPECT_EQ(BstrView(text), u"newer");
  // A null source leaves a null target, so nothing remains to be freed at the end.
  EXPECT_EQ(SysReAllocString(&text, nullptr), 1);
  EXPECT_EQ(text, nullptr);
}

TEST(Bstr, Utf8AndUtf16ConvertBothWays) {
  struct Case {
    std::string Utf8;
    std::u16string Utf16;
  } cases[] = {
      {"", u""},
      {"ConfigFile", u"ConfigFile"},
      {"K\xC3\xA4se", u"K\u00E4se"},
      {"\xE2\x82\xAC 5", u"\u20AC 5"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Utf16) << c.Utf8;
    EXPECT_EQ(Utf16ToUtf8(c.Utf16), c.Utf8) << c.Utf8;
    Bstr text(c.Utf8);
    EXPECT_EQ(text.View(), c.Utf16);
    EXPECT_EQ(text.ToUtf8(), c.Utf8);
  }
}

TEST(Bstr, MalformedInputBecomesReplacementCharacters) {
  // The literal is split because the b would otherwise be read as another digit of the hexadecimal
  // escape.
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  // Each rejected byte yields its own U+FFFD: two here and for the cut sequence, three for the
  // encoded surrogate.
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");  // cut short
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Bstr, OwnerMovesAttachesAndDetaches) {
  Bstr first("one");
  Bstr second = std::move(first);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.ToUtf8(), "one");
  BSTR raw = second.Detach();
  EXPECT_EQ(second.Get(), nullptr);
  Bstr again = Bstr::Attach(raw);
  EXPECT_EQ(again.Length(), 3u);
  *again.Out() = SysAllocString(u"two");
  EXPECT_EQ(again.ToUtf8(), "two");
}
