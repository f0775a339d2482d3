// This file implements HostRun.
#include "host/HostRun.h"

#include <QTimer>

#include <chrono>

#include "host/HostOutput.h"

HostRun::HostRun(HostWindow& window, const HostOptions& options, QApplication& application,
                 HostMessageBoxes& boxes)
    : FWindow(window), FOptions(options), FApplication(application), FBoxes(boxes) {}

HostRun::~HostRun() { FWindow.OnCloseRequest = nullptr; }

void HostRun::Run() {
  FWindow.OnCloseRequest = [this] { RequestClose(); };
  WatchControlHiding();
  StartCloseTimer();
  FWindow.show();
  if (!FCloseRequested) FApplication.exec();
  if (FControlWidget) FControlWidget->removeEventFilter(&FWatcher);
}

void HostRun::WatchControlHiding() {
  for (QObject* child : FWindow.children())
    if (auto* widget = qobject_cast<QWidget*>(child)) FControlWidget = widget;
  if (!FControlWidget) return;
  FWatcher.OnHidden = [this] {
    TakeScreenshot(FControlWidget);
    if (FOptions.ExitWhenHidden && !FCloseRequested) {
      Print("control hidden");
      QTimer::singleShot(0, &FTimers, [this] { CloseDue(); });
    }
  };
  FControlWidget->installEventFilter(&FWatcher);
}

void HostRun::StartCloseTimer() {
  if (FOptions.CloseAfter < 0) return;
  QTimer::singleShot(std::chrono::milliseconds(static_cast<long long>(FOptions.CloseAfter * 1000)),
                     &FTimers, [this] { CloseDue(); });
}

void HostRun::RequestClose() {
  if (FCloseRequested) return;
  FCloseRequested = true;
  TakeScreenshot(&FWindow);
  // Quitting ends the event loop once the control's running work has returned to it; the
  // control itself is closed there, never from inside its own calls.
  FApplication.quit();
}

void HostRun::CloseDue() {
  // First, so that a box open now ends with the answer that lets the control end rather than
  // with the no-answer that quitting its event loop would give it.
  FBoxes.AnswerFromNowOn();
  RequestClose();
}

void HostRun::TakeScreenshot(QWidget* widget) {
  if (FOptions.Screenshot.empty() || FScreenshotTaken) return;
  FScreenshotTaken = widget->grab().save(QString::fromStdString(FOptions.Screenshot), "PNG");
  if (FScreenshotTaken) Print("screenshot " + FOptions.Screenshot);
}
