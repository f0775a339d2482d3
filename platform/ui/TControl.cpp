// This file implements TControl and TWinControl: place, alignment, anchors, appearance and the
// dispatch of widget events to the event handlers.
#include "platform/ui/TControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>

#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"
#include "platform/ui/UiInternal.h"
#include "rtl/Exception.h"

namespace {

// Keeps a control's place, visibility, colours and font in fields and pushes them to a Qt widget,
// while an event filter carries mouse and key events back to the handlers. Size changes meet in
// SetBoundsCore, which updates the widget and calls Resized; a container then moves its anchored
// children and lays out its aligned ones, which may resize their own children in turn.
// CaptureAnchors records the geometry from which anchoring measures, so it follows a deliberate
// placement but not an anchored move. Colours and fonts pass down to the children that follow
// their parent.
std::uint16_t VirtualKeyOf(int key) {
  // Qt numbers letters and digits by their upper-case ASCII codes, which virtual keys share, so
  // they pass unchanged.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::uint16_t>(key);
  // Function keys are consecutive in both numberings: F5 becomes VK_F1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::uint16_t>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    // 0 means no counterpart. KeyPress then skips the key-down stage but still delivers any
    // character.
    default: return 0;
  }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift;
  if (modifiers & Qt::ShiftModifier) shift.Include(ssShift);
  if (modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (modifiers & Qt::AltModifier) shift.Include(ssAlt);
  if (buttons & Qt::LeftButton) shift.Include(ssLeft);
  if (buttons & Qt::RightButton) shift.Include(ssRight);
  if (buttons & Qt::MiddleButton) shift.Include(ssMiddle);
  return shift;
}

// Returns false for other buttons and leaves the output unset, so callers must test the result
// before reading it.
bool ButtonOf(Qt::MouseButton qtButton, TMouseButton& button) {
  switch (qtButton) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
  }
}

}  // namespace

// Carries the widget events of one control to its handlers, each inside Application's guard.
class ControlEvents : public QObject {
public:
  explicit ControlEvents(TControl* control) : FControl(control) {}

  // Runs for the control's own widget and for inner widgets given to WatchEvents. Returning true
  // stops the event; false lets Qt handle it as well. The null check covers events sent while the
  // widget is being destroyed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* widget = FControl->FWidget;
    if (!widget || !watched->isWidgetType()) return false;
    if (FControl->WidgetEvent(event)) return true;
    auto* source = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return MousePress(source, static_cast<QMouseEvent*>(event),
                          event->type() == QEvent::MouseButtonDblClick);
      case QEvent::MouseButtonRelease:
        return MouseRelease(source, static_cast<QMouseEvent*>(event));
      case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
      case QEvent::Resize:
        // Only a form takes its size from the widget. Other controls set the widget's size
        // themselves, and the resize of an inner widget says nothing about the control.
        if (source == widget && FControl->IsForm()) SyncSize();
        return false;
      default:
        return false;
    }
  }

private:
  TPoint ClientPoint(QWidget* source, QPointF position) const {
    // The event may come from an inner widget; handlers expect coordinates relative to the
    // control.
    const QPoint point = source->mapTo(FControl->FWidget, position.toPoint());
    return {point.x(), point.y()};
  }

  bool MousePress(QWidget* source, QMouseEvent* event, bool doubleClick) {
    TMouseButton button;
    if (!ButtonOf(event->button(), button)) return false;
    TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
    const TPoint point = ClientPoint(source, event->position());
    // Qt reports a double click as press, release, double click, release. Clearing the flag on the
    // double click keeps the last release from running Click a second time.
    FPressed = !doubleClick && button == mbLeft;
    if (doubleClick) {
      shift.Include(ssDouble);
      if (button == mbLeft && FControl->OnDblClick) {
        Application->Guard(FControl, [&] { FControl->OnDblClick(FControl); });
      }
    }
    if (FControl->OnMouseDown) {
      Application->Guard(FControl,
                         [&] { FControl->OnMouseDown(FControl, button, shift, point.X, point.Y); });
    }
    return false;
  }

  bool MouseRelease(QWidget* source, QMouseEvent* event) {
    TMouseButton button;
    if (!ButtonOf(event->button(), button)) return false;
    const TPoint point = ClientPoint(source, event->position());
    const bool clicked = FPressed && button == mbLeft;
    FPressed = false;
    if (FControl->OnMouseUp) {
      const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
      Application->Guard(FControl,
                         [&] { FControl->OnMouseUp(FControl, button, shift, point.X, point.Y); });
    }
    // A click needs a left press and a release inside the client area. FMouseClicks is off for
    // controls such as TButton, whose widget signal already calls Click; otherwise OnClick would
    // run twice.
    if (clicked && FControl->FMouseClicks && FControl->ClientRect().Contains(point))
      FControl->Click();
    return false;
  }

  // Offers a key in stages: the form's preview, the control's OnKeyDown, the form's handling of
  // Enter and Escape, then the character. Handlers get the key by reference, and setting it to 0
  // consumes it and ends the later stages.
  bool KeyPress(QKeyEvent* event) {
    // A key that the focused widget leaves is offered to its parents as well; only the control
    // that has the focus handles it.
    if (ControlAtOrAbove(QApplication::focusWidget()) != FControl) return false;
    TForm* form = FControl->ParentForm();
    const TShiftState shift = ShiftOf(event->modifiers(), Qt::NoButton);
    std::uint16_t key = VirtualKeyOf(event->key());
    if (key != 0) {
      // A form that has the focus itself is left out here, as its own OnKeyDown follows below.
      if (form && form != FControl && form->PreviewKeyDown(key, shift) && key == 0) return true;
      if (FControl->OnKeyDown) {
        Application->Guard(FControl, [&] { FControl->OnKeyDown(FControl, key, shift); });
      }
      if (key == 0) return true;
      if ((key == VK_RETURN || key == VK_ESCAPE) && form && form->DialogKey(key, FControl))
        return true;
    }
    const QString text = event->text();
    // The handler takes a single char, so only one-character text below 256 qualifies. Arrow keys
    // carry no text and end here.
    if (text.size() == 1 && text[0].unicode() < 256) {
      char character = static_cast<char>(text[0].unicode());
      if (form && form != FControl) form->PreviewKeyPress(character);
      if (character != 0 && FControl->OnKeyPress) {
        Application->Guard(FControl, [&] { FControl->OnKeyPress(FControl, character); });
      }
      if (character == 0) return true;
    }
    return false;
  }

  // A window resized from outside (the user, the host) takes its new size.
  void SyncSize() {
    QWidget* widget = FControl->FWidget;
    // SetBoundsCore stores the size before it resizes the widget, so the resize event that results
    // finds equal sizes and stops here instead of looping.
    if (widget->width() == FControl->FWidth && widget->height() == FControl->FHeight) return;
    FControl->SetBoundsCore(FControl->FLeft, FControl->FTop, widget->width(), widget->height());
  }

  TControl* FControl;
  bool FPressed = false;
};

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // Qt needs its application object before the first widget exists, and derived constructors
  // create their widgets right after this one.
  Application->Initialize();
  FFont.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  // Must come before the widget is deleted, because RemoveControl hides and detaches it.
  if (FParent) FParent->RemoveControl(this);
  QWidget* widget = FWidget;
  // Cleared before the deletion so that the event filter ignores whatever the dying widget still
  // sends.
  FWidget = nullptr;
  delete widget;
  delete FEvents;
}

void TControl::InitWidget(QWidget* widget) {
  FWidget = widget;
  FWidget->setProperty("pravexControl", QVariant::fromValue(static_cast<void*>(this)));
  FWidget->hide();
  QObject::connect(FWidget, &QObject::destroyed, [this] { FWidget = nullptr; });
  FEvents = new ControlEvents(this);
  FWidget->installEventFilter(FEvents);
  FWidget->setAttribute(Qt::WA_MouseTracking, false);
  ApplyGeometry();
  AppearanceChanged();
}

// Has an effect only after InitWidget, which creates the filter.
void TControl::WatchEvents(QWidget* inner) {
  if (FEvents) inner->installEventFilter(FEvents);
}

bool TControl::WidgetEvent(QEvent*) { return false; }

// A form returns itself; a control that is not placed on a form gives nullptr. The cast relies on
// IsForm being true for TForm objects only.
TForm* TControl::ParentForm() const {
  const TControl* control = this;
  while (control && !control->IsForm()) control = control->FParent;
  return control ? static_cast<TForm*>(const_cast<TControl*>(control)) : nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = parent;
  // Qt hides a widget when its parent changes, which is why ApplyVisibility has to follow.
  if (FWidget) FWidget->setParent(parent ? parent->FWidget : nullptr);
  if (parent) {
    parent->FControls.push_back(this);
    if (FParentFont) ParentFontChanged();
    if (FParentColor) ParentColorChanged();
  }
  // The old anchor origin was measured against the former parent's size, so it is taken again.
  CaptureAnchors();
  ApplyGeometry();
  ApplyVisibility();
  if (parent && FAlign != alNone) parent->AlignControls(this);
}

// The deliberate placement: negative sizes become 0 and the anchors start afresh from here. For an
// aligned control the parent then overrides part of it; with alTop, for instance, only the height
// survives.
void TControl::SetBounds(int left, int top, int width, int height) {
  SetBoundsCore(left, top, std::max(width, 0), std::max(height, 0));
  CaptureAnchors();
  if (FParent && FAlign != alNone) FParent->AlignControls(this);
}

// Shared by deliberate moves and by layout, so it leaves the anchor origin alone: AnchorControls
// needs the original one. Unchanged bounds return at once, which also ends chains of resizes.
void TControl::SetBoundsCore(int left, int top, int width, int height) {
  const bool resized = width != FWidth || height != FHeight;
  if (!resized && left == FLeft && top == FTop) return;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  ApplyGeometry();
  if (resized) {
    // Children are laid out before OnResize runs, so the handler sees their new places.
    Resized();
    if (OnResize) Application->Guard(this, [this] { OnResize(this); });
  }
}

// Unlike SetBounds, this neither clamps the size nor asks the parent to realign.
void TControl::ChangeSize(int width, int height) {
  SetBoundsCore(FLeft, FTop, width, height);
  CaptureAnchors();
}

void TControl::CaptureAnchors() {
  FAnchorOrigin = {FLeft, FTop, FWidth, FHeight, FParent ? FParent->ClientWidth() : 0,
                   FParent ? FParent->ClientHeight() : 0};
}

void TControl::ApplyGeometry() {
  if (!FWidget) return;
  FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::ApplyVisibility() {
  if (!FWidget) return;
  // A control without a parent has nowhere to show; only forms are windows.
  const bool placed = FParent || IsForm();
  FWidget->setVisible(FVisible && placed);
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  CaptureAnchors();
  // A control that leaves alignment is no longer the one to favour, but its siblings must still
  // close the gap.
  if (FParent) FParent->AlignControls(align == alNone ? nullptr : this);
}

void TControl::SetAnchors(TAnchors anchors) {
  // Later parent resizes are measured from the present place, so changing anchors does not move
  // the control by itself.
  FAnchors = anchors;
  CaptureAnchors();
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  ApplyVisibility();
  // Hidden controls take no space in the layout, so siblings must close up or make room.
  if (FParent && FAlign != alNone) FParent->AlignControls(this);
}

// True only when this control and its ancestors are visible and the topmost is a form whose widget
// is on screen.
bool TControl::Showing() const {
  for (const TControl* control = this; control; control = control->FParent) {
    if (!control->FVisible) return false;
    if (!control->FParent) return control->IsForm() && control->FWidget &&
                                  control->FWidget->isVisible();
  }
  return false;
}

void TControl::SetEnabled(bool enabled) {
  FEnabled = enabled;
  // Qt disables child widgets too, but their own FEnabled stays as it was; CanFocus therefore
  // checks the parents as well.
  if (FWidget) FWidget->setEnabled(enabled);
}

void TControl::SetCaption(std::string caption) {
  if (caption == FCaption) return;
  FCaption = std::move(caption);
  CaptionChanged();
}

void TControl::SetHint(std::string hint) {
  FHint = std::move(hint);
  AppearanceChanged();
}

void TControl::SetShowHint(bool showHint) {
  FShowHint = showHint;
  AppearanceChanged();
}

void TControl::SetColor(TColor color) {
  // Choosing a colour stops the control following its parent, even if the colour is the same as
  // before.
  FParentColor = false;
  if (color == FColor) return;
  FColor = color;
  AppearanceChanged();
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : container->FControls) {
      if (child->FParentColor) child->ParentColorChanged();
    }
  }
}

void TControl::SetParentColor(bool parentColor) {
  FParentColor = parentColor;
  // Without a parent only the flag is kept, and SetParent applies it later.
  if (parentColor && FParent) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParent) return;
  SetColor(FParent->FColor);
  // SetColor has just cleared the flag, so it is set again. SetColor has also passed the colour on
  // to the children.
  FParentColor = true;
}

void TControl::SetParentFont(bool parentFont) {
  FParentFont = parentFont;
  if (parentFont && FParent) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParent) return;
  // While this is set, FontChanged treats the change as inherited and leaves FParentFont on; a
  // change made directly to the font turns it off.
  FApplyingParentFont = true;
  FFont.Assign(FParent->FFont);
  FApplyingParentFont = false;
}

void TControl::FontChanged() {
  if (!FApplyingParentFont) FParentFont = false;
  AppearanceChanged();
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : container->FControls) {
      if (child->FParentFont) child->ParentFontChanged();
    }
  }
}

void TControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  AppearanceChanged();
}

void TControl::SetTransparent(bool transparent) {
  FTransparent = transparent;
  AppearanceChanged();
}

void TControl::AppearanceChanged() {
  if (!FWidget) return;
  QPalette palette = FWidget->palette();
  const QColor text = ToQColor(FFont.Color());
  // The font colour is that of an enabled control only: disabled text keeps the platform's
  // disabled colour, so a disabled button looks disabled.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(group, role, text);
  }
  palette.setColor(QPalette::Window, ToQColor(FColor));
  FWidget->setPalette(palette);
  FWidget->setFont(ToQFont(FFont));
  if (FCursor == crDefault) {
    FWidget->unsetCursor();
  } else {
    FWidget->setCursor(ToQCursor(FCursor));
  }
  FWidget->setToolTip(FShowHint ? ToQString(FHint) : QString());
  FWidget->update();
}

TPoint TControl::ClientToScreen(TPoint point) const {
  if (!FWidget) return point;
  const QPoint global = FWidget->mapToGlobal(QPoint(point.X, point.Y));
  return {global.x(), global.y()};
}

void TControl::Invalidate() {
  // Queues a repaint, and Qt merges several requests into one. Repaint below paints before it
  // returns.
  if (FWidget) FWidget->update();
}

void TControl::Click() {
  if (OnClick) Application->Guard(this, [this] { OnClick(this); });
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Destroys the children whoever owns them. Each takes itself off this list through RemoveControl,
// which ends the loop, and off its owner's list, so the owner does not delete it again.
TWinControl::~TWinControl() {
  while (!FControls.empty()) delete FControls.back();
}

void TWinControl::RemoveControl(TControl* control) {
  auto found = std::find(FControls.begin(), FControls.end(), control);
  if (found == FControls.end()) return;
  FControls.erase(found);
  control->FParent = nullptr;
  // Detaching keeps Qt from deleting this widget together with the former parent's.
  if (control->FWidget) {
    control->FWidget->hide();
    control->FWidget->setParent(nullptr);
  }
  // The remaining aligned siblings take over the freed space.
  if (control->FAlign != alNone) AlignControls(nullptr);
}

void TWinControl::SetBorderWidth(int width) {
  FBorderWidth = std::max(width, 0);
  Realign();
  Invalidate();
}

// Calls nest: layout resumes when the count returns to 0, and the requests made meanwhile are
// served by one pass. A surplus call is ignored.
void TWinControl::EnableAlign() {
  if (FAlignDisabled > 0) --FAlignDisabled;
  if (FAlignDisabled == 0 && FRealignPending) Realign();
}

void TWinControl::Realign() { AlignControls(nullptr); }

TRect TWinControl::AlignRect() const {
  TRect rect = ClientRect();
  rect.Left += FBorderWidth;
  rect.Top += FBorderWidth;
  rect.Right -= FBorderWidth;
  rect.Bottom -= FBorderWidth;
  return rect;
}

// The two passes share out the children: the first moves those with alNone, the second those with
// an alignment.
void TWinControl::Resized() {
  AnchorControls();
  AlignControls(nullptr);
}

// Works from the recorded origin, not the current bounds, so clamping does no lasting harm. Take
// left 10 and width 80 in a parent 100 wide. At 150, dx is 50: left and right anchors give width
// 130, right alone gives left 60. At 10 the width is held at 0, and back at 100 it is 80 again.
void TWinControl::AnchorControls() {
  const int width = ClientWidth();
  const int height = ClientHeight();
  for (TControl* control : FControls) {
    if (control->FAlign != alNone) continue;
    TControl::AnchorOrigin& origin = control->FAnchorOrigin;
    // A control placed while this container had no size yet keeps its place at the first size.
    if (origin.ParentWidth == 0) origin.ParentWidth = width;
    if (origin.ParentHeight == 0) origin.ParentHeight = height;
    const TAnchors anchors = control->FAnchors;
    int left = origin.Left;
    int top = origin.Top;
    int controlWidth = origin.Width;
    int controlHeight = origin.Height;
    const int dx = width - origin.ParentWidth;
    const int dy = height - origin.ParentHeight;
    if (anchors.Contains(akRight)) {
      if (anchors.Contains(akLeft)) controlWidth = std::max(origin.Width + dx, 0);
      else left = origin.Left + dx;
    }
    if (anchors.Contains(akBottom)) {
      if (anchors.Contains(akTop)) controlHeight = std::max(origin.Height + dy, 0);
      else top = origin.Top + dy;
    }
    // SetBounds here would record a new origin and lose the original size.
    control->SetBoundsCore(left, top, controlWidth, controlHeight);
  }
}

namespace {

// Decides whether the first control sits nearer the edge than the second. On equal positions, top
// and left keep the order in the list, while bottom and right put the newcomer nearer the edge.
bool InsertBefore(const TControl* first, const TControl* second, TAlign align) {
  switch (align) {
    case alTop: return first->Top() < second->Top();
    case alBottom:
      return first->Top() + first->Height() >= second->Top() + second->Height();
    case alLeft: return first->Left() < second->Left();
    case alRight: return first->Left() + first->Width() >= second->Left() + second->Width();
    default: return false;
  }
}

}  // namespace

// Lays strips along the edges and shrinks the free rectangle after each. In a 200x100 area, an
// alTop of height 20 gets the full width, an alLeft of width 50 then gets height 80 below it, and
// alClient gets the 150x80 left. Several alClient controls share the same rectangle.
void TWinControl::AlignControls(TControl* changed) {
  if (FAlignDisabled > 0) {
    FRealignPending = true;
    return;
  }
  // Placing a child can run its OnResize, which may move a sibling and ask for alignment again.
  // The nested request is dropped, as it would recurse.
  if (FAligning) return;
  FAligning = true;
  FRealignPending = false;
  TRect rect = AlignRect();
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    // Listed first, so that at the top or left the control just changed wins a tie against a
    // sibling in the same position.
    if (changed && changed->FAlign == align && changed->FVisible) list.push_back(changed);
    for (TControl* control : FControls) {
      if (control == changed || control->FAlign != align || !control->FVisible) continue;
      auto position = list.begin();
      while (position != list.end() && !InsertBefore(control, *position, align)) ++position;
      list.insert(position, control);
    }
    for (TControl* control : list) {
      // Strips may use up more than there is, which turns the rectangle negative; the sizes stop
      // at 0.
      const int width = std::max(rect.Width(), 0);
      const int height = std::max(rect.Height(), 0);
      switch (align) {
        case alTop:
          control->SetBoundsCore(rect.Left, rect.Top, width, control->FHeight);
          // Read after the placement, so a height that the resize handler changed is counted.
          rect.Top += control->FHeight;
          break;
        case alBottom:
          control->SetBoundsCore(rect.Left, rect.Bottom - control->FHeight, width,
                                 control->FHeight);
          rect.Bottom -= control->FHeight;
          break;
        case alLeft:
          control->SetBoundsCore(rect.Left, rect.Top, control->FWidth, height);
          rect.Left += control->FWidth;
          break;
        case alRight:
          control->SetBoundsCore(rect.Right - control->FWidth, rect.Top, control->FWidth, height);
          rect.Right -= control->FWidth;
          break;
        default:
          control->SetBoundsCore(rect.Left, rect.Top, width, height);
          break;
      }
      control->CaptureAnchors();
    }
  }
  FAligning = false;
}

// Needs this control and its ancestors to be visible and enabled, and the topmost to be a form.
// The form need not be on screen.
bool TWinControl::CanFocus() const {
  const TControl* control = this;
  for (; control; control = control->Parent()) {
    if (!control->Visible() || !control->Enabled()) return false;
    if (!control->Parent()) break;
  }
  return control && control->IsForm();
}

bool TWinControl::Focused() const {
  return Widget() && Widget()->hasFocus();
}

void TWinControl::SetFocus() {
  // Raises an error instead of ignoring the request, so callers that are unsure should ask
  // CanFocus first.
  if (!CanFocus() || !Widget())
    throw Exception("Cannot focus a disabled or invisible window", "EInvalidOperation");
  Widget()->setFocus(Qt::OtherFocusReason);
}
