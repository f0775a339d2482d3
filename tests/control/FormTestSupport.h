// This file holds helpers of the control tests: a set-up form, an answering message-box service,
// waiting with the message pump, and reading the log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/PravexMain.h"
#include "support/QNL_LoggerObj.h"

// Answers every message box from a script of answers (IDOK when the script has run out) and
// records what was asked. Restores the previous service when it goes.
class AnsweringBoxes {
public:
  AnsweringBoxes() {
    FPrevious = Application->SetMessageBoxService([this](const MessageBoxRequest& request) {
      Requests.push_back(request);
      if (FAnswers.empty()) return IDOK;
      const int answer = FAnswers.front();
      FAnswers.erase(FAnswers.begin());
      return answer;
    });
  }
  ~AnsweringBoxes() { Application->SetMessageBoxService(std::move(FPrevious)); }
  AnsweringBoxes(const AnsweringBoxes&) = delete;
  AnsweringBoxes& operator=(const AnsweringBoxes&) = delete;

  void Answer(std::vector<int> answers) { FAnswers = std::move(answers); }

  std::vector<MessageBoxRequest> Requests;

private:
  std::vector<int> FAnswers;
  MessageBoxService FPrevious;
};

// A form as the control framework makes it: created, initialised and shown.
inline std::unique_ptr<TPravex> MakeForm() {
  Application->Initialize();
  auto form = std::make_unique<TPravex>(nullptr);
  form->Initialize();
  form->Show();
  return form;
}

// Pumps the message queue until done() holds or the time is up; returns done().
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) Application->ProcessMessages();
  return done();
}

// The log lines as the logger holds them.
inline std::vector<std::string> LogLines() {
  TStringList lines;
  Logger->GetLines(lines, false);
  return lines.Texts();
}

inline bool LogHas(const std::string& part) {
  for (const std::string& line : LogLines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

inline int LogCount(const std::string& part) {
  int count = 0;
  for (const std::string& line : LogLines())
    if (line.find(part) != std::string::npos) ++count;
  return count;
}

inline std::string Column(TListItem* row, int subItem) {
  return row->SubItems()->Count() > subItem ? row->SubItems()->Strings(subItem) : std::string();
}

inline std::string Panel(TPravex& form, int index) {
  return form.sbDetail->Panels()->Items(index)->Text();
}
