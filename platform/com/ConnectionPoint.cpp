// This file implements TConnectionPoint, its enumerators and the raising of dispatch events.
#include "platform/com/ConnectionPoint.h"

#include <algorithm>

#include "platform/com/TComObject.h"

namespace {

// The references an enumerator holds on its items and hands out with each.
void AddReference(const CONNECTDATA& item) { item.pUnk->AddRef(); }
void ReleaseReference(const CONNECTDATA& item) { item.pUnk->Release(); }
void AddReference(IConnectionPoint* item) { item->AddRef(); }
void ReleaseReference(IConnectionPoint* item) { item->Release(); }

// A snapshot of connections or connection points, handed out one by one; the snapshot holds a
// reference on each item and each item handed out carries its own.
template <typename Interface, typename Item>
class EnumSnapshot final : public TComObject<Interface> {
public:
  EnumSnapshot(std::vector<Item> items, std::size_t position)
      : FItems(std::move(items)), FPosition(position) {
    for (const Item& item : FItems) AddReference(item);
  }
  ~EnumSnapshot() override {
    for (const Item& item : FItems) ReleaseReference(item);
  }

  HRESULT Next(ULONG count, Item* items, ULONG* fetched) override {
    if (!items || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    for (; done < count && FPosition < FItems.size(); ++done, ++FPosition) {
      items[done] = FItems[FPosition];
      AddReference(items[done]);
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    std::size_t left = FItems.size() - FPosition;
    FPosition += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    FPosition = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** result) override {
    if (!result) return E_POINTER;
    *result = MakeComObject<EnumSnapshot>(FItems, FPosition).Detach();
    return S_OK;
  }

private:
  std::vector<Item> FItems;
  std::size_t FPosition;
};

using ConnectionEnumerator = EnumSnapshot<IEnumConnections, CONNECTDATA>;
using ConnectionPointEnumerator = EnumSnapshot<IEnumConnectionPoints, IConnectionPoint*>;

}  // namespace

TConnectionPoint::TConnectionPoint(ConnectionPointOptions options) : FOptions(std::move(options)) {}

TConnectionPoint::~TConnectionPoint() = default;

HRESULT TConnectionPoint::QueryInterface(REFIID iid, void** object) {
  return QueryOneInterface<IConnectionPoint>(this, iid, object);
}

ULONG TConnectionPoint::AddRef() { return FOptions.Container->AddRef(); }

ULONG TConnectionPoint::Release() { return FOptions.Container->Release(); }

HRESULT TConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = FOptions.EventIid;
  return S_OK;
}

HRESULT TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  FOptions.Container->AddRef();
  *container = FOptions.Container;
  return S_OK;
}

HRESULT TConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  if (FOptions.MaxSinks != 0 && FSinks.size() >= FOptions.MaxSinks) return CONNECT_E_CANNOTCONNECT;
  ComPtr<IUnknown> asEvents;
  if (FAILED(sink->QueryInterface(FOptions.EventIid, asEvents.OutVoid())) || !asEvents)
    return CONNECT_E_CANNOTCONNECT;
  DWORD given = FNextCookie++;
  try {
    FSinks.push_back({given, asEvents});
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // The owner sees the sink before the host sees its cookie, so what the owner raises from its
  // handler already reaches the sink being connected.
  if (FOptions.OnSinkChanged) {
    try {
      FOptions.OnSinkChanged(asEvents.Get());
    } catch (...) {
      // The connection stands whatever the owner's handling did.
    }
  }
  *cookie = given;
  return S_OK;
}

HRESULT TConnectionPoint::Unadvise(DWORD cookie) {
  auto found = std::find_if(FSinks.begin(), FSinks.end(),
                            [cookie](const Connection& sink) { return sink.Cookie == cookie; });
  if (found == FSinks.end()) return CONNECT_E_NOCONNECTION;
  // The sink is released only after the owner has dropped its own reference.
  ComPtr<IUnknown> dropped = std::move(found->Sink);
  FSinks.erase(found);
  if (FOptions.OnSinkChanged) {
    try {
      FOptions.OnSinkChanged(nullptr);
    } catch (...) {
    }
  }
  return S_OK;
}

HRESULT TConnectionPoint::EnumConnections(IEnumConnections** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  try {
    std::vector<CONNECTDATA> items;
    for (const auto& sink : FSinks) items.push_back({sink.Sink.Get(), sink.Cookie});
    *result = MakeComObject<ConnectionEnumerator>(std::move(items), 0).Detach();
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

std::vector<ComPtr<IUnknown>> TConnectionPoint::Sinks() const {
  std::vector<ComPtr<IUnknown>> sinks;
  for (const auto& sink : FSinks) sinks.push_back(sink.Sink);
  return sinks;
}

void TConnectionPoint::UnadviseAll() {
  std::vector<Connection> dropped = std::move(FSinks);
  FSinks.clear();
}

HRESULT TConnectionPoint::FireEvent(DISPID dispId, std::span<VARIANT> args) {
  HRESULT first = S_OK;
  // The event interface of a dispatch event is a dispinterface: its vtable is IDispatch's.
  for (const auto& sink : Sinks()) {
    HRESULT code = InvokeEvent(static_cast<IDispatch*>(sink.Get()), dispId, args);
    if (FAILED(code) && SUCCEEDED(first)) first = code;
  }
  return first;
}

HRESULT FindConnectionPointIn(std::span<TConnectionPoint* const> points, REFIID iid,
                              IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (TConnectionPoint* candidate : points) {
    if (candidate->EventIid() == iid) {
      candidate->AddRef();
      *point = candidate;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPointsOf(std::span<TConnectionPoint* const> points,
                               IEnumConnectionPoints** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  try {
    std::vector<IConnectionPoint*> items(points.begin(), points.end());
    *result = MakeComObject<ConnectionPointEnumerator>(std::move(items), 0).Detach();
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT InvokeEvent(IDispatch* sink, DISPID dispId, std::span<VARIANT> args) {
  if (!sink) return E_POINTER;
  // rgvarg holds the arguments last first; the copies are shallow, so a by-reference argument
  // still points at the caller's storage and the sink's write reaches it.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                    static_cast<UINT>(reversed.size()), 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception{};
  UINT argumentError = 0;
  HRESULT code = sink->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                              &result, &exception, &argumentError);
  VariantClear(&result);
  ClearExcepInfo(&exception);
  return code;
}
