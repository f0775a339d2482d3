// This file holds readers shared by the engine's fixtures: the lines of the process-wide log and
// the kinds of the status events a fixture recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/TSyncStatusKind.h"
#include "support/QNL_LoggerObj.h"

inline std::vector<std::string> LoggedLines() {
  TStringList lines;
  Logger->GetLines(lines, false);
  return lines.Texts();
}

// The kinds of recorded events, each of which has a Kind.
template <typename Event>
std::vector<int> KindsOf(const std::vector<Event>& events) {
  std::vector<int> kinds;
  for (const Event& event : events) kinds.push_back(event.Kind);
  return kinds;
}

// The kinds with each run of skProgress folded into one.
inline std::vector<int> FoldProgressRuns(const std::vector<int>& all) {
  std::vector<int> kinds;
  for (int kind : all)
    if (kind != skProgress || kinds.empty() || kinds.back() != skProgress) kinds.push_back(kind);
  return kinds;
}
