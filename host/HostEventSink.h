// This file declares HostEventSink, the host's receiver of the control's events.
#pragma once

#include "platform/com/Com.h"

// Answers for the control's event interface (whose identifier it takes from the control's
// connection point) and prints every event on a line of its own.
class HostEventSink final : public EventSink {
public:
  explicit HostEventSink(IID eventIid) : EventSink(eventIid) {}

  HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override;
};
