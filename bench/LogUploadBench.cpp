// This file holds the log upload benchmark: building the envelope of a 20 MB session log, and the
// whole UploadFile of it (read, envelope, POST, answer) against the curl tool posting the same
// body to the same loopback server.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/PairedRounds.h"
#include "engine/LogEnvelope.h"
#include "engine/TSyncTransferHTTP.h"
#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int UpdateFileCount = 50'000;
constexpr int Rounds = 6;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A session log as a job with many update files leaves it: a time-stamped line per file, in the
// lines' own CR LF endings, with a "]]>" now and then.
std::string SessionLog() {
  std::string log = "[MachineInfo]\r\n---< MachineInfo >---\r\n[Log]\r\n";
  for (int i = 0; i < UpdateFileCount; ++i) {
    const std::string n = std::to_string(i);
    log += "6/19/2005 3:07:09 PM: PRODUCT_" + n + "(Product " + n + ") update-" + n +
           ".exe /tmp/pravex-1000/QNL" + n + ".tmp /quiet /norestart\r\n";
    log += "6/19/2005 3:07:09 PM: " + std::string(i % 100 == 0 ? "x]]>y " : "") +
           "     412345 bytes in PRODUCT_" + n + "(Product " + n +
           ") updates/product/v2 update-" + n + ".exe\r\n";
    log += "6/19/2005 3:07:10 PM: RefreshVersion: SetIniValue(/opt/product/" + n +
           "/product.ini,Version,Build,4.2." + n + ") with a longer trailing text for the size of "
           "a real line of the log\r\n";
  }
  return log;
}

}  // namespace

int main() {
  TemporaryFolder folder;
  const std::string log = SessionLog();
  const std::string logFile = folder.WriteFile("PXLOG.tmp", log);

  std::vector<double> buildSeconds;
  std::string body;
  for (int round = 0; round < Rounds; ++round) {
    const auto start = Clock::now();
    body = BuildLogEnvelope(logFile, "OK_NoSuite_bench.txt", "logs/generic", log);
    buildSeconds.push_back(SecondsSince(start));
  }
  std::sort(buildSeconds.begin(), buildSeconds.end());
  std::printf("log of %.1f MB, envelope of %.1f MB\n", log.size() / 1e6, body.size() / 1e6);
  std::printf("BuildLogEnvelope: median %.4f s (lowest %.4f, highest %.4f); goal under 0.1 s\n",
              buildSeconds[buildSeconds.size() / 2], buildSeconds.front(), buildSeconds.back());

  const std::string bodyFile = folder.WriteFile("body.xml", body);
  HttpTestServer server;
  server.AcceptPosts("/log");
  const std::string url = server.Url("/log");
  bool cancelled = false;
  auto upload = [&] {
    TSyncTransferHTTP transfer;
    transfer.SetCancelFlag(&cancelled);
    transfer.SetLogServer(url);
    transfer.SetParams({server.Host(), "logs/generic", logFile, "OK_NoSuite_bench.txt", ""});
    const auto start = Clock::now();
    if (!transfer.UploadFile()) throw std::runtime_error("upload refused");
    return SecondsSince(start);
  };
  auto curl = [&] {
    return Run({"curl", "-s", "-f", "-o", "/dev/null", "-H", "Content-Type: text/plain;charset=UTF-8",
                "-H", "Expect:", "--data-binary", "@" + bodyFile, url})
        .Seconds;
  };
  // Measured from the call until the server's answer has arrived (curl: from its start to its
  // exit), which is what the shutdown waits for.
  PrintPairedRatio("UploadFile / curl --data-binary", RunPairedRounds(Rounds, upload, curl),
                   "goal: at most 1.5");
  return 0;
}
