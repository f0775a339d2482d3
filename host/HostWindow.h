// This file holds HostWindow, the host's window around the control.
#pragma once

#include <QCloseEvent>
#include <QWidget>

#include <functional>

// Closing it, by the user or by the host's own rules, asks the host to close the control; the
// control is closed and released only from the top of the event loop.
class HostWindow final : public QWidget {
public:
  std::function<void()> OnCloseRequest;

protected:
  void closeEvent(QCloseEvent* event) override {
    if (OnCloseRequest) OnCloseRequest();
    event->accept();
  }
};
