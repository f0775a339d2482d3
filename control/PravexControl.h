// This file declares PravexControl, the COM object a host holds for one control.
#pragma once

#include <memory>
#include <string>

#include "control/Pravex_TLB.h"
#include "platform/com/Com.h"

class TPravex;

// What the control reports as its misc status for the content aspect: simple frame and acts
// like a label, with recompose on resize, can't link inside, inside-out, activate when visible
// and set client site first added (0x32191, 205201).
inline constexpr DWORD PravexMiscStatus = OLEMISC_SIMPLEFRAME | OLEMISC_ACTSLIKELABEL |
                                          OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                          OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                          OLEMISC_SETCLIENTSITEFIRST;

// The control object: it creates the form TPravex and initialises it, serves IPravex from the
// form's properties, keeps one event sink on its one connection point and hands the form's events
// to it, persists its properties to a property bag, embeds the form in the host's widget and runs
// the form's destroy handling on Close. Apartment model: every call comes on the host's
// user-interface thread. No exception leaves a method; an error becomes a failing HRESULT with
// error information whose source is "Pravex.Pravex".
class PravexControl final
    : public TComObject<DispatchImpl<IPravex>, OleObjectImpl, IPersistPropertyBag,
                        IConnectionPointContainer, IObjectSafety, ISpecifyPropertyPages,
                        ISupportErrorInfo> {
public:
  PravexControl();
  ~PravexControl() override;

  // The form, for tests of what the accessors and relays do to it.
  TPravex& Form() const { return *FForm; }

  // --- IPravex.
  HRESULT get_Visible(VARIANT_BOOL* Value) override;
  HRESULT put_Visible(VARIANT_BOOL Value) override;
  HRESULT get_AutoScroll(VARIANT_BOOL* Value) override;
  HRESULT put_AutoScroll(VARIANT_BOOL Value) override;
  HRESULT get_AutoSize(VARIANT_BOOL* Value) override;
  HRESULT put_AutoSize(VARIANT_BOOL Value) override;
  HRESULT get_AxBorderStyle(TxActiveFormBorderStyle* Value) override;
  HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) override;
  HRESULT get_Caption(BSTR* Value) override;
  HRESULT put_Caption(BSTR Value) override;
  HRESULT get_Color(OLE_COLOR* Value) override;
  HRESULT put_Color(OLE_COLOR Value) override;
  HRESULT get_Font(IFontDisp** Value) override;
  HRESULT put_Font(IFontDisp* Value) override;
  HRESULT putref_Font(IFontDisp** Value) override;
  HRESULT get_KeyPreview(VARIANT_BOOL* Value) override;
  HRESULT put_KeyPreview(VARIANT_BOOL Value) override;
  HRESULT get_PixelsPerInch(LONG* Value) override;
  HRESULT put_PixelsPerInch(LONG Value) override;
  HRESULT get_PrintScale(TxPrintScale* Value) override;
  HRESULT put_PrintScale(TxPrintScale Value) override;
  HRESULT get_Scaled(VARIANT_BOOL* Value) override;
  HRESULT put_Scaled(VARIANT_BOOL Value) override;
  HRESULT get_Active(VARIANT_BOOL* Value) override;
  HRESULT get_DropTarget(VARIANT_BOOL* Value) override;
  HRESULT put_DropTarget(VARIANT_BOOL Value) override;
  HRESULT get_HelpFile(BSTR* Value) override;
  HRESULT put_HelpFile(BSTR Value) override;
  HRESULT get_ScreenSnap(VARIANT_BOOL* Value) override;
  HRESULT put_ScreenSnap(VARIANT_BOOL Value) override;
  HRESULT get_SnapBuffer(LONG* Value) override;
  HRESULT put_SnapBuffer(LONG Value) override;
  HRESULT get_DoubleBuffered(VARIANT_BOOL* Value) override;
  HRESULT put_DoubleBuffered(VARIANT_BOOL Value) override;
  HRESULT get_AlignDisabled(VARIANT_BOOL* Value) override;
  HRESULT get_VisibleDockClientCount(LONG* Value) override;
  HRESULT get_Enabled(VARIANT_BOOL* Value) override;
  HRESULT put_Enabled(VARIANT_BOOL Value) override;
  HRESULT get_ConfigFile(BSTR* Value) override;
  HRESULT put_ConfigFile(BSTR Value) override;

  // --- IPersistPropertyBag.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT InitNew() override;
  HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) override;
  HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) override;

  // --- IConnectionPointContainer.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** result) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // --- IObjectSafety.
  HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabled) override;

  // --- ISpecifyPropertyPages: the control defines no pages.
  HRESULT GetPages(CAUUID* pages) override;

  // --- ISupportErrorInfo.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

protected:
  const TypeInfo& DispatchTable() const override { return PravexTypeInfo(); }
  HRESULT OnInPlaceActivate(HWND parent, const RECT* position) override;
  HRESULT OnClose() override;

private:
  class FontFollower;

  // Called by the connection point inside Advise (with the sink) and Unadvise (with none).
  void EventSinkChanged(IUnknown* sink);
  // Makes font the form's font object: the form takes its attributes and follows its changes.
  void ConnectFont(IFont* font);
  void DisconnectFont();
  void TakeFontAttributes(IFont* font);

  TConnectionPoint FEventPoint;
  ObjectSafetyOptions FSafety;
  std::unique_ptr<TPravex> FForm;
  ComPtr<IFont> FFont;
  ComPtr<IUnknown> FFontFollower;
  DWORD FFontCookie = 0;
  bool FCreated = false;
};

// Creates a control object, as the class factory does.
ComPtr<IUnknown> CreatePravexControl();
