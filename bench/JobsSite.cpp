// This file implements the generated many-job update site and the engine's run over it.
#include "bench/JobsSite.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/TSyncJob.h"
#include "engine/TSyncSession.h"
#include "tests/fixtures/HttpTestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchFolder {
public:
  BenchFolder() {
    std::string pattern = "/tmp/pravex-jobs-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the bench folder");
    FPath = pattern;
    setenv("TMPDIR", FPath.c_str(), 1);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

std::string Configuration(int jobs, const HttpTestServer& server, const std::string& folder) {
  std::string text =
      "[GENERAL]\r\nFTPHost=" + server.Host() + "\r\nFTPPath=updates\r\nOptions=_LOGUPLOADOFF_\r\n"
      "VersionFile=" + server.Url("/versions.ini") + "\r\nLogServer=" + server.Url("/log") +
      "\r\n[VARIABLES]\r\nInstalled=" + folder + "/installed.ini\r\nLatest=%TempDir%PXVER.tmp\r\n"
      "QB_USERACTID=C-1\r\n[CustInfo]\r\nLongACTID=C-1\r\n";
  for (int index = 0; index < jobs; ++index) {
    const int group = index / 5, member = index % 5;
    text += "[JOB_" + std::to_string(group) + "_" + std::to_string(member) + "]\r\n";
    text += "Name=Product " + std::to_string(index) + "\r\n";
    text += "ExistFormula=[Exists(%Installed%)]\r\n";
    text += "StaleFormula=[LessThan([GetIniValue(%Installed%,Product,Version,)],"
            "[GetIniValue(%Latest%,Versions,Product,)])]\r\n";
    text += "FileSizeFormula=1000\r\n";
    text += "UPDATEFILE=file" + std::to_string(index) + ",setup" + std::to_string(index) +
            ".exe,\"/quiet /log\"\r\n";
    if (member == 0 || member == 1) {
      text += "DEPENDENT1=JOB_" + std::to_string(group) + "_" + std::to_string(member * 2 + 1) + "\r\n";
      text += "DEPENDENT2=JOB_" + std::to_string(group) + "_" + std::to_string(member * 2 + 2) + "\r\n";
    }
  }
  return text;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

struct JobsSite::Parts {
  BenchFolder Folder;
  HttpTestServer Server;
};

JobsSite::JobsSite(int jobs) : FJobs(jobs), FParts(std::make_unique<Parts>()) {
  std::ofstream(FParts->Folder.Path() + "/installed.ini") << "[Product]\r\nVersion=2.0\r\n";
  FParts->Server.Serve("/config.ini", Configuration(jobs, FParts->Server, FParts->Folder.Path()));
  FParts->Server.Serve("/versions.ini", "[Versions]\r\nProduct=2.0\r\n");
}

JobsSite::~JobsSite() = default;

std::string JobsSite::ConfigUrl() const { return FParts->Server.Url("/config.ini"); }

EngineTimes RunEngine(int jobs) {
  JobsSite site(jobs);
  EngineTimes times;
  const long peakBefore = PeakKilobytes();
  TSyncSession session;
  session.SetOnStatus([&](TSyncStatusKind kind, const std::string&, std::int32_t, std::int32_t,
                          bool&, TSyncJob* job) {
    ++times.Events;
    if (kind == skListJob && job) times.Events += session.GetJobDepth(job) > 2;
    if (kind == skValidated && job) times.Events += job->Stale();
  });
  session.SetConfigFile(site.ConfigUrl());

  const auto start = Clock::now();
  session.Startup();
  const auto listed = Clock::now();
  session.ListJobs();
  const auto validated = Clock::now();
  session.JobsValidate();
  const auto end = Clock::now();
  times.Startup = Seconds(listed - start);
  times.List = Seconds(validated - listed);
  times.Validate = Seconds(end - validated);
  times.PeakKilobytesGrowth = PeakKilobytes() - peakBefore;
  return times;
}
