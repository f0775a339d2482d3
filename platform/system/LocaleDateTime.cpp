// This file implements the locale's short date and long time from LC_TIME.
#include "platform/system/LocaleDateTime.h"

#include <cstdio>
#include <langinfo.h>
#include <optional>
#include <vector>

namespace {

std::optional<LocaleTimeFormat> replacement;

struct CachedFormat {
  std::string DatePattern, TimePattern, AmPmPattern, Am, Pm;
  LocaleTimeFormat Format;
  bool Valid = false;
};

// Replaces the composite conversions that stand for a whole time by what they stand for.
std::string ExpandTimePattern(const std::string& pattern, const std::string& amPmPattern) {
  std::string expanded;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == '%' && at + 1 < pattern.size()) {
      char conversion = pattern[at + 1];
      if (conversion == 'r') {
        expanded += amPmPattern.empty() ? "%I:%M:%S %p" : amPmPattern;
        ++at;
        continue;
      }
      if (conversion == 'T') {
        expanded += "%H:%M:%S";
        ++at;
        continue;
      }
      if (conversion == 'R') {
        expanded += "%H:%M";
        ++at;
        continue;
      }
    }
    expanded += pattern[at];
  }
  return expanded;
}

// The separator of the time fields: the text between hour and minutes when the same text stands
// between minutes and seconds (or no seconds follow); "" when the pattern holds no such text, as
// in "%H時%M分%S秒", whose fields each carry a unit of their own.
std::string FieldSeparator(const std::vector<char>& conversions,
                           const std::vector<std::string>& textsBefore, std::size_t hour) {
  const auto isAt = [&](std::size_t index, char conversion) {
    return index < conversions.size() && conversions[index] == conversion;
  };
  if (!isAt(hour + 1, 'M')) return textsBefore[hour + 1];
  const std::string& afterHour = textsBefore[hour + 1];
  if (isAt(hour + 2, 'S') && textsBefore[hour + 2] != afterHour) return "";
  return afterHour;
}

}  // namespace

LocaleTimeFormat LocaleTimeFormatFromPatterns(const std::string& datePattern,
                                              const std::string& timePattern,
                                              const std::string& am, const std::string& pm) {
  LocaleTimeFormat format;
  format.ShortDatePattern = datePattern;
  format.AmDesignator = am;
  format.PmDesignator = pm;

  bool hourSeen = false, designatorSeen = false;
  std::size_t hour = 0;
  // Each conversion of the pattern, and the literal text before it (the last entry of
  // textsBefore is the text after the last conversion).
  std::vector<char> conversions;
  std::vector<std::string> textsBefore(1);
  for (std::size_t at = 0; at < timePattern.size(); ++at) {
    if (timePattern[at] != '%' || at + 1 >= timePattern.size()) {
      textsBefore.back() += timePattern[at];
      continue;
    }
    std::size_t conversionAt = at + 1;
    bool noPadding = false;
    // glibc's flags: "-" drops the padding, "_" pads with blanks, "0" with zeros.
    while (conversionAt < timePattern.size() && (timePattern[conversionAt] == '-' ||
                                                 timePattern[conversionAt] == '_' ||
                                                 timePattern[conversionAt] == '0')) {
      if (timePattern[conversionAt] != '0') noPadding = true;
      ++conversionAt;
    }
    if (conversionAt >= timePattern.size()) break;
    char conversion = timePattern[conversionAt];
    at = conversionAt;
    conversions.push_back(conversion);
    textsBefore.emplace_back();
    switch (conversion) {
      case 'H': case 'I': case 'k': case 'l':
        if (!hourSeen) {
          hourSeen = true;
          hour = conversions.size() - 1;
          format.TwelveHourClock = conversion == 'I' || conversion == 'l';
          format.HourLeadingZero = !noPadding && (conversion == 'H' || conversion == 'I');
          format.DesignatorFirst = designatorSeen;
        }
        break;
      case 'p': case 'P':
        designatorSeen = true;
        break;
      default:
        break;
    }
  }
  const std::string separator = hourSeen ? FieldSeparator(conversions, textsBefore, hour) : "";
  if (!separator.empty()) format.TimeSeparator = separator;
  return format;
}

void SetLocaleTimeFormatForTesting(const LocaleTimeFormat* format) {
  if (format)
    replacement = *format;
  else
    replacement.reset();
}

const LocaleTimeFormat& CurrentLocaleTimeFormat() {
  if (replacement) return *replacement;
  // nl_langinfo is a table look-up in the thread's locale; only a changed locale is parsed again.
  thread_local CachedFormat cache;
  const char* datePattern = nl_langinfo(D_FMT);
  const char* timePattern = nl_langinfo(T_FMT);
  const char* amPmPattern = nl_langinfo(T_FMT_AMPM);
  const char* am = nl_langinfo(AM_STR);
  const char* pm = nl_langinfo(PM_STR);
  if (!cache.Valid || cache.DatePattern != datePattern || cache.TimePattern != timePattern ||
      cache.AmPmPattern != amPmPattern || cache.Am != am || cache.Pm != pm) {
    cache.DatePattern = datePattern;
    cache.TimePattern = timePattern;
    cache.AmPmPattern = amPmPattern;
    cache.Am = am;
    cache.Pm = pm;
    cache.Format = LocaleTimeFormatFromPatterns(
        datePattern, ExpandTimePattern(timePattern, amPmPattern), am, pm);
    cache.Valid = true;
  }
  return cache.Format;
}

std::string FormatShortDate(const std::tm& time, const LocaleTimeFormat& format) {
  char text[128];
  if (format.ShortDatePattern.empty()) {
    std::snprintf(text, sizeof text, "%d/%d/%02d", time.tm_mon + 1, time.tm_mday,
                  ((time.tm_year + 1900) % 100 + 100) % 100);
    return text;
  }
  std::size_t length = std::strftime(text, sizeof text, format.ShortDatePattern.c_str(), &time);
  return std::string(text, length);
}

std::string FormatLongTime(const std::tm& time, const LocaleTimeFormat& format) {
  int hour = time.tm_hour;
  const std::string* designator = nullptr;
  if (format.TwelveHourClock) {
    designator = hour < 12 ? &format.AmDesignator : &format.PmDesignator;
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  char text[64];
  std::snprintf(text, sizeof text, format.HourLeadingZero ? "%02d" : "%d", hour);
  std::string result = text;
  std::snprintf(text, sizeof text, "%02d", time.tm_min);
  result += format.TimeSeparator + text;
  std::snprintf(text, sizeof text, "%02d", time.tm_sec);
  result += format.TimeSeparator + text;
  if (designator && !designator->empty())
    result = format.DesignatorFirst ? *designator + " " + result : result + " " + *designator;
  return result;
}

std::string FormatShortDate(const std::tm& time) {
  return FormatShortDate(time, CurrentLocaleTimeFormat());
}

std::string FormatLongTime(const std::tm& time) {
  return FormatLongTime(time, CurrentLocaleTimeFormat());
}
