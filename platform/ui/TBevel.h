// This file declares TBevel, a line or box drawn with a lowered or raised edge.
#pragma once

#include "platform/ui/TControl.h"

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape shape);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle style);

private:
  friend class TBevelWidget;
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};
