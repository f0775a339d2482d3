// This file declares the arithmetic of the download progress display: byte text, bar, rate and
// remaining time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A local date and time as days since 1899-12-30 with the time of day as the fraction.
using TDateTime = double;

// The current local date and time, to the millisecond.
TDateTime NowDateTime();

// What one progress report of the transfer phase shows.
struct TransferView {
  std::string BytesText;           // panel 1 of the status bar
  std::optional<int> BarPosition;  // none: the bar keeps its position
  std::optional<int64_t> Rate;     // the average rate truncated toward zero; none without a rate
  std::string RateText;            // the rate line; empty without a rate
};

// Byte counts in full: a file or a phase may pass the 32-bit range.
struct TransferReport {
  int64_t BytesDone = 0;   // bytes of the files completely downloaded in this phase
  int64_t Index = 0;       // bytes of the current file so far
  int64_t TotalBytes = 0;  // planned bytes of the phase
  bool NoSizeKnown = false;
  TDateTime StartTime = 0;
  TDateTime Now = 0;
};

// The texts and figures for one report, as the status display shows them.
TransferView ComputeTransferView(const TransferReport& report);

// The number rounded to a whole one with halves away from zero, printed without a fraction; a
// value that rounds to zero prints as "0" without a sign.
std::string FormatWhole(double value);
