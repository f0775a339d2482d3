// This file declares TBitmap, a picture in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UiTypes.h"

class QImage;

// A bitmap of 32-bit pixels, each with its own transparency. Copying copies the pixels.
// Loading raises Exception ("EFOpenError" when the file cannot be read, "EInvalidGraphic" when
// its bytes are not a picture); on failure the bitmap keeps its previous contents.
class TBitmap {
public:
  TBitmap();
  TBitmap(int width, int height);  // filled with opaque white
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  ~TBitmap();

  int Width() const;
  int Height() const;
  bool Empty() const;
  void SetSize(int width, int height);
  void Clear();  // empty again

  void LoadFromFile(const std::string& path);
  void LoadFromData(const void* data, std::size_t size);
  // Saves as BMP, or PNG when the name ends in ".png"; false when it cannot be written.
  bool SaveToFile(const std::string& path) const;

  TColor Pixel(int x, int y) const;  // clNone for a see-through pixel or outside
  void SetPixel(int x, int y, TColor color);  // clNone makes the pixel see-through
  void FillRect(const TRect& rect, TColor color);

  // A transparent bitmap is drawn without the pixels of its transparent colour, which is the
  // colour of its bottom-left pixel.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);
  TColor TransparentColor() const;

  // Called after every change of the pixels or of the transparency.
  std::function<void()> OnChange;

  // The pixels; for the Qt side of the layer.
  const QImage& Image() const;
  void SetImage(const QImage& image);

private:
  void Changed();

  std::unique_ptr<QImage> FImage;
  bool FTransparent = false;
};
