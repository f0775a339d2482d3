// This file holds the fuzz target of the page reading: any bytes as the page a host is given.
// The reader must never crash, and every parameter it returns must have a name.
#include "host/PageParameters.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  if (auto parameters = ReadObjectParameters(page, "D7276DA2-8963-4915-AE3F-3A58190724F2"))
    for (const auto& parameter : *parameters)
      if (parameter.Name.empty()) std::abort();
  SplitAssignment(page);
  return 0;
}
