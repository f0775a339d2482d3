// This file tests the comma-text split and join.
#include "rtl/CommaText.h"

#include <gtest/gtest.h>

namespace {

// Checks the split and the join of comma text against tables of examples, then checks that the
// split undoes the join. Spaces and control characters separate items as commas do, but only
// commas can produce empty items.
struct SplitCase {
  std::string Text;
  std::vector<std::string> Items;
};

// A closing quote also ends its item, so "ab"cd gives two items without any separator. Inside
// quotes a doubled quote stands for one, and a missing closing quote takes the rest of the text.
TEST(CommaText, SplitsByTheRule) {
  const SplitCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},  // the comma is not the last character, so no empty item follows
      {",", {"", ""}},
      {"f,s,k,", {"f", "s", "k", ""}},
      {"f,s,k, ", {"f", "s", "k"}},
      {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
      {"\"C:\\Program Files\\x\"", {"C:\\Program Files\\x"}},
      {"\"\"", {""}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"ab\",cd", {"ab", "cd"}},
      {"\"unclosed, text", {"unclosed, text"}},
      {"a\"b", {"a\"b"}},  // a quote counts only at the start of an item
      {"  a  ,  b  ", {"a", "b"}},
      {"a\tb\nc", {"a", "b", "c"}},
      {"a b,c", {"a", "b", "c"}},
      {"x\x01y", {"x", "y"}},
  };
  for (const SplitCase& entry : cases)
    EXPECT_EQ(SplitCommaText(entry.Text), entry.Items) << "text: " << entry.Text;
}

TEST(CommaText, SplitKeepsNulAndHighBytesInItems) {
  // The explicit length keeps the text from ending at the NUL. Unlike \x01, NUL does not separate,
  // and bytes such as \xE9 must not count as control characters where char is signed.
  const std::string text("a\0b,\xE9t\xE9", 7);
  EXPECT_EQ(SplitCommaText(text), (std::vector<std::string>{std::string("a\0b", 3), "\xE9t\xE9"}));
}

TEST(CommaText, JoinQuotesWhatTheSplitWouldBreak) {
  EXPECT_EQ(JoinCommaText({}), "");
  EXPECT_EQ(JoinCommaText({"f", "s", "k", ""}), "f,s,k,");
  EXPECT_EQ(JoinCommaText({"a b", "c,d", "e\"f", "g"}), "\"a b\",\"c,d\",\"e\"\"f\",g");
  EXPECT_EQ(JoinCommaText({"", ""}), ",");
  // NUL makes the join add quotes: three characters become five.
  EXPECT_EQ(JoinCommaText({std::string("x\0y", 3)}), std::string("\"x\0y\"", 5));
}

// This holds in one direction only: the text "a b" splits into two items that join as "a,b".
TEST(CommaText, JoinedItemsSplitBackToThemselves) {
  const std::vector<std::vector<std::string>> lists = {
      {"a", "b c", "\"q\"", ",", "x"},
      {"C:\\Program Files\\App", "Section", "Key", "default"},
      {"one"},
  };
  for (const auto& items : lists) EXPECT_EQ(SplitCommaText(JoinCommaText(items)), items);
}

}  // namespace
