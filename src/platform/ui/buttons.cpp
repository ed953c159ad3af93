/*
 * Implements push, check, radio, picture and speed buttons over Qt widgets. Layer objects keep the
 * state; widgets are made on demand and refreshed from that state in UpdateWidget, with signals
 * blocked so the refresh is not read back as a user action. Widget signals reach the object
 * through its handle, so a signal arriving after the object is gone does nothing. Radio buttons
 * and speed buttons keep their groups themselves by scanning the parent's controls.
 */
#include "buttons.h"

#include "forms.h"
#include "uientry.h"
#include "widgetbridge.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

// ---- Buttons --------------------------------------------------------------------------------

ORV_DESCRIBE(TButtonControl) {}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

ORV_DESCRIBE(TButton) {
  c.Prop("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
  c.Prop("Default", &TButton::Default, &TButton::SetDefault).Default(0);
  c.Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
}

// The widget only learns of the change if it already exists; one made later gets it from
// UpdateWidget.
void TButton::SetDefault(bool v) {
  default_ = v;
  if (auto* b = qobject_cast<QPushButton*>(WidgetIfMade())) b->setDefault(v);
}

// The handle, form and result are taken before the handler runs, since the handler may free the
// button, close the form or change ModalResult.
void TButton::Click() {
  const qint64 self = ObjectHandle();
  TCustomForm* form = ParentForm();
  const qint64 formHandle = form != nullptr ? form->ObjectHandle() : 0;
  const int result = modalResult_;
  TButtonControl::Click();
  // The result acts once the handler has run (it may have changed the form's state).
  if (result != 0 && TObject::IsLiveHandle(formHandle)) {
    // ParentForm is asked again only while the button still lives; if it was freed, the form saved
    // before the handler, checked live above, is used.
    if (TObject::IsLiveHandle(self)) form = ParentForm();
    if (form != nullptr) form->SetModalResult(result);
  }
}

// Return triggers only a Default button, Escape a Cancel button, or a button whose ModalResult is
// mrCancel when the key comes with kDialogKeyClosing; a handled key sets Result to 1, and an
// unhandled dialog key is not passed to the base class.
void TButton::DefaultHandler(TMessage& message) {
  if (message.Msg == CM_DIALOGKEY) {
    const bool cancels =
        cancel_ || (message.LParam == kDialogKeyClosing && modalResult_ == mrCancel);
    const bool mine =
        (message.WParam == VK_RETURN && default_) || (message.WParam == VK_ESCAPE && cancels);
    if (mine && Visible() && IsEnabledInTree()) {
      Click();
      message.Result = 1;
    }
    return;
  }
  TButtonControl::DefaultHandler(message);
}

QWidget* TButton::CreateWidget(QWidget* parentWidget) {
  auto* b = new TBridge<QPushButton>(parentWidget);
  b->setProperty(kNativeClickProperty, true);
  // Qt's auto-default is off so that Return is decided by Default alone through CM_DIALOGKEY.
  b->setAutoDefault(false);
  const qint64 h = ObjectHandle();
  QObject::connect(b, &QPushButton::clicked,
                   [h] { OnControl<TButton>(h, [](TButton* btn) { btn->Click(); }); });
  return b;
}

void TButton::TextChanged() {
  if (auto* b = qobject_cast<QPushButton*>(WidgetIfMade())) b->setText(Caption());
}

void TButton::UpdateWidget() {
  TButtonControl::UpdateWidget();
  if (auto* b = qobject_cast<QPushButton*>(WidgetIfMade())) {
    b->setText(Caption());
    b->setDefault(default_);
  }
}

ORV_DESCRIBE(TCustomCheckBox) {
  c.Prop("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment)
      .Default(taRightJustify);
  c.Prop("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(0);
  c.Prop("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(0);
  c.Prop("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
}
ORV_DESCRIBE(TCheckBox) {}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 17);
  SetParentColor(true);
}

// Setting the current state again does nothing and fires no click; any real change fires Click
// except while loading, so stored component text sets the state silently.
void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  if (auto* b = qobject_cast<QCheckBox*>(WidgetIfMade())) {
    const QSignalBlocker block(b);
    b->setCheckState(v == cbChecked  ? Qt::Checked
                     : v == cbGrayed ? Qt::PartiallyChecked
                                     : Qt::Unchecked);
  }
  if (!ComponentState().Contains(csLoading)) Click();
}

// Cycles Unchecked to Grayed (only with AllowGrayed) or Checked, Grayed to Checked, and Checked to
// Unchecked; a Qt click goes through here, so the layer, not Qt, decides the next state.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbGrayed: SetState(cbChecked); break;
    default: SetState(cbUnchecked); break;
  }
}

QWidget* TCustomCheckBox::CreateWidget(QWidget* parentWidget) {
  auto* b = new TBridge<QCheckBox>(parentWidget);
  b->setProperty(kNativeClickProperty, true);
  const qint64 h = ObjectHandle();
  QObject::connect(b, &QCheckBox::clicked,
                   [h] { OnControl<TCustomCheckBox>(h, [](TCustomCheckBox* c) { c->Toggle(); }); });
  return b;
}

void TCustomCheckBox::TextChanged() {
  if (auto* b = qobject_cast<QCheckBox*>(WidgetIfMade())) b->setText(Caption());
}

void TCustomCheckBox::UpdateWidget() {
  TButtonControl::UpdateWidget();
  if (auto* b = qobject_cast<QCheckBox*>(WidgetIfMade())) {
    const QSignalBlocker block(b);
    b->setText(Caption());
    b->setTristate(allowGrayed_);
    b->setCheckState(state_ == cbChecked  ? Qt::Checked
                     : state_ == cbGrayed ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
    // The box goes on the right of the caption when Alignment is taLeftJustify.
    b->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  }
}

ORV_DESCRIBE(TRadioButton) {
  c.Prop("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment)
      .Default(taRightJustify);
  c.Prop("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(0);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 113, 17);
  SetParentColor(true);
}

// Unchecking returns right after updating the widget, so the sibling loop below never recurses
// more than one level and no click fires for the buttons being cleared.
void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (auto* b = qobject_cast<QRadioButton*>(WidgetIfMade())) {
    const QSignalBlocker block(b);
    b->setChecked(v);
  }
  if (!v) return;
  // Only siblings directly under the same parent form a group.
  if (Parent() != nullptr) {
    for (TControl* c : Parent()->ControlList()) {
      auto* other = dynamic_cast<TRadioButton*>(c);
      if (other != nullptr && other != this) other->SetChecked(false);
    }
  }
  if (!ComponentState().Contains(csLoading)) Click();
}

QWidget* TRadioButton::CreateWidget(QWidget* parentWidget) {
  auto* b = new TBridge<QRadioButton>(parentWidget);
  b->setAutoExclusive(false);  // the layer unchecks the others itself
  b->setProperty(kNativeClickProperty, true);
  const qint64 h = ObjectHandle();
  // A click on an already checked button makes Qt show it unchecked; setting the widget back keeps
  // it checked, because a radio button cannot be cleared by clicking it.
  QObject::connect(b, &QRadioButton::clicked, [h] {
    OnControl<TRadioButton>(h, [](TRadioButton* r) {
      if (!r->Checked())
        r->SetChecked(true);
      else if (auto* w = qobject_cast<QRadioButton*>(r->WidgetIfMade()))
        w->setChecked(true);
    });
  });
  return b;
}

void TRadioButton::TextChanged() {
  if (auto* b = qobject_cast<QRadioButton*>(WidgetIfMade())) b->setText(Caption());
}

void TRadioButton::UpdateWidget() {
  TButtonControl::UpdateWidget();
  if (auto* b = qobject_cast<QRadioButton*>(WidgetIfMade())) {
    const QSignalBlocker block(b);
    b->setText(Caption());
    b->setChecked(checked_);
  }
}

// ---- Buttons with pictures --------------------------------------------------------------------

ORV_DESCRIBE(TBitBtn) {
  c.Prop("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  c.Prop("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  c.Prop("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  c.Prop("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  c.Prop("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
  c.Prop("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {}
TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  UpdateWidget();
}

// The table is indexed by the kind value, so its rows must follow the order of TBitBtnKind.
void TBitBtn::SetKind(TBitBtnKind v) {
  kind_ = v;
  static const struct {
    const char* caption;
    int result;
  } kKinds[] = {{"", 0},
                {"OK", mrOk},
                {"Отмена", mrCancel},
                {"Справка", 0},
                {"&Да", mrYes},
                {"&Нет", mrNo},
                {"&Закрыть", 0},
                {"Прервать", mrAbort},
                {"&Повтор", mrRetry},
                {"&Игнорировать", mrIgnore},
                {"&Все", mrAll}};
  // While loading, the stored Caption, ModalResult, Default and Cancel are kept instead of being
  // replaced by the kind's own.
  if (v == bkCustom || ComponentState().Contains(csLoading)) return;
  SetCaption(QString::fromUtf8(kKinds[v].caption));
  SetModalResult(kKinds[v].result);
  if (v == bkOK || v == bkYes) SetDefault(true);
  if (v == bkCancel || v == bkNo) SetCancel(true);
}

void TBitBtn::SetLayout(TButtonLayout v) {
  layout_ = v;
  UpdateWidget();
}

// The base update runs first for caption and Default; an empty or unreadable glyph clears any
// earlier icon.
void TBitBtn::UpdateWidget() {
  TButton::UpdateWidget();
  auto* b = qobject_cast<QPushButton*>(WidgetIfMade());
  if (b == nullptr) return;
  if (glyph_->Empty() || glyph_->Image().isNull()) {
    b->setIcon(QIcon());
    return;
  }
  QImage img = glyph_->Image();
  // The glyph holds NumGlyphs images side by side; only the leftmost is shown, e.g. 64 pixels wide
  // with NumGlyphs 2 shows the first 32.
  if (numGlyphs_ > 1) img = img.copy(0, 0, img.width() / numGlyphs_, img.height());
  b->setIcon(QIcon(QPixmap::fromImage(img)));
  b->setIconSize(img.size());
  b->setLayoutDirection(layout_ == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

ORV_DESCRIBE(TSpeedButton) {
  c.Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
  c.Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
  c.Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
  c.Prop("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  c.Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  c.Prop("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  c.Prop("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  c.Prop("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  c.Prop("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
}

TSpeedButton::TSpeedButton(TComponent* owner)
    : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
  SetColor(clBtnFace);
}
TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  Invalidate();
}
void TSpeedButton::SetFlat(bool v) {
  flat_ = v;
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}

// A button outside any group (GroupIndex 0) can never be down.
void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // Outside loading, a down grouped button cannot be released directly unless AllowAllUp is set;
  // going down is what releases the others.
  if (!v && !allowAllUp_ && groupIndex_ != 0 && !ComponentState().Contains(csLoading)) return;
  down_ = v;
  // The others in the group are cleared through their fields, not SetDown, so the AllowAllUp check
  // does not block them.
  if (v && Parent() != nullptr) {
    for (TControl* c : Parent()->ControlList()) {
      auto* other = dynamic_cast<TSpeedButton*>(c);
      if (other != nullptr && other != this && other->groupIndex_ == groupIndex_) {
        other->down_ = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

// A grouped button goes down on its first click; a second click releases it only with AllowAllUp.
// The state changes before the handler runs, so the handler sees it.
void TSpeedButton::Click() {
  if (groupIndex_ != 0) {
    if (!down_)
      SetDown(true);
    else if (allowAllUp_)
      SetDown(false);
  }
  TGraphicControl::Click();
}

void TSpeedButton::WndProc(TMessage& message) {
  TGraphicControl::WndProc(message);
  if (message.Msg == CM_ENABLEDCHANGED) Invalidate();
}

// Lays glyph and caption out as one centred block, or from Margin when it is zero or more, and
// shifts everything by one pixel while down. With width 75, glyph 32 wide with NumGlyphs 2 (gw
// 16), caption width 30 and Spacing 4, the block is 50 wide and starts at x = 12, the caption at
// 32.
void TSpeedButton::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  c.Brush()->SetColor(Color());
  c.FillRect(r);
  if (!flat_ || down_) {
    c.Pen()->SetColor(down_ ? clBtnShadow : clBtnHighlight);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen()->SetColor(down_ ? clBtnHighlight : clBtnShadow);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left, r.Bottom - 1);
  }
  const QString text = Caption();
  const int gw = glyph_->Empty() ? 0 : glyph_->Width() / std::max(1, numGlyphs_);
  const int gh = glyph_->Empty() ? 0 : glyph_->Height();
  const int tw = text.isEmpty() ? 0 : c.TextWidth(text);
  // Spacing counts only when both glyph and caption are present.
  const int gap = gw > 0 && tw > 0 ? spacing_ : 0;
  const int total = gw + gap + tw;
  int x = margin_ >= 0 ? margin_ : (r.Width() - total) / 2;
  const int shift = down_ ? 1 : 0;
  int textX = x + gw + gap;
  int glyphX = x;
  if (layout_ == blGlyphRight) {
    textX = x;
    glyphX = x + tw + gap;
  }
  // With a painter, the first glyph cell is cut out and drawn transparent; without one, the glyph
  // bitmap is drawn as it is.
  if (gw > 0 && c.Painter() != nullptr) {
    QImage img = glyph_->Image().copy(0, 0, gw, gh);
    TBitmap part;
    part.SetImage(img);
    part.SetTransparent(true);
    c.Draw(glyphX + shift, (r.Height() - gh) / 2 + shift, &part);
  } else if (gw > 0) {
    c.Draw(glyphX + shift, (r.Height() - gh) / 2 + shift, glyph_.get());
  }
  if (tw > 0) {
    c.Brush()->SetStyle(bsClear);
    c.Font()->Assign(Font());
    // A disabled button's caption in the system colour greys out, or a click that does
    // nothing looks like one that should.
    if (!Enabled() && (Font()->Color() == clBtnText || Font()->Color() == clWindowText))
      c.Font()->SetColor(clGrayText);
    c.TextOut(textX + shift, (r.Height() - c.TextHeight(text)) / 2 + shift, text);
  }
}
