// This file declares EventSink, the base of an object that receives a source's dispatch events.
#pragma once

#include <optional>

#include "platform/com/DispatchImpl.h"
#include "platform/com/TComObject.h"

// Receives the events of a dispatch-only event interface through its IDispatch: it answers for
// the interface's identifier (for none when made without one), knows no names and offers no type
// information. The final class implements Invoke.
class EventSink : public TComObject<DispatchWithoutTypeInfo<IDispatch>> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }

protected:
  explicit EventSink(std::optional<IID> eventIid) : FEventIid(eventIid) {}

  HRESULT QueryInterfaceExtra(REFIID iid, void** object) override {
    if (!FEventIid || iid != *FEventIid) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }

private:
  std::optional<IID> FEventIid;
};
