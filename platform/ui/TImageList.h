// This file declares TImageList, a list of equally sized images with transparency masks.
#pragma once

#include <vector>

#include "platform/ui/TBitmap.h"
#include "platform/ui/TComponent.h"

// Images of Width x Height pixels (16 x 16 by default). A mask is a bitmap of the same size
// whose white pixels make the image's pixels see-through and whose black pixels keep them.
class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* owner);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Changing the size clears the list.
  void SetSize(int width, int height);
  int Count() const { return static_cast<int>(FImages.size()); }

  // Adds an image (scaled to the list's size) with its mask (nullptr: opaque); returns its
  // index.
  int Add(const TBitmap& image, const TBitmap* mask);
  // Adds an image whose pixels of maskColor are see-through.
  int AddMasked(const TBitmap& image, TColor maskColor);
  void Delete(int index);
  void Clear() { FImages.clear(); }
  // Copies image index into the bitmap, see-through pixels included; false for a bad index.
  bool GetBitmap(int index, TBitmap* bitmap) const;
  const TBitmap& Image(int index) const { return FImages.at(index); }

private:
  int FWidth = 16;
  int FHeight = 16;
  std::vector<TBitmap> FImages;
};
