// This file declares TSyncStatusEvent, the one event through which a session reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/TSyncStatusKind.h"

class TSyncJob;

// Delivered synchronously from inside the running operation. cancel is the session's own
// Cancelled flag: a handler that sets it requests cancellation (without the log line that
// SetCancelled writes). job is the job concerned, or none. The texts, indexes and counts of each
// kind are the session's contract with the control.
using TSyncStatusEvent =
    std::function<void(TSyncStatusKind kind, const std::string& text, std::int32_t index,
                       std::int32_t count, bool& cancel, TSyncJob* job)>;
