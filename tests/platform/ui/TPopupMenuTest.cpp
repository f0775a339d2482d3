// Tests of the popup menu: opened at a screen point, items with check marks and clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "UiTestSupport.h"

namespace {

// Opens popup menus and checks that choosing an item reaches its OnClick, whether the choice comes
// through the item's QAction or through Click(). The control layer and the QMenu beneath must
// agree on position, order, texts and check marks. An exception thrown in a handler must end up in
// the application's error handler.
TEST(TPopupMenu, OpensAtTheScreenPointAndAChosenItemRunsItsHandler) {
  TForm form(nullptr);
  auto* menu = new TPopupMenu(&form);
  auto* log = new TMenuItem(&form);
  log->SetCaption("Log");
  auto* manual = new TMenuItem(&form);
  manual->SetCaption("Manual");
  menu->Add(log);
  menu->Add(manual);
  std::vector<TObject*> clicked;
  log->OnClick = [&](TObject* sender) { clicked.push_back(sender); };
  manual->OnClick = [&](TObject* sender) {
    clicked.push_back(sender);
    manual->SetChecked(!manual->Checked());
  };
  ASSERT_EQ(menu->Count(), 2);
  EXPECT_EQ(menu->Items(1), manual);
  EXPECT_FALSE(manual->Checked());

  // Moving the form away from the screen origin makes client and screen coordinates differ, so a
  // missing conversion would be noticed.
  form.SetBounds(100, 100, 300, 200);
  form.Show();
  const TPoint point = form.ClientToScreen({40, 30});
  menu->Popup(point.X, point.Y);
  ASSERT_TRUE(menu->Menu()->isVisible());
  EXPECT_EQ(menu->Menu()->pos(), QPoint(point.X, point.Y));
  ASSERT_EQ(menu->Menu()->actions().size(), 2);
  EXPECT_EQ(menu->Menu()->actions()[0]->text(), "Log");
  // Triggering the action stands for the user's choice. Its handler checks the item, and the later
  // Click() unchecks it again.
  menu->Menu()->actions()[1]->trigger();
  EXPECT_TRUE(manual->Checked());
  EXPECT_TRUE(manual->Action()->isChecked());
  menu->Menu()->close();
  manual->Click();
  EXPECT_FALSE(manual->Checked());
  EXPECT_FALSE(manual->Action()->isChecked());
  log->Click();
  EXPECT_EQ(clicked, (std::vector<TObject*>{manual, manual, log}));
}

TEST(TPopupMenu, AnErrorInAnItemHandlerGoesToTheApplicationHandler) {
  ScopedErrorRecorder recorder;
  TPopupMenu menu(nullptr);
  TMenuItem item(nullptr);
  menu.Add(&item);
  item.OnClick = [](TObject*) { throw Exception("menu failed"); };
  item.Action()->trigger();
  ASSERT_EQ(recorder.Errors().size(), 1u);
  // The recorded sender is the item whose handler threw, not the menu.
  EXPECT_EQ(recorder.Errors()[0].Sender, &item);
  menu.Remove(&item);
  EXPECT_EQ(menu.Count(), 0);
}

}  // namespace
