/*
 * Draws and drives a splitter with a collapse grip at each end, and a panel that owns such a
 * splitter. A splitter remembers one place in remembered_, and each mouse release runs GripClick,
 * which either collapses the split to an end or returns it to that place. A panel aligned to a
 * side makes its splitter the first time it is visible and larger than 1x1. It then keeps the
 * splitter next to its inner edge, and hiding shrinks the panel across its axis while its last
 * real size is saved for when it is shown again.
 */
#include "collapsible_splitter.h"

#include "platform/rtl/scopeexit.h"
#include "platform/ui/forms.h"

// ---- TOrvSplitter -----------------------------------------------------------------------

ORV_DESCRIBE(TOrvSplitter) {}

TOrvSplitter::TOrvSplitter(TComponent* owner) : TSplitter(owner) { SetResizeStyle(rsPattern); }

namespace {
bool Vertical(TAlign a) { return a == alLeft || a == alRight; }
}  // namespace

// Two triangles, each 2x thickness wide, sit one thickness in from each end. Their colour is the
// splitter's colour XORed with a fixed mask, so it always differs from the background. On a
// horizontal splitter with h = 4 the first triangle is (4,3), (7,0), (10,3): it points at the top
// edge, and the far one points at the bottom.
void TOrvSplitter::Paint() {
  TSplitter::Paint();
  TCanvas& c = *Canvas();
  const TColor color = TColor(ColorToRGB(Color()) ^ 0x555555);
  c.Pen()->SetColor(color);
  c.Brush()->SetColor(color);
  const int w = Width(), h = Height();
  if (!Vertical(Align())) {
    const int top = 0, bottom = h;
    c.Polygon({TPoint{h, bottom - 1}, TPoint{2 * h - 1, top}, TPoint{3 * h - 2, bottom - 1}});
    c.Polygon({TPoint{w - h - 1, top}, TPoint{w - 2 * h, bottom - 1}, TPoint{w - 3 * h + 1, top}});
  } else {
    const int left = 0, right = w;
    c.Polygon({TPoint{right - 1, w}, TPoint{left, 2 * w - 1}, TPoint{right - 1, 3 * w - 2}});
    c.Polygon({TPoint{left, h - w - 1}, TPoint{right - 1, h - 2 * w}, TPoint{left, h - 3 * w + 1}});
  }
}

void TOrvSplitter::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TSplitter::DoMouseUp(button, shift, x, y);
  GripClick(Vertical(Align()) ? y : x);
}

// A worked case for a left-aligned splitter with Left 200, Width 4 and Height 300. A release at y
// = 10 (below 16) remembers 202 and moves to 0. A second release near the start, now at 0,
// restores 202 - 2 = 200 and clears the remembered place. Between the grips a remembered place is
// only restored; otherwise nothing moves.
void TOrvSplitter::GripClick(int c) {
  const bool vertical = Vertical(Align());
  const int a = vertical ? Left() : Top();
  const int b = vertical ? Width() : Height();
  const int d = vertical ? Height() : Width();
  const int far = Screen()->Width() + Screen()->Height();
  int target = a;
  // Undoes the +b/2 stored at collapse, so the splitter returns to the same Left/Top.
  auto restore = [&] {
    target = remembered_ - b / 2;
    remembered_ = 0;
  };
  if (c < 4 * b) {
    if (remembered_ == 0) {
      remembered_ = a + b / 2;
      target = 0;
    } else if (a == 0) {
      restore();
    } else {
      target = 0;
    }
  } else if (c > d - 4 * b) {
    if (remembered_ == 0) {
      remembered_ = a + b / 2;
      target = far;
    } else if (a == 0) {
      target = far;
    } else {
      restore();
    }
  } else if (remembered_ != 0) {
    restore();
  }
  // A release that changes nothing makes no move, and so makes no resize of the neighbours.
  if (target != a) MoveTo(target);
}

void TOrvSplitter::MoveTo(int position) {
  // With MinSize left in force, SetPosition could not bring a side down to 0. ScopeExit puts the
  // old minimum back even if SetPosition throws.
  const int minSize = MinSize();
  SetMinSize(0);
  auto back = ScopeExit([&] { SetMinSize(minSize); });
  SetPosition(position);
}

// ---- TSplitterPanel ---------------------------------------------------------------------

ORV_DESCRIBE(TSplitterPanel) {
  // The splitter is made at run time by PlaceSplitter, so it is never written into component text.
  c.Prop("Splitter", &TSplitterPanel::Splitter).Stored(false);
  c.Prop("Align", &TControl::Align, &TSplitterPanel::SetAlign).Default(alNone);
}

TSplitterPanel::TSplitterPanel(TComponent* owner) : TOrvPanel(owner) {
  // Starts at 2x2, which already counts as big enough (both sides > 1) to get a splitter once
  // aligned.
  SetBounds(Left(), Top(), 2, 2);
  if (owner != nullptr) SetParentComponent(owner);
}

void TSplitterPanel::SetAlign(TAlign v) {
  TOrvPanel::SetAlign(v);
  PlaceSplitter();
}

// Only the four side alignments get a splitter. It belongs to the panel's owner and lives in the
// panel's parent. FreeNotification lets Notification clear splitter_ when it is freed elsewhere.
void TSplitterPanel::PlaceSplitter() {
  const TAlign a = Align();
  if (a != alTop && a != alBottom && a != alLeft && a != alRight) return;
  const bool big = Width() > 1 && Height() > 1;
  if (splitter_ == nullptr && Visible() && big) {
    splitter_ = new TOrvSplitter(Owner());
    splitter_->SetParent(Parent());
    splitter_->FreeNotification(this);
  }
  if (splitter_ == nullptr) return;
  // A panel hidden or collapsed to 1 pixel also hides its splitter.
  splitter_->SetVisible(Visible() && big);
  switch (a) {
    // Each case sets a 4-pixel strip just past the panel's inner edge before the alignment is
    // applied.
    case alTop: splitter_->SetBounds(Left(), Top() + Height(), Width(), 4); break;
    case alBottom: splitter_->SetBounds(Left(), Top() - 4, Width(), 4); break;
    case alLeft: splitter_->SetBounds(Left() + Width(), Top(), 4, Height()); break;
    default: splitter_->SetBounds(Left() - 4, Top(), 4, Height()); break;
  }
  splitter_->SetAlign(a);
}

void TSplitterPanel::WndProc(TMessage& message) {
  TOrvPanel::WndProc(message);
  if (message.Msg == CM_VISIBLECHANGED) VisibleChanged();
}

// Sizes of 1 or less are not saved, so a panel collapsed to 1 pixel keeps its last real size. For
// example, a left panel 150 wide that is hidden saves 150 and becomes 1 wide; shown again, it is
// 150 wide.
void TSplitterPanel::VisibleChanged() {
  if (Width() > 1 && Height() > 1) {
    savedWidth_ = Width();
    savedHeight_ = Height();
  }
  const bool sideways = Align() == alLeft || Align() == alRight;
  const bool upright = Align() == alTop || Align() == alBottom;
  if (Visible()) {
    if (sideways && savedWidth_ > 0) SetWidth(savedWidth_);
    if (upright && savedHeight_ > 0) SetHeight(savedHeight_);
  } else {
    if (sideways) SetWidth(1);
    if (upright) SetHeight(1);
  }
  if (splitter_ != nullptr)
    splitter_->SetVisible(Visible());
  else if (Visible())
    PlaceSplitter();
}

void TSplitterPanel::Notification(TComponent* component, TOperation operation) {
  TOrvPanel::Notification(component, operation);
  if (operation == opRemove && component != nullptr && component == splitter_) splitter_ = nullptr;
}
