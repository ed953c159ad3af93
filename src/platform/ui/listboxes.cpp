/*
 * Implements the combo box and the list box, each backed by a Qt widget that is made on demand.
 * Each control keeps its items in a TControlStrings whose OnChanged rebuilds the widget's rows. It
 * also stores its own index, text and selection flags, so these work before a widget exists and
 * are pushed to it when one does. While the control writes to its widget, syncing_ is set, and
 * signals the widget raises during that time are ignored. Widget signals reach the control through
 * its object handle via OnControl, so a signal arriving after the control is freed does nothing.
 */
#include "listboxes.h"

#include "forms.h"
#include "uientry.h"
#include "widgetbridge.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// A combo box paints with the palette shared by equal ones: its frame comes from the style's
// cache instead of being drawn again at every paint (each combo box of a form that fills its
// background holds a palette of its own).
class TComboWidget : public TBridge<QComboBox> {
 public:
  using TBridge<QComboBox>::TBridge;

 protected:
  // SharePalette acts on the option's palette before the style paints the frame.
  void initStyleOption(QStyleOptionComboBox* option) const override {
    TBridge<QComboBox>::initStyleOption(option);
    SharePalette(option->palette);
  }
};

// -2 differs from every valid index and from -1, which means "no item", so a caller can tell an
// unhandled key from a move to nothing.
constexpr int kNotAListKey = -2;
// The item a navigation key moves to in a list of count items (kNotAListKey for other keys
// and for an empty list).
int ListKeyIndex(quint16 key, int current, int count) {
  // In an empty list every key counts as unhandled, so the caller leaves the key as it was.
  if (count == 0) return kNotAListKey;
  switch (key) {
    // Examples with count 5: Down from 4 stays at 4, Down from -1 goes to 0, and Up from -1 or 0
    // gives 0.
    case VK_DOWN: return std::min(count - 1, current + 1);
    case VK_UP: return std::max(0, current - 1);
    case VK_HOME: return 0;
    case VK_END: return count - 1;
    default: return kNotAListKey;
  }
}
}  // namespace

// ---- TCustomComboBox ---------------------------------------------------------------------------

ORV_DESCRIBE(TCustomComboBox) {
  c.Prop("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
  c.Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
      .Default(8);
  c.Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight);
  c.Prop("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
  c.Prop("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  c.Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  c.Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(0);
  c.Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  c.Prop("Text", &TCustomComboBox::GetText, &TCustomComboBox::SetText);
  c.Prop("OnChange", &TCustomComboBox::OnChange);
  c.Prop("OnCloseUp", &TCustomComboBox::OnCloseUp);
  c.Prop("OnDrawItem", &TCustomComboBox::OnDrawItem);
  c.Prop("OnDropDown", &TCustomComboBox::OnDropDown);
  c.Prop("OnMeasureItem", &TCustomComboBox::OnMeasureItem);
  c.Prop("OnSelect", &TCustomComboBox::OnSelect);
}
ORV_DESCRIBE(TComboBox) {}

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TControlStrings>()) {
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  // Every change to the items rebuilds the widget's rows through ItemsChanged.
  items_->OnChanged = [this] { ItemsChanged(); };
}
// Cleared so that destroying items_ after this body cannot call back into a control being
// destroyed.
TCustomComboBox::~TCustomComboBox() { items_->OnChanged = nullptr; }

QComboBox* TCustomComboBox::Combo() const { return qobject_cast<QComboBox*>(WidgetIfMade()); }

// The widget list is rebuilt in full from the items, and an index past the new end becomes -1;
// syncing_ keeps the clear and add signals from reaching UserSelected or UserTyped.
void TCustomComboBox::ItemsChanged() {
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (QComboBox* c = Combo()) {
    syncing_ = true;
    c->clear();
    for (int i = 0; i < items_->Count(); ++i) c->addItem(items_->Get(i));
    c->setCurrentIndex(itemIndex_);
    // A drop-down list has no edit line, so only the editable styles get the stored text back.
    if (style_ != csDropDownList) c->setEditText(text_);
    syncing_ = false;
  }
}

void TCustomComboBox::SetItemIndex(int v) {
  // An out-of-range index becomes -1 rather than raising.
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // For v < 0 the next line clears the text in the editable styles, so in every style a -1 index
  // leaves the text empty; for example, SetItemIndex(-1) after typing "abc" gives "".
  text_ = v >= 0 ? items_->Get(v) : (style_ == csDropDownList ? QString() : text_);
  if (v < 0 && style_ != csDropDownList) text_.clear();
  if (QComboBox* c = Combo()) {
    syncing_ = true;
    c->setCurrentIndex(v);
    if (c->isEditable()) c->setEditText(text_);
    syncing_ = false;
  }
}

QString TCustomComboBox::GetText() const {
  // In drop-down list style the text always follows the selected item, and text_ is not consulted.
  if (style_ == csDropDownList) return itemIndex_ >= 0 ? items_->Get(itemIndex_) : QString();
  return text_;
}

void TCustomComboBox::SetText(const QString& v) {
  // Further down, the exact comparison keeps the index only when the item equals v exactly,
  // whatever kind of match IndexOf makes.
  const int i = items_->IndexOf(v);
  // In drop-down list style, text that is not an item is ignored and leaves the selection as it
  // was.
  if (style_ == csDropDownList) {
    if (i >= 0) SetItemIndex(i);
    return;
  }
  text_ = v;
  itemIndex_ = i >= 0 && items_->Get(i) == v ? i : -1;
  if (QComboBox* c = Combo()) {
    syncing_ = true;
    c->setCurrentIndex(itemIndex_);
    c->setEditText(v);
    syncing_ = false;
  }
}

// Example: text "abcdef", SelStart 1, SelLength 2 and v "Q" give "aQdef", with SelStart 2 and
// SelLength 0.
void TCustomComboBox::SetSelText(const QString& v) {
  QString t = GetText();
  t.replace(selStart_, selLength_, v);
  SetText(t);
  selStart_ += int(v.size());
  selLength_ = 0;
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  if (QComboBox* c = Combo()) c->setEditable(v == csDropDown || v == csSimple);
}

void TCustomComboBox::SetDroppedDown(bool v) {
  // The early return makes each event fire once per real change. OnDropDown runs before the popup
  // is shown and OnCloseUp after it is hidden; the popup is only touched when the widget is
  // visible, but the flag is always recorded.
  if (v == droppedDown_) return;
  droppedDown_ = v;
  if (v) OnDropDown(this);
  if (QComboBox* c = Combo(); c != nullptr && c->isVisible()) {
    if (v)
      c->showPopup();
    else
      c->hidePopup();
  }
  if (!v) OnCloseUp(this);
}

// Clearing the items runs ItemsChanged, which resets the index, and the text is then cleared for
// the editable styles.
void TCustomComboBox::Clear() {
  items_->Clear();
  SetItemIndex(-1);
  text_.clear();
}

void TCustomComboBox::UserSelected(int index) {
  // Echoes of the control's own writes, re-picks of the current item and widget rows beyond the
  // items are all dropped.
  if (syncing_ || index == itemIndex_ || index >= items_->Count()) return;
  itemIndex_ = index;
  text_ = index >= 0 ? items_->Get(index) : QString();
  // The handle is taken before OnChange because that handler may free the control; OnSelect only
  // runs if the control still exists.
  const qint64 h = ObjectHandle();
  OnChange(this);
  if (TObject::IsLiveHandle(h)) OnSelect(this);
}

void TCustomComboBox::UserTyped(const QString& text) {
  // Echoes and unchanged text are ignored; typing that exactly matches an item selects that item,
  // and any other text sets the index to -1.
  if (syncing_ || text == text_) return;
  text_ = text;
  const int i = items_->IndexOf(text);
  itemIndex_ = i >= 0 && items_->Get(i) == text ? i : -1;
  OnChange(this);
}

void TCustomComboBox::KeyDown(quint16& key, TShiftState shift) {
  // Only the drop-down list style handles navigation keys itself, and only with no Shift, Ctrl or
  // Alt pressed; other styles leave keys to the widget.
  if (style_ != csDropDownList || shift.Ord() != 0) return;
  const int i = ListKeyIndex(key, itemIndex_, items_->Count());
  if (i == kNotAListKey) return;
  // The key is consumed even when the index does not move, for example Up on item 0.
  key = 0;
  if (i != itemIndex_) {
    SetItemIndex(i);
    OnChange(this);
    OnSelect(this);
  }
}

QWidget* TCustomComboBox::CreateWidget(QWidget* parentWidget) {
  auto* c = new TComboWidget(parentWidget);
  // The control's Items are the list: Return in the edit adds nothing to Qt's own copy, whose
  // extra row would be an index the Items do not have.
  c->setInsertPolicy(QComboBox::NoInsert);
  // The lambdas capture the handle, not this, so OnControl finds nothing once the control has been
  // freed.
  const qint64 h = ObjectHandle();
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [h](int i) {
    OnControl<TCustomComboBox>(h, [&](TCustomComboBox* cb) { cb->UserSelected(i); });
  });
  QObject::connect(c, &QComboBox::editTextChanged, [h](const QString& t) {
    OnControl<TCustomComboBox>(h, [&](TCustomComboBox* cb) { cb->UserTyped(t); });
  });
  return c;
}

void TCustomComboBox::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (QComboBox* c = Combo()) {
    // syncing_ covers the edit-mode switch, which can emit editTextChanged; the drop-down count is
    // at least 1. The rows are then rebuilt with the stored index and text.
    syncing_ = true;
    c->setEditable(style_ == csDropDown || style_ == csSimple);
    c->setMaxVisibleItems(std::max(1, dropDownCount_));
    syncing_ = false;
    ItemsChanged();
  }
}

// ---- TCustomListBox ---------------------------------------------------------------------------

namespace {
// Owner-drawn list items paint through the control's DrawItem.
class TListDelegate : public QStyledItemDelegate {
 public:
  // The delegate stores the control's handle and looks the control up at each paint, falling back
  // to standard painting when the control is gone or in lbStandard style.
  TListDelegate(QObject* parent, qint64 handle) : QStyledItemDelegate(parent), handle_(handle) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    auto* list = dynamic_cast<TCustomListBox*>(TObject::FromHandle(handle_));
    if (list == nullptr || list->Style() == lbStandard) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // A temporary canvas wraps Qt's painter for the owner-draw call and is detached before the
    // painter goes out of use.
    TCanvas canvas;
    canvas.SetPainter(painter);
    canvas.Font()->Assign(list->Font());
    TOwnerDrawState state;
    if (option.state & QStyle::State_Selected) state.Include(odSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(odFocused);
    // The brush and font colours are preset, so a DrawItem that only fills and writes text still
    // shows the selection.
    canvas.Brush()->SetColor(state.Contains(odSelected) ? clHighlight : list->Color());
    if (state.Contains(odSelected)) canvas.Font()->SetColor(clHighlightText);
    SafeEntry(list,
              [&] { list->DrawItem(canvas, index.row(), TRect::FromQRect(option.rect), state); });
    canvas.SetPainter(nullptr);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* list = dynamic_cast<TCustomListBox*>(TObject::FromHandle(handle_));
    if (list == nullptr || list->Style() == lbStandard)
      return QStyledItemDelegate::sizeHint(option, index);
    // Fixed-height styles use ItemHeight for every row; in lbOwnerDrawVariable, OnMeasureItem may
    // change h for each row, for example from 16 to 32 for a two-line item.
    int h = list->ItemHeight();
    if (list->Style() == lbOwnerDrawVariable) list->OnMeasureItem(list, index.row(), h);
    return QSize(option.rect.width(), h);
  }

 private:
  qint64 handle_;
};
}  // namespace

ORV_DESCRIBE(TCustomListBox) {
  c.Prop("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
  c.Prop("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
      .Default(1);
  c.Prop("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
      .Default(0);
  c.Prop("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
  c.Prop("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Stored(false);
  c.Prop("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
  c.Prop("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(0);
  c.Prop("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(0);
  c.Prop("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  c.Prop("TopIndex", &TCustomListBox::TopIndex, &TCustomListBox::SetTopIndex).Stored(false);
  c.Prop("OnDrawItem", &TCustomListBox::OnDrawItem);
  c.Prop("OnMeasureItem", &TCustomListBox::OnMeasureItem);
}
ORV_DESCRIBE(TListBox) {}

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TControlStrings>()),
      canvas_(std::make_unique<TCanvas>()) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  items_->OnChanged = [this] { ItemsChanged(); };
}
TCustomListBox::~TCustomListBox() { items_->OnChanged = nullptr; }

QListWidget* TCustomListBox::List() const { return qobject_cast<QListWidget*>(WidgetIfMade()); }

void TCustomListBox::ItemsChanged() {
  // Any change to the items resets every selection flag and keeps one flag per item, which
  // Selected, SetSelected and PaintItems index into.
  selected_.assign(size_t(items_->Count()), false);
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  // Example: with 3 items a TopIndex of 5 becomes 2, and with no items it becomes 0.
  if (topIndex_ >= items_->Count()) topIndex_ = std::max(0, items_->Count() - 1);
  if (QListWidget* l = List()) {
    syncing_ = true;
    l->clear();
    for (int i = 0; i < items_->Count(); ++i) l->addItem(items_->Get(i));
    l->setCurrentRow(itemIndex_);
    syncing_ = false;
  }
}

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // With single selection, the flags mirror the index; with multi-selection the index moves
  // without touching the flags.
  if (!multiSelect_) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (v >= 0) selected_[size_t(v)] = true;
  }
  if (QListWidget* l = List()) {
    syncing_ = true;
    l->setCurrentRow(v);
    syncing_ = false;
  }
}

void TCustomListBox::SetTopIndex(int v) {
  // Example: 10 items and v = 15 give 9; any negative value gives 0.
  topIndex_ = std::clamp(v, 0, std::max(0, items_->Count() - 1));
  if (QListWidget* l = List(); l != nullptr && topIndex_ < l->count())
    l->scrollToItem(l->item(topIndex_), QAbstractItemView::PositionAtTop);
}

bool TCustomListBox::Selected(int index) const {
  // An index outside the items raises EListError rather than reading past the flags.
  if (index < 0 || index >= items_->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return selected_[size_t(index)];
}

void TCustomListBox::SetSelected(int index, bool v) {
  if (index < 0 || index >= items_->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  // With single selection, selecting an item makes it the item index, and deselecting any item
  // sets the index to -1.
  if (!multiSelect_) {
    SetItemIndex(v ? index : -1);
    return;
  }
  selected_[size_t(index)] = v;
  if (QListWidget* l = List()) l->item(index)->setSelected(v);
}

int TCustomListBox::SelCount() const {
  // -1 signals that the list is not multi-select; otherwise the count of true flags is returned.
  if (!multiSelect_) return -1;
  return int(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  style_ = v;
  Invalidate();
}

void TCustomListBox::SetItemHeight(int v) {
  // Zero or negative heights are ignored, but the control still repaints.
  if (v > 0) itemHeight_ = v;
  Invalidate();
}

TRect TCustomListBox::ItemRect(int index) const {
  // Rows have a fixed height and count from TopIndex. Example: TopIndex 2, height 16 and index 5
  // give a top of 48; an index above TopIndex gives a negative top.
  const int top = (index - topIndex_) * itemHeight_;
  return Rect(0, top, ClientWidth(), top + itemHeight_);
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
  if (p.Y < 0 || p.X < 0 || p.X >= ClientWidth()) return -1;
  // Example: TopIndex 0, height 16 and y 40 give item 2. Past the last item, the result is -1 when
  // existing is true, otherwise Count (the slot after the last item).
  const int i = topIndex_ + p.Y / std::max(1, itemHeight_);
  if (i < items_->Count()) return i;
  return existing ? -1 : items_->Count();
}

void TCustomListBox::DrawItem(TCanvas& canvas, int index, const TRect& rect,
                              TOwnerDrawState state) {
  if (OnDrawItem.Assigned()) {
    // canvas_ briefly holds the caller's canvas so Canvas() inside OnDrawItem returns the surface
    // being painted. release() hands it back without deleting it, on the throwing path as well as
    // the normal one, and a fresh spare canvas replaces it.
    canvas_.reset(&canvas);
    try {
      OnDrawItem(this, index, rect, state);
    } catch (...) {
      (void)canvas_.release();
      canvas_ = std::make_unique<TCanvas>();
      throw;
    }
    (void)canvas_.release();
    canvas_ = std::make_unique<TCanvas>();
    return;
  }
  // The default fill uses the brush colour the caller preset and places the text 2 pixels in from
  // the left.
  canvas.FillRect(rect);
  canvas.TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}

void TCustomListBox::PaintItems(TCanvas& canvas) {
  // Painting stops at the first row whose top lies at or below the client bottom.
  for (int i = topIndex_; i < items_->Count(); ++i) {
    const TRect r = ItemRect(i);
    if (r.Top >= ClientHeight()) break;
    TOwnerDrawState state;
    if (selected_[size_t(i)]) state.Include(odSelected);
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetColor(state.Contains(odSelected) ? clHighlight : Color());
    if (state.Contains(odSelected)) canvas.Font()->SetColor(clHighlightText);
    DrawItem(canvas, i, r, state);
  }
}

void TCustomListBox::UserSelected(int index) {
  if (syncing_ || index == itemIndex_) return;
  // With several selectable items the widget holds what the user chose: setting its current
  // row again would take that choice back.
  if (multiSelect_)
    itemIndex_ = index;
  else
    SetItemIndex(index);
  // Click runs after the new index has been recorded, so a handler reading ItemIndex sees the new
  // item.
  Click();
}

void TCustomListBox::UserSelectionChanged() {
  QListWidget* l = List();
  if (syncing_ || !multiSelect_ || l == nullptr) return;
  // The widget's selection is copied into the flags; the double bound covers a widget whose row
  // count differs from the items.
  for (int i = 0; i < l->count() && size_t(i) < selected_.size(); ++i)
    selected_[size_t(i)] = l->item(i)->isSelected();
}

void TCustomListBox::KeyDown(quint16& key, TShiftState shift) {
  // Unlike the combo box, the list box handles navigation keys in every style, but only when no
  // modifier is held.
  if (shift.Ord() != 0) return;
  const int i = ListKeyIndex(key, itemIndex_, items_->Count());
  if (i == kNotAListKey) return;
  key = 0;
  if (i != itemIndex_) {
    SetItemIndex(i);
    Click();
  }
}

QWidget* TCustomListBox::CreateWidget(QWidget* parentWidget) {
  auto* l = new TBridge<QListWidget>(parentWidget);
  const qint64 h = ObjectHandle();
  // The delegate is parented to the widget, so it is destroyed along with it.
  l->setItemDelegate(new TListDelegate(l, h));
  QObject::connect(l, &QListWidget::currentRowChanged, [h](int row) {
    OnControl<TCustomListBox>(h, [&](TCustomListBox* lb) { lb->UserSelected(row); });
  });
  QObject::connect(l, &QListWidget::itemSelectionChanged, [h] {
    OnControl<TCustomListBox>(h, [](TCustomListBox* lb) { lb->UserSelectionChanged(); });
  });
  l->setProperty(kNativeClickProperty, true);
  return l;
}

void TCustomListBox::UpdateWidget() {
  TWinControl::UpdateWidget();
  if (QListWidget* l = List()) {
    // Multi-select maps to Qt's extended or plain multiple selection depending on ExtendedSelect,
    // and otherwise to single selection.
    l->setSelectionMode(multiSelect_ ? (extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::MultiSelection)
                                     : QAbstractItemView::SingleSelection);
    // The rows are rebuilt after the mode is set, which also resets every selection flag.
    ItemsChanged();
  }
}
