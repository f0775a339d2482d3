// This file declares TFont, the font of a control.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/UiTypes.h"

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// Name, size, style and colour of a text font. The size is kept as a character height in pixels;
// the point size is that height at 96 pixels per inch. Every change calls OnChange.
class TFont {
public:
  TFont() = default;
  TFont(const TFont& other) { Assign(other); }
  TFont& operator=(const TFont& other) { Assign(other); return *this; }

  // Copies name, height, style and colour (not OnChange) and reports the change.
  void Assign(const TFont& other);

  const std::string& Name() const { return FName; }
  void SetName(std::string name);
  int Height() const { return FHeight; }  // pixels
  void SetHeight(int pixels);
  int Size() const;  // points
  void SetSize(int points);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

  bool operator==(const TFont& other) const {
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor;
  }

  std::function<void()> OnChange;

private:
  void Changed();

  std::string FName = "MS Sans Serif";
  int FHeight = 11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
};
