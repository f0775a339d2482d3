// This file declares the helpers that the layer's sources share on the Qt side: conversions,
// the painted widget of the drawn kinds and the look-up of a widget's control.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui/TControl.h"

class QPainter;

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
inline QString ToQString(const std::string& text) { return QString::fromUtf8(text); }
inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }
Qt::CursorShape ToQCursor(TCursor cursor);

// The control that a widget draws, or nullptr for a widget of no control.
TControl* ControlOfWidget(const QWidget* widget);
// The nearest control at or above the widget.
TControl* ControlAtOrAbove(const QWidget* widget);

// A plain widget whose painting is done by its control.
class PaintedWidget : public QWidget {
public:
  explicit PaintedWidget(std::function<void(QPainter&)> paint = {}) : FPaint(std::move(paint)) {}
  void SetPaint(std::function<void(QPainter&)> paint) { FPaint = std::move(paint); }

protected:
  void paintEvent(QPaintEvent* event) override;
  // The control takes its mouse presses; they do not fall through to the controls below.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  std::function<void(QPainter&)> FPaint;
};

// Draws a classic three-dimensional edge inside rect, shrinking rect by its width.
void DrawBevelEdge(QPainter& painter, QRect& rect, TBevelCut cut, int width);
