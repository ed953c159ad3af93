/*
 * Declares the button family and keeps each button's state in plain fields that inline accessors
 * read and write. TButton, the check boxes and TRadioButton derive from TButtonControl and
 * override CreateWidget, TextChanged and UpdateWidget to carry that state into a Qt widget, and
 * TBitBtn overrides only UpdateWidget. TSpeedButton derives from TGraphicControl instead, so it
 * draws itself in Paint and handles its own messages in WndProc. The inline setters such as
 * SetCancel, SetModalResult, SetAllowGrayed, SetMargin or SetGroupIndex only store the value and
 * do not refresh any widget by themselves.
 */
#pragma once
// Buttons: push buttons, check boxes, radio buttons, and the buttons with pictures.
#include "controls.h"

// A check box holds one of three states. Checked() reports true only for cbChecked, so a grayed
// box reads as unchecked.
ORV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
ORV_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
ORV_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
         bkIgnore, bkAll)

class TButtonControl : public TWinControl {
  ORV_CLASS(TButtonControl, TWinControl)
  explicit TButtonControl(TComponent* owner);
};

// A push button that can carry Default and Cancel flags and a ModalResult, which Click passes on
// to its form.
class TButton : public TButtonControl {
  ORV_CLASS(TButton, TButtonControl)
  explicit TButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  // OnClick (or the action), then the button's ModalResult goes to its form.
  void Click() override;
  // Handles the messages that no message-map entry took.
  void DefaultHandler(TMessage& message) override;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void TextChanged() override;
  void UpdateWidget() override;

 private:
  // Default is stored through SetDefault, which has no inline body, while cancel_ and modalResult_
  // are stored directly by their inline setters.
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

class TCustomCheckBox : public TButtonControl {
  ORV_CLASS(TCustomCheckBox, TButtonControl)
  explicit TCustomCheckBox(TComponent* owner);

  bool Checked() const { return state_ == cbChecked; }
  // Only two states can be reached from here: true gives cbChecked and false gives cbUnchecked,
  // never cbGrayed.
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  // A change fires OnClick: stored forms hang their reaction to a toggle there.
  void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  // A user click: the next state in turn.
  virtual void Toggle();

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void TextChanged() override;
  void UpdateWidget() override;

 private:
  // The single source of truth for the box: Checked() and State() both read it.
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  // Defaults to taRightJustify, as TRadioButton also does.
  TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  ORV_CLASS(TCheckBox, TCustomCheckBox)
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
  ORV_CLASS(TRadioButton, TButtonControl)
  explicit TRadioButton(TComponent* owner);

  // Reads the stored flag only; the unchecking of siblings happens in SetChecked.
  bool Checked() const { return checked_; }
  // Checking one unchecks the other radio buttons of the same parent.
  void SetChecked(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void TextChanged() override;
  void UpdateWidget() override;

 private:
  bool checked_ = false;
  TAlignment alignment_ = taRightJustify;
};

// A TButton that also holds a picture, a kind, a layout and spacing values. UpdateWidget is its
// only widget hook.
class TBitBtn : public TButton {
  ORV_CLASS(TBitBtn, TButton)
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* v);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v) { numGlyphs_ = v; }

 protected:
  void UpdateWidget() override;

 private:
  // The glyph is owned here through unique_ptr and is freed with the button. Glyph() hands out the
  // raw pointer without giving up ownership.
  std::unique_ptr<TBitmap> glyph_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  // Starts at -1, while spacing_ starts at 4 and numGlyphs_ at 1. TSpeedButton uses the same three
  // starting values.
  int margin_ = -1;
  int spacing_ = 4;
  int numGlyphs_ = 1;
};

// Derives from TGraphicControl rather than TButtonControl, so its look comes from Paint and its
// input from WndProc instead of a native button widget.
class TSpeedButton : public TGraphicControl {
  ORV_CLASS(TSpeedButton, TGraphicControl)
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v) { allowAllUp_ = v; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v) { numGlyphs_ = v; }
  void Click() override;
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  // Owned like TBitBtn's glyph and freed with the control.
  std::unique_ptr<TBitmap> glyph_;
  bool flat_ = false;
  bool down_ = false;
  // Starts at 0. Together with allowAllUp_, it is read by the out-of-line SetDown and Click.
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  int numGlyphs_ = 1;
};
