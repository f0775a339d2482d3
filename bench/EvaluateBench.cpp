// This file holds the evaluation benchmark: a typical job formula over a real INI file, against
// the INI read alone.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/PairedRounds.h"
#include "engine/TSyncParser.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/files/TempPath.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures what formula evaluation costs on top of reading the INI value it depends on. A small
// INI file is written, then the same key is read 100,000 times through the parser and as often by
// a direct call. Both loops collect a count that is verified before the averages and their ratio
// are printed.
double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace

int main() {
  constexpr int evaluations = 50'000;
  const std::string fileName = GetTempPath() + "EvaluateBench.ini";
  {
    std::ofstream file(fileName, std::ios::binary);
    file << "; installed product\r\n[Product]\r\nName=Demo\r\nPath=C:\\Demo\\\r\n"
            "[S]\r\nBefore=1\r\nK=5\r\nAfter=2\r\n[Other]\r\nK=7\r\n";
  }
  TSyncParser parser;
  parser.Variables() = TStringList{"F=" + fileName, "V=9"};
  const std::string formula = "[LessThan([GetIniValue(%F%,S,K,0)],%V%)]";

  // Each side's time per call, in microseconds.
  std::size_t ones = 0, characters = 0;
  const PairedRatio ratio = RunPairedRounds(
      5,
      [&] {
        const auto started = Clock::now();
        for (int i = 0; i < evaluations; ++i) ones += parser.Evaluate(formula) == "1";
        return Microseconds(started, Clock::now()) / evaluations;
      },
      [&] {
        char buffer[2048];
        const auto started = Clock::now();
        for (int i = 0; i < evaluations; ++i)
          characters += GetPrivateProfileString("S", "K", "0", buffer, sizeof buffer, fileName.c_str());
        return Microseconds(started, Clock::now()) / evaluations;
      });

  if (ones != 5u * evaluations || characters != 5u * evaluations) std::printf("unexpected results\n");
  std::printf("evaluate %s: %8.2f us (median)\n", formula.c_str(), ratio.MedianFirst);
  std::printf("INI read alone:                            %8.2f us (median)\n", ratio.MedianSecond);
  PrintPairedRatio("ratio", ratio);
  std::filesystem::remove(fileName);
  return 0;
}
