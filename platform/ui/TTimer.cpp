// This file implements TTimer over a Qt timer.
#include "platform/ui/TTimer.h"

#include <QTimer>

#include "platform/ui/TApplication.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Application->Initialize();
  FTimer = new QTimer;
  FTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
    if (OnTimer) Application->Guard(this, [this] { OnTimer(this); });
  });
  Update();
}

TTimer::~TTimer() { delete FTimer; }

void TTimer::SetEnabled(bool enabled) {
  // Enabling a running timer must not restart its count.
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Update();
}

void TTimer::SetInterval(int interval) {
  if (interval == FInterval) return;
  FInterval = interval;
  if (FTimer->isActive()) FTimer->stop();
  Update();
}

void TTimer::Update() {
  if (FEnabled && FInterval > 0) {
    if (!FTimer->isActive()) FTimer->start(FInterval);
  } else {
    FTimer->stop();
  }
}
