// This file declares the blanks of profile, registry and command lines and their trimming.
#pragma once

#include <string_view>

// Only a space and a tab are blanks here; a line end or another control byte is kept.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The text without the spaces and tabs at its two ends; a view into the text given.
constexpr std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpaceOrTab(text[begin])) ++begin;
  while (end > begin && IsSpaceOrTab(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
