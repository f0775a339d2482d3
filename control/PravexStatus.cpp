// This file implements the form's display of the session's status events: lamp, status bar,
// status label, row texts, progress bar, rate line and the counters of a transfer phase.
#include "control/PravexMain.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/TSyncTransferHTTP.h"
#include "support/QNL_LoggerObj.h"

namespace {

// Turns the session's events into what the form shows. SessionStatus picks the action by kind,
// then pumps messages, so other handlers may run, and even free the session, before it returns;
// cancel tells the caller to stop. Rows are tied to jobs by the pointer in their Data. In a
// transfer, TransferBegin resets the counters, each file's skTransferJob event marks where its
// bytes begin, DownloadProgress adds to them, and TransferEnd hides the meters. Validation results
// also set the queue marks through SetQueuedTree.
constexpr int WideMessagePanel = 500;
constexpr int NarrowMessagePanel = 280;

template <typename... Values>
std::string Format(const char* format, Values... values) {
  char buffer[256];
  // Text beyond 255 characters is cut off, since snprintf keeps one byte for the terminator.
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Missing columns are added as blanks first, so a row can be written at any column whatever it
// holds so far.
void SetColumn(TListItem* row, int column, std::string text) {
  TListSubItems* columns = row->SubItems();
  while (columns->Count() <= column) columns->Add("");
  columns->SetStrings(column, std::move(text));
}

constexpr int StatusColumn = 0;
constexpr int ProgressColumn = 1;

// The event's byte counts stop at 2^31-1; the transfer object's own count is taken in full when
// it is the one the event reports.
int64_t FullCount(int reported, std::uint64_t full) {
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max());
  return std::min(full, limit) == static_cast<std::uint64_t>(reported) ? static_cast<int64_t>(full)
                                                                         : reported;
}

}  // namespace

void TPravex::SessionStatus(TSyncStatusKind kind, const std::string& text, int index, int count,
                            bool& cancel, TSyncJob* job) {
  // A session that the form has given up (FreeSession during this call) is only wound down.
  if (!FSession) {
    cancel = true;
    return;
  }
  HoldProductList();
  TStatusPanel* message = sbDetail->Panels()->Items(0);
  switch (kind) {
    case skDisconnected:
      ShowLamp(0);
      break;
    case skConnected:
      ShowLamp(1);
      break;
    case skProgress:
      if (const TSyncTransferHTTP* transfer = FSession->Transfer())
        DownloadProgress(FullCount(index, transfer->Received()),
                         FullCount(count, transfer->ReceiveTotal()));
      else
        DownloadProgress(index, count);
      break;
    case skInfo:
    case skError:
      message->SetText(text);
      break;
    case skListJob:
      message->SetText(text);
      if (job != nullptr) {
        job->SetSelected(false);
        // The name's formula may download, and the messages pumped meanwhile may free the
        // session: the row is then not added.
        const std::string name = job->GetName();
        if (!FSession) break;
        AddJobRow(job, name);
      }
      break;
    case skValidateBegin:
      message->SetText(text);
      lblStatus->SetCaption("Checking for installed products...");
      break;
    case skValidateJob:
      TransferActive = false;
      message->SetText(text);
      if (TListItem* row = FindJobRow(job)) {
        SelectRow(row);
        SetColumn(row, StatusColumn, text);
      }
      break;
    case skValidated:
      TransferActive = false;
      message->SetText(text);
      if (job != nullptr) ValidationResult(text, job);
      break;
    case skValidateEnd:
      message->SetText(text);
      lblStatus->SetCaption("");
      break;
    case skTransferBegin:
      TransferBegin(text);
      break;
    case skTransferJob:
      TransferActive = true;
      // The file about to be downloaded counts from here (see DownloadProgress).
      if (index != -1) FFileBytesBase = FBytesDone;
      FileProgress(kind, text, index, count, job);
      break;
    case skTransferEnd:
      TransferEnd(text);
      break;
    case skExecuteBegin:
      message->SetText(text);
      FFilesDone = 0;
      lblStatus->SetCaption("Applying updates...");
      break;
    case skExecuteJob:
      TransferActive = false;
      FileProgress(kind, text, index, count, job);
      break;
    case skExecuteEnd:
      message->SetText(text);
      lblStatus->SetCaption("");
      break;
  }
  PaceProductList(kind);
  Application->ProcessMessages();
  // The message pump may have freed the session: tell the running phase to stop.
  if (!FSession) cancel = true;
}

void TPravex::SelectRow(TListItem* row) {
  // Selecting the row that is selected already scrolls nothing back into view.
  if (lvProducts->Selected() == row) return;
  lvProducts->SetSelected(row);
  row->MakeVisible(false);
}

void TPravex::ShowLamp(int imageIndex) {
  imgConnection->Picture()->Assign(nullptr);
  ilConnection->GetBitmap(imageIndex, imgConnection->Picture()->Bitmap());
  imgConnection->Invalidate();
}

void TPravex::ValidationResult(const std::string& text, TSyncJob* job) {
  if (SameTextIgnoringCase(text, "Removing...")) {
    DeleteJobRow(job);
    return;
  }
  TListItem* row = FindJobRow(job);
  if (row == nullptr) return;
  SelectRow(row);
  std::string state;
  bool queue = false;
  if (job->Expired()) {
    state = "Superseded";
  } else if (!job->Exist()) {
    state = "Not Installed";
  } else if (job->UpdateFileCount() <= 0) {
  } else if (job->Stale()) {
    state = "Update Available";
    queue = true;
  } else {
    state = "Current";
  }
  SetQueuedTree(queue, false, row);
  SetColumn(row, StatusColumn, state);
  if (FSession->ManualMode()) {
    // The installed value's formula may download, and the messages pumped meanwhile may free
    // the session.
    const std::string installed = job->GetExistVariableValue();
    if (!FSession) return;
    SetColumn(row, ProgressColumn, installed);
  }
  if (job->Error()) {
    SetColumn(row, StatusColumn, "Undetermined");
    SetColumn(row, ProgressColumn, "Validation failed");
    FSession->SetStatus(stFailed);
  }
}

void TPravex::TransferBegin(const std::string& text) {
  TStatusPanel* message = sbDetail->Panels()->Items(0);
  message->SetText(text);
  FSession->GetTransferSize(FTotalFiles, FTotalBytes);
  FFilesDone = 0;
  FBytesDone = 0;
  FFileBytesBase = 0;
  FStartTime = NowDateTime();
  pbTransfer->SetVisible(true);
  pbTransfer->SetMax(100);
  lblRate->SetCaption("");
  lblRate->SetVisible(true);
  message->SetWidth(NarrowMessagePanel);
  sbDetail->Panels()->Items(1)->SetText("");
  lblStatus->SetCaption("Transferring updates...");
  FMaxRate = 0;
}

void TPravex::FileProgress(TSyncStatusKind kind, const std::string& text, int index, int count,
                           TSyncJob* job) {
  TListItem* row = FindJobRow(job);
  // A null job ends here as well, so job is valid below. A report for a job without a row is not
  // counted.
  if (row == nullptr) return;
  SelectRow(row);
  // An index of -1 closes a job: its count joins FFilesDone. Other reports number the current
  // file, so with FFilesDone 3, index 2 of 4 and a total of 10, the status bar shows 5 of 10 and
  // the row 2 of 4.
  if (index == -1) {
    FFilesDone += count;
    SetColumn(row, ProgressColumn, text);
  } else {
    sbDetail->Panels()->Items(0)->SetText(
        Format("%s %d of %d total file(s)...", text.c_str(), FFilesDone + index, FTotalFiles));
    SetColumn(row, ProgressColumn, Format("%s %d of %d file(s)", text.c_str(), index, count));
  }
  if (job->Error()) {
    SetColumn(row, StatusColumn, "Undetermined");
    SetColumn(row, ProgressColumn, kind == skTransferJob ? "Transfer failed" : "Update failed");
    FSession->SetStatus(stFailed);
  }
}

void TPravex::TransferEnd(const std::string& text) {
  TStatusPanel* message = sbDetail->Panels()->Items(0);
  message->SetText(text);
  message->SetWidth(WideMessagePanel);
  pbTransfer->SetPosition(0);
  pbTransfer->SetVisible(false);
  lblRate->SetVisible(false);
  lblStatus->SetCaption("");
  Logger->Log(Format("Maximum transfer rate: %lld bytes/sec", static_cast<long long>(FMaxRate)));
}

void TPravex::DownloadProgress(int64_t index, int64_t count) {
  if (index == count) {
    // A file has ended. The download layer may report its full count more than once (the last
    // data and the end of the data): the file's bytes are counted from where it began, so each
    // file counts once.
    FBytesDone = FFileBytesBase + count;
    return;
  }
  if (!TransferActive) return;
  const TransferView view = ComputeTransferView({.BytesDone = FBytesDone,
                                                 .Index = index,
                                                 .TotalBytes = FTotalBytes,
                                                 .NoSizeKnown = FNoSizeKnown,
                                                 .StartTime = FStartTime,
                                                 .Now = NowDateTime()});
  sbDetail->Panels()->Items(1)->SetText(view.BytesText);
  if (view.BarPosition) pbTransfer->SetPosition(*view.BarPosition);
  if (view.Rate && *view.Rate > FMaxRate) FMaxRate = *view.Rate;
  lblRate->SetCaption(view.RateText);
}
