// This file holds the session benchmark: start-up, listing and validation of generated
// configurations of 1,000 and 10,000 jobs served over loopback, their time ratio and the peak
// memory per job.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/TSyncJob.h"
#include "engine/TSyncSession.h"
#include "tests/fixtures/HttpTestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchFolder {
public:
  BenchFolder() {
    std::string pattern = "/tmp/pravex-session-bench-XXXXXX";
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

// Groups of five jobs: a top-level job with two dependents, the first of which has two more,
// so the tree is three levels deep. Every job reads the installed version from a real INI file
// and compares it with the version file's.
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

struct TTimes {
  double Startup = 0, List = 0, Validate = 0;
  double Total() const { return Startup + List + Validate; }
  long PeakKilobytes = 0;
  int Events = 0;
};

TTimes Run(int jobs) {
  BenchFolder folder;
  std::ofstream(folder.Path() + "/installed.ini") << "[Product]\r\nVersion=2.0\r\n";
  HttpTestServer server;
  server.Serve("/config.ini", Configuration(jobs, server, folder.Path()));
  server.Serve("/versions.ini", "[Versions]\r\nProduct=2.0\r\n");

  TTimes times;
  const long peakBefore = PeakKilobytes();
  {
    TSyncSession session;
    // As the control does: the depth of every listed job, a look at every validated one.
    session.SetOnStatus([&](TSyncStatusKind kind, const std::string&, std::int32_t, std::int32_t,
                            bool&, TSyncJob* job) {
      ++times.Events;
      if (kind == skListJob && job) times.Events += session.GetJobDepth(job) > 2;
      if (kind == skValidated && job) times.Events += job->Stale();
    });
    session.SetConfigFile(server.Url("/config.ini"));

    auto start = Clock::now();
    session.Startup();
    auto listed = Clock::now();
    session.ListJobs();
    auto validated = Clock::now();
    session.JobsValidate();
    auto end = Clock::now();
    times.Startup = std::chrono::duration<double>(listed - start).count();
    times.List = std::chrono::duration<double>(validated - listed).count();
    times.Validate = std::chrono::duration<double>(end - validated).count();
    times.PeakKilobytes = PeakKilobytes() - peakBefore;
  }
  return times;
}

}  // namespace

int main() {
  const int small = 1000, large = 10000;
  Run(100);  // warms up the allocator and the loopback connection
  const TTimes first = Run(small);
  const TTimes second = Run(large);
  std::printf("%-10s %12s %12s %12s %12s %10s\n", "jobs", "startup s", "list s", "validate s",
              "total s", "events");
  for (const auto& [jobs, times] : {std::pair{small, first}, std::pair{large, second}})
    std::printf("%-10d %12.4f %12.4f %12.4f %12.4f %10d\n", jobs, times.Startup, times.List,
                times.Validate, times.Total(), times.Events);
  const double ratio = second.Total() / first.Total();
  std::printf("ratio of the totals (10,000 / 1,000): %.2f (goal: at most 12)\n", ratio);
  std::printf("ratios: startup %.2f, list %.2f, validate %.2f\n", second.Startup / first.Startup,
              second.List / first.List, second.Validate / first.Validate);
  // The peak grows only when a run needs more than any run before it, so the large run's growth
  // is what its jobs cost.
  std::printf("peak memory growth: %ld KiB for %d jobs, %.2f KiB per job\n", second.PeakKilobytes,
              large, static_cast<double>(second.PeakKilobytes) / large);
  return ratio <= 12 ? 0 : 1;
}
