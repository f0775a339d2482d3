// This file implements the Qt-side helpers of the component layer.
#include "platform/ui/UiInternal.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

// Converts the layer's colours, fonts and cursors to Qt's, traces widgets back to their controls,
// and supplies the painting shared by the drawn controls. A control is found through a pointer
// kept in a dynamic property of its widget, and ControlAtOrAbove climbs the parents until one has
// it. TPaintedWidget passes a painter to its callback, which can call DrawBevelEdge and carry on
// inside the rectangle that it leaves.
QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font) {
  QFont result(ToQString(font.Name()));
  // Qt accepts only pixel sizes above zero, so a height of zero or less becomes 1.
  result.setPixelSize(font.Height() > 0 ? font.Height() : 1);
  result.setBold(font.Style().Contains(fsBold));
  result.setItalic(font.Style().Contains(fsItalic));
  result.setUnderline(font.Style().Contains(fsUnderline));
  result.setStrikeOut(font.Style().Contains(fsStrikeOut));
  return result;
}

Qt::CursorShape ToQCursor(TCursor cursor) {
  switch (cursor) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    default: return Qt::ArrowCursor;
  }
}

TControl* ControlOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant value = widget->property("pravexControl");
  // The void pointer is cast straight to TControl*, so the property must be set from a TControl*
  // and not from a pointer to a derived class.
  return value.isValid() ? static_cast<TControl*>(value.value<void*>()) : nullptr;
}

TControl* ControlAtOrAbove(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    if (TControl* control = ControlOfWidget(widget)) return control;
  }
  return nullptr;
}

void PaintedWidget::paintEvent(QPaintEvent*) {
  if (!FPaint) return;
  QPainter painter(this);
  FPaint(painter);
}

void PaintedWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PaintedWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void PaintedWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void DrawBevelEdge(QPainter& painter, QRect& rect, TBevelCut cut, int width) {
  if (cut == bvNone) return;
  const QColor light = ToQColor(clBtnHighlight);
  const QColor dark = ToQColor(clBtnShadow);
  // Each pass draws a frame one pixel thick and steps inwards. It stops early once rect is used
  // up, so a width too large for the control does no harm.
  for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
    if (cut != bvSpace) {
      const QColor topLeft = cut == bvRaised ? light : dark;
      const QColor bottomRight = cut == bvRaised ? dark : light;
      painter.setPen(topLeft);
      painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
      painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
      painter.setPen(bottomRight);
      painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
      painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    // This also runs for bvSpace, which therefore takes the same room as a drawn bevel.
    rect.adjust(1, 1, -1, -1);
  }
}
