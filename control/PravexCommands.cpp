// This file implements the commands through which the form drives its session: the start
// routine, validation, the Update run, Inspect, Cancel, the Manual and Log items and the gesture
// that opens the hidden menu.
#include "control/PravexMain.h"

#include "engine/TSyncConfigINI.h"
#include "support/QNL_LoggerObj.h"

namespace {

// Ends a command quietly when its session was freed by a message pumped inside it.
struct SessionGone {};

}  // namespace

TSyncSession& TPravex::RequireSession() const {
  if (!FSession) throw SessionGone{};
  return *FSession;
}

template <typename Action>
void TPravex::RunCommand(Action action) {
  CommandScope scope(*this);
  try {
    action();
  } catch (const SessionGone&) {
  }
}

void TPravex::tiInitTimer(TObject*) {
  // A tick during a running command is deferred: the timer stays enabled and ticks again.
  if (InCommand()) return;
  RunCommand([this] {
    tiInit->SetEnabled(false);
    AnimateHeader();
    StartSession();
  });
}

void TPravex::StartSession() {
  bool autorun = false;
  if (RequireSession().ConfigFile().empty()) {
    TSyncSession& session = RequireSession();
    session.SetOnStatus([this](TSyncStatusKind kind, const std::string& text, int index,
                               int count, bool& cancel, TSyncJob* job) {
      SessionStatus(kind, text, index, count, cancel, job);
    });
    session.SetConfigFile(FConfigFile);
    if (session.ConfigFile().empty()) throw Exception("Invalid ConfigFile");
    {
      SessionCall call(*this);
      session.Startup();
    }
    RequireSession().SetCancelled(false);
    {
      SessionCall call(*this);
      autorun = RequireSession().HasOption("_AUTORUN_");
      TSyncConfigINI* config = RequireSession().Config();
      lblCompanyName->SetCaption(config->GetCompanyName());
      lblCompanyURL->SetCaption(config->GetCompanyURL());
      lblCompanyURL->SetHint(lblCompanyURL->Caption());
      const std::string logo = config->GetCompanyLogo();
      if (!logo.empty()) imgCompanyLogo->Picture()->LoadFromFile(logo);
    }
    // The logo slides in from above the header, one pixel per step.
    for (int i = 0; i <= pnlHeader->Height() + 2; ++i) {
      imgCompanyLogo->SetTop(i - imgCompanyLogo->Height());
      Application->ProcessMessages();
      RequireSession();
    }
  }

  if (RequireSession().ManualMode()) {
    pnlCheckButtons->SetVisible(true);
    lvProducts->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift,
                                     int x, int y) {
      lvProductsMouseDown(sender, button, shift, x, y);
    };
    lvProducts->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) {
      lvProductsKeyDown(sender, key, shift);
    };
    autorun = false;
    Logger->Log("ManualMode=ON");
  } else {
    pnlCheckButtons->SetVisible(false);
    lvProducts->OnMouseDown = nullptr;
    lvProducts->OnKeyDown = nullptr;
    Logger->Log("ManualMode=OFF");
  }
  lvProducts->OnInfoTip = [this](TObject* sender, TListItem* row, std::string& infoTip) {
    lvProductsInfoTip(sender, row, infoTip);
  };
  lvProducts->SetShowHint(true);
  ClearProductList();
  HideAll();
  pnlDetail->SetAlign(alClient);
  pnlDetail->SetVisible(true);
  {
    SessionCall call(*this);
    RequireSession().ListJobs();
  }
  RequireSession().SetStatus(stPending);
  if (!RequireSession().ManualMode()) {
    ValidateProducts();
    RequireSession().SetStatus(stSucceeded);
    if (FHasQueued && autorun) UpdateRun();
  }
}

void TPravex::ValidateProducts() {
  {
    SessionCall call(*this);
    RequireSession().JobsValidate();
  }
  RequireSession();
  lvProducts->ClearSelection();
  // A list that cannot take the focus (the log view is open, the form was hidden) goes without.
  if (lvProducts->CanFocus()) lvProducts->SetFocus();
  ShowQueueSummary();
}

void TPravex::btnUpdateClick(TObject*) {
  if (InCommand()) return;
  RunCommand([this] { UpdateRun(); });
}

void TPravex::UpdateRun() {
  RequireSession().SetStatus(stPending);
  btnUpdate->SetEnabled(false);
  btnCancel->SetVisible(true);
  if (!RequireSession().Cancelled()) {
    SessionCall call(*this);
    RequireSession().JobsTransfer();
  }
  if (!RequireSession().Cancelled()) {
    SessionCall call(*this);
    RequireSession().JobsExecute();
  }
  if (!RequireSession().ManualMode()) {
    ValidateProducts();
    if (FHasQueued)
      Logger->Log("### Update(s) didn't apply.");
    else
      RequireSession().SetStatus(stSucceeded);
  }
  RequireSession().SetCancelled(false);
  btnCancel->SetVisible(false);
}

void TPravex::btnExamineClick(TObject*) {
  if (InCommand()) return;
  RunCommand([this] { ValidateProducts(); });
}

void TPravex::btnCancelClick(TObject*) {
  const int answer = Application->MessageBox("Cancel processing?", "Cancel?",
                                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, this);
  if (answer != IDYES) return;
  if (FSession) FSession->SetCancelled(true);
  btnCancel->SetVisible(false);
}

void TPravex::miDebugClick(TObject*) { ShowLog(); }

void TPravex::miManualClick(TObject*) {
  // Refused while a command runs: the mode would change under a running phase.
  if (InCommand() || !FSession) return;
  RunCommand([this] {
    miManual->SetChecked(!miManual->Checked());
    RequireSession().SetManualMode(miManual->Checked());
    StartSession();
  });
}

void TPravex::miSettingsClick(TObject*) { ShowSettings(); }

void TPravex::imgPravexMouseDown(TObject*, TMouseButton, TShiftState shift, int x, int y) {
  const TPoint point = imgPravex->ClientToScreen({x, y});
  if (shift == FMenuGesture) pmPages->Popup(point.X, point.Y);
}
