// This file declares LogFileName, the safe local name under which the site server stores a log.
#pragma once

#include <string>
#include <string_view>

// The name for the counter-th posted body: the counter in four digits, "-", and the envelope's
// DestinationFile value, or else the last segment of the request path, or else "log". The name
// is reduced to its last path segment and to the letters, digits, ".", "-" and "_" it holds (any
// other byte becomes "_", leading dots are dropped), so a posted value can never leave the
// logs folder or name a hidden file.
std::string LogFileName(std::string_view body, std::string_view requestPath, unsigned counter);
