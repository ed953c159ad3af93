/*
 * TCustomEdit keeps its text, selection and settings in its own fields, and copies them into a
 * QLineEdit whenever that widget exists. SetText is the path for text set from code: it applies
 * the case and the length limit, then writes the widget with syncing_ raised so the change does
 * not echo back. Typing comes in through the widget's textEdited signal, which reaches UserChanged
 * by object handle; UserChanged applies the case again, marks the edit modified and fires Change.
 * Selection getters ask the widget when there is one and fall back to selStart_ and selLength_
 * otherwise. UpdateWidget copies all of the stored state into a newly made widget.
 */
#include "edits.h"

#include "clipbrd.h"
#include "forms.h"
#include "memos.h"
#include "uientry.h"
#include "widgetbridge.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

// setReadOnly comes first because it sets the interaction flags itself; the flags set after it add
// keyboard selection. Turning read-only off leaves the flags to setReadOnly alone.
void SetPlainTextReadOnly(QPlainTextEdit* e, bool on) {
  e->setReadOnly(on);
  if (on) e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// ---- TCustomEdit ---------------------------------------------------------------------------

ORV_DESCRIBE(TCustomEdit) {
  c.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  c.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
      .Type(TBorderStyleType())
      .Default(bsSingle);
  c.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  c.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  c.Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar);
  c.Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  c.Prop("Text", &TCustomEdit::GetText, &TCustomEdit::SetText);
  c.Prop("OnChange", &TCustomEdit::OnChange);
}
ORV_DESCRIBE(TEdit) {}

// The AutoSize set here lets CanAutoSize replace the height of 21 with one taken from the font.
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetAutoSize(true);
}

QLineEdit* TCustomEdit::Line() const { return qobject_cast<QLineEdit*>(WidgetIfMade()); }

QString TCustomEdit::GetText() const { return text_; }

QString TCustomEdit::ApplyCase(const QString& text) const {
  switch (charCase_) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    default: return text;
  }
}

void TCustomEdit::SetText(const QString& v) {
  QString t = ApplyCase(v);
  // The limit applies only to single lines; memos keep their full text. With MaxLength 3, "abcd"
  // becomes "abc".
  if (maxLength_ > 0 && t.size() > maxLength_ && !dynamic_cast<TCustomMemo*>(this))
    t.truncate(maxLength_);
  // An unchanged text returns here, so it fires no Change, does not touch the widget and keeps the
  // selection.
  if (t == text_) return;
  text_ = t;
  // The caret is pulled back inside the new text: with selStart_ 5 and a new text "ab", it becomes
  // 2.
  selStart_ = std::min<int>(selStart_, int(text_.size()));
  selLength_ = 0;
  // syncing_ makes UserChanged ignore anything the widget reports while its text is being
  // replaced.
  if (QLineEdit* l = Line(); l != nullptr && l->text() != text_) {
    syncing_ = true;
    l->setText(text_);
    syncing_ = false;
  }
  Change();
}

void TCustomEdit::UserChanged(const QString& text) {
  // Text that already matches the stored text is neither stored again nor reported as a change.
  if (syncing_ || text == text_) return;
  const QString cased = ApplyCase(text);
  text_ = cased;
  // The widget is rewritten only when the case rule changed what was typed. The caret is saved and
  // put back because setText moves it to the end.
  if (cased != text) {
    if (QLineEdit* l = Line()) {
      syncing_ = true;
      const int pos = l->cursorPosition();
      l->setText(cased);
      l->setCursorPosition(pos);
      syncing_ = false;
    }
  }
  // Only typing sets modified_; text set from code leaves it as it is.
  modified_ = true;
  Change();
}

void TCustomEdit::Change() {
  // CM_TEXTCHANGED is sent before the user's OnChange handler runs.
  Perform(CM_TEXTCHANGED);
  OnChange(this);
}

void TCustomEdit::SetMaxLength(int v) {
  maxLength_ = v;
  // A limit of zero or less means no limit; the widget then gets 32767.
  if (QLineEdit* l = Line()) l->setMaxLength(v > 0 ? v : 32767);
}
void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  if (QLineEdit* l = Line()) l->setReadOnly(v);
  if (auto* e = qobject_cast<QPlainTextEdit*>(WidgetIfMade())) SetPlainTextReadOnly(e, v);
}
void TCustomEdit::SetPasswordChar(const QString& v) {
  // Only the first character is kept, and a NUL character counts as no password character.
  passwordChar_ = v.isEmpty() ? QChar() : v.at(0);
  if (passwordChar_ == QChar(0)) passwordChar_ = QChar();
  if (QLineEdit* l = Line()) SetEchoCharacter(l, passwordChar_);
}
void TCustomEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  // Passing text_ back through SetText applies the new case. Change fires only if that alters the
  // text.
  SetText(text_);
}
void TCustomEdit::SetBorderStyle(TFormBorderStyle v) {
  borderStyle_ = v;
  if (QLineEdit* l = Line()) l->setFrame(v != bsNone);
}

int TCustomEdit::SelStart() const {
  // With the widget present, the start of a selection comes from the widget, and without a
  // selection the caret position does. With no widget the stored value is used.
  if (QLineEdit* l = Line(); l != nullptr && l->hasSelectedText()) return l->selectionStart();
  if (QLineEdit* l = Line()) return l->cursorPosition();
  return selStart_;
}
// Selections count in the text as shown (a masked line's edit text).
void TCustomEdit::SetSelStart(int v) {
  selStart_ = std::clamp(v, 0, int(text_.size()));
  selLength_ = 0;
  if (QLineEdit* l = Line()) l->setCursorPosition(selStart_);
}
int TCustomEdit::SelLength() const {
  if (QLineEdit* l = Line()) return int(l->selectedText().size());
  return selLength_;
}
void TCustomEdit::SetSelLength(int v) {
  const QString t = text_;
  selStart_ = SelStart();
  // The length is clamped to what remains after the start: in a 10-character text with the start
  // at 7, asking for 5 gives 3.
  selLength_ = std::clamp(v, 0, int(t.size()) - selStart_);
  if (QLineEdit* l = Line()) l->setSelection(selStart_, selLength_);
}
QString TCustomEdit::SelText() const { return text_.mid(SelStart(), SelLength()); }
void TCustomEdit::SetSelText(const QString& v) {
  const int start = SelStart();
  const int len = SelLength();
  QString t = GetText();
  // The replaced text goes through SetText, so case and length limit apply, and afterwards the
  // caret sits just after the inserted text.
  t.replace(start, len, v);
  SetText(t);
  selStart_ = start + int(v.size());
  selLength_ = 0;
  if (QLineEdit* l = Line()) l->setCursorPosition(selStart_);
}
void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = int(text_.size());
  if (QLineEdit* l = Line()) l->selectAll();
}
void TCustomEdit::CopyToClipboard() {
  if (SelLength() > 0) Clipboard()->SetAsText(SelText());
}
void TCustomEdit::CutToClipboard() {
  // Cutting does nothing when the edit is read-only or nothing is selected.
  if (readOnly_ || SelLength() == 0) return;
  CopyToClipboard();
  SetSelText(QString());
}
void TCustomEdit::PasteFromClipboard() {
  if (!readOnly_) SetSelText(Clipboard()->AsText());
}

bool TCustomEdit::CanAutoSize(int& width, int& height) {
  (void)width;
  // The width is left alone. The height is the font's line height plus 8.
  height = FontLineHeight(*Font()) + 8;
  return true;
}

QWidget* TCustomEdit::CreateWidget(QWidget* parentWidget) {
  auto* l = new TBridge<QLineEdit>(parentWidget);
  // The lambda captures the object handle instead of a pointer; OnControl looks the control up
  // from that handle each time the signal fires.
  const qint64 h = ObjectHandle();
  // textEdited fires only for user edits and not for setText, so text set from code never comes
  // back through this path.
  QObject::connect(l, &QLineEdit::textEdited, [h](const QString& t) {
    OnControl<TCustomEdit>(h, [&](TCustomEdit* e) { e->UserChanged(t); });
  });
  return l;
}

void TCustomEdit::UpdateWidget() {
  TWinControl::UpdateWidget();
  // Every stored setting is copied into the widget here, so settings made before the widget
  // existed take effect.
  if (QLineEdit* l = Line()) {
    syncing_ = true;
    l->setText(text_);
    syncing_ = false;
    l->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    l->setReadOnly(readOnly_);
    SetEchoCharacter(l, passwordChar_);
    l->setFrame(borderStyle_ != bsNone);
  }
}
