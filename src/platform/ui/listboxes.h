/*
 * Declares the combo box and list box controls, their styles, and the owner-draw state and event
 * types. Each control owns its item list and keeps its index, text, selection and drawing settings
 * in fields, so these can be set before a Qt widget exists. CreateWidget makes the widget, and
 * UpdateWidget pushes the stored state into it. The User* methods carry the user's actions from
 * the widget back into the fields.
 */
#pragma once
// Combo boxes and list boxes: an item list, an index, owner drawing.
#include "controlstrings.h"
#include "edits.h"

#include <QtCore/QPointer>

class QComboBox;
class QListWidget;

ORV_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
         csOwnerDrawVariable)
ORV_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual,
         lbVirtualOwnerDraw)
ORV_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
         odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
ORV_SET(TOwnerDrawState, TOwnerDrawStateItem)

ORV_EVENT(TDrawItemEvent, void(TObject*, int, TRect, TOwnerDrawState),
          "procedure(Control: TWinControl; Index: Integer; Rect: TRect; State: TOwnerDrawState)")
ORV_EVENT(TMeasureItemEvent, void(TObject*, int, int&),
          "procedure(Control: TWinControl; Index: Integer; var Height: Integer)")

class TCustomComboBox : public TWinControl {
  ORV_CLASS(TCustomComboBox, TWinControl)
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  // The list is owned by the control; SetItems copies v's contents into it instead of taking v.
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  QString GetText() const override;
  void SetText(const QString& v) override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  int DropDownCount() const { return dropDownCount_; }
  // Stored only; UpdateWidget applies it, with a minimum of 1, to the widget's visible row count.
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool v);
  bool Sorted() const { return items_->Sorted(); }
  // Sorting is a property of the item list, so it lives there and not on the control.
  void SetSorted(bool v) { items_->SetSorted(v); }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v) { itemHeight_ = v; }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v) { charCase_ = v; }
  int SelStart() const { return selStart_; }
  void SetSelStart(int v) { selStart_ = v; }
  int SelLength() const { return selLength_; }
  void SetSelLength(int v) { selLength_ = v; }
  // Example: text "abcdef", SelStart 2 and SelLength 3 give "cde".
  QString SelText() const { return GetText().mid(selStart_, selLength_); }
  void SetSelText(const QString& v);
  void SelectAll() {
    selStart_ = 0;
    selLength_ = int(GetText().size());
  }
  void Clear();
  // The user picked an item or typed.
  virtual void UserSelected(int index);
  // Records typed text and matches it against the items; OnChange fires only for real changes.
  virtual void UserTyped(const QString& text);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;
  void KeyDown(quint16& key, TShiftState shift) override;

 private:
  void ItemsChanged();
  QComboBox* Combo() const;
  std::unique_ptr<TControlStrings> items_;
  // -1 means no item is selected.
  int itemIndex_ = -1;
  // The edit text for the editable styles; GetText ignores it in drop-down list style.
  QString text_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  // The requested drop-down state, recorded even when no visible widget exists to show the popup.
  bool droppedDown_ = false;
  int maxLength_ = 0;
  int itemHeight_ = 16;
  TEditCharCase charCase_ = ecNormal;
  int selStart_ = 0;
  int selLength_ = 0;
  // True while the control writes to its widget, so the widget's signals are not treated as user
  // actions.
  bool syncing_ = false;
};

class TComboBox : public TCustomComboBox {
  ORV_CLASS(TComboBox, TCustomComboBox)
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

class TCustomListBox : public TWinControl {
  ORV_CLASS(TCustomListBox, TWinControl)
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  // Stored only; UpdateWidget turns it into the widget's selection mode.
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v) { extendedSelect_ = v; }
  bool Selected(int index) const;
  void SetSelected(int index, bool v);
  int SelCount() const;
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v) { items_->SetSorted(v); }
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v) { columns_ = v; }
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool v) { integralHeight_ = v; }
  // Clearing the items runs ItemsChanged, which resets the index, the top row and every selection
  // flag.
  void Clear() { items_->Clear(); }
  // The index of the item at a client point, -1 when none.
  int ItemAtPos(TPoint p, bool existing) const;
  // A row of ItemHeight pixels placed relative to TopIndex and spanning the client width.
  TRect ItemRect(int index) const;
  // Owner drawing: OnDrawItem paints an item on the canvas; the default draws the text.
  virtual void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  // Paints every visible item on the canvas (a recording canvas in tests).
  void PaintItems(TCanvas& canvas);
  // During OnDrawItem this is the canvas being painted; at other times it is a spare canvas owned
  // by the control.
  TCanvas* Canvas() const { return canvas_.get(); }
  virtual void UserSelected(int index);
  // The user changed which items are selected (several selectable items).
  void UserSelectionChanged();

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;
  void KeyDown(quint16& key, TShiftState shift) override;

 private:
  void ItemsChanged();
  QListWidget* List() const;
  std::unique_ptr<TControlStrings> items_;
  std::unique_ptr<TCanvas> canvas_;
  // One flag per item, resized on each item change; only multi-select lets more than one flag be
  // true.
  std::vector<bool> selected_;
  int itemIndex_ = -1;
  // The first visible row, kept between 0 and Count - 1, or 0 when there are no items.
  int topIndex_ = 0;
  bool multiSelect_ = false;
  // True by default, so multi-select uses Qt's extended selection unless this is turned off.
  bool extendedSelect_ = true;
  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  int columns_ = 0;
  bool integralHeight_ = false;
  bool syncing_ = false;
};

class TListBox : public TCustomListBox {
  ORV_CLASS(TListBox, TCustomListBox)
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};
