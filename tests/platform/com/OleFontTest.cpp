// Tests of the OLE font object: attributes, bold and weight, late-bound access, clones and the
// change notifications.
#include <gtest/gtest.h>

#include "tests/platform/com/TestObjects.h"

namespace {

ComPtr<IFont> MakeFont(const char16_t* name = u"Tahoma", LONGLONG points = 8, SHORT weight = FW_NORMAL) {
  FONTDESC description{sizeof(FONTDESC), const_cast<LPOLESTR>(name), CY{points * 10000}, weight,
                       1, FALSE, TRUE, FALSE};
  ComPtr<IFont> font;
  EXPECT_EQ(OleCreateFontIndirect(&description, IID_IFont, font.OutVoid()), S_OK);
  return font;
}

class NotifySink final : public TComObject<IPropertyNotifySink> {
public:
  std::vector<DISPID> FChanged;
  HRESULT OnChanged(DISPID dispId) override {
    FChanged.push_back(dispId);
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

}  // namespace

TEST(OleFont, KeepsTheAttributesItWasMadeWith) {
  auto font = MakeFont(u"Tahoma", 8, FW_BOLD);
  Bstr name;
  ASSERT_EQ(font->get_Name(name.Out()), S_OK);
  EXPECT_EQ(name.ToUtf8(), "Tahoma");
  CY size{};
  font->get_Size(&size);
  EXPECT_EQ(size.int64, 80000);
  BOOL bold = 0, italic = 1, underline = 0;
  font->get_Bold(&bold);
  font->get_Italic(&italic);
  font->get_Underline(&underline);
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_TRUE(underline);
  SHORT charset = 0;
  font->get_Charset(&charset);
  EXPECT_EQ(charset, 1);
  EXPECT_TRUE(ComQuery<IFontDisp>(font.Get()));
  EXPECT_TRUE(ComQuery<IConnectionPointContainer>(font.Get()));
}

TEST(OleFont, BoldAndWeightFollowEachOther) {
  auto font = MakeFont();
  struct Case {
    SHORT Weight;
    bool Bold;
  } cases[] = {{400, false}, {700, true}, {900, true}, {600, false}};
  for (auto c : cases) {
    font->put_Weight(c.Weight);
    BOOL bold = 0;
    font->get_Bold(&bold);
    EXPECT_EQ(bold != 0, c.Bold) << c.Weight;
  }
  SHORT weight = 0;
  font->put_Bold(TRUE);
  font->get_Weight(&weight);
  EXPECT_EQ(weight, FW_BOLD);
  font->put_Bold(FALSE);
  font->get_Weight(&weight);
  EXPECT_EQ(weight, FW_NORMAL);
}

TEST(OleFont, ChangesReachEveryConnectedUser) {
  auto font = MakeFont();
  auto sink = MakeComObject<NotifySink>();
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(ComQuery<IConnectionPointContainer>(font.Get())
                ->FindConnectionPoint(IID_IPropertyNotifySink, point.Out()),
            S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  Bstr arial("Arial");
  font->put_Name(arial.Get());
  font->put_Size(CY{120000});
  font->put_Italic(TRUE);
  font->put_Strikethrough(TRUE);
  font->put_Charset(0);
  EXPECT_EQ(sink->FChanged, (std::vector<DISPID>{DISPID_FONT_NAME, DISPID_FONT_SIZE, DISPID_FONT_ITALIC,
                                                 DISPID_FONT_STRIKE, DISPID_FONT_CHARSET}));
  EXPECT_EQ(font->put_Size(CY{-1}), E_INVALIDARG);
  EXPECT_EQ(sink->FChanged.size(), 5u);
  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  font->put_Underline(FALSE);
  EXPECT_EQ(sink->FChanged.size(), 5u);
}

TEST(OleFont, LateBoundCallersReachTheSameAttributes) {
  auto font = MakeFont();
  auto dispatch = ComQuery<IFontDisp>(font.Get());
  // The lower-case spelling checks that names are looked up without regard to case, as Automation
  // clients expect.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"bold")};
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, DISPID_FONT_BOLD);

  VARIANT yes{};
  yes.vt = VT_BOOL;
  // VARIANT_TRUE is -1 and not 1, so TRUE would be the wrong constant here.
  yes.boolVal = VARIANT_TRUE;
  ASSERT_EQ(CallByDispId(dispatch.Get(), DISPID_FONT_BOLD, DISPATCH_PROPERTYPUT, {yes}), S_OK);
  SHORT weight = 0;
  font->get_Weight(&weight);
  EXPECT_EQ(weight, FW_BOLD);

  TVariant size(LONG{14});
  // The LONG is taken as whole points and converted to the scaled form: 14 becomes 140000.
  ASSERT_EQ(CallByDispId(dispatch.Get(), DISPID_FONT_SIZE, DISPATCH_PROPERTYPUT, {size.Get()}), S_OK);
  CY points{};
  font->get_Size(&points);
  EXPECT_EQ(points.int64, 140000);

  TVariant result;
  ASSERT_EQ(CallByDispId(dispatch.Get(), DISPID_FONT_NAME, DISPATCH_PROPERTYGET, {}, result.Out()), S_OK);
  EXPECT_EQ(BstrToUtf8(result.Get().bstrVal), "Tahoma");
  ASSERT_EQ(CallByDispId(dispatch.Get(), DISPID_FONT_BOLD, DISPATCH_PROPERTYGET, {}, result.Out()), S_OK);
  EXPECT_EQ(result.Type(), VT_BOOL);
  EXPECT_EQ(result.Get().boolVal, VARIANT_TRUE);
}

TEST(OleFont, CloneIsEqualUntilChanged) {
  auto font = MakeFont();
  ComPtr<IFont> clone;
  ASSERT_EQ(font->Clone(clone.Out()), S_OK);
  EXPECT_NE(clone.Get(), font.Get());
  EXPECT_EQ(font->IsEqual(clone.Get()), S_OK);
  clone->put_Italic(TRUE);
  EXPECT_EQ(font->IsEqual(clone.Get()), S_FALSE);
  EXPECT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, reinterpret_cast<void**>(clone.Out())), E_POINTER);
}
