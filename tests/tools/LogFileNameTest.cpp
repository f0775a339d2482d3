// This file tests LogFileName, the name under which the site server stores a posted log.
#include "tools/LogFileName.h"

#include <gtest/gtest.h>

namespace {

std::string Envelope(const std::string& destination) {
  return "<QNL><SourceFile>/tmp/PXLOG.tmp</SourceFile><DestinationFile>" + destination +
         "</DestinationFile><DestinationPath>logs</DestinationPath><FileContents><![CDATA[x]]>"
         "</FileContents></QNL>";
}

TEST(LogFileName, KeepsEveryNameInsideTheFolder) {
  struct TCase {
    std::string Body;
    std::string Path;
    std::string Expected;
  };
  const TCase cases[] = {
      {Envelope("OK_DOMAIN_HOST_user_20261225.txt"), "/upload", "0007-OK_DOMAIN_HOST_user_20261225.txt"},
      {Envelope("../../etc/passwd"), "/upload", "0007-passwd"},
      {Envelope("..\\..\\boot.ini"), "/upload", "0007-boot.ini"},
      {Envelope("..."), "/logs/post.asp", "0007-post.asp"},
      {Envelope(".hidden"), "/upload", "0007-hidden"},
      {Envelope("ERR_a b\x01<c>.txt"), "/upload", "0007-ERR_a_b__c_.txt"},
      {Envelope(""), "/logs/post.asp?x=../y", "0007-post.asp"},
      {"no envelope", "/logs/", "0007-log"},
      {"<DestinationFile>unterminated", "/", "0007-log"},
  };
  for (const TCase& testCase : cases) {
    SCOPED_TRACE(testCase.Body);
    EXPECT_EQ(LogFileName(testCase.Body, testCase.Path, 7), testCase.Expected);
  }
}

TEST(LogFileName, CutsOverlongNames) {
  const std::string name = LogFileName(Envelope(std::string(5000, 'a')), "/", 12345);
  EXPECT_EQ(name, "12345-" + std::string(200, 'a'));
}

}  // namespace
