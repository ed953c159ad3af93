/*
 * Declares the scroll bar control with its kind, range, position and step properties. The Min, Max
 * and Position setters all go through SetParams, which checks and clamps the three together.
 * SmallChange and LargeChange are only stored by their setters and reach the widget as single and
 * page steps in UpdateWidget.
 */
#pragma once
// The scroll bar control.
#include "controls.h"

ORV_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

class TScrollBar : public TWinControl {
  ORV_CLASS(TScrollBar, TWinControl)
  explicit TScrollBar(TComponent* owner);

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind v);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(position_, v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(position_, min_, v); }
  int Position() const { return position_; }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  quint16 SmallChange() const { return smallChange_; }
  void SetSmallChange(quint16 v) { smallChange_ = v; }
  quint16 LargeChange() const { return largeChange_; }
  void SetLargeChange(quint16 v) { largeChange_ = v; }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v) { pageSize_ = v; }
  // Raises EInvalidOperation when min > max; the position is kept within them.
  void SetParams(int position, int min, int max);

  TNotifyEvent OnChange;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void UpdateWidget() override;

 private:
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  quint16 smallChange_ = 1;
  quint16 largeChange_ = 1;
  int pageSize_ = 0;
};
