// This file implements TSyncSession: its construction, start-up, status event and settings.
#include "engine/TSyncSession.h"

#include <cstdio>
#include <exception>

#include "rtl/TMemIniFile.h"
#include "engine/TSyncConfigINI.h"
#include "engine/TSyncJob.h"
#include "engine/TSyncParser.h"
#include "engine/TSyncSessionText.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/files/TempPath.h"
#include "rtl/Exception.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"

TSyncSession::BusyScope::BusyScope(TSyncSession& session, const char* operation)
    : FSession(session) {
  if (FSession.FBusy) {
    Logger->Log(std::string("### ") + operation +
                " refused: another operation of the session is running.");
    return;
  }
  FSession.FBusy = FEntered = true;
}

TSyncSession::TSyncSession() {
  FTempDir = GetTempPath(FTempDirRefusal);
  // Without the private folder the log has no safe place: it stays in memory, and no name
  // relative to the current folder is ever made of the empty folder.
  Logger->SetFileName(FTempDir.empty() ? std::string() : FTempDir + "PXLOG.tmp");
}

void TSyncSession::Startup() {
  BusyScope busy(*this, "Startup");
  if (busy.Refused()) return;
  // The objects below assume a session that has none yet; a second start would replace what the
  // caller may still hold (the jobs of its product list), so it is refused.
  if (FStarted) {
    Logger->Log("### Startup refused: the session has been started before.");
    return;
  }
  FStarted = true;

  Logger->Log(">>> Startup Begin");
  // Every file of the session lives in the private folder; without it there is no session.
  if (FTempDir.empty()) throw Exception(FTempDirRefusal);
  if (!FConfigFile.empty()) {
    Logger->Log("Configuration file: " + FConfigFile);
    DoStatusText(skInfo, "Processing configuration file...");
    const std::string configFileName = FTempDir + "PXCONFIG.tmp";
    FetchStartupFile(FConfigFile, configFileName, "Error transferring configuration file: ");

    Logger->Log("Create parser object");
    FParser = std::make_unique<TSyncParser>();
    Logger->Log("Create configuration object");
    FConfig = std::make_unique<TSyncConfigINI>(configFileName);
    FConfig->SetParser(FParser.get());
    Logger->Log("Load general session settings");
    FConfig->LoadGeneral();

    Logger->Log("Create file transfer object");
    FTransfer = std::make_unique<TSyncTransferHTTP>();
    FTransfer->SetCancelFlag(&FCancelled);
    FTransfer->SetOnStatus([this](TSyncStatusKind kind, const std::string& text,
                                  std::int32_t value1, std::int32_t value2) {
      TransferStatus(kind, text, value1, value2);
    });
    FParser->SetTransfer(FTransfer.get());

    Logger->Log("Load variables");
    FConfig->LoadVariables();
    // Added after the validation, so a TempDir of the configuration's own comes first and wins.
    FParser->Variables().Add("TempDir=" + FTempDir);
    FTransfer->SetRetries(FConfig->Retries());
    FTransfer->SetLogServer(FConfig->GetLogServer());

    LoadCustInfo();

    Logger->Log("Load jobs");
    try {
      FConfig->LoadJobs(FJobs);
    } catch (...) {
      IndexJobs();
      throw;
    }
    IndexJobs();

    const std::string versionFile = FConfig->GetVersionFile();
    if (!versionFile.empty()) {
      Logger->Log("Version file: " + versionFile);
      DoStatusText(skInfo, "Transferring version file...");
      FetchStartupFile(versionFile, FTempDir + "PXVER.tmp", "Error transferring version file: ");
    }
  }
  Logger->Log("<<< Startup End\r\n");
}

void TSyncSession::FetchStartupFile(const std::string& url, const std::string& fileName,
                                    const std::string& errorText) {
  // The old copy goes first, so that a failed fetch never leaves it to be read as the new one.
  std::remove(fileName.c_str());
  // FetchFile has already reported the bare download error, so a handler receives two skError
  // texts for one failure, the second saying which file was meant.
  if (!FetchFile(url, fileName)) {
    DoStatusText(skError, errorText + url);
    throw Exception(errorText + url);
  }
}

void TSyncSession::LoadCustInfo() {
  // A second reading, so that the key replaced below never reaches the configuration itself.
  TMemIniFile reading(FTempDir + "PXCONFIG.tmp");
  std::string machineId;
  try {
    machineId = FParser->SubstituteVariables("%QB_USERACTID%");
  } catch (const std::exception& error) {
    // An unassigned variable leaves machineId empty and is no failure. This also covers a
    // QB_USERACTID whose own value names an unknown variable; other evaluation errors propagate.
    if (!ContainsText(error.what(), "VARIABLE NOT ASSIGNED")) throw;
  }
  // Replaces the raw formula, so that the block logged below shows the evaluated ID.
  reading.WriteString("CustInfo", "QB_USERACTID", machineId);

  // The ID itself is the default, so a configuration without LongACTID compares equal and passes.
  // An empty machineId skips the comparison altogether.
  const std::string expectedId = reading.ReadString("CustInfo", "LongACTID", machineId);
  if (!machineId.empty() && AsciiUpperCase(expectedId) != AsciiUpperCase(machineId)) {
    Logger->Log("### ID's not same.");
    SetStatus(stFailed);
  }

  TStringList block;
  reading.ReadSectionValues("CustInfo", block);
  block.Insert(0, "\r\n[CustInfo]\r\n---< CustInfo >---");
  block.Add("---< CustInfo >---\r\n");
  Logger->AddLines(block, true);
}

void TSyncSession::IndexJobs() {
  // Rebuilt from nothing on each call. The index holds plain pointers to jobs, so it has to be
  // rebuilt whenever the job tree changes.
  FJobIndex.clear();
  // A lambda cannot name itself, so it receives itself as self in order to descend. Each job goes
  // in before its dependents, down to any depth.
  auto add = [this](auto& self, const TSyncJob* job) -> void {
    FJobIndex.insert(job);
    for (int index = 0; index < job->DependentCount(); ++index)
      self(self, job->GetDependent(index));
  };
  for (int index = 0; index < FJobs.Count(); ++index)
    add(add, static_cast<const TSyncJob*>(FJobs.Objects(index)));
}

bool TSyncSession::FetchFile(const std::string& url, const std::string& fileName) {
  DownloadWatch watch{.Cancelled = &FCancelled, .MaxBytes = MaxStartupFileSize};
  if (DownloadURLToFile(url, fileName, watch)) {
    Logger->Log("File on web (" + url + ") downloaded to " + fileName);
    return true;
  }
  if (watch.TooLarge)
    Logger->Log("### File larger than " + std::to_string(MaxStartupFileSize) + " bytes: " + url);
  DoStatusText(skError, "ERROR! Error downloading file: " + url);
  return false;
}

void TSyncSession::DoStatus(TSyncStatusKind kind, const std::string& text, std::int32_t index,
                            std::int32_t count, TSyncJob* job) {
  // Without a handler the status is dropped. The handler also receives the cancel flag with each
  // call.
  if (FOnStatus) FOnStatus(kind, text, index, count, FCancelled, job);
}

void TSyncSession::DoStatusText(TSyncStatusKind kind, const std::string& text) {
  DoStatus(kind, text, 0, 0, nullptr);
}

void TSyncSession::TransferStatus(TSyncStatusKind kind, const std::string& text,
                                  std::int32_t value1, std::int32_t value2) {
  DoStatus(kind, text, value1, value2, nullptr);
}

bool TSyncSession::HasOption(const std::string& word) {
  // Before the configuration exists no option counts as set.
  if (!FConfig) return false;
  // The options are evaluated on every test, also for an empty word, so a formula that fails
  // fails every test alike.
  const std::string options = FConfig->GetOptions();
  // Only the word is upper-cased here; the options are searched as GetOptions returns them. The
  // search is for a substring, so "LOG" is also found within "NOLOG".
  return !word.empty() && options.find(AsciiUpperCase(word)) != std::string::npos;
}

std::string TSyncSession::GetClientID() const { return GetNetworkID(); }

void TSyncSession::SetManualMode(bool value) { FManualMode = value; }

void TSyncSession::SetStatus(TSessionStatus value) {
  // Failure is final: once stFailed is set, a later status is ignored, so a phase that ends well
  // cannot hide an earlier failure.
  if (FStatus != stFailed) FStatus = value;
}

void TSyncSession::SetCancelled(bool value) {
  // Writes the flag whose address the transfer object holds. Clearing it leaves no line in the
  // log.
  FCancelled = value;
  if (value) Logger->Log("### Process cancelled.");
}
