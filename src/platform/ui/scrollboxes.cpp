/*
 * Implements the scroll box as a QScrollArea that holds a host widget for the children. The host
 * is sized by hand to cover every child, so the area shows scroll bars when children reach past
 * the client area. Resizing the box or changing its list of children recomputes that size.
 */
#include "scrollboxes.h"

#include "widgetbridge.h"

#include <QtWidgets/QScrollArea>

// ---- TScrollBox ---------------------------------------------------------------------------------

ORV_DESCRIBE(TScrollingWinControl) {}
ORV_DESCRIBE(TScrollBox) {
  c.Prop("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
      .Type(TBorderStyleType())
      .Default(bsSingle);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TScrollBox::SetBorderStyle(TFormBorderStyle v) {
  borderStyle_ = v;
  if (auto* a = qobject_cast<QScrollArea*>(WidgetIfMade()))
    a->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

QWidget* TScrollBox::CreateWidget(QWidget* parentWidget) {
  auto* area = new TBridge<QScrollArea>(parentWidget);
  area->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  auto* host = new QWidget();
  host->setAutoFillBackground(true);
  area->setWidget(host);
  // Not resizable, so the host keeps the size UpdateExtent gives it instead of following the
  // viewport.
  area->setWidgetResizable(false);
  host_ = host;
  return area;
}

QWidget* TScrollBox::ChildHostWidget() {
  // Widget() makes the widget on first use, which creates host_, so the host exists before
  // children are placed on it.
  Widget();
  return host_.data();
}

void TScrollBox::UpdateExtent() {
  if (!host_) return;
  // Starting from the client size less two keeps the host at least that big; only visible children
  // with alNone count. Example: a child at Left 150 and 100 wide stretches the host to 250.
  int right = ClientWidth() - 2, bottom = ClientHeight() - 2;
  for (TControl* c : ControlList()) {
    if (!c->Visible() || c->Align() != alNone) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  host_->resize(right, bottom);
}

void TScrollBox::Resize() {
  TScrollingWinControl::Resize();
  UpdateExtent();
}

void TScrollBox::ControlsListChanged(TControl* control, bool inserting) {
  TScrollingWinControl::ControlsListChanged(control, inserting);
  UpdateExtent();
}
