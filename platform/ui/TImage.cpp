// This file implements TImage.
#include "platform/ui/TImage.h"

#include <QImage>
#include <QPainter>

#include "platform/ui/UiInternal.h"

// Draws a picture into the control's box through a paint callback that runs at each repaint. The
// callback reads the picture and the flags afresh, so the setters and the picture's OnChange only
// need to invalidate. DestRect alone decides place and size; the callback first clears the key
// colour, then scales the image into that rectangle.
TImage::TImage(TComponent* owner) : TControl(owner) {
  FPicture.OnChange = [this] { Invalidate(); };
  auto* widget = new PaintedWidget;
  widget->SetPaint([this](QPainter& painter) {
    const TBitmap* bitmap = FPicture.Bitmap();
    if (bitmap->Empty()) return;
    // QImage shares its pixels until written to; scanLine detaches this copy, so clearing pixels
    // below leaves the stored picture unchanged.
    QImage image = bitmap->Image();
    if (bitmap->Transparent() || Transparent()) {
      // The transparent colour's pixels are left out, as with a masked bitmap.
      const QRgb key = ToQColor(bitmap->TransparentColor()).rgb() & 0xFFFFFF;
      for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
          // The top byte is masked off on both sides, so a pixel matches by colour whatever its
          // alpha.
          if ((line[x] & 0xFFFFFF) == key) line[x] = qRgba(0, 0, 0, 0);
        }
      }
    }
    const TRect dest = DestRect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
  });
  InitWidget(widget);
  SetBounds(0, 0, 105, 105);
}

void TImage::SetStretch(bool stretch) {
  FStretch = stretch;
  Invalidate();
}

void TImage::SetProportional(bool proportional) {
  FProportional = proportional;
  Invalidate();
}

void TImage::SetCenter(bool center) {
  FCenter = center;
  Invalidate();
}

TRect TImage::DestRect() const {
  const int pictureWidth = FPicture.Width();
  const int pictureHeight = FPicture.Height();
  if (pictureWidth <= 0 || pictureHeight <= 0) return {};
  int width = pictureWidth;
  int height = pictureHeight;
  const bool larger = pictureWidth > Width() || pictureHeight > Height();
  // A 210 x 100 picture in a 105 x 105 box gets the scale min(0.5, 1.05) and becomes 105 x 50;
  // with Center its top is then (105 - 50) / 2 = 27.
  if (FProportional && (FStretch || larger)) {
    // Scaled to fit the box with the aspect ratio kept.
    const double scale = std::min(static_cast<double>(Width()) / pictureWidth,
                                  static_cast<double>(Height()) / pictureHeight);
    width = static_cast<int>(pictureWidth * scale);
    height = static_cast<int>(pictureHeight * scale);
  } else if (FStretch) {
    width = Width();
    height = Height();
  }
  int left = 0;
  int top = 0;
  if (FCenter) {
    // Negative for an unscaled picture wider than the box: 125 in 105 gives -10, which cuts both
    // sides equally.
    left = (Width() - width) / 2;
    top = (Height() - height) / 2;
  }
  return {left, top, left + width, top + height};
}
