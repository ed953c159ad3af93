/*
 * An edit whose shown text follows a TEditMask: EditText() holds the text with literals and
 * blanks, while the Text property converts to and from it through the mask. Backspace, Delete and
 * typed characters are taken over so that every character lands on an input position of the mask,
 * and ValidateEdit refuses text with unfilled positions. Without a mask, each path falls back to
 * the plain edit.
 */
#include "maskedit.h"

#include "typedchars.h"

ORV_DESCRIBE(TCustomMaskEdit) {
  c.Prop("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
  c.Prop("Text", &TCustomMaskEdit::GetText, &TCustomMaskEdit::SetText);
}
ORV_DESCRIBE(TMaskEdit) {}

void TCustomMaskEdit::SetEditMask(const QString& v) {
  if (v == maskText_) return;
  // The value is read under the old mask so it can be reformatted under the new one.
  const QString value = GetText();
  maskText_ = v;
  mask_ = TEditMask(v);
  // A length of 0 is used when there is no mask.
  SetMaxLength(IsMasked() ? mask_.Length() : 0);
  SetText(value);
}

QString TCustomMaskEdit::GetText() const {
  return IsMasked() ? mask_.TextFromEditText(EditText()) : EditText();
}

void TCustomMaskEdit::SetText(const QString& v) {
  TCustomEdit::SetText(IsMasked() ? mask_.EditTextFromText(v) : v);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  const int missing = mask_.FirstMissing(EditText());
  if (missing < 0) return;
  // The caret is put on the first unfilled position before throwing, so the user lands where input
  // is missing.
  SetSelStart(missing);
  throw EDBEditError(QStringLiteral("Значение введено не полностью. Esc отменяет изменения"));
}

void TCustomMaskEdit::PutAt(int pos, QChar c, int cursor) {
  QString t = EditText();
  // A shorter text, such as an empty one, is replaced by the blank template so t[pos] stays in
  // range.
  if (t.size() < mask_.Length()) t = mask_.EmptyEditText();
  t[pos] = c;
  TCustomEdit::SetText(t);
  SetModified(true);
  SetSelStart(cursor);
}

void TCustomMaskEdit::KeyDown(quint16& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  // Only Backspace and Delete without Ctrl on a masked edit are handled here; a key already zeroed
  // by the base class is left alone.
  if (!IsMasked() || key == 0 || shift.Contains(ssCtrl)) return;
  if (key != VK_BACK && key != VK_DELETE) return;
  if (!EditCanModify()) {
    key = 0;
    return;
  }
  const int start = SelStart();
  // Backspace searches backward from the position before the caret and leaves the caret on the
  // blanked cell; Delete searches forward from the caret and leaves it there.
  const int pos = mask_.NextInput(key == VK_BACK ? start - 1 : start, key == VK_BACK);
  if (pos >= 0) PutAt(pos, mask_.Blank(), key == VK_BACK ? pos : start);
  key = 0;
}

void TCustomMaskEdit::KeyPress(QChar& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || !IsTypedChar(key)) return;
  const QChar typed = key;
  key = QChar();  // the mask places every character itself
  if (!EditCanModify()) return;
  const int start = SelStart();
  const int length = SelLength();
  QString t = EditText();
  if (t.size() < mask_.Length()) t = mask_.EmptyEditText();
  // Typing over a selection blanks it first.
  for (int i = start; i < start + length && i < mask_.Length(); ++i)
    if (!mask_.IsLiteral(i)) t[i] = mask_.Blank();
  // When no input position accepts the character and nothing was selected, the text stays
  // untouched; a blanked selection is still written back.
  const int pos = mask_.NextInput(start);
  const QChar c = pos >= 0 ? mask_.Accept(pos, typed) : QChar();
  if (c.isNull()) {
    if (length == 0) return;
    TCustomEdit::SetText(t);
    SetModified(true);
    SetSelStart(start);
    return;
  }
  t[pos] = c;
  TCustomEdit::SetText(t);
  SetModified(true);
  const int next = mask_.NextInput(pos + 1);
  // The caret skips literals to the next input position, or goes just past pos when none is left.
  SetSelStart(next >= 0 ? next : pos + 1);
}
