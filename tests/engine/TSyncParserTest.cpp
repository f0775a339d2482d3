// This file tests TSyncParser's evaluation: calls, variables, built-ins, validation, the lookup
// log and the bound on re-evaluation.
#include "engine/TSyncParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>

#include "platform/system/LocaleDateTime.h"
#include "rtl/Exception.h"
#include "support/QNL_LoggerObj.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// The message of the exception that evaluating formula raises, or "" when none is raised.
std::string FailureOf(TSyncParser& parser, const std::string& formula) {
  // Only the failure matters to the callers; the result of a successful evaluation is thrown away.
  try {
    parser.Evaluate(formula);
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

struct FormulaCase {
  std::string Formula;
  std::string Result;
};

TEST(TSyncParser, EvaluatesFormulas) {
  TSyncParser parser;
  parser.Variables() = TStringList{"X=1",        "Q=[Uppercase(q)]", "F=Uppercase",
                                   "Eq=a=b",     "Nested=%X%%X%",    "Quoted=\"a b\"",
                                   "Spaced=a b", "DATE=never used"};
  const FormulaCase cases[] = {
      {"", ""},
      {"plain text, \"quotes\" (and parentheses)", "plain text, \"quotes\" (and parentheses)"},
      {"[Uppercase(a)][Uppercase(b)]", "AB"},
      {"x[Uppercase(a)]y[Uppercase(b)]z", "xAyBz"},
      {"a]b[Exists(x)]c", "a]b"},
      {"abc[Uppercase(x)", "abc"},
      {"50%", "50"},
      {"a%%b", "ab"},
      {"%X%", "1"},
      {"%x%", "1"},
      {"%Q%", "Q"},
      {"[%F%(a)]", "A"},
      {"%eq%", "a=b"},
      {"%Nested%", "11"},
      {"[Uppercase([Uppercase(in)]side)]", "INSIDE"},
      {"[Uppercase(%Quoted%)]", "A B"},
      {"[LessThan(%X%,2)]", "1"},
      {"pre%X%post%", "pre1post"},
      {"[Uppercase(\"a]b\")]", "Ab\")]"},  // the first "]" closes the call; the rest is copied
  };
  for (const FormulaCase& entry : cases)
    EXPECT_EQ(parser.Evaluate(entry.Formula), entry.Result) << "formula: " << entry.Formula;
}

TEST(TSyncParser, ReportsTheSystemsMessages) {
  TSyncParser parser;
  parser.Variables() = TStringList{"X=a,b", "Missing=%Z%", "NoEquals"};
  const FormulaCase cases[] = {
      {"%Nope%", "Variable not assigned: Nope"},
      {"% padded %", "Variable not assigned:  padded "},
      {"%Missing%", "Variable not assigned: Z"},
      {"%NoEquals%", "Variable not assigned: NoEquals"},
      {"[Uppercase(%X%)]", "Routine Uppercase: 2 parameters found but 1 expected.\r\nUppercase(a,b)"},
      {"[]", "Routine requires parenthesis (): "},
      {"[(x)]", "Routine requires parenthesis (): (x)"},
      {"[Routine(x)]", "Routine not recognized: Routine"},
      {"[Uppercase (x)]", "Routine not recognized: Uppercase "},
  };
  for (const FormulaCase& entry : cases)
    EXPECT_EQ(FailureOf(parser, entry.Formula), entry.Result) << "formula: " << entry.Formula;
}

TEST(TSyncParser, TextWithoutCallsOrVariablesComesBackUnchanged) {
  TSyncParser parser;
  // Each of the two steps leaves the other's marks alone when it has nothing of its own to
  // replace.
  EXPECT_EQ(parser.ExpandRoutines("no calls %X%"), "no calls %X%");
  EXPECT_EQ(parser.SubstituteVariables("no variables [Uppercase(a)]"),
            "no variables [Uppercase(a)]");
  parser.Variables().Add("V=[Uppercase(v)]");
  // A substituted value is evaluated again, calls included.
  EXPECT_EQ(parser.SubstituteVariables("%V%"), "V");
  // ExpandRoutines does fill in variables inside a call, as it needs them for the parameters, but
  // the %V% outside stays.
  EXPECT_EQ(parser.ExpandRoutines("[Uppercase(%V%)]x%V%"), "Vx%V%");
}

TEST(TSyncParser, BuiltInsComeBeforeVariables) {
  LocaleTimeFormat format;
  format.ShortDatePattern = "%d.%m.%Y";
  SetLocaleTimeFormatForTesting(&format);
  TSyncParser parser;
  parser.Variables() = TStringList{"Date=not this", "SERIALDATE=nor this"};
  EXPECT_TRUE(std::regex_match(parser.Evaluate("%date%"), std::regex(R"(\d\d\.\d\d\.\d{4})")));
  EXPECT_TRUE(std::regex_match(parser.Evaluate("%Time%"), std::regex(R"(\d{1,2}:\d\d:\d\d)")));
  EXPECT_TRUE(std::regex_match(parser.Evaluate("%SerialDate%"), std::regex(R"(20\d{6})")));
  EXPECT_TRUE(std::regex_match(parser.Evaluate("%SERIALTIME%"), std::regex(R"(\d{9})")));
  SetLocaleTimeFormatForTesting(nullptr);
}

// An afternoon moment, so that a 12-hour clock would show: 15:07:09.123 local time.
TEST(TSyncParser, BuiltInsReadTheClockOnA24HourDial) {
  std::tm local{};
  local.tm_year = 2005 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 19;
  local.tm_hour = 15;
  local.tm_min = 7;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  const auto now = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                   std::chrono::milliseconds(123);
  SetBuiltInClockForTesting(&now);
  const LocaleTimeFormat format = LocaleTimeFormatFromPatterns("%d.%m.%Y", "%H:%M:%S", "", "");
  SetLocaleTimeFormatForTesting(&format);
  TSyncParser parser;
  EXPECT_EQ(parser.Evaluate("%SERIALTIME%"), "150709123");
  EXPECT_EQ(parser.Evaluate("%SerialDate%"), "20050619");
  EXPECT_EQ(parser.Evaluate("%TIME%"), "15:07:09");
  EXPECT_EQ(parser.Evaluate("%DATE%"), "19.06.2005");
  SetLocaleTimeFormatForTesting(nullptr);
  SetBuiltInClockForTesting(nullptr);
}

TEST(TSyncParser, IndexOfVariableFindsTheFirstMatchingName) {
  // The name ends at the first equals sign and must match as a whole, apart from case: "Temp" does
  // not find TempDir, and of the two TempDir lines the earlier one is returned. A line without an
  // equals sign has no name to find.
  const TStringList list{"NoEquals", "=empty name", "TempDir=first", "tempdir=second", "A=x=y"};
  EXPECT_EQ(IndexOfVariable(list, "TEMPDIR"), 2);
  EXPECT_EQ(IndexOfVariable(list, "a"), 4);
  EXPECT_EQ(IndexOfVariable(list, "NoEquals"), -1);
  EXPECT_EQ(IndexOfVariable(list, "Temp"), -1);
  EXPECT_EQ(IndexOfVariable(list, "\xC4"), -1);
}

TEST(TSyncParser, ValidatesTheVariableList) {
  struct ValidationCase {
    TStringList Lines;
    std::string Failure;
  };
  const ValidationCase cases[] = {
      {{"A=1", "B=%A%", "TempDir=x"}, ""},
      {{"A=%B%", "B=%A%"}, ""},
      {{"A=%a%"}, "Circular reference not allowed in A=%a%."},
      {{"Path=x[Uppercase(%PATH%)]"}, "Circular reference not allowed in Path=x[Uppercase(%PATH%)]."},
      {{"A=1", "B=2", "a=2"}, "Variable duplication not allowed: A"},
      {{"B=%B%", "A=1", "a=2"}, "Circular reference not allowed in B=%B%."},
      {{"One", "Two"}, "Variable duplication not allowed: "},
      {{"\xE4=1", "\xC4=2"}, ""},  // only ASCII letters fold
  };
  for (const ValidationCase& entry : cases) {
    TSyncParser parser;
    parser.Variables() = entry.Lines;
    std::string failure;
    try {
      parser.ValidateVariables();
    } catch (const Exception& error) {
      failure = error.Message();
    }
    EXPECT_EQ(failure, entry.Failure) << entry.Lines.Text();
  }
}

TEST(TSyncParser, CircularVariablesFailWithTheBoundInsteadOfOverflowing) {
  TSyncParser parser;
  // %A% becomes %B%, which becomes %A% again, without growing, so the depth bound has to end it.
  parser.Variables() = TStringList{"A=%B%", "B=%A%", "Grow=%Grow2%%Grow2%"};
  ASSERT_NO_THROW(parser.ValidateVariables());
  const std::string expected = "Evaluation nested deeper than " +
                               std::to_string(TSyncParser::MaxEvaluationDepth) + " levels in %A%.";
  EXPECT_EQ(FailureOf(parser, "%A%"), expected);
  // The public step is bounded as well when it is called directly, without Evaluate, and gives the
  // same message.
  try {
    parser.SubstituteVariables("%A%");
    FAIL() << "no failure";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), expected);
  }
  // The parser stays usable after the failure.
  parser.Variables().Add("C=fine");
  // The failure must not leave the depth count raised, or even this single step would exceed it.
  EXPECT_EQ(parser.Evaluate("%C%"), "fine");
}

TEST(TSyncParser, TextThatDoublesOnEveryLevelFailsWithTheBound) {
  TSyncParser parser;
  TStringList& variables = parser.Variables();
  // Each level writes the next one twice, so V0 would grow to 2 to the 40th, over a million
  // million, letters x. The chain is only 40 levels deep, so the limit on characters must stop it,
  // not the one on depth.
  for (int level = 0; level < 40; ++level)
    variables.Add("V" + std::to_string(level) + "=%V" + std::to_string(level + 1) + "%%V" +
                  std::to_string(level + 1) + "%");
  variables.Add("V40=x");
  const std::string failure = FailureOf(parser, "%V0%");
  EXPECT_EQ(failure, "Evaluation exceeded " + std::to_string(TSyncParser::MaxEvaluationWork) +
                         " characters in %V0%.");
}

TEST(TSyncParser, WorkBoundIsASettingOfTheEvaluator) {
  TSyncParser parser;
  EXPECT_EQ(parser.WorkBound(), TSyncParser::MaxEvaluationWork);
  TStringList& variables = parser.Variables();
  for (int level = 0; level < 12; ++level)
    variables.Add("V" + std::to_string(level) + "=%V" + std::to_string(level + 1) + "%%V" +
                  std::to_string(level + 1) + "%");
  variables.Add("V12=x");
  EXPECT_EQ(parser.Evaluate("%V0%"), std::string(4096, 'x')) << "within the default bound";
  parser.SetWorkBound(1000);
  EXPECT_EQ(FailureOf(parser, "%V0%"), "Evaluation exceeded 1000 characters in %V0%.");
  EXPECT_EQ(parser.Evaluate("%V12%"), "x") << "a small evaluation still fits";
}

TEST(TSyncParser, DeeplyNestedCallsFailWithTheBound) {
  TSyncParser parser;
  // Ten levels above the bound, so the formula is refused although it is well formed.
  const int levels = TSyncParser::MaxEvaluationDepth + 10;
  std::string formula;
  for (int i = 0; i < levels; ++i) formula += "[Uppercase(";
  formula += "x";
  for (int i = 0; i < levels; ++i) formula += ")]";
  EXPECT_NE(FailureOf(parser, formula).find("Evaluation nested deeper than"), std::string::npos);
  std::string shallow;
  // Twenty levels stay within the bound, which shows that nesting as such is allowed.
  for (int i = 0; i < 20; ++i) shallow += "[Uppercase(";
  shallow += "x";
  for (int i = 0; i < 20; ++i) shallow += ")]";
  EXPECT_EQ(parser.Evaluate(shallow), "X");
}

TEST(TSyncParser, LogsTheLookupsSortedWithoutCaseDuplicates) {
  TemporaryFolder folder;
  const std::string ini = folder.WriteFile("app.ini", "[S]\nB=2\nA=1\n");
  TSyncParser parser;
  parser.Evaluate("[GetIniValue(" + ini + ",S,B,)]");
  parser.Evaluate("[GetIniValue(" + ini + ",S,A,)]");
  parser.Evaluate("[getinivalue(" + ini + ",s,a,)]");
  const TStringList lookups = parser.IniLookups();
  ASSERT_EQ(lookups.Count(), 2) << lookups.Text();
  EXPECT_EQ(lookups[0], "GetIniValue " + ini + ",S,A, ==> 1");
  EXPECT_EQ(lookups[1], "GetIniValue " + ini + ",S,B, ==> 2");

  ASSERT_NE(Logger, nullptr);
  const std::string logFile = folder / "session.log";
  const std::string oldName = Logger->FileName();
  Logger->SetFileName(logFile);
  parser.LogIniLookups();
  Logger->SetFileName(oldName);
  const std::string saved = TemporaryFolder::ReadFile(logFile);
  const std::size_t first = saved.find("GetIniValue " + ini + ",S,A, ==> 1\r\n");
  const std::size_t second = saved.find("GetIniValue " + ini + ",S,B, ==> 2\r\n");
  ASSERT_NE(first, std::string::npos) << saved;
  ASSERT_NE(second, std::string::npos) << saved;
  EXPECT_LT(first, second);
}

}  // namespace
