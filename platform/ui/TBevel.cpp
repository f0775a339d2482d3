// This file implements TBevel.
#include "platform/ui/TBevel.h"

#include <QPainter>

#include "platform/ui/UiInternal.h"

TBevel::TBevel(TComponent* owner) : TControl(owner) {
  auto* widget = new PaintedWidget;
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget->SetPaint([this](QPainter& painter) {
    const QColor light = ToQColor(clBtnHighlight);
    const QColor dark = ToQColor(clBtnShadow);
    const QColor first = FStyle == bsLowered ? dark : light;
    const QColor second = FStyle == bsLowered ? light : dark;
    const int right = Width() - 1;
    const int bottom = Height() - 1;
    switch (FShape) {
      case bsBox: {
        QRect rect(0, 0, Width(), Height());
        DrawBevelEdge(painter, rect, FStyle == bsLowered ? bvLowered : bvRaised, 1);
        break;
      }
      case bsFrame:
        painter.setPen(first);
        painter.drawRect(0, 0, Width() - 2, Height() - 2);
        painter.setPen(second);
        painter.drawRect(1, 1, Width() - 2, Height() - 2);
        break;
      case bsTopLine:
        painter.setPen(first);
        painter.drawLine(0, 0, right, 0);
        painter.setPen(second);
        painter.drawLine(0, 1, right, 1);
        break;
      case bsBottomLine:
        painter.setPen(first);
        painter.drawLine(0, bottom - 1, right, bottom - 1);
        painter.setPen(second);
        painter.drawLine(0, bottom, right, bottom);
        break;
      case bsLeftLine:
        painter.setPen(first);
        painter.drawLine(0, 0, 0, bottom);
        painter.setPen(second);
        painter.drawLine(1, 0, 1, bottom);
        break;
      case bsRightLine:
        painter.setPen(first);
        painter.drawLine(right - 1, 0, right - 1, bottom);
        painter.setPen(second);
        painter.drawLine(right, 0, right, bottom);
        break;
      case bsSpacer:
        break;
    }
  });
  InitWidget(widget);
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
  FShape = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  FStyle = style;
  Invalidate();
}
