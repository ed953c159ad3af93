/*
 * Declares the scroll box. TScrollBox makes a QScrollArea whose inner host widget takes the
 * children, and holds that host through a QPointer, so it reads as null once Qt deletes it.
 */
#pragma once
// Scroll boxes: a container whose children scroll.
#include "controls.h"

#include <QtCore/QPointer>

class TScrollingWinControl : public TWinControl {
  ORV_CLASS(TScrollingWinControl, TWinControl)
  explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
};

class TScrollBox : public TScrollingWinControl {
  ORV_CLASS(TScrollBox, TScrollingWinControl)
  explicit TScrollBox(TComponent* owner);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  QWidget* ChildHostWidget() override;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void Resize() override;
  void ControlsListChanged(TControl* control, bool inserting) override;

 private:
  void UpdateExtent();
  TFormBorderStyle borderStyle_ = bsSingle;
  QPointer<QWidget> host_;
};
