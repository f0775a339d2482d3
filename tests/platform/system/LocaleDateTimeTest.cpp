// This file tests the locale's short date and long time.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/system/LocaleDateTime.h"

namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

}  // namespace

TEST(LocaleDateTime, FormatsByLocalePatterns) {
  struct Case {
    const char* DatePattern;
    const char* TimePattern;
    const char* Am;
    const char* Pm;
    std::tm Time;
    const char* Date;
    const char* LongTime;
  };
  const Case cases[] = {
      // 24-hour clock with zero-padded hours, as the C locale.
      {"%m/%d/%y", "%H:%M:%S", "AM", "PM", At(2005, 6, 19, 15, 7, 9), "06/19/05", "15:07:09"},
      {"%m/%d/%y", "%H:%M:%S", "AM", "PM", At(2005, 6, 19, 3, 7, 9), "06/19/05", "03:07:09"},
      // 12-hour clock, designator after the time.
      {"%m/%d/%Y", "%I:%M:%S %p", "AM", "PM", At(2005, 6, 19, 15, 7, 9), "06/19/2005",
       "03:07:09 PM"},
      {"%m/%d/%Y", "%l:%M:%S %p", "AM", "PM", At(2005, 6, 19, 15, 7, 9), "06/19/2005",
       "3:07:09 PM"},
      {"%m/%d/%Y", "%-I:%M:%S %p", "AM", "PM", At(2005, 6, 19, 0, 30, 0), "06/19/2005",
       "12:30:00 AM"},
      {"%m/%d/%Y", "%-I:%M:%S %p", "AM", "PM", At(2005, 6, 19, 12, 0, 1), "06/19/2005",
       "12:00:01 PM"},
      // Designator first, as in some East Asian locales.
      {"%Y/%m/%d", "%p %I:%M:%S", "AM", "PM", At(2005, 6, 19, 9, 5, 4), "2005/06/19",
       "AM 09:05:04"},
      // Another separator, hours without padding.
      {"%d.%m.%Y", "%k.%M.%S", "", "", At(2005, 6, 19, 7, 5, 4), "19.06.2005", "7.05.04"},
      // A unit after each field, as in Japanese: no one separator, so ":".
      {"%Y/%m/%d", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "", "",
       At(2005, 6, 19, 15, 7, 9), "2005/06/19", "15:07:09"},
      {"%d.%m.%Y", "%Hh%M:%S", "", "", At(2005, 6, 19, 15, 7, 9), "19.06.2005", "15:07:09"},
      {"%d.%m.%Y", "%H.%M", "", "", At(2005, 6, 19, 15, 7, 9), "19.06.2005", "15.07.09"},
      // No date pattern: month/day/two-digit year.
      {"", "%H:%M:%S", "", "", At(2005, 6, 9, 7, 5, 4), "6/9/05", "07:05:04"},
      {"", "%H:%M:%S", "", "", At(2000, 12, 31, 23, 59, 59), "12/31/00", "23:59:59"},
  };
  for (const auto& c : cases) {
    LocaleTimeFormat format = LocaleTimeFormatFromPatterns(c.DatePattern, c.TimePattern, c.Am, c.Pm);
    EXPECT_EQ(FormatShortDate(c.Time, format), c.Date) << c.DatePattern;
    EXPECT_EQ(FormatLongTime(c.Time, format), c.LongTime) << c.TimePattern;
  }
}

TEST(LocaleDateTime, ReadsTheCLocale) {
  std::setlocale(LC_TIME, "C");
  const LocaleTimeFormat& format = CurrentLocaleTimeFormat();
  EXPECT_EQ(format.ShortDatePattern, "%m/%d/%y");
  EXPECT_FALSE(format.TwelveHourClock);
  EXPECT_TRUE(format.HourLeadingZero);
  EXPECT_EQ(format.TimeSeparator, ":");
  EXPECT_EQ(FormatShortDate(At(2026, 12, 25, 8, 1, 2)), "12/25/26");
  EXPECT_EQ(FormatLongTime(At(2026, 12, 25, 8, 1, 2)), "08:01:02");
}

TEST(LocaleDateTime, SeamReplacesAndRestoresLocale) {
  std::setlocale(LC_TIME, "C");
  LocaleTimeFormat american = LocaleTimeFormatFromPatterns("%-m/%-d/%Y", "%-I:%M:%S %p", "AM", "PM");
  SetLocaleTimeFormatForTesting(&american);
  EXPECT_EQ(FormatShortDate(At(2005, 6, 19, 15, 7, 9)) + " " + FormatLongTime(At(2005, 6, 19, 15, 7, 9)),
            "6/19/2005 3:07:09 PM");
  SetLocaleTimeFormatForTesting(nullptr);
  EXPECT_EQ(FormatLongTime(At(2005, 6, 19, 15, 7, 9)), "15:07:09");
}

TEST(LocaleDateTime, SeamWithAUnitAfterEachFieldGivesColons) {
  const LocaleTimeFormat japanese = LocaleTimeFormatFromPatterns(
      "%Y/%m/%d", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "", "");
  SetLocaleTimeFormatForTesting(&japanese);
  EXPECT_EQ(FormatLongTime(At(2005, 6, 19, 15, 7, 9)), "15:07:09");
  SetLocaleTimeFormatForTesting(nullptr);
}
