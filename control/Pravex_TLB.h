// This file declares the control's type library: its identifiers, enumerations, the dual
// interface IPravex, the event interface IPravexEvents and the coclass Pravex.
#pragma once

#include "platform/com/Com.h"

// --- Identifiers.
inline constexpr GUID LIBID_Pravex = MakeGuid("EFDF6FCF-04AA-4D30-B6ED-34A1A005C498");
inline constexpr IID IID_IPravex = MakeGuid("9FD3B972-2BFB-4401-A2BE-6EE3C9406388");
inline constexpr IID DIID_IPravexEvents = MakeGuid("34845F25-CF53-4838-B413-FC08811DA7F0");
inline constexpr CLSID CLSID_Pravex = MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2");
inline constexpr GUID GUID_TxActiveFormBorderStyle = MakeGuid("29F84652-D442-4C27-B4B5-9921F5253763");
inline constexpr GUID GUID_TxPrintScale = MakeGuid("7BE6647B-ABE2-4D97-9D60-96EB38E50CD3");
inline constexpr GUID GUID_TxMouseButton = MakeGuid("36D19A73-98DA-48E0-A5A8-AD7292C2420A");

inline constexpr WORD PravexMajorVersion = 1;
inline constexpr WORD PravexMinorVersion = 0;
inline constexpr LCID PravexLocale = 0x409;
// The library's name, a dot and the coclass's name.
inline constexpr const char* PravexProgId = "Pravex.Pravex";

// --- Enumerations: 32-bit values. Scoped, since the form's own enumerations use the same member
// names.
enum class TxActiveFormBorderStyle : LONG { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum class TxPrintScale : LONG { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum class TxMouseButton : LONG { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// --- Dispatch identifiers of IPravex.
inline constexpr DISPID DISPID_Pravex_Visible = 201;
inline constexpr DISPID DISPID_Pravex_AutoScroll = 202;
inline constexpr DISPID DISPID_Pravex_AutoSize = 203;
inline constexpr DISPID DISPID_Pravex_AxBorderStyle = 204;
inline constexpr DISPID DISPID_Pravex_Caption = DISPID_CAPTION;
inline constexpr DISPID DISPID_Pravex_Color = DISPID_BACKCOLOR;
inline constexpr DISPID DISPID_Pravex_Font = DISPID_FONT;
inline constexpr DISPID DISPID_Pravex_KeyPreview = 205;
inline constexpr DISPID DISPID_Pravex_PixelsPerInch = 206;
inline constexpr DISPID DISPID_Pravex_PrintScale = 207;
inline constexpr DISPID DISPID_Pravex_Scaled = 208;
inline constexpr DISPID DISPID_Pravex_Active = 209;
inline constexpr DISPID DISPID_Pravex_DropTarget = 210;
inline constexpr DISPID DISPID_Pravex_HelpFile = 211;
inline constexpr DISPID DISPID_Pravex_ScreenSnap = 212;
inline constexpr DISPID DISPID_Pravex_SnapBuffer = 213;
inline constexpr DISPID DISPID_Pravex_DoubleBuffered = 214;
inline constexpr DISPID DISPID_Pravex_AlignDisabled = 215;
inline constexpr DISPID DISPID_Pravex_VisibleDockClientCount = 216;
inline constexpr DISPID DISPID_Pravex_Enabled = DISPID_ENABLED;
inline constexpr DISPID DISPID_Pravex_ConfigFile = 217;

// --- Dispatch identifiers of IPravexEvents.
inline constexpr DISPID DISPID_PravexEvents_OnActivate = 201;
inline constexpr DISPID DISPID_PravexEvents_OnClick = 202;
inline constexpr DISPID DISPID_PravexEvents_OnCreate = 203;
inline constexpr DISPID DISPID_PravexEvents_OnDblClick = 204;
inline constexpr DISPID DISPID_PravexEvents_OnDestroy = 205;
inline constexpr DISPID DISPID_PravexEvents_OnDeactivate = 206;
inline constexpr DISPID DISPID_PravexEvents_OnKeyPress = 207;
inline constexpr DISPID DISPID_PravexEvents_OnPaint = 208;

// The dual interface: after the seven slots of IUnknown and IDispatch, the 40 members in this
// order. Every get hands its value out through Value; Booleans are VARIANT_BOOL (-1 true, 0 false
// out; any non-zero value is true in).
struct IPravex : IDispatch {
  using Base = IDispatch;
  static constexpr IID Iid = IID_IPravex;

  virtual HRESULT get_Visible(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_AutoScroll(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_AutoScroll(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_AutoSize(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_AutoSize(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_AxBorderStyle(TxActiveFormBorderStyle* Value) = 0;
  virtual HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) = 0;
  virtual HRESULT get_Caption(BSTR* Value) = 0;
  virtual HRESULT put_Caption(BSTR Value) = 0;
  virtual HRESULT get_Color(OLE_COLOR* Value) = 0;
  virtual HRESULT put_Color(OLE_COLOR Value) = 0;
  virtual HRESULT get_Font(IFontDisp** Value) = 0;
  virtual HRESULT put_Font(IFontDisp* Value) = 0;
  virtual HRESULT putref_Font(IFontDisp** Value) = 0;
  virtual HRESULT get_KeyPreview(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_KeyPreview(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_PixelsPerInch(LONG* Value) = 0;
  virtual HRESULT put_PixelsPerInch(LONG Value) = 0;
  virtual HRESULT get_PrintScale(TxPrintScale* Value) = 0;
  virtual HRESULT put_PrintScale(TxPrintScale Value) = 0;
  virtual HRESULT get_Scaled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Scaled(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_Active(VARIANT_BOOL* Value) = 0;
  virtual HRESULT get_DropTarget(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_DropTarget(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_HelpFile(BSTR* Value) = 0;
  virtual HRESULT put_HelpFile(BSTR Value) = 0;
  virtual HRESULT get_ScreenSnap(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_ScreenSnap(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_SnapBuffer(LONG* Value) = 0;
  virtual HRESULT put_SnapBuffer(LONG Value) = 0;
  virtual HRESULT get_DoubleBuffered(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_DoubleBuffered(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_AlignDisabled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT get_VisibleDockClientCount(LONG* Value) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_ConfigFile(BSTR* Value) = 0;
  virtual HRESULT put_ConfigFile(BSTR Value) = 0;

protected:
  ~IPravex() = default;
};

// The event interface, a dispinterface that the host implements: its vtable is IDispatch's and
// every event is an Invoke with the event's dispatch identifier.
struct IPravexEvents : IDispatch {
  using Base = IDispatch;
  static constexpr IID Iid = DIID_IPravexEvents;

protected:
  ~IPravexEvents() = default;
};

// The tables, built once on first use. PravexTypeInfo's members call through IPravex's vtable.
const TypeInfo& PravexTypeInfo();
const TypeInfo& PravexEventsTypeInfo();
// The whole library: name "Pravex", version 1.0, locale 0x409, control flag, help string
// "PravexProj Library", the three enumerations, the two interfaces and the coclass.
const TypeLibInfo& PravexTypeLibrary();
