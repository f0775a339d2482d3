// Tests of controls: ownership, alignment, anchors and the own visible flag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "platform/ui/UI.h"

namespace {

// Builds small forms, changes one property at a time and compares the bounds, flags, fonts or
// colours that the controls then report. Components take the form as owner, which settles their
// lifetime, and get a parent by SetParent, which settles layout and what they inherit, so a
// control can have one object as owner and another as parent. The layout tests read bounds
// straight after a setter, so alignment and anchoring have to be finished when the setter returns.
// Where the form is a local variable, it destroys the components created with new at the end of
// the test.
TEST(TComponent, OwnerListsComponentsInCreationOrderAndDestroysThem) {
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  auto* timer = new TTimer(form);
  auto* label = new TLabel(form);
  label->SetParent(panel);
  panel->SetParent(form);
  ASSERT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->Components(0), panel);
  EXPECT_EQ(form->Components(1), timer);
  EXPECT_EQ(form->Components(2), label);
  delete timer;
  EXPECT_EQ(form->ComponentCount(), 2);
  delete form;  // the panel destroys the label, the form what is left
}

// Top and bottom take the full width first, left and right share the height that remains, and the
// client gets the rest. With 400 x 300, the bands of 50 and 40 leave 50 to 260, and the sides of
// 20 and 30 leave 20 to 370.
TEST(TWinControl, AlignsInFrameworkOrder) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* top = new TPanel(&form);
  auto* bottom = new TPanel(&form);
  auto* left = new TPanel(&form);
  auto* right = new TPanel(&form);
  auto* client = new TPanel(&form);
  // Created in an order that differs from the layout order on purpose.
  for (auto [panel, align, width, height] :
       {std::tuple{client, alClient, 10, 10}, std::tuple{right, alRight, 30, 10},
        std::tuple{left, alLeft, 20, 10}, std::tuple{bottom, alBottom, 10, 40},
        std::tuple{top, alTop, 10, 50}}) {
    // Only one dimension of each size survives alignment: the height for top and bottom, the width
    // for left and right. The 10s are placeholders that the layout replaces.
    panel->SetBounds(0, 0, width, height);
    panel->SetParent(&form);
    panel->SetAlign(align);
  }
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 50}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 260, 400, 300}));
  EXPECT_EQ(left->BoundsRect(), (TRect{0, 50, 20, 260}));
  EXPECT_EQ(right->BoundsRect(), (TRect{370, 50, 400, 260}));
  EXPECT_EQ(client->BoundsRect(), (TRect{20, 50, 370, 260}));

  // Growing one way and shrinking the other shows that the edges are worked out anew: the bottom
  // band starts at 200 - 40 = 160 and the client ends at 500 - 30 = 470.
  form.SetBounds(0, 0, 500, 200);
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 160, 500, 200}));
  EXPECT_EQ(client->BoundsRect(), (TRect{20, 50, 470, 160}));
}

}  // namespace

namespace {

// Expected holds edges (left, top, right, bottom), while SetBounds takes a position and a size, so
// SetBounds(10, 20, 30, 40) reads back as {10, 20, 40, 60}.
struct AnchorCase {
  const char* Name;
  TAnchors Anchors;
  TRect Expected;  // after the parent grows by 100 x 50 from 300 x 200
};

// An anchored edge keeps its distance to the same edge of the parent. With akRight alone the panel
// moves by 100, from 10 to 110; with akLeft as well its left edge stays and the right one goes
// from 40 to 140. Without anchors it stays where it is.
TEST(TWinControl, AnchoredControlsFollowTheParentEdges) {
  const AnchorCase cases[] = {
      {"left top stays", {akLeft, akTop}, {10, 20, 40, 60}},
      {"right moves", {akTop, akRight}, {110, 20, 140, 60}},
      {"left and right stretch", {akLeft, akTop, akRight}, {10, 20, 140, 60}},
      {"bottom moves", {akLeft, akBottom}, {10, 70, 40, 110}},
      {"all four stretch both ways", {akLeft, akTop, akRight, akBottom}, {10, 20, 140, 110}},
      {"none stays", {}, {10, 20, 40, 60}},
  };
  for (const AnchorCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 30, 40);
    panel->SetAnchors(test.Anchors);
    form.SetBounds(0, 0, 400, 250);
    EXPECT_EQ(panel->BoundsRect(), test.Expected);
    // Going back to the first size must restore the first bounds exactly, so resizing may not
    // build up an error.
    form.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(panel->BoundsRect(), (TRect{10, 20, 40, 60}));
  }
}

// An anchor distance counts from the moment the anchor is set, not from the first layout. The
// button's right edge is at 275, first 25 away from the form's edge at 300.
TEST(TWinControl, ControlReleasedFromItsRightAnchorStaysWhileTheParentGrows) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(200, 10, 75, 25);
  button->SetAnchors({akRight, akBottom});
  button->SetAnchors({akBottom});  // released, as fitting a form to its contents does
  form.SetWidth(400);
  // Anchoring again at width 400 takes the present distance, 400 - 275 = 125, and must not move
  // the button. At width 450 the left edge is then 450 - 125 - 75 = 250; the old distance of 25
  // would give 350.
  button->SetAnchors({akRight, akBottom});
  EXPECT_EQ(button->Left(), 200);
  form.SetWidth(450);
  EXPECT_EQ(button->Left(), 250);
}

TEST(TWinControl, BorderWidthAndBevelsInsetAlignedControls) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* frame = new TPanel(&form);
  frame->SetParent(&form);
  frame->SetAlign(alClient);
  // Without the bevel the first expectation measures the border width alone: 2 off each side. The
  // raised bevel later adds 1 more per side, which makes 3.
  frame->SetBevelOuter(bvNone);
  frame->SetBorderWidth(2);
  auto* inner = new TPanel(&form);
  inner->SetParent(frame);
  inner->SetAlign(alClient);
  EXPECT_EQ(inner->BoundsRect(), (TRect{2, 2, 198, 98}));
  frame->SetBevelOuter(bvRaised);
  EXPECT_EQ(inner->BoundsRect(), (TRect{3, 3, 197, 97}));
  // The client area itself is the whole panel.
  EXPECT_EQ(frame->ClientWidth(), 200);
}

// Among bottom-aligned controls the lowest one takes the edge first and the others stack upwards
// by their Top.
TEST(TWinControl, BottomAlignedControlsStackByPositionAndHiddenOnesTakeNoSpace) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 300);
  auto* line = new TBevel(&form);
  auto* footer = new TPanel(&form);
  auto* status = new TPanel(&form);
  // Alignment is held back until all three controls have their positions. Otherwise each SetAlign
  // would move its control at once, and the stacking order would follow the calls and not the
  // given tops.
  form.DisableAlign();
  for (auto [control, top, height] : {std::tuple<TControl*, int, int>{line, 220, 2},
                                      std::tuple<TControl*, int, int>{footer, 222, 58},
                                      std::tuple<TControl*, int, int>{status, 280, 20}}) {
    control->SetParent(&form);
    control->SetBounds(0, top, 200, height);
    control->SetAlign(alBottom);
  }
  form.EnableAlign();
  EXPECT_EQ(status->Top(), 280);
  EXPECT_EQ(footer->Top(), 222);
  EXPECT_EQ(line->Top(), 220);
  // Hiding must trigger a new layout by itself: the line drops onto the status panel, 280 - 2 =
  // 278.
  footer->Hide();
  EXPECT_EQ(line->Top(), 278);
}

TEST(TWinControl, ControlAlignedLaterGoesInsideTheOnesAlreadyAligned) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 300);
  auto* header = new TPanel(&form);
  auto* line = new TBevel(&form);
  for (auto [control, height] :
       {std::pair<TControl*, int>{header, 68}, std::pair<TControl*, int>{line, 2}}) {
    control->SetParent(&form);
    // Both controls start at 100. The header has already moved to 0 when the line is aligned, so
    // the line counts as the lower one and lands at 68, under the header.
    control->SetBounds(0, 100, 200, height);
    control->SetAlign(alTop);
  }
  EXPECT_EQ(header->Top(), 0);
  EXPECT_EQ(line->Top(), 68);
}

// Visible is the control's own flag, while Showing also depends on the parents. Hiding the panel
// changes only the second for the label.
TEST(TControl, OwnVisibleFlagHoldsWhileTheParentIsHidden) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  form.Show();
  EXPECT_TRUE(label->Showing());
  panel->Hide();
  EXPECT_TRUE(label->Visible());
  EXPECT_FALSE(label->Showing());
  // Hiding the label under a hidden panel changes nothing on screen, but the flag must be kept, or
  // showing the panel would bring the label back.
  label->Hide();
  panel->Show();
  EXPECT_FALSE(label->Visible());
  EXPECT_FALSE(label->Showing());
}

TEST(TControl, ChildFollowsTheParentFontUntilItsOwnIsChanged) {
  TForm form(nullptr);
  form.Font()->SetName("Arial");
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  EXPECT_EQ(label->Font()->Name(), "Arial");
  form.Font()->SetHeight(21);
  EXPECT_EQ(label->Font()->Height(), 21);
  // Changing one attribute cuts the link for the whole font: the label keeps the height of 21 it
  // had at that moment, while the panel still follows the form to 9.
  label->Font()->SetStyle({fsBold});
  EXPECT_FALSE(label->ParentFont());
  form.Font()->SetHeight(9);
  EXPECT_EQ(label->Font()->Height(), 21);
  EXPECT_EQ(panel->Font()->Height(), 9);
}

TEST(TControl, ChildWithParentColorTakesTheParentColour) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  panel->SetColor(RGB(255, 255, 232));
  EXPECT_EQ(label->Color(), RGB(255, 255, 232));
  // Setting a colour of its own ends the following, so the panel's later change to red must not
  // reach the label.
  label->SetColor(clWhite);
  panel->SetColor(clRed);
  EXPECT_EQ(label->Color(), clWhite);
}

// Panels and status bars have the button-face colour of their own, as the standard components
// do; other controls take their parent's.
TEST(TControl, PanelAndStatusBarStartWithTheButtonFace) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 120, 80);
  form.SetColor(RGB(136, 136, 136));
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBevelOuter(bvNone);
  panel->SetBounds(0, 0, 60, 40);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  bar->SetBounds(0, 40, 120, 40);
  // The label is the counterexample: it has no colour of its own and takes the form's grey.
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  EXPECT_EQ(panel->Color(), clBtnFace);
  EXPECT_FALSE(panel->ParentColor());
  EXPECT_EQ(bar->Color(), clBtnFace);
  EXPECT_FALSE(bar->ParentColor());
  EXPECT_EQ(label->Color(), RGB(136, 136, 136));
  const std::string path = testing::TempDir() + "button-face-panel.png";
  ASSERT_TRUE(form.SaveScreenshot(path));
  TBitmap bitmap;
  bitmap.LoadFromFile(path);
  // The screenshot checks what is painted, not just the property. (30, 20) is the middle of the
  // panel; (90, 20) lies to its right and above the bar, on the bare form. clBtnFace names a
  // system colour, so it is resolved to RGB before it is compared with a pixel.
  EXPECT_EQ(bitmap.Pixel(30, 20), ColorToRGB(clBtnFace));
  EXPECT_EQ(bitmap.Pixel(90, 20), RGB(136, 136, 136));
}

// The font colour holds for the enabled states; a disabled control keeps the platform's
// disabled text colour.
TEST(TControl, DisabledTextKeepsThePlatformsDisabledColour) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->Font()->SetColor(RGB(0, 0, 128));
  button->SetEnabled(false);
  const QPalette palette = button->Widget()->palette();
  // The application's palette for this widget serves as the reference, so the test holds under any
  // style or theme.
  const QPalette platform = QApplication::palette(button->Widget());
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    EXPECT_EQ(palette.color(QPalette::Active, role), QColor(0, 0, 128)) << role;
    EXPECT_EQ(palette.color(QPalette::Inactive, role), QColor(0, 0, 128)) << role;
    EXPECT_EQ(palette.color(QPalette::Disabled, role), platform.color(QPalette::Disabled, role))
        << role;
  }
}

}  // namespace
