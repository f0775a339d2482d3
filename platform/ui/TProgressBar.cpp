// This file implements TProgressBar over a Qt progress bar.
#include "platform/ui/TProgressBar.h"

#include <QProgressBar>
#include <algorithm>

// Keeps a range and a position, and hands all three to the Qt bar through Apply whenever one of
// them is set.
TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QProgressBar;
  widget->setTextVisible(false);
  InitWidget(widget);
  SetBounds(0, 0, 150, 16);
  Apply();
}

void TProgressBar::SetMin(int min) {
  FMin = min;
  // A minimum above the maximum pulls the maximum along: SetMin(120) on 0 to 100 gives 120 to 120.
  FMax = std::max(FMax, FMin);
  Apply();
}

void TProgressBar::SetMax(int max) {
  FMax = max;
  FMin = std::min(FMin, FMax);
  Apply();
}

void TProgressBar::SetPosition(int position) {
  FPosition = position;
  Apply();
}

void TProgressBar::Apply() {
  // std::clamp requires FMin <= FMax, which both limit setters restore before they call this.
  FPosition = std::clamp(FPosition, FMin, FMax);
  if (auto* bar = static_cast<QProgressBar*>(Widget())) {
    bar->setRange(FMin, FMax);
    bar->setValue(FPosition);
  }
}
