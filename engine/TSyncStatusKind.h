// This file declares TSyncStatusKind, the kinds of the session's and the transfer's status events.
#pragma once

#include <cstdint>

// The numbers are fixed: the control's status display switches on them.
enum TSyncStatusKind : std::uint8_t {
  skDisconnected = 1,
  skConnected = 2,
  skProgress = 3,
  skInfo = 4,
  skError = 5,
  skListJob = 6,
  skValidateBegin = 7,
  skValidateJob = 8,
  skValidated = 9,
  skValidateEnd = 10,
  skTransferBegin = 11,
  skTransferJob = 12,
  skTransferEnd = 13,
  skExecuteBegin = 14,
  skExecuteJob = 15,
  skExecuteEnd = 16,
};
