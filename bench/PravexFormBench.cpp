// This file holds the form benchmark: a 256 MiB update downloaded through the whole form against
// the curl command-line tool on the same URL, and the status display's cost per progress report.
#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/TempPath.h"
#include "tests/control/FormTestSupport.h"
#include "tests/control/TestSite.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The curl tool fetching the same file to a file of its own, as the form does; seconds taken or
// a negative value when curl is missing or fails.
double CurlSeconds(const std::string& url, const std::string& target) {
  const std::string command = "curl --silent --fail --output '" + target + "' '" + url + "'";
  const auto started = Clock::now();
  const int status = std::system(command.c_str());
  const double seconds = Seconds(Clock::now() - started);
  std::filesystem::remove(target);
  return status == 0 ? seconds : -1;
}

}  // namespace

int main() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  constexpr std::size_t updateBytes = 256u << 20;
  // The machine is shared: each side runs a few times and its best run counts.
  constexpr int rounds = 5;

  TTestSite site({.WriterPadding = updateBytes});
  TAnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());

  // Times the transfer phase and every progress report that the status display handles.
  Clock::time_point transferBegin, transferEnd;
  Clock::duration inProgress{};
  long progressReports = 0;
  bool timing = false;
  double formSeconds = 0;
  for (int round = 0; round < rounds; ++round) {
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

  const std::string url = site.Server.Url("/updates/writer.sh");
  double curlSeconds = -1;
  for (int round = 0; round < rounds; ++round) {
    const double seconds = CurlSeconds(url, GetTempPath() + "curl-copy.bin");
    if (seconds > 0 && (curlSeconds < 0 || seconds < curlSeconds)) curlSeconds = seconds;
  }

  std::printf("update file:           %.1f MiB, best of %d runs each\n", mebibytes, rounds);
  std::printf("form transfer phase:   %.3f s, %.1f MiB/s\n", formSeconds, mebibytes / formSeconds);
  if (curlSeconds > 0) {
    std::printf("curl:                  %.3f s, %.1f MiB/s\n", curlSeconds,
                mebibytes / curlSeconds);
    std::printf("throughput ratio:      %.2f (form / curl, goal at least 0.8)\n",
                curlSeconds / formSeconds);
  } else {
    std::printf("curl:                  not available\n");
  }
  std::printf("progress reports:      %ld in %d runs\n", progressReports, rounds);
  std::printf("status handler:        %.1f us per progress report (message pump included)\n",
              progressReports ? Seconds(inProgress) * 1e6 / static_cast<double>(progressReports)
                              : 0.0);
  form.reset();
  return 0;
}
