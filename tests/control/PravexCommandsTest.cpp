// Tests of the form's error handler and of the commands around the start: an empty or
// unreachable configuration, the handler's owner among several forms, and the menu gesture.
#include <gtest/gtest.h>

#include <QMenu>

#include <filesystem>
#include <unistd.h>
#include "control/PravexSettings.h"
#include "tests/control/FormTestSupport.h"
#include "tests/control/TestSite.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// Runs the tick as the timer does, inside Application's guard.
void Tick(TPravex& form) {
  // An exception thrown by the handler goes to Application's error handling instead of ending the
  // test, so the tests can look for it in the boxes, the log and the status bar. Calling the
  // handler directly also avoids waiting for the timer.
  Application->Guard(&form, [&] { form.tiInitTimer(form.tiInit); });
}

std::string SavedLog() { return TemporaryFolder::ReadFile(Logger->FileName()); }

TEST(PravexCommands, UnhandledErrorsEndInTheBoxTheLogAndTheStatusBar) {
  TemporaryFolder temp;
  AnsweringBoxes boxes;
  auto form = MakeForm();
  // The host gave an empty ConfigFile: the tick's start fails.
  form->SetConfigFile("");
  Tick(*form);
  ASSERT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(boxes.Requests[0].Text, "Invalid ConfigFile");
  EXPECT_EQ(boxes.Requests[0].Caption, "Error");
  EXPECT_EQ(boxes.Requests[0].Flags, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(boxes.Requests[0].Owner, nullptr) << "owned by the application, not the form";
  const std::string line = "Exception raised:\r\nClass-Exception\r\nMessage-Invalid ConfigFile";
  EXPECT_TRUE(LogHas(line));
  EXPECT_NE(SavedLog().find(line), std::string::npos) << "the log was saved";
  EXPECT_EQ(Panel(*form, 0), "Invalid ConfigFile");
  EXPECT_TRUE(form->Session()->ConfigFile().empty());
  EXPECT_FALSE(form->pnlDetail->Visible()) << "the start ended at the error";

  // The next start with a URL runs the first-time steps after all.
  TestSite site;
  form->SetConfigFile(site.ConfigUrl());
  Tick(*form);
  EXPECT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(form->lvProducts->Items()->Count(), 5);
  EXPECT_EQ(form->lblCompanyName->Caption(), "Example Industries");
}

TEST(PravexCommands, FailedStartupListsNothingLater) {
  TestSite site;
  AnsweringBoxes boxes;
  auto form = MakeForm();
  const std::string url = site.Server.Url("/site/missing.ini");
  form->SetConfigFile(url);
  Tick(*form);
  ASSERT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(boxes.Requests[0].Text, "Error transferring configuration file: " + url);
  EXPECT_EQ(form->lblCompanyName->Caption(), "");
  EXPECT_EQ(form->Session()->ConfigFile(), url) << "the first-time steps do not run again";

  // A later start lists what the session holds, nothing, and shows the finished texts.
  Tick(*form);
  EXPECT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(form->lvProducts->Items()->Count(), 0);
  EXPECT_TRUE(form->pnlDetail->Visible());
  EXPECT_EQ(form->lblStatus->Caption(), "Finished!\r\nYou may close this window.");
}

TEST(PravexCommands, RefusedTemporaryFolderEndsTheStartAsEveryFailedStart) {
  TestSite site;
  TemporaryFolder temp;
  TemporaryFolder elsewhere(TemporaryFolder::KeepTmpDir);
  const std::string folder = temp / ("pravex-" + std::to_string(geteuid()));
  ASSERT_EQ(symlink(elsewhere.Path().c_str(), folder.c_str()), 0);
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());
  Tick(*form);

  const std::string reason = "The temporary folder " + folder + " is a symbolic link.";
  ASSERT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(boxes.Requests[0].Text, reason);
  EXPECT_EQ(boxes.Requests[0].Caption, "Error");
  EXPECT_TRUE(LogHas("Exception raised:\r\nClass-Exception\r\nMessage-" + reason));
  EXPECT_EQ(Panel(*form, 0), reason) << "the kind-5 status shows the reason";
  EXPECT_EQ(form->Session()->Status(), stPending);
  EXPECT_EQ(form->lblCompanyName->Caption(), "");
  EXPECT_EQ(site.Server.RequestCount("/site/config.ini"), 0);
  form.reset();
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << "no log was saved through the link";
  EXPECT_EQ(site.Server.RequestCount("/log/post"), 0);
}

TEST(PravexCommands, ErrorsAfterTheSessionWasFreedRaiseNoStatus) {
  TemporaryFolder temp;
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->DestroyEvent(form.get());
  ASSERT_EQ(form->Session(), nullptr);
  form->sbDetail->Panels()->Items(0)->SetText("before");
  Application->Guard(form.get(), [] { throw Exception("Late failure", "EDemo"); });
  ASSERT_EQ(boxes.Requests.size(), 1u);
  EXPECT_EQ(boxes.Requests[0].Text, "Late failure");
  EXPECT_TRUE(LogHas("Exception raised:\r\nClass-EDemo\r\nMessage-Late failure"));
  EXPECT_EQ(Panel(*form, 0), "before");
}

TEST(PravexCommands, TheFormSetUpLastHandlesErrorsUntilItGoes) {
  TemporaryFolder temp;
  AnsweringBoxes boxes;
  // Each form's start fails, which hands its status handler to its session.
  auto first = MakeForm();
  Tick(*first);
  EXPECT_EQ(Panel(*first, 0), "Invalid ConfigFile");
  auto second = MakeForm();
  Tick(*second);
  EXPECT_EQ(Panel(*second, 0), "Invalid ConfigFile");
  Application->Guard(nullptr, [] { throw Exception("One"); });
  EXPECT_EQ(Panel(*second, 0), "One");
  EXPECT_EQ(Panel(*first, 0), "Invalid ConfigFile");
  second.reset();
  Application->Guard(nullptr, [] { throw Exception("Two"); });
  EXPECT_EQ(Panel(*first, 0), "Two");
  EXPECT_EQ(boxes.Requests.size(), 4u);
}

TEST(PravexCommands, OnlyTheExactGestureOpensTheMenu) {
  TemporaryFolder temp;
  auto form = MakeForm();
  ASSERT_EQ(form->MenuGesture(), (TShiftState{ssCtrl, ssShift, ssRight}));
  TImage* logo = form->imgPravex;
  ASSERT_TRUE(static_cast<bool>(logo->OnMouseDown));
  QMenu* menu = form->pmPages->Menu();
  const struct {
    TShiftState Shift;
    bool Opens;
  } presses[] = {
      {{ssCtrl, ssShift, ssRight}, true},
      {{ssCtrl, ssRight}, false},
      {{ssCtrl, ssShift, ssAlt, ssRight}, false},
      {{ssCtrl, ssShift, ssRight, ssLeft}, false},
      {{ssCtrl, ssShift, ssRight, ssDouble}, false},
      {{ssCtrl, ssShift, ssLeft}, false},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.Shift.Bits());
    // The button argument is not consulted.
    logo->OnMouseDown(logo, mbLeft, press.Shift, 5, 6);
    EXPECT_EQ(menu->isVisible(), press.Opens);
    if (menu->isVisible()) {
      const TPoint at = logo->ClientToScreen({5, 6});
      EXPECT_EQ(menu->pos(), QPoint(at.X, at.Y));
      menu->hide();
    }
  }
}

TEST(PravexCommands, GestureSettingParses) {
  // The rows fix the grammar: case does not matter, modifiers are optional and exactly one button
  // is needed. No button, two buttons, an unknown word or an empty text is refused.
  const struct {
    const char* Text;
    bool Parses;
    TShiftState Gesture;
  } cases[] = {
      {"Ctrl+Alt+Left", true, {ssCtrl, ssAlt, ssLeft}},
      {"shift+MIDDLE", true, {ssShift, ssMiddle}},
      {"Right", true, {ssRight}},
      {"Ctrl+Alt", false, {}},
      {"Left+Right", false, {}},
      {"Ctrl+Meta+Left", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // Starts from a value that no row expects, so the last check also proves that a refused text
    // leaves the caller's gesture untouched.
    TShiftState gesture{ssDouble};
    EXPECT_EQ(ParseMenuGesture(c.Text, gesture), c.Parses) << c.Text;
    EXPECT_EQ(gesture, c.Parses ? c.Gesture : TShiftState{ssDouble}) << c.Text;
  }
}

}  // namespace
