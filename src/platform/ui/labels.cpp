/*
 * Implements the label control, which paints its caption straight onto the parent's surface. The
 * caption can be aligned horizontally, placed vertically and word-wrapped. DisplayText produces
 * the caption with accelerator ampersands removed. CanAutoSize and Paint both measure and draw
 * that same text, so the size and the painted result agree. Setters that change how wide or tall
 * the text is call AdjustSize before Invalidate; the rest only repaint. The focus control link is
 * kept current through free notification.
 */
#include "labels.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

// ---- TCustomLabel -------------------------------------------------------------------------

ORV_DESCRIBE(TCustomLabel) {
  c.Prop("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  c.Prop("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  c.Prop("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  c.Prop("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(1);
  c.Prop("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(0);
  c.Prop("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(0);
}
ORV_DESCRIBE(TLabel) {}

// ParentColor makes the label take the parent's colour, and AutoSize hands its size to
// CanAutoSize; 65x17 are only the starting bounds.
TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
  SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout v) {
  layout_ = v;
  Invalidate();
}
// Wrapping changes the measured extent, so the size is recomputed before the repaint.
void TCustomLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  AdjustSize();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
  showAccelChar_ = v;
  AdjustSize();
  Invalidate();
}
// Unregistering from the old control first means a later free of that control no longer reaches
// this label; registering with the new one lets Notification clear the pointer when it goes.
void TCustomLabel::SetFocusControl(TWinControl* v) {
  if (focusControl_ != nullptr) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v != nullptr) v->FreeNotification(this);
}
void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

// Example: "&&Save" gives "&Save", "&File" gives "File", and a trailing lone "&" is dropped.
QString TCustomLabel::DisplayText() const {
  QString text = Caption();
  if (!showAccelChar_) return text;
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

bool TCustomLabel::CanAutoSize(int& width, int& height) {
  const QString text = DisplayText();
  QFontMetrics fm(Font()->ToQFont());
  // With wrapping, the given width is kept and only the height follows the text; the 100000-pixel
  // height just leaves room so no line is cut, and max(1, width) keeps a zero width from breaking
  // the layout.
  if (wordWrap_) {
    const QRect r =
        fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text);
    height = std::max(fm.height(), r.height());
    return true;
  }
  // An empty caption is measured as one space, so the label keeps a visible width.
  width = fm.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text);
  height = fm.height();
  return true;
}

void TCustomLabel::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  if (!transparent_) {
    c.Brush()->SetColor(Color());
    c.FillRect(r);
  }
  c.Brush()->SetStyle(bsClear);
  c.Font()->Assign(Font());
  const QString text = DisplayText();
  const int tw = c.TextWidth(text);
  const int th = c.TextHeight(text);
  int x = r.Left;
  if (alignment_ == taRightJustify) x = r.Right - tw;
  // Example: a client width of 100 and a text width of 40 centred give x = Left + 30.
  if (alignment_ == taCenter) x = r.Left + (r.Width() - tw) / 2;
  int y = r.Top;
  if (layout_ == tlCenter) y = r.Top + (r.Height() - th) / 2;
  if (layout_ == tlBottom) y = r.Bottom - th;
  if (!IsEnabledInTree()) c.Font()->SetColor(clGrayText);
  // TextRect takes one start point and cannot wrap, so wrapped text goes through the painter with
  // alignment flags; it starts at the rect's top, and the computed x and y are not used.
  if (wordWrap_ && c.Painter() != nullptr) {
    c.Painter()->setFont(c.Font()->ToQFont());
    c.Painter()->setPen(ToQColor(c.Font()->Color()));
    int flags = Qt::TextWordWrap;
    flags |= alignment_ == taRightJustify ? Qt::AlignRight
             : alignment_ == taCenter     ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
    c.Painter()->drawText(r.ToQRect(), flags, text);
    return;
  }
  c.TextRect(r, x, y, text);
}
