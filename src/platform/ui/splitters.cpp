/*
 * Implements a splitter bar that resizes the visible sibling with the same alignment whose edge
 * touches it, either when dragged with the left button or through SetPosition. Mouse down records
 * the pointer in screen coordinates and the starting Position, and each move asks SetPosition for
 * that origin plus the pointer's travel. SetPosition finds the neighbour, clamps its new size
 * against MinSize on both sides and raises OnMoved.
 */
#include "splitters.h"

// ---- TSplitter --------------------------------------------------------------------------------

ORV_DESCRIBE(TSplitter) {
  // These defaults mirror the member initialisers in the header; keep the two in step.
  c.Prop("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(1);
  c.Prop("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(0);
  c.Prop("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
  c.Prop("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
  c.Prop("OnMoved", &TSplitter::OnMoved);
  c.Prop("OnPaint", &TSplitter::OnPaint);
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  // Starts as a 3-pixel-wide, left-aligned bar.
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
  SetCursor(crHSplit);
}

void TSplitter::SetBeveled(bool v) {
  beveled_ = v;
  Invalidate();
}

TControl* TSplitter::FindNeighbour() const {
  if (Parent() == nullptr) return nullptr;
  // The control on the splitter's outer side: it touches the splitter's edge.
  for (TControl* c : Parent()->ControlList()) {
    // Only visible siblings with the splitter's own alignment qualify, and the shared edge must
    // match exactly, with no gap.
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    switch (Align()) {
      case alLeft:
        if (c->Left() + c->Width() == Left()) return c;
        break;
      case alRight:
        if (c->Left() == Left() + Width()) return c;
        break;
      case alTop:
        if (c->Top() + c->Height() == Top()) return c;
        break;
      case alBottom:
        if (c->Top() == Top() + Height()) return c;
        break;
      default: break;
    }
  }
  return nullptr;
}

int TSplitter::Position() const { return Align() == alLeft || Align() == alRight ? Left() : Top(); }

void TSplitter::SetPosition(int position) {
  TControl* n = FindNeighbour();
  if (n == nullptr || Parent() == nullptr) return;
  TRect client = Parent()->ClientRect();
  const int delta = position - Position();
  if (delta == 0) return;
  int size = 0;
  int room = 0;  // what stays for the controls on the other side
  switch (Align()) {
    case alLeft:
      size = n->Width() + delta;
      // Example: client 400 wide, neighbour 100 wide, splitter at 100 and 3 wide, MinSize 30.
      // Position 390 gives delta 290, size 390 and room 7, so the 23 missing pixels come off size,
      // leaving 367.
      room = client.Width() - (Left() + Width() + delta);
      break;
    case alRight:
      size = n->Width() - delta;
      // For a right or bottom bar the neighbour lies after the splitter, so moving forward shrinks
      // it, and the room is everything before the splitter's new coordinate.
      room = Left() + delta;
      break;
    case alTop:
      size = n->Height() + delta;
      room = client.Height() - (Top() + Height() + delta);
      break;
    case alBottom:
      size = n->Height() - delta;
      room = Top() + delta;
      break;
    default: return;
  }
  if (size < minSize_) size = minSize_;
  if (room < minSize_) {
    const int over = minSize_ - room;
    size -= over;
  }
  // When both limits cannot be met, the room beyond the splitter wins and the neighbour may drop
  // below MinSize, but never below zero.
  if (size < 0) size = 0;
  if (Align() == alLeft || Align() == alRight)
    n->SetWidth(size);
  else
    n->SetHeight(size);
  OnMoved(this);
}

void TSplitter::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::DoMouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  dragging_ = true;
  const TPoint p = ClientToScreen(TPoint{x, y});
  // Kept in screen coordinates so the reference does not depend on where the splitter sits once
  // the neighbour has been resized.
  dragStart_ = Align() == alLeft || Align() == alRight ? p.X : p.Y;
  dragOrigin_ = Position();
}

void TSplitter::DoMouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::DoMouseMove(shift, x, y);
  if (!dragging_) return;
  const TPoint p = ClientToScreen(TPoint{x, y});
  const int at = Align() == alLeft || Align() == alRight ? p.X : p.Y;
  SetPosition(dragOrigin_ + at - dragStart_);
}

void TSplitter::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::DoMouseUp(button, shift, x, y);
  // A release of any button ends the drag.
  dragging_ = false;
}

void TSplitter::Paint() {
  TCanvas& c = *Canvas();
  c.Brush()->SetColor(Color());
  c.FillRect(ClientRect());
  if (beveled_) {
    c.Pen()->SetColor(clBtnHighlight);
    c.MoveTo(0, 0);
    // Draws one highlight line down the left edge of a vertical bar, or along the top of a
    // horizontal one.
    c.LineTo(Align() == alLeft || Align() == alRight ? 0 : Width(),
             Align() == alLeft || Align() == alRight ? Height() : 0);
  }
  OnPaint(this);
}
