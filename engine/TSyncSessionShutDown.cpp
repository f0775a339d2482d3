// This file implements the end of TSyncSession: destruction, shutdown and the log upload.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include "engine/TSyncConfigINI.h"
#include "engine/TSyncJob.h"
#include "engine/TSyncParser.h"
#include "engine/TSyncSession.h"
#include "engine/TSyncSessionText.h"
#include "engine/TSyncTransferHTTP.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"

namespace {

// The local time as "yyyymmdd-hhmmsszzz".
std::string SerialDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The count since the epoch modulo 1000 leaves the milliseconds within the current second, so
  // 1700000000123 gives 123.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(milliseconds));
  return text;
}

enum UploadEntry { ueHost = 0, uePath = 1, ueSource = 2, ueName = 3, ueSize = 4 };

}  // namespace

TSyncSession::~TSyncSession() {
  try {
    Destroy();
  } catch (const std::exception& error) {
    // A destructor cannot hand the error on; callers that want it call Destroy first.
    Logger->Log(std::string("### Error while the session was destroyed: ") + error.what());
  }
  // Needed when the shutdown ended with an error before it reached its own release of the jobs.
  FreeStringListObjects(FJobs);
}

void TSyncSession::Destroy() {
  if (FDestroyed) return;
  // Set before the work, so that after an error the destructor's call does not run the shutdown a
  // second time.
  FDestroyed = true;
  Logger->Log(">>> Destroy Begin");
  ShutDown();
  Logger->Log("BYE!");
  Logger->Log("<<< Destroy End");
  Logger->Log("");
}

void TSyncSession::ShutDown() {
  Logger->Log(">>> ShutDown Begin");
  // Must precede the upload, or the lookups would be missing from the posted log.
  if (FParser) FParser->LogIniLookups();
  Logger->Log("Delete temp files " + FTempDir + TempFilePrefix + "*.*");
  DeleteTempFiles();
  // Needs the parser, configuration and transfer object, so they are released only afterwards. An
  // error here skips the releases below.
  UploadLogFile();
  FreeStringListObjects(FJobs);
  FJobIndex.clear();
  FParser.reset();
  FConfig.reset();
  FTransfer.reset();
  Logger->Log("<<< ShutDown End\r\n");
}

void TSyncSession::UploadLogFile() {
  // Read once: a failure set later in this method does not change the prefix in the file name.
  const std::string prefix = StatusPrefix[FStatus];
  Logger->Log("SessionStatus=" + prefix);
  if (HasOption("_LOGUPLOADOFF_")) return;
  Logger->Log(">>> UploadLogFile Begin");
  if (FConfig && FTransfer && !Logger->FileName().empty()) {
    std::vector<std::string> entries(5);
    entries[ueHost] = FConfig->GetFTPHost();
    entries[uePath] = FConfig->GetSessionLogPath();
    entries[ueSource] = Logger->FileName();
    const std::string baseName = GetClientID() + "-" + SerialDateTime() + ".txt";
    entries[ueName] = prefix + "NoSuite_" + baseName;
    // What the transfer object holds: an error in the block below leaves the upload with these.
    std::vector<std::string> handed;
    auto handOver = [&] {
      FTransfer->SetParams(entries);
      handed = entries;
    };
    handOver();

    // The customer-specific destination applies only when both values are set; an undefined
    // one leaves the upload with the entries last handed over.
    try {
      const std::string specificLogPath = FParser->SubstituteVariables("%SpecificLogPath%");
      if (!specificLogPath.empty()) {
        const std::string customerId = FParser->SubstituteVariables("%QB_USERACTID%");
        if (!customerId.empty()) {
          entries[ueName] = prefix + baseName;
          // Unless switched off, a first copy goes to the general log path; the upload further
          // down then sends the log to the customer's path.
          if (!HasOption("_GENERICLOGOFF_")) {
            handOver();
            Logger->SaveToFile();
            FTransfer->UploadFile();
          }
          entries[uePath] = specificLogPath + "/" + customerId;
          handOver();
        }
      }
    } catch (const std::exception& error) {
      // Going back to the handed entries also undoes a name changed after the last handover, so
      // the log lines below match what is sent.
      if (!ContainsText(error.what(), "VARIABLE NOT ASSIGNED")) throw;
      entries = handed;
    }

    Logger->Log(entries[ueSource] + " -> " + entries[uePath]);
    Logger->Log("*** Last entry before uploading above log file.");
    // UploadFile reads the log from disk, so entries still in memory must be written first.
    Logger->SaveToFile();
    try {
      FTransfer->UploadFile();
    } catch (const std::exception& error) {
      // The session counts as failed even when the second attempt succeeds.
      SetStatus(stFailed);
      if (!ContainsText(error.what(), "CANNOT FIND THE FILE")) throw;
      // The second attempt returns to the general path and marks the name, so "X.txt" becomes
      // "ERR_X.txt". Its own error propagates.
      entries[uePath] = FConfig->GetSessionLogPath();
      entries[ueName] = "ERR_" + entries[ueName];
      handOver();
      Logger->Log(entries[ueSource] + " -> " + entries[uePath] + "/" + entries[ueName] + " via " +
                  entries[ueHost]);
      Logger->Log("*** Last entry before second attempt uploading above log file.");
      Logger->SaveToFile();
      FTransfer->UploadFile();
    }
  }
  Logger->Log("<<< UploadLogFile End\r\n");
}
