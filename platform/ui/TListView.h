// This file declares TListView, a list of items in columns, with TListItem and TListColumn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TCanvas.h"
#include "platform/ui/TControl.h"

class TListView;
class TListItem;
class TImageList;
class QTreeWidgetItem;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TCustomDrawStateItem { cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsHot };
using TCustomDrawState = TSet<TCustomDrawStateItem>;

using TLVInfoTipEvent = std::function<void(TObject* sender, TListItem* item, std::string& infoTip)>;
using TLVCustomDrawItemEvent = std::function<void(TListView* sender, TListItem* item,
                                                  TCustomDrawState state, bool& defaultDraw)>;

class TListColumn {
public:
  TListColumn(TListView* view, int index) : FView(view), FIndex(index) {}
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string caption);
  int Width() const { return FWidth; }
  void SetWidth(int width);
  int Index() const { return FIndex; }

private:
  TListView* FView;
  int FIndex;
  std::string FCaption;
  int FWidth = 50;
};

class TListColumns {
public:
  explicit TListColumns(TListView* view) : FView(view) {}
  TListColumn* Add();
  int Count() const { return static_cast<int>(FColumns.size()); }
  TListColumn* Items(int index) const { return FColumns.at(index).get(); }
  TListColumn* operator[](int index) const { return Items(index); }

private:
  TListView* FView;
  std::vector<std::unique_ptr<TListColumn>> FColumns;
};

// The texts of an item's columns after the first; index 0 is the second column.
class TListSubItems {
public:
  explicit TListSubItems(TListItem* item) : FItem(item) {}
  int Count() const { return static_cast<int>(FTexts.size()); }
  const std::string& Strings(int index) const { return FTexts.at(index); }
  const std::string& operator[](int index) const { return Strings(index); }
  void SetStrings(int index, std::string text);
  int Add(std::string text);
  void Clear();

private:
  TListItem* FItem;
  std::vector<std::string> FTexts;
};

// One row. The list view owns its items; Data is the caller's and is never freed here.
class TListItem {
public:
  explicit TListItem(TListView* view);
  ~TListItem();
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  TListView* ListView() const { return FView; }
  int Index() const;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string caption);
  TListSubItems* SubItems() { return &FSubItems; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  // Indentation of the first column in image widths.
  int Indent() const { return FIndent; }
  void SetIndent(int indent);
  void* Data() const { return FData; }
  void SetData(void* data) { FData = data; }
  bool Selected() const;
  void SetSelected(bool selected);
  bool Focused() const;
  void SetFocused(bool focused);
  // Scrolls the list so that the item shows (partly when partialOK).
  void MakeVisible(bool partialOK);
  // The item's row in the list view's client coordinates.
  TRect DisplayRect() const;
  // Removes the item from its list and destroys it.
  void Delete();

private:
  friend class TListItems;
  friend class TListSubItems;
  friend class TListView;
  void Update();
  void UpdateTexts();
  void UpdateIcon();

  TListView* FView;
  QTreeWidgetItem* FRow = nullptr;
  std::string FCaption;
  TListSubItems FSubItems{this};
  int FImageIndex = -1;
  int FIndent = 0;
  void* FData = nullptr;
  mutable int FIndexGuess = 0;  // where the item was last found in its list
};

class TListItems {
public:
  explicit TListItems(TListView* view) : FView(view) {}
  ~TListItems();
  TListItem* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TListItem* Item(int index) const { return FItems.at(index); }
  TListItem* operator[](int index) const { return Item(index); }
  void Delete(int index);
  void Clear();
  int IndexOf(const TListItem* item) const;
  // Between BeginUpdate and the matching EndUpdate the list is not repainted and the rows added
  // wait outside the widget, which then lays out all of them at once; the items themselves are
  // complete at once. Calls nest.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

private:
  friend class TListItem;
  friend class TListView;
  // Hands the rows added during an update to the widget (still without repainting), for what
  // needs a row's place on the screen: selection, scrolling, hit tests.
  void AttachPendingRows();

  TListView* FView;
  std::vector<TListItem*> FItems;
  int FUpdateCount = 0;
  std::size_t FPendingFrom = 0;  // the first of the rows not yet in the widget
};

// A list view in report style: one row per item, the caption in the first column, the sub-items
// in the next. Coordinates (mouse events, GetItemAt, DisplayRect) are the list view's client
// coordinates, the column headers included. OnCustomDrawItem runs before each row is drawn: the
// font colour it leaves on Canvas() is the colour of the row's texts. OnInfoTip runs when the
// pointer rests on a row while ShowHint is on; the tip arrives holding the caption and an empty
// tip shows nothing.
class TListView : public TWinControl {
public:
  explicit TListView(TComponent* owner);
  ~TListView() override;

  TListColumns* Columns() { return &FColumns; }
  TListItems* Items() { return &FItems; }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle style) { FViewStyle = style; }
  TImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TImageList* images);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool rowSelect);
  // With HideSelection off, the selection stays drawn when the list loses the focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool hideSelection);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool show);
  bool ColumnClick() const { return FColumnClick; }
  void SetColumnClick(bool columnClick);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool checkboxes) { FCheckboxes = checkboxes; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle style);

  // The first selected item, or nullptr; setting selects only that item (nullptr: none).
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  void ClearSelection() { SetSelected(nullptr); }
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* item);
  // The item whose row holds the point, or nullptr.
  TListItem* GetItemAt(int x, int y) const;
  TCanvas* Canvas() { return &FCanvas; }

  TLVInfoTipEvent OnInfoTip;
  TLVCustomDrawItemEvent OnCustomDrawItem;

protected:
  void AppearanceChanged() override;

private:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumn;
  friend class TListColumns;
  friend class ListViewDelegate;
  friend class ListViewWidget;
  void ApplyColumns();
  void ApplyStyle();
  TListItem* ItemOfRow(QTreeWidgetItem* row) const;

  TListColumns FColumns{this};
  TListItems FItems{this};
  TViewStyle FViewStyle = vsIcon;
  TImageList* FSmallImages = nullptr;
  bool FReadOnly = false;
  bool FRowSelect = false;
  bool FHideSelection = true;
  bool FShowColumnHeaders = true;
  bool FColumnClick = true;
  bool FCheckboxes = false;
  TBorderStyle FBorderStyle = bsSingle;
  TCanvas FCanvas;
};
