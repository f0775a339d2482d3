// This file holds the form benchmark: a 256 MiB update downloaded through the whole form against
// the curl command-line tool on the same URL, and the status display's cost per progress report.
#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/BenchProcess.h"
#include "bench/NginxServer.h"
#include "platform/files/TempPath.h"
#include "tests/control/FormTestSupport.h"
#include "tests/control/TestSite.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The site's configuration with its update programs on updateHost instead of the test server.
std::string ConfigurationWithUpdatesOn(const TTestSite& site, const std::string& updateHost) {
  std::string configuration = site.Configuration();
  const std::string line = "FTPHost=" + site.Server.Host() + "\n";
  const std::size_t at = configuration.find(line);
  if (at == std::string::npos) throw std::runtime_error("the site names no update host");
  return configuration.replace(at, line.size(), "FTPHost=" + updateHost + "\n");
}

int Measure() {
  constexpr std::size_t updateBytes = 256u << 20;
  // The machine is shared: each side runs a few times, in turns, and its best run counts.
  constexpr int rounds = 5;

  TTestSite site({.WriterPadding = updateBytes});
  // nginx serves the update programs, as it does in the transfer benchmark: a server inside
  // this process would compete with the form for the processor. The configuration, the
  // version file and the log stay on the test server.
  TTemporaryFolder served(TTemporaryFolder::KeepTmpDir);
  const std::string updates = served / "site/updates";
  std::filesystem::create_directories(updates);
  for (const char* name : {"suite.sh", "writer.sh", "calc.sh"})
    Run({"curl", "-s", "-S", "-f", "-o", updates + "/" + name,
         site.Server.Url(std::string("/updates/") + name)});
  NginxServer nginx(served / "nginx", served / "site");
  site.Server.Serve("/site/config.ini", ConfigurationWithUpdatesOn(site, nginx.Host()));

  TAnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());

  // Times the transfer phase and every progress report that the status display handles.
  Clock::time_point transferBegin, transferEnd;
  Clock::duration inProgress{};
  long progressReports = 0;
  bool timing = false;
  double formSeconds = 0;
  // curl fetches the file the form fetches into the form's own temporary folder.
  const std::string url = nginx.Url("/updates/writer.sh");
  const std::string curlTarget = GetTempPath() + "curl-copy.bin";
  double curlSeconds = 0;
  for (int round = 0; round < rounds; ++round) {
    const double curlRound = CurlTransferSeconds(url, curlTarget, served / "curl-time.txt");
    std::filesystem::remove(curlTarget);
    if (round == 0 || curlRound < curlSeconds) curlSeconds = curlRound;

    // A fresh state makes Writer stale again; the start lists and validates anew.
    std::filesystem::remove(site.StateFile);
    std::filesystem::remove(site.WriterMarker);
    Application->Guard(form.get(), [&] { form->tiInitTimer(form->tiInit); });
    if (!form->btnUpdate->Enabled()) {
      std::fprintf(stderr, "the site queued nothing: %s\n",
                   boxes.Requests.empty() ? "" : boxes.Requests.front().Text.c_str());
      return 1;
    }
    if (!timing) {
      timing = true;
      TSyncSession* session = form->Session();
      TSyncStatusEvent display = session->OnStatus();
      session->SetOnStatus([&, display](TSyncStatusKind kind, const std::string& text,
                                        std::int32_t index, std::int32_t count, bool& cancel,
                                        TSyncJob* job) {
        if (kind == skTransferBegin) transferBegin = Clock::now();
        const auto started = Clock::now();
        display(kind, text, index, count, cancel, job);
        if (kind == skProgress) {
          inProgress += Clock::now() - started;
          ++progressReports;
        }
        if (kind == skTransferEnd) transferEnd = Clock::now();
      });
    }
    form->btnUpdate->Click();
    if (!boxes.Requests.empty() || !std::filesystem::exists(site.WriterMarker)) {
      std::fprintf(stderr, "the update run failed: %s\n",
                   boxes.Requests.empty() ? "its program did not run"
                                          : boxes.Requests.front().Text.c_str());
      return 1;
    }
    const double seconds = Seconds(transferEnd - transferBegin);
    if (round == 0 || seconds < formSeconds) formSeconds = seconds;
  }
  const double mebibytes = static_cast<double>(site.WriterBytes) / (1 << 20);

  std::printf("update file:           %.1f MiB from nginx on loopback, best of %d runs each\n",
              mebibytes, rounds);
  std::printf("form transfer phase:   %.3f s, %.1f MiB/s\n", formSeconds, mebibytes / formSeconds);
  std::printf("curl:                  %.3f s, %.1f MiB/s (its own transfer time)\n", curlSeconds,
              mebibytes / curlSeconds);
  std::printf("throughput ratio:      %.2f (form / curl, goal at least 0.8)\n",
              curlSeconds / formSeconds);
  std::printf("progress reports:      %ld in %d runs\n", progressReports, rounds);
  std::printf("status handler:        %.1f us per progress report (message pump included)\n",
              progressReports ? Seconds(inProgress) * 1e6 / static_cast<double>(progressReports)
                              : 0.0);
  form.reset();
  return 0;
}

}  // namespace

int main() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  try {
    return Measure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "form_bench: %s\n", error.what());
    return 1;
  }
}
