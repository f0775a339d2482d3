// Tests of the download progress arithmetic: byte texts, bar, rate and remaining time.
#include "control/TransferMeter.h"

#include <gtest/gtest.h>

namespace {

constexpr TDateTime Start = 46000.5;  // an afternoon in 2025
TDateTime After(double seconds) { return Start + seconds / 86400.0; }

struct MeterCase {
  const char* Name;
  TransferReport Report;
  const char* BytesText;
  std::optional<int> Bar;
  std::optional<int64_t> Rate;
  const char* RateText;
};

class TransferMeterCases : public testing::TestWithParam<MeterCase> {};

TEST_P(TransferMeterCases, ShowsTheFigures) {
  const MeterCase& c = GetParam();
  const TransferView view = ComputeTransferView(c.Report);
  EXPECT_EQ(view.BytesText, c.BytesText);
  EXPECT_EQ(view.BarPosition, c.Bar);
  EXPECT_EQ(view.Rate, c.Rate);
  EXPECT_EQ(view.RateText, c.RateText);
}

// Done = BytesDone + Index; Remaining = TotalBytes - BytesDone - Index; RemSec = Remaining / Rate.
INSTANTIATE_TEST_SUITE_P(
    TransferMeter, TransferMeterCases,
    testing::Values(
        // 1,500 and 2,500 bytes round half away from zero: 2 and 3 KB.
        MeterCase{"HalfKilobytesRoundAway",
                  {.BytesDone = 1000, .Index = 500, .TotalBytes = 2500, .StartTime = Start,
                   .Now = After(1.4997)},
                  "2KB of 3KB", 60, 1000, "0 Min 1 sec remaining at 1KB/sec"},
        // 12.5 % shows 12 and 13.5 % shows 14: the bar rounds halves to even.
        MeterCase{"BarTwelveAndAHalf",
                  {.Index = 125, .TotalBytes = 1000, .StartTime = Start, .Now = After(0.9999)},
                  "0KB of 1KB", 12, 125, "0 Min 7 sec remaining at 0KB/sec"},
        MeterCase{"BarThirteenAndAHalf",
                  {.Index = 135, .TotalBytes = 1000, .StartTime = Start, .Now = After(0.9999)},
                  "0KB of 1KB", 14, 135, "0 Min 6 sec remaining at 0KB/sec"},
        // 119.7 seconds left print as 1 minute and 60 seconds.
        MeterCase{"SecondsJustBelowTwoMinutes",
                  {.BytesDone = 0, .Index = 10000, .TotalBytes = 129700, .StartTime = Start,
                   .Now = After(9.999)},
                  "10KB of 130KB", 8, 1000, "1 Min 60 sec remaining at 1KB/sec"},
        // 65 seconds' worth of bytes more than planned: minus one minute and minus five seconds.
        MeterCase{"MoreBytesThanPlanned",
                  {.BytesDone = 40000, .Index = 35000, .TotalBytes = 10000, .StartTime = Start,
                   .Now = After(74.99)},
                  "75KB of 10KB", 100, 1000, "-1 Min -5 sec remaining at 1KB/sec"},
        // Without a known size the time since the phase began shows; the bar keeps its place.
        MeterCase{"NoSizeKnown",
                  {.BytesDone = 0, .Index = 150000, .TotalBytes = 0, .NoSizeKnown = true,
                   .StartTime = Start, .Now = After(90)},
                  "150KB transferred", std::nullopt, 1666, "1 Min 30 sec elapsed at 2KB/sec"},
        // A report within the same millisecond as the start: texts and bar, but no rate.
        MeterCase{"ZeroElapsedTime",
                  {.BytesDone = 0, .Index = 2500, .TotalBytes = 10000, .StartTime = Start,
                   .Now = Start},
                  "3KB of 10KB", 25, std::nullopt, ""},
        // Nothing received yet: the rate is 0 and the rate line stays empty.
        MeterCase{"NothingReceived",
                  {.BytesDone = 0, .Index = 0, .TotalBytes = 10000, .StartTime = Start,
                   .Now = After(3)},
                  "0KB of 10KB", 0, 0, ""},
        // Counts past the 32-bit ranges: 2^31 - 1 in one file, a phase across 2^31 and one
        // across 2^32, none of them wrapping.
        MeterCase{"FileOfTwoGibibytesLessOne",
                  {.Index = 2'147'483'647, .TotalBytes = 2'147'483'647, .StartTime = Start,
                   .Now = After(1000)},
                  "2147484KB of 2147484KB", 100, 2'147'483, "0 Min 0 sec remaining at 2147KB/sec"},
        MeterCase{"PhaseAcrossTwoGibibytes",
                  {.BytesDone = 2'147'482'648, .Index = 2'000, .TotalBytes = 4'294'967'296,
                   .StartTime = Start, .Now = After(1000)},
                  "2147485KB of 4294967KB", 50, 2'147'484, "16 Min 40 sec remaining at 2147KB/sec"},
        MeterCase{"PhaseAcrossFourGibibytes",
                  {.BytesDone = 4'294'967'296, .Index = 705'032'754, .TotalBytes = 10'000'000'000,
                   .StartTime = Start, .Now = After(100)},
                  "5000000KB of 10000000KB", 50, 50'000'000, "1 Min 40 sec remaining at 50000KB/sec"},
        // The clock running backwards still counts the distance in time.
        MeterCase{"ClockBackwards",
                  {.Index = 4000, .TotalBytes = 8000, .StartTime = Start, .Now = After(-1.999)},
                  "4KB of 8KB", 50, 2001, "0 Min 2 sec remaining at 2KB/sec"}),
    [](const testing::TestParamInfo<MeterCase>& info) { return info.param.Name; });

TEST(TransferMeter, FormatWholeRoundsHalvesAwayFromZero) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{0.5, "1"},   {1.5, "2"},    {2.5, "3"},  {-2.5, "-3"}, {-0.4, "0"},
               {-0.0, "0"},  {59.5, "60"},  {59.49, "59"}, {1e9, "1000000000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatWhole(c.Value), c.Text) << c.Value;
}

TEST(TransferMeter, NowDateTimeIsLocalDaysSince1899) {
  const TDateTime now = NowDateTime();
  // Between the years 2020 and 2100.
  EXPECT_GT(now, 43831.0);
  EXPECT_LT(now, 73051.0);
  const TDateTime later = NowDateTime();
  EXPECT_GE(later, now);
}

}  // namespace
