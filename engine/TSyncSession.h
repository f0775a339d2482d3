// This file declares TSyncSession, the update session: start-up, phases, shutdown and log upload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/TSessionStatus.h"
#include "engine/TSyncStatusEvent.h"
#include "engine/TSyncStatusKind.h"
#include "rtl/TStringList.h"

class TSyncConfigINI;
class TSyncJob;
class TSyncParser;
class TSyncTransferHTTP;

// The top object of the update engine. It owns the evaluator, the configuration, the transfer
// object and the top-level jobs, and answers its caller only through OnStatus.
//
// Calling order: set OnStatus and ConfigFile; Startup (once); ListJobs; then JobsValidate,
// JobsTransfer and JobsExecute any number of times; at last Destroy (or the destructor), which
// shuts the session down and posts its log.
//
// Everything runs on the caller's thread. Status events are delivered synchronously, and the
// handler may pump the message queue, so a caller's command can arrive in the middle of an
// operation: SetCancelled is observed by the phases and the downloads, GetJobDepth and
// GetTransferSize may be asked, but a phase (or Startup) started while another one of this
// session runs is refused: it logs a "###" line and returns without touching anything.
class TSyncSession {
public:
  // The largest configuration or version file a session fetches: real ones are a few kilobytes,
  // and the configuration is read into memory whole.
  static constexpr std::uint64_t MaxStartupFileSize = 16 * 1024 * 1024;

  TSyncSession();
  // Runs Destroy when the caller has not; an error it raises cannot leave a destructor, so it is
  // logged here instead. Call Destroy first to receive that error.
  virtual ~TSyncSession();
  TSyncSession(const TSyncSession&) = delete;
  TSyncSession& operator=(const TSyncSession&) = delete;

  // Logs ">>> Destroy Begin", shuts down (which uploads the log), logs "BYE!" and "<<< Destroy
  // End". An error of the log upload propagates and ends it there; the owned objects are
  // released by the destructor all the same. Runs once: later calls do nothing.
  void Destroy();

  // Fetches the configuration file to "PXCONFIG.tmp", creates and loads the evaluator, the
  // configuration, the transfer object and the jobs, and fetches the version file to
  // "PXVER.tmp". Raises on failure; what was created stays for the shutdown. Without a private
  // temporary folder it raises the reason at once, before anything is fetched. Runs once in the
  // session's life: a second call logs a "###" line and does nothing.
  void Startup();
  // One download of url into fileName, without retries, of at most MaxStartupFileSize bytes; it
  // pumps the message queue and ends on Cancelled while it runs. Reports skError when it fails.
  bool FetchFile(const std::string& url, const std::string& fileName);

  void DoStatus(TSyncStatusKind kind, const std::string& text, std::int32_t index,
                std::int32_t count, TSyncJob* job);
  void DoStatusText(TSyncStatusKind kind, const std::string& text);
  // The transfer object's status handler: passes kinds 1 to 3 on unchanged, without a job.
  void TransferStatus(TSyncStatusKind kind, const std::string& text, std::int32_t value1,
                      std::int32_t value2);

  // True when the upper-cased evaluated Options setting contains the upper-cased word; false
  // without a configuration and for an empty word. An evaluation error propagates.
  bool HasOption(const std::string& word);
  // "<domain>-<computer>-<user>".
  std::string GetClientID() const;

  // The phases. Each walks the tree depth first, parent before dependents, and reports every
  // step through OnStatus; a job's failure sets its error flag and the phase goes on.
  void ListJobs();
  void JobsValidate();
  void JobsTransfer();
  void JobsExecute();
  // 0 for a top-level job and for a job that is not in this session's tree.
  std::int32_t GetJobDepth(const TSyncJob* job) const;
  // Files and bytes that the selected jobs would download; a job's size counts once per file.
  void GetTransferSize(std::int32_t& files, std::int32_t& bytes);

  // Run by Destroy: writes the INI lookups to the log, deletes the temporary files, uploads the
  // log and frees the owned objects.
  void ShutDown();
  void UploadLogFile();

  // Properties.
  const std::string& ConfigFile() const { return FConfigFile; }
  void SetConfigFile(const std::string& configFile) { FConfigFile = configFile; }
  bool ManualMode() const { return FManualMode; }
  void SetManualMode(bool value);
  bool Cancelled() const { return FCancelled; }
  // Logs "### Process cancelled." each time the flag is set.
  void SetCancelled(bool value);
  TSessionStatus Status() const { return FStatus; }
  // Ignored once the session has failed.
  void SetStatus(TSessionStatus value);
  TSyncConfigINI* Config() const { return FConfig.get(); }
  const TSyncStatusEvent& OnStatus() const { return FOnStatus; }
  void SetOnStatus(TSyncStatusEvent onStatus) { FOnStatus = std::move(onStatus); }

  // The top-level jobs, each named by its section name.
  const TStringList& Jobs() const { return FJobs; }
  // The user's private temporary folder with its trailing delimiter; empty when it was refused.
  const std::string& TempDir() const { return FTempDir; }
  TSyncParser* Parser() const { return FParser.get(); }
  TSyncTransferHTTP* Transfer() const { return FTransfer.get(); }
  // True while Startup or a phase runs.
  bool Busy() const { return FBusy; }

private:
  // Marks the session busy for the length of one operation; Refused when another one was
  // running already (logged), and then the operation must return at once.
  class BusyScope {
  public:
    BusyScope(TSyncSession& session, const char* operation);
    ~BusyScope() {
      if (FEntered) FSession.FBusy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool Refused() const { return !FEntered; }

  private:
    TSyncSession& FSession;
    bool FEntered = false;
  };

  // Deletes fileName, fetches url into it, and reports and raises errorText + url on failure.
  void FetchStartupFile(const std::string& url, const std::string& fileName,
                        const std::string& errorText);
  void LoadCustInfo();
  void IndexJobs();

  // Runs one of the transfer and execution phases: its bracketing log lines and events around
  // the step applied to every top-level job.
  void RunJobPhase(const char* phase, TSyncStatusKind beginKind, const char* beginText,
                   TSyncStatusKind endKind, const char* endText,
                   void (TSyncSession::*step)(TSyncJob*));
  void ListJob(TSyncJob* job);
  void ValidateJob(TSyncJob* job);
  void TransferJob(TSyncJob* job);
  void ExecuteJob(TSyncJob* job);
  void AddTransferSize(std::int32_t& files, std::int32_t& bytes, TSyncJob* job);

  std::unique_ptr<TSyncParser> FParser;
  std::unique_ptr<TSyncTransferHTTP> FTransfer;
  std::unique_ptr<TSyncConfigINI> FConfig;
  TStringList FJobs;                      // owns the top-level jobs; emptied by the shutdown
  std::unique_ptr<TStringList> FListing;   // exists only while JobsValidate runs
  std::string FConfigFile;
  std::string FTempDir;
  std::string FTempDirRefusal;  // why FTempDir is empty
  bool FManualMode = false;
  TSessionStatus FStatus = stPending;
  TSyncStatusEvent FOnStatus;
  bool FCancelled = false;

  // Every job of the tree, so that GetJobDepth can tell a job of this tree from any other
  // pointer without walking the tree.
  std::unordered_set<const TSyncJob*> FJobIndex;
  bool FStarted = false;
  bool FBusy = false;
  bool FDestroyed = false;
};
