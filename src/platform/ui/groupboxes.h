#pragma once
// Group boxes, and radio groups: a group box whose items are radio buttons.
#include "buttons.h"
#include "controlstrings.h"

class TCustomGroupBox : public TCustomControl {
  ORV_CLASS(TCustomGroupBox, TCustomControl)
  explicit TCustomGroupBox(TComponent* owner);
  void Paint() override;

 protected:
  void AdjustClientRect(TRect& rect) const override;
  void TextChanged() override { Invalidate(); }
};

class TGroupBox : public TCustomGroupBox {
  ORV_CLASS(TGroupBox, TCustomGroupBox)
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

class TCustomRadioGroup : public TCustomGroupBox {
  ORV_CLASS(TCustomRadioGroup, TCustomGroupBox)
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  void Loaded() override;
  TRadioButton* Buttons(int index) const;

 protected:
  // Whether a button the user clicks may become the checked one.
  virtual bool CanModify() { return true; }

 private:
  void ItemsChanged();
  void ArrangeButtons();
  void ButtonClicked(TObject* sender);
  std::unique_ptr<TControlStrings> items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  ORV_CLASS(TRadioGroup, TCustomRadioGroup)
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// The radio group of the report dialogs' component set (a radio group with its properties
// published again).
class TRadioGroupEx : public TRadioGroup {
  ORV_CLASS(TRadioGroupEx, TRadioGroup)
  explicit TRadioGroupEx(TComponent* owner) : TRadioGroup(owner) {}
};
