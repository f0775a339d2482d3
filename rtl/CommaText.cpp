// This file implements the comma-text rule and its join.
#include "rtl/CommaText.h"

namespace {

bool IsBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  const std::size_t length = text.size();
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < length && IsBlank(text[i])) ++i;
  };

  skipBlanks();
  while (i < length) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < length) {
        if (text[i] == '"') {
          if (i + 1 < length && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;  // the closing quote
          break;
        }
        item += text[i++];
      }
    } else {
      const std::size_t start = i;
      while (i < length && !IsBlank(text[i]) && text[i] != ',') ++i;
      item.assign(text.substr(start, i - start));
    }
    items.push_back(std::move(item));

    skipBlanks();
    if (i < length && text[i] == ',') {
      if (i == length - 1) items.emplace_back();
      ++i;
      skipBlanks();
    }
  }
  return items;
}

std::string JoinCommaText(const std::vector<std::string>& items) {
  std::string joined;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) joined += ',';
    const std::string& item = items[index];
    bool quote = false;
    for (char c : item) {
      if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',') {
        quote = true;
        break;
      }
    }
    if (!quote) {
      joined += item;
      continue;
    }
    joined += '"';
    for (char c : item) {
      if (c == '"') joined += '"';
      joined += c;
    }
    joined += '"';
  }
  return joined;
}
