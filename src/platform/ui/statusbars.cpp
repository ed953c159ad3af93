/*
 * Implements status bar panels, their collection and the bar that paints them. The text, width and
 * alignment setters and Assign call Changed(false), and the collection's Update answers by
 * invalidating the bar. Paint either shows the single simple text or walks the panels, taking each
 * rectangle from PanelRect, drawing its bevel and then either its aligned text or the OnDrawPanel
 * handler.
 */
#include "statusbars.h"

// ---- TStatusBar ------------------------------------------------------------------------------------

ORV_DESCRIBE(TStatusPanel) {
  c.Prop("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
  c.Prop("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
  c.Prop("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
  c.Prop("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  c.Prop("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
}

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}
void TStatusPanel::SetText(const QString& v) {
  text_ = v;
  Changed(false);
}
void TStatusPanel::SetWidth(int v) {
  width_ = v;
  Changed(false);
}
void TStatusPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}
void TStatusPanel::Assign(TPersistent* source) {
  // A panel source copies all five fields and announces a single change; any other source goes to
  // the base class.
  if (auto* p = dynamic_cast<TStatusPanel*>(source)) {
    text_ = p->text_;
    width_ = p->width_;
    alignment_ = p->alignment_;
    style_ = p->style_;
    bevel_ = p->bevel_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

ORV_DESCRIBE(TStatusPanels) {}

TStatusPanels::TStatusPanels(TStatusBar* bar)
    : TCollection(TStatusPanel::StaticClass(), bar), bar_(bar) {}

void TStatusPanels::Update(TCollectionItem*) {
  if (bar_ != nullptr) bar_->Invalidate();
}

ORV_DESCRIBE(TStatusBar) {
  c.Prop("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  c.Prop("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(0);
  c.Prop("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  c.Prop("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(1);
  c.Prop("OnDrawPanel", &TStatusBar::OnDrawPanel);
}

TStatusBar::TStatusBar(TComponent* owner)
    : TCustomControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
  SetColor(clBtnFace);
}
TStatusBar::~TStatusBar() = default;

// The bar keeps its own collection: v's contents are passed to its Assign, and v itself is not
// stored.
void TStatusBar::SetPanels(TStatusPanels* v) { panels_->Assign(v); }
void TStatusBar::SetSimplePanel(bool v) {
  simplePanel_ = v;
  Invalidate();
}
void TStatusBar::SetSimpleText(const QString& v) {
  simpleText_ = v;
  Invalidate();
}

TRect TStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < panels_->Count(); ++i) {
    const int w = panels_->Items(i)->Width();
    const bool last = i == panels_->Count() - 1;
    // Panels run left to right with a 2-pixel gap, starting 2 pixels down. The last one stretches
    // to the bar's right edge, or has zero width if it already starts past it. Widths 50, 80 and
    // 50 on a 200-wide bar give 0 to 50, 52 to 132 and 134 to 200.
    const TRect r = Rect(left, 2, last ? std::max(left, Width()) : left + w, Height());
    if (i == index) return r;
    left += w + 2;
  }
  // Reached for any index the loop never meets, including every index on an empty collection.
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStatusBar::Paint() {
  TCanvas& c = *Canvas();
  c.Brush()->SetColor(Color());
  c.FillRect(ClientRect());
  c.Brush()->SetStyle(bsClear);
  c.Font()->Assign(Font());
  if (simplePanel_) {
    // Simple mode hides the panels and shows only SimpleText, 3 pixels in and vertically centred.
    c.TextOut(3, (Height() - c.TextHeight(simpleText_)) / 2, simpleText_);
    return;
  }
  for (int i = 0; i < panels_->Count(); ++i) {
    TStatusPanel* p = panels_->Items(i);
    const TRect r = PanelRect(i);
    if (p->Bevel() != pbNone) {
      // Lowered panels get the shadow on the top and left and the highlight on the bottom and
      // right; raised panels swap the two.
      c.Pen()->SetColor(p->Bevel() == pbLowered ? clBtnShadow : clBtnHighlight);
      c.MoveTo(r.Left, r.Bottom - 1);
      c.LineTo(r.Left, r.Top);
      c.LineTo(r.Right - 1, r.Top);
      c.Pen()->SetColor(p->Bevel() == pbLowered ? clBtnHighlight : clBtnShadow);
      c.LineTo(r.Right - 1, r.Bottom - 1);
      c.LineTo(r.Left, r.Bottom - 1);
    }
    if (p->Style() == psOwnerDraw) {
      // Owner-drawn panels still get their bevel but no text; the handler draws the rest.
      OnDrawPanel(this, p, r);
      continue;
    }
    const int tw = c.TextWidth(p->Text());
    int x = r.Left + 3;
    if (p->Alignment() == taRightJustify) x = r.Right - 3 - tw;
    if (p->Alignment() == taCenter) x = r.Left + (r.Width() - tw) / 2;
    // Text is clipped one pixel inside the bevel; centred text starts at half the spare width.
    c.TextRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), x,
               r.Top + (r.Height() - c.TextHeight(p->Text())) / 2, p->Text());
  }
}
