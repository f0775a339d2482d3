// This file holds the fuzz target of the configuration's line parser: any text parses, every
// section it lists can be looked up, and no line it keeps breaks the line rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtl/TMemIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TMemIniFile ini = TMemIniFile::FromText(text);
  const TStringList names = ini.SectionNames();
  for (int index = 0; index < names.Count(); ++index) {
    if (!ini.SectionExists(names[index])) __builtin_trap();
    for (const MemIniLine& line : ini.SectionLines(names[index])) {
      if (line.Text().empty() || line.Text().find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
      if (line.HasEquals && !line.Name.empty() &&
          ini.ReadFirstString(names[index], line.Name, "\x01missing") == "\x01missing")
        __builtin_trap();
    }
  }
  ini.WriteString("CustInfo", "ID", "value");
  if (ini.ReadString("custinfo", "id", "") != "value") __builtin_trap();
  return 0;
}
