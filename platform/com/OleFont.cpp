// This file implements the OLE font object: its attributes, their dispatch table and the change
// notifications to its users.
#include "platform/com/OleFont.h"

#include <new>
#include <string>

#include "platform/com/DispatchImpl.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TComObject.h"
#include "platform/com/TypeInfo.h"

namespace {

struct FontAttributes {
  std::u16string Name;
  CY Size{0};
  SHORT Weight = FW_NORMAL;
  SHORT Charset = 0;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;

  bool operator==(const FontAttributes& other) const {
    return Name == other.Name && Size.int64 == other.Size.int64 && Weight == other.Weight &&
           Charset == other.Charset && Italic == other.Italic && Underline == other.Underline &&
           Strikethrough == other.Strikethrough;
  }
};

const TypeInfo& FontDispatchTable() {
  static const TypeInfo table({
      .Iid = IID_IFontDisp,
      .Name = "Font",
      .HelpString = "",
      .Members = {
          {"Name", DISPID_FONT_NAME, MemberKind::PropertyGet, VT_BSTR, {}, DispGet(&IFont::get_Name)},
          {"Name", DISPID_FONT_NAME, MemberKind::PropertyPut, VT_BSTR, {}, DispPut(&IFont::put_Name)},
          {"Size", DISPID_FONT_SIZE, MemberKind::PropertyGet, VT_CY, {}, DispGet(&IFont::get_Size)},
          {"Size", DISPID_FONT_SIZE, MemberKind::PropertyPut, VT_CY, {}, DispPut(&IFont::put_Size)},
          {"Bold", DISPID_FONT_BOLD, MemberKind::PropertyGet, VT_BOOL, {}, DispGet(&IFont::get_Bold)},
          {"Bold", DISPID_FONT_BOLD, MemberKind::PropertyPut, VT_BOOL, {}, DispPut(&IFont::put_Bold)},
          {"Italic", DISPID_FONT_ITALIC, MemberKind::PropertyGet, VT_BOOL, {}, DispGet(&IFont::get_Italic)},
          {"Italic", DISPID_FONT_ITALIC, MemberKind::PropertyPut, VT_BOOL, {}, DispPut(&IFont::put_Italic)},
          {"Underline", DISPID_FONT_UNDER, MemberKind::PropertyGet, VT_BOOL, {}, DispGet(&IFont::get_Underline)},
          {"Underline", DISPID_FONT_UNDER, MemberKind::PropertyPut, VT_BOOL, {}, DispPut(&IFont::put_Underline)},
          {"Strikethrough", DISPID_FONT_STRIKE, MemberKind::PropertyGet, VT_BOOL, {}, DispGet(&IFont::get_Strikethrough)},
          {"Strikethrough", DISPID_FONT_STRIKE, MemberKind::PropertyPut, VT_BOOL, {}, DispPut(&IFont::put_Strikethrough)},
          {"Weight", DISPID_FONT_WEIGHT, MemberKind::PropertyGet, VT_I2, {}, DispGet(&IFont::get_Weight)},
          {"Weight", DISPID_FONT_WEIGHT, MemberKind::PropertyPut, VT_I2, {}, DispPut(&IFont::put_Weight)},
          {"Charset", DISPID_FONT_CHARSET, MemberKind::PropertyGet, VT_I2, {}, DispGet(&IFont::get_Charset)},
          {"Charset", DISPID_FONT_CHARSET, MemberKind::PropertyPut, VT_I2, {}, DispPut(&IFont::put_Charset)},
      },
  });
  return table;
}

class OleFont final
    : public TComObject<IFont, DispatchImpl<IFontDisp>, IConnectionPointContainer> {
public:
  explicit OleFont(FontAttributes attributes)
      : FAttributes(std::move(attributes)),
        FNotify({.EventIid = IID_IPropertyNotifySink, .Container = this}) {}

  // IFont
  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringLen(FAttributes.Name.data(), static_cast<UINT>(FAttributes.Name.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_Name(BSTR name) override {
    if (!name) return E_INVALIDARG;
    try {
      FAttributes.Name = BstrView(name);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return Changed(DISPID_FONT_NAME);
  }
  HRESULT get_Size(CY* size) override { return Out(FAttributes.Size, size); }
  HRESULT put_Size(CY size) override {
    if (size.int64 < 0) return E_INVALIDARG;
    FAttributes.Size = size;
    return Changed(DISPID_FONT_SIZE);
  }
  HRESULT get_Bold(BOOL* bold) override { return Out<BOOL>(FAttributes.Weight >= FW_BOLD, bold); }
  HRESULT put_Bold(BOOL bold) override {
    FAttributes.Weight = bold ? FW_BOLD : FW_NORMAL;
    return Changed(DISPID_FONT_BOLD);
  }
  HRESULT get_Italic(BOOL* italic) override { return Out<BOOL>(FAttributes.Italic, italic); }
  HRESULT put_Italic(BOOL italic) override {
    FAttributes.Italic = italic != 0;
    return Changed(DISPID_FONT_ITALIC);
  }
  HRESULT get_Underline(BOOL* underline) override { return Out<BOOL>(FAttributes.Underline, underline); }
  HRESULT put_Underline(BOOL underline) override {
    FAttributes.Underline = underline != 0;
    return Changed(DISPID_FONT_UNDER);
  }
  HRESULT get_Strikethrough(BOOL* strikethrough) override {
    return Out<BOOL>(FAttributes.Strikethrough, strikethrough);
  }
  HRESULT put_Strikethrough(BOOL strikethrough) override {
    FAttributes.Strikethrough = strikethrough != 0;
    return Changed(DISPID_FONT_STRIKE);
  }
  HRESULT get_Weight(SHORT* weight) override { return Out(FAttributes.Weight, weight); }
  HRESULT put_Weight(SHORT weight) override {
    FAttributes.Weight = weight;
    return Changed(DISPID_FONT_WEIGHT);
  }
  HRESULT get_Charset(SHORT* charset) override { return Out(FAttributes.Charset, charset); }
  HRESULT put_Charset(SHORT charset) override {
    FAttributes.Charset = charset;
    return Changed(DISPID_FONT_CHARSET);
  }
  // No drawing system stands behind the font here; its users realise it themselves.
  HRESULT get_hFont(HFONT* font) override {
    if (font) *font = nullptr;
    return E_NOTIMPL;
  }
  HRESULT Clone(IFont** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    try {
      *result = MakeComObject<OleFont>(FAttributes).Detach();
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT IsEqual(IFont* other) override {
    if (!other) return E_POINTER;
    FontAttributes theirs;
    Bstr name;
    BOOL italic = 0, underline = 0, strikethrough = 0;
    if (FAILED(other->get_Name(name.Out())) || FAILED(other->get_Size(&theirs.Size)) ||
        FAILED(other->get_Weight(&theirs.Weight)) || FAILED(other->get_Charset(&theirs.Charset)) ||
        FAILED(other->get_Italic(&italic)) || FAILED(other->get_Underline(&underline)) ||
        FAILED(other->get_Strikethrough(&strikethrough)))
      return S_FALSE;
    theirs.Name = name.View();
    theirs.Italic = italic != 0;
    theirs.Underline = underline != 0;
    theirs.Strikethrough = strikethrough != 0;
    return theirs == FAttributes ? S_OK : S_FALSE;
  }
  HRESULT SetRatio(LONG logical, LONG himetric) override {
    return logical == 0 || himetric == 0 ? E_INVALIDARG : S_OK;
  }
  HRESULT QueryTextMetrics(void*) override { return E_NOTIMPL; }
  HRESULT AddRefHfont(HFONT) override { return E_NOTIMPL; }
  HRESULT ReleaseHfont(HFONT) override { return E_NOTIMPL; }
  HRESULT SetHdc(HDC) override { return S_OK; }

  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** result) override {
    // FindConnectionPoint builds the same list, so a further connection point has to be added in
    // both places.
    TConnectionPoint* points[] = {&FNotify};
    return EnumConnectionPointsOf(points, result);
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    TConnectionPoint* points[] = {&FNotify};
    return FindConnectionPointIn(points, iid, point);
  }

protected:
  // IFontDisp: its properties are IFont's, reached through IFont's vtable.
  const TypeInfo& DispatchTable() const override { return FontDispatchTable(); }
  void* DispatchTarget() override { return static_cast<IFont*>(this); }

private:
  // The flag getters name T as BOOL because their attributes are bool, and deducing T from both a
  // bool and a BOOL* would not compile.
  template <typename T>
  static HRESULT Out(T value, T* target) {
    if (!target) return E_POINTER;
    *target = value;
    return S_OK;
  }

  // Tells each user which attribute changed; what a user answers does not undo the change.
  HRESULT Changed(DISPID dispId) {
    ComPtr<IUnknown> self(Identity());  // a user may release the font from its handler
    for (const auto& sink : FNotify.Sinks())
      static_cast<IPropertyNotifySink*>(sink.Get())->OnChanged(dispId);
    return S_OK;
  }

  FontAttributes FAttributes;
  TConnectionPoint FNotify;
};

}  // namespace

HRESULT OleCreateFontIndirect(const FONTDESC* description, REFIID iid, void** font) {
  if (!font) return E_POINTER;
  *font = nullptr;
  if (!description) return E_POINTER;
  try {
    FontAttributes attributes;
    if (description->lpstrName) attributes.Name = description->lpstrName;
    attributes.Size = description->cySize;
    attributes.Weight = description->sWeight;
    attributes.Charset = description->sCharset;
    attributes.Italic = description->fItalic != 0;
    attributes.Underline = description->fUnderline != 0;
    attributes.Strikethrough = description->fStrikethrough != 0;
    auto created = MakeComObject<OleFont>(std::move(attributes));
    return static_cast<IFont*>(created.Get())->QueryInterface(iid, font);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
