/*
 * Implements three controls that draw only on their canvas: a bevel drawn as two-colour lines, a
 * shape outlined and filled with its own pen and brush, and a paint box that hands painting to
 * OnPaint. Each property setter calls Invalidate, so the next paint uses the new value.
 */
#include "shapes.h"

// ---- TBevel, TShape, TPaintBox -----------------------------------------------------------

ORV_DESCRIBE(TBevel) {
  c.Prop("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  c.Prop("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }
void TBevel::SetShape(TBevelShape v) {
  shape_ = v;
  Invalidate();
}
void TBevel::SetStyle(TBevelStyle v) {
  style_ = v;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  // A lowered bevel draws its top and left in shadow and its bottom and right in highlight; a
  // raised one swaps the two colours.
  const TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
    c.Pen()->SetColor(color);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox:
    case bsFrame:
      // bsBox and bsFrame draw the same four edges; the right and bottom edges sit one pixel
      // inside Right and Bottom.
      line(c1, r.Left, r.Bottom - 1, r.Left, r.Top);
      line(c1, r.Left, r.Top, r.Right - 1, r.Top);
      line(c2, r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
      line(c2, r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
      break;
    case bsTopLine:
      line(c1, r.Left, r.Top, r.Right, r.Top);
      line(c2, r.Left, r.Top + 1, r.Right, r.Top + 1);
      break;
    case bsBottomLine:
      line(c1, r.Left, r.Bottom - 2, r.Right, r.Bottom - 2);
      line(c2, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
      break;
    case bsLeftLine:
      line(c1, r.Left, r.Top, r.Left, r.Bottom);
      line(c2, r.Left + 1, r.Top, r.Left + 1, r.Bottom);
      break;
    case bsRightLine:
      line(c1, r.Right - 2, r.Top, r.Right - 2, r.Bottom);
      line(c2, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
      break;
    // bsSpacer, and any other value, draws nothing.
    default: break;
  }
}

ORV_DESCRIBE(TShape) {
  c.Prop("Brush", &TShape::Brush, &TShape::SetBrush);
  c.Prop("Pen", &TShape::Pen, &TShape::SetPen);
  c.Prop("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  SetBounds(0, 0, 65, 65);
  // Any change to the pen or brush repaints the shape.
  pen_->ChangeCallback = [this] { Invalidate(); };
  brush_->ChangeCallback = [this] { Invalidate(); };
}
TShape::~TShape() = default;
void TShape::SetShape(TShapeType v) {
  shape_ = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas& c = *Canvas();
  c.Pen()->Assign(pen_.get());
  c.Brush()->Assign(brush_.get());
  TRect r = ClientRect();
  // Half the pen width is trimmed from each side so a wide outline stays inside the bounds.
  // Example: pen width 5 on 65×65 gives pw 2 and a 61×61 rectangle.
  const int pw = pen_->Style() == psClear ? 0 : pen_->Width() / 2;
  r = Rect(r.Left + pw, r.Top + pw, r.Right - pw, r.Bottom - pw);
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    // Square and circle types use the largest centred square. Example: a 61×41 rectangle gives
    // side 41 at an x offset of 10.
    const int side = std::min(r.Width(), r.Height());
    r = Bounds(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2, side, side);
  }
  if (shape_ == stEllipse || shape_ == stCircle)
    c.Ellipse(r);
  else
    c.Rectangle(r);
}

ORV_DESCRIBE(TPaintBox) { c.Prop("OnPaint", &TPaintBox::OnPaint); }
TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }
void TPaintBox::Paint() { OnPaint(this); }
