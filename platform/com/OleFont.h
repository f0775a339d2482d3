// This file declares IFont and IFontDisp, the OLE font object, and IPropertyNotifySink, which tells
// a font's users that one of its attributes changed.
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

struct IFont : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("BEF6E002-A874-101A-8BBA-00AA00300CAB");

  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Size(CY* size) = 0;  // points times 10000
  virtual HRESULT put_Size(CY size) = 0;
  virtual HRESULT get_Bold(BOOL* bold) = 0;
  virtual HRESULT put_Bold(BOOL bold) = 0;
  virtual HRESULT get_Italic(BOOL* italic) = 0;
  virtual HRESULT put_Italic(BOOL italic) = 0;
  virtual HRESULT get_Underline(BOOL* underline) = 0;
  virtual HRESULT put_Underline(BOOL underline) = 0;
  virtual HRESULT get_Strikethrough(BOOL* strikethrough) = 0;
  virtual HRESULT put_Strikethrough(BOOL strikethrough) = 0;
  virtual HRESULT get_Weight(SHORT* weight) = 0;
  virtual HRESULT put_Weight(SHORT weight) = 0;
  virtual HRESULT get_Charset(SHORT* charset) = 0;
  virtual HRESULT put_Charset(SHORT charset) = 0;
  virtual HRESULT get_hFont(HFONT* font) = 0;
  virtual HRESULT Clone(IFont** result) = 0;
  virtual HRESULT IsEqual(IFont* other) = 0;
  virtual HRESULT SetRatio(LONG logical, LONG himetric) = 0;
  virtual HRESULT QueryTextMetrics(void* metrics) = 0;
  virtual HRESULT AddRefHfont(HFONT font) = 0;
  virtual HRESULT ReleaseHfont(HFONT font) = 0;
  virtual HRESULT SetHdc(HDC deviceContext) = 0;

protected:
  ~IFont() = default;
};

// The font's attributes for late-bound callers, as the properties below.
struct IFontDisp : IDispatch {
  using Base = IDispatch;
  static constexpr IID Iid = MakeGuid("BEF6E003-A874-101A-8BBA-00AA00300CAB");

protected:
  ~IFontDisp() = default;
};

struct IPropertyNotifySink : IUnknown {
  using Base = IUnknown;
  static constexpr IID Iid = MakeGuid("9BFBBC02-EFF1-101A-84ED-00AA00341D07");

  virtual HRESULT OnChanged(DISPID dispId) = 0;
  virtual HRESULT OnRequestEdit(DISPID dispId) = 0;

protected:
  ~IPropertyNotifySink() = default;
};

inline constexpr IID IID_IFont = IFont::Iid;
inline constexpr IID IID_IFontDisp = IFontDisp::Iid;
inline constexpr IID IID_IPropertyNotifySink = IPropertyNotifySink::Iid;

// Dispatch ids of the font's properties (IFontDisp, and IPropertyNotifySink::OnChanged).
inline constexpr DISPID DISPID_FONT_NAME = 0;
inline constexpr DISPID DISPID_FONT_SIZE = 2;
inline constexpr DISPID DISPID_FONT_BOLD = 3;
inline constexpr DISPID DISPID_FONT_ITALIC = 4;
inline constexpr DISPID DISPID_FONT_UNDER = 5;
inline constexpr DISPID DISPID_FONT_STRIKE = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;

inline constexpr SHORT FW_NORMAL = 400;
inline constexpr SHORT FW_BOLD = 700;

// The attributes of a new font object.
struct FONTDESC {
  UINT cbSizeofstruct;
  LPOLESTR lpstrName;
  CY cySize;
  SHORT sWeight;
  SHORT sCharset;
  BOOL fItalic;
  BOOL fUnderline;
  BOOL fStrikethrough;
};

// Makes a font object (it answers IFont, IFontDisp and IConnectionPointContainer, whose one point
// is IPropertyNotifySink) and asks it for iid. Bold follows the weight: a weight of 700 or more
// is bold, and setting Bold sets the weight to 700 or 400. Every change made through either
// interface calls OnChanged on each connected IPropertyNotifySink with the property's dispatch id.
HRESULT OleCreateFontIndirect(const FONTDESC* description, REFIID iid, void** font);
