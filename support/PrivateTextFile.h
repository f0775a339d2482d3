// This file declares SaveToPrivateFile, which writes a string list to a file only its owner reads.
#pragma once

#include <string>

#include "rtl/TStringList.h"

// Writes the list's Text() to fileName, created anew with mode 0600; a link at fileName is
// refused, never followed. Throws Exception "Cannot create file "<name>". <system error text>"
// (class EFCreateError) when the file cannot be created, and "Cannot write file ..." (class
// EWriteError) when writing fails.
void SaveToPrivateFile(const TStringList& list, const std::string& fileName);
