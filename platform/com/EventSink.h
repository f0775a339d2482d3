// This file declares TEventSink, the base of an object that receives a source's dispatch events.
#pragma once

#include <optional>

#include "platform/com/TComObject.h"
#include "platform/com/TTypeInfo.h"

// Receives the events of a dispatch-only event interface through its IDispatch: it answers for
// the interface's identifier (for none when made without one), knows no names and offers no type
// information. The final class implements Invoke.
class TEventSink : public TComObject<TDispatchWithoutTypeInfo<IDispatch>> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }

protected:
  explicit TEventSink(std::optional<IID> eventIid) : FEventIid(eventIid) {}

  HRESULT QueryInterfaceExtra(REFIID iid, void** object) override {
    if (!FEventIid || iid != *FEventIid) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }

private:
  std::optional<IID> FEventIid;
};
