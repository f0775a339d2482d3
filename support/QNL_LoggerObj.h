// This file declares TLoggerObj, the session logger, and Logger, its process-wide instance.
#pragma once

#include <ctime>
#include <string>

#include "rtl/TStringList.h"

// The log is a list of text lines held in memory and written whole to one file. It opens with a
// machine-information block, written when the first line is logged into an empty list. Used on
// the UI thread only.
class TLoggerObj {
public:
  TLoggerObj();
  // Saves the file one last time; a save failure other than "Cannot create file" is swallowed
  // here, since a destructor cannot report it.
  virtual ~TLoggerObj();

  TLoggerObj(const TLoggerObj&) = delete;
  TLoggerObj& operator=(const TLoggerObj&) = delete;

  // Adds one time-stamped line ("<date> <time>: <message>").
  void Log(const std::string& message);
  // Adds copies of the lines without time stamps, or replaces the log with them.
  void AddLines(const TStringList& lines, bool append);
  // Writes every line followed by CR LF to FileName. A file that cannot be created is ignored
  // (the lines stay in memory); any other failure is thrown.
  void SaveToFile();
  // Copies the log lines into target, after its own lines when append is true.
  void GetLines(TStringList& target, bool append) const;
  void SetAutoSaveInterval(int interval);

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& fileName) { FFileName = fileName; }

private:
  void WriteMachineInfo();
  void InitDefaults();
  void CheckAutoSave(int linesAdded);

  std::string FFileName;
  bool FTimeStamps = true;
  bool FMachineInfo = true;
  TStringList FLines;
  std::string FTempDir;
  std::string FWinDir;
  int FAutoSaveInterval = 0;
  int FUnsavedCount = 0;
  bool FActive = true;
};

// The time stamp of a line logged at time: the locale's short date, then a blank and the long
// time unless the time is exactly midnight.
std::string LogTimeStamp(const std::tm& time);

// The process-wide logger: created when the library is loaded, destroyed (and so saved) when it
// is unloaded.
extern TLoggerObj* Logger;
