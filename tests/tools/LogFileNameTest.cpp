// This file tests LogFileName, the name under which the site server stores a posted log.
#include "tools/LogFileName.h"

#include <gtest/gtest.h>

namespace {

// Checks how a posted log gets a file name that stays inside the log folder, and how a name
// already taken is numbered. Envelope wraps a destination in the posted XML. LogFileName reads the
// name from there, falling back to the last part of the request path and finally to "log".
std::string Envelope(const std::string& destination) {
  return "<QNL><SourceFile>/tmp/PXLOG.tmp</SourceFile><DestinationFile>" + destination +
         "</DestinationFile><DestinationPath>logs</DestinationPath><FileContents><![CDATA[x]]>"
         "</FileContents></QNL>";
}

TEST(LogFileName, KeepsEveryNameInsideTheFolder) {
  struct Case {
    std::string Body;
    std::string Path;
    std::string Expected;
  };
  const Case cases[] = {
      {Envelope("OK_NoSuite_example.org-host-user-20261225-235959007.txt"), "/upload",
       "OK_NoSuite_example.org-host-user-20261225-235959007.txt"},
      {Envelope("ERR_UnnamedDomain-host-user-20261225-000000000.txt"), "/upload",
       "ERR_UnnamedDomain-host-user-20261225-000000000.txt"},
      {Envelope("../../etc/passwd"), "/upload", "passwd"},
      {Envelope("..\\..\\boot.ini"), "/upload", "boot.ini"},
      {Envelope("..."), "/logs/post.asp", "post.asp"},
      {Envelope(".hidden"), "/upload", "hidden"},
      {Envelope("ERR_a b\x01<c>.txt"), "/upload", "ERR_a_b__c_.txt"},
      // The engine escapes its values; the entities name one character each.
      {Envelope("OK_R&amp;D-host-user.txt"), "/upload", "OK_R_D-host-user.txt"},
      {Envelope("..&#47;x&lt;y&gt;&bogus;"), "/upload", "__47_x_y__bogus_"},
      {Envelope(""), "/logs/post.asp?x=../y", "post.asp"},
      {"no envelope", "/logs/", "log"},
      {"<DestinationFile>unterminated", "/", "log"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Body);
    EXPECT_EQ(LogFileName(testCase.Body, testCase.Path), testCase.Expected);
  }
}

TEST(LogFileName, CutsOverlongNames) {
  // Names are limited to 200 characters, cut from the end.
  EXPECT_EQ(LogFileName(Envelope(std::string(5000, 'a')), "/"), std::string(200, 'a'));
}

TEST(LogFileName, NumbersTakenNamesBeforeTheExtension) {
  struct Case {
    std::string Name;
    unsigned Attempt;
    std::string Expected;
  };
  const Case cases[] = {
      {"OK_a.txt", 1, "OK_a.txt"},     {"OK_a.txt", 2, "OK_a-2.txt"},
      {"OK_a.b.txt", 12, "OK_a.b-12.txt"}, {"log", 3, "log-3"},
      {"post.", 2, "post-2."},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    EXPECT_EQ(NumberedFileName(testCase.Name, testCase.Attempt), testCase.Expected);
  }
}

}  // namespace
