// Tests of FitToContents: own visible flags, own coordinates, right anchors, non-controls.
#include <gtest/gtest.h>

#include "control/FitToContents.h"
#include "platform/ui/UI.h"

namespace {

// Builds small forms in memory, runs FitToContents on them and compares the client size with the
// furthest right and bottom edges that should count, plus 3. The first test mixes controls that
// count with ones that do not; the second leaves nothing to count.
TEST(FitToContents, CountsOwnVisibleFlagsAndKeepsRightAnchors) {
  Application->Initialize();
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* hidden = new TPanel(&form);
  hidden->SetParent(&form);
  hidden->SetBounds(10, 10, 100, 50);
  hidden->SetVisible(false);
  // Its child counts by its own flag and its own coordinates, although the panel is hidden.
  auto* deep = new TLabel(&form);
  deep->SetParent(hidden);
  deep->SetAutoSize(false);
  // Bottom edge 200 + 20 = 220, plus 3, gives the expected height 223. Adding the panel's top of
  // 10 would give 233.
  deep->SetBounds(5, 200, 40, 20);
  auto* anchored = new TButton(&form);
  anchored->SetParent(&form);
  // Right edge 300 + 75 = 375, plus 3, gives the expected width 378.
  anchored->SetBounds(300, 5, 75, 25);
  anchored->SetAnchors({akTop, akRight});
  auto* ignored = new TLabel(&form);
  ignored->SetParent(&form);
  ignored->SetAutoSize(false);
  // Counting this hidden label would push both sizes past 900.
  ignored->SetBounds(0, 0, 900, 900);
  ignored->SetVisible(false);
  new TTimer(&form);

  FitToContents(&form);
  EXPECT_EQ(form.ClientHeight(), 223);
  EXPECT_EQ(form.ClientWidth(), 378);
  EXPECT_EQ(anchored->Left(), 300) << "the resize does not move it";
  EXPECT_TRUE(anchored->Anchors().Contains(akRight));
  form.SetWidth(form.Width() + 50);
  EXPECT_EQ(anchored->Left(), 350) << "its right anchor works again";
}

TEST(FitToContents, NothingVisibleLeavesThreeByThree) {
  Application->Initialize();
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 10, 100, 50);
  panel->SetVisible(false);
  FitToContents(&form);
  EXPECT_EQ(form.ClientWidth(), 3);
  EXPECT_EQ(form.ClientHeight(), 3);
}

}  // namespace
