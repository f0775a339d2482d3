// This file implements TFont.
#include "platform/ui/TFont.h"

#include <cmath>

void TFont::Assign(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FStyle = other.FStyle;
  FColor = other.FColor;
  // Runs even when the other font is identical, unlike the setters below, which stay silent when
  // the value does not change.
  Changed();
}

void TFont::SetName(std::string name) {
  if (name == FName) return;
  FName = std::move(name);
  Changed();
}

void TFont::SetHeight(int pixels) {
  // The sign is dropped before the comparison, so -11 on a font of height 11 changes nothing.
  if (pixels < 0) pixels = -pixels;
  if (pixels == FHeight) return;
  FHeight = pixels;
  Changed();
}

// Rounds to whole points: 11 pixels give 8.25, so 8; SetSize(8) gives 10.67, so 11 again.
int TFont::Size() const { return static_cast<int>(std::lround(FHeight * 72.0 / 96.0)); }

void TFont::SetSize(int points) {
  SetHeight(static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}
