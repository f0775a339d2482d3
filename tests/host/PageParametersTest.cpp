// This file tests the reading of a page's object parameters and of NAME=VALUE assignments.
#include <gtest/gtest.h>

#include "host/PageParameters.h"

namespace {

// Feeds short HTML texts to ReadObjectParameters and compares the pairs it returns for the object
// with this class id, then checks how SplitAssignment cuts a single assignment. Both return an
// optional, so a page without the object differs from an object without parameters. The pairs are
// compared in page order.
constexpr const char* Clsid = "D7276DA2-8963-4915-AE3F-3A58190724F2";

struct PageCase {
  const char* Name;
  std::string Html;
  std::vector<std::pair<std::string, std::string>> Expected;
};

TEST(PageParameters, ReadsTheParamsOfTheControlsObject) {
  // Each case pairs a page with the pairs expected from it. In the character reference case &amp;
  // gives &, &#50; is decimal for 2, &#x33; is hexadecimal for 3 and &quot; is a quote, so the
  // value ends in b=23".
  const PageCase cases[] = {
      {"double quotes",
       R"(<object classid="clsid:D7276DA2-8963-4915-AE3F-3A58190724F2"><param name="ConfigFile" value="http://h/c.ini"></object>)",
       {{"ConfigFile", "http://h/c.ini"}}},
      {"single quotes, bare values, braces, other case",
       "<OBJECT ID=Pravex CLASSID='CLSID:{d7276da2-8963-4915-ae3f-3a58190724f2}'>\n"
       "<PARAM NAME=Caption VALUE=Demo />\n<param value='x y' name='HelpFile'/></OBJECT>",
       {{"Caption", "Demo"}, {"HelpFile", "x y"}}},
      {"character references",
       R"(<object classid="clsid:D7276DA2-8963-4915-AE3F-3A58190724F2"><param name="ConfigFile" value="http://h/c.ini?a=1&amp;b=&#50;&#x33;&quot;"></object>)",
       {{"ConfigFile", "http://h/c.ini?a=1&b=23\""}}},
      {"other objects, comments and params outside are not ours",
       "<param name=Outside value=1><!-- <object classid=\"clsid:D7276DA2-8963-4915-AE3F-3A58190724F2\">"
       "<param name=Commented value=1></object> -->"
       "<object classid=\"clsid:00000000-0000-0000-0000-000000000000\"><param name=Other value=2></object>"
       "<object classid=\"clsid:D7276DA2-8963-4915-AE3F-3A58190724F2\">"
       "<object><param name=Nested value=3></object><param name=Ours value=4></object>"
       "<param name=After value=5>",
       {{"Ours", "4"}}},
      {"a param without value is empty, one without name is skipped",
       "<object classid=\"clsid:D7276DA2-8963-4915-AE3F-3A58190724F2\"><param name=A><param value=B></object>",
       {{"A", ""}}},
      {"an object never closed keeps its params",
       "<object classid=\"clsid:D7276DA2-8963-4915-AE3F-3A58190724F2\"><param name=A value=1>",
       {{"A", "1"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Name);
    auto parameters = ReadObjectParameters(test.Html, Clsid);
    // Must stop the test here, since the loop below dereferences the optional.
    ASSERT_TRUE(parameters.has_value());
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& parameter : *parameters) read.emplace_back(parameter.Name, parameter.Value);
    EXPECT_EQ(read, test.Expected);
  }
}

TEST(PageParameters, NothingWithoutTheControlsObject) {
  // The last two pages come close: one has the id without the "clsid:" prefix, the other has the
  // full text in the data attribute instead of classid. Neither counts as the control's object.
  for (const char* html : {"", "<html><body>no object</body></html>",
                           "<object classid=\"clsid:00000000-0000-0000-0000-000000000000\"></object>",
                           "<object classid=\"D7276DA2-8963-4915-AE3F-3A58190724F2\"></object>",
                           "<object data=\"clsid:D7276DA2-8963-4915-AE3F-3A58190724F2\"></object>"}) {
    SCOPED_TRACE(html);
    EXPECT_FALSE(ReadObjectParameters(html, Clsid).has_value());
  }
}

// Only the first equals sign separates, so a value may hold more of them, as the query ?a=b does.
// An empty value is accepted, but an empty name or a text without an equals sign gives nothing.
TEST(PageParameters, SplitsAssignmentsAtTheFirstEquals) {
  auto split = SplitAssignment("ConfigFile=http://h/c.ini?a=b");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->Name, "ConfigFile");
  EXPECT_EQ(split->Value, "http://h/c.ini?a=b");
  split = SplitAssignment("Caption=");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->Value, "");
  EXPECT_FALSE(SplitAssignment("NoEquals"));
  EXPECT_FALSE(SplitAssignment("=value"));
}

}  // namespace
