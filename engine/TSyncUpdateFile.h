// This file declares TSyncUpdateFile, one update file of a job: a program to download and run.
#pragma once

#include <string>

#include "rtl/TStringList.h"

class TSyncParser;
class TSyncSession;

// The key, the remote name and the arguments are raw formula text, evaluated with the job's
// evaluator on every read; so is the local path. The evaluator is shared, not owned. The
// transfer step sets the local path and Transferred, the execution step Executed.
class TSyncUpdateFile : public TObject {
public:
  TSyncUpdateFile(TSyncParser* parser, std::string key, std::string remoteName,
                  std::string arguments);
  ~TSyncUpdateFile() override;
  TSyncUpdateFile(const TSyncUpdateFile&) = delete;
  TSyncUpdateFile& operator=(const TSyncUpdateFile&) = delete;

  // Each evaluates its field now; evaluation errors propagate.
  std::string GetKey() const;
  std::string GetRemoteName() const;
  std::string GetLocalPath() const;
  std::string GetArguments() const;

  bool Transferred() const { return FTransferred; }
  bool Executed() const { return FExecuted; }

private:
  friend class TSyncSession;  // the transfer and execution steps

  TSyncParser* FParser;
  std::string FKey;
  std::string FRemoteName;
  std::string FLocalPath;
  std::string FArguments;
  bool FTransferred = false;
  bool FExecuted = false;
};
