// This file implements TStatusBar and its panels.
#include "platform/ui/TStatusBar.h"

#include <QPainter>
#include <algorithm>

#include "platform/ui/UiInternal.h"

// Draws a status bar as either one simple text or a row of panels, each in a lowered bevel. Panels
// keep a pointer to their bar and invalidate it on every change; no positions are stored, since
// the paint callback asks each panel for its Rect, which adds up the widths before it.
void TStatusPanel::SetText(std::string text) {
  FText = std::move(text);
  FBar->Invalidate();
}

void TStatusPanel::SetWidth(int width) {
  FWidth = std::max(width, 0);
  FBar->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  FBar->Invalidate();
}

int TStatusPanel::Index() const {
  TStatusPanels* panels = FBar->Panels();
  for (int index = 0; index < panels->Count(); ++index) {
    if (panels->Items(index) == this) return index;
  }
  return -1;
}

// With widths 50, 80 and 30 in a bar 200 wide, the second panel spans 50 to 130 and the last 130
// to 200, whatever its own width. If the earlier panels already pass the bar's edge, max() gives
// the last one zero width instead of a negative one.
TRect TStatusPanel::Rect() const {
  TStatusPanels* panels = FBar->Panels();
  const int index = Index();
  int left = 0;
  for (int before = 0; before < index; ++before) left += panels->Items(before)->Width();
  const bool last = index == panels->Count() - 1;
  const int right = last ? std::max(FBar->ClientWidth(), left) : left + FWidth;
  return {left, 0, right, FBar->ClientHeight()};
}

TStatusPanel* TStatusPanels::Add() {
  // Panels are held by pointer, so one returned earlier stays valid as the vector grows, until
  // Clear destroys it.
  FPanels.push_back(std::make_unique<TStatusPanel>(FBar));
  FBar->Invalidate();
  return FPanels.back().get();
}

void TStatusPanels::Clear() {
  FPanels.clear();
  FBar->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  // Like the standard component, it has the button-face colour of its own, not its parent's.
  SetParentColor(false);
  auto* widget = new PaintedWidget;
  widget->SetPaint([this](QPainter& painter) {
    painter.fillRect(QRect(0, 0, Width(), Height()), ToQColor(Color()));
    painter.setFont(ToQFont(*Font()));
    const auto drawText = [&](const TRect& area, TAlignment alignment, const std::string& text) {
      QRect rect(area.Left, area.Top, area.Width(), area.Height());
      DrawBevelEdge(painter, rect, bvLowered, 1);
      rect.adjust(2, 0, -2, 0);
      const Qt::Alignment horizontal = alignment == taLeftJustify    ? Qt::AlignLeft
                                       : alignment == taRightJustify ? Qt::AlignRight
                                                                     : Qt::AlignHCenter;
      painter.setPen(ToQColor(Font()->Color()));
      // Cuts off a long text at its panel's edge; the clip is lifted afterwards so that the next
      // panel's bevel can be drawn.
      painter.setClipRect(rect);
      painter.drawText(rect, horizontal | Qt::AlignVCenter, ToQString(text));
      painter.setClipping(false);
    };
    if (FSimplePanel) {
      drawText({0, 0, Width(), Height()}, taLeftJustify, FSimpleText);
      return;
    }
    for (int index = 0; index < FPanels.Count(); ++index) {
      TStatusPanel* panel = FPanels.Items(index);
      drawText(panel->Rect(), panel->Alignment(), panel->Text());
    }
  });
  InitWidget(widget);
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}

// Switches only what is painted; the panels and the simple text both keep their contents.
void TStatusBar::SetSimplePanel(bool simplePanel) {
  FSimplePanel = simplePanel;
  Invalidate();
}

void TStatusBar::SetSimpleText(std::string text) {
  FSimpleText = std::move(text);
  Invalidate();
}
