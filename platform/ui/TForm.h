// This file declares TForm, the top-level container of controls, with its standard properties.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/TControl.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
// Eight bits wide, so that every value a host passes on (its low 8 bits) can be stored.
enum TPrintScale : std::uint8_t { poNone, poProportional, poPrintToFit };
enum TActiveFormBorderStyle : std::uint8_t { afbNone, afbSingle, afbSunken, afbRaised };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// A form: a window of its own, or embedded in a foreign Qt widget (see UiQt.h). It starts
// hidden. The standard properties below are kept and returned; the layer acts on Caption,
// Color, Font, Visible, Enabled and KeyPreview (the form's key handlers run before the focused
// control's). The Enter key presses the form's visible and enabled default button (a focused
// button or multi-line edit keeps Enter for itself).
// OnCreate and OnDestroy run when DoCreate and DoDestroy are called: the framework that makes
// the form decides when, and a derived form must call DoDestroy before its own parts go.
class TForm : public TWinControl {
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Runs OnClose (action caHide by default); caHide hides the form; closing the main form ends
  // Application's Run.
  void Close();
  void DoCreate();
  void DoDestroy();  // runs OnDestroy once

  bool Active() const;  // the focus is inside the form
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool keyPreview) { FKeyPreview = keyPreview; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int pixelsPerInch) { FPixelsPerInch = pixelsPerInch; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool scaled) { FScaled = scaled; }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool autoScroll) { FAutoScroll = autoScroll; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize) { FAutoSize = autoSize; }
  TActiveFormBorderStyle AxBorderStyle() const { return FAxBorderStyle; }
  void SetAxBorderStyle(TActiveFormBorderStyle style) { FAxBorderStyle = style; }
  TPrintScale PrintScale() const { return FPrintScale; }
  void SetPrintScale(TPrintScale printScale) { FPrintScale = printScale; }
  bool DropTarget() const { return FDropTarget; }
  void SetDropTarget(bool dropTarget) { FDropTarget = dropTarget; }
  const std::string& HelpFile() const { return FHelpFile; }
  void SetHelpFile(std::string helpFile) { FHelpFile = std::move(helpFile); }
  bool ScreenSnap() const { return FScreenSnap; }
  void SetScreenSnap(bool screenSnap) { FScreenSnap = screenSnap; }
  int SnapBuffer() const { return FSnapBuffer; }
  void SetSnapBuffer(int snapBuffer) { FSnapBuffer = snapBuffer; }
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool doubleBuffered) { FDoubleBuffered = doubleBuffered; }
  int VisibleDockClientCount() const { return 0; }

  // Renders the form and its visible controls; false when the file cannot be written.
  bool SaveScreenshot(const std::string& pngPath);
  // Puts the form inside a foreign widget (in-place activation); nullptr makes it a window of
  // its own again. Its bounds are then relative to that widget.
  void SetParentWidget(QWidget* parent);

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;

  // For the layer: the key dispatch of controls on this form.
  bool PreviewKeyDown(std::uint16_t& key, TShiftState shift);
  bool PreviewKeyPress(char& key);
  // Handles Enter for the focused control; true when a default button was pressed.
  bool DialogKey(std::uint16_t key, TControl* focused);

protected:
  void CaptionChanged() override;
  bool WidgetEvent(QEvent* event) override;
  bool IsForm() const override { return true; }

private:
  bool FKeyPreview = false;
  int FPixelsPerInch = 96;
  bool FScaled = true;
  bool FAutoScroll = false;
  bool FAutoSize = false;
  TActiveFormBorderStyle FAxBorderStyle = afbNone;
  TPrintScale FPrintScale = poProportional;
  bool FDropTarget = false;
  std::string FHelpFile;
  bool FScreenSnap = false;
  int FSnapBuffer = 10;
  bool FDoubleBuffered = false;
  bool FDestroyed = false;
  bool FActive = false;
};
