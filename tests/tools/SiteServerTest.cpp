// This file tests site-server as a real process: it serves files and stores posted logs.
#include "engine/TSyncTransferHTTP.h"
#include "platform/trust/TrustVerifier.h"
#include "support/QNL_General.h"
#include "tests/fixtures/SigningFixture.h"
#include "tests/fixtures/ToolProcess.h"
#include "tools/LogFileName.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <iterator>
#include <regex>

namespace {

// Starts the server on a free port and returns the port it printed.
int StartServer(ToolProcess& server) {
  std::string line;
  if (!server.ReadLine(line)) return 0;
  std::smatch match;
  if (!std::regex_match(line, match, std::regex(R"(Listening on http://127\.0\.0\.1:(\d+)/)")))
    return 0;
  return std::stoi(match[1]);
}

TEST(SiteServer, ServesTheSiteAndStoresPostedLogs) {
  const SigningFixture signing;
  const std::string root = signing.PathOf("site");
  const std::string logs = signing.PathOf("logs");
  std::filesystem::create_directories(root + "/updates");
  signing.WriteSignedFile(root + "/updates/setup.bin", "update program\n");
  WriteTestFile(signing.PathOf("secret.txt"), "not for the web");

  ToolProcess server({SITE_SERVER_PATH, "--root", root, "--logs", logs, "--port", "0"});
  const int port = StartServer(server);
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);

  const auto file = client.Get("/updates/setup.bin");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->body, ReadTestFile(root + "/updates/setup.bin"));
  // The served copy keeps its signature.
  const std::string downloaded = signing.PathOf("QNL1.tmp");
  WriteTestFile(downloaded, file->body);
  EXPECT_EQ(VerifyFileTrust(downloaded, signing.TrustedSignersFile()), TRUST_S_OK);

  for (const char* path : {"/missing.bin", "/../secret.txt", "/updates/../../secret.txt"}) {
    SCOPED_TRACE(path);
    const auto refused = client.Get(path);
    ASSERT_TRUE(refused);
    EXPECT_GE(refused->status, 400);
  }

  const std::string envelope =
      "<QNL><SourceFile>/tmp/PXLOG.tmp</SourceFile><DestinationFile>OK_HOST_user_1225.txt"
      "</DestinationFile><DestinationPath>logs/acme</DestinationPath><FileContents><![CDATA["
      "line one_CRLF_line two]]></FileContents></QNL>";
  const auto posted = client.Post("/logs/upload", envelope, "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  const auto again = client.Post("/logs/upload", envelope, "text/plain");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  const auto hostile = client.Post(
      "/logs/upload", "<QNL><DestinationFile>../../escape.txt</DestinationFile></QNL>", "text/plain");
  ASSERT_TRUE(hostile);
  EXPECT_EQ(hostile->status, 200);

  // A taken name is numbered, never replaced.
  EXPECT_EQ(ReadTestFile(logs + "/OK_HOST_user_1225.txt"), envelope);
  EXPECT_EQ(ReadTestFile(logs + "/OK_HOST_user_1225-2.txt"), envelope);
  EXPECT_TRUE(std::filesystem::exists(logs + "/escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(signing.PathOf("escape.txt")));
  EXPECT_FALSE(std::filesystem::exists(root + "/escape.txt"));

  std::string line;
  std::vector<std::string> lines;
  while (lines.size() < 3 && server.ReadLine(line)) {
    if (line.starts_with("Stored ")) lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Stored OK_HOST_user_1225.txt",
                                             "Stored OK_HOST_user_1225-2.txt",
                                             "Stored escape.txt"}));
  EXPECT_EQ(server.Stop(), 0);
}

// The engine's own upload, as the session makes it for its generic and its customer-specific
// destination, lands under the name the engine gave it.
TEST(SiteServer, StoresTheEngineUploadUnderItsName) {
  const SigningFixture folder;
  const std::string logs = folder.PathOf("logs");
  std::filesystem::create_directories(folder.PathOf("site"));
  ToolProcess server({SITE_SERVER_PATH, "--root", folder.PathOf("site"), "--logs", logs});
  const int port = StartServer(server);
  ASSERT_GT(port, 0);

  const std::string logFile = folder.PathOf("PXLOG.tmp");
  WriteTestFile(logFile, "first line\r\n*** Last entry before uploading above log file.\r\n");
  const std::string name = "OK_" + GetNetworkID() + "-20261226-013000123.txt";
  TSyncTransferHTTP transfer;
  transfer.SetLogServer("http://127.0.0.1:" + std::to_string(port) + "/logs/upload.asp");
  for (const char* destinationPath : {"logs/generic", "logs/acme/4711"}) {
    transfer.SetParams({"ftp.example.org", destinationPath, logFile, name, ""});
    EXPECT_TRUE(transfer.UploadFile()) << destinationPath;
  }

  const std::string generic = ReadTestFile(logs + "/" + name);
  EXPECT_TRUE(generic.starts_with("<QNL><SourceFile>" + logFile + "</SourceFile><DestinationFile>" +
                                  name + "</DestinationFile><DestinationPath>logs/generic<"))
      << generic;
  EXPECT_NE(generic.find("first line_CRLF_*** Last entry before uploading above log file._CRLF_"),
            std::string::npos);
  const std::string numbered = NumberedFileName(name, 2);
  EXPECT_NE(ReadTestFile(logs + "/" + numbered).find("<DestinationPath>logs/acme/4711<"),
            std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(logs),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_EQ(server.Stop(), 0);
}

TEST(SiteServer, RefusesBadArguments) {
  const SigningFixture folder;
  struct Case {
    std::vector<std::string> Arguments;
    int Expected;
  };
  const Case cases[] = {
      {{SITE_SERVER_PATH}, 2},
      {{SITE_SERVER_PATH, "--root", folder.Folder()}, 2},
      {{SITE_SERVER_PATH, "--root", folder.Folder(), "--logs", folder.PathOf("l"), "--port", "x"}, 2},
      {{SITE_SERVER_PATH, "--root", folder.PathOf("none"), "--logs", folder.PathOf("l")}, 1},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Arguments.size());
    std::string output;
    EXPECT_EQ(RunTool(testCase.Arguments, output), testCase.Expected);
  }
}

}  // namespace
