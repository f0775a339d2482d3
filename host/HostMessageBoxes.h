// This file declares HostMessageBoxes, the host's watch over the message boxes the control shows.
#pragma once

#include <QObject>

class QMessageBox;

// Prints every message box on standard error when it appears (caption and text on one line), so
// that a script sees why a run failed. Once the host's close is due, it answers every box that
// is open or opens later with the answer that lets the control end (Yes where there is one,
// else OK): the boxes stay what the control shows, but nobody has to be there to press a button.
// The boxes are the toolkit's, which host and control share; the control's own message box
// service is out of the host's reach behind the library's four exports.
class HostMessageBoxes final : public QObject {
public:
  // Watches the application's boxes from now until destruction.
  HostMessageBoxes();
  ~HostMessageBoxes() override;

  // Answers the open boxes at once and every later one as soon as it runs.
  void AnswerFromNowOn();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static void Answer(QMessageBox& box);

  bool FAnswering = false;
};
