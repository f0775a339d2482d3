// This file implements HostMessageBoxes over the application's event filter.
#include "host/HostMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <string>

#include "host/HostOutput.h"

namespace {

// The most of a box's text that goes into its line: the text can carry what a server sent.
constexpr qsizetype MaxPrintedBoxText = 2000;

// The text on one line (each run of blanks and line breaks becomes one blank), cut at the bound.
std::string OneLine(const QString& text) {
  const QString line = text.simplified();
  if (line.size() <= MaxPrintedBoxText) return line.toStdString();
  return line.left(MaxPrintedBoxText).toStdString() + "...";
}

std::string BoxLine(const QMessageBox& box) {
  return "box \"" + OneLine(box.windowTitle()) + "\": " + OneLine(box.text());
}

}  // namespace

HostMessageBoxes::HostMessageBoxes() { qApp->installEventFilter(this); }

HostMessageBoxes::~HostMessageBoxes() { qApp->removeEventFilter(this); }

void HostMessageBoxes::AnswerFromNowOn() {
  FAnswering = true;
  // An open box runs its own event loop, so a click ends it with that answer at once.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible()) Answer(*box);
  }
}

bool HostMessageBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      PrintError(BoxLine(*box));
      // Answered from its own event loop: a box closed while it is still being shown would
      // leave that loop waiting.
      if (FAnswering) QTimer::singleShot(0, box, [box] { Answer(*box); });
    }
  }
  return QObject::eventFilter(watched, event);
}

void HostMessageBoxes::Answer(QMessageBox& box) {
  QAbstractButton* button = box.button(QMessageBox::Yes);
  if (!button) button = box.button(QMessageBox::Ok);
  if (!button) {
    box.reject();
    return;
  }
  PrintError("box \"" + OneLine(box.windowTitle()) + "\" answered " +
             OneLine(button->text().remove('&')));
  button->click();
}
