// This file implements TOleObjectImpl, the part of IOleObject that every control answers alike.
#include "platform/com/OleObject.h"

#include "platform/com/ErrorInfo.h"

namespace {

// Answers a host's embedding calls for a control, keeping the client site and the extent and
// passing activation, hiding and closing on to the subclass. The calls that run subclass code go
// through ComGuard, which turns an exception into an HRESULT with this text as its source. The
// other methods read or store a member or give a fixed answer, and those with an out pointer but
// nothing to return clear it first.
constexpr std::string_view Source = "OleObject";

}  // namespace

HRESULT TOleObjectImpl::SetClientSite(IOleClientSite* site) {
  return ComGuard(Source, [&] {
    // Stored before the hook runs, so OnClientSiteChanged sees the new site through ClientSite(),
    // or nullptr when the host has cleared it.
    FClientSite = TComPtr<IOleClientSite>(site);
    OnClientSiteChanged();
  });
}

// Detaching a copy gives the caller its own reference while the member keeps its own. Without a
// site the result is nullptr with S_OK.
HRESULT TOleObjectImpl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = TComPtr<IOleClientSite>(FClientSite).Detach();
  return S_OK;
}

HRESULT TOleObjectImpl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT TOleObjectImpl::Close(DWORD) {
  return ComGuard(Source, [&] { return OnClose(); });
}

HRESULT TOleObjectImpl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT TOleObjectImpl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT TOleObjectImpl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT TOleObjectImpl::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

HRESULT TOleObjectImpl::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent,
                               LPCRECT position) {
  return ComGuard(Source, [&]() -> HRESULT {
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
      case OLEIVERB_UIACTIVATE:
        return OnInPlaceActivate(parent, position);
      case OLEIVERB_HIDE:
        return OnHide();
      default:
        if (verb < 0) return E_NOTIMPL;
        // The failure must be returned first, because OLEOBJ_S_INVALIDVERB is a success code and
        // would hide it.
        if (HRESULT code = OnInPlaceActivate(parent, position); FAILED(code)) return code;
        return OLEOBJ_S_INVALIDVERB;
    }
  });
}

HRESULT TOleObjectImpl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return OLE_S_USEREG;
}

HRESULT TOleObjectImpl::Update() { return S_OK; }

HRESULT TOleObjectImpl::IsUpToDate() { return S_OK; }

HRESULT TOleObjectImpl::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = FOptions.Clsid;
  return S_OK;
}

HRESULT TOleObjectImpl::GetUserType(DWORD, LPOLESTR* userType) {
  if (userType) *userType = nullptr;
  return OLE_S_USEREG;
}

HRESULT TOleObjectImpl::SetExtent(DWORD drawAspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (drawAspect != DVASPECT_CONTENT) return E_INVALIDARG;
  // Only remembered for GetExtent, which reports 0 by 0 until the first call.
  FExtent = *size;
  return S_OK;
}

HRESULT TOleObjectImpl::GetExtent(DWORD drawAspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (drawAspect != DVASPECT_CONTENT) return E_INVALIDARG;
  *size = FExtent;
  return S_OK;
}

HRESULT TOleObjectImpl::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return OLE_E_ADVISENOTSUPPORTED;
}

// Advise hands out no connections, so no token can match.
HRESULT TOleObjectImpl::Unadvise(DWORD) { return OLE_E_NOCONNECTION; }

HRESULT TOleObjectImpl::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises) *advises = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TOleObjectImpl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = FOptions.MiscStatus;
  return S_OK;
}

HRESULT TOleObjectImpl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }
