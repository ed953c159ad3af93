/*
 * Implements a list view whose TListItem objects are owned by a TListItems collection, which
 * reports changes to its view. Item setters call TListItems::Changed, which makes the view rebuild
 * its Qt list unless updateCount_ is above zero. The selection is stored as an object handle, not
 * a pointer, so an item that has been deleted reads back as no selection. Painting for tests goes
 * through PaintItems, which lets OnCustomDrawItem skip the default drawing of each item.
 */
#include "listviews.h"

#include "images.h"
#include "uientry.h"
#include "widgetbridge.h"

#include <QtGui/QIcon>
#include <QtWidgets/QListWidget>

// ---- List view ---------------------------------------------------------------------------

ORV_DESCRIBE(TListItem) {
  c.Prop("Caption", &TListItem::Caption, &TListItem::SetCaption);
  c.Prop("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex);
}

// The item keeps its collection so that caption and image changes can reach the view.
TListItem::TListItem(TListItems* owner)
    : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

TListItem::~TListItem() {
  // The item owns the object in Data and frees it when it is destroyed.
  if (data_ != nullptr) data_->Free();
}

void TListItem::SetCaption(const QString& v) {
  caption_ = v;
  owner_->Changed();
}
void TListItem::SetImageIndex(int v) {
  imageIndex_ = v;
  owner_->Changed();
}
void TListItem::SetData(TObject* v) {
  // Without this check, setting the same object again would free it and then keep the freed
  // pointer.
  if (v == data_) return;
  if (data_ != nullptr) data_->Free();
  data_ = v;
}
// The selection is held on the view, so at most one item reports itself as selected.
bool TListItem::Selected() const { return owner_->Owner()->Selected() == this; }
void TListItem::SetSelected(bool v) {
  // Deselecting clears the view's selection only when this item is the selected one; otherwise it
  // does nothing.
  if (v)
    owner_->Owner()->SetSelected(this);
  else if (Selected())
    owner_->Owner()->SetSelected(nullptr);
}
int TListItem::Index() const { return owner_->IndexOf(this); }
// This destroys the item itself, so nothing may use it after the call returns.
void TListItem::Delete() { owner_->Delete(Index()); }

ORV_DESCRIBE(TListItems) {}

TListItems::TListItems(TCustomListView* owner) : owner_(owner) {}
TListItems::~TListItems() {
  for (TListItem* i : items_) delete i;
}

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return items_[size_t(index)];
}
TListItem* TListItems::Add() { return Insert(Count()); }
TListItem* TListItems::Insert(int index) {
  auto* item = new TListItem(this);
  // Out-of-range positions are clamped: a negative index inserts first, and one past the end
  // appends.
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
  Changed();
  return item;
}
void TListItems::Delete(int index) {
  // Item raises on a bad index before anything is removed; the pointer leaves the vector before it
  // is deleted.
  TListItem* item = Item(index);
  items_.erase(items_.begin() + index);
  delete item;
  Changed();
}
void TListItems::Clear() {
  for (TListItem* i : items_) delete i;
  items_.clear();
  Changed();
}
int TListItems::IndexOf(const TListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}
void TListItems::EndUpdate() {
  // The counter never drops below zero; Changed only reaches the view once it is back at 0.
  if (updateCount_ > 0) --updateCount_;
  Changed();
}
void TListItems::Changed() {
  // A collection with no view, or one in the middle of an update, reports nothing.
  if (updateCount_ == 0 && owner_ != nullptr) owner_->ItemsChanged();
}

ORV_DESCRIBE(TCustomListView) {
  c.Prop("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);
  c.Prop("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).Default(0);
  c.Prop("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(0);
  c.Prop("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);
  c.Prop("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle).Default(vsIcon);
  c.Prop("OnChange", &TCustomListView::OnChange);
  c.Prop("OnCustomDrawItem", &TCustomListView::OnCustomDrawItem);
  c.Prop("OnSelectItem", &TCustomListView::OnSelectItem);
}
ORV_DESCRIBE(TListView) {}

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TListItems>(this)),
      canvas_(std::make_unique<TCanvas>()) {
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomListView::~TCustomListView() {
  auto items = std::move(items_);  // ItemsChanged must not run on a half-gone view
}

TListItem* TCustomListView::Selected() const {
  // The handle lookup yields null once the item has been freed, so a deleted selection reads as
  // none.
  return dynamic_cast<TListItem*>(TObject::FromHandle(selected_));
}

void TCustomListView::SetSelected(TListItem* item) {
  TListItem* old = Selected();
  if (old == item) return;
  // OnSelectItem fires for the old item with false before firing for the new one with true;
  // syncing_ keeps the widget's row change from coming back through SelectFromView.
  selected_ = item != nullptr ? item->ObjectHandle() : 0;
  if (old != nullptr) OnSelectItem(this, old, false);
  if (item != nullptr) OnSelectItem(this, item, true);
  if (auto* l = qobject_cast<QListWidget*>(WidgetIfMade())) {
    syncing_ = true;
    l->setCurrentRow(item != nullptr ? item->Index() : -1);
    syncing_ = false;
  }
}

void TCustomListView::SetViewStyle(TViewStyle v) {
  viewStyle_ = v;
  // The view style takes effect at once, because UpdateWidget resets the widget's modes and
  // rebuilds its rows.
  UpdateWidget();
}
void TCustomListView::SetLargeImages(TComponent* v) {
  // Registering for free notification lets Notification clear the pointer if the image list is
  // destroyed; the rows are rebuilt to show the new icons.
  if (largeImages_ != nullptr) largeImages_->RemoveFreeNotification(this);
  largeImages_ = v;
  if (v != nullptr) v->FreeNotification(this);
  ItemsChanged();
}
void TCustomListView::SetSmallImages(TComponent* v) {
  if (smallImages_ != nullptr) smallImages_->RemoveFreeNotification(this);
  smallImages_ = v;
  if (v != nullptr) v->FreeNotification(this);
  ItemsChanged();
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == largeImages_) largeImages_ = nullptr;
  if (component == smallImages_) smallImages_ = nullptr;
}

bool TCustomListView::CustomDrawItem(TListItem* item, TCustomDrawState state) {
  // A handler can set defaultDraw to false to skip the default fill and text for that item.
  bool defaultDraw = true;
  OnCustomDrawItem(this, item, state, defaultDraw);
  return defaultDraw;
}

void TCustomListView::PaintItems(TCanvas& canvas) {
  // canvas_ borrows the caller's canvas so handlers can paint through Canvas(); restore hands it
  // back without deleting it, on both paths.
  canvas_.reset(&canvas);
  auto restore = [&] {
    (void)canvas_.release();
    canvas_ = std::make_unique<TCanvas>();
  };
  try {
    for (int i = 0; i < items_->Count(); ++i) {
      TListItem* item = items_->Item(i);
      TCustomDrawState state;
      if (item == Selected()) state.Include(cdsSelected);
      canvas.Font()->Assign(Font());
      canvas.Brush()->SetColor(state.Contains(cdsSelected) ? clHighlight : Color());
      if (!CustomDrawItem(item, state)) continue;
      // Rows are a fixed 18 pixels high from the top, so item 3 spans y 54 to 72.
      const TRect r = Rect(0, i * 18, ClientWidth(), i * 18 + 18);
      canvas.FillRect(r);
      canvas.TextOut(r.Left + 2, r.Top + 2, item->Caption());
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TCustomListView::ItemsChanged() {
  // items_ is null while the destructor deletes the items, so changes reported then are ignored.
  if (items_ == nullptr) return;
  auto* l = qobject_cast<QListWidget*>(WidgetIfMade());
  if (l == nullptr) return;
  syncing_ = true;
  l->clear();
  // Icon view takes its pictures from LargeImages and every other style from SmallImages; a
  // missing list or an out-of-range index gives an empty icon.
  TComponent* images = viewStyle_ == vsIcon ? largeImages_ : smallImages_;
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->Item(i);
    l->addItem(new QListWidgetItem(ImageListIcon(images, item->ImageIndex()), item->Caption()));
  }
  // Clearing the list drops the current row, so the stored selection is put back after the
  // rebuild.
  if (TListItem* s = Selected()) l->setCurrentRow(s->Index());
  syncing_ = false;
}

void TCustomListView::SelectFromView(int row) {
  if (syncing_) return;
  // Rows outside the items, such as -1 after a clear, select nothing; OnChange fires for every row
  // change from the widget.
  SetSelected(row >= 0 && row < items_->Count() ? items_->Item(row) : nullptr);
  OnChange(this);
}

QWidget* TCustomListView::CreateWidget(QWidget* parentWidget) {
  auto* l = new TBridge<QListWidget>(parentWidget);
  l->setProperty(kNativeClickProperty, true);
  const qint64 h = ObjectHandle();
  QObject::connect(l, &QListWidget::currentRowChanged, [h](int row) {
    OnControl<TCustomListView>(h, [&](TCustomListView* lv) { lv->SelectFromView(row); });
  });
  return l;
}

void TCustomListView::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (auto* l = qobject_cast<QListWidget*>(WidgetIfMade())) {
    // Icon style uses Qt's icon mode; List flows top to bottom; Report turns wrapping off, leaving
    // a single line of items.
    l->setViewMode(viewStyle_ == vsIcon ? QListView::IconMode : QListView::ListMode);
    l->setFlow(viewStyle_ == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    l->setWrapping(viewStyle_ != vsReport);
    l->setResizeMode(QListView::Adjust);
    ItemsChanged();
  }
}
