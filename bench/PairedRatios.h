// This file holds PairedRatios, the round loop of the log upload and verification benchmarks: two
// sides measured in alternating rounds, and the median ratio with its lowest and highest.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The ratios ours / theirs of paired rounds; the side that goes first alternates from round to
// round, so that a warm cache or a busy moment favours neither.
inline std::vector<double> PairedRatios(int rounds, const std::function<double()>& ours,
                                        const std::function<double()>& theirs) {
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    double oursSeconds = 0, theirsSeconds = 0;
    if (round % 2 == 0) {
      oursSeconds = ours();
      theirsSeconds = theirs();
    } else {
      theirsSeconds = theirs();
      oursSeconds = ours();
    }
    ratios.push_back(oursSeconds / theirsSeconds);
  }
  return ratios;
}

// "median M (lowest L, highest H) over N paired rounds"
inline std::string RatioSummary(std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  char text[128];
  std::snprintf(text, sizeof text, "median %.2f (lowest %.2f, highest %.2f) over %zu paired rounds",
                ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size());
  return text;
}
