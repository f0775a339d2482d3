// This file holds the helpers that the component-layer tests share: recorded message boxes and
// errors, and real input sent to the widgets of controls.
#pragma once

#include <QTest>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/UI.h"

// Answers every message box with the next queued answer (IDOK when none is left) and records
// the requests; the previous service comes back at the end of the scope.
class ScopedMessageBoxes {
public:
  explicit ScopedMessageBoxes(std::deque<int> answers = {}) : FAnswers(std::move(answers)) {
    FPrevious = Application->SetMessageBoxService([this](const MessageBoxRequest& request) {
      FRequests.push_back(request);
      if (FAnswers.empty()) return IDOK;
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    });
  }
  ~ScopedMessageBoxes() { Application->SetMessageBoxService(std::move(FPrevious)); }
  ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
  ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

  const std::vector<MessageBoxRequest>& Requests() const { return FRequests; }

private:
  std::deque<int> FAnswers;
  std::vector<MessageBoxRequest> FRequests;
  MessageBoxService FPrevious;
};

struct RecordedError {
  TObject* Sender;
  std::string Message;
  std::string ClassName;
};

// Installs an application handler of unhandled errors that records them.
class ScopedErrorRecorder {
public:
  ScopedErrorRecorder() {
    FPrevious = Application->OnException;
    Application->OnException = [this](TObject* sender, const Exception& error) {
      FErrors.push_back({sender, error.Message(), error.ClassName()});
    };
  }
  ~ScopedErrorRecorder() { Application->OnException = FPrevious; }
  ScopedErrorRecorder(const ScopedErrorRecorder&) = delete;
  ScopedErrorRecorder& operator=(const ScopedErrorRecorder&) = delete;

  const std::vector<RecordedError>& Errors() const { return FErrors; }

private:
  std::vector<RecordedError> FErrors;
  TExceptionEvent FPrevious;
};

// Shows the form and makes it the active window, so that key input reaches its controls.
inline bool ShowActive(TForm& form) {
  form.Show();
  QWidget* window = form.Widget()->window();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}
