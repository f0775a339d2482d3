// This file declares TButton, a push button.
#pragma once

#include "platform/ui/TControl.h"

// A push button runs OnClick when pressed. On its form, Enter presses the visible and enabled
// default button; Escape presses the visible and enabled cancel button.
class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner);

  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault) { FDefault = isDefault; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool isCancel) { FCancel = isCancel; }

protected:
  void CaptionChanged() override;

private:
  bool FDefault = false;
  bool FCancel = false;
};
