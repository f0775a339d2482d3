// This file implements the small text helpers that the session's units share.
#include "engine/TSyncSessionText.h"

std::string AsciiUpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool ContainsText(const std::string& text, const std::string& phrase) {
  return AsciiUpperCase(text).find(AsciiUpperCase(phrase)) != std::string::npos;
}
