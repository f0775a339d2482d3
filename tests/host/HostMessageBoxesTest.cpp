// This file tests HostMessageBoxes against the UI layer's real boxes, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>

#include "host/HostMessageBoxes.h"
#include "platform/ui/TApplication.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HostMessageBoxes, OnceTheCloseIsDueAnswersYesToTheCancelQuestionAndOkToTheErrorBox) {
  Application->Initialize();
  HostMessageBoxes boxes;
  testing::internal::CaptureStderr();
  // The question is open when the close falls due: its default No must not be the answer.
  QTimer::singleShot(100, [&] { boxes.AnswerFromNowOn(); });
  const int question = Application->MessageBox("Cancel processing?", "Cancel?",
                                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // A box that opens after the close fell due is answered as soon as it runs.
  const int error = Application->MessageBox("line one\r\nline two", "Error", MB_OK | MB_ICONWARNING);
  const std::string printed = testing::internal::GetCapturedStderr();

  EXPECT_EQ(question, IDYES);
  EXPECT_EQ(error, IDOK);
  EXPECT_TRUE(Contains(printed, "pravex-host: box \"Cancel?\": Cancel processing?\n")) << printed;
  EXPECT_TRUE(Contains(printed, "pravex-host: box \"Cancel?\" answered Yes\n")) << printed;
  EXPECT_TRUE(Contains(printed, "pravex-host: box \"Error\": line one line two\n")) << printed;
  EXPECT_TRUE(Contains(printed, "pravex-host: box \"Error\" answered OK\n")) << printed;
}

TEST(HostMessageBoxes, PrintsABoxOnOneLineButDoesNotAnswerBeforeTheCloseIsDue) {
  Application->Initialize();
  HostMessageBoxes boxes;
  testing::internal::CaptureStderr();
  const std::string longText(5000, 'x');
  int answer = 0;
  // A person's answer, long after the box was shown: nothing answered it before.
  QTimer::singleShot(300, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
        box->button(QMessageBox::No)->click();
  });
  answer = Application->MessageBox(longText, "Cancel?", MB_YESNO | MB_DEFBUTTON2);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(Contains(printed, "answered")) << printed;
  // The line is cut at its bound.
  EXPECT_TRUE(Contains(printed, std::string(2000, 'x') + "...\n"));
  EXPECT_FALSE(Contains(printed, std::string(2001, 'x')));
}

}  // namespace
