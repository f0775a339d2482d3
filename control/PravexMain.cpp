// This file implements the form's layout, set-up, views, links, error handler, header animation
// and the relays of its own events.
#include "control/PravexMain.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <type_traits>
#include <vector>

#include "control/FitToContents.h"
#include "control/PravexArtwork.h"
#include "control/PravexSettings.h"
#include "platform/process/Hyperlink.h"
#include "platform/version/ModuleFileName.h"
#include "platform/ui/UiQt.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"

// Besides carrying the flag, this variable gives SetupForm an address inside this library, by
// which it finds the module whose version it shows. It must therefore stay defined in this
// library.
bool TransferActive = false;

namespace {

constexpr TColor FrameGrey = RGB(136, 136, 136);
constexpr TColor Cream = RGB(255, 255, 232);
constexpr TColor FillerGrey = RGB(238, 238, 238);
constexpr TColor Navy = RGB(0, 0, 128);
constexpr TColor StatusTeal = RGB(0, 128, 128);

// Creates a component owned by owner and names it. Only types derived from TControl have a parent,
// so the if constexpr drops the SetParent call for menus, image lists and timers, which would not
// compile with it. Those callers pass nullptr as parent.
template <typename T>
T* Make(TComponent* owner, TWinControl* parent, const char* name) {
  auto* component = new T(owner);
  component->SetName(name);
  if constexpr (std::is_base_of_v<TControl, T>) {
    if (parent != nullptr) component->SetParent(parent);
  }
  return component;
}

// Sets all four font properties at once, so a call that leaves out style or color resets them to
// plain and clWindowText and does not keep what the control had.
void SetFont(TControl* control, const char* name, int pixels, TFontStyles style = {},
             TColor color = clWindowText) {
  TFont* font = control->Font();
  font->SetName(name);
  font->SetHeight(pixels);
  font->SetStyle(style);
  font->SetColor(color);
}

// Adds an image with a mask made from its alpha channel: white where it is see-through.
void AddWithMask(TImageList* list, const QImage& image) {
  QImage mask(image.size(), QImage::Format_RGB32);
  // Each pixel falls on one side of a hard threshold, as the mask knows no half transparency:
  // alpha 127 becomes white (see-through) and alpha 128 becomes black (drawn). The alpha must be
  // read from the original image, because the RGB32 picture made below no longer carries it.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      mask.setPixel(x, y, qAlpha(image.pixel(x, y)) < 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  const TBitmap picture = BitmapFromImage(image.convertToFormat(QImage::Format_RGB32));
  const TBitmap maskBitmap = BitmapFromImage(mask);
  list->Add(picture, &maskBitmap);
}

// Cuts blanks from both ends, but no tabs or line breaks. For "  ab " the first other character is
// at 2 and the last at 3, so substr(2, 2) gives "ab". Text of blanks only, or empty text, returns
// "" early, before npos could be used as a position.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The forms of the process in the order of their set-up; the last one set up owns Application's
// handler of unhandled errors.
std::vector<TPravex*>& LiveForms() {
  static std::vector<TPravex*> forms;
  return forms;
}

// The form whose handler is installed now, or nullptr. A dying form compares itself with it, so
// that it removes only its own handler and not that of another live form.
TPravex* HandlerOwner = nullptr;

// Installs form's AppException as the process-wide error handler, or removes the handler when form
// is nullptr. The lambda keeps a plain pointer, so the form's destructor must replace the handler
// before the form is gone.
void InstallExceptionHandler(TPravex* form) {
  HandlerOwner = form;
  if (form == nullptr) {
    Application->OnException = nullptr;
    return;
  }
  Application->OnException = [form](TObject* sender, const Exception& error) {
    form->AppException(sender, error);
  };
}

}  // namespace

TPravex::TPravex(TComponent* owner) : TForm(owner) {
  FMenuGesture = DefaultMenuGesture();
  CreateComponents();
}

TPravex::~TPravex() {
  // The destroy relay normally ran before; a form destroyed without it still frees its session.
  DoDestroy();
  // Does nothing when the destroy relay has already taken the session, since FreeSession returns
  // at once without one.
  FreeSession();
  // A session retired during a session call may still wait here. Handing it to the event loop
  // frees it through its own shutdown, not merely by the member's destructor.
  if (FRetiredSession) ReleaseRetiredSession();
  // The handler must not outlive its form: the form set up last before this one takes over.
  std::erase(LiveForms(), this);
  // This form is already out of the list, so back() is another live form. With A, B and C set up
  // in that order, destroying C hands the handler to B, while destroying A first leaves it with C.
  if (HandlerOwner == this) InstallExceptionHandler(LiveForms().empty() ? nullptr : LiveForms().back());
}

// The design-time state of the form: components, places and the settings that are not part of
// the set-up.
void TPravex::CreateComponents() {
  SetName("Pravex");
  SetCaption("Pravex");
  SetColor(clBtnFace);
  SetFont(this, "MS Sans Serif", 11);
  SetBounds(0, 0, 450, 360);
  SetClientWidth(442);
  SetClientHeight(326);

  pnlMain = Make<TPanel>(this, this, "pnlMain");
  pnlMain->SetBevelOuter(bvNone);
  pnlMain->SetBounds(0, 0, 442, 326);
  pnlMain->SetAlign(alClient);
  // As when a designed form is loaded, the panels align their children once all are in place;
  // aligned one by one, a bottom-aligned control would take the bottom before its lower
  // neighbours exist.
  pnlMain->DisableAlign();

  Bevel3 = Make<TBevel>(this, pnlMain, "Bevel3");
  Bevel3->SetBounds(0, 247, 442, 2);
  Bevel3->SetAlign(alBottom);
  Bevel2 = Make<TBevel>(this, pnlMain, "Bevel2");
  Bevel2->SetBounds(0, 68, 442, 2);
  Bevel2->SetAlign(alTop);

  // The intro text shares the middle rectangle with pnlDebug and pnlDetail. It is never hidden in
  // these set-up and view methods; it is simply what shows while both panels are invisible.
  lblIntro = Make<TLabel>(this, pnlMain, "lblIntro");
  lblIntro->SetTransparent(false);
  lblIntro->SetBounds(0, 70, 442, 177);

  pnlFooter = Make<TPanel>(this, pnlMain, "pnlFooter");
  pnlFooter->SetBevelOuter(bvNone);
  pnlFooter->SetBounds(0, 249, 442, 58);
  pnlFooter->SetAlign(alBottom);

  pnlStatus = Make<TPanel>(this, pnlMain, "pnlStatus");
  pnlStatus->SetBevelOuter(bvNone);
  pnlStatus->SetBounds(0, 307, 442, 19);
  pnlStatus->SetAlign(alBottom);
  // Like pnlMain, this panel waits with aligning until its children exist; the loop at the end of
  // this method releases it.
  pnlStatus->DisableAlign();

  pnlDebug = Make<TPanel>(this, pnlMain, "pnlDebug");
  pnlDebug->SetBevelOuter(bvNone);
  pnlDebug->SetVisible(false);
  pnlDebug->SetBounds(0, 70, 442, 177);
  pnlDebug->SetAlign(alClient);
  pnlDebug->DisableAlign();

  pnlHeader = Make<TPanel>(this, pnlMain, "pnlHeader");
  pnlHeader->SetBevelOuter(bvNone);
  pnlHeader->SetBounds(0, 0, 442, 68);
  pnlHeader->SetAlign(alTop);

  pnlDetail = Make<TPanel>(this, pnlMain, "pnlDetail");
  pnlDetail->SetBevelOuter(bvNone);
  pnlDetail->SetVisible(false);
  pnlDetail->SetBounds(0, 70, 442, 177);
  pnlDetail->SetAlign(alClient);
  pnlDetail->DisableAlign();

  // The header: the watermark labels first, so that the company texts and logo lie over them.
  lblBackground = Make<TLabel>(this, pnlHeader, "lblBackground");
  lblBackground->SetBounds(0, 0, 1, 1);
  lblBackground1 = Make<TLabel>(this, pnlHeader, "lblBackground1");
  lblBackground1->SetBounds(80, 0, 1, 1);
  lblCompanyName = Make<TLabel>(this, pnlHeader, "lblCompanyName");
  lblCompanyName->SetAutoSize(false);
  lblCompanyName->SetBounds(16, 18, 313, 25);
  SetFont(lblCompanyName, "Arial", 21, {fsBold});
  lblCompanyName->SetTransparent(true);
  lblCompanyURL = Make<TLabel>(this, pnlHeader, "lblCompanyURL");
  lblCompanyURL->SetLeft(16);
  lblCompanyURL->SetTop(40);
  SetFont(lblCompanyURL, "Arial", 11);
  lblCompanyURL->SetTransparent(true);
  imgCompanyLogo = Make<TImage>(this, pnlHeader, "imgCompanyLogo");
  imgCompanyLogo->SetBounds(338, 4, 100, 60);
  imgCompanyLogo->SetAnchors({akTop, akRight});

  // The product panel.
  pnlCheckButtons = Make<TPanel>(this, pnlDetail, "pnlCheckButtons");
  pnlCheckButtons->SetBevelOuter(bvRaised);
  pnlCheckButtons->SetBounds(0, 0, 442, 22);
  pnlCheckButtons->SetAlign(alTop);
  btnCheckAll = Make<TButton>(this, pnlCheckButtons, "btnCheckAll");
  btnCheckAll->SetBounds(8, 3, 75, 17);
  btnCheckAll->SetCaption("Check All");
  btnCheckAll->OnClick = [this](TObject* sender) { btnCheckAllClick(sender); };
  btnUncheckAll = Make<TButton>(this, pnlCheckButtons, "btnUncheckAll");
  btnUncheckAll->SetBounds(88, 3, 75, 17);
  btnUncheckAll->SetCaption("Clear All");
  btnUncheckAll->OnClick = [this](TObject* sender) { btnUncheckAllClick(sender); };
  btnExamine = Make<TButton>(this, pnlCheckButtons, "btnExamine");
  btnExamine->SetBounds(168, 3, 75, 17);
  btnExamine->SetCaption("Inspect");
  btnExamine->OnClick = [this](TObject* sender) { btnExamineClick(sender); };
  lvProducts = Make<TListView>(this, pnlDetail, "lvProducts");
  lvProducts->SetBounds(0, 22, 442, 146);
  SetFont(lvProducts, "MS Sans Serif", 11);
  lvProducts->OnCustomDrawItem = [this](TListView* sender, TListItem* row, TCustomDrawState state,
                                        bool& defaultDraw) {
    lvProductsCustomDrawItem(sender, row, state, defaultDraw);
  };
  pbTransfer = Make<TProgressBar>(this, pnlDetail, "pbTransfer");
  pbTransfer->SetBounds(0, 168, 442, 9);
  pbTransfer->SetAlign(alBottom);
  pbTransfer->SetMin(0);
  pbTransfer->SetMax(100);

  // The log panel.
  memLog = Make<TMemo>(this, pnlDebug, "memLog");
  memLog->SetAlign(alClient);
  memLog->SetScrollBars(ssBoth);

  // The footer, in this order so that lblVersion is drawn over the maker's logo.
  imgPravex = Make<TImage>(this, pnlFooter, "imgPravex");
  imgPravex->SetBounds(351, 36, 90, 20);
  imgPravex->SetAnchors({akRight, akBottom});
  imgPravex->SetProportional(true);
  imgPravex->SetCenter(true);
  imgPravex->SetTransparent(true);
  imgPravex->Picture()->Bitmap()->SetImage(DrawProductLogo().convertToFormat(QImage::Format_RGB32));
  imgPravex->Picture()->Bitmap()->SetTransparent(true);
  imgPravex->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x,
                                  int y) { imgPravexMouseDown(sender, button, shift, x, y); };
  lblQNLURL = Make<TLabel>(this, pnlFooter, "lblQNLURL");
  lblQNLURL->SetAutoSize(false);
  lblQNLURL->SetBounds(61, 34, 130, 12);
  lblQNLURL->SetCaption("Quenlor");
  // The hint is more than a tooltip: LinkClick opens whatever the clicked control's hint holds.
  lblQNLURL->SetHint(MakerWebAddress());
  SetFont(lblQNLURL, "Microsoft Sans Serif", 9);
  lblQNLURL->SetTransparent(true);
  // The label stays hidden, yet it is still needed, because SetupForm copies its hint to the
  // maker's logo as the link target.
  lblQNLURL->SetVisible(false);
  imgQNL = Make<TImage>(this, pnlFooter, "imgQNL");
  imgQNL->SetBounds(4, 2, 85, 55);
  imgQNL->SetProportional(true);
  imgQNL->SetCenter(true);
  imgQNL->SetTransparent(true);
  imgQNL->Picture()->Bitmap()->SetImage(DrawMakerLogo());
  imgQNL->Picture()->Bitmap()->SetTransparent(true);
  lblStatus = Make<TLabel>(this, pnlFooter, "lblStatus");
  lblStatus->SetAutoSize(false);
  lblStatus->SetBounds(96, 12, 257, 37);
  lblStatus->SetAnchors({akLeft, akTop, akRight});
  lblStatus->SetAlignment(taCenter);
  lblStatus->SetWordWrap(true);
  lblStatus->SetTransparent(true);
  SetFont(lblStatus, "MS Sans Serif", 13, {fsBold}, StatusTeal);
  lblRate = Make<TLabel>(this, pnlFooter, "lblRate");
  lblRate->SetAutoSize(false);
  lblRate->SetBounds(96, 40, 257, 17);
  lblRate->SetAnchors({akLeft, akTop, akRight});
  lblRate->SetAlignment(taCenter);
  lblRate->SetWordWrap(true);
  lblRate->SetTransparent(true);
  SetFont(lblRate, "MS Sans Serif", 11, {}, StatusTeal);
  lblVersion = Make<TLabel>(this, pnlFooter, "lblVersion");
  lblVersion->SetAutoSize(false);
  lblVersion->SetBounds(4, 8, 49, 13);
  lblVersion->SetAlignment(taRightJustify);
  lblVersion->SetTransparent(false);
  SetFont(lblVersion, "Microsoft Sans Serif", 9);
  btnUpdate = Make<TButton>(this, pnlFooter, "btnUpdate");
  btnUpdate->SetBounds(360, 8, 75, 25);
  btnUpdate->SetAnchors({akRight, akBottom});
  btnUpdate->SetCaption("Update");
  btnUpdate->SetDefault(true);
  btnUpdate->OnClick = [this](TObject* sender) { btnUpdateClick(sender); };
  btnCancel = Make<TButton>(this, pnlFooter, "btnCancel");
  // Cancel has exactly the place of Update and is created after it, so it covers Update whenever
  // it is visible.
  btnCancel->SetBounds(360, 8, 75, 25);
  btnCancel->SetAnchors({akRight, akBottom});
  btnCancel->SetCaption("Cancel");
  btnCancel->SetDefault(true);
  btnCancel->OnClick = [this](TObject* sender) { btnCancelClick(sender); };

  // The status line.
  imgConnection = Make<TImage>(this, pnlStatus, "imgConnection");
  imgConnection->SetBounds(426, 0, 16, 19);
  imgConnection->SetAlign(alRight);
  sbDetail = Make<TStatusBar>(this, pnlStatus, "sbDetail");
  sbDetail->SetBounds(0, 0, 426, 19);
  sbDetail->SetAlign(alClient);

  // Components without a place.
  pmPages = Make<TPopupMenu>(this, nullptr, "pmPages");
  // The menu must not open on an ordinary right click; it is reserved for the gesture on the
  // product logo.
  pmPages->SetAutoPopup(false);
  miDebug = Make<TMenuItem>(this, nullptr, "miDebug");
  miDebug->SetCaption("Log");
  miDebug->OnClick = [this](TObject* sender) { miDebugClick(sender); };
  pmPages->Add(miDebug);
  miManual = Make<TMenuItem>(this, nullptr, "miManual");
  miManual->SetCaption("Manual");
  miManual->SetChecked(false);
  miManual->OnClick = [this](TObject* sender) { miManualClick(sender); };
  pmPages->Add(miManual);

  ilConnection = Make<TImageList>(this, nullptr, "ilConnection");
  // The order of adding fixes the image numbers: 0 is the lamp drawn with false, 1 the one drawn
  // with true. ShowLamp takes such a number, so a new image belongs at the end. The two gears
  // below are numbered in the same way.
  AddWithMask(ilConnection, DrawLamp(false));
  AddWithMask(ilConnection, DrawLamp(true));
  ilProductSmall = Make<TImageList>(this, nullptr, "ilProductSmall");
  AddWithMask(ilProductSmall, DrawGear(false));
  AddWithMask(ilProductSmall, DrawGear(true));

  tiInit = Make<TTimer>(this, nullptr, "tiInit");
  tiInit->SetEnabled(false);

  // Each container that had DisableAlign called above gets its matching EnableAlign here. pnlMain
  // comes first, so that the inner panels have their own size before they arrange their children.
  // A container added to one side must be added to the other as well.
  for (TWinControl* container : {pnlMain, pnlDetail, pnlDebug, pnlStatus}) container->EnableAlign();
}

void TPravex::Initialize() {
  OnActivate = [this](TObject* sender) { ActivateEvent(sender); };
  OnClick = [this](TObject* sender) { ClickEvent(sender); };
  OnCreate = [this](TObject* sender) { CreateEvent(sender); };
  OnDblClick = [this](TObject* sender) { DblClickEvent(sender); };
  OnDeactivate = [this](TObject* sender) { DeactivateEvent(sender); };
  OnDestroy = [this](TObject* sender) { DestroyEvent(sender); };
  OnKeyPress = [this](TObject* sender, char& key) { KeyPressEvent(sender, key); };
  OnPaint = [this](TObject* sender) { PaintEvent(sender); };
  // Set-up comes last because it ends by pumping the message queue: events delivered there, such
  // as a paint or an activation, already find their relays bound.
  SetupForm();
}

// Brings the finished components into their starting state. It expects to run once per form, since
// it creates the session and appends the list's columns.
void TPravex::SetupForm() {
  FSession = std::make_unique<TSyncSession>();

  // Removing the form before appending it keeps the list free of duplicates and puts this form at
  // the end, in step with the handler installed next.
  std::erase(LiveForms(), this);
  LiveForms().push_back(this);
  InstallExceptionHandler(this);

  SetPixelsPerInch(96);
  SetScaled(true);
  SetHeight(360);
  SetWidth(450);
  FitToContents(this);

  pbTransfer->SetVisible(false);
  pbTransfer->SetSmooth(true);
  pbTransfer->SetPosition(0);
  lblRate->SetVisible(false);

  // The border of 2 pixels lets the panel's grey show around its children as a frame. The width of
  // the Progress column below is derived from this value, so the border has to be set first.
  pnlMain->SetBorderWidth(2);
  pnlMain->SetColor(FrameGrey);
  pnlHeader->SetColor(Cream);
  pnlFooter->SetColor(Cream);

  lblBackground1->Font()->SetColor(clBlack);
  lblBackground->Font()->SetColor(FillerGrey);
  lvProducts->SetColor(FillerGrey);
  lblIntro->SetColor(FillerGrey);
  lblBackground->SetCaption("");
  lblBackground1->SetCaption("");

  // Update's place is read again after scaling and fitting, so that Cancel still covers it exactly
  // if either of them moved the button.
  btnCancel->SetLeft(btnUpdate->Left());
  btnCancel->SetTop(btnUpdate->Top());
  btnCancel->SetVisible(false);

  // The version is that of the module that contains TransferActive, which is this library and not
  // the host program that loaded it.
  lblVersion->SetCaption(
      GetVersionInfoValue(GetModuleFileNameOf(reinterpret_cast<const void*>(&TransferActive)),
                          viFileVersion));

  lvProducts->SetSmallImages(ilProductSmall);
  lvProducts->SetReadOnly(true);
  lvProducts->SetColumnClick(false);
  lvProducts->SetHideSelection(false);
  lvProducts->SetBorderStyle(bsNone);
  lvProducts->SetShowColumnHeaders(true);
  lvProducts->SetViewStyle(vsReport);
  lvProducts->SetAlign(alClient);
  lvProducts->SetRowSelect(true);
  lvProducts->SetCheckboxes(false);
  // The last width gives up the frame on both sides: 136 - 2 * 2 = 132. The columns then take 180
  // + 110 + 132 = 422 pixels of the 438 inside the frame at the design width, which leaves 16
  // free.
  const struct {
    const char* Caption;
    int Width;
  } columns[] = {{"Product", 180}, {"Status", 110}, {"Progress", 136 - 2 * pnlMain->BorderWidth()}};
  for (const auto& column : columns) {
    TListColumn* added = lvProducts->Columns()->Add();
    added->SetCaption(column.Caption);
    added->SetWidth(column.Width);
  }

  MakeLink(lblCompanyURL);
  MakeLink(lblQNLURL);
  lblStatus->SetCaption("");

  // MakeLink takes only labels, as it changes a font, so the logo gets its target, cursor and
  // click handler by hand.
  imgQNL->SetHint(lblQNLURL->Hint());
  imgQNL->SetCursor(crHandPoint);
  imgQNL->OnClick = [this](TObject* sender) { LinkClick(sender); };

  sbDetail->SetSimplePanel(false);
  // Panels are addressed by position after this: 0 is the message and 1 the right-aligned byte
  // display. Clearing first makes sure that the numbers start at 0.
  sbDetail->Panels()->Clear();
  TStatusPanel* message = sbDetail->Panels()->Add();
  message->SetAlignment(taLeftJustify);
  message->SetWidth(500);
  TStatusPanel* bytes = sbDetail->Panels()->Add();
  bytes->SetAlignment(taRightJustify);

  imgConnection->SetTransparent(true);
  imgConnection->SetCenter(true);
  ShowLamp(0);

  lblCompanyName->SetCaption("");
  lblCompanyURL->SetCaption("");
  lblCompanyURL->SetHint("");

  imgCompanyLogo->SetStretch(true);
  imgCompanyLogo->SetProportional(true);
  imgCompanyLogo->SetCenter(true);
  imgCompanyLogo->SetTransparent(true);

  tiInit->SetInterval(1000);
  tiInit->OnTimer = [this](TObject* sender) { tiInitTimer(sender); };
  // The timer stays off until SetConfigFile supplies a URL, because the start it triggers has
  // nothing to load before that.
  tiInit->SetEnabled(false);

  memLog->Font()->SetName("Courier New");

  HideAll();

  lblIntro->SetCaption("");
  // The intro fills the middle area only from here on, after HideAll has made both panels that
  // compete for the space invisible.
  lblIntro->SetAlign(alClient);

  // Pumped messages can run handlers of this form, so this has to remain the last step, when the
  // session, the columns and the timer are all in place.
  Application->ProcessMessages();
}

// The common starting point of the views. It also disables Update and hides Cancel, so a view that
// needs either button must turn it on again after this call. lblIntro is left alone and comes into
// view.
void TPravex::HideAll() {
  pnlDetail->SetVisible(false);
  pnlDebug->SetVisible(false);
  btnUpdate->SetEnabled(false);
  btnCancel->SetVisible(false);
}

// Copies the log lines into the memo at the moment of the call; lines logged later appear only
// after another call. HideAll has to run first, since it would hide pnlDebug again.
void TPravex::ShowLog() {
  HideAll();
  pnlDebug->SetAlign(alClient);
  pnlDebug->SetVisible(true);
  TStringList lines;
  Logger->GetLines(lines, false);
  memLog->Lines()->Assign(lines.Texts());
}

void TPravex::ShowSettings() { HideAll(); }

// Gives a label the look and behaviour of a link, adding the underline to the styles it already
// has. The target is the label's hint at the time of the click, so it can be set later, as with
// lblCompanyURL, whose hint starts empty.
void TPravex::MakeLink(TLabel* label) {
  label->Font()->SetColor(Navy);
  label->Font()->SetStyle(label->Font()->Style().Include(fsUnderline));
  label->SetCursor(crHandPoint);
  label->OnClick = [this](TObject* sender) { LinkClick(sender); };
}

// Works for labels and images alike, as it needs only the hint of a TControl. A null sender or one
// of another type is ignored.
void TPravex::LinkClick(TObject* sender) {
  // The result is ignored: a link that cannot be opened shows nothing.
  if (auto* control = dynamic_cast<TControl*>(sender)) NavigateHyperlink(control->Hint());
}

void TPravex::AppException(TObject* /*sender*/, const Exception& error) {
  Application->MessageBox(error.Message(), "Error", MB_OK | MB_ICONWARNING, nullptr);
  Logger->Log("Exception raised:\r\nClass-" + error.ClassName() + "\r\nMessage-" +
              error.Message());
  Logger->SaveToFile();
  if (FSession) {
    SessionCall call(*this);
    FSession->DoStatusText(skError, error.Message());
  }
}

// Lets two copies of the same text, one large and grey, one small and bold, draw together from
// wide spacing. The call returns only at the end, after at least 51 * 10 = 510 milliseconds, and
// pumps messages in each round, so other handlers of the form can run inside it.
void TPravex::AnimateHeader() {
  lblBackground->SetAutoSize(false);
  lblBackground->SetAlignment(taLeftJustify);
  lblBackground->SetTransparent(true);
  lblBackground->Font()->SetName("Arial");
  lblBackground->Font()->SetSize(60);
  lblBackground->SetBounds(0, 0, pnlHeader->Width(), pnlHeader->Height() + 20);

  // Aligned to fill the header and released again, it keeps the header's full size.
  lblBackground1->SetAlign(alClient);
  lblBackground1->SetAlign(alNone);
  lblBackground1->SetAutoSize(false);
  lblBackground1->SetAlignment(taLeftJustify);
  lblBackground1->SetTransparent(true);
  lblBackground1->Font()->SetName("Arial");
  lblBackground1->Font()->SetSize(8);
  lblBackground1->Font()->SetStyle({fsBold});
  // Possible only after the alignment was released above, as an aligned label would not keep a
  // left edge of its own. The small text starts level with the company name.
  lblBackground1->SetLeft(lblCompanyName->Left());
  lblBackground1->SetLayout(tlTop);

  // Every dot in the pattern becomes n blanks, so the gaps shrink by one blank per round. With 8
  // dots and 8 letters the text is 8 * 50 + 8 = 408 characters long at first and 8 at the end.
  for (int n = 50; n >= 0; --n) {
    const std::string blanks(static_cast<std::size_t>(n), ' ');
    std::string text;
    for (char c : std::string(".Q.u.o.r.b.e.l.l")) {
      if (c == '.')
        text += blanks;
      else
        text += c;
    }
    lblBackground->SetCaption(text);
    // The small text stops closing up at n = 7 and so keeps 7 blanks between its letters, while
    // the large one goes on until they touch.
    if (n > 6) lblBackground1->SetCaption(text);
    // The caption still dates from the round with n = 7 and begins with 7 blanks. Trimming them
    // moves its first letter to the label's left edge and leaves 8 + 7 * 7 = 57 characters.
    if (n == 0) lblBackground1->SetCaption(Trim(lblBackground1->Caption()));
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TPravex::SetConfigFile(const std::string& configFile) {
  FConfigFile = configFile;
  // The start does not happen inside this call but at the first tick, one second later with the
  // interval from SetupForm, so the host gets control back first.
  tiInit->SetEnabled(true);
}

void TPravex::FreeSession() {
  if (!FSession) return;
  // The rows must not outlive the jobs they point to: the list may repaint after the session.
  ForgetJobRows();
  std::unique_ptr<TSyncSession> session = std::move(FSession);
  if (FSessionCalls > 0) {
    // A session call is still on the stack: let it wind down and free the session after it.
    session->SetCancelled(true);
    FRetiredSession = std::move(session);
    return;
  }
  // An error of the shutdown or the log upload goes to Application's handler here, so the
  // destroy handling still ends normally and the host hears OnDestroy once, not again when the
  // form itself goes.
  try {
    session->Destroy();
  } catch (...) {
    Application->HandleException(this);
  }
}

void TPravex::ReleaseRetiredSession() {
  if (!FRetiredSession) return;
  // Freed from the event loop, outside every call of ours, so that an error of its shutdown
  // reaches Application's handler like any other.
  TSyncSession* session = FRetiredSession.release();
  Application->DeferredInvoke([session] {
    const std::unique_ptr<TSyncSession> owned(session);
    owned->Destroy();
  });
}

void TPravex::RaiseEvent(PravexEvent event) {
  std::int16_t key = 0;
  if (FEvents) FEvents(event, key);
}

void TPravex::ActivateEvent(TObject*) { RaiseEvent(peActivate); }
void TPravex::ClickEvent(TObject*) { RaiseEvent(peClick); }
void TPravex::CreateEvent(TObject*) { RaiseEvent(peCreate); }
void TPravex::DblClickEvent(TObject*) { RaiseEvent(peDblClick); }
void TPravex::DeactivateEvent(TObject*) { RaiseEvent(peDeactivate); }
void TPravex::PaintEvent(TObject*) { RaiseEvent(pePaint); }

// The host is told first, while Session() still returns the session, and only then is it shut
// down. The destructor's later FreeSession finds nothing left to do.
void TPravex::DestroyEvent(TObject*) {
  RaiseEvent(peDestroy);
  FreeSession();
}

// Passes the key to the sink and takes back its change. Going through unsigned char keeps codes
// above 127 positive: 0xE9 arrives as 233, not -23. Only the low 8 bits return, so 0x0141 becomes
// 0x41. Without a sink the key stays as it was.
void TPravex::KeyPressEvent(TObject*, char& key) {
  auto code = static_cast<std::int16_t>(static_cast<unsigned char>(key));
  if (FEvents) FEvents(peKeyPress, code);
  key = static_cast<char>(code & 0xFF);
}
