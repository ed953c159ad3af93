#pragma once
// Panels: a bordered container with a caption.
#include "controls.h"

class TCustomPanel : public TCustomControl {
  ORV_CLASS(TCustomPanel, TCustomControl)
  explicit TCustomPanel(TComponent* owner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool v) { fullRepaint_ = v; }
  void Paint() override;

 protected:
  // A click on a panel leaves the focus where it was (on the grid a tool button acts on).
  QWidget* CreateWidget(QWidget* parentWidget) override;
  bool CanAutoSize(int& width, int& height) override;
  void TextChanged() override { Invalidate(); }

 private:
  TAlignment alignment_ = taCenter;
  bool fullRepaint_ = true;
};

class TPanel : public TCustomPanel {
  ORV_CLASS(TPanel, TCustomPanel)
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};
