// This file declares TSyncJob, one update job: a node of the job tree with its state formulas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rtl/TStringList.h"

class TSyncConfigINI;
class TSyncParser;
class TSyncSession;
class TSyncUpdateFile;

// A job owns its update files and its dependent jobs (freed last to first when it goes); its
// parent and its evaluator are references only. Every formula is held raw and evaluated through
// the session's evaluator on each read. The engine sets the state flags; the control sets only
// Selected.
class TSyncJob : public TObject {
public:
  explicit TSyncJob(TSyncParser* parser = nullptr);
  ~TSyncJob() override;
  TSyncJob(const TSyncJob&) = delete;
  TSyncJob& operator=(const TSyncJob&) = delete;

  // Adds one update file from an UPDATEFILE value "key,remote name,arguments" (split by the
  // comma-text rule; items after the third are ignored). Throws "Incorrect parameter count in
  // AddUpdateFile." for fewer than three items; a key that cannot be evaluated discards the file
  // silently.
  void AddUpdateFile(const std::string& value);
  // Appends child, named by its evaluated Name; an evaluation error propagates and frees child.
  void AddDependent(std::unique_ptr<TSyncJob> child);

  int UpdateFileCount() const { return FUpdateFiles.Count(); }
  int DependentCount() const { return FDependents.Count(); }
  // None for an index out of range.
  TSyncUpdateFile* GetUpdateFile(int index) const;
  TSyncJob* GetDependent(int index) const;
  // The lists themselves: each entry named by the file's key or the child's name as evaluated
  // when it was added.
  const TStringList& UpdateFiles() const { return FUpdateFiles; }
  const TStringList& Dependents() const { return FDependents; }

  // Each evaluates its formula now; evaluation errors propagate.
  std::string GetName() const;
  std::string GetRefreshVersion() const;
  std::string GetFTPHost() const;
  std::string GetFTPPath() const;

  // Evaluates ExistFormula, then ExpiredFormula (only when installed), then StaleFormula (only
  // when installed and not expired), then FileSizeFormula into the flags and the size. Never
  // throws: a failure sets Error, logs the "### Exception in TSyncJob.ResolveSettings" block and
  // gives false; the flags assigned before it keep their new values. Never clears Error.
  bool ResolveSettings();
  // The value, evaluated, of the first %variable% that ExistFormula names; empty when it names
  // none. Evaluation errors propagate.
  std::string GetExistVariableValue() const;

  bool Exist() const { return FExist; }
  bool Stale() const { return FStale; }
  bool Expired() const { return FExpired; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool selected) { FSelected = selected; }
  bool Error() const { return FError; }
  std::int32_t FileSize() const { return FFileSize; }
  const std::string& SectionName() const { return FSectionName; }
  TSyncJob* Parent() const { return FParent; }
  TSyncParser* Parser() const { return FParser; }

private:
  friend class TSyncConfigINI;  // the loader fills the raw formulas and links the tree
  friend class TSyncSession;    // the phases set and clear Error

  TSyncParser* FParser;
  bool FExist = false;
  bool FStale = false;
  bool FExpired = false;
  bool FSelected = false;
  bool FError = false;
  std::string FExistFormula;
  std::string FStaleFormula;
  std::string FExpiredFormula;
  TStringList FUpdateFiles;  // owns its TSyncUpdateFile objects
  TStringList FDependents;   // owns its TSyncJob objects
  TSyncJob* FParent = nullptr;
  std::string FFileSizeFormula;
  std::int32_t FFileSize = 0;
  std::string FSectionName;
  std::string FName;
  std::string FRefreshVersion;
  std::string FFTPHost;
  std::string FFTPPath;
};
