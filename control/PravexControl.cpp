// This file implements PravexControl, the control's COM object over the form TPravex.
#include "control/PravexControl.h"

#include <QWidget>

#include <cmath>
#include <type_traits>
#include <utility>

#include "control/PravexMain.h"
#include "platform/ui/UiQt.h"

namespace {

constexpr std::string_view Source = PravexProgId;

// The form's Booleans cross the interface as VARIANT_BOOL: any non-zero value in is true.
HRESULT GetBool(VARIANT_BOOL* value, bool state) {
  if (!value) return E_POINTER;
  *value = ToVariantBool(state);
  return S_OK;
}

template <typename Setter>
HRESULT PutBool(VARIANT_BOOL value, Setter setter) {
  return ComGuard(Source, [&] { setter(value != 0); });
}

// The form's numbers, colours and enumerations cross the interface as 32-bit values.
template <typename Long>
HRESULT GetLong(Long* value, std::type_identity_t<Long> number) {
  if (!value) return E_POINTER;
  *value = number;
  return S_OK;
}

HRESULT GetText(BSTR* value, const std::string& text) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return ComGuard(Source, [&] { *value = Utf8ToBstr(text); });
}

// The font attributes of an OLE font object.
struct FontAttributes {
  std::string Name;
  CY Size{};
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
};

FontAttributes ReadFont(IFont* font) {
  FontAttributes attributes;
  Bstr name;
  if (SUCCEEDED(font->get_Name(name.Out()))) attributes.Name = name.ToUtf8();
  font->get_Size(&attributes.Size);
  BOOL flag = 0;
  if (SUCCEEDED(font->get_Bold(&flag))) attributes.Bold = flag != 0;
  flag = 0;
  if (SUCCEEDED(font->get_Italic(&flag))) attributes.Italic = flag != 0;
  flag = 0;
  if (SUCCEEDED(font->get_Underline(&flag))) attributes.Underline = flag != 0;
  flag = 0;
  if (SUCCEEDED(font->get_Strikethrough(&flag))) attributes.Strikethrough = flag != 0;
  return attributes;
}

// The character set of a font that names none: the default one.
constexpr SHORT DefaultCharset = 1;

}  // namespace

// Carries the changes made through the form's OLE font object into the form's font.
class PravexControl::FontFollower final : public TComObject<IPropertyNotifySink> {
public:
  explicit FontFollower(PravexControl& control) : FControl(&control) {}

  void Detach() { FControl = nullptr; }

  HRESULT OnChanged(DISPID) override {
    return ComGuard(Source, [&] {
      if (FControl && FControl->FFont) FControl->TakeFontAttributes(FControl->FFont.Get());
    });
  }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }

private:
  PravexControl* FControl;
};

PravexControl::PravexControl()
    : FEventPoint(ConnectionPointOptions{
          .EventIid = DIID_IPravexEvents,
          .Container = static_cast<IConnectionPointContainer*>(this),
          .MaxSinks = 1,
          .OnSinkChanged = [this](IUnknown* sink) { EventSinkChanged(sink); }}) {
  SetOleObjectOptions({.Clsid = CLSID_Pravex, .MiscStatus = PravexMiscStatus});
  Application->Initialize();
  FForm = std::make_unique<TPravex>(nullptr);
  FForm->Initialize();
}

PravexControl::~PravexControl() {
  // A control released without Close runs the destroy handling now, while the form is whole and
  // a sink it still holds can hear OnDestroy; the handler may call back into this object, which
  // the final release keeps pinned.
  FForm->DoDestroy();
  DisconnectFont();
  FForm->Hide();
  SetParentWidget(FForm.get(), nullptr);
  // The form's own destruction raises nothing more to the host.
  FForm->SetEventSink({});
  FForm.reset();
  FEventPoint.UnadviseAll();
}

ComPtr<IUnknown> CreatePravexControl() {
  ComPtr<PravexControl> control = MakeComObject<PravexControl>();
  return ComPtr<IUnknown>(control->Identity());
}

// ---- Event sink --------------------------------------------------------------------------------

void PravexControl::EventSinkChanged(IUnknown* sink) {
  if (sink) {
    // The connection point holds the sink as IPravexEvents, a dispinterface, and keeps it until
    // it is disconnected; the relays reach it only through the point.
    FForm->SetEventSink([this](PravexEvent event, std::int16_t& key) {
      if (event == peKeyPress) {
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_I2 | VT_BYREF;
        argument.piVal = &key;
        // Whatever the host's handler answers, the relay goes on.
        FEventPoint.FireEvent(DISPID_PravexEvents_OnKeyPress, {&argument, 1});
      } else {
        FEventPoint.FireEvent(static_cast<DISPID>(event));
      }
    });
  } else {
    FForm->SetEventSink({});
  }
  // The first connection in the control's life runs the form's create handling, whose relay
  // raises OnCreate through the sink just stored.
  if (sink && !FCreated) {
    FCreated = true;
    FForm->DoCreate();
  }
}

HRESULT PravexControl::EnumConnectionPoints(IEnumConnectionPoints** result) {
  TConnectionPoint* const points[] = {&FEventPoint};
  return EnumConnectionPointsOf(points, result);
}

HRESULT PravexControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  TConnectionPoint* const points[] = {&FEventPoint};
  return FindConnectionPointIn(points, iid, point);
}

// ---- Embedding ---------------------------------------------------------------------------------

HRESULT PravexControl::OnInPlaceActivate(HWND parent, const RECT* position) {
  return ComGuard(Source, [&] {
    if (parent) SetParentWidget(FForm.get(), static_cast<QWidget*>(parent));
    if (position)
      FForm->SetBounds(position->left, position->top, position->right - position->left,
                       position->bottom - position->top);
    FForm->Show();
  });
}

HRESULT PravexControl::OnClose() {
  return ComGuard(Source, [&] {
    FForm->DoDestroy();
    // The host's window may go before this object does; the form no longer lives in it.
    FForm->Hide();
    SetParentWidget(FForm.get(), nullptr);
  });
}

// ---- Persistence -------------------------------------------------------------------------------

HRESULT PravexControl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Pravex;
  return S_OK;
}

HRESULT PravexControl::InitNew() { return S_OK; }

HRESULT PravexControl::Load(IPropertyBag* bag, IErrorLog* errorLog) {
  return LoadPropertiesFromBag(PravexTypeInfo(), static_cast<IPravex*>(this), bag, errorLog);
}

HRESULT PravexControl::Save(IPropertyBag* bag, BOOL, BOOL) {
  return SavePropertiesToBag(PravexTypeInfo(), static_cast<IPravex*>(this), bag);
}

// ---- Safety, pages, error information ----------------------------------------------------------

HRESULT PravexControl::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
  return FSafety.Get(Identity(), iid, supported, enabled);
}

HRESULT PravexControl::SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabled) {
  return FSafety.Set(Identity(), iid, optionSetMask, enabled);
}

HRESULT PravexControl::GetPages(CAUUID* pages) { return FillPropertyPages(pages, nullptr, 0); }

HRESULT PravexControl::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == IID_IPravex ? S_OK : S_FALSE;
}

// ---- IPravex -----------------------------------------------------------------------------------

HRESULT PravexControl::get_Visible(VARIANT_BOOL* Value) { return GetBool(Value, FForm->Visible()); }
HRESULT PravexControl::put_Visible(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetVisible(state); });
}

HRESULT PravexControl::get_AutoScroll(VARIANT_BOOL* Value) { return GetBool(Value, FForm->AutoScroll()); }
HRESULT PravexControl::put_AutoScroll(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetAutoScroll(state); });
}

HRESULT PravexControl::get_AutoSize(VARIANT_BOOL* Value) { return GetBool(Value, FForm->AutoSize()); }
HRESULT PravexControl::put_AutoSize(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetAutoSize(state); });
}

HRESULT PravexControl::get_AxBorderStyle(TxActiveFormBorderStyle* Value) {
  return GetLong(Value, static_cast<TxActiveFormBorderStyle>(FForm->AxBorderStyle()));
}
HRESULT PravexControl::put_AxBorderStyle(TxActiveFormBorderStyle Value) {
  // Only the low 8 bits reach the form, unchecked.
  return ComGuard(Source, [&] {
    FForm->SetAxBorderStyle(static_cast<TActiveFormBorderStyle>(static_cast<LONG>(Value) & 0xFF));
  });
}

HRESULT PravexControl::get_Caption(BSTR* Value) { return GetText(Value, FForm->Caption()); }
HRESULT PravexControl::put_Caption(BSTR Value) {
  return ComGuard(Source, [&] { FForm->SetCaption(BstrToUtf8(Value)); });
}

HRESULT PravexControl::get_Color(OLE_COLOR* Value) {
  return GetLong(Value, static_cast<OLE_COLOR>(FForm->Color()));
}
HRESULT PravexControl::put_Color(OLE_COLOR Value) {
  return ComGuard(Source, [&] { FForm->SetColor(static_cast<TColor>(Value)); });
}

HRESULT PravexControl::get_Font(IFontDisp** Value) {
  if (!Value) return E_POINTER;
  *Value = nullptr;
  return ComGuard(Source, [&]() -> HRESULT {
    if (!FFont) {
      // Made on the first request from the form's font.
      const TFont* font = FForm->Font();
      std::u16string name = Utf8ToUtf16(font->Name());
      FONTDESC description{
          .cbSizeofstruct = sizeof(FONTDESC),
          .lpstrName = name.data(),
          .cySize = CY{static_cast<LONGLONG>(font->Size()) * 10000},
          .sWeight = font->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL,
          .sCharset = DefaultCharset,
          .fItalic = font->Style().Contains(fsItalic) ? TRUE : FALSE,
          .fUnderline = font->Style().Contains(fsUnderline) ? TRUE : FALSE,
          .fStrikethrough = font->Style().Contains(fsStrikeOut) ? TRUE : FALSE,
      };
      ComPtr<IFont> created;
      if (HRESULT code = OleCreateFontIndirect(&description, IID_IFont, created.OutVoid());
          FAILED(code))
        return code;
      ConnectFont(created.Get());
    }
    return FFont->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(Value));
  });
}

HRESULT PravexControl::put_Font(IFontDisp* Value) {
  return ComGuard(Source, [&]() -> HRESULT {
    ComPtr<IFont> font = ComQuery<IFont>(Value);
    if (!font) return E_INVALIDARG;
    ConnectFont(font.Get());
    return S_OK;
  });
}

HRESULT PravexControl::putref_Font(IFontDisp** Value) {
  if (!Value) return E_POINTER;
  return put_Font(*Value);
}

void PravexControl::ConnectFont(IFont* font) {
  DisconnectFont();
  FFont = ComPtr<IFont>(font);
  TakeFontAttributes(font);
  auto follower = MakeComObject<FontFollower>(*this);
  FFontFollower = ComPtr<IUnknown>(follower->Identity());
  if (auto container = FFont.As<IConnectionPointContainer>()) {
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.Out())) && point)
      point->Advise(FFontFollower.Get(), &FFontCookie);
  }
}

void PravexControl::DisconnectFont() {
  if (FFont && FFontCookie != 0) {
    if (auto container = FFont.As<IConnectionPointContainer>()) {
      ComPtr<IConnectionPoint> point;
      if (SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.Out())) && point)
        point->Unadvise(FFontCookie);
    }
  }
  FFontCookie = 0;
  if (FFontFollower) static_cast<FontFollower*>(static_cast<IPropertyNotifySink*>(FFontFollower.Get()))->Detach();
  FFontFollower.Reset();
  FFont.Reset();
}

void PravexControl::TakeFontAttributes(IFont* font) {
  const FontAttributes attributes = ReadFont(font);
  TFont* target = FForm->Font();
  if (!attributes.Name.empty()) target->SetName(attributes.Name);
  target->SetSize(static_cast<int>(std::lround(static_cast<double>(attributes.Size.int64) / 10000.0)));
  TFontStyles style;
  if (attributes.Bold) style.Include(fsBold);
  if (attributes.Italic) style.Include(fsItalic);
  if (attributes.Underline) style.Include(fsUnderline);
  if (attributes.Strikethrough) style.Include(fsStrikeOut);
  target->SetStyle(style);
}

HRESULT PravexControl::get_KeyPreview(VARIANT_BOOL* Value) { return GetBool(Value, FForm->KeyPreview()); }
HRESULT PravexControl::put_KeyPreview(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetKeyPreview(state); });
}

HRESULT PravexControl::get_PixelsPerInch(LONG* Value) {
  return GetLong(Value, FForm->PixelsPerInch());
}
HRESULT PravexControl::put_PixelsPerInch(LONG Value) {
  return ComGuard(Source, [&] { FForm->SetPixelsPerInch(Value); });
}

HRESULT PravexControl::get_PrintScale(TxPrintScale* Value) {
  return GetLong(Value, static_cast<TxPrintScale>(FForm->PrintScale()));
}
HRESULT PravexControl::put_PrintScale(TxPrintScale Value) {
  return ComGuard(Source, [&] {
    FForm->SetPrintScale(static_cast<TPrintScale>(static_cast<LONG>(Value) & 0xFF));
  });
}

HRESULT PravexControl::get_Scaled(VARIANT_BOOL* Value) { return GetBool(Value, FForm->Scaled()); }
HRESULT PravexControl::put_Scaled(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetScaled(state); });
}

HRESULT PravexControl::get_Active(VARIANT_BOOL* Value) { return GetBool(Value, FForm->Active()); }

HRESULT PravexControl::get_DropTarget(VARIANT_BOOL* Value) { return GetBool(Value, FForm->DropTarget()); }
HRESULT PravexControl::put_DropTarget(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetDropTarget(state); });
}

HRESULT PravexControl::get_HelpFile(BSTR* Value) { return GetText(Value, FForm->HelpFile()); }
HRESULT PravexControl::put_HelpFile(BSTR Value) {
  return ComGuard(Source, [&] { FForm->SetHelpFile(BstrToUtf8(Value)); });
}

HRESULT PravexControl::get_ScreenSnap(VARIANT_BOOL* Value) { return GetBool(Value, FForm->ScreenSnap()); }
HRESULT PravexControl::put_ScreenSnap(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetScreenSnap(state); });
}

HRESULT PravexControl::get_SnapBuffer(LONG* Value) { return GetLong(Value, FForm->SnapBuffer()); }
HRESULT PravexControl::put_SnapBuffer(LONG Value) {
  return ComGuard(Source, [&] { FForm->SetSnapBuffer(Value); });
}

HRESULT PravexControl::get_DoubleBuffered(VARIANT_BOOL* Value) {
  return GetBool(Value, FForm->DoubleBuffered());
}
HRESULT PravexControl::put_DoubleBuffered(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetDoubleBuffered(state); });
}

HRESULT PravexControl::get_AlignDisabled(VARIANT_BOOL* Value) {
  return GetBool(Value, FForm->AlignDisabled());
}

HRESULT PravexControl::get_VisibleDockClientCount(LONG* Value) {
  return GetLong(Value, FForm->VisibleDockClientCount());
}

HRESULT PravexControl::get_Enabled(VARIANT_BOOL* Value) { return GetBool(Value, FForm->Enabled()); }
HRESULT PravexControl::put_Enabled(VARIANT_BOOL Value) {
  return PutBool(Value, [&](bool state) { FForm->SetEnabled(state); });
}

HRESULT PravexControl::get_ConfigFile(BSTR* Value) { return GetText(Value, FForm->ConfigFile()); }
HRESULT PravexControl::put_ConfigFile(BSTR Value) {
  // Only stores the text and enables the one-second timer; the start routine hands it on.
  return ComGuard(Source, [&] { FForm->SetConfigFile(BstrToUtf8(Value)); });
}
