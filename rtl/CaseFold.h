// This file declares the case folding of section and key names: Unicode simple folding.
#pragma once

#include <string>
#include <string_view>

// Sets folded to name with every code point replaced by its simple case folding when name is
// valid UTF-8; otherwise (and always for ASCII) only the letters A to Z fold, to a to z, and
// every other byte stays. Two names compare without regard to case when their foldings are
// equal. folded is assigned, not appended to, so a caller can reuse its buffer.
void FoldCaseInto(std::string_view name, std::string& folded);

inline std::string FoldCase(std::string_view name) {
  std::string folded;
  FoldCaseInto(name, folded);
  return folded;
}

// Whether name folds to folded (itself the folding of some name); scratch is a reusable buffer.
bool FoldsTo(std::string_view name, std::string_view folded, std::string& scratch);
