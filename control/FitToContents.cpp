// This file implements FitToContents over the component layer.
#include "control/FitToContents.h"

#include <algorithm>
#include <vector>

#include "platform/ui/TControl.h"

void FitToContents(TWinControl* container) {
  if (container == nullptr) return;
  int bottom = 0;
  int right = 0;
  struct Reanchor {
    TControl* Control;
    TAnchors Anchors;
  };
  std::vector<Reanchor> reanchor;
  for (int i = 0; i < container->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(container->Components(i));
    if (control == nullptr || !control->Visible()) continue;
    const TAnchors anchors = control->Anchors();
    if (anchors.Contains(akRight)) {
      reanchor.push_back({control, anchors});
      // Held by its left edge during the resize: without any horizontal anchor a control would
      // keep its relative centre and move.
      control->SetAnchors((anchors - TAnchors{akRight}) + TAnchors{akLeft});
    }
    bottom = std::max(bottom, control->Top() + control->Height());
    right = std::max(right, control->Left() + control->Width());
  }
  // The height goes first because it can change the client width.
  container->SetHeight(container->Height() + bottom - container->ClientHeight() + 3);
  container->SetWidth(container->Width() + right - container->ClientWidth() + 3);
  for (const Reanchor& entry : reanchor) entry.Control->SetAnchors(entry.Anchors);
}
