// This file implements TBitmap over QImage.
#include "platform/ui/TBitmap.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "platform/ui/UiInternal.h"
#include "rtl/Exception.h"

namespace {

// Holds a picture as a QImage that is either null or in ARGB32 format, and translates between
// TColor, with red in its low byte, and Qt's pixels. Methods that change pixels or transparency
// finish with Changed, which runs OnChange. TPicture connects its bitmap's OnChange to its own, so
// an edit made directly on the bitmap reaches the picture's listener too.
QRgb ToQRgb(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgba(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, 255);
}

TColor FromQRgb(QRgb pixel) { return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

}  // namespace

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}

TBitmap::TBitmap(int width, int height)
    : FImage(std::make_unique<QImage>(width, height, QImage::Format_ARGB32)) {
  FImage->fill(Qt::white);
}

TBitmap::TBitmap(const TBitmap& other)
    : FImage(std::make_unique<QImage>(*other.FImage)),
      FTransparent(other.FTransparent) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this == &other) return *this;
  *FImage = *other.FImage;
  FTransparent = other.FTransparent;
  Changed();
  return *this;
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return FImage->width(); }
int TBitmap::Height() const { return FImage->height(); }
bool TBitmap::Empty() const { return FImage->isNull(); }

// Keeps the old pixels at the top left and fills new area with white. Going from 10x10 to 20x5
// keeps the upper five rows and adds ten white columns.
void TBitmap::SetSize(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  if (!FImage->isNull()) {
    // The painter ends with this block, before the image is assigned.
    QPainter painter(&image);
    painter.drawImage(0, 0, *FImage);
  }
  *FImage = image;
  Changed();
}

void TBitmap::Clear() {
  *FImage = QImage();
  Changed();
}

void TBitmap::LoadFromFile(const std::string& path) {
  QFile file(ToQString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw Exception("Cannot open file \"" + path + "\". " + FromQString(file.errorString()),
                    "EFOpenError");
  }
  const QByteArray bytes = file.readAll();
  LoadFromData(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Decodes into a local image first, so bytes that are not a picture raise the error before FImage
// is touched.
void TBitmap::LoadFromData(const void* data, std::size_t size) {
  QImage image;
  if (!image.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size)))
    throw Exception("Bitmap image is not valid", "EInvalidGraphic");
  *FImage = image.convertToFormat(QImage::Format_ARGB32);
  Changed();
}

bool TBitmap::SaveToFile(const std::string& path) const {
  const bool png = path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4))
                                               .compare(".png", Qt::CaseInsensitive) == 0;
  return FImage->save(ToQString(path), png ? "PNG" : "BMP");
}

// Partly see-through pixels return their colour without the alpha; only alpha 0 gives clNone.
TColor TBitmap::Pixel(int x, int y) const {
  if (!FImage->valid(x, y)) return clNone;
  const QRgb pixel = FImage->pixel(x, y);
  return qAlpha(pixel) == 0 ? clNone : FromQRgb(pixel);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (!FImage->valid(x, y)) return;
  FImage->setPixel(x, y, color == clNone ? qRgba(0, 0, 0, 0) : ToQRgb(color));
  Changed();
}

void TBitmap::FillRect(const TRect& rect, TColor color) {
  if (FImage->isNull()) return;
  QPainter painter(FImage.get());
  // Source mode overwrites the pixels. With the default blending, a fill with clNone would leave
  // them as they were.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                   color == clNone ? QColor(0, 0, 0, 0) : ToQColor(color));
  // The painter must let go of the image before OnChange runs, since a listener may read or
  // replace it.
  painter.end();
  Changed();
}

void TBitmap::SetTransparent(bool transparent) {
  if (transparent == FTransparent) return;
  FTransparent = transparent;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (FImage->isNull()) return clNone;
  return FromQRgb(FImage->pixel(0, FImage->height() - 1));
}

const QImage& TBitmap::Image() const { return *FImage; }

void TBitmap::SetImage(const QImage& image) {
  *FImage = image.convertToFormat(QImage::Format_ARGB32);
  Changed();
}

void TBitmap::Changed() {
  if (OnChange) OnChange();
}
