// This file declares TPopupMenu, a menu opened at a screen point, with TMenuItem.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/TComponent.h"

class QAction;
class QMenu;

// A menu item. Its owner owns it; a menu holds it without owning it.
class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string caption);
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);

  // Runs OnClick inside Application's guard, as a choice of the item does.
  void Click();
  TNotifyEvent OnClick;

  QAction* Action() const { return FAction; }

private:
  friend class TPopupMenu;
  std::string FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  QAction* FAction = nullptr;
  class TPopupMenu* FMenu = nullptr;
};

// A popup menu. Popup shows it at a screen point and returns at once; the chosen item's OnClick
// runs when the user picks it.
class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(index); }

  void Popup(int x, int y);
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool autoPopup) { FAutoPopup = autoPopup; }
  TNotifyEvent OnPopup;

  QMenu* Menu() const { return FMenu; }

private:
  std::vector<TMenuItem*> FItems;
  QMenu* FMenu = nullptr;
  bool FAutoPopup = true;
};
