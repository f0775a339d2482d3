// Tests of Application: the message pump behind the platform hook and the message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "UiTestSupport.h"
#include "platform/system/MessagePump.h"

namespace {

TEST(Application, ThePlatformHookRunsWaitingMessages) {
  Application->Initialize();
  int posted = 0;
  QTimer::singleShot(0, [&] { ++posted; });
  auto* doomed = new QObject;
  bool deleted = false;
  QObject::connect(doomed, &QObject::destroyed, [&] { deleted = true; });
  doomed->deleteLater();
  ::ProcessMessages();
  EXPECT_EQ(posted, 1);
  // A deferred deletion waits for the loop that asked for it: pumping from inside long work must
  // not free an object whose owner may still be on the stack.
  EXPECT_FALSE(deleted);
  ::ProcessMessages();
  EXPECT_EQ(posted, 1);
  delete doomed;
  EXPECT_TRUE(deleted);
}

TEST(Application, PumpingRunsHandlersInsideLongWork) {
  // A click that waits in the queue runs while the long work pumps, as Cancel does in a phase.
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  bool cancelled = false;
  button->OnClick = [&](TObject*) { cancelled = true; };
  form.Show();
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(button->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  });
  int slices = 0;
  while (!cancelled && slices < 1000) {
    ++slices;
    ::ProcessMessages();
  }
  EXPECT_TRUE(cancelled);
}

TEST(Application, MessageBoxesGoThroughTheReplaceableService) {
  TForm form(nullptr);
  ScopedMessageBoxes boxes({IDYES, IDNO});
  EXPECT_EQ(Application->MessageBox("Cancel processing?", "Cancel?",
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, &form),
            IDYES);
  EXPECT_EQ(Application->MessageBox("Cancel processing?", "Cancel?", MB_YESNO), IDNO);
  EXPECT_EQ(Application->MessageBox("Error text", "Error", MB_OK | MB_ICONWARNING), IDOK);
  ASSERT_EQ(boxes.Requests().size(), 3u);
  EXPECT_EQ(boxes.Requests()[0].Text, "Cancel processing?");
  EXPECT_EQ(boxes.Requests()[0].Caption, "Cancel?");
  EXPECT_EQ(boxes.Requests()[0].Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(boxes.Requests()[0].Owner, &form);
  EXPECT_EQ(boxes.Requests()[2].Owner, nullptr);
}

TEST(Application, WithoutAServiceTheToolkitBoxAsks) {
  Application->Initialize();
  QString shownText;
  QString shownTitle;
  bool noIsDefault = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Answers the modal box as a user would, once it is up.
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, answer);
      return;
    }
    shownText = box->text();
    shownTitle = box->windowTitle();
    icon = box->icon();
    noIsDefault = static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
    box->button(QMessageBox::No)->click();
  };
  QTimer::singleShot(0, answer);
  EXPECT_EQ(Application->MessageBox("Cancel processing?", "Cancel?",
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            IDNO);
  EXPECT_EQ(shownText, "Cancel processing?");
  EXPECT_EQ(shownTitle, "Cancel?");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_TRUE(noIsDefault);
}

TEST(Application, ReplacingTheServiceReturnsThePreviousOne) {
  MessageBoxService first = [](const MessageBoxRequest&) { return IDCANCEL; };
  const MessageBoxService original = Application->SetMessageBoxService(first);
  EXPECT_EQ(Application->MessageBox("x", "y", MB_OKCANCEL), IDCANCEL);
  const MessageBoxService replaced = Application->SetMessageBoxService(original);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced({}), IDCANCEL);
}

}  // namespace
