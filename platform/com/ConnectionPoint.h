// This file declares the connection-point interfaces and TConnectionPoint, which keeps the sinks
// of one outgoing interface and raises events on them.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("B196B287-BAB4-101A-B69C-00AA00341D07");

  virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** result) = 0;

protected:
  ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("B196B285-BAB4-101A-B69C-00AA00341D07");

  virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** result) = 0;

protected:
  ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("B196B286-BAB4-101A-B69C-00AA00341D07");

  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** result) = 0;

protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("B196B284-BAB4-101A-B69C-00AA00341D07");

  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** result) = 0;
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
  ~IConnectionPointContainer() = default;
};

inline constexpr IID IID_IConnectionPoint = IConnectionPoint::Iid;
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::Iid;

struct ConnectionPointOptions {
  IID EventIid;
  // The object that holds the point; the point has no reference count of its own but lives and
  // counts with this object, whose IConnectionPointContainer it reports.
  IConnectionPointContainer* Container;
  // At most this many sinks at once; 0 for no limit.
  std::size_t MaxSinks = 0;
  // Called inside Advise, after the sink is stored and before the cookie is handed back, with the
  // sink as the event interface; and inside Unadvise, after it is dropped, with nullptr.
  std::function<void(IUnknown* sink)> OnSinkChanged = {};
};

// One outgoing interface of a connectable object; make it a member of that object. Advise asks
// the sink for the event interface and refuses one without it with CONNECT_E_CANNOTCONNECT; a
// sink beyond MaxSinks is refused with CONNECT_E_CANNOTCONNECT as well (0x80040202, the code a
// host of the control sees for a second sink), and the sinks already held stay.
class TConnectionPoint final : public IConnectionPoint {
public:
  explicit TConnectionPoint(ConnectionPointOptions options);
  TConnectionPoint(const TConnectionPoint&) = delete;
  TConnectionPoint& operator=(const TConnectionPoint&) = delete;
  ~TConnectionPoint();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** result) override;

  const IID& EventIid() const { return FOptions.EventIid; }
  // The sinks held now, each as the event interface.
  std::vector<ComPtr<IUnknown>> Sinks() const;
  bool HasSinks() const { return !FSinks.empty(); }
  // Drops every sink (the object is closing), without calling OnSinkChanged.
  void UnadviseAll();

  // Raises an event on every sink held: a dispatch method call with dispId and args (in
  // declaration order; by-reference arguments carry what a sink writes back). The sinks are those
  // held when the call begins, so a handler may connect or disconnect. Returns S_OK, or the first
  // failure a sink reported.
  HRESULT FireEvent(DISPID dispId, std::span<VARIANT> args = {});

private:
  struct Connection {
    DWORD Cookie;
    ComPtr<IUnknown> Sink;
  };

  ConnectionPointOptions FOptions;
  std::vector<Connection> FSinks;
  DWORD FNextCookie = 1;
};

// Serves IConnectionPointContainer for an object's points.
HRESULT FindConnectionPointIn(std::span<TConnectionPoint* const> points, REFIID iid,
                              IConnectionPoint** point);
HRESULT EnumConnectionPointsOf(std::span<TConnectionPoint* const> points,
                               IEnumConnectionPoints** result);

// Raises an event on one sink's IDispatch (args in declaration order).
HRESULT InvokeEvent(IDispatch* sink, DISPID dispId, std::span<VARIANT> args = {});
