// This file holds the session benchmark: start-up, listing and validation of generated
// configurations of 1,000 and 10,000 jobs served over loopback, their time ratio and the peak
// memory per job.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "bench/JobsSite.h"
#include "bench/PairedRounds.h"

// session_bench [rounds]: rounds (default 5) pairs of runs of 10,000 and 1,000 jobs.
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int small = 1000, large = 10000;
  // The large run comes first, so that its peak memory growth is what its jobs cost: the peak
  // grows only when a run needs more than any run before it.
  const EngineTimes first = RunEngine(large);
  EngineTimes smallTimes, largeTimes;
  const PairedRatio ratio = RunPairedRounds(
      rounds, [&] { return (largeTimes = RunEngine(large)).Total(); },
      [&] { return (smallTimes = RunEngine(small)).Total(); });

  std::printf("%-10s %12s %12s %12s %12s %10s   (the last round)\n", "jobs", "startup s",
              "list s", "validate s", "total s", "events");
  for (const auto& [jobs, times] : {std::pair{small, smallTimes}, std::pair{large, largeTimes}})
    std::printf("%-10d %12.4f %12.4f %12.4f %12.4f %10d\n", jobs, times.Startup, times.List,
                times.Validate, times.Total(), times.Events);
  std::printf("median totals: %.4f s for 1,000 jobs, %.4f s for 10,000 jobs\n", ratio.MedianSecond,
              ratio.MedianFirst);
  PrintPairedRatio("ratio of the totals (10,000 / 1,000)", ratio, "goal: at most 12");
  std::printf("peak memory growth: %ld KiB for %d jobs, %.2f KiB per job\n",
              first.PeakKilobytesGrowth, large,
              static_cast<double>(first.PeakKilobytesGrowth) / large);
  return ratio.Median <= 12 ? 0 : 1;
}
