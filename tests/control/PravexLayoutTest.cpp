// Tests of the form's layout after its set-up: component tree, places, sizes, colours, columns,
// status panels.
#include <gtest/gtest.h>

#include "control/PravexArtwork.h"
#include "platform/version/ModuleFileName.h"
#include "support/QNL_General.h"
#include "tests/control/FormTestSupport.h"

namespace {

// Keeps the order in which the parent holds its controls, so comparing the result checks the order
// of the children as well as their names.
std::vector<std::string> ChildNames(TWinControl* parent) {
  std::vector<std::string> names;
  for (int i = 0; i < parent->ControlCount(); ++i) names.push_back(parent->Controls(i)->Name());
  return names;
}

// Walks the tree one parent at a time. A control that is added, dropped, renamed or moved to
// another parent changes at least one of the lists.
TEST(PravexLayout, ComponentTreeFollowsTheDesign) {
  auto form = MakeForm();
  // The main panel must be the form's only direct child; everything visible hangs below it.
  ASSERT_EQ(form->ControlCount(), 1);
  EXPECT_EQ(form->Controls(0), form->pnlMain);
  EXPECT_EQ(form->Caption(), "Pravex");
  const struct {
    TWinControl* Parent;
    std::vector<std::string> Children;
  } tree[] = {
      {form->pnlMain,
       {"Bevel3", "Bevel2", "lblIntro", "pnlFooter", "pnlStatus", "pnlDebug", "pnlHeader",
        "pnlDetail"}},
      {form->pnlHeader,
       {"lblBackground", "lblBackground1", "lblCompanyName", "lblCompanyURL", "imgCompanyLogo"}},
      {form->pnlDetail, {"pnlCheckButtons", "lvProducts", "pbTransfer"}},
      {form->pnlCheckButtons, {"btnCheckAll", "btnUncheckAll", "btnExamine"}},
      {form->pnlDebug, {"memLog"}},
      {form->pnlFooter,
       {"imgPravex", "lblQNLURL", "imgQNL", "lblStatus", "lblRate", "lblVersion", "btnUpdate",
        "btnCancel"}},
      {form->pnlStatus, {"imgConnection", "sbDetail"}},
  };
  for (const auto& node : tree) EXPECT_EQ(ChildNames(node.Parent), node.Children) << node.Parent->Name();
  // Every component is owned by the form and found by its name.
  for (const char* name : {"pmPages", "miDebug", "miManual", "ilConnection", "ilProductSmall",
                           "tiInit", "memLog", "sbDetail"})
    EXPECT_NE(form->FindComponent(name), nullptr) << name;
}

TEST(PravexLayout, BandsAndMiddleAreaInsideTheGreyFrame) {
  auto form = MakeForm();
  TPanel* main = form->pnlMain;
  EXPECT_EQ(main->Left(), 0);
  EXPECT_EQ(main->Top(), 0);
  EXPECT_EQ(main->Width(), form->ClientWidth());
  EXPECT_EQ(main->Height(), form->ClientHeight());
  EXPECT_EQ(main->BorderWidth(), 2);
  // The border of 2 pixels is taken off on both sides, which makes 4.
  const int inner = main->ClientWidth() - 4;
  // The lower edge of the usable area, from which the bottom bands are counted upwards.
  const int bottom = main->ClientHeight() - 2;

  // The header starts at 2 and is 68 high, so the bevel below it starts at 70 and the middle area
  // at 72. From the bottom up, 19 for the status panel, 58 for the footer and 2 for the bevel add
  // up to the 79 that ends the middle area.
  const struct {
    TControl* Control;
    int Top, Height;
  } bands[] = {
      {form->pnlHeader, 2, 68},
      {form->Bevel2, 70, 2},
      {form->pnlStatus, bottom - 19, 19},
      {form->pnlFooter, bottom - 19 - 58, 58},
      {form->Bevel3, bottom - 19 - 58 - 2, 2},
  };
  for (const auto& band : bands) {
    SCOPED_TRACE(band.Control->Name());
    // Left edge and width are the same for all five bands, so the table holds just the vertical
    // places.
    EXPECT_EQ(band.Control->Left(), 2);
    EXPECT_EQ(band.Control->Width(), inner);
    EXPECT_EQ(band.Control->Top(), band.Top);
    EXPECT_EQ(band.Control->Height(), band.Height);
  }
  // The filler takes the middle area; both panels are hidden and the Update button is off.
  EXPECT_EQ(form->lblIntro->BoundsRect(), (TRect{2, 72, 2 + inner, bottom - 79}));
  EXPECT_TRUE(form->lblIntro->Visible());
  EXPECT_FALSE(form->pnlDetail->Visible());
  EXPECT_FALSE(form->pnlDebug->Visible());
  EXPECT_FALSE(form->btnUpdate->Enabled());
  EXPECT_FALSE(form->btnCancel->Visible());
}

TEST(PravexLayout, ColoursAndFontsOfTheSetUp) {
  auto form = MakeForm();
  const struct {
    TControl* Control;
    TColor Colour;
  } colours[] = {{form->pnlMain, RGB(136, 136, 136)}, {form->pnlHeader, RGB(255, 255, 232)},
                 {form->pnlFooter, RGB(255, 255, 232)}, {form->lvProducts, RGB(238, 238, 238)},
                 {form->lblIntro, RGB(238, 238, 238)},
                 // No colour of their own in the design: the button face, not the frame's grey.
                 {form->pnlStatus, clBtnFace}, {form->sbDetail, clBtnFace},
                 {form->pnlCheckButtons, clBtnFace}};
  for (const auto& c : colours) EXPECT_EQ(c.Control->Color(), c.Colour) << c.Control->Name();
  EXPECT_EQ(form->lblBackground->Font()->Color(), RGB(238, 238, 238));
  EXPECT_EQ(form->lblBackground1->Font()->Color(), clBlack);
  EXPECT_EQ(form->lblStatus->Font()->Color(), RGB(0, 128, 128));
  EXPECT_EQ(form->lblStatus->Font()->Height(), 13);
  EXPECT_TRUE(form->lblStatus->Font()->Style().Contains(fsBold));
  EXPECT_EQ(form->lblRate->Font()->Color(), RGB(0, 128, 128));
  EXPECT_FALSE(form->lblRate->Visible());
  EXPECT_EQ(form->lblCompanyName->Font()->Name(), "Arial");
  EXPECT_EQ(form->lblCompanyName->Font()->Height(), 21);
  EXPECT_EQ(form->memLog->Font()->Name(), "Courier New");
  EXPECT_EQ(form->memLog->ScrollBars(), ssBoth);
  for (TLabel* link : {form->lblCompanyURL, form->lblQNLURL}) {
    EXPECT_EQ(link->Font()->Color(), RGB(0, 0, 128)) << link->Name();
    EXPECT_TRUE(link->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(link->Cursor(), crHandPoint);
    EXPECT_TRUE(static_cast<bool>(link->OnClick));
  }
  EXPECT_FALSE(form->lblQNLURL->Visible());
  EXPECT_EQ(form->imgQNL->Hint(), form->lblQNLURL->Hint());
  EXPECT_FALSE(form->imgQNL->Hint().empty());
  EXPECT_EQ(form->imgQNL->Cursor(), crHandPoint);
}

TEST(PravexLayout, ProductListColumnsAndStatusBarPanels) {
  auto form = MakeForm();
  TListView* list = form->lvProducts;
  EXPECT_EQ(list->ViewStyle(), vsReport);
  EXPECT_EQ(list->SmallImages(), form->ilProductSmall);
  EXPECT_TRUE(list->ReadOnly());
  EXPECT_TRUE(list->RowSelect());
  // The selected row stays marked when the list loses the focus.
  EXPECT_FALSE(list->HideSelection());
  EXPECT_FALSE(list->ColumnClick());
  EXPECT_FALSE(list->Checkboxes());
  EXPECT_EQ(list->BorderStyle(), bsNone);
  EXPECT_EQ(list->Align(), alClient);
  // The loop below reads three columns by index, so a different count has to end the test first.
  ASSERT_EQ(list->Columns()->Count(), 3);
  const struct {
    const char* Caption;
    int Width;
  } columns[] = {{"Product", 180}, {"Status", 110}, {"Progress", 132}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->Columns()->Items(i)->Caption(), columns[i].Caption);
    EXPECT_EQ(list->Columns()->Items(i)->Width(), columns[i].Width);
  }
  // The list lies between the check buttons and the progress bar while the bar shows.
  form->pnlDetail->Show();
  // Showing the bar must shorten the list at once, because the list fills whatever room the
  // aligned controls leave.
  form->pbTransfer->Show();
  // The check buttons take the 22 pixels above the list.
  EXPECT_EQ(list->Top(), form->pnlCheckButtons->Top() + 22);
  EXPECT_EQ(list->Top() + list->Height(), form->pbTransfer->Top());
  EXPECT_EQ(form->pbTransfer->Height(), 9);
  form->pbTransfer->Hide();
  // With the bar hidden the list reaches the panel's lower edge again, 9 pixels further down.
  EXPECT_EQ(list->Top() + list->Height(), form->pnlDetail->ClientHeight());
  EXPECT_TRUE(form->pbTransfer->Smooth());
  // With a maximum of 100, the bar's position can be read as a percentage.
  EXPECT_EQ(form->pbTransfer->Max(), 100);

  TStatusBar* bar = form->sbDetail;
  EXPECT_FALSE(bar->SimplePanel());
  ASSERT_EQ(bar->Panels()->Count(), 2);
  EXPECT_EQ(bar->Panels()->Items(0)->Width(), 500);
  EXPECT_EQ(bar->Panels()->Items(0)->Alignment(), taLeftJustify);
  EXPECT_EQ(bar->Panels()->Items(1)->Alignment(), taRightJustify);
  // Outside a transfer the second panel begins at 500 pixels, beyond the narrow bar.
  EXPECT_EQ(bar->Panels()->Items(1)->Rect().Left, 500);
  EXPECT_LT(bar->Width(), 500);
  EXPECT_EQ(form->imgConnection->Width(), 16);
  EXPECT_EQ(form->imgConnection->Align(), alRight);
  // The lamp is 16 pixels wide and must end exactly at the panel's right edge.
  EXPECT_EQ(form->imgConnection->Left() + 16, form->pnlStatus->ClientWidth());
  EXPECT_EQ(form->imgConnection->Picture()->Width(), 16) << "the red lamp";
}

TEST(PravexLayout, FooterAndHeaderKeepTheirRightEdges) {
  auto form = MakeForm();
  TPanel* footer = form->pnlFooter;
  // Designed in a 442-pixel footer; anchored right, they follow its right edge, except for the
  // 3 pixels by which the set-up's fit grows the form: they hold their place during the fit.
  constexpr int fit = 3;
  // In the designed footer of 442 pixels the button runs from 442 - 82 = 360 to 442 - 7 = 435.
  // After the fit the footer has 445 pixels, and 445 - 82 - 3 is 360 again.
  EXPECT_EQ(form->btnUpdate->BoundsRect(),
            (TRect{footer->Width() - 82 - fit, 8, footer->Width() - 7 - fit, 33}));
  // The two buttons share one place, so they are meant to be shown in turn. After the set-up the
  // Cancel button is the hidden one.
  EXPECT_EQ(form->btnCancel->BoundsRect(), form->btnUpdate->BoundsRect());
  EXPECT_TRUE(form->btnUpdate->Default());
  EXPECT_TRUE(form->btnCancel->Default());
  EXPECT_EQ(form->btnUpdate->Caption(), "Update");
  EXPECT_EQ(form->btnCancel->Caption(), "Cancel");
  EXPECT_EQ(form->imgPravex->Left(), footer->Width() - 91 - fit);
  EXPECT_EQ(form->imgPravex->Picture()->Width(), 120);
  EXPECT_EQ(form->imgPravex->Picture()->Height(), 24);
  EXPECT_EQ(form->imgQNL->Picture()->Width(), 80);
  EXPECT_EQ(form->imgQNL->Picture()->Height(), 43);
  // The label is as wide as the footer less 96 and 89 pixels, which is 257 at the designed width.
  // Like the buttons, it does not take in the 3 pixels of the fit.
  EXPECT_EQ(form->lblStatus->Width(), footer->Width() - 96 - 89 - fit);
  // The logo is measured against the header's right edge, but the same 3 pixels apply because both
  // bands are equally wide.
  EXPECT_EQ(form->imgCompanyLogo->Left(), form->pnlHeader->Width() - 104 - fit);
  EXPECT_TRUE(form->imgCompanyLogo->Stretch());
  EXPECT_TRUE(form->imgCompanyLogo->Proportional());

  // The expected text is read from the module itself, so a new version number needs no change
  // here.
  EXPECT_EQ(form->lblVersion->Caption(),
            GetVersionInfoValue(GetModuleFileName(), viFileVersion));
  EXPECT_EQ(form->tiInit->Interval(), 1000);
  // The interval is set, but the timer stays off after the set-up, so a form made for a test does
  // not start by itself.
  EXPECT_FALSE(form->tiInit->Enabled());
  // Asserted because the next lines read both menu items by index.
  ASSERT_EQ(form->pmPages->Count(), 2);
  EXPECT_EQ(form->pmPages->Items(0)->Caption(), "Log");
  EXPECT_EQ(form->pmPages->Items(1)->Caption(), "Manual");
  EXPECT_FALSE(form->miManual->Checked());
  EXPECT_EQ(form->ilConnection->Count(), 2);
  EXPECT_EQ(form->ilProductSmall->Count(), 2);
}

}  // namespace
