// This file implements TPopupMenu and TMenuItem over a Qt menu.
#include "platform/ui/TPopupMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/ui/TApplication.h"
#include "platform/ui/UiInternal.h"

// Backs each item with a QAction and each menu with a QMenu, and links the two in both directions:
// the menu lists its items and an item points back to its menu. Add and Remove change both links
// and the Qt menu together, and each destructor undoes its side, so items and menus can be
// destroyed in either order. A pick in the Qt menu arrives at Click through the triggered signal.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
  Application->Initialize();
  FAction = new QAction;
  FAction->setCheckable(false);
  QObject::connect(FAction, &QAction::triggered, FAction, [this] { Click(); });
}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
  delete FAction;
}

void TMenuItem::SetCaption(std::string caption) {
  FCaption = std::move(caption);
  FAction->setText(ToQString(FCaption));
}

void TMenuItem::SetChecked(bool checked) {
  FChecked = checked;
  // The check mark shows only while set; the layer, not the toolkit, toggles it.
  FAction->setCheckable(checked);
  FAction->setChecked(checked);
}

void TMenuItem::SetEnabled(bool enabled) {
  FEnabled = enabled;
  FAction->setEnabled(enabled);
}

void TMenuItem::SetVisible(bool visible) {
  FVisible = visible;
  FAction->setVisible(visible);
}

void TMenuItem::Click() {
  if (OnClick) Application->Guard(this, [this] { OnClick(this); });
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {
  Application->Initialize();
  FMenu = new QMenu;
}

TPopupMenu::~TPopupMenu() {
  // The items live on; without this their destructors would call Remove on a menu that is gone.
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  delete FMenu;
}

void TPopupMenu::Add(TMenuItem* item) {
  // An item sits in one menu at a time. Adding it again to the same menu moves it to the end.
  if (item->FMenu) item->FMenu->Remove(item);
  FItems.push_back(item);
  item->FMenu = this;
  FMenu->addAction(item->FAction);
}

void TPopupMenu::Remove(TMenuItem* item) {
  auto found = std::find(FItems.begin(), FItems.end(), item);
  // An item that this menu does not hold keeps its link to its own menu.
  if (found == FItems.end()) return;
  FItems.erase(found);
  item->FMenu = nullptr;
  FMenu->removeAction(item->FAction);
}

void TPopupMenu::Popup(int x, int y) {
  // The handler runs before the menu is shown, so it can still change the items.
  if (OnPopup) Application->Guard(this, [this] { OnPopup(this); });
  FMenu->popup(QPoint(x, y));
}
