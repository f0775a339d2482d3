// This file draws the control's artwork with QPainter.
#include "control/PravexArtwork.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

// The sixteen colours of the classic VGA palette, in their usual order.
QList<QRgb> SixteenColours() {
  // DrawProductLogo uses this list as the image's colour table, so the order decides the pixel
  // values: 0 is black and 15 is white.
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage TransparentSquare(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; without the fill, leftovers would show around the lamp or
  // gear.
  image.fill(Qt::transparent);
  return image;
}

// A gear outline of `teeth` teeth around (cx, cy), as one closed path.
QPainterPath GearPath(double cx, double cy, double outer, double inner, int teeth) {
  QPainterPath path;
  const int points = teeth * 4;
  for (int i = 0; i < points; ++i) {
    // Each tooth is four corners: two on the outer circle, two on the inner one.
    const double angle = 2 * std::numbers::pi * (i - 0.5) / points;
    // With 8 teeth there are 32 corners, 11.25 degrees apart. Corners 0 and 1 lie on the outer
    // circle at -5.625 and +5.625 degrees, so the first tooth points straight right; corners 2 and
    // 3 form the gap after it.
    const double radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
    const QPointF point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

QImage DrawProductLogo() {
  // QPainter can't paint on an indexed image, so the logo is drawn in RGB and converted at the
  // end, once the inner block has closed the painter.
  QImage canvas(120, 24, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    // Smoothed edges would bring in blended colours that the 16-entry table lacks. The fills, the
    // text and the background use table colours only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A small gear stands for the product's work, followed by its name.
    QPainterPath gear = GearPath(12, 12, 10.5, 8, 8);
    gear.addEllipse(QPointF(12, 12), 3.5, 3.5);
    // The circle lies inside the gear outline, so its area is enclosed twice and stays unfilled,
    // which makes the hub hole.
    gear.setFillRule(Qt::OddEvenFill);
    painter.fillPath(gear, QColor(0, 128, 128));
    painter.setPen(QColor(0, 0, 128));
    QFont font("DejaVu Sans", 1, QFont::Bold);
    // Replaces the point size of 1 given above and makes the text height independent of the
    // screen's resolution.
    font.setPixelSize(19);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.drawText(QRect(27, 0, 93, 24), Qt::AlignLeft | Qt::AlignVCenter, "Pravex");
    painter.fillRect(QRect(28, 21, 88, 2), QColor(0, 128, 128));
  }
  return canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

QImage DrawMakerLogo() {
  QImage canvas(80, 43, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // A blue ring with a tail is the maker's "Q"; the name runs beneath it.
  QLinearGradient blue(0, 0, 0, 30);
  blue.setColorAt(0, QColor(40, 110, 200));
  blue.setColorAt(1, QColor(10, 50, 120));
  QPainterPath ring;
  ring.addEllipse(QPointF(40, 14), 12, 12);
  ring.addEllipse(QPointF(40, 14), 7.5, 7.5);
  ring.setFillRule(Qt::OddEvenFill);
  painter.fillPath(ring, blue);
  painter.setPen(QPen(QColor(230, 120, 20), 4, Qt::SolidLine, Qt::RoundCap));
  // The tail starts inside the ring's opening, about 5.7 from the centre, and ends about 17.7 from
  // it, so it crosses the band between 7.5 and 12.
  painter.drawLine(QPointF(44, 18), QPointF(52, 27));
  painter.setPen(QColor(10, 50, 120));
  QFont font("DejaVu Sans", 1, QFont::Bold);
  font.setPixelSize(12);
  painter.setFont(font);
  painter.drawText(QRect(0, 28, 80, 15), Qt::AlignCenter, "Quenlor");
  return canvas;
}

QImage DrawLamp(bool connected) {
  QImage image = TransparentSquare(16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(128, 128, 128));
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  const QColor bright = connected ? QColor(120, 255, 120) : QColor(255, 120, 120);
  const QColor base = connected ? QColor(0, 160, 0) : QColor(200, 0, 0);
  // The glow is centred up and left of the lamp's middle at (8, 8), which gives an off-centre
  // highlight. Past its radius the base colour continues.
  QRadialGradient glow(QPointF(6.5, 6.5), 6.5);
  glow.setColorAt(0, bright);
  glow.setColorAt(1, base);
  painter.setBrush(glow);
  // This disc is 10 wide on a grey one of 14 with the same centre, which leaves a 2-pixel ring.
  painter.drawEllipse(QRectF(3, 3, 10, 10));
  return image;
}

QImage DrawGear(bool queued) {
  QImage image = TransparentSquare(16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath gear = GearPath(8, 8, 7.5, 5.5, 8);
  QPainterPath hole;
  hole.addEllipse(QPointF(8, 8), 2.5, 2.5);
  // The hole is cut out of the path itself, so its pixels stay transparent. The same path is
  // filled black for a queued item and so fits the opening exactly.
  painter.fillPath(gear.subtracted(hole), QColor(0, 128, 128));
  if (queued) painter.fillPath(hole, Qt::black);
  return image;
}
