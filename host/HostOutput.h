// This file declares the host's output: event lines on standard output, complaints on standard
// error, and the text of a COM result code.
#pragma once

#include <string>

#include "rtl/HRESULT.h"

// Prints the line on standard output at once.
void Print(const std::string& line);
// Prints the line on standard error at once, after "pravex-host: ".
void PrintError(const std::string& line);
// "0x" and the code's eight hexadecimal digits.
std::string HResultText(HRESULT code);
