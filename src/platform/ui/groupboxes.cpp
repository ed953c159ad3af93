/*
 * Paints a framed group box and builds a radio group that keeps one radio button per line of its
 * Items. The group box draws a frame under its caption and narrows its client rectangle so
 * children sit inside that frame. Any change to Items runs ItemsChanged, which rebuilds, captions
 * and checks the buttons and then lays them out in columns. The updating_ flag keeps ButtonClicked
 * from mistaking the group's own SetChecked calls for user clicks. A new index, whether set
 * through SetItemIndex or chosen by a click, raises Click.
 */
#include "groupboxes.h"

// ---- TCustomGroupBox ------------------------------------------------------------------------

ORV_DESCRIBE(TCustomGroupBox) {}
ORV_DESCRIBE(TGroupBox) {}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}

// The top inset is one font line height so the buttons sit below the caption; the 2 px on the
// other sides clear the frame lines.
void TCustomGroupBox::AdjustClientRect(TRect& rect) const {
  TCustomControl::AdjustClientRect(rect);
  rect.Top += FontLineHeight(*Font());
  rect.Left += 2;
  rect.Right -= 2;
  rect.Bottom -= 2;
}

void TCustomGroupBox::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  c.Brush()->SetColor(Color());
  c.FillRect(r);
  const int h = c.TextHeight(QStringLiteral("0"));
  // The frame's top line runs at half the text height, so it passes through the middle of the
  // caption.
  const TRect frame = Rect(r.Left, r.Top + h / 2, r.Right, r.Bottom);
  c.Pen()->SetColor(clBtnShadow);
  c.MoveTo(frame.Left, frame.Top);
  c.LineTo(frame.Right - 1, frame.Top);
  c.LineTo(frame.Right - 1, frame.Bottom - 1);
  c.LineTo(frame.Left, frame.Bottom - 1);
  c.LineTo(frame.Left, frame.Top);
  const QString text = Caption();
  if (!text.isEmpty()) {
    c.Brush()->SetColor(Color());
    // The caption goes over the top frame line, 8 px in from the left edge.
    c.TextOut(r.Left + 8, r.Top, text);
  }
}

// ---- TCustomRadioGroup ---------------------------------------------------------------------------

ORV_DESCRIBE(TCustomRadioGroup) {
  c.Prop("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
  c.Prop("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
  c.Prop("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
}
ORV_DESCRIBE(TRadioGroup) {}
ORV_DESCRIBE(TRadioGroupEx) {}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TControlStrings>()) {
  items_->OnChanged = [this] { ItemsChanged(); };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // The callback is cleared before anything is freed, so no change notice can reach ItemsChanged
  // on a group being torn down.
  items_->OnChanged = nullptr;
  for (TRadioButton* b : buttons_) b->Free();  // made without an owner: the group frees them
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= int(buttons_.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return buttons_[size_t(index)];
}

void TCustomRadioGroup::ItemsChanged() {
  // While loading, the rebuild is skipped; Loaded runs it once the stored Items and ItemIndex are
  // both in.
  if (ComponentState().Contains(csLoading)) return;
  updating_ = true;
  while (int(buttons_.size()) > items_->Count()) {
    buttons_.back()->Free();
    buttons_.pop_back();
  }
  while (int(buttons_.size()) < items_->Count()) {
    auto* b = new TRadioButton(nullptr);  // the group owns its buttons through its controls
    b->OnClick.Bind<&TCustomRadioGroup::ButtonClicked>(this);
    b->SetParent(this);
    buttons_.push_back(b);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items_->Get(int(i)));
    buttons_[i]->SetChecked(int(i) == itemIndex_);
  }
  // An index past the last item checks no button in the loop above and is then dropped to -1.
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  updating_ = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  const int cols = std::max(1, columns_);
  // Buttons fill columns top to bottom; e.g. 5 buttons in 2 columns give 3 rows, so button 3 goes
  // to column 1, row 0.
  const int rows = (int(buttons_.size()) + cols - 1) / cols;
  const int colWidth = r.Width() / cols;
  const int rowHeight = std::max(1, r.Height() / std::max(1, rows));
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const int col = int(i) / rows, row = int(i) % rows;
    buttons_[i]->SetBounds(r.Left + col * colWidth + 4, r.Top + row * rowHeight, colWidth - 8,
                           std::min(rowHeight, 17));
  }
}

void TCustomRadioGroup::SetItemIndex(int v) {
  // While loading, the value is kept as it stands; ItemsChanged, run from Loaded, checks its
  // button or resets it to -1.
  if (ComponentState().Contains(csLoading)) {
    itemIndex_ = v;
    return;
  }
  // Any value out of range means no selection, e.g. 5 with three items becomes -1.
  if (v < -1 || v >= items_->Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  updating_ = true;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(int(i) == v);
  updating_ = false;
  Click();
}

void TCustomRadioGroup::SetColumns(int v) {
  // Example: 0 becomes 1 and 20 becomes 16.
  columns_ = std::clamp(v, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  ItemsChanged();
}

void TCustomRadioGroup::ButtonClicked(TObject* sender) {
  if (updating_) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), sender);
  // Notices from buttons being unchecked, or from senders that are not this group's buttons, are
  // ignored.
  if (it == buttons_.end() || !(*it)->Checked()) return;
  const int index = int(it - buttons_.begin());
  if (index == itemIndex_) return;
  // If the change is refused, the checks are put back to itemIndex_ under updating_, so the click
  // is undone and Click is not raised.
  if (!CanModify()) {
    updating_ = true;
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(int(i) == itemIndex_);
    updating_ = false;
    return;
  }
  itemIndex_ = index;
  Click();
}
