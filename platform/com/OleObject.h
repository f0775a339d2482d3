// This file declares IOleObject and IOleClientSite, through which a host embeds a control, and
// OleObjectImpl, the part of IOleObject that every control answers alike.
#pragma once

#include <string>

#include "platform/com/ComPtr.h"

// Interfaces that IOleObject's signatures name but this runtime never implements.
struct IMoniker;
struct IDataObject;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IOleContainer;
struct LOGPALETTE;
struct MSG;

struct IOleClientSite : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("00000118-0000-0000-C000-000000000046");

  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

protected:
  ~IOleClientSite() = default;
};

struct IOleObject : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("00000112-0000-0000-C000-000000000046");

  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
  virtual HRESULT Close(DWORD saveOption) = 0;
  virtual HRESULT SetMoniker(DWORD whichMoniker, IMoniker* moniker) = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) = 0;
  virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
  virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
  // On this platform parent is the QWidget* the control embeds itself into (see HWND).
  virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* activeSite, LONG index,
                         HWND parent, LPCRECT position) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  virtual HRESULT GetUserType(DWORD formOfType, LPOLESTR* userType) = 0;
  virtual HRESULT SetExtent(DWORD drawAspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD drawAspect, SIZEL* size) = 0;
  virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT Unadvise(DWORD connection) = 0;
  virtual HRESULT EnumAdvise(IEnumSTATDATA** advises) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;

protected:
  ~IOleObject() = default;
};

inline constexpr IID IID_IOleObject = IOleObject::Iid;
inline constexpr IID IID_IOleClientSite = IOleClientSite::Iid;

// Verbs (DoVerb).
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

// Close options.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;

// Drawing aspects.
inline constexpr DWORD DVASPECT_CONTENT = 1;

// Misc status bits (documented values).
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;

struct OleObjectOptions {
  CLSID Clsid;
  DWORD MiscStatus;  // for every aspect
};

// IOleObject for a control that lives in its host's window: it keeps the client site and the
// extent, answers its class and misc status, leaves verbs and user types to the registry
// (OLE_S_USEREG), and hands the two things that differ from control to control to its subclass:
// showing itself inside a parent window, and closing. IUnknown comes from the final class.
//
// List it among a TComObject's interfaces (`TComObject<IPravex, OleObjectImpl, ...>`): it is then
// default-constructed, and the constructor of the final class sets its options.
class OleObjectImpl : public IOleObject {
public:
  OleObjectImpl() = default;
  explicit OleObjectImpl(OleObjectOptions options) : FOptions(options) {}

  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetClientSite(IOleClientSite** site) override;
  HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override;
  // Runs OnClose; the client site stays until the host sets none.
  HRESULT Close(DWORD saveOption) override;
  HRESULT SetMoniker(DWORD whichMoniker, IMoniker* moniker) override;
  HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) override;
  HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT GetClipboardData(DWORD reserved, IDataObject** data) override;
  // The primary verb, show, in-place and UI activation run OnInPlaceActivate with parent and
  // position; hide runs OnHide; other negative verbs are E_NOTIMPL, and an unknown positive one
  // acts as the primary verb and answers OLEOBJ_S_INVALIDVERB.
  HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* activeSite, LONG index, HWND parent,
                 LPCRECT position) override;
  HRESULT EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT Update() override;
  HRESULT IsUpToDate() override;
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT GetUserType(DWORD formOfType, LPOLESTR* userType) override;
  HRESULT SetExtent(DWORD drawAspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD drawAspect, SIZEL* size) override;
  HRESULT Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT Unadvise(DWORD connection) override;
  HRESULT EnumAdvise(IEnumSTATDATA** advises) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT SetColorScheme(LOGPALETTE* palette) override;

  IOleClientSite* ClientSite() const { return FClientSite.Get(); }

protected:
  ~OleObjectImpl() = default;

  void SetOleObjectOptions(OleObjectOptions options) { FOptions = options; }

  // parent may be nullptr (show where already placed); position in the parent's pixels.
  virtual HRESULT OnInPlaceActivate(HWND parent, const RECT* position) = 0;
  virtual HRESULT OnHide() { return S_OK; }
  virtual HRESULT OnClose() = 0;
  virtual void OnClientSiteChanged() {}

private:
  OleObjectOptions FOptions{};
  ComPtr<IOleClientSite> FClientSite;
  SIZEL FExtent{0, 0};
};
