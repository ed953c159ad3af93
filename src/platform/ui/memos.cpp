/*
 * A multi-line edit whose text lives in a TControlStrings. Changes made in code flow from lines_
 * through OnChanged to LinesChanged and then into the QPlainTextEdit. The user's typing flows from
 * textChanged to UserChanged and then into lines_. syncing_ stops each path from echoing back
 * through the other. Lines text ends in "\r\n", while the widget shows "\n" separators and drops
 * the last one.
 */
#include "memos.h"

#include "uientry.h"
#include "widgetbridge.h"

#include <QtWidgets/QPlainTextEdit>

// ---- TCustomMemo ---------------------------------------------------------------------------

ORV_DESCRIBE(TCustomMemo) {
  c.Prop("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
  c.Prop("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
  c.Prop("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  c.Prop("Text", &TCustomMemo::GetText, &TCustomMemo::SetText).Stored(false);
  c.Prop("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(1);
  c.Prop("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(0);
  c.Prop("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(1);
}
ORV_DESCRIBE(TMemo) {}

TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomEdit(owner), lines_(std::make_unique<TControlStrings>()) {
  SetAutoSize(false);
  SetBounds(0, 0, 185, 89);
  // The destructor clears this hook first, so changes raised while lines_ is torn down no longer
  // reach the memo.
  lines_->OnChanged = [this] { LinesChanged(); };
}
TCustomMemo::~TCustomMemo() { lines_->OnChanged = nullptr; }

QString TCustomMemo::GetText() const { return lines_->Text(); }

void TCustomMemo::SetText(const QString& v) { lines_->SetText(v); }

void TCustomMemo::LinesChanged() {
  if (syncing_) return;
  text_ = lines_->Text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(WidgetIfMade())) {
    syncing_ = true;
    QString shown = text_;
    // For example, "a\r\nb\r\n" is shown as "a\nb".
    if (shown.endsWith(QLatin1String("\r\n"))) shown.chop(2);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Skipped when equal, because setPlainText resets the editor's cursor and undo history.
    if (e->toPlainText() != shown) e->setPlainText(shown);
    syncing_ = false;
  }
  Change();
}

void TCustomMemo::UserChanged(const QString& text) {
  if (syncing_) return;
  // Set while lines_ changes so that LinesChanged returns at once instead of rewriting the widget
  // being typed in.
  syncing_ = true;
  lines_->SetText(text);
  syncing_ = false;
  // Read back from lines_ so text_ keeps the "\r\n" form, not the widget's.
  text_ = lines_->Text();
  SetModified(true);
  Change();
}

void TCustomMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  if (auto* e = qobject_cast<QPlainTextEdit*>(WidgetIfMade()))
    e->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  UpdateWidget();
}

bool TCustomMemo::WantsKey(quint16 key, TShiftState shift) const {
  // Return counts only with no modifier at all, Tab counts unless Ctrl is held, and arrows are
  // always kept by the memo.
  if (key == VK_RETURN && shift.Ord() == 0) return wantReturns_;
  if (key == VK_TAB && !shift.Contains(ssCtrl)) return wantTabs_;
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

QWidget* TCustomMemo::CreateWidget(QWidget* parentWidget) {
  auto* e = new TBridge<QPlainTextEdit>(parentWidget);
  const qint64 h = ObjectHandle();
  // The slot captures the object handle, not this, and reaches the memo through OnControl with it.
  QObject::connect(e, &QPlainTextEdit::textChanged, [e, h] {
    OnControl<TCustomMemo>(h, [&](TCustomMemo* m) { m->UserChanged(e->toPlainText()); });
  });
  return e;
}

void TCustomMemo::UpdateWidget() {
  TWinControl::UpdateWidget();
  auto* e = qobject_cast<QPlainTextEdit*>(WidgetIfMade());
  if (e == nullptr) return;
  // Guarded because setPlainText raises textChanged, which would otherwise run UserChanged and
  // mark the memo modified.
  syncing_ = true;
  QString shown = lines_->Text();
  if (shown.endsWith(QLatin1String("\r\n"))) shown.chop(2);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  e->setPlainText(shown);
  syncing_ = false;
  SetPlainTextReadOnly(e, ReadOnly());
  e->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // ssBoth turns on both bars and ssNone neither; policies are only AlwaysOn or AlwaysOff, never
  // as-needed.
  const bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
  const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
