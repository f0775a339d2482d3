// This file declares JobsSite, a generated update site of many jobs on a loopback server, and
// the engine's own start-up, listing and validation of it.
#pragma once

#include <memory>
#include <string>

// A configuration of jobs jobs in groups of five (a top-level job with two dependents, the first
// of which has two more: three levels deep), served over loopback with its version file. Every
// job reads the installed version from a real INI file and is current. The site's folder is
// TMPDIR while the site lives and is removed with it.
class JobsSite {
public:
  explicit JobsSite(int jobs);
  ~JobsSite();
  JobsSite(const JobsSite&) = delete;
  JobsSite& operator=(const JobsSite&) = delete;

  int Jobs() const { return FJobs; }
  std::string ConfigUrl() const;

private:
  struct Parts;
  int FJobs;
  std::unique_ptr<Parts> FParts;
};

// The engine alone on a site: start-up, listing and validation, with a status handler that does
// what the control's does with the jobs (their depth, a look at every validated one) and no form.
struct EngineTimes {
  double Startup = 0, List = 0, Validate = 0;
  double Total() const { return Startup + List + Validate; }
  long PeakKilobytesGrowth = 0;  // the process's peak resident size, growth during the run
  int Events = 0;
};

EngineTimes RunEngine(int jobs);
