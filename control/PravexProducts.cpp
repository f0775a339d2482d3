// This file implements the product rows of the form: the rows of the jobs and the pace of their
// repainting, queue marks, eligibility, the queue summary, the rows' tips and their colour.
#include "control/PravexMain.h"

#include <cstdio>

namespace {

// Keeps each row's queue image, its job's selection and its Progress text together, and sums up
// what is queued. Clicks and the space bar go through ToggleItem, which handles a row with its
// subtree and, when queuing outside manual mode, its ancestors; the two buttons run over all rows.
// Both paths end in ShowQueueSummary, which recounts from the jobs' Selected flags. The tree is
// not stored as links: it is read from the order of the rows and their indents.
constexpr int NotQueuedImage = 0;
constexpr int QueuedImage = 1;

// About twenty pictures a second: as often as a person can follow the rows.
constexpr std::chrono::milliseconds PaceInterval{50};

// The kinds that end a phase: what the phase left shows at once.
bool EndsPhase(TSyncStatusKind kind) {
  return kind == skValidateEnd || kind == skTransferEnd || kind == skExecuteEnd;
}

TSyncJob* JobOf(const TListItem* row) {
  return row == nullptr ? nullptr : static_cast<TSyncJob*>(row->Data());
}

// A job's size in whole kilobytes of 1000 bytes, truncated toward zero.
int32_t Kilobytes(const TSyncJob* job) { return job->FileSize() / 1000; }

// With force, a job that is not stale passes too, but one without update files still does not.
bool Eligible(const TSyncJob* job, bool force) {
  return job->UpdateFileCount() > 0 && (job->Stale() || force);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

template <typename... Values>
std::string Format(const char* format, Values... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Writes the Progress column, the second sub-item, adding the Status column when missing.
void SetProgressText(TListItem* row, std::string text) {
  TListSubItems* columns = row->SubItems();
  while (columns->Count() < 2) columns->Add("");
  columns->SetStrings(1, std::move(text));
}

}  // namespace

void TPravex::AddJobRow(TSyncJob* job, const std::string& name) {
  TListItem* row = lvProducts->Items()->Add();
  row->SetCaption(name);
  row->SetData(job);
  row->SetIndent(FSession->GetJobDepth(job));
  row->SubItems()->Add("");
  row->SubItems()->Add("");
  row->SetImageIndex(NotQueuedImage);
  FJobRows[job] = row;
}

TListItem* TPravex::FindJobRow(TSyncJob* job) const {
  const auto found = FJobRows.find(job);
  return found == FJobRows.end() ? nullptr : found->second;
}

void TPravex::DeleteJobRow(TSyncJob* job) {
  const auto found = FJobRows.find(job);
  if (found == FJobRows.end()) return;
  TListItem* row = found->second;
  FJobRows.erase(found);
  row->Delete();
}

void TPravex::ClearProductList() {
  FJobRows.clear();
  lvProducts->Items()->Clear();
}

void TPravex::ForgetJobRows() {
  for (const auto& [job, row] : FJobRows) row->SetData(nullptr);
  FJobRows.clear();
}

void TPravex::HoldProductList() {
  if (FListHeld) return;
  lvProducts->Items()->BeginUpdate();
  FListHeld = true;
}

void TPravex::ShowProductList() {
  if (!FListHeld) return;
  FListHeld = false;
  lvProducts->Items()->EndUpdate();
  FListShownAt = std::chrono::steady_clock::now();
}

void TPravex::PaceProductList(TSyncStatusKind kind) {
  if (EndsPhase(kind) || std::chrono::steady_clock::now() - FListShownAt >= PaceInterval)
    ShowProductList();
}

// The image follows queued even if the job is not eligible; the Progress text is then blank and
// the selection stays as it was. An eligible job of 12,345 bytes gets 12 KB, with the number
// padded to four places.
void TPravex::SetItemQueued(bool queued, bool force, TListItem* row) {
  std::string text;
  if (TSyncJob* job = JobOf(row)) {
    if (!queued) {
      job->SetSelected(false);
    } else if (Eligible(job, force)) {
      text = job->FileSize() == 0 ? "Queued" : Format("Queued (%-4d KB)", Kilobytes(job));
      job->SetSelected(true);
    }
  }
  row->SetImageIndex(queued ? QueuedImage : NotQueuedImage);
  SetProgressText(row, std::move(text));
}

// Descendants are the rows directly below with a deeper indent, up to the first that is not
// deeper. With indents 0, 1, 2, 1, starting at row 1 takes row 2 and stops at row 3.
void TPravex::QueueSubtree(bool queued, bool force, TListItem* row) {
  SetItemQueued(queued, force, row);
  TListItems* rows = lvProducts->Items();
  for (int i = row->Index() + 1; i < rows->Count() && rows->Item(i)->Indent() > row->Indent(); ++i)
    SetItemQueued(queued, force, rows->Item(i));
}

void TPravex::QueueAncestors(bool queued, bool force, TListItem* row) {
  // Un-queuing never touches the ancestors; the walk goes up one parent at a time.
  if (!queued) return;
  TListItems* rows = lvProducts->Items();
  for (TListItem* current = row; current != nullptr;) {
    SetItemQueued(true, force, current);
    TListItem* parent = nullptr;
    // The parent is the nearest earlier row with a smaller indent. With indents 0, 1, 2, 2, row 3
    // skips row 2 and finds row 1, whose parent is row 0.
    for (int i = current->Index() - 1; i >= 0; --i) {
      if (rows->Item(i)->Indent() < current->Indent()) {
        parent = rows->Item(i);
        break;
      }
    }
    current = parent;
  }
}

void TPravex::SetQueuedTree(bool queued, bool force, TListItem* row) {
  if (!FSession || !FSession->ManualMode()) QueueAncestors(queued, force, row);
  QueueSubtree(queued, force, row);
}

// A null row, or one without a job, toggles nothing, but the summary is still refreshed.
void TPravex::ToggleItem(TListItem* row) {
  if (JobOf(row) != nullptr) SetQueuedTree(row->ImageIndex() == NotQueuedImage, true, row);
  ShowQueueSummary();
}

void TPravex::SetAllQueued(bool queued) {
  TListItems* rows = lvProducts->Items();
  for (int i = 0; i < rows->Count(); ++i) SetItemQueued(queued, true, rows->Item(i));
  ShowQueueSummary();
}

void TPravex::ShowQueueSummary() {
  FHasQueued = false;
  int32_t count = 0;
  int32_t kilobytes = 0;
  TListItems* rows = lvProducts->Items();
  for (int i = 0; i < rows->Count(); ++i) {
    const TSyncJob* job = JobOf(rows->Item(i));
    if (job == nullptr || !job->Selected()) continue;
    FHasQueued = true;
    ++count;
    kilobytes += Kilobytes(job);
  }
  FNoSizeKnown = kilobytes == 0;
  TStatusPanel* message = sbDetail->Panels()->Items(0);
  if (FHasQueued) {
    btnUpdate->SetEnabled(true);
    message->SetText(
        FNoSizeKnown
            ? Format("Click the 'Update' button to update the %d queued items.", count)
            : Format("Click the 'Update' button to update the %d queued items. (%d KB)", count,
                     kilobytes));
    lblStatus->SetCaption(
        Format("Please press the button.     >>>\r\nUpdate for %d item(s) available.", count));
    return;
  }
  btnUpdate->SetEnabled(false);
  message->SetText("Finished! All items are updated. You may close this window.");
  lblStatus->SetCaption("Finished!\r\nYou may close this window.");
  if (FSession) {
    bool autorun = false;
    {
      SessionCall call(*this);
      autorun = FSession->HasOption("_AUTORUN_");
    }
    // The form is not the application's main form, so closing it only hides it.
    if (autorun && FSession && !FSession->ManualMode()) Close();
  }
}

void TPravex::btnCheckAllClick(TObject*) {
  if (InCommand()) return;
  SetAllQueued(true);
}

void TPravex::btnUncheckAllClick(TObject*) {
  if (InCommand()) return;
  SetAllQueued(false);
}

void TPravex::lvProductsMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  if (InCommand()) return;
  ToggleItem(lvProducts->GetItemAt(x, y));
}

void TPravex::lvProductsKeyDown(TObject*, std::uint16_t& key, TShiftState) {
  if (key != VK_SPACE || InCommand()) return;
  ToggleItem(lvProducts->ItemFocused());
}

void TPravex::lvProductsInfoTip(TObject*, TListItem* row, std::string& infoTip) {
  // Upper-casing makes the match ignore letter case. The known texts are those ValidationResult
  // writes; any other text, or a missing column, clears the tip.
  const std::string status =
      row->SubItems()->Count() > 0 ? Upper(row->SubItems()->Strings(0)) : std::string();
  const std::string& caption = row->Caption();
  if (status == "CURRENT")
    infoTip = caption + " is up-to-date.";
  else if (status == "UPDATE AVAILABLE")
    infoTip = caption + " has an update available.";
  else if (status == "NOT INSTALLED")
    infoTip = caption + " is not installed. \r\nContact Quenlor to purchase.";
  else if (status == "SUPERSEDED")
    infoTip = caption + " is installed but can't be updated online. \r\nContact Quenlor for this update.";
  else if (status == "UNDETERMINED")
    infoTip = caption + " is not available online. \r\nPlease contact Quenlor.";
  else
    infoTip.clear();
}

void TPravex::lvProductsCustomDrawItem(TListView* sender, TListItem* row, TCustomDrawState,
                                       bool& defaultDraw) {
  const TSyncJob* job = JobOf(row);
  sender->Canvas()->Font()->SetColor(job != nullptr && job->Error() ? RGB(255, 0, 0)
                                                                     : clWindowText);
  defaultDraw = true;
}
