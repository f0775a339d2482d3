// This file holds the logger benchmark: a million logged lines and one save.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/TempPath.h"
#include "support/QNL_LoggerObj.h"

namespace {

std::size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main() {
  constexpr int lineCount = 1'000'000;
  const std::string message = "Downloading file update-0042.exe from http://updates.example/";
  const std::string fileName = GetTempPath() + "LoggerBench.log";

  const std::size_t heapBefore = HeapInUse();
  const auto started = std::chrono::steady_clock::now();
  {
    TLoggerObj logger;
    logger.SetFileName(fileName);
    for (int line = 0; line < lineCount; ++line) logger.Log(message);
    const auto logged = std::chrono::steady_clock::now();
    const std::size_t heapGrowth = HeapInUse() - heapBefore;
    logger.SaveToFile();
    const auto saved = std::chrono::steady_clock::now();

    const auto nanoseconds = [](auto from, auto to) {
      return std::chrono::duration<double, std::nano>(to - from).count();
    };
    // A logged line is the message behind a time stamp; its own length is what the file holds.
    const double lineLength =
        static_cast<double>(std::filesystem::file_size(fileName)) / lineCount - 2;
    std::printf("Log:        %.1f ns per line\n", nanoseconds(started, logged) / lineCount);
    std::printf("SaveToFile: %.1f ns per line\n", nanoseconds(logged, saved) / lineCount);
    std::printf("memory:     %.1f bytes per line for lines of %.1f characters (%.2fx)\n",
                static_cast<double>(heapGrowth) / lineCount, lineLength,
                static_cast<double>(heapGrowth) / lineCount / lineLength);
  }
  std::filesystem::remove(fileName);
  return 0;
}
