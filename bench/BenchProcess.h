// This file declares how the benchmarks run programs: without a shell, to their end, timed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts a program found on PATH, without a shell; its standard output goes to outputFile when
// one is named. Throws when the program cannot be started.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputFile = {});

struct ChildResult {
  double Seconds = 0;  // from the start to the exit, as this process sees it
  long PeakResidentKiB = 0;
};

// Runs a program to its end; throws unless it exits with 0.
ChildResult Run(const std::vector<std::string>& arguments, const std::string& outputFile = {});

// The curl tool's own time for fetching url into target, without its start and exit: the
// stricter measure. timeFile receives curl's report of the time. Throws when curl fails.
double CurlTransferSeconds(const std::string& url, const std::string& target,
                           const std::string& timeFile);
