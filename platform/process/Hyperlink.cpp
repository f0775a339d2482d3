// This file implements NavigateHyperlink over the desktop's default action.
#include "platform/process/Hyperlink.h"

#include <algorithm>
#include <cctype>

#include "platform/process/ShellOpen.h"
#include "rtl/AsciiCase.h"

namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && SameTextAscii(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

bool IsNavigableHyperlink(const std::string& target) {
  const bool controlCharacter = std::any_of(target.begin(), target.end(), [](char c) {
    return std::iscntrl(static_cast<unsigned char>(c)) != 0;
  });
  if (controlCharacter) return false;
  return StartsWithIgnoringCase(target, "http://") || StartsWithIgnoringCase(target, "https://") ||
         StartsWithIgnoringCase(target, "mailto:");
}

bool NavigateHyperlink(const std::string& target) {
  return IsNavigableHyperlink(target) && ShellOpen(target);
}
