// This file declares TStatusBar, a bar of text panels, with TStatusPanel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TControl.h"

class TStatusBar;

// One panel of a status bar. The last panel reaches to the right edge of the bar, whatever its
// width.
class TStatusPanel {
public:
  explicit TStatusPanel(TStatusBar* bar) : FBar(bar) {}
  const std::string& Text() const { return FText; }
  void SetText(std::string text);
  int Width() const { return FWidth; }
  void SetWidth(int width);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  int Index() const;
  // Where the panel is drawn, in the bar's client coordinates.
  TRect Rect() const;

private:
  TStatusBar* FBar;
  std::string FText;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
};

class TStatusPanels {
public:
  explicit TStatusPanels(TStatusBar* bar) : FBar(bar) {}
  TStatusPanel* Add();
  int Count() const { return static_cast<int>(FPanels.size()); }
  TStatusPanel* Items(int index) const { return FPanels.at(index).get(); }
  TStatusPanel* operator[](int index) const { return Items(index); }
  void Clear();

private:
  friend class TStatusPanel;
  TStatusBar* FBar;
  std::vector<std::unique_ptr<TStatusPanel>> FPanels;
};

// A status bar, normally bottom-aligned. With SimplePanel it shows SimpleText instead of its
// panels.
class TStatusBar : public TWinControl {
public:
  explicit TStatusBar(TComponent* owner);

  TStatusPanels* Panels() { return &FPanels; }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool simplePanel);
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(std::string text);

private:
  TStatusPanels FPanels{this};
  bool FSimplePanel = false;
  std::string FSimpleText;
};
