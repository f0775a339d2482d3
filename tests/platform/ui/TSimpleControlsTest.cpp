// Tests of the simple kinds: labels, bevels, panels, status bars, progress bars, memos, and the look that every
// control hands its widget (font, cursor, hint).
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "UiTestSupport.h"
#include "platform/ui/UiQt.h"

namespace {

// Checks the simple controls by setting properties and then reading the Qt widget or the pixels of
// a rendered form. Colour checks go through this helper, which first resolves system colours such
// as clBtnShadow to plain RGB and then unpacks them with red in the lowest byte. Geometry is
// compared with font metrics or with fixed rectangles, given as left, top, right and bottom.
QColor ToQColorForTest(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TEST(TControl, FontCursorAndHintReachTheWidget) {
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->Font()->SetName("Arial");
  label->Font()->SetHeight(21);
  label->Font()->SetStyle({fsBold, fsUnderline});
  label->Font()->SetColor(RGB(0, 0, 128));
  label->SetCursor(crHandPoint);
  label->SetHint("https://example.com/");
  const QFont font = label->Widget()->font();
  EXPECT_EQ(font.family(), "Arial");
  EXPECT_EQ(font.pixelSize(), 21);
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.underline());
  EXPECT_FALSE(font.italic());
  EXPECT_EQ(label->Widget()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(label->Widget()->cursor().shape(), Qt::PointingHandCursor);
  // The hint is kept by the control but held back from the widget; turning hints on below delivers
  // it without setting it again.
  EXPECT_EQ(label->Widget()->toolTip(), "");  // hints are off
  label->SetShowHint(true);
  EXPECT_EQ(label->Widget()->toolTip(), "https://example.com/");
}

TEST(TFont, PointsAreHeightsAtNinetySixPixelsPerInch) {
  struct Case {
    int Points;
    int Pixels;
  };
  // Pixels are points * 96 / 72, rounded: 8 points are 10.67 and become 11. Reading the size back
  // must undo the rounding, as 11 * 72 / 96 = 8.25 gives 8 again.
  for (const Case test : {Case{60, 80}, Case{8, 11}, Case{9, 12}, Case{12, 16}}) {
    TFont font;
    font.SetSize(test.Points);
    EXPECT_EQ(font.Height(), test.Pixels) << test.Points;
    EXPECT_EQ(font.Size(), test.Points);
  }
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  font.SetHeight(-13);  // a negative height is a character height as well
  EXPECT_EQ(font.Height(), 13);
  font.SetHeight(13);
  // Both calls mean a height of 13, so the second changes nothing and must not notify.
  EXPECT_EQ(changes, 1);
}

TEST(TLabel, AutoSizeFollowsTheTextAndWordWrapKeepsTheWidth) {
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->Font()->SetName("Arial");
  label->Font()->SetHeight(11);
  // The metrics are taken after the font is set, since they describe the font as it is at this
  // moment.
  const QFontMetrics metrics(label->Widget()->font());
  label->SetCaption("www.example.com");
  EXPECT_NEAR(label->Width(), metrics.horizontalAdvance("www.example.com"), 1);
  const int oneLine = label->Height();
  EXPECT_GE(oneLine, metrics.height());
  label->SetCaption("Finished!\r\nYou may close this window.");
  // The carriage return and line feed count as one break, so the text has two lines, and the
  // longer one sets the width.
  EXPECT_EQ(label->Height(), 2 * metrics.lineSpacing());
  EXPECT_NEAR(label->Width(), metrics.horizontalAdvance("You may close this window."), 1);

  // Automatic sizing goes off before the bounds are set; otherwise the long caption would resize
  // the label. The right and bottom edges are 96 + 257 = 353 and 12 + 37 = 49.
  label->SetAutoSize(false);
  label->SetBounds(96, 12, 257, 37);
  label->SetCaption("a much longer text that will not fit the label on one single line at all");
  EXPECT_EQ(label->BoundsRect(), (TRect{96, 12, 353, 49}));

  auto* wrapped = new TLabel(&form);
  wrapped->SetParent(&form);
  wrapped->SetWordWrap(true);
  wrapped->SetWidth(60);
  wrapped->SetCaption("one two three four five six seven");
  EXPECT_EQ(wrapped->Width(), 60);
  // With wrapping on, the width stays at 60 and the label grows downwards instead, past two lines
  // for this text.
  EXPECT_GT(wrapped->Height(), 2 * QFontMetrics(wrapped->Widget()->font()).height());
}

TEST(TLabel, DrawsItsColourUnlessTransparentAndPlacesTheTextByAlignment) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 40);
  form.SetColor(RGB(255, 255, 232));
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 200, 40);
  label->SetColor(RGB(238, 238, 238));
  label->Font()->SetHeight(16);
  label->Font()->SetColor(clBlack);
  label->SetCaption("III");
  form.Show();
  // Returns the first and last pixel columns that hold a dark pixel, or -1 for both when there is
  // none. Both backgrounds used here are far lighter than the limit, so what counts is the text.
  const auto darkColumns = [&]() {
    const QImage shot = RenderControl(&form);
    int first = -1, last = -1;
    for (int x = 0; x < shot.width(); ++x) {
      for (int y = 0; y < shot.height(); ++y) {
        if (shot.pixelColor(x, y).lightness() < 100) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return std::pair{first, last};
  };
  // This point lies right of the short text and near the bottom edge, so it shows the background.
  EXPECT_EQ(RenderControl(&form).pixelColor(150, 35), QColor(238, 238, 238));
  const auto left = darkColumns();
  EXPECT_LT(left.first, 10);
  label->SetAlignment(taRightJustify);
  EXPECT_GT(darkColumns().second, 190);
  label->SetAlignment(taCenter);
  const auto centre = darkColumns();
  EXPECT_NEAR((centre.first + centre.second) / 2, 100, 3);
  label->SetTransparent(true);
  EXPECT_EQ(RenderControl(&form).pixelColor(150, 35), QColor(255, 255, 232));
}

TEST(TBevel, ATwoPixelLoweredBoxIsAShadowLineOverALightLine) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 40);
  form.SetColor(RGB(255, 255, 232));
  auto* line = new TBevel(&form);
  line->SetParent(&form);
  line->SetAlign(alTop);
  // Aligned to the top with a height of 2, the bevel covers rows 0 and 1, one for the shadow and
  // one for the light line.
  line->SetHeight(2);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 10, 100, 30);
  panel->SetColor(RGB(136, 136, 136));
  form.Show();
  QImage shot = RenderControl(&form);
  EXPECT_EQ(shot.pixelColor(50, 0), ToQColorForTest(clBtnShadow));
  EXPECT_EQ(shot.pixelColor(50, 1), ToQColorForTest(clBtnHighlight));
  EXPECT_EQ(shot.pixelColor(50, 5), QColor(255, 255, 232));
  // A raised panel: light top edge, dark bottom edge, its colour inside.
  EXPECT_EQ(shot.pixelColor(50, 10), ToQColorForTest(clBtnHighlight));
  // The panel starts at 10 and is 30 high, so its last row is 39.
  EXPECT_EQ(shot.pixelColor(50, 39), ToQColorForTest(clBtnShadow));
  EXPECT_EQ(shot.pixelColor(50, 25), QColor(136, 136, 136));
  panel->SetBevelOuter(bvNone);
  shot = RenderControl(&form);
  EXPECT_EQ(shot.pixelColor(50, 10), QColor(136, 136, 136));
}

TEST(TStatusBar, PanelsSitSideBySideAndTheLastReachesTheRightEdge) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 442, 100);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  EXPECT_EQ(bar->Align(), alBottom);
  // No bounds were set: the bar takes the form's width and its own height of 19, so its top is 100
  // - 19 = 81.
  EXPECT_EQ(bar->BoundsRect(), (TRect{0, 81, 442, 100}));
  TStatusPanel* first = bar->Panels()->Add();
  TStatusPanel* second = bar->Panels()->Add();
  first->SetWidth(500);
  second->SetAlignment(taRightJustify);
  first->SetText("Click the 'Update' button to update the 2 queued items. (5 KB)");
  second->SetText("3KB of 5KB");
  EXPECT_EQ(second->Index(), 1);
  // A panel keeps its full width of 500 even though the bar is just 442 wide.
  EXPECT_EQ(first->Rect(), (TRect{0, 0, 500, 19}));
  // While the bar is narrower than the first panel, the second has no room left.
  EXPECT_EQ(second->Rect().Width(), 0);
  first->SetWidth(280);
  // The last panel takes what is left, from 280 to 442, without a width of its own being set.
  EXPECT_EQ(second->Rect(), (TRect{280, 0, 442, 19}));
  EXPECT_EQ(second->Alignment(), taRightJustify);
  bar->SetSimplePanel(true);
  bar->SetSimpleText("simple");
  EXPECT_EQ(bar->SimpleText(), "simple");
  bar->Panels()->Clear();
  EXPECT_EQ(bar->Panels()->Count(), 0);
}

TEST(TStatusBar, DrawsEachPanelsTextInsideThePanel) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 19);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  bar->Font()->SetHeight(14);
  bar->Font()->SetColor(clBlack);
  TStatusPanel* first = bar->Panels()->Add();
  first->SetWidth(150);
  TStatusPanel* second = bar->Panels()->Add();
  second->SetAlignment(taRightJustify);
  form.Show();
  // Counts dark pixels between two x positions. It skips 3 pixels at the sides and top and stops
  // at row 15 of 19, so that panel borders are not taken for text.
  const auto darkIn = [&](int from, int to) {
    const QImage shot = RenderControl(&form);
    int count = 0;
    for (int x = from + 3; x < to - 3; ++x) {
      for (int y = 3; y < 16; ++y) count += shot.pixelColor(x, y).lightness() < 60;
    }
    return count;
  };
  // The count is zero before any text is set, so whatever is found later comes from the text.
  EXPECT_EQ(darkIn(0, 150) + darkIn(150, 300), 0);
  second->SetText("WWW");
  EXPECT_EQ(darkIn(0, 150), 0);
  EXPECT_EQ(darkIn(150, 250), 0);  // right-justified
  EXPECT_GT(darkIn(250, 300), 0);
}

TEST(TProgressBar, PositionStaysInsideTheRange) {
  TForm form(nullptr);
  auto* bar = new TProgressBar(&form);
  bar->SetParent(&form);
  auto* widget = static_cast<QProgressBar*>(bar->Widget());
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 100);
  bar->SetSmooth(true);
  EXPECT_TRUE(bar->Smooth());
  struct Case {
    int Set;
    int Expected;
  };
  // Positions outside the range are moved to the nearest end, not refused: 101 becomes 100 and -3
  // becomes 0.
  for (const Case test : {Case{12, 12}, Case{101, 100}, Case{-3, 0}, Case{100, 100}}) {
    bar->SetPosition(test.Set);
    EXPECT_EQ(bar->Position(), test.Expected) << test.Set;
    EXPECT_EQ(widget->value(), test.Expected);
  }
  // The last case left the position at 100, so lowering the maximum to 50 must pull it down too,
  // in the control and in the widget.
  bar->SetMax(50);
  EXPECT_EQ(bar->Position(), 50);
  EXPECT_EQ(widget->maximum(), 50);
}

TEST(TMemo, LinesAreReplacedWholeAndShown) {
  TForm form(nullptr);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetScrollBars(ssBoth);
  memo->Font()->SetName("Courier New");
  auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
  EXPECT_EQ(memo->Lines()->Count(), 0);
  memo->Lines()->Assign({"first line", "", "third"});
  memo->Lines()->Assign({"first line", "", "third"});  // replaced, not appended
  ASSERT_EQ(memo->Lines()->Count(), 3);
  EXPECT_EQ(memo->Lines()->Strings(2), "third");
  // Text() ends each line with a carriage return and line feed, the last one included, whereas the
  // editor separates lines with a single line feed and has none at the end.
  EXPECT_EQ(memo->Lines()->Text(), "first line\r\n\r\nthird\r\n");
  EXPECT_EQ(editor->toPlainText(), "first line\n\nthird");
  // All three kinds of line break are accepted, and the one at the end does not start a fifth
  // line.
  memo->Lines()->SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 4);
  memo->Lines()->Add("e");
  EXPECT_EQ(memo->Lines()->Strings(4), "e");
  memo->Lines()->Clear();
  EXPECT_EQ(memo->Lines()->Count(), 0);
  // With both scroll bars requested they show even for an empty memo, and lines are not wrapped.
  EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(editor->font().family(), "Courier New");
}

}  // namespace
