// Tests of the events that controls raise from real input, and of the guard around handlers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "UiTestSupport.h"

namespace {

// Sends synthetic Qt mouse and key input to the widgets behind controls and checks what the event
// handlers receive, then follows exceptions out of handlers to the application-wide error path. A
// typical test puts a control on a form, sets handlers that record into local variables, shows the
// form, sends input through the control's widget and compares the records. Keyboard tests also
// need the form active and the control focused before the first key. The error tests work on the
// shared Application object, so what they set there reaches beyond the test's own form.
struct MouseRecord {
  TMouseButton Button;
  TShiftState Shift;
  int X;
  int Y;
};

// One row pairs the Qt input with the translation expected from it. Shift must hold the pressed
// button as well as the modifiers: a right press with Shift and Ctrl gives ssShift, ssCtrl and
// ssRight.
struct MouseCase {
  const char* Name;
  Qt::MouseButton QtButton;
  Qt::KeyboardModifiers Modifiers;
  TMouseButton Button;
  TShiftState Shift;
};

TEST(TControl, MouseDownReportsButtonShiftStateAndPlace) {
  const MouseCase cases[] = {
      {"left", Qt::LeftButton, Qt::NoModifier, mbLeft, {ssLeft}},
      {"right with shift and ctrl", Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier,
       mbRight, {ssShift, ssCtrl, ssRight}},
      {"middle with alt", Qt::MiddleButton, Qt::AltModifier, mbMiddle, {ssAlt, ssMiddle}},
  };
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 10, 100, 50);
  std::vector<MouseRecord> presses;
  panel->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x,
                           int y) {
    EXPECT_EQ(sender, panel);
    presses.push_back({button, shift, x, y});
  };
  form.Show();
  for (const MouseCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // The handler appends to one vector for all rows, so a record left from the last row would
    // break the size check below.
    presses.clear();
    // The point is relative to the panel, which sits at (10, 10) on the form. Getting 7 and 9
    // back, not 17 and 19, shows that handlers receive control coordinates.
    QTest::mousePress(panel->Widget(), test.QtButton, test.Modifiers, QPoint(7, 9));
    // The release leaves no button held when the next row presses a different one.
    QTest::mouseRelease(panel->Widget(), test.QtButton, test.Modifiers, QPoint(7, 9));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].Button, test.Button);
    EXPECT_EQ(presses[0].Shift, test.Shift);
    EXPECT_EQ(presses[0].X, 7);
    EXPECT_EQ(presses[0].Y, 9);
  }
}

TEST(TControl, DoubleClickCarriesTheDoubleFlagAndRaisesOnDblClick) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParent(&form);
  std::vector<TShiftState> shifts;
  int clicks = 0;
  int doubleClicks = 0;
  image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
    shifts.push_back(shift);
  };
  image->OnClick = [&](TObject*) { ++clicks; };
  image->OnDblClick = [&](TObject*) { ++doubleClicks; };
  form.Show();
  // The toolkit delivers the second press of a double click as the double-click event.
  QTest::mouseClick(image->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseDClick(image->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  // There is one entry per press, so two entries mean the double-click event also reached
  // OnMouseDown, not just OnDblClick.
  ASSERT_EQ(shifts.size(), 2u);
  EXPECT_EQ(shifts[0], (TShiftState{ssLeft}));
  // The outer parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(shifts[1], (TShiftState{ssLeft, ssDouble}));
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(clicks, 1);  // the first press and release only
}

TEST(TControl, ClickNeedsPressAndReleaseOfTheLeftButtonInside) {
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  // With automatic sizing off, the label keeps its 50 x 20 bounds, so (5, 5) is inside and (80, 5)
  // lies 30 pixels beyond the right edge.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 50, 20);
  int clicks = 0;
  label->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, label);
    ++clicks;
  };
  form.Show();
  QTest::mouseClick(label->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(label->Widget(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  QTest::mousePress(label->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The release goes to the same widget but at a point outside it, which must cancel the click
  // that the press began.
  QTest::mouseRelease(label->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 5));
  EXPECT_EQ(clicks, 1);
}

TEST(TControl, KeyDownGivesVirtualKeysAndKeyPressTheCharacter) {
  TForm form(nullptr);
  auto* list = new TListView(&form);
  list->SetParent(&form);
  std::vector<std::pair<std::uint16_t, TShiftState>> downs;
  std::string pressed;
  list->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
    downs.emplace_back(key, shift);
  };
  list->OnKeyPress = [&](TObject*, char& key) { pressed += key; };
  // Focus and key delivery depend on an active window, so the test stops here if the form cannot
  // become active.
  ASSERT_TRUE(ShowActive(form));
  list->SetFocus();
  QTest::keyClick(list->Widget(), Qt::Key_Space);
  QTest::keyClick(list->Widget(), 'A', Qt::ShiftModifier);
  QTest::keyClick(list->Widget(), Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(list->Widget(), Qt::Key_F5);
  // The modifier keys raise key-downs of their own.
  using Down = std::pair<std::uint16_t, TShiftState>;
  // Four key clicks give six key-downs, because Shift and Ctrl each arrive first as a key, with
  // their own flag already in the shift state. VK_F1 + 4 is F5.
  const std::vector<Down> expected = {{VK_SPACE, {}},        {VK_SHIFT, {ssShift}},
                                      {'A', {ssShift}},      {VK_CONTROL, {ssCtrl}},
                                      {VK_DOWN, {ssCtrl}},   {VK_F1 + 4, {}}};
  EXPECT_EQ(downs, expected);
  // Only Space and Shift+A produce characters; Ctrl+Down and F5 raise OnKeyDown without
  // OnKeyPress.
  EXPECT_EQ(pressed, " A");
}

TEST(TForm, KeyPreviewLetsTheFormSeeKeysFirstAndChangeThem) {
  TForm form(nullptr);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  std::string order;
  form.OnKeyPress = [&](TObject*, char& key) {
    order += "form;";
    // The key is passed by reference, so setting it to zero here keeps it from both the memo's
    // handler and its text.
    if (key == 'x') key = 0;  // swallowed
  };
  memo->OnKeyPress = [&](TObject*, char& key) { order += std::string("memo ") + key + ";"; };
  ASSERT_TRUE(ShowActive(form));
  memo->SetFocus();
  QTest::keyClick(memo->Widget(), Qt::Key_Y);
  EXPECT_EQ(order, "memo y;");
  order.clear();
  form.SetKeyPreview(true);
  QTest::keyClick(memo->Widget(), Qt::Key_Y);
  QTest::keyClick(memo->Widget(), Qt::Key_X);
  EXPECT_EQ(order, "form;memo y;form;");
  // Clearing the order string did not touch the memo, so the y typed before the preview was
  // switched on counts too. Two y's remain, and the x is missing.
  EXPECT_EQ(memo->Lines()->Text(), "yy\r\n");
}

TEST(Application, ErrorsEscapingHandlersReachTheApplicationHandler) {
  ScopedErrorRecorder recorder;
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetLeft(100);
  // The second argument is the class name that the recorder reports for this error.
  button->OnClick = [](TObject*) { throw Exception("Invalid ConfigFile", "EMine"); };
  panel->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
    throw std::runtime_error("plain failure");
  };
  int laterClicks = 0;
  panel->OnClick = [&](TObject*) { ++laterClicks; };
  form.Show();
  QTest::mouseClick(button->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseClick(panel->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_EQ(recorder.Errors().size(), 2u);
  EXPECT_EQ(recorder.Errors()[0].Sender, button);
  EXPECT_EQ(recorder.Errors()[0].Message, "Invalid ConfigFile");
  EXPECT_EQ(recorder.Errors()[0].ClassName, "EMine");
  EXPECT_EQ(recorder.Errors()[1].Sender, panel);
  EXPECT_EQ(recorder.Errors()[1].Message, "plain failure");
  // A standard exception carries no framework class name, so it is reported under the general one,
  // with its what() text as the message.
  EXPECT_EQ(recorder.Errors()[1].ClassName, "Exception");
  // The failed mouse-down handler does not stop the rest of the input's handling.
  EXPECT_EQ(laterClicks, 1);
}

TEST(Application, WithoutAHandlerAnErrorIsShownInABox) {
  ScopedMessageBoxes boxes;
  Application->OnException = nullptr;
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->OnClick = [](TObject*) { throw Exception("Something failed"); };
  // Click() raises OnClick without any input, so the form need not be shown. The error passes the
  // guard, finds no OnException handler and ends as a request to the message box service.
  button->Click();
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].Text, "Something failed");
  // Only the bits under the mask are compared, so the choice of buttons is left open.
  EXPECT_EQ(boxes.Requests()[0].Flags & 0xF0, MB_ICONERROR);
}

TEST(Application, AFailingErrorHandlerIsContained) {
  const TExceptionEvent previous = Application->OnException;
  Application->OnException = [](TObject*, const Exception&) { throw Exception("again"); };
  TForm form(nullptr);
  form.OnClick = [](TObject*) { throw Exception("first"); };
  // The click handler throws first, then the error handler throws while dealing with that. The
  // macro catches anything that escapes, so the line that restores the previous handler runs even
  // when this check fails.
  EXPECT_NO_THROW(form.Click());
  Application->OnException = previous;
}

}  // namespace
