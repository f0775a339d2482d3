// This file implements TListView with its items and columns over a Qt tree widget in list form.
#include "platform/ui/TListView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/TApplication.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/UiInternal.h"

namespace {

// Ties list items to the rows of a Qt tree widget: the first column of a row stores its item's
// address under this role, and ItemOfRow and the delegate read it back. Items keep their own
// texts, image index and indent and copy texts and icons into the row, while selection and focus
// live in the widget alone. Rows added between BeginUpdate and EndUpdate stay outside the widget
// until AttachPendingRows runs, so item methods that need a row's place call that first. The
// delegate runs the custom-draw handler at a row's first cell and keeps the result for its other
// cells.
constexpr int ItemRole = Qt::UserRole + 1;

}  // namespace

// The tree widget that draws a list view; it shows the info tips.
class ListViewWidget : public QTreeWidget {
public:
  explicit ListViewWidget(TListView* view) : FView(view) {}

protected:
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      // The event's position is already in viewport coordinates, as itemAt expects; over empty
      // space item is null and the tip stays empty.
      TListItem* item = FView->ItemOfRow(itemAt(help->pos()));
      std::string tip;
      if (item && FView->ShowHint()) {
        tip = item->Caption();
        if (FView->OnInfoTip) Application->Guard(FView, [&] { FView->OnInfoTip(FView, item, tip); });
      }
      if (tip.empty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(help->globalPos(), ToQString(tip), viewport());
      }
      // Reports the event as handled, so the base class does not go on to show a tooltip of its
      // own.
      return true;
    }
    return QTreeWidget::viewportEvent(event);
  }

private:
  TListView* FView;
};

// Draws each row after the list's custom-draw handler has chosen its font colour.
class ListViewDelegate : public QStyledItemDelegate {
public:
  explicit ListViewDelegate(TListView* view) : FView(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    // The pointer is stored in the first column only, so item is null for the other cells; it is
    // used for column 0 alone.
    auto* item = static_cast<TListItem*>(index.data(ItemRole).value<void*>());
    auto* tree = static_cast<QTreeWidget*>(FView->Widget());
    // Only the copy loses the selected state; the handler below reads option and still learns that
    // the row is selected.
    if (FView->HideSelection() && tree && !tree->hasFocus()) cell.state &= ~QStyle::State_Selected;
    if (!FView->RowSelect() && index.column() != 0) cell.state &= ~QStyle::State_Selected;
    if (index.column() == 0) {
      // The handler runs once per row, before its first cell is drawn.
      FDrawRow = true;
      FRowColor = FView->Font()->Color();
      if (FView->OnCustomDrawItem && item) {
        TCanvas* canvas = FView->Canvas();
        // All rows share this canvas, so font and brush are set anew each time; otherwise a colour
        // left for one row would carry over to the next.
        canvas->Font()->Assign(*FView->Font());
        canvas->SetBrushColor(FView->Color());
        TCustomDrawState state;
        if (option.state & QStyle::State_Selected) state.Include(cdsSelected);
        if (option.state & QStyle::State_HasFocus) state.Include(cdsFocused);
        bool defaultDraw = true;
        Application->Guard(FView, [&] { FView->OnCustomDrawItem(FView, item, state, defaultDraw); });
        FDrawRow = defaultDraw;
        FRowColor = canvas->Font()->Color();
      }
      if (item && item->Indent() > 0) {
        const int step = FView->SmallImages() ? FView->SmallImages()->Width() : 16;
        // With images 20 pixels wide, an indent of 2 moves the left edge by 40 pixels; without an
        // image list it moves by 32.
        cell.rect.setLeft(cell.rect.left() + item->Indent() * step);
      }
    }
    // Later columns use the answer stored at column 0, so a handler that clears defaultDraw
    // suppresses the cells of the whole row.
    if (!FDrawRow) return;
    cell.palette.setColor(QPalette::Text, ToQColor(FRowColor));
    QStyledItemDelegate::paint(painter, cell, index);
  }

private:
  TListView* FView;
  mutable bool FDrawRow = true;
  mutable TColor FRowColor = clWindowText;
};

void TListColumn::SetCaption(std::string caption) {
  FCaption = std::move(caption);
  FView->ApplyColumns();
}

void TListColumn::SetWidth(int width) {
  FWidth = width;
  FView->ApplyColumns();
}

TListColumn* TListColumns::Add() {
  // Count() is read before the vector grows, so the first column gets index 0. The vector holds
  // owning pointers, so a column keeps its address when more are added.
  FColumns.push_back(std::make_unique<TListColumn>(FView, Count()));
  FView->ApplyColumns();
  return FColumns.back().get();
}

void TListSubItems::SetStrings(int index, std::string text) {
  // An index outside the existing texts makes at() throw std::out_of_range before anything
  // changes.
  FTexts.at(index) = std::move(text);
  FItem->UpdateTexts();
}

int TListSubItems::Add(std::string text) {
  FTexts.push_back(std::move(text));
  FItem->UpdateTexts();
  return Count() - 1;
}

void TListSubItems::Clear() {
  FTexts.clear();
  FItem->UpdateTexts();
}

TListItem::TListItem(TListView* view) : FView(view) {
  // The row starts without a parent; TListItems::Add or AttachPendingRows puts it into the widget.
  FRow = new QTreeWidgetItem;
  FRow->setData(0, ItemRole, QVariant::fromValue(static_cast<void*>(this)));
}

// Qt's row destructor also takes the row out of its tree widget, so no separate removal is needed.
TListItem::~TListItem() { delete FRow; }

int TListItem::Index() const { return FView->FItems.IndexOf(this); }

void TListItem::SetCaption(std::string caption) {
  FCaption = std::move(caption);
  UpdateTexts();
}

void TListItem::SetImageIndex(int index) {
  // The same image again changes nothing on the screen; a new icon would repaint the row.
  if (index == FImageIndex) return;
  FImageIndex = index;
  UpdateIcon();
}

void TListItem::SetIndent(int indent) {
  FIndent = std::max(indent, 0);
  Update();
}

bool TListItem::Selected() const { return FRow->isSelected(); }

void TListItem::SetSelected(bool selected) {
  // Qt ignores a selection made on a row that is in no tree, so a waiting row has to be attached
  // first.
  FView->FItems.AttachPendingRows();
  auto* tree = static_cast<QTreeWidget*>(FView->Widget());
  if (selected && tree) tree->clearSelection();
  FRow->setSelected(selected);
}

bool TListItem::Focused() const {
  FView->FItems.AttachPendingRows();
  auto* tree = static_cast<QTreeWidget*>(FView->Widget());
  return tree && tree->currentItem() == FRow;
}

void TListItem::SetFocused(bool focused) {
  FView->FItems.AttachPendingRows();
  auto* tree = static_cast<QTreeWidget*>(FView->Widget());
  if (!tree) return;
  if (focused) {
    // NoUpdate moves the current item without changing which row is selected.
    tree->setCurrentItem(FRow, 0, QItemSelectionModel::NoUpdate);
  } else if (tree->currentItem() == FRow) {
    tree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  }
}

void TListItem::MakeVisible(bool partialOK) {
  (void)partialOK;  // a row is always scrolled wholly into view
  FView->FItems.AttachPendingRows();
  if (auto* tree = static_cast<QTreeWidget*>(FView->Widget()))
    tree->scrollToItem(FRow, QAbstractItemView::EnsureVisible);
}

TRect TListItem::DisplayRect() const {
  FView->FItems.AttachPendingRows();
  auto* tree = static_cast<QTreeWidget*>(FView->Widget());
  if (!tree) return {};
  const QRect rect = tree->visualItemRect(FRow);
  // visualItemRect counts from the viewport, which lies below the headers. With the viewport at
  // (1, 25) in the tree, a row at (0, 40) yields Left 1 and Top 65.
  const QPoint topLeft = tree->viewport()->mapTo(tree, rect.topLeft());
  return {topLeft.x(), topLeft.y(), topLeft.x() + rect.width(), topLeft.y() + rect.height()};
}

// Destroys this object, so the item must not be used after the call.
void TListItem::Delete() { FView->FItems.Delete(Index()); }

void TListItem::Update() {
  UpdateTexts();
  UpdateIcon();
}

void TListItem::UpdateTexts() {
  FRow->setText(0, ToQString(FCaption));
  // Covers the columns as well as the sub-items, so cells without a text are blanked: 4 columns
  // and 1 sub-item give max(4, 2) = 4, and columns 2 and 3 become empty.
  const int columns = std::max(FView->FColumns.Count(), FSubItems.Count() + 1);
  for (int column = 1; column < columns; ++column) {
    const int sub = column - 1;
    FRow->setText(column, sub < FSubItems.Count() ? ToQString(FSubItems[sub]) : QString());
  }
}

// Without an image list, or with an index outside it such as the initial -1, the empty icon
// replaces any earlier one.
void TListItem::UpdateIcon() {
  QIcon icon;
  if (TImageList* images = FView->FSmallImages;
      images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    icon = QIcon(QPixmap::fromImage(images->Image(FImageIndex).Image()));
  }
  FRow->setIcon(0, icon);
}

TListItems::~TListItems() { Clear(); }

TListItem* TListItems::Add() {
  auto* item = new TListItem(FView);
  FItems.push_back(item);
  // Each row added to the widget lays out the whole list anew: during an update they wait.
  if (auto* tree = static_cast<QTreeWidget*>(FView->Widget()); tree && !Updating()) {
    tree->addTopLevelItem(item->FRow);
    // Rows before FPendingFrom are in the widget, those from it on are waiting; a row added during
    // an update leaves the mark where it is.
    FPendingFrom = FItems.size();
  }
  item->Update();
  return item;
}

void TListItems::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Once the waiting rows are attached, the mark can simply follow the new size after the erase.
  AttachPendingRows();
  TListItem* item = FItems[index];
  FItems.erase(FItems.begin() + index);
  FPendingFrom = FItems.size();
  delete item;
}

void TListItems::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

// Returns -1 for an item not in the list, null included. The guess is checked before use: when a
// deletion moves an item from 5 to 4, FItems[5] no longer matches, and the search finds 4 and
// stores it.
int TListItems::IndexOf(const TListItem* item) const {
  // Walks over the list ask for neighbouring items: look where the item was last found first.
  if (item != nullptr && item->FIndexGuess < Count() && FItems[item->FIndexGuess] == item)
    return item->FIndexGuess;
  auto found = std::find(FItems.begin(), FItems.end(), item);
  if (found == FItems.end()) return -1;
  const int index = static_cast<int>(found - FItems.begin());
  item->FIndexGuess = index;
  return index;
}

void TListItems::BeginUpdate() {
  if (FUpdateCount++ > 0) return;
  if (QWidget* tree = FView->Widget()) tree->setUpdatesEnabled(false);
}

void TListItems::EndUpdate() {
  // A surplus call is ignored and inner calls only count down; the outermost one attaches the
  // waiting rows while repainting is still off.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  AttachPendingRows();
  if (QWidget* tree = FView->Widget()) tree->setUpdatesEnabled(true);
}

// With 3 rows attached and 2 added since, FPendingFrom is 3, and items 3 and 4 go over in one
// call, in list order.
void TListItems::AttachPendingRows() {
  auto* tree = static_cast<QTreeWidget*>(FView->Widget());
  if (!tree || FPendingFrom >= FItems.size()) return;
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(FItems.size() - FPendingFrom));
  for (std::size_t index = FPendingFrom; index < FItems.size(); ++index)
    rows.append(FItems[index]->FRow);
  tree->addTopLevelItems(rows);
  FPendingFrom = FItems.size();
}

TListView::TListView(TComponent* owner) : TWinControl(owner) {
  auto* widget = new ListViewWidget(this);
  widget->setRootIsDecorated(false);
  widget->setIndentation(0);
  widget->setUniformRowHeights(true);
  widget->setItemsExpandable(false);
  widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  widget->setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt selects whole rows; without RowSelect the delegate narrows the drawn selection to the first
  // column.
  widget->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view does not own its delegate; the widget, as its parent, does.
  auto* delegate = new ListViewDelegate(this);
  delegate->setParent(widget);
  widget->setItemDelegate(delegate);
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->header()->setStretchLastSection(false);
  widget->setIconSize(QSize(16, 16));
  SetColor(clWindow);
  InitWidget(widget);
  // Qt delivers an item view's mouse events to its viewport, so that is watched as well as the
  // widget itself.
  WatchEvents(widget->viewport());
  SetBounds(0, 0, 250, 150);
  ApplyColumns();
  ApplyStyle();
}

// Empties the list while members declared after FItems, such as FCanvas, still exist; ~TListItems
// then finds nothing left to delete.
TListView::~TListView() { FItems.Clear(); }

void TListView::AppearanceChanged() {
  TWinControl::AppearanceChanged();
  if (QWidget* widget = Widget()) {
    QPalette palette = widget->palette();
    // Qt item views fill their background from the Base role.
    palette.setColor(QPalette::Base, ToQColor(Color()));
    widget->setPalette(palette);
  }
}

// The image list is not owned. Rows hold copies of its images as icons, so each item is updated
// here; nullptr removes the icons and leaves the icon size as it was.
void TListView::SetSmallImages(TImageList* images) {
  FSmallImages = images;
  if (auto* tree = static_cast<QTreeWidget*>(Widget()); tree && images)
    tree->setIconSize(QSize(images->Width(), images->Height()));
  for (TListItem* item : FItems.FItems) item->Update();
}

void TListView::SetRowSelect(bool rowSelect) {
  FRowSelect = rowSelect;
  ApplyStyle();
}

void TListView::SetHideSelection(bool hideSelection) {
  FHideSelection = hideSelection;
  Invalidate();
}

void TListView::SetShowColumnHeaders(bool show) {
  FShowColumnHeaders = show;
  ApplyStyle();
}

void TListView::SetColumnClick(bool columnClick) {
  FColumnClick = columnClick;
  ApplyStyle();
}

void TListView::SetBorderStyle(TBorderStyle style) {
  FBorderStyle = style;
  ApplyStyle();
}

void TListView::ApplyStyle() {
  auto* tree = static_cast<QTreeWidget*>(Widget());
  if (!tree) return;
  tree->setAllColumnsShowFocus(FRowSelect);
  tree->setHeaderHidden(!FShowColumnHeaders);
  tree->header()->setSectionsClickable(FColumnClick);
  tree->setFrameShape(FBorderStyle == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  // The delegate reads FRowSelect while painting, so the visible rows have to be drawn again.
  tree->viewport()->update();
}

void TListView::ApplyColumns() {
  auto* tree = static_cast<QTreeWidget*>(Widget());
  if (!tree) return;
  // Keeps one column even when none is defined, so that captions still have a cell.
  tree->setColumnCount(std::max(FColumns.Count(), 1));
  QStringList labels;
  for (int index = 0; index < FColumns.Count(); ++index)
    labels << ToQString(FColumns[index]->Caption());
  tree->setHeaderLabels(labels);
  for (int index = 0; index < FColumns.Count(); ++index)
    tree->setColumnWidth(index, FColumns[index]->Width());
}

TListItem* TListView::ItemOfRow(QTreeWidgetItem* row) const {
  return row ? static_cast<TListItem*>(row->data(0, ItemRole).value<void*>()) : nullptr;
}

TListItem* TListView::Selected() const {
  // The widget knows its selection; asking every row would cost the list's length.
  auto* tree = static_cast<QTreeWidget*>(Widget());
  if (!tree) return nullptr;
  const QList<QTreeWidgetItem*> rows = tree->selectedItems();
  return rows.isEmpty() ? nullptr : ItemOfRow(rows.front());
}

void TListView::SetSelected(TListItem* item) {
  FItems.AttachPendingRows();
  auto* tree = static_cast<QTreeWidget*>(Widget());
  if (!tree) return;
  tree->clearSelection();
  if (item) item->FRow->setSelected(true);
}

TListItem* TListView::ItemFocused() const {
  auto* tree = static_cast<QTreeWidget*>(Widget());
  return tree ? ItemOfRow(tree->currentItem()) : nullptr;
}

void TListView::SetItemFocused(TListItem* item) {
  if (item) {
    item->SetFocused(true);
  } else if (TListItem* focused = ItemFocused()) {
    // Clearing goes through the focused item, as SetFocused(false) acts only on the current row.
    focused->SetFocused(false);
  }
}

TListItem* TListView::GetItemAt(int x, int y) const {
  auto* tree = static_cast<QTreeWidget*>(Widget());
  if (!tree) return nullptr;
  const QPoint point = tree->viewport()->mapFrom(tree, QPoint(x, y));
  // With the viewport's top at 25, a y of 10 over the headers maps to -15 and finds no item.
  if (!tree->viewport()->rect().contains(point)) return nullptr;
  return ItemOfRow(tree->itemAt(point));
}
