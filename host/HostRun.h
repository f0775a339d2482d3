// This file declares HostRun: the host's event loop around the embedded control and the host's
// rules for ending it.
#pragma once

#include <QApplication>
#include <QObject>

#include "host/HideWatcher.h"
#include "host/HostMessageBoxes.h"
#include "host/HostOptions.h"
#include "host/HostWindow.h"

class HostRun {
public:
  HostRun(HostWindow& window, const HostOptions& options, QApplication& application,
          HostMessageBoxes& boxes);
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // Shows the window and runs the event loop until the window closes, the control hides itself
  // (--exit-when-hidden) or the time is up (--close-after). The last two are promises to a
  // script: from then on every message box is answered, so that the close handling that follows
  // cannot wait for a person. The run's timers stay until it is destroyed, so a time that falls
  // due during the close handling still answers the boxes.
  void Run();

private:
  void WatchControlHiding();
  void StartCloseTimer();
  void RequestClose();
  // The close option has fallen due: boxes are answered, then the close is asked for.
  void CloseDue();
  void TakeScreenshot(QWidget* widget);

  HostWindow& FWindow;
  const HostOptions& FOptions;
  QApplication& FApplication;
  HostMessageBoxes& FBoxes;
  // The context of the run's timers: they end with the run.
  QObject FTimers;
  HideWatcher FWatcher;
  QWidget* FControlWidget = nullptr;
  bool FCloseRequested = false;
  bool FScreenshotTaken = false;
};
