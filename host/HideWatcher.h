// This file holds HideWatcher, which notices the control hiding itself.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Watches the control's widget for the moment it hides itself; the window system's own hiding
// (a minimised window) does not count.
class HideWatcher final : public QObject {
public:
  std::function<void()> OnHidden;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous() && OnHidden) OnHidden();
    return QObject::eventFilter(watched, event);
  }
};
