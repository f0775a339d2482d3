// This file implements the paired rounds of the benchmarks that compare two sides.
#include "bench/PairedRounds.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

PairedRatio RunPairedRounds(int rounds, const BenchSide& first, const BenchSide& second) {
  if (rounds < 1) throw std::invalid_argument("paired rounds need at least one round");
  std::vector<double> firsts, seconds, ratios;
  for (int round = 0; round < rounds; ++round) {
    double a = 0, b = 0;
    if (round % 2 == 0) {
      a = first();
      b = second();
    } else {
      b = second();
      a = first();
    }
    if (b <= 0) throw std::runtime_error("a benchmark side measured nothing");
    firsts.push_back(a);
    seconds.push_back(b);
    ratios.push_back(a / b);
  }
  return {.Rounds = rounds,
          .Median = Median(ratios),
          .Lowest = *std::min_element(ratios.begin(), ratios.end()),
          .Highest = *std::max_element(ratios.begin(), ratios.end()),
          .MedianFirst = Median(firsts),
          .MedianSecond = Median(seconds)};
}

void PrintPairedRatio(const std::string& label, const PairedRatio& ratio,
                      const std::string& goal) {
  std::printf("%s: median %.3f (lowest %.3f, highest %.3f over %d rounds%s%s)\n", label.c_str(),
              ratio.Median, ratio.Lowest, ratio.Highest, ratio.Rounds, goal.empty() ? "" : "; ",
              goal.c_str());
}
