// This file declares TImage, a control that shows a picture.
#pragma once

#include "platform/ui/TControl.h"
#include "platform/ui/TPicture.h"

// An image draws its picture at the top left, or centred with Center. Stretch scales the picture
// to the box; Proportional keeps the aspect ratio and, without Stretch, only shrinks a picture
// that is larger than the box. Transparent leaves out the picture's transparent colour; the
// see-through pixels of a picture from an image list are always left out.
class TImage : public TControl {
public:
  explicit TImage(TComponent* owner);

  TPicture* Picture() { return &FPicture; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool stretch);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool proportional);
  bool Center() const { return FCenter; }
  void SetCenter(bool center);
  // Where the picture lands inside the box, in client coordinates (empty without a picture).
  TRect DestRect() const;

private:
  friend class TImageWidget;
  TPicture FPicture;
  bool FStretch = false;
  bool FProportional = false;
  bool FCenter = false;
};
