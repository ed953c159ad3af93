/*
 * A progress-bar control with a range, a position and a step, where stepping past Max wraps to
 * Min.
 */
#pragma once
// Progress bars.
#include "controls.h"

class TProgressBar : public TWinControl {
  ORV_CLASS(TProgressBar, TWinControl)
  explicit TProgressBar(TComponent* owner);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v) { step_ = v; }
  // For example, with position 95, step 10 and Max 100, the position wraps to Min instead of
  // stopping at 100.
  void StepIt() { SetPosition(position_ + step_ > max_ ? min_ : position_ + step_); }
  void StepBy(int delta) { SetPosition(position_ + delta); }

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
};
