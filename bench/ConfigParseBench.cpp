// This file holds the configuration benchmark: parsing files of two sizes and key lookups by
// section name in each.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/PairedRounds.h"
#include "platform/files/TempPath.h"
#include "rtl/TMemIniFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Compares INI parsing and lookup at two sizes to show how the cost grows. Two files with ten
// lines per section are generated in the temporary folder, and each is parsed repeatedly and then
// queried a million times. The ratios of the large file's figures to the small one's are the
// actual result; the files are removed at the end.
double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A configuration of sections sections with linesPerSection lines each, header included.
std::string WriteConfiguration(const std::string& fileName, int sections, int linesPerSection) {
  std::ofstream file(fileName, std::ios::binary);
  // With linesPerSection 10 a section gets its header and Key1 to Key9, so the KEY5 that Measure
  // asks for exists in each.
  for (int section = 0; section < sections; ++section) {
    file << "[JOB_" << section << "]\r\n";
    for (int line = 1; line < linesPerSection; ++line)
      file << "Key" << line << " = [GetIniValue(%WinDir%\\app" << section
           << ".ini,Version,Build,0)]\r\n";
  }
  return fileName;
}

double ParseSeconds(const std::string& fileName, int sections) {
  const auto started = Clock::now();
  const TMemIniFile ini(fileName);
  const double seconds = Seconds(started, Clock::now());
  if (ini.SectionNames().Count() != sections) std::printf("wrong section count\n");
  return seconds;
}

// The time of one lookup by section name, in seconds. The names are written before the clock
// starts, so that only the lookups are timed; each is in another case than its header, and they
// visit the sections in a scattered order.
double LookupSeconds(const TMemIniFile& ini, int sections) {
  std::vector<std::string> names;
  for (int section = 0; section < sections; ++section)
    names.push_back("job_" + std::to_string((static_cast<long long>(section) * 7919) % sections));
  constexpr int lookups = 1'000'000;
  std::size_t found = 0;
  const auto started = Clock::now();
  for (int lookup = 0; lookup < lookups; ++lookup)
    found += ini.ReadString(names[static_cast<std::size_t>(lookup % sections)], "KEY5", "").size();
  if (found == 0) std::printf("no key found\n");
  return Seconds(started, Clock::now()) / lookups;
}

}  // namespace

int main() {
  const std::string folder = GetTempPath();
  const std::string large = WriteConfiguration(folder + "ConfigBenchLarge.ini", 10'000, 10);
  const std::string small = WriteConfiguration(folder + "ConfigBenchSmall.ini", 1'000, 10);
  constexpr int rounds = 5;
  const PairedRatio parse = RunPairedRounds(rounds, [&] { return ParseSeconds(large, 10'000); },
                                            [&] { return ParseSeconds(small, 1'000); });
  const TMemIniFile largeIni(large), smallIni(small);
  const PairedRatio lookup = RunPairedRounds(rounds, [&] { return LookupSeconds(largeIni, 10'000); },
                                             [&] { return LookupSeconds(smallIni, 1'000); });
  std::printf("medians of %d paired rounds:\n", rounds);
  std::printf("parse  10,000 lines in  1,000 sections: %8.2f ms\n", parse.MedianSecond * 1e3);
  std::printf("parse 100,000 lines in 10,000 sections: %8.2f ms\n", parse.MedianFirst * 1e3);
  PrintPairedRatio("parse ratio", parse, "goal: at most 12");
  std::printf("lookup among  1,000 sections: %8.1f ns\n", lookup.MedianSecond * 1e9);
  std::printf("lookup among 10,000 sections: %8.1f ns\n", lookup.MedianFirst * 1e9);
  PrintPairedRatio("lookup ratio", lookup, "goal: at most 4");
  std::filesystem::remove(large);
  std::filesystem::remove(small);
  return 0;
}
