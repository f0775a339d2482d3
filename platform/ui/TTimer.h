// This file declares TTimer, a component that ticks at an interval while enabled.
#pragma once

#include "platform/ui/TComponent.h"

class QTimer;

// Ticks every Interval milliseconds while enabled (the default). Enabling a timer that is
// already enabled changes nothing, so its count is not restarted; disabling stops it, and a new
// interval restarts the count. OnTimer runs inside Application's guard.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  int Interval() const { return FInterval; }
  void SetInterval(int interval);

  TNotifyEvent OnTimer;

private:
  void Update();
  QTimer* FTimer = nullptr;
  bool FEnabled = true;
  int FInterval = 1000;
};
