// This file holds the transfer benchmark: DownloadFile against the curl tool from a loopback nginx,
// and the peak memory of a download.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/NginxServer.h"
#include "bench/PairedRounds.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/system/MessagePump.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MiB = 1024 * 1024;

void WriteFile(const std::string& path, std::size_t size) {
  std::vector<char> block(MiB);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 4099);
  std::ofstream file(path, std::ios::binary);
  for (std::size_t written = 0; written < size; written += block.size())
    file.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
  if (!file) throw std::runtime_error("cannot write " + path);
}

struct DownloadCount {
  int Events = 0;
  int ProgressEvents = 0;
};

// One DownloadFile as the transfer phase makes it, with a status handler that does what the
// control's does at the least: look at the event and pump the message queue.
DownloadCount Download(const std::string& host, const std::string& source, const std::string& target) {
  DownloadCount count;
  bool cancelled = false;
  TSyncTransferHTTP transfer;
  transfer.SetCancelFlag(&cancelled);
  transfer.SetOnStatus([&count](TSyncStatusKind kind, const std::string&, std::int32_t, std::int32_t) {
    ++count.Events;
    if (kind == skProgress) ++count.ProgressEvents;
    ProcessMessages();
  });
  transfer.SetParams({host, "bench", source, target, ""});
  transfer.DownloadFile();
  return count;
}

double MegabytesPerSecond(std::size_t bytes, double seconds) { return bytes / seconds / 1e6; }

int RunChildDownload(char** argv) {
  try {
    Download(argv[2], argv[3], argv[4]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

}  // namespace

// transfer_bench [runs]: runs (default 5) paired rounds of downloads of 256 MiB each way.
// transfer_bench --download HOST SOURCE TARGET: one download in a process of its own, so that its
// peak resident size can be measured (used by the bench itself).
int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--download") return RunChildDownload(argv);
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  try {
    // The served site, nginx's files and the downloads.
    TemporaryFolder folder(TemporaryFolder::KeepTmpDir);
    std::string site = folder / "site";
    std::filesystem::create_directories(site + "/bench");
    const std::size_t bigSize = 256 * MiB, smallSize = 16 * MiB;
    WriteFile(site + "/bench/big.bin", bigSize);
    WriteFile(site + "/bench/small.bin", smallSize);
    NginxServer server(folder / "nginx", site);
    std::string url = server.Url("/bench/big.bin");
    std::string target = folder / "download.bin";
    std::string timeFile = folder / "curl-time.txt";

    // One fetch first, so that neither side pays for a cold start.
    Run({"curl", "-s", "-S", "-f", "-o", target, url});
    std::filesystem::remove(target);

    // What the server gives when nothing is written: it must not be what limits the two below.
    double bestServer = 1e9;
    for (int run = 0; run < runs; ++run)
      bestServer = std::min(bestServer, CurlTransferSeconds(url, "/dev/null", timeFile));

    // Throughput ratio of a round: curl's time over ours.
    DownloadCount count;
    const PairedRatio ratio = RunPairedRounds(
        runs,
        [&] {
          const double seconds = CurlTransferSeconds(url, target, timeFile);
          if (std::filesystem::file_size(target) != bigSize) throw std::runtime_error("curl: wrong size");
          std::filesystem::remove(target);
          return seconds;
        },
        [&] {
          Clock::time_point started = Clock::now();
          count = Download(server.Host(), "big.bin", target);
          const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
          if (std::filesystem::file_size(target) != bigSize) throw std::runtime_error("DownloadFile: wrong size");
          std::filesystem::remove(target);
          return seconds;
        });
    std::printf("256 MiB from nginx on loopback, medians of %d rounds:\n", runs);
    std::printf("  nginx served:  %8.1f MB/s  (curl tool into /dev/null, best run)\n",
                MegabytesPerSecond(bigSize, bestServer));
    std::printf("  curl tool:     %8.1f MB/s  (its own transfer time, start and exit left out)\n",
                MegabytesPerSecond(bigSize, ratio.MedianFirst));
    std::printf("  DownloadFile:  %8.1f MB/s  (%d status events, %d of them progress)\n",
                MegabytesPerSecond(bigSize, ratio.MedianSecond), count.Events, count.ProgressEvents);
    PrintPairedRatio("  throughput ratio (DownloadFile / curl)", ratio, "goal: at least 0.9");

    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::printf("Peak resident size of a process that runs one DownloadFile:\n");
    for (auto [source, size] : {std::pair{"small.bin", smallSize}, std::pair{"big.bin", bigSize}}) {
      ChildResult child = Run({self, "--download", server.Host(), source, target});
      if (std::filesystem::file_size(target) != size) throw std::runtime_error("child: wrong size");
      std::filesystem::remove(target);
      std::printf("  %3zu MiB file:  %6ld KiB\n", size / MiB, child.PeakResidentKiB);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "transfer_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
