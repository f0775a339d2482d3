// This file tests UrlDownloadToFile against the loopback HTTP server and real files.
#include "platform/net/UrlDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Everything a download reported, in order.
struct Recorder {
  std::vector<UrlDownloadProgress> Reports;
  std::vector<std::chrono::steady_clock::time_point> Times;

  UrlDownloadCallback Callback() {
    return [this](const UrlDownloadProgress& report) {
      Reports.push_back(report);
      Times.push_back(std::chrono::steady_clock::now());
      return S_OK;
    };
  }
  std::vector<UrlDownloadProgress> Only(BINDSTATUS status) const {
    std::vector<UrlDownloadProgress> result;
    for (const auto& report : Reports)
      if (report.StatusCode == status) result.push_back(report);
    return result;
  }
};

// Nothing but the expected entries: no partial file is ever left behind.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr UrlDownloadLimits EveryChange{.ReportInterval = 0ms};

}  // namespace

TEST(UrlDownload, DeliversTheBodyWithOrderedReports) {
  const std::string body = RandomBytes(3 * 1024 * 1024 + 17);
  TemporaryFolder folder;
  folder.WriteFile("source.bin", body);

  struct Case {
    const char* Name;
    bool TotalIsAnnounced;
  };
  HttpTestServer server;
  server.Serve("/plain.bin", body);
  server.ServeChunked("/chunked.bin", body);
  server.Redirect("/moved.bin", server.Url("/plain.bin"), 301);
  server.Redirect("/hop.bin", "/moved.bin", 302);
  const std::vector<std::pair<std::string, Case>> cases = {
      {server.Url("/plain.bin"), {"plain", true}},
      {server.Url("/chunked.bin"), {"chunked", false}},
      {server.Url("/hop.bin"), {"two redirects", true}},
      {"file://" + folder / "source.bin", {"file URL", true}},
  };
  for (const auto& [url, test] : cases) {
    SCOPED_TRACE(test.Name);
    std::string target = folder / "target.bin";
    Recorder recorder;
    ASSERT_EQ(S_OK, UrlDownloadToFile(url, target, recorder.Callback(), EveryChange));
    EXPECT_EQ(body, TemporaryFolder::ReadFile(target));

    ASSERT_GE(recorder.Reports.size(), 3u);
    EXPECT_EQ(BINDSTATUS_CONNECTING, recorder.Reports.front().StatusCode);
    const UrlDownloadProgress& end = recorder.Reports.back();
    EXPECT_EQ(BINDSTATUS_ENDDOWNLOADDATA, end.StatusCode);
    EXPECT_EQ(body.size(), end.Progress);
    EXPECT_EQ(body.size(), end.ProgressMax);
    EXPECT_EQ(1u, recorder.Only(BINDSTATUS_ENDDOWNLOADDATA).size());
    EXPECT_EQ(url, end.StatusText);

    std::uint64_t previous = 0;
    for (const UrlDownloadProgress& data : recorder.Only(BINDSTATUS_DOWNLOADINGDATA)) {
      EXPECT_GT(data.Progress, previous) << "reported without a change";
      EXPECT_EQ(test.TotalIsAnnounced ? body.size() : data.Progress, data.ProgressMax);
      previous = data.Progress;
    }
    EXPECT_EQ(body.size(), previous) << "the last data report must carry the final count";
    std::filesystem::remove(target);
  }
}

TEST(UrlDownload, EmptyBodyReportsEndOnce) {
  HttpTestServer server;
  server.Serve("/empty", "");
  TemporaryFolder folder;
  Recorder recorder;
  ASSERT_EQ(S_OK, UrlDownloadToFile(server.Url("/empty"), folder / "empty", recorder.Callback()));
  EXPECT_TRUE(std::filesystem::exists(folder / "empty"));
  EXPECT_EQ(0u, std::filesystem::file_size(folder / "empty"));
  ASSERT_EQ(2u, recorder.Reports.size());
  EXPECT_EQ(BINDSTATUS_ENDDOWNLOADDATA, recorder.Reports[1].StatusCode);
  EXPECT_EQ(0u, recorder.Reports[1].Progress);
  EXPECT_EQ(0u, recorder.Reports[1].ProgressMax);
}

TEST(UrlDownload, DataReportsAreSpacedByTheInterval) {
  HttpTestServer server;
  const std::string body = RandomBytes(40 * 64 * 1024);
  server.Answer("/slow.bin", {.Body = body, .PieceDelay = 10ms});
  TemporaryFolder folder;
  Recorder recorder;
  ASSERT_EQ(S_OK, UrlDownloadToFile(server.Url("/slow.bin"), folder / "slow.bin",
                                    recorder.Callback(), {.ReportInterval = 50ms}));
  std::vector<std::chrono::steady_clock::time_point> dataTimes;
  for (std::size_t i = 0; i < recorder.Reports.size(); ++i)
    if (recorder.Reports[i].StatusCode == BINDSTATUS_DOWNLOADINGDATA)
      dataTimes.push_back(recorder.Times[i]);
  ASSERT_GE(dataTimes.size(), 3u) << "a body that takes 400 ms reports progress on the way";
  for (std::size_t i = 1; i < dataTimes.size(); ++i)
    EXPECT_GE(dataTimes[i] - dataTimes[i - 1], 50ms);
  EXPECT_EQ(BINDSTATUS_ENDDOWNLOADDATA, recorder.Reports.back().StatusCode);
  EXPECT_EQ(body.size(), recorder.Reports.back().Progress);
}

TEST(UrlDownload, FailuresLeaveTheTargetAsItWas) {
  HttpTestServer server;
  server.Fail("/missing", 404);
  server.Fail("/broken", 500);
  server.ServeDropped("/dropped", RandomBytes(1024 * 1024), 300 * 1024);
  server.Redirect("/to-file", "file:///etc/hostname");
  int closedPort = 0;
  {
    HttpTestServer gone;
    closedPort = gone.Port();
  }
  TemporaryFolder folder;
  struct Case {
    const char* Name;
    std::string Url;
    HRESULT Expected;
  };
  const Case cases[] = {
      {"404", server.Url("/missing"), INET_E_RESOURCE_NOT_FOUND},
      {"500", server.Url("/broken"), INET_E_DOWNLOAD_FAILURE},
      {"dropped connection", server.Url("/dropped"), INET_E_DOWNLOAD_FAILURE},
      {"redirect to a file URL", server.Url("/to-file"), INET_E_UNKNOWN_PROTOCOL},
      {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", INET_E_CANNOT_CONNECT},
      {"missing file", "file://" + folder / "nothing-here", INET_E_RESOURCE_NOT_FOUND},
      {"unknown protocol", "gopher://127.0.0.1/x", INET_E_UNKNOWN_PROTOCOL},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    std::string target = folder.WriteFile("target.bin", "old contents");
    Recorder recorder;
    EXPECT_EQ(test.Expected, UrlDownloadToFile(test.Url, target, recorder.Callback()));
    EXPECT_EQ("old contents", TemporaryFolder::ReadFile(target));
    EXPECT_TRUE(recorder.Only(BINDSTATUS_ENDDOWNLOADDATA).empty());
    EXPECT_EQ(std::vector<std::string>{"target.bin"}, FolderEntries(folder.Path()));
  }
}

TEST(UrlDownload, UnwritableTargetFolderIsAccessDenied) {
  HttpTestServer server;
  server.Serve("/a", "abc");
  TemporaryFolder folder;
  EXPECT_EQ(E_FAIL, UrlDownloadToFile(server.Url("/a"), folder / "no-such-folder/a"));
  std::filesystem::create_directory(folder / "locked");
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
  if (access((folder / "locked").c_str(), W_OK) == 0) GTEST_SKIP() << "running with root rights";
  EXPECT_EQ(E_ACCESSDENIED, UrlDownloadToFile(server.Url("/a"), folder / "locked/a"));
}

TEST(UrlDownload, StallEndsTheTransfer) {
  HttpTestServer server;
  server.ServeStalled("/silent", 10s, "late");
  server.ServeStalling("/halfway", RandomBytes(200 * 1024), 100 * 1024, 10s);
  TemporaryFolder folder;
  for (const char* path : {"/silent", "/halfway"}) {
    SCOPED_TRACE(path);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(INET_E_CONNECTION_TIMEOUT,
              UrlDownloadToFile(server.Url(path), folder / "target", {}, {.StallTimeout = 300ms}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(std::filesystem::exists(folder / "target"));
  }
}

TEST(UrlDownload, PauseShorterThanTheStallTimeIsNoStall) {
  HttpTestServer server;
  const std::string body = RandomBytes(200 * 1024);
  server.ServeStalling("/pause", body, 100 * 1024, 400ms);
  TemporaryFolder folder;
  EXPECT_EQ(S_OK, UrlDownloadToFile(server.Url("/pause"), folder / "target", {},
                                    {.StallTimeout = 3s}));
  EXPECT_EQ(body, TemporaryFolder::ReadFile(folder / "target"));
}

TEST(UrlDownload, AbortAnswerStopsWithEAbort) {
  HttpTestServer server;
  server.Serve("/big", RandomBytes(4 * 1024 * 1024));
  TemporaryFolder folder;
  for (BINDSTATUS abortAt :
       {BINDSTATUS_CONNECTING, BINDSTATUS_DOWNLOADINGDATA, BINDSTATUS_ENDDOWNLOADDATA}) {
    SCOPED_TRACE(abortAt);
    std::vector<BINDSTATUS> seen;
    auto callback = [&](const UrlDownloadProgress& report) {
      seen.push_back(report.StatusCode);
      return report.StatusCode == abortAt ? E_ABORT : S_OK;
    };
    int requestsBefore = server.RequestCount("/big");
    EXPECT_EQ(E_ABORT, UrlDownloadToFile(server.Url("/big"), folder / "big", callback, EveryChange));
    EXPECT_EQ(abortAt, seen.back()) << "nothing is reported after the abort answer";
    EXPECT_EQ(abortAt == BINDSTATUS_CONNECTING ? 0 : 1, server.RequestCount("/big") - requestsBefore);
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
  }
}

TEST(UrlDownload, CallbackExceptionReachesTheCaller) {
  HttpTestServer server;
  server.Serve("/a", RandomBytes(100000));
  TemporaryFolder folder;
  auto callback = [](const UrlDownloadProgress& report) -> HRESULT {
    if (report.StatusCode == BINDSTATUS_DOWNLOADINGDATA) throw std::runtime_error("handler failed");
    return S_OK;
  };
  EXPECT_THROW(UrlDownloadToFile(server.Url("/a"), folder / "a", callback), std::runtime_error);
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(UrlDownload, ReplacesAnExistingTarget) {
  HttpTestServer server;
  server.Serve("/new", "new contents");
  TemporaryFolder folder;
  std::string target = folder.WriteFile("QNL1.tmp", "a much longer old contents than the new");
  ASSERT_EQ(S_OK, UrlDownloadToFile(server.Url("/new"), target));
  EXPECT_EQ("new contents", TemporaryFolder::ReadFile(target));
  EXPECT_EQ(std::vector<std::string>{"QNL1.tmp"}, FolderEntries(folder.Path()));
}

// While a server sends nothing, before its answer or in the middle of the body, the reports go
// on at the interval's pace as waiting reports.
TEST(UrlDownload, SilentServerStillReportsAtThePace) {
  HttpTestServer server;
  server.ServeStalled("/silent", 700ms, "late");
  server.ServeStalling("/halfway", RandomBytes(200 * 1024), 100 * 1024, 700ms);
  TemporaryFolder folder;
  for (const char* path : {"/silent", "/halfway"}) {
    SCOPED_TRACE(path);
    Recorder recorder;
    ASSERT_EQ(S_OK, UrlDownloadToFile(server.Url(path), folder / "target", recorder.Callback(),
                                      {.ReportInterval = 50ms}));
    const auto waiting = recorder.Only(BINDSTATUS_WAITINGFORDATA);
    EXPECT_GE(waiting.size(), 5u) << "a 700 ms silence must be reported on the way";
    for (std::size_t i = 1; i < recorder.Times.size(); ++i)
      EXPECT_LT(recorder.Times[i] - recorder.Times[i - 1], 400ms) << "report " << i << " came late";
    EXPECT_EQ(BINDSTATUS_ENDDOWNLOADDATA, recorder.Reports.back().StatusCode);
  }
}

TEST(UrlDownload, TrickleBelowTheSpeedFloorFailsAsAStall) {
  HttpTestServer server;
  server.Answer("/trickle", {.Body = RandomBytes(4000), .PieceDelay = 100ms, .PieceBytes = 10});
  TemporaryFolder folder;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(INET_E_CONNECTION_TIMEOUT,
            UrlDownloadToFile(server.Url("/trickle"), folder / "target", {},
                              {.SlowFloor = 1000, .SlowTime = 1s}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

// A handler that holds a report (a box the user leaves open) is no slowness of the server.
TEST(UrlDownload, TimeInTheHandlerIsNoTrickle) {
  HttpTestServer server;
  const std::string body = RandomBytes(100 * 1024);
  server.Answer("/paced", {.Body = body, .PieceDelay = 100ms, .PieceBytes = 10 * 1024});
  TemporaryFolder folder;
  bool held = false;
  auto callback = [&](const UrlDownloadProgress& report) {
    if (report.StatusCode == BINDSTATUS_DOWNLOADINGDATA && !held) {
      held = true;
      std::this_thread::sleep_for(1500ms);
    }
    return S_OK;
  };
  EXPECT_EQ(S_OK, UrlDownloadToFile(server.Url("/paced"), folder / "target", callback,
                                    {.StallTimeout = 1s, .SlowFloor = 20000, .SlowTime = 1s}));
  EXPECT_EQ(body, TemporaryFolder::ReadFile(folder / "target"));
}

TEST(UrlDownload, AnswerAboveTheSizeBoundFails) {
  HttpTestServer server;
  const std::string body = RandomBytes(300 * 1024);
  server.Serve("/plain", body);
  server.ServeChunked("/chunked", body);
  TemporaryFolder folder;
  for (const char* path : {"/plain", "/chunked"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(S_OK, UrlDownloadToFile(server.Url(path), folder / "target", {},
                                      {.MaxBytes = body.size()}))
        << "an answer of exactly the bound passes";
    EXPECT_EQ(E_FILE_TOO_LARGE, UrlDownloadToFile(server.Url(path), folder / "other", {},
                                                  {.MaxBytes = body.size() - 1}));
    EXPECT_EQ(std::vector<std::string>{"target"}, FolderEntries(folder.Path()));
    std::filesystem::remove(folder / "target");
  }
}
