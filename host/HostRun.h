// This file declares HostRun: the host's event loop around the embedded control and the host's
// rules for ending it.
#pragma once

#include <QApplication>
#include <QObject>

#include "host/HideWatcher.h"
#include "host/HostOptions.h"
#include "host/HostWindow.h"

class HostRun {
public:
  HostRun(THostWindow& window, const THostOptions& options, QApplication& application);
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // Shows the window and runs the event loop until the window closes, the control hides itself
  // (--exit-when-hidden) or the time is up (--close-after).
  void Run();

private:
  void WatchControlHiding();
  void StartCloseTimer();
  void RequestClose();
  void TakeScreenshot(QWidget* widget);

  THostWindow& FWindow;
  const THostOptions& FOptions;
  QApplication& FApplication;
  // The context of the run's timers: they end with the run.
  QObject FTimers;
  THideWatcher FWatcher;
  QWidget* FControlWidget = nullptr;
  bool FCloseRequested = false;
  bool FScreenshotTaken = false;
};
