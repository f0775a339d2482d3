// Tests of the list view: columns, items, selection, hit tests, tips and row colours.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "platform/ui/UiQt.h"

namespace {

// Drives a report-style list view through its own methods and checks the result there and in the
// QTreeWidget under it. Before a test runs, the fixture builds a form with a list of three columns
// and one small image, and AddRow appends the rows that the test needs. Tests that look at
// positions or pixels show the form first and then read DisplayRect. Those rectangles count from
// the top of the whole control, headers included, so mouse and tip events must be mapped to the
// tree's viewport before they are sent.
class ListViewTest : public testing::Test {
protected:
  void SetUp() override {
    FForm.SetBounds(0, 0, 460, 200);
    FList = new TListView(&FForm);
    FList->SetParent(&FForm);
    FList->SetAlign(alClient);
    FList->SetViewStyle(vsReport);
    FList->SetRowSelect(true);
    FList->SetReadOnly(true);
    FList->SetHideSelection(false);
    FList->SetBorderStyle(bsNone);
    // The columns span 0 to 180, 180 to 290 and 290 to 422, which fits the form's width of 460.
    // The hit test at x = 300 relies on this to land in the third column.
    for (auto [caption, width] : {std::pair{"Product", 180}, std::pair{"Status", 110},
                                  std::pair{"Progress", 132}}) {
      TListColumn* column = FList->Columns()->Add();
      column->SetCaption(caption);
      column->SetWidth(width);
    }
    FImages = new TImageList(&FForm);
    TBitmap blue(16, 16);
    // The image is solid blue so that a rendered row can be searched for its icon by colour.
    blue.FillRect({0, 0, 16, 16}, clBlue);
    FImages->Add(blue, nullptr);
    FList->SetSmallImages(FImages);
  }

  TListItem* AddRow(const std::string& caption, int indent = 0) {
    TListItem* item = FList->Items()->Add();
    item->SetCaption(caption);
    item->SetIndent(indent);
    item->SetImageIndex(0);
    // Two empty sub-items give the second and third columns an entry that tests can replace with
    // SetStrings(0, ...) and SetStrings(1, ...).
    item->SubItems()->Add("");
    item->SubItems()->Add("");
    return item;
  }

  // The cast is unchecked, so it holds only while the list view's widget is a QTreeWidget.
  QTreeWidget* Tree() { return static_cast<QTreeWidget*>(FList->Widget()); }

  TForm FForm{nullptr};
  TListView* FList = nullptr;
  TImageList* FImages = nullptr;
};

TEST_F(ListViewTest, ReportColumnsHaveTheirCaptionsAndWidths) {
  ASSERT_EQ(FList->Columns()->Count(), 3);
  EXPECT_EQ(FList->Columns()->Items(2)->Caption(), "Progress");
  EXPECT_EQ(Tree()->columnCount(), 3);
  EXPECT_EQ(Tree()->headerItem()->text(1), "Status");
  EXPECT_EQ(Tree()->columnWidth(0), 180);
  EXPECT_EQ(Tree()->columnWidth(2), 132);
  // The sum gives 132, the width the column already has, so setting it again must change nothing.
  FList->Columns()->Items(2)->SetWidth(136 - 2 * 2);
  EXPECT_EQ(Tree()->columnWidth(2), 132);
  EXPECT_FALSE(Tree()->isHeaderHidden());
  FList->SetShowColumnHeaders(false);
  EXPECT_TRUE(Tree()->isHeaderHidden());
}

TEST_F(ListViewTest, ItemsCarryCaptionSubItemsImageIndentAndData) {
  int job = 0;
  TListItem* parent = AddRow("Suite");
  TListItem* child = AddRow("Part", 1);
  child->SetData(&job);
  child->SubItems()->SetStrings(0, "Update Available");
  child->SubItems()->SetStrings(1, "Queued (5    KB)");
  child->SetImageIndex(1);  // no such image: no icon
  ASSERT_EQ(FList->Items()->Count(), 2);
  EXPECT_EQ(FList->Items()->Item(1), child);
  EXPECT_EQ(child->Index(), 1);
  EXPECT_EQ(child->Data(), &job);
  EXPECT_EQ(parent->Data(), nullptr);
  EXPECT_EQ(child->Indent(), 1);
  // The item keeps the index it was given although the list holds image 0 alone; the missing image
  // shows up as a null icon in the tree.
  EXPECT_EQ(child->ImageIndex(), 1);
  EXPECT_EQ(child->SubItems()->Strings(0), "Update Available");
  // The indented row is found at the top level of the tree: an indent shifts a row and does not
  // make it a child of the row above.
  QTreeWidgetItem* row = Tree()->topLevelItem(1);
  EXPECT_EQ(row->text(0), "Part");
  EXPECT_EQ(row->text(1), "Update Available");
  EXPECT_EQ(row->text(2), "Queued (5    KB)");
  EXPECT_TRUE(row->icon(0).isNull());
  EXPECT_FALSE(Tree()->topLevelItem(0)->icon(0).isNull());

  // Deleting the first row moves the other up from index 1 to 0. The indented row is not deleted
  // with the row above it.
  parent->Delete();
  EXPECT_EQ(FList->Items()->Count(), 1);
  EXPECT_EQ(child->Index(), 0);
  EXPECT_EQ(Tree()->topLevelItemCount(), 1);
  FList->Items()->Clear();
  EXPECT_EQ(FList->Items()->Count(), 0);
  EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(ListViewTest, IndentMovesTheRowsImageByImageWidths) {
  AddRow("Top");
  AddRow("Grandchild", 2);
  FForm.Show();
  const QImage image = RenderControl(FList);
  // Scans the middle line of a row from the left and returns the x of the first pure blue pixel,
  // or -1 when the row has none.
  const auto firstBlue = [&](const TListItem* item) {
    const TRect rect = item->DisplayRect();
    const int y = (rect.Top + rect.Bottom) / 2;
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == QColor(0, 0, 255)) return x;
    }
    return -1;
  };
  const int top = firstBlue(FList->Items()->Item(0));
  ASSERT_GE(top, 0);
  // An indent of 2 with images 16 pixels wide puts the icon 32 pixels further right than in the
  // unindented row.
  EXPECT_EQ(firstBlue(FList->Items()->Item(1)), top + 2 * 16);
}

TEST_F(ListViewTest, SelectionAndFocusAreSingleRows) {
  TListItem* first = AddRow("A");
  TListItem* second = AddRow("B");
  EXPECT_EQ(FList->Selected(), nullptr);
  first->SetSelected(true);
  // Selecting the second row must take the selection away from the first.
  second->SetSelected(true);
  EXPECT_FALSE(first->Selected());
  EXPECT_EQ(FList->Selected(), second);
  FList->ClearSelection();
  EXPECT_EQ(FList->Selected(), nullptr);
  FList->SetItemFocused(first);
  EXPECT_TRUE(first->Focused());
  EXPECT_EQ(FList->ItemFocused(), first);
  EXPECT_EQ(FList->Selected(), nullptr);  // focusing does not select
  first->SetFocused(false);
  EXPECT_EQ(FList->ItemFocused(), nullptr);
}

TEST_F(ListViewTest, ItemAtAPointFindsTheRowAndNothingBelowOrInTheHeader) {
  TListItem* first = AddRow("A");
  TListItem* second = AddRow("B");
  FForm.Show();
  const TRect rect = second->DisplayRect();
  EXPECT_GT(rect.Top, first->DisplayRect().Top);
  // Five pixels in and halfway down is well inside the row, clear of its edges.
  EXPECT_EQ(FList->GetItemAt(rect.Left + 5, (rect.Top + rect.Bottom) / 2), second);
  EXPECT_EQ(FList->GetItemAt(300, (rect.Top + rect.Bottom) / 2), second);  // whole row
  // The second row is the last one, so 40 pixels below it is empty list area.
  EXPECT_EQ(FList->GetItemAt(5, rect.Bottom + 40), nullptr);
  EXPECT_EQ(FList->GetItemAt(5, 2), nullptr);  // the column headers
  // A press reports the place in the same coordinates.
  TListItem* pressed = nullptr;
  FList->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    pressed = FList->GetItemAt(x, y);
  };
  // QTest takes viewport coordinates, which start below the headers, while the rectangle counts
  // from the top of the tree. With headers 20 pixels high, for example, y = 50 in the tree is y =
  // 30 in the viewport.
  const QPoint inViewport = Tree()->viewport()->mapFrom(
      Tree(), QPoint(rect.Left + 5, (rect.Top + rect.Bottom) / 2));
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, inViewport);
  EXPECT_EQ(pressed, second);
}

TEST_F(ListViewTest, MakeVisibleScrollsTheRowIntoView) {
  // Sixty rows are far more than a form 200 pixels high can show, so the last one starts out below
  // the visible area.
  for (int index = 0; index < 60; ++index) AddRow("Row " + std::to_string(index));
  FForm.Show();
  TListItem* last = FList->Items()->Item(59);
  EXPECT_GT(last->DisplayRect().Top, FList->ClientHeight());
  last->MakeVisible(false);
  EXPECT_LE(last->DisplayRect().Bottom, FList->ClientHeight());
  // DisplayRect is read again because scrolling has moved the row; the hit test must agree with
  // the new position.
  EXPECT_EQ(FList->GetItemAt(5, (last->DisplayRect().Top + last->DisplayRect().Bottom) / 2),
            last);
}

TEST_F(ListViewTest, SpaceBarReachesTheKeyHandlerWithTheFocusedRow) {
  AddRow("A");
  TListItem* second = AddRow("B");
  std::vector<TListItem*> toggled;
  FList->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    if (key == VK_SPACE) toggled.push_back(FList->ItemFocused());
  };
  // The order matters: the window must be active before the list can take the keyboard focus, and
  // the row is focused last so that the handler finds it.
  ASSERT_TRUE(ShowActive(FForm));
  FList->SetFocus();
  second->SetFocused(true);
  QTest::keyClick(Tree(), Qt::Key_Space);
  // One key press must give exactly one call, so a handler that toggles something does not toggle
  // it back.
  ASSERT_EQ(toggled.size(), 1u);
  EXPECT_EQ(toggled[0], second);
}

TEST_F(ListViewTest, InfoTipStartsWithTheCaptionAndAnEmptyTipShowsNothing) {
  TListItem* current = AddRow("Alpha");
  current->SubItems()->SetStrings(0, "Current");
  TListItem* validating = AddRow("Beta");
  validating->SubItems()->SetStrings(0, "Validating...");
  std::vector<std::string> arrived;
  FList->OnInfoTip = [&](TObject* sender, TListItem* item, std::string& tip) {
    EXPECT_EQ(sender, FList);
    arrived.push_back(tip);
    // The tip arrives holding the caption, so the first row's "Alpha" becomes "Alpha is
    // up-to-date." The other row clears the text, which suppresses the tip.
    tip = item->SubItems()->Strings(0) == "Current" ? tip + " is up-to-date." : "";
  };
  FForm.Show();
  const auto hover = [&](TListItem* item) {
    // The toolkit hides a tip after a short delay; each hover starts without one.
    QToolTip::hideText();
    // Waits up to 200 * 10 ms, about two seconds, for the old tip to go; otherwise its text could
    // be taken for the result of this hover.
    for (int wait = 0; wait < 200 && QToolTip::isVisible(); ++wait) QTest::qWait(10);
    const TRect rect = item->DisplayRect();
    const QPoint point = Tree()->viewport()->mapFrom(
        Tree(), QPoint(rect.Left + 5, (rect.Top + rect.Bottom) / 2));
    QHelpEvent event(QEvent::ToolTip, point, Tree()->viewport()->mapToGlobal(point));
    // sendEvent delivers the event before it returns, so the tip can be read straight away.
    QApplication::sendEvent(Tree()->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  EXPECT_EQ(hover(current), "");  // hints are off
  // With hints off the handler is not even called, which is why the list checked at the end has
  // two entries for three hovers.
  EXPECT_TRUE(arrived.empty());
  FList->SetShowHint(true);
  EXPECT_EQ(hover(current), "Alpha is up-to-date.");
  EXPECT_EQ(hover(validating), "");
  EXPECT_EQ(arrived, (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(ListViewTest, CustomDrawSetsTheFontColourOfEachRow) {
  FList->SetColor(RGB(238, 238, 238));
  FList->Font()->SetHeight(16);
  TListItem* good = AddRow("WWWWWWWW");
  int failed = 1;
  TListItem* bad = AddRow("WWWWWWWW");
  // The pointer serves as a flag: the draw handler tests whether it is null and does not read the
  // integer behind it.
  bad->SetData(&failed);
  std::vector<TListItem*> drawn;
  FList->OnCustomDrawItem = [&](TListView* sender, TListItem* item, TCustomDrawState,
                                bool& defaultDraw) {
    EXPECT_TRUE(defaultDraw);
    drawn.push_back(item);
    // Both branches set a colour, so no row depends on what the previous row left in the font.
    sender->Canvas()->Font()->SetColor(item->Data() ? clRed : clWindowText);
  };
  FForm.Show();
  const QImage image = RenderControl(FList);
  const auto redPixels = [&](const TListItem* item) {
    const TRect rect = item->DisplayRect();
    int count = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
      for (int x = rect.Left; x < rect.Left + 180; ++x) {
        const QColor color = image.pixelColor(x, y);
        // The limits count strongly red pixels and skip the pale ones that smoothed letter edges
        // leave on the light background.
        if (color.red() > 200 && color.green() < 60 && color.blue() < 60) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(redPixels(bad), 10);
  EXPECT_EQ(redPixels(good), 0);
  // Searching the list, instead of comparing it whole, allows for a row being drawn more than once
  // or in another order.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), good), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), bad), drawn.end());
}

}  // namespace
