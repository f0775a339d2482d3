// This file tests BuildLogEnvelope: the text it keeps, the text it mends, and that an XML parser
// reads the envelope back.
#include "engine/LogEnvelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/XmlEnvelopeReader.h"

namespace {

const std::string Replacement = "\xEF\xBF\xBD";

std::string ContentsOf(const std::string& contents) {
  return ReadXmlEnvelope(BuildLogEnvelope("s", "d", "p", contents)).FileContents;
}

}  // namespace

TEST(LogEnvelope, OrdinaryTextIsSentAsItIs) {
  EXPECT_EQ("<QNL><SourceFile>/tmp/PXLOG.tmp</SourceFile><DestinationFile>OK_x.txt"
            "</DestinationFile><DestinationPath>logs</DestinationPath><FileContents><![CDATA["
            "a\tb_CRLF_Grüße €\n\rc]]></FileContents></QNL>",
            BuildLogEnvelope("/tmp/PXLOG.tmp", "OK_x.txt", "logs", "a\tb\r\nGrüße €\n\rc"));
}

// Each case: the contents, and the text an XML reader gets back from the envelope.
TEST(LogEnvelope, EveryContentsReadsBackAsWellFormedXml) {
  struct Case {
    std::string Contents;
    std::string ReadBack;
  };
  const std::vector<Case> cases = {
      {"bell \x07 here", "bell " + Replacement + " here"},
      {std::string("nul \0 x", 7), "nul " + Replacement + " x"},
      {"latin-1 \xE9t\xE9", "latin-1 " + Replacement + "t" + Replacement},
      {"overlong \xC0\x80", "overlong " + Replacement + Replacement},
      {"surrogate \xED\xA0\x80", "surrogate " + Replacement + Replacement + Replacement},
      {"cut \xE2\x82", "cut " + Replacement},
      {"cut \xE2\x82x", "cut " + Replacement + "x"},
      {"beyond \xF4\x90\x80\x80", "beyond " + Replacement + Replacement + Replacement + Replacement},
      {"\xF5\xFF", Replacement + Replacement},
      {"noncharacter \xEF\xBF\xBE \xEF\xBF\xBF", "noncharacter " + Replacement + " " + Replacement},
      {"astral \xF0\x9F\x98\x80 ok", "astral \xF0\x9F\x98\x80 ok"},
      {"x]]>y]]]>z", "x]]>y]]]>z"},
      {"a\r\nb\r", "a_CRLF_b\n"},  // XML reads a lone CR as LF
      {"\x1B[31m]]>\x01\r\n", Replacement + "[31m]]>" + Replacement + "_CRLF_"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ReadBack, ContentsOf(c.Contents)) << c.Contents;
}

TEST(LogEnvelope, NamesAreEscapedAndMendedToo) {
  const XmlEnvelope envelope =
      ReadXmlEnvelope(BuildLogEnvelope("a&b\x07.tmp", "R&D</DestinationFile>\xFF.txt", "<p>", ""));
  EXPECT_EQ("a&b" + Replacement + ".tmp", envelope.SourceFile);
  EXPECT_EQ("R&D</DestinationFile>" + Replacement + ".txt", envelope.DestinationFile);
  EXPECT_EQ("<p>", envelope.DestinationPath);
  EXPECT_EQ("", envelope.FileContents);
}
