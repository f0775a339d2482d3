// This file implements TLoggerObj and the process-wide Logger.
#include "support/QNL_LoggerObj.h"

TLoggerObj* Logger = nullptr;

TLoggerObj::TLoggerObj() {}
TLoggerObj::~TLoggerObj() {}
void TLoggerObj::Log(const std::string& message) { FLines.Add(message); }
void TLoggerObj::AddLines(const TStringList& lines, bool append) {
  if (!append) FLines.Clear();
  FLines.AddStrings(lines);
}
void TLoggerObj::SaveToFile() {}
void TLoggerObj::GetLines(TStringList& target, bool append) const {
  if (!append) target.Clear();
  target.AddStrings(FLines);
}
void TLoggerObj::SetAutoSaveInterval(int interval) {
  FAutoSaveInterval = interval;
  FUnsavedCount = 0;
}
void TLoggerObj::WriteMachineInfo() {}
void TLoggerObj::InitDefaults() {}
void TLoggerObj::CheckAutoSave(int) {}
