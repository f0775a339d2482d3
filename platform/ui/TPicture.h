// This file declares TPicture, the picture of an image control.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/TBitmap.h"

// The picture that an image control shows; each change repaints the control.
class TPicture {
public:
  TPicture();
  TBitmap* Bitmap() { return &FBitmap; }
  const TBitmap* Bitmap() const { return &FBitmap; }
  void LoadFromFile(const std::string& path) { FBitmap.LoadFromFile(path); }
  // Copies the given bitmap; nullptr clears the picture.
  void Assign(const TBitmap* bitmap);
  int Width() const { return FBitmap.Width(); }
  int Height() const { return FBitmap.Height(); }

  std::function<void()> OnChange;

private:
  TBitmap FBitmap;
};
