// This file declares TPanel, a container drawn with its colour, bevels and caption.
#pragma once

#include "platform/ui/TControl.h"

// A panel fills itself with its colour and draws an outer and an inner bevel (raised outer by
// default). Aligned children are placed inside the bevels and the border width.
class TPanel : public TWinControl {
public:
  explicit TPanel(TComponent* owner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut bevel);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int width);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);

protected:
  TRect AlignRect() const override;

private:
  friend class TPanelWidget;
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  TAlignment FAlignment = taCenter;
};
