// This file declares TCanvas, the drawing state an owner-draw handler sees.
#pragma once

#include "platform/ui/TFont.h"
#include "platform/ui/UiTypes.h"

// What an owner-draw handler may change before an item is drawn.
class TCanvas {
public:
  TFont* Font() { return &FFont; }
  TColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor color) { FBrushColor = color; }

private:
  TFont FFont;
  TColor FBrushColor = clWindow;
};
