// This file implements TPicture, which repaints its image control on every change.
#include "platform/ui/TPicture.h"

TPicture::TPicture() {
  FBitmap.OnChange = [this] {
    if (OnChange) OnChange();
  };
}

void TPicture::Assign(const TBitmap* bitmap) {
  if (bitmap) {
    FBitmap = *bitmap;
  } else {
    FBitmap.Clear();
  }
}
