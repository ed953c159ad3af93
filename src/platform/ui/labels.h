/*
 * Declares the label control: TCustomLabel holds the caption's alignment, layout, wrapping,
 * transparency and accelerator settings, and TLabel adds only its own class registration.
 */
#pragma once
// Labels: a caption painted on the parent, sized to its text when AutoSize.
#include "controls.h"

class TCustomLabel : public TGraphicControl {
  ORV_CLASS(TCustomLabel, TGraphicControl)
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v);
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The caption as shown: "&&" as "&", a single "&" dropped when ShowAccelChar.
  QString DisplayText() const;

 protected:
  bool CanAutoSize(int& width, int& height) override;
  // A caption change only repaints here; the size is recomputed by the setters that call
  // AdjustSize.
  void TextChanged() override { Invalidate(); }

 private:
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  // Matches the ShowAccelChar property default of 1, so "&" is treated as an accelerator marker
  // unless turned off.
  bool showAccelChar_ = true;
  // Not owned; Notification sets it to null when the control is removed.
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  ORV_CLASS(TLabel, TCustomLabel)
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};
