// This file implements TButton over a Qt push button.
#include "platform/ui/TButton.h"

#include <QPushButton>

#include "platform/ui/UiInternal.h"

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QPushButton;
  widget->setAutoDefault(false);
  QObject::connect(widget, &QPushButton::clicked, widget, [this] { Click(); });
  SetMouseClicks(false);
  InitWidget(widget);
  SetBounds(0, 0, 75, 25);
}

void TButton::CaptionChanged() {
  if (auto* button = static_cast<QPushButton*>(Widget())) {
    // A single ampersand marks the accelerator in both toolkits.
    button->setText(ToQString(Caption()));
  }
}
