// This file declares the small text helpers that the session's units share.
#pragma once

#include <string>

// The ASCII letters upper-cased; every other byte unchanged.
std::string AsciiUpperCase(std::string text);
// True when the upper-cased text contains the upper-cased phrase.
bool ContainsText(const std::string& text, const std::string& phrase);
