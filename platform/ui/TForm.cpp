// This file implements TForm: its window, closing, key preview and default buttons.
#include "platform/ui/TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/UiQt.h"

namespace {

// The first button in child order, depth first, that answers the key and can take the focus.
TButton* FindDialogButton(const TWinControl* container, bool cancel) {
  for (int index = 0; index < container->ControlCount(); ++index) {
    TControl* control = container->Controls(index);
    if (auto* button = dynamic_cast<TButton*>(control)) {
      if ((cancel ? button->Cancel() : button->Default()) && button->CanFocus()) return button;
    }
    // A container is searched before its later siblings, so a default button inside a panel wins
    // over one placed directly on the form after that panel.
    if (auto* inner = dynamic_cast<TWinControl*>(control)) {
      if (TButton* found = FindDialogButton(inner, cancel)) return found;
    }
  }
  return nullptr;
}

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  auto* widget = new PaintedWidget;
  widget->SetPaint([this](QPainter& painter) {
    painter.fillRect(QRect(0, 0, Width(), Height()), ToQColor(Color()));
  });
  SetVisible(false);
  InitWidget(widget);
  // The signal reports focus moves in the whole application, with a null widget when nothing gains
  // the focus. Comparing with FActive turns them into one event per crossing of the form's edge: a
  // move between two controls of this form raises neither OnActivate nor OnDeactivate.
  QObject::connect(qApp, &QApplication::focusChanged, widget, [this](QWidget*, QWidget* now) {
    QWidget* self = Widget();
    const bool inside = self && now && (now == self || self->isAncestorOf(now));
    if (inside == FActive) return;
    FActive = inside;
    TNotifyEvent& handler = inside ? OnActivate : OnDeactivate;
    if (handler) Application->Guard(this, [&] { handler(this); });
  });
  SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
  // Destroying the focused child moves the focus; this form must no longer hear of it.
  if (Widget()) QObject::disconnect(qApp, &QApplication::focusChanged, Widget(), nullptr);
  Application->FormDestroyed(this);
}

void TForm::CaptionChanged() {
  if (Widget()) Widget()->setWindowTitle(ToQString(Caption()));
}

bool TForm::WidgetEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      if (OnPaint) Application->Guard(this, [this] { OnPaint(this); });
      return false;
    case QEvent::Show:
      if (OnShow) Application->Guard(this, [this] { OnShow(this); });
      return false;
    case QEvent::Hide:
      if (OnHide) Application->Guard(this, [this] { OnHide(this); });
      return false;
    case QEvent::Close:
      // The window's close button closes the form the way Close does.
      event->ignore();
      // Qt leaves a window open when its close event is ignored, so the action settled in Close
      // decides what happens to it.
      Close();
      return true;
    default:
      return false;
  }
}

// OnClose changes the action by reference; without a handler caHide stands. Refusing with caNone
// or minimizing returns before Terminate, so a main form that is only minimized keeps the
// application running.
void TForm::Close() {
  TCloseAction action = caHide;
  if (OnClose) Application->Guard(this, [&] { OnClose(this, action); });
  if (action == caNone) return;
  if (action == caMinimize && Widget()) {
    Widget()->showMinimized();
    return;
  }
  Hide();
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::DoCreate() {
  if (OnCreate) Application->Guard(this, [this] { OnCreate(this); });
}

void TForm::DoDestroy() {
  if (FDestroyed) return;
  // Set before the handler runs, so a handler that calls DoDestroy again does not start OnDestroy
  // a second time.
  FDestroyed = true;
  if (OnDestroy) Application->Guard(this, [this] { OnDestroy(this); });
}

bool TForm::Active() const { return FActive; }

// True means that the handler ran, not that it consumed the key. The key is passed by reference,
// so a caller must read it again afterwards to see what the handler made of it.
bool TForm::PreviewKeyDown(std::uint16_t& key, TShiftState shift) {
  if (!FKeyPreview || !OnKeyDown) return false;
  Application->Guard(this, [&] { OnKeyDown(this, key, shift); });
  return true;
}

bool TForm::PreviewKeyPress(char& key) {
  if (!FKeyPreview || !OnKeyPress) return false;
  Application->Guard(this, [&] { OnKeyPress(this, key); });
  return true;
}

bool TForm::DialogKey(std::uint16_t key, TControl* focused) {
  if (key == VK_RETURN) {
    if (auto* memo = dynamic_cast<TMemo*>(focused); memo && memo->WantReturns()) return false;
    // A focused button takes Enter for itself, as the default button would.
    if (auto* button = dynamic_cast<TButton*>(focused)) {
      button->Click();
      return true;
    }
  }
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  // Enter looks for a Default button and Escape for a Cancel button. Escape gets here even when a
  // button has the focus, since only Enter is taken by the focused one.
  TButton* button = FindDialogButton(this, key == VK_ESCAPE);
  if (!button) return false;
  button->Click();
  return true;
}

bool TForm::SaveScreenshot(const std::string& pngPath) {
  return RenderControl(this).save(ToQString(pngPath), "PNG");
}

void TForm::SetParentWidget(QWidget* parent) {
  QWidget* widget = Widget();
  if (!widget) return;
  // Qt hides a widget and resets its window flags when its parent changes, so the place and the
  // visibility have to be applied again afterwards, in that order.
  widget->setParent(parent);
  if (!parent) widget->setWindowFlags(Qt::Window);
  ApplyGeometry();
  ApplyVisibility();
}

void SetParentWidget(TForm* form, QWidget* parent) { form->SetParentWidget(parent); }

QImage RenderControl(TControl* control) {
  QWidget* widget = control->Widget();
  if (!widget) return QImage();
  // A QImage with a zero side is null and cannot be painted on, so a control of 0 x 20 is rendered
  // into 1 x 20 pixels.
  QImage image(std::max(control->Width(), 1), std::max(control->Height(), 1),
               QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels; what the widget does not paint must come out
  // see-through.
  image.fill(Qt::transparent);
  widget->ensurePolished();
  widget->render(&image, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

TBitmap BitmapFromImage(const QImage& image) {
  TBitmap bitmap;
  bitmap.SetImage(image);
  return bitmap;
}
