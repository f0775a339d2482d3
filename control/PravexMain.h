// This file declares TPravex, the control's form: layout, product list, status display and the
// commands that drive the update session.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "control/TransferMeter.h"
#include "engine/PravexObj.h"
#include "platform/ui/UI.h"

// The control's own events, numbered by their dispatch identifiers.
enum PravexEvent {
  peActivate = 201,
  peClick = 202,
  peCreate = 203,
  peDblClick = 204,
  peDestroy = 205,
  peDeactivate = 206,
  peKeyPress = 207,
  pePaint = 208,
};

// Where the form's relays send the control's events; key is the key code of peKeyPress (0 for
// the others), passed by reference so that the receiver can change it.
using PravexEventSink = std::function<void(PravexEvent event, std::int16_t& key)>;

// The process-wide flag of the status display: a job of a transfer phase is being transferred,
// so byte progress is shown. Shared by every form of the process.
extern bool TransferActive;

// The form that the control shows. It owns one update session from SetupForm until
// FreeSession. Everything runs on the user-interface thread; the session's status events pump
// the message queue, so the user's commands run nested inside the session's phases.
//
// Re-entrancy: while a start, an Update run or an Inspect is in progress, a timer tick is
// deferred (the timer stays enabled and ticks again a second later) and the commands that would
// run or change the session's phases (Manual, Inspect, Update, Check All, Clear All, toggles)
// are refused; Cancel and the log view stay available.
//
// Lifetime: FreeSession during a session call (from a message pumped inside it) takes the
// session from the form at once, sets its cancel flag and frees it once the outermost call has
// returned. The form itself must not be destroyed while one of its commands is on the stack
// (InCommand tells); a host destroys it from the event loop.
class TPravex : public TForm {
public:
  explicit TPravex(TComponent* owner);
  ~TPravex() override;

  // Called once by the control framework right after it has created the form: binds the form's
  // events to the relays and sets the form up.
  virtual void Initialize();

  // --- Components, by their published names. The form owns them all.
  TPanel* pnlMain;
  TBevel* Bevel3;
  TBevel* Bevel2;
  TLabel* lblIntro;
  TPanel* pnlFooter;
  TPanel* pnlStatus;
  TPanel* pnlDebug;
  TPanel* pnlHeader;
  TPanel* pnlDetail;
  TLabel* lblBackground;
  TLabel* lblBackground1;
  TLabel* lblCompanyName;
  TLabel* lblCompanyURL;
  TImage* imgCompanyLogo;
  TPanel* pnlCheckButtons;
  TButton* btnCheckAll;
  TButton* btnUncheckAll;
  TButton* btnExamine;
  TListView* lvProducts;
  TProgressBar* pbTransfer;
  TMemo* memLog;
  TImage* imgPravex;
  TLabel* lblQNLURL;
  TImage* imgQNL;
  TLabel* lblStatus;
  TLabel* lblRate;
  TLabel* lblVersion;
  TButton* btnUpdate;
  TButton* btnCancel;
  TImage* imgConnection;
  TStatusBar* sbDetail;
  TPopupMenu* pmPages;
  TMenuItem* miDebug;
  TMenuItem* miManual;
  TImageList* ilConnection;
  TImageList* ilProductSmall;
  TTimer* tiInit;

  // --- Set-up and views.
  void SetupForm();
  void HideAll();
  void ShowLog();
  void ShowSettings();
  void MakeLink(TLabel* label);
  void LinkClick(TObject* sender);
  void AppException(TObject* sender, const Exception& error);
  void AnimateHeader();

  // --- Product rows and queue marks.
  void SetItemQueued(bool queued, bool force, TListItem* row);
  void QueueSubtree(bool queued, bool force, TListItem* row);
  void QueueAncestors(bool queued, bool force, TListItem* row);
  void SetQueuedTree(bool queued, bool force, TListItem* row);
  void ToggleItem(TListItem* row);
  void SetAllQueued(bool queued);
  void ShowQueueSummary();
  void btnCheckAllClick(TObject* sender);
  void btnUncheckAllClick(TObject* sender);
  void lvProductsMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void lvProductsKeyDown(TObject* sender, std::uint16_t& key, TShiftState shift);
  void lvProductsInfoTip(TObject* sender, TListItem* row, std::string& infoTip);
  void lvProductsCustomDrawItem(TListView* sender, TListItem* row, TCustomDrawState state,
                                bool& defaultDraw);

  // --- The session's status event.
  void SessionStatus(TSyncStatusKind kind, const std::string& text, int index, int count,
                     bool& cancel, TSyncJob* job);

  // --- Commands.
  void tiInitTimer(TObject* sender);
  void StartSession();
  void ValidateProducts();
  void btnUpdateClick(TObject* sender);
  void btnExamineClick(TObject* sender);
  void btnCancelClick(TObject* sender);
  void miDebugClick(TObject* sender);
  void miManualClick(TObject* sender);
  void miSettingsClick(TObject* sender);
  void imgPravexMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // --- What the control's COM surface needs.
  const std::string& ConfigFile() const { return FConfigFile; }
  // Stores the URL and enables tiInit; the start routine hands it to the session.
  void SetConfigFile(const std::string& configFile);
  // The form's session, or nullptr once FreeSession has run.
  TSyncSession* Session() const { return FSession.get(); }
  // Takes the session from the form and frees it, which shuts it down and uploads its log; see
  // the class comment for a session call still running. Errors of the shutdown go to
  // Application's handler.
  void FreeSession();
  // Where the relays send the control's events; empty: none are raised.
  void SetEventSink(PravexEventSink sink) { FEvents = std::move(sink); }
  // The relays that Initialize binds to the form's own events.
  void ActivateEvent(TObject* sender);
  void ClickEvent(TObject* sender);
  void CreateEvent(TObject* sender);
  void DblClickEvent(TObject* sender);
  void DeactivateEvent(TObject* sender);
  void DestroyEvent(TObject* sender);
  void KeyPressEvent(TObject* sender, char& key);
  void PaintEvent(TObject* sender);

  // --- Settings and seams.
  // The press on the product logo that opens pmPages: exactly these modifier keys and this one
  // mouse button. Default Ctrl + Shift + right button; the setting PRAVEX_MENU_GESTURE (for
  // example "Ctrl+Alt+Left") overrides it.
  TShiftState MenuGesture() const { return FMenuGesture; }
  // True while a start, an Update run or an Inspect is in progress.
  bool InCommand() const { return FCommandDepth > 0; }
  bool HasQueued() const { return FHasQueued; }
  bool NoSizeKnown() const { return FNoSizeKnown; }
  int64_t MaxRate() const { return FMaxRate; }

private:
  // Counts a call into the session; the last one to end frees a session retired meanwhile.
  class SessionCall {
  public:
    explicit SessionCall(TPravex& form) : FForm(form) { ++FForm.FSessionCalls; }
    ~SessionCall() {
      if (--FForm.FSessionCalls > 0) return;
      FForm.ShowProductList();
      FForm.ReleaseRetiredSession();
    }
    SessionCall(const SessionCall&) = delete;
    SessionCall& operator=(const SessionCall&) = delete;

  private:
    TPravex& FForm;
  };
  // Marks a command that runs the session's phases, for the re-entrancy rules.
  class CommandScope {
  public:
    explicit CommandScope(TPravex& form) : FForm(form) { ++FForm.FCommandDepth; }
    ~CommandScope() { --FForm.FCommandDepth; }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

  private:
    TPravex& FForm;
  };

  void CreateComponents();
  // The session, or a quiet end of the running command when the session was freed meanwhile.
  TSyncSession& RequireSession() const;
  // Runs a command as one that drives the session's phases.
  template <typename Action>
  void RunCommand(Action action);
  void UpdateRun();
  TListItem* FindJobRow(TSyncJob* job) const;
  void AddJobRow(TSyncJob* job, const std::string& name);
  void DeleteJobRow(TSyncJob* job);
  void ClearProductList();
  // Leaves the rows as they show, without their jobs.
  void ForgetJobRows();
  void SelectRow(TListItem* row);
  // The product list repaints at a pace a person can follow while a phase reports its jobs:
  // held from one status event on, shown again at once when a phase ends or a session call
  // returns, and otherwise when it was last shown PaceInterval ago.
  void HoldProductList();
  void ShowProductList();
  void PaceProductList(TSyncStatusKind kind);
  void ShowLamp(int imageIndex);
  void TransferBegin(const std::string& text);
  void FileProgress(TSyncStatusKind kind, const std::string& text, int index, int count,
                    TSyncJob* job);
  void TransferEnd(const std::string& text);
  void DownloadProgress(int64_t index, int64_t count);
  void ValidationResult(const std::string& text, TSyncJob* job);
  void RaiseEvent(PravexEvent event);
  void ReleaseRetiredSession();

  std::string FConfigFile;
  std::unique_ptr<TSyncSession> FSession;
  int32_t FTotalFiles = 0;
  int32_t FTotalBytes = 0;
  int32_t FFilesDone = 0;
  int64_t FBytesDone = 0;
  TDateTime FStartTime = 0;
  bool FHasQueued = false;
  int64_t FMaxRate = 0;
  bool FNoSizeKnown = false;
  PravexEventSink FEvents;

  // Our own bookkeeping beyond the fields above.
  int64_t FFileBytesBase = 0;  // FBytesDone when the current file's download began
  std::unique_ptr<TSyncSession> FRetiredSession;
  int FSessionCalls = 0;
  int FCommandDepth = 0;
  TShiftState FMenuGesture;
  std::unordered_map<const TSyncJob*, TListItem*> FJobRows;  // every row of the product list
  bool FListHeld = false;
  std::chrono::steady_clock::time_point FListShownAt{};
};
