// Tests of forms: standard properties, default buttons, closing, focus and embedding.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/UiQt.h"

namespace {

// Exercises forms as windows: property round trips, Enter and default buttons, closing, focus,
// embedding in a plain Qt widget and rendering to an image. Tests compare the form's own state,
// such as Visible, with that of the Qt widget behind it, since either side can start a change.
// Tests of focus and keys first make the form active with ShowActive. The main form test runs the
// real message loop and changes the shared Application object, so its steps must keep their order.
struct PropertyCase {
  const char* Name;
  std::function<void(TForm&)> Set;
  std::function<bool(const TForm&)> Check;
};

TEST(TForm, StandardPropertiesAreKeptAndReturned) {
  const PropertyCase cases[] = {
      {"caption", [](TForm& f) { f.SetCaption("Pravex"); },
       [](const TForm& f) { return f.Caption() == "Pravex"; }},
      {"colour", [](TForm& f) { f.SetColor(RGB(1, 2, 3)); },
       [](const TForm& f) { return f.Color() == RGB(1, 2, 3); }},
      {"visible", [](TForm& f) { f.SetVisible(true); }, [](const TForm& f) { return f.Visible(); }},
      {"enabled", [](TForm& f) { f.SetEnabled(false); },
       [](const TForm& f) { return !f.Enabled(); }},
      {"pixels per inch", [](TForm& f) { f.SetPixelsPerInch(120); },
       [](const TForm& f) { return f.PixelsPerInch() == 120; }},
      {"scaled", [](TForm& f) { f.SetScaled(false); }, [](const TForm& f) { return !f.Scaled(); }},
      {"auto scroll", [](TForm& f) { f.SetAutoScroll(true); },
       [](const TForm& f) { return f.AutoScroll(); }},
      {"auto size", [](TForm& f) { f.SetAutoSize(true); },
       [](const TForm& f) { return f.AutoSize(); }},
      {"key preview", [](TForm& f) { f.SetKeyPreview(true); },
       [](const TForm& f) { return f.KeyPreview(); }},
      {"border style", [](TForm& f) { f.SetAxBorderStyle(afbRaised); },
       [](const TForm& f) { return f.AxBorderStyle() == afbRaised; }},
      {"print scale", [](TForm& f) { f.SetPrintScale(poPrintToFit); },
       [](const TForm& f) { return f.PrintScale() == poPrintToFit; }},
      {"drop target", [](TForm& f) { f.SetDropTarget(true); },
       [](const TForm& f) { return f.DropTarget(); }},
      {"help file", [](TForm& f) { f.SetHelpFile("help.hlp"); },
       [](const TForm& f) { return f.HelpFile() == "help.hlp"; }},
      {"screen snap", [](TForm& f) { f.SetScreenSnap(true); },
       [](const TForm& f) { return f.ScreenSnap(); }},
      {"snap buffer", [](TForm& f) { f.SetSnapBuffer(-7); },
       [](const TForm& f) { return f.SnapBuffer() == -7; }},
      {"double buffered", [](TForm& f) { f.SetDoubleBuffered(true); },
       [](const TForm& f) { return f.DoubleBuffered(); }},
      {"font", [](TForm& f) { f.Font()->SetName("Arial"); f.Font()->SetSize(12); },
       [](const TForm& f) { return f.Font()->Name() == "Arial" && f.Font()->Height() == 16; }},
  };
  // A fresh form for each row keeps one setting from affecting the next. Two rows pin less obvious
  // rules: a negative snap buffer is kept as given, and a font size of 12 points reads back as a
  // height of 16, which is 12 * 96 / 72.
  for (const PropertyCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TForm form(nullptr);
    test.Set(form);
    EXPECT_TRUE(test.Check(form));
  }
  TForm form(nullptr);
  EXPECT_FALSE(form.Visible());  // a form starts hidden
  EXPECT_FALSE(form.AlignDisabled());
  EXPECT_EQ(form.VisibleDockClientCount(), 0);
  form.SetCaption("Title");
  // The caption must also reach the Qt window, not just the stored property.
  EXPECT_EQ(form.Widget()->windowTitle(), "Title");
}

TEST(TForm, EnterPressesTheVisibleEnabledDefaultButton) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* list = new TListView(&form);
  list->SetParent(&form);
  auto* update = new TButton(&form);
  auto* cancel = new TButton(&form);
  std::string pressed;
  for (auto [button, name] : {std::pair{update, "update;"}, std::pair{cancel, "cancel;"}}) {
    button->SetParent(&form);
    button->SetBounds(200, 150, 75, 25);
    button->SetDefault(true);
    // The name is copied because it belongs to one pass of the loop, while the handler runs later;
    // the result string is shared by reference.
    button->OnClick = [&pressed, name](TObject*) { pressed += name; };
  }
  // Both buttons are marked as default, so what decides is which one is visible and enabled. At
  // first that is update alone; after the swap below it is cancel alone.
  cancel->Hide();
  ASSERT_TRUE(ShowActive(form));
  list->SetFocus();
  QTest::keyClick(list->Widget(), Qt::Key_Return);
  update->SetEnabled(false);
  cancel->Show();
  QTest::keyClick(list->Widget(), Qt::Key_Return);
  cancel->Hide();
  QTest::keyClick(list->Widget(), Qt::Key_Enter);  // nothing is left to press
  EXPECT_EQ(pressed, "update;cancel;");
}

TEST(TForm, ClosingAFormThatIsNotTheMainFormHidesIt) {
  TForm form(nullptr);
  int closes = 0;
  form.OnClose = [&](TObject*, TCloseAction& action) {
    EXPECT_EQ(action, caHide);
    // The action arrives as caHide and the handler may change it. The first close is refused this
    // way, and later ones keep the default.
    if (++closes == 1) action = caNone;
  };
  form.Show();
  form.Close();
  EXPECT_TRUE(form.Visible());
  form.Close();
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.Widget()->isVisible());
  form.Show();
  // Closing through Qt must take the same path as Close(), including OnClose, which is why the
  // count ends at 3.
  form.Widget()->close();  // the window's own close button
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(closes, 3);
}

TEST(TForm, ClosingTheMainFormEndsTheMessageLoopAndOtherFormsDoNot) {
  TForm main(nullptr);
  TForm other(nullptr);
  Application->SetMainForm(&main);
  other.Show();
  // Starts as true so that the check fails if the timer's function never runs.
  bool endedByOther = true;
  // The closing steps are queued before Run, because Run does not return until the loop ends. The
  // zero timer fires once the loop is turning.
  QTimer::singleShot(0, [&] {
    other.Close();
    // Read between the two closes, as closing the main form would set the flag anyway.
    endedByOther = Application->Terminated();
    main.Close();
  });
  Application->Run();
  EXPECT_FALSE(endedByOther);
  EXPECT_FALSE(other.Visible());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(main.Visible());
  // Application is shared beyond this test, so its pointer to a form on the stack is cleared while
  // that form still exists.
  Application->SetMainForm(nullptr);
}

TEST(TWinControl, SetFocusFailsWhenTheControlCannotTakeTheFocus) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* list = new TListView(&form);
  list->SetParent(panel);
  // Checks that CanFocus and SetFocus agree: where the first says no, the second must throw this
  // exact error. If SetFocus returns normally, ADD_FAILURE records that without ending the test.
  const auto expectRefused = [&](const char* why) {
    SCOPED_TRACE(why);
    EXPECT_FALSE(list->CanFocus());
    try {
      list->SetFocus();
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "Cannot focus a disabled or invisible window");
      EXPECT_EQ(error.ClassName(), "EInvalidOperation");
    }
  };
  expectRefused("form hidden");
  ASSERT_TRUE(ShowActive(form));
  EXPECT_TRUE(list->CanFocus());
  list->SetFocus();
  EXPECT_TRUE(list->Focused());
  // The list itself stays visible and enabled here, so the refusal shows that the parents count as
  // well. Each cause is undone before the next, so that only one applies at a time.
  panel->Hide();
  expectRefused("parent hidden");
  panel->Show();
  list->SetEnabled(false);
  expectRefused("disabled");
  list->SetEnabled(true);
  form.Close();
  expectRefused("form closed");
}

TEST(TForm, EmbedsInAForeignWidgetAndShowsAndHidesThere) {
  Application->Initialize();  // the host's widget needs the toolkit first
  QWidget host;
  host.resize(500, 400);
  host.show();
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetAlign(alClient);
  // The form gets its host before it is first shown, so it appears as a child widget and its
  // bounds count from the host's corner.
  SetParentWidget(&form, &host);
  form.SetBounds(10, 20, 300, 200);
  form.Show();
  EXPECT_FALSE(form.Widget()->isWindow());
  EXPECT_EQ(form.Widget()->parentWidget(), &host);
  EXPECT_EQ(form.Widget()->geometry(), QRect(10, 20, 300, 200));
  EXPECT_TRUE(form.Showing());
  EXPECT_TRUE(panel->Showing());
  form.Hide();
  EXPECT_FALSE(form.Widget()->isVisible());
  EXPECT_FALSE(panel->Showing());
  form.Show();
  EXPECT_TRUE(form.Widget()->isVisible());
  // The host sizes the embedded form by its widget; the layout follows.
  form.Widget()->resize(400, 250);
  // The size was changed on the Qt side, so the form must take it over and lay out its client
  // panel again.
  EXPECT_EQ(form.Width(), 400);
  EXPECT_EQ(panel->BoundsRect(), (TRect{0, 0, 400, 250}));
  host.hide();
  // Showing depends on the host as well, while Visible is the form's own flag and stays set. That
  // flag is why the form appears as a window once released.
  EXPECT_FALSE(form.Showing());
  EXPECT_TRUE(form.Visible());
  // Released from the host, the form is a window of its own again.
  SetParentWidget(&form, nullptr);
  EXPECT_TRUE(form.Widget()->isWindow());
  EXPECT_TRUE(form.Widget()->isVisible());
}

TEST(TForm, EmbeddedFormSurvivesItsHostWidget) {
  TForm form(nullptr);
  {
    // The inner scope destroys the host before the form. A QWidget deletes its child widgets, so
    // the form must notice the loss and drop its pointer.
    QWidget host;
    form.SetParentWidget(&host);
    form.Show();
    // The host goes first, taking the form's widget with it.
  }
  EXPECT_EQ(form.Widget(), nullptr);
  // These calls run without a widget behind the form and must not reach for the deleted one.
  form.Hide();
  form.SetCaption("still usable");
  EXPECT_FALSE(form.Showing());
}

TEST(TForm, ScreenshotRendersTheFormToAPngFile) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 120, 80);
  form.SetColor(RGB(255, 255, 232));
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  // The panel covers the right half, from 60 to 120, so the sample at x = 10 hits the form's
  // colour and the one at x = 90 the panel's.
  panel->SetBounds(60, 0, 60, 80);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(RGB(136, 136, 136));
  const std::string path = testing::TempDir() + "form-screenshot.png";
  // The form is never shown, so rendering must not depend on a visible window.
  ASSERT_TRUE(form.SaveScreenshot(path));
  TBitmap bitmap;
  bitmap.LoadFromFile(path);
  EXPECT_EQ(bitmap.Width(), 120);
  EXPECT_EQ(bitmap.Pixel(10, 40), RGB(255, 255, 232));
  EXPECT_EQ(bitmap.Pixel(90, 40), RGB(136, 136, 136));
  // A path that cannot be written is reported by the return value, not by an exception.
  EXPECT_FALSE(form.SaveScreenshot("/nonexistent-folder/x.png"));
}

}  // namespace
