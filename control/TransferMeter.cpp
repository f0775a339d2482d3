// This file implements the arithmetic of the download progress display.
#include "control/TransferMeter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double SecondsPerDay = 86400.0;
// 1970-01-01 counted in days since 1899-12-30.
constexpr double UnixEpochDays = 25569.0;
// The rate's bound in bytes per second, well inside the 64-bit range.
constexpr double MaxRate = 0x1p62;

std::string Format(const char* format, auto... values) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

TDateTime NowDateTime() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double milliseconds = static_cast<double>(now.time_since_epoch().count() % 1000);
  // Adding the zone offset makes this local time: noon on 1970-01-01 gives 25569.5.
  return UnixEpochDays +
         (static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff) +
          milliseconds / 1000.0) /
             SecondsPerDay;
}

std::string FormatWhole(double value) {
  // printf's "%.0f" rounds halves to even; the display rounds them away from zero.
  const double rounded = std::round(value);
  // Catches negative zero too, which printf would show as "-0".
  if (rounded == 0) return "0";
  return Format("%.0f", rounded);
}

TransferView ComputeTransferView(const TransferReport& report) {
  TransferView view;
  const int64_t done = report.BytesDone + report.Index;
  if (report.NoSizeKnown)
    view.BytesText = FormatWhole(static_cast<double>(done) / 1000.0) + "KB transferred";
  else
    view.BytesText = FormatWhole(static_cast<double>(done) / 1000.0) + "KB of " +
                     FormatWhole(static_cast<double>(report.TotalBytes) / 1000.0) + "KB";

  if (report.TotalBytes != 0) {
    // The bar rounds halves to the even neighbour, unlike the texts.
    const double percent = std::nearbyint(static_cast<double>(done) /
                                          static_cast<double>(report.TotalBytes) * 100.0);
    view.BarPosition = static_cast<int>(std::clamp(percent, 0.0, 100.0));
  }

  const double elapsed = std::fabs(report.Now - report.StartTime) * SecondsPerDay;
  if (elapsed == 0) return view;
  const double rate = static_cast<double>(done) / elapsed;
  // The clamp keeps a tiny elapsed time from overflowing the conversion.
  view.Rate = static_cast<int64_t>(
      std::clamp(std::trunc(rate), -MaxRate, MaxRate));
  if (rate == 0) return view;

  const int64_t remaining = report.TotalBytes - report.BytesDone - report.Index;
  double remainingSeconds = static_cast<double>(remaining) / rate;
  const char* form = " sec remaining at ";
  if (report.NoSizeKnown) {
    remainingSeconds = std::fabs(remainingSeconds);
    form = " sec elapsed at ";
  }
  const auto minutes = static_cast<int64_t>(std::trunc(remainingSeconds / 60));
  const double seconds = remainingSeconds - static_cast<double>(minutes) * 60;
  view.RateText = Format("%lld Min ", static_cast<long long>(minutes)) + FormatWhole(seconds) +
                  form + FormatWhole(rate / 1000) + "KB/sec";
  return view;
}
