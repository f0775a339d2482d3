// This file declares the paired rounds of the benchmarks that compare two sides: the sides run in
// alternating order, round after round, and the spread of their ratio is reported.
#pragma once

#include <functional>
#include <string>

// The ratio of the two sides over all rounds (first's figure divided by second's), and each
// side's median figure.
struct PairedRatio {
  int Rounds = 0;
  double Median = 0, Lowest = 0, Highest = 0;
  double MedianFirst = 0, MedianSecond = 0;
};

// One side of a comparison: runs once and returns its figure (seconds, usually).
using BenchSide = std::function<double()>;

// Runs rounds rounds of both sides. The side that goes first alternates from round to round, so
// that neither always meets a warm (or a cold) machine; a noisy round moves one ratio, not the
// median.
PairedRatio RunPairedRounds(int rounds, const BenchSide& first, const BenchSide& second);

// "label: median 1.23 (lowest 1.10, highest 1.40 over 5 rounds; goal)" on one line.
void PrintPairedRatio(const std::string& label, const PairedRatio& ratio,
                      const std::string& goal = {});
