// This file implements TImageList.
#include "platform/ui/TImageList.h"

#include <QImage>

#include "platform/ui/UiInternal.h"

// Holds bitmaps of one common size, with transparency written into each image's alpha instead of
// being kept as a separate mask. AddMasked turns a colour into a black and white mask and passes
// it to Add, which scales, blanks and stores.
TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

void TImageList::SetSize(int width, int height) {
  FWidth = width;
  FHeight = height;
  FImages.clear();
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask) {
  QImage pixels = image.Image().convertToFormat(QImage::Format_ARGB32);
  // A null image becomes a fully transparent one, so Add still stores an entry and returns its
  // index.
  if (pixels.isNull()) {
    pixels = QImage(FWidth, FHeight, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
  }
  // Scaling ignores the aspect ratio: 24 x 12 becomes 16 x 16. The mask is scaled the same way,
  // which keeps both aligned.
  if (pixels.width() != FWidth || pixels.height() != FHeight)
    pixels = pixels.scaled(FWidth, FHeight);
  if (mask && !mask->Empty()) {
    QImage maskPixels = mask->Image().convertToFormat(QImage::Format_ARGB32);
    if (maskPixels.width() != FWidth || maskPixels.height() != FHeight)
      maskPixels = maskPixels.scaled(FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) {
      auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
      const auto* maskLine = reinterpret_cast<const QRgb*>(maskPixels.constScanLine(y));
      for (int x = 0; x < FWidth; ++x) {
        // A light mask pixel marks a see-through image pixel.
        if (qGray(maskLine[x]) >= 128) line[x] = qRgba(0, 0, 0, 0);
      }
    }
  }
  TBitmap stored;
  stored.SetImage(pixels);
  FImages.push_back(std::move(stored));
  return Count() - 1;
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
  TBitmap mask(image.Width(), image.Height());
  const TColor key = ColorToRGB(maskColor);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      mask.SetPixel(x, y, image.Pixel(x, y) == key ? clWhite : clBlack);
    }
  }
  return Add(image, &mask);
}

void TImageList::Delete(int index) {
  // Later images move down by one, so indexes held elsewhere shift. A bad index is ignored.
  if (index >= 0 && index < Count()) FImages.erase(FImages.begin() + index);
}

bool TImageList::GetBitmap(int index, TBitmap* bitmap) const {
  if (index < 0 || index >= Count() || !bitmap) return false;
  *bitmap = FImages[index];
  return true;
}
