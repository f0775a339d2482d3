// This file holds the configuration benchmark: parsing files of two sizes and key lookups by
// section name in each.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rtl/TMemIniFile.h"
#include "platform/files/TempPath.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A configuration of sections sections with linesPerSection lines each, header included.
std::string WriteConfiguration(const std::string& fileName, int sections, int linesPerSection) {
  std::ofstream file(fileName, std::ios::binary);
  for (int section = 0; section < sections; ++section) {
    file << "[JOB_" << section << "]\r\n";
    for (int line = 1; line < linesPerSection; ++line)
      file << "Key" << line << " = [GetIniValue(%WinDir%\\app" << section
           << ".ini,Version,Build,0)]\r\n";
  }
  return fileName;
}

struct TFigures {
  double ParseSeconds = 0;
  double LookupNanoseconds = 0;
};

TFigures Measure(const std::string& fileName, int sections) {
  constexpr int rounds = 5;
  TFigures figures;
  figures.ParseSeconds = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const auto started = Clock::now();
    const TMemIniFile ini(fileName);
    figures.ParseSeconds = std::min(figures.ParseSeconds, Seconds(started, Clock::now()));
    if (ini.SectionNames().Count() != sections) std::printf("wrong section count\n");
  }
  const TMemIniFile ini(fileName);
  // The names are written before the clock starts, so that only the lookups are timed; each is
  // in another case than its header, and they visit the sections in a scattered order.
  std::vector<std::string> names;
  for (int section = 0; section < sections; ++section)
    names.push_back("job_" + std::to_string((static_cast<long long>(section) * 7919) % sections));
  constexpr int lookups = 1'000'000;
  std::size_t found = 0;
  const auto started = Clock::now();
  for (int lookup = 0; lookup < lookups; ++lookup)
    found += ini.ReadString(names[static_cast<std::size_t>(lookup % sections)], "KEY5", "").size();
  figures.LookupNanoseconds = Seconds(started, Clock::now()) * 1e9 / lookups;
  if (found == 0) std::printf("no key found\n");
  return figures;
}

}  // namespace

int main() {
  const std::string folder = GetTempPath();
  const std::string large = WriteConfiguration(folder + "ConfigBenchLarge.ini", 10'000, 10);
  const std::string small = WriteConfiguration(folder + "ConfigBenchSmall.ini", 1'000, 10);
  const TFigures smallFigures = Measure(small, 1'000);
  const TFigures largeFigures = Measure(large, 10'000);
  std::printf("parse  10,000 lines in  1,000 sections: %8.2f ms\n", smallFigures.ParseSeconds * 1e3);
  std::printf("parse 100,000 lines in 10,000 sections: %8.2f ms\n", largeFigures.ParseSeconds * 1e3);
  std::printf("parse ratio (goal: at most 12):         %8.2f\n",
              largeFigures.ParseSeconds / smallFigures.ParseSeconds);
  std::printf("lookup among  1,000 sections: %8.1f ns\n", smallFigures.LookupNanoseconds);
  std::printf("lookup among 10,000 sections: %8.1f ns\n", largeFigures.LookupNanoseconds);
  std::printf("lookup ratio (goal: at most 4):%8.2f\n",
              largeFigures.LookupNanoseconds / smallFigures.LookupNanoseconds);
  std::filesystem::remove(large);
  std::filesystem::remove(small);
  return 0;
}
