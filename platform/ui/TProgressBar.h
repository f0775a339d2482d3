// This file declares TProgressBar, a bar that shows a position within a range.
#pragma once

#include "platform/ui/TControl.h"

class TProgressBar : public TWinControl {
public:
  explicit TProgressBar(TComponent* owner);

  int Min() const { return FMin; }
  void SetMin(int min);
  int Max() const { return FMax; }
  void SetMax(int max);
  // Kept within Min and Max.
  int Position() const { return FPosition; }
  void SetPosition(int position);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool smooth) { FSmooth = smooth; }

private:
  void Apply();
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  bool FSmooth = false;
};
