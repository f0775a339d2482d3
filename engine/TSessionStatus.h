// This file declares TSessionStatus, the result of an update session, and StatusPrefix.
#pragma once

#include <array>
#include <cstdint>

// Once a session has failed it stays failed.
enum TSessionStatus : std::uint8_t {
  stPending = 0,
  stSucceeded = 1,
  stFailed = 2,
};

// Begins the name of the uploaded log: a session that never succeeded is reported as failed.
inline constexpr std::array<const char*, 3> StatusPrefix = {"ERR_", "OK_", "ERR_"};
