// This file declares GetModuleFileName, the full path of the running program or of a module.
#pragma once

#include <string>

// The full path of the process's executable; an empty text when it cannot be read.
std::string GetModuleFileName();

// The full path of the executable or shared library that holds address (a function or object of
// that module); an empty text when it cannot be found.
std::string GetModuleFileNameOf(const void* address);
