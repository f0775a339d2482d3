// This file implements the colour conversion of the layer's value types.
#include "platform/ui/UiTypes.h"

TColor ColorToRGB(TColor color) {
  if ((color & clSystemColor) == 0) return color & 0x00FFFFFF;
  switch (color & 0xFF) {
    case 5: return clWhite;                    // window
    case 8: return clBlack;                    // window text
    case 13: return RGB(0, 120, 215);          // highlight
    case 14: return clWhite;                   // highlight text
    case 15: return RGB(240, 240, 240);        // button face
    case 16: return RGB(160, 160, 160);        // button shadow
    case 18: return clBlack;                   // button text
    case 20: return clWhite;                   // button highlight
    case 24: return RGB(255, 255, 225);        // info background
    default: return RGB(192, 192, 192);
  }
}
