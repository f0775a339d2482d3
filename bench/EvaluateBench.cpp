// This file holds the evaluation benchmark: a typical job formula over a real INI file, against
// the INI read alone.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/TSyncParser.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/files/TempPath.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace

int main() {
  constexpr int evaluations = 100'000;
  const std::string fileName = GetTempPath() + "EvaluateBench.ini";
  {
    std::ofstream file(fileName, std::ios::binary);
    file << "; installed product\r\n[Product]\r\nName=Demo\r\nPath=C:\\Demo\\\r\n"
            "[S]\r\nBefore=1\r\nK=5\r\nAfter=2\r\n[Other]\r\nK=7\r\n";
  }
  TSyncParser parser;
  parser.Variables() = TStringList{"F=" + fileName, "V=9"};
  const std::string formula = "[LessThan([GetIniValue(%F%,S,K,0)],%V%)]";

  std::size_t ones = 0;
  const auto started = Clock::now();
  for (int i = 0; i < evaluations; ++i) ones += parser.Evaluate(formula) == "1";
  const double evaluate = Microseconds(started, Clock::now()) / evaluations;

  char buffer[2048];
  std::size_t characters = 0;
  const auto readStarted = Clock::now();
  for (int i = 0; i < evaluations; ++i)
    characters += GetPrivateProfileString("S", "K", "0", buffer, sizeof buffer, fileName.c_str());
  const double read = Microseconds(readStarted, Clock::now()) / evaluations;

  if (ones != evaluations || characters != evaluations) std::printf("unexpected results\n");
  std::printf("evaluate %s: %8.2f us\n", formula.c_str(), evaluate);
  std::printf("INI read alone:                            %8.2f us\n", read);
  std::printf("ratio:                                     %8.2f\n", evaluate / read);
  std::filesystem::remove(fileName);
  return 0;
}
