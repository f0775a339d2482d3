// This file declares TLabel, a control that shows a text.
#pragma once

#include "platform/ui/TControl.h"

// A label shows its caption in its font. With AutoSize (the default) it takes the size of its
// text after every change of caption or font; with WordWrap as well it keeps its width and takes
// the height of the wrapped text. A label that is not transparent fills itself with its colour.
// Line breaks (CR LF or LF) in the caption start new lines.
class TLabel : public TControl {
public:
  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wordWrap);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout layout);

protected:
  void CaptionChanged() override;
  void AppearanceChanged() override;

private:
  friend class TLabelWidget;
  void AdjustSize();

  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  TTextLayout FLayout = tlTop;
};
