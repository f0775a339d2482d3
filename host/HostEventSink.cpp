// This file implements HostEventSink.
#include "host/HostEventSink.h"

#include <string>

#include "host/HostOutput.h"

namespace {

// The event names of the control's event interface, by dispatch identifier.
const char* EventName(DISPID dispId) {
  switch (dispId) {
    case 201: return "OnActivate";
    case 202: return "OnClick";
    case 203: return "OnCreate";
    case 204: return "OnDblClick";
    case 205: return "OnDestroy";
    case 206: return "OnDeactivate";
    case 207: return "OnKeyPress";
    case 208: return "OnPaint";
    default: return nullptr;
  }
}

}  // namespace

HRESULT HostEventSink::Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                              EXCEPINFO*, UINT*) {
  // An identifier outside the table gives a null name, and the line then carries the number: 300
  // prints as "event 300".
  const char* name = EventName(dispId);
  std::string line = std::string("event ") + (name ? name : std::to_string(dispId));
  // The key arrives as a pointer to a 16-bit value, so count, type and pointer are checked before
  // it is read. A key of 13 prints "event OnKeyPress Key=13".
  if (dispId == 207 && params && params->cArgs == 1 &&
      params->rgvarg[0].vt == (VT_I2 | VT_BYREF) && params->rgvarg[0].piVal)
    line += " Key=" + std::to_string(*params->rgvarg[0].piVal);
  Print(line);
  return S_OK;
}
