// This file declares LogFileName, the safe local name under which the site server stores a log.
#pragma once

#include <string>
#include <string_view>

// The name for a posted body: the envelope's DestinationFile value (the name the engine gave
// the upload, with the XML entities it escaped decoded), or else the last segment of the request
// path, or else "log". The name is reduced to its last path segment and to the letters, digits,
// ".", "-" and "_" it holds (any other byte becomes "_", leading dots are dropped), so a posted
// value can never leave the logs folder or name a hidden file.
std::string LogFileName(std::string_view body, std::string_view requestPath);

// The attempt-th name to try when earlier ones are taken: attempt 1 is the name itself, attempt
// n > 1 puts "-n" before the extension ("OK_a.txt" gives "OK_a-2.txt", "log" gives "log-2").
std::string NumberedFileName(const std::string& name, unsigned attempt);
