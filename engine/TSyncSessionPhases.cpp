// This file implements the phases of TSyncSession: list, validate, transfer and execute.
#include <array>
#include <cerrno>
#include <exception>

#include "engine/NoTempFileText.h"
#include "engine/TSyncConfigINI.h"
#include "engine/TSyncJob.h"
#include "engine/TSyncSession.h"
#include "engine/TSyncTransferHTTP.h"
#include "engine/TSyncUpdateFile.h"
#include "platform/files/ExecutableMode.h"
#include "platform/trust/TrustVerifier.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"

namespace {

// Marks a flag in the validation listing.
constexpr std::array<const char*, 2> FlagMark = {" ", "*"};

// Pads with blanks on the right to at least width characters; longer text stays whole.
std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

TSyncJob* JobAt(const TStringList& jobs, int index) {
  return static_cast<TSyncJob*>(jobs.Objects(index));
}

}  // namespace

void TSyncSession::ListJobs() {
  BusyScope busy(*this, "ListJobs");
  if (busy.Refused()) return;
  for (int index = 0; index < FJobs.Count(); ++index) ListJob(JobAt(FJobs, index));
  DoStatus(skListJob, "Listing Complete.", 0, 0, nullptr);
}

void TSyncSession::ListJob(TSyncJob* job) {
  if (!job) return;
  DoStatus(skListJob, "Building list...", 0, 0, job);
  for (int index = 0; index < job->DependentCount(); ++index) ListJob(job->GetDependent(index));
}

void TSyncSession::JobsValidate() {
  BusyScope busy(*this, "JobsValidate");
  if (busy.Refused()) return;
  Logger->Log(">>> JobsValidate Begin");
  DoStatusText(skValidateBegin, "Validation Begin...");
  // The listing goes when this phase ends, also by an error.
  FListing = std::make_unique<TStringList>();
  struct ListingScope {
    std::unique_ptr<TStringList>& Listing;
    ~ListingScope() { Listing.reset(); }
  } listingScope{FListing};
  for (int index = 0; index < FJobs.Count(); ++index) ValidateJob(JobAt(FJobs, index));
  Logger->AddLines(*FListing, true);
  FListing.reset();
  DoStatusText(skValidateEnd, "Validation Complete.");
  Logger->Log("<<< JobsValidate End\r\n");
}

void TSyncSession::ValidateJob(TSyncJob* job) {
  if (FCancelled || !job) return;
  const TSyncJob* parent = job->Parent();
  const bool admitted = !parent || (parent->FExist && !parent->FStale && !parent->FExpired &&
                                    !parent->FError);
  if (admitted) {
    job->FError = false;
    DoStatus(skValidateJob, "Validating...", 0, 0, job);
    try {
      job->ResolveSettings();
    } catch (const std::exception&) {
      job->FError = true;
      Logger->Log("Validation FAILED!");
    }
    const std::string name = job->GetName();
    const std::string installedValue = job->GetExistVariableValue();
    FListing->Add(std::string("Exist[") + FlagMark[job->FExist] + "] Expired[" +
                  FlagMark[job->FExpired] + "] Stale[" + FlagMark[job->FStale] + "] Error[" +
                  FlagMark[job->FError] + "] " + PadRight(job->FSectionName, 20) + " " +
                  PadRight(name, 30) + " " + installedValue);
    DoStatus(skValidated, "", 0, 0, job);
  } else {
    DoStatus(skValidated, "Removing...", 0, 0, job);
  }
  for (int index = 0; index < job->DependentCount(); ++index)
    ValidateJob(job->GetDependent(index));
}

void TSyncSession::RunJobPhase(const char* phase, TSyncStatusKind beginKind,
                               const char* beginText, TSyncStatusKind endKind,
                               const char* endText, void (TSyncSession::*step)(TSyncJob*)) {
  BusyScope busy(*this, phase);
  if (busy.Refused()) return;
  Logger->Log(std::string(">>> ") + phase + " Begin");
  DoStatusText(beginKind, beginText);
  for (int index = 0; index < FJobs.Count(); ++index) (this->*step)(JobAt(FJobs, index));
  DoStatusText(endKind, endText);
  Logger->Log(std::string("<<< ") + phase + " End\r\n");
}

void TSyncSession::JobsTransfer() {
  RunJobPhase("JobsTransfer", skTransferBegin, "Transfer Begin...", skTransferEnd,
              "Transfer Complete.", &TSyncSession::TransferJob);
}

void TSyncSession::TransferJob(TSyncJob* job) {
  if (FCancelled || !job) return;
  if (job->FSelected) {
    job->FError = false;
    const int count = job->UpdateFileCount();
    for (int index = 0; index < count; ++index) {
      TSyncUpdateFile* file = job->GetUpdateFile(index);
      DoStatus(skTransferJob, "Transferring", index + 1, count, job);
      // Every download gets a new file; all of them go at the session's cleanup.
      file->FLocalPath = NewTempFileName();
      if (file->FLocalPath.empty()) {
        // Never a download to an empty name, which would resolve against the current folder.
        const int error = errno;
        Logger->Log("### " + NoTempFileText(file->GetRemoteName(), error));
        job->FError = true;
        Logger->Log("Transfer FAILED!");
        continue;
      }
      FTransfer->SetParams({job->GetFTPHost(), job->GetFTPPath(), file->GetRemoteName(),
                            file->GetLocalPath(), std::to_string(job->FFileSize)});
      const std::string name = job->GetName();
      Logger->Log(job->FSectionName + "(" + name + ") -> " + file->GetLocalPath());
      try {
        if (FTransfer->DownloadFile()) file->FTransferred = true;
      } catch (const std::exception&) {
        job->FError = true;
        Logger->Log("Transfer FAILED!");
      }
    }
    DoStatus(skTransferJob, "Transfer Complete", -1, count, job);
  }
  for (int index = 0; index < job->DependentCount(); ++index)
    TransferJob(job->GetDependent(index));
}

void TSyncSession::JobsExecute() {
  RunJobPhase("JobsExecute", skExecuteBegin, "Update Begin...", skExecuteEnd, "Update Complete.",
              &TSyncSession::ExecuteJob);
}

void TSyncSession::ExecuteJob(TSyncJob* job) {
  if (FCancelled || !job) return;
  if (job->FSelected && !job->FError) {
    const int count = job->UpdateFileCount();
    for (int index = 0; index < count; ++index) {
      TSyncUpdateFile* file = job->GetUpdateFile(index);
      if (!file->FTransferred) continue;
      DoStatus(skExecuteJob, "Updating", index + 1, count, job);
      // Formulas may have effects, so they are evaluated one by one in the order of the line.
      const std::string name = job->GetName();
      const std::string key = file->GetKey();
      const std::string shownPath = file->GetLocalPath();
      const std::string shownArguments = file->GetArguments();
      Logger->Log(job->FSectionName + "(" + name + ") " + key + " " + shownPath + " " +
                  shownArguments);
      // The path is evaluated once more and then kept, so the file that is verified is the file
      // that is started.
      const std::string path = file->GetLocalPath();
      const std::int32_t trust = VerifyFileTrust(path);
      if (trust != TRUST_S_OK) {
        // The reason goes into the log before the failure line: a refused file and a program
        // that could not be started look alike otherwise.
        Logger->Log("### Signature not verified: " + TrustResultText(trust));
        job->FError = true;
        Logger->Log("Execution FAILED!");
        continue;
      }
      // Downloads are created without execute permission; only a verified file receives it.
      if (!MakeExecutableForOwner(path)) {
        Logger->Log("### Cannot make " + path + " executable.");
        job->FError = true;
        Logger->Log("Execution FAILED!");
        continue;
      }
      if (RunCommandLine(true, "\"" + path + "\" " + file->GetArguments())) {
        file->FExecuted = true;
        const std::string refreshVersion = job->GetRefreshVersion();
        if (!refreshVersion.empty()) Logger->Log("RefreshVersion: " + refreshVersion);
      } else {
        job->FError = true;
        Logger->Log("Execution FAILED!");
      }
    }
    DoStatus(skExecuteJob, "Update Complete", -1, count, job);
  }
  for (int index = 0; index < job->DependentCount(); ++index)
    ExecuteJob(job->GetDependent(index));
}

std::int32_t TSyncSession::GetJobDepth(const TSyncJob* job) const {
  // A job of the tree knows its parent, so the depth is the length of its parent chain; the
  // index tells a job of this tree from any other pointer without walking the tree.
  if (!job || !FJobIndex.contains(job)) return 0;
  std::int32_t depth = 0;
  for (const TSyncJob* parent = job->Parent(); parent; parent = parent->Parent()) ++depth;
  return depth;
}

void TSyncSession::GetTransferSize(std::int32_t& files, std::int32_t& bytes) {
  files = 0;
  bytes = 0;
  DoStatusText(skInfo, "Determining transfer size...");
  for (int index = 0; index < FJobs.Count(); ++index)
    AddTransferSize(files, bytes, JobAt(FJobs, index));
}

void TSyncSession::AddTransferSize(std::int32_t& files, std::int32_t& bytes, TSyncJob* job) {
  if (!job) return;
  if (job->FSelected) {
    for (int index = 0; index < job->UpdateFileCount(); ++index) {
      ++files;
      // Sizes are 32-bit; a sum past the range wraps as it would in the original arithmetic.
      bytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes) +
                                        static_cast<std::uint32_t>(job->FFileSize));
      std::string size = std::to_string(job->FFileSize);
      if (size.size() < 8) size.insert(0, 8 - size.size(), ' ');
      const std::string name = job->GetName();
      const std::string path = job->GetFTPPath();
      const std::string remoteName = job->GetUpdateFile(index)->GetRemoteName();
      Logger->Log(size + " bytes in " + job->FSectionName + "(" + name + ") " + path + "/" +
                  remoteName);
    }
  }
  for (int index = 0; index < job->DependentCount(); ++index)
    AddTransferSize(files, bytes, job->GetDependent(index));
}
