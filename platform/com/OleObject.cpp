// This file implements OleObjectImpl, the part of IOleObject that every control answers alike.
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

HRESULT OleObjectImpl::SetClientSite(IOleClientSite* site) {
  return ComGuard(Source, [&] {
    FClientSite = ComPtr<IOleClientSite>(site);
    OnClientSiteChanged();
  });
}

HRESULT OleObjectImpl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = ComPtr<IOleClientSite>(FClientSite).Detach();
  return S_OK;
}

HRESULT OleObjectImpl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT OleObjectImpl::Close(DWORD) {
  return ComGuard(Source, [&] { return OnClose(); });
}

HRESULT OleObjectImpl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT OleObjectImpl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT OleObjectImpl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT OleObjectImpl::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

HRESULT OleObjectImpl::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent,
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
        if (HRESULT code = OnInPlaceActivate(parent, position); FAILED(code)) return code;
        return OLEOBJ_S_INVALIDVERB;
    }
  });
}

HRESULT OleObjectImpl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return OLE_S_USEREG;
}

HRESULT OleObjectImpl::Update() { return S_OK; }

HRESULT OleObjectImpl::IsUpToDate() { return S_OK; }

HRESULT OleObjectImpl::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = FOptions.Clsid;
  return S_OK;
}

HRESULT OleObjectImpl::GetUserType(DWORD, LPOLESTR* userType) {
  if (userType) *userType = nullptr;
  return OLE_S_USEREG;
}

HRESULT OleObjectImpl::SetExtent(DWORD drawAspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (drawAspect != DVASPECT_CONTENT) return E_INVALIDARG;
  FExtent = *size;
  return S_OK;
}

HRESULT OleObjectImpl::GetExtent(DWORD drawAspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (drawAspect != DVASPECT_CONTENT) return E_INVALIDARG;
  *size = FExtent;
  return S_OK;
}

HRESULT OleObjectImpl::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT OleObjectImpl::Unadvise(DWORD) { return OLE_E_NOCONNECTION; }

HRESULT OleObjectImpl::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises) *advises = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT OleObjectImpl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = FOptions.MiscStatus;
  return S_OK;
}

HRESULT OleObjectImpl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }
