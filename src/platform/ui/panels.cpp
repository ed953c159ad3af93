/*
 * Panels fill their client area with their colour, paint their bevels and draw the caption inside
 * the border and bevel inset. Auto-size wraps the visible children, and the panel's widget takes
 * no focus.
 */
#include "panels.h"

#include <QtWidgets/QWidget>

// ---- TCustomPanel ------------------------------------------------------------------------

ORV_DESCRIBE(TCustomPanel) {
  c.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  c.Prop("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(1);
}
ORV_DESCRIBE(TPanel) {}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetBevelOuter(bvRaised);
  SetColor(clBtnFace);
}

QWidget* TCustomPanel::CreateWidget(QWidget* parentWidget) {
  QWidget* w = TCustomControl::CreateWidget(parentWidget);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

void TCustomPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}

// A child at left 10, top 5, sized 50 by 20, with an inset of 1, gives 61 by 26. Hidden children
// are skipped. A panel with no children at all does not auto-size.
bool TCustomPanel::CanAutoSize(int& width, int& height) {
  // The panel wraps its children.
  int right = 0, bottom = 0;
  for (TControl* c : ControlList()) {
    if (!c->Visible()) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  if (ControlCount() == 0) return false;
  const int inset = BorderWidth() + BevelSize();
  width = right + inset;
  height = bottom + inset;
  return true;
}

void TCustomPanel::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  c.Brush()->SetColor(Color());
  c.FillRect(r);
  PaintBevels(c, r);
  const QString text = Caption();
  if (text.isEmpty()) return;
  c.Brush()->SetStyle(bsClear);
  c.Font()->Assign(Font());
  const int inset = BorderWidth() + BevelSize();
  const TRect inner = Rect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
  const int tw = c.TextWidth(text), th = c.TextHeight(text);
  // Centred by default; left or right justification replaces x.
  int x = inner.Left + (inner.Width() - tw) / 2;
  if (alignment_ == taLeftJustify) x = inner.Left;
  if (alignment_ == taRightJustify) x = inner.Right - tw;
  c.TextRect(inner, x, inner.Top + (inner.Height() - th) / 2, text);
}
