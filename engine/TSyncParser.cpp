// This file implements TSyncParser's evaluation: routine expansion, variable substitution,
// validation of the variable list and the log of INI lookups.
#include "engine/TSyncParser.h"

#include <chrono>
#include <cctype>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "engine/TSyncParserBound.h"
#include "rtl/AsciiCase.h"
#include "platform/system/LocaleDateTime.h"
#include "rtl/Exception.h"
#include "support/QNL_LoggerObj.h"

namespace {

// The name of a variable line: the text before its first "="; a line without one has none.
bool VariableName(const std::string& line, std::string_view& name) {
  // The view points into line, so it must not outlive that string. A line such as "=x" does have a
  // name, the empty one, and gives true.
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  name = std::string_view(line).substr(0, equals);
  return true;
}

// Gives the empty name both for "=x" and for a line without "=", so ValidateVariables counts two
// such lines as duplicates of each other.
std::string NameOf(const std::string& line) {
  std::string_view name;
  return VariableName(line, name) ? std::string(name) : std::string();
}

// Cuts at the first "=" only, so the value may hold more of them: "A=B=C" gives "B=C".
std::string ValueOf(const std::string& line) {
  const std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

struct LocalMoment {
  std::tm Time{};
  int Milliseconds = 0;
};

std::optional<std::chrono::system_clock::time_point> fixedNow;

LocalMoment LocalNow() {
  const auto now = fixedNow ? *fixedNow : std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  LocalMoment result;
  localtime_r(&seconds, &result.Time);
  result.Milliseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
      1000);
  return result;
}

// The value of a built-in name, or false when the name is none.
bool BuiltInValue(const std::string& name, std::string& value) {
  char digits[64];
  if (SameTextAscii(name, "DATE")) {
    value = FormatShortDate(LocalNow().Time);
  } else if (SameTextAscii(name, "TIME")) {
    value = FormatLongTime(LocalNow().Time);
  } else if (SameTextAscii(name, "SERIALDATE")) {
    const std::tm time = LocalNow().Time;
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday);
    value = digits;
  } else if (SameTextAscii(name, "SERIALTIME")) {
    const LocalMoment now = LocalNow();
    std::snprintf(digits, sizeof digits, "%02d%02d%02d%03d", now.Time.tm_hour, now.Time.tm_min,
                  now.Time.tm_sec, now.Milliseconds);
    value = digits;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void SetBuiltInClockForTesting(const std::chrono::system_clock::time_point* now) {
  if (now)
    fixedNow = *now;
  else
    fixedNow.reset();
}

namespace {

// The key that orders lookup lines by the locale's collation without regard to case. strxfrm
// stops at a NUL, so each NUL-separated piece is transformed on its own.
std::string CollationKey(const std::string& line) {
  std::string folded = line;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string key;
  std::size_t position = 0;
  for (;;) {
    const std::size_t end = std::min(folded.find('\0', position), folded.size());
    const std::string piece = folded.substr(position, end - position);
    // The first call only measures. The length it returns leaves out the closing NUL, so the
    // buffer is one longer and is cut back after the second call.
    const std::size_t length = std::strxfrm(nullptr, piece.c_str(), 0);
    std::string transformed(length + 1, '\0');
    std::strxfrm(transformed.data(), piece.c_str(), transformed.size());
    transformed.resize(length);
    key += transformed;
    if (end == folded.size()) break;
    // The separator goes back in, so that "a", NUL, "b" and "ab" keep different keys.
    key += '\0';
    position = end + 1;
  }
  return key;
}

}  // namespace

EvaluationScope::EvaluationScope(TSyncParser& parser, const std::string& text)
    : FParser(parser) {
  if (FParser.FDepth == 0) {
    FParser.FOuterText = text;
    FParser.FWork = 0;
  }
  if (++FParser.FDepth > TSyncParser::MaxEvaluationDepth) {
    --FParser.FDepth;
    throw Exception("Evaluation nested deeper than " +
                    std::to_string(TSyncParser::MaxEvaluationDepth) + " levels in " +
                    FParser.FOuterText + ".");
  }
}

EvaluationScope::~EvaluationScope() { --FParser.FDepth; }

void EvaluationScope::CountWork(TSyncParser& parser, std::size_t characters) {
  parser.FWork += static_cast<std::int64_t>(characters);
  if (parser.FWork > parser.FWorkBound)
    throw Exception("Evaluation exceeded " + std::to_string(parser.FWorkBound) +
                    " characters in " + parser.FOuterText + ".");
}

DetachedEvaluation::DetachedEvaluation(TSyncParser& parser)
    : FParser(parser),
      FDepth(parser.FDepth),
      FWork(parser.FWork),
      FOuterText(std::move(parser.FOuterText)) {
  parser.FDepth = 0;
  parser.FWork = 0;
}

DetachedEvaluation::~DetachedEvaluation() {
  FParser.FDepth = FDepth;
  FParser.FWork = FWork;
  FParser.FOuterText = std::move(FOuterText);
}

// The first match wins, so a line added later cannot override an earlier one of the same name.
// Lines without "=" are passed over.
int IndexOfVariable(const TStringList& list, const std::string& name) {
  for (int index = 0; index < list.Count(); ++index) {
    std::string_view lineName;
    if (VariableName(list[index], lineName) && SameTextAscii(lineName, name)) return index;
  }
  return -1;
}

TSyncParser::TSyncParser() = default;
TSyncParser::~TSyncParser() = default;

std::string TSyncParser::Evaluate(const std::string& text) {
  EvaluationScope scope(*this, text);
  return SubstituteText(ExpandText(text));
}

std::string TSyncParser::SubstituteVariables(const std::string& text) {
  EvaluationScope scope(*this, text);
  return SubstituteText(text);
}

std::string TSyncParser::ExpandRoutines(const std::string& text) {
  EvaluationScope scope(*this, text);
  return ExpandText(text);
}

std::string TSyncParser::ExpandText(const std::string& text) {
  if (text.find('[') == std::string::npos) return text;
  EvaluationScope::CountWork(*this, text.size());
  enum class ScanMode { Copying, Collecting, Complete };
  std::string result;
  std::string call;
  int depth = 0;
  ScanMode mode = ScanMode::Copying;
  for (const char c : text) {
    if (c == '[') {
      ++depth;
      mode = ScanMode::Collecting;
    }
    if (c == ']') {
      --depth;
      if (depth == 0) mode = ScanMode::Complete;
    }
    switch (mode) {
      case ScanMode::Copying:
        result += c;
        call.clear();
        break;
      case ScanMode::Collecting:
        call += c;
        break;
      case ScanMode::Complete: {
        call.erase(0, 1);  // the call's own "["
        const std::string routineResult = RunRoutine(Evaluate(call));
        EvaluationScope::CountWork(*this, routineResult.size());
        result += routineResult;
        call.clear();
        mode = ScanMode::Copying;
        break;
      }
    }
  }
  return result;  // a call whose "]" never came is dropped
}

std::string TSyncParser::SubstituteText(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  EvaluationScope::CountWork(*this, text.size());
  std::string result;
  std::string name;
  int count = 0;
  for (const char c : text) {
    if (c == '%') ++count;
    if (count == 0) {
      result += c;
      name.clear();
    } else if (count == 1) {
      name += c;
    } else {
      name.erase(0, 1);  // the opening "%"
      std::string value;
      if (!name.empty() && !BuiltInValue(name, value)) {
        const int index = IndexOfVariable(FVariables, name);
        if (index < 0) throw Exception("Variable not assigned: " + name);
        value = ValueOf(FVariables[index]);
      }
      EvaluationScope::CountWork(*this, value.size());
      result += value;
      name.clear();
      count = 0;
    }
  }
  return Evaluate(result);
}

void TSyncParser::ValidateVariables() {
  // Counting the folded names first finds the same first offending line as comparing every
  // line with every other one.
  std::unordered_map<std::string, int> names;
  for (int index = 0; index < FVariables.Count(); ++index)
    ++names[AsciiUpperCase(NameOf(FVariables[index]))];
  // Lines are checked in list order, duplication before self-reference, and the first problem is
  // thrown.
  for (int index = 0; index < FVariables.Count(); ++index) {
    const std::string& line = FVariables[index];
    const std::string name = NameOf(line);
    const std::string upperName = AsciiUpperCase(name);
    if (names[upperName] > 1) throw Exception("Variable duplication not allowed: " + name);
    // Finds only a value that names its own variable, such as Path=%PATH%\bin. Longer circles are
    // left to the depth limit during evaluation.
    if (AsciiUpperCase(ValueOf(line)).find("%" + upperName + "%") != std::string::npos)
      throw Exception("Circular reference not allowed in " + line + ".");
  }
}

void TSyncParser::LogIniLookups() {
  if (Logger == nullptr) return;
  Logger->AddLines(IniLookups(), true);
  Logger->SaveToFile();
}

TStringList TSyncParser::IniLookups() const {
  TStringList lines;
  for (const auto& [key, line] : FIniLookups) lines.Add(line);
  return lines;
}

void TSyncParser::AddIniLookup(const std::string& line) {
  // try_emplace keeps the line recorded first; a later one with an equal key, such as one
  // differing only in case, is dropped.
  FIniLookups.try_emplace(CollationKey(line), line);
}
