// This file declares TControl, a visible component with a parent and a place, and TWinControl,
// a control that holds other controls and lays them out by their alignment and anchors.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/TComponent.h"
#include "platform/ui/TFont.h"

class QEvent;
class QWidget;
class TWinControl;
class TForm;
class ControlEvents;

// A control is drawn by a Qt widget that the layer owns. Its place (left, top, width, height)
// is relative to its parent's client area. Alignment and anchors are applied by the parent:
// aligned controls are laid out whenever the parent's client area, or one of its aligned
// controls, changes; anchored controls follow the parent's edges when it is resized.
// The own visible flag is what Visible() returns, whether or not the parent shows; Showing()
// tells whether the control can actually be seen.
// Every event handler runs inside Application's guard: an error that escapes it goes to
// Application's handler of unhandled errors.
class TControl : public TComponent {
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  // The form that holds this control (itself for a form), or nullptr.
  TForm* ParentForm() const;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int left) { SetBounds(left, FTop, FWidth, FHeight); }
  void SetTop(int top) { SetBounds(FLeft, top, FWidth, FHeight); }
  void SetWidth(int width) { SetBounds(FLeft, FTop, width, FHeight); }
  void SetHeight(int height) { SetBounds(FLeft, FTop, FWidth, height); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }

  // The client area has the control's size (these controls have no non-client frame).
  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }
  void SetClientWidth(int width) { SetWidth(FWidth - ClientWidth() + width); }
  void SetClientHeight(int height) { SetHeight(FHeight - ClientHeight() + height); }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  // A control anchored right (bottom) moves with its parent's right (bottom) edge, or stretches
  // with it when also anchored left (top); otherwise it keeps its left (top). Setting the anchors
  // takes the current place as the one to follow from.
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors anchors);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // True when this control and every parent up to the top are visible and the top shows.
  bool Showing() const;

  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool enabled);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string caption);
  const std::string& Hint() const { return FHint; }
  void SetHint(std::string hint);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool showHint);

  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool parentColor);
  // Changing the font clears ParentFont; a control with ParentFont follows its parent's font.
  TFont* Font() { return &FFont; }
  const TFont* Font() const { return &FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool parentFont);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  // A transparent control lets its parent show through its background.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);

  TPoint ClientToScreen(TPoint point) const;
  void Invalidate();

  // Runs OnClick inside the guard, as a click by the user does.
  virtual void Click();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnResize;

  // The widget that draws this control; nullptr once Qt has destroyed it with a foreign parent.
  QWidget* Widget() const { return FWidget; }

protected:
  // Called by each kind's constructor with its new widget, which the control then owns.
  void InitWidget(QWidget* widget);
  // Also dispatches the mouse events of an inner widget (a list's viewport) to this control.
  void WatchEvents(QWidget* inner);
  // A widget event before the layer's own handling; true consumes it.
  virtual bool WidgetEvent(QEvent* event);
  // Whether a press and release of the mouse on the control make a click (a button clicks by
  // itself).
  void SetMouseClicks(bool mouseClicks) { FMouseClicks = mouseClicks; }
  virtual bool IsForm() const { return false; }
  // Hooks for the kinds: the caption, colour or font changed; the size changed.
  virtual void CaptionChanged() {}
  virtual void AppearanceChanged();
  virtual void Resized() {}
  // Sets the size without asking the parent to realign (used by auto-sizing kinds).
  void ChangeSize(int width, int height);
  void ApplyGeometry();
  void ApplyVisibility();

private:
  friend class TWinControl;
  friend class ControlEvents;
  void ParentFontChanged();
  void ParentColorChanged();
  void SetBoundsCore(int left, int top, int width, int height);
  void CaptureAnchors();
  void FontChanged();

  TWinControl* FParent = nullptr;
  QWidget* FWidget = nullptr;
  ControlEvents* FEvents = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  bool FVisible = true;
  bool FEnabled = true;
  std::string FCaption;
  std::string FHint;
  bool FShowHint = false;
  TColor FColor = clBtnFace;
  bool FParentColor = true;
  TFont FFont;
  bool FParentFont = true;
  bool FApplyingParentFont = false;
  TCursor FCursor = crDefault;
  bool FTransparent = false;
  bool FMouseClicks = true;
  // The place and the parent's client size when the control was last placed; anchoring moves
  // it from there. A parent size of 0 is taken from the parent's next size.
  struct AnchorOrigin {
    int Left = 0, Top = 0, Width = 0, Height = 0, ParentWidth = 0, ParentHeight = 0;
  } FAnchorOrigin;
};

// A control that holds child controls. Destroying it destroys its children first.
class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(index); }

  // Space kept free inside the edge, where aligned controls are not placed.
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int width);

  // While align is disabled, changes only note that a layout is due; EnableAlign lays out once,
  // by the positions then in place (the way to build a form whose aligned controls are placed
  // by their design positions).
  // Lays the visible aligned controls out again: alTop first, then alBottom, alLeft, alRight,
  // and alClient fills what is left. Within one alignment the controls go in the order of their
  // current position: by top edge for alTop, by bottom edge (lowest first) for alBottom, by left
  // edge for alLeft, by right edge (rightmost first) for alRight. On equal positions, alTop and
  // alLeft keep child order and the control just changed goes first; alBottom and alRight put
  // the later child, and any other control before the one just changed, first.
  void Realign();
  void DisableAlign() { ++FAlignDisabled; }
  void EnableAlign();
  bool AlignDisabled() const { return FAlignDisabled > 0; }

  // True when the control and all its parents are visible and enabled.
  bool CanFocus() const;
  bool Focused() const;
  // Raises Exception "Cannot focus a disabled or invisible window" (class EInvalidOperation)
  // when the control cannot take the focus.
  virtual void SetFocus();

protected:
  // The part of the client area in which aligned controls are placed.
  virtual TRect AlignRect() const;
  void Resized() override;

private:
  friend class TControl;
  void RemoveControl(TControl* control);
  void AlignControls(TControl* changed);
  void AnchorControls();

  std::vector<TControl*> FControls;
  int FBorderWidth = 0;
  int FAlignDisabled = 0;
  bool FAligning = false;
  bool FRealignPending = false;
};
