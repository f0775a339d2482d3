// This file declares FormatShortDate and FormatLongTime: dates and times in the user's settings.
#pragma once

#include <ctime>
#include <string>

// The parts of the locale's date and time settings that the two formats use.
struct LocaleTimeFormat {
  std::string ShortDatePattern;  // a strftime pattern; empty: month/day/two-digit year
  bool TwelveHourClock = false;
  bool HourLeadingZero = true;
  std::string TimeSeparator = ":";
  std::string AmDesignator;
  std::string PmDesignator;
  bool DesignatorFirst = false;  // the designator comes before the time

  bool operator==(const LocaleTimeFormat&) const = default;
};

// Derives the settings from a locale's strftime patterns (D_FMT, T_FMT) and designators.
LocaleTimeFormat LocaleTimeFormatFromPatterns(const std::string& datePattern,
                                              const std::string& timePattern,
                                              const std::string& am, const std::string& pm);

// The settings of the calling thread's LC_TIME locale, or the replacement a test installed.
// Cheap when the locale has not changed since the last call.
const LocaleTimeFormat& CurrentLocaleTimeFormat();

// Test seam: replaces the locale's settings; nullptr goes back to the locale.
void SetLocaleTimeFormatForTesting(const LocaleTimeFormat* format);

std::string FormatShortDate(const std::tm& time, const LocaleTimeFormat& format);
// Hour (a leading zero only when the locale asks for one; 1 to 12 on a 12-hour clock), two-digit
// minutes and seconds, joined by the separator, with the morning or afternoon designator after a
// blank, or before it when the locale places it first.
std::string FormatLongTime(const std::tm& time, const LocaleTimeFormat& format);

std::string FormatShortDate(const std::tm& time);
std::string FormatLongTime(const std::tm& time);
