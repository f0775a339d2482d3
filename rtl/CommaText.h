// This file declares the comma-text rule that splits an argument list into items, and its join.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits text into items: a double quote at the start of an item encloses it (a doubled double
// quote inside stands for one; without a closing quote the item runs to the end); an unquoted
// item ends at the first character with a code of 1 to 32 or the first ","; such characters
// around items are skipped; empty items between commas count, and a "," that is the very last
// character adds one more, empty item. Text after a closing quote starts a new item.
std::vector<std::string> SplitCommaText(std::string_view text);

// Joins items with ","; an item holding a character with a code of 0 to 32, a double quote or a
// comma is written inside double quotes with each double quote doubled; an empty item is
// written as nothing.
std::string JoinCommaText(const std::vector<std::string>& items);
