// This file implements TPanel.
#include "platform/ui/TPanel.h"

#include <QPainter>

#include "platform/ui/UiInternal.h"

// Paints a panel through a callback on its widget, from the outside in: background, outer bevel,
// inner bevel, caption. The callback reads the fields at each paint, so setters only store a value
// and call Invalidate. Changes to a bevel also call Realign, because AlignRect derives the
// children's area from the bevels.
TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  // Like the standard component, it has the button-face colour of its own, not its parent's.
  SetParentColor(false);
  auto* widget = new PaintedWidget;
  widget->SetPaint([this](QPainter& painter) {
    QRect rect(0, 0, Width(), Height());
    painter.fillRect(rect, ToQColor(Color()));
    DrawBevelEdge(painter, rect, FBevelOuter, FBevelWidth);
    rect.adjust(BorderWidth(), BorderWidth(), -BorderWidth(), -BorderWidth());
    DrawBevelEdge(painter, rect, FBevelInner, FBevelWidth);
    if (!Caption().empty()) {
      painter.setFont(ToQFont(*Font()));
      painter.setPen(ToQColor(Font()->Color()));
      const Qt::Alignment horizontal = FAlignment == taLeftJustify    ? Qt::AlignLeft
                                       : FAlignment == taRightJustify ? Qt::AlignRight
                                                                      : Qt::AlignHCenter;
      painter.drawText(rect, horizontal | Qt::AlignVCenter, ToQString(Caption()));
    }
  });
  InitWidget(widget);
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  FBevelOuter = bevel;
  Realign();
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut bevel) {
  FBevelInner = bevel;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int width) {
  // Widths below 1 become 1; a bevel is switched off with bvNone, not with a zero width.
  FBevelWidth = width < 1 ? 1 : width;
  Realign();
  Invalidate();
}

void TPanel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  Invalidate();
}

TRect TPanel::AlignRect() const {
  TRect rect = TWinControl::AlignRect();
  // Each comparison counts as 0 or 1: two bevels of width 2 take 4 pixels from each side, the
  // default single bevel takes 1.
  const int bevels = ((FBevelOuter != bvNone) + (FBevelInner != bvNone)) * FBevelWidth;
  rect.Left += bevels;
  rect.Top += bevels;
  rect.Right -= bevels;
  rect.Bottom -= bevels;
  return rect;
}
