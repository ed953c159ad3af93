/*
 * Parses an edit mask into one slot per displayed character and converts between stored text and
 * the edit text a masked edit shows. The constructor splits off the save-literals and
 * blank-character sections and turns the body into literal or input slots, each carrying the
 * letter case in force at that point. Accept checks one typed character against its slot.
 * EmptyEditText, EditTextFromText and TextFromEditText map between field text and the blank-filled
 * display, and FirstMissing finds required positions left empty.
 */
#include "editmask.h"

#include "typedchars.h"

namespace {
// A '/' or ':' in a mask is shown as these separators.
const QChar kDateSeparator = QLatin1Char('.');
const QChar kTimeSeparator = QLatin1Char(':');
}  // namespace

// The sections are split at the last two unescaped ';' so that a mask may hold "\;".
TEditMask::TEditMask(const QString& mask) {
  std::vector<int> cuts;
  for (int i = 0; i < mask.size(); ++i) {
    if (mask[i] == QLatin1Char('\\')) {
      ++i;
      continue;
    }
    if (mask[i] == QLatin1Char(';')) cuts.push_back(i);
  }
  QString body = mask;
  // Example: "!999;0;_" keeps the body "!999", sets saveLiterals_ false because the middle section
  // is "0", and takes '_' as the blank. With a single ';' only the save flag is read and the blank
  // keeps its default.
  if (cuts.size() >= 2) {
    const int a = cuts[cuts.size() - 2], b = cuts.back();
    body = mask.left(a);
    saveLiterals_ = mask.mid(a + 1, b - a - 1).trimmed() != QLatin1String("0");
    if (b + 1 < mask.size()) blank_ = mask[b + 1];
  } else if (cuts.size() == 1) {
    body = mask.left(cuts[0]);
    saveLiterals_ = mask.mid(cuts[0] + 1).trimmed() != QLatin1String("0");
  }
  // The case set by '>' or '<' applies to every following slot until changed, and '<>' resets it;
  // '!' and the case marks make no slot.
  Case current = Case::None;
  for (int i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    Slot s;
    s.letterCase = current;
    switch (c.unicode()) {
      case '!': leadingBlanks_ = true; continue;
      case '>': current = Case::Upper; continue;
      case '<':
        if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
          current = Case::None;
          ++i;
        } else {
          current = Case::Lower;
        }
        continue;
      // An escaped character becomes a literal slot; a lone trailing backslash is dropped.
      case '\\':
        if (i + 1 < body.size())
          s.ch = body[++i];
        else
          continue;
        break;
      case 'L':
      case 'l':
      case 'A':
      case 'a':
      case 'C':
      case 'c':
      case '0':
      case '9':
      case '#':
        s.kind = Kind::Input;
        s.ch = c;
        break;
      // Separators and '_' (a space) are stored already translated as literal slots.
      case ':': s.ch = kTimeSeparator; break;
      case '/': s.ch = kDateSeparator; break;
      case '_': s.ch = QLatin1Char(' '); break;
      default: s.ch = c; break;
    }
    slots_.push_back(s);
  }
}

bool TEditMask::IsLiteral(int pos) const {
  return pos >= 0 && pos < Length() && slots_[pos].kind == Kind::Literal;
}

// Returns a null QChar for a literal or out-of-range position or a rejected character, otherwise
// the character in the slot's case: after '>', an 'a' typed on an 'L' slot comes back as 'A'.
QChar TEditMask::Accept(int pos, QChar c) const {
  if (pos < 0 || pos >= Length() || slots_[pos].kind != Kind::Input) return QChar();
  const Slot& s = slots_[pos];
  bool ok = false;
  switch (s.ch.unicode()) {
    case 'L':
    case 'l': ok = c.isLetter(); break;
    case 'A':
    case 'a': ok = c.isLetterOrNumber(); break;
    case 'C':
    case 'c': ok = IsTypedChar(c); break;
    case '0':
    case '9': ok = c.isDigit(); break;
    case '#': ok = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-'); break;
  }
  if (!ok) return QChar();
  if (s.letterCase == Case::Upper) return c.toUpper();
  if (s.letterCase == Case::Lower) return c.toLower();
  return c;
}

// Starts at pos itself and walks one way; returns -1 when no input slot lies in that direction.
int TEditMask::NextInput(int pos, bool backward) const {
  for (int i = pos; i >= 0 && i < Length(); i += backward ? -1 : 1)
    if (slots_[i].kind == Kind::Input) return i;
  return -1;
}

// Checks only the positions the edit text actually holds.
int TEditMask::FirstBlankInput(const QString& editText) const {
  for (int pos = NextInput(0); pos >= 0 && pos < editText.size(); pos = NextInput(pos + 1))
    if (editText[pos] == blank_) return pos;
  return -1;
}

QString TEditMask::EmptyEditText() const {
  QString t;
  t.reserve(Length());
  for (const Slot& s : slots_) t += s.kind == Kind::Literal ? s.ch : blank_;
  return t;
}

// Spaces, and characters a slot rejects, leave the blank in place. With saved literals the text
// lines up slot by slot, so its literal characters simply fall on literal slots; otherwise its
// characters fill the input slots in order. With '!' the text is right-aligned: for "!999;0;_" and
// "42", the inputs are 0..2, the offset is 1, and the result is "_42".
QString TEditMask::EditTextFromText(const QString& text) const {
  QString edit = EmptyEditText();
  auto put = [&](int pos, QChar c) {
    if (c == QLatin1Char(' ')) return;
    const QChar ok = Accept(pos, c);
    if (!ok.isNull()) edit[pos] = ok;
  };
  if (saveLiterals_) {
    const int offset = leadingBlanks_ ? std::max(0, Length() - int(text.size())) : 0;
    for (int i = 0; i < text.size() && i + offset < Length(); ++i) put(i + offset, text[i]);
    return edit;
  }
  std::vector<int> inputs;
  for (int i = 0; i < Length(); ++i)
    if (slots_[i].kind == Kind::Input) inputs.push_back(i);
  const int n = std::min<int>(int(text.size()), int(inputs.size()));
  const int offset = leadingBlanks_ ? int(inputs.size()) - n : 0;
  for (int i = 0; i < n; ++i) put(inputs[i + offset], text[i]);
  return edit;
}

// Either the blank or a space counts as empty.
bool TEditMask::HasInput(const QString& editText) const {
  for (int i = 0; i < Length() && i < editText.size(); ++i)
    if (slots_[i].kind == Kind::Input && editText[i] != blank_ && editText[i] != QLatin1Char(' '))
      return true;
  return false;
}

// An edit with nothing typed gives an empty string. Blanks become spaces, literals are kept only
// with saveLiterals_, and the ends are trimmed: for "(999)000;0;_" the edit text "(12_)345" gives
// "12 345".
QString TEditMask::TextFromEditText(const QString& editText) const {
  if (!HasInput(editText)) return QString();
  QString t;
  for (int i = 0; i < Length(); ++i) {
    const Slot& s = slots_[i];
    const QChar c = i < editText.size() ? editText[i] : blank_;
    if (s.kind == Kind::Literal) {
      if (saveLiterals_) t += s.ch;
    } else {
      t += c == blank_ ? QLatin1Char(' ') : c;
    }
  }
  return t.trimmed();
}

// An edit with nothing typed returns -1, so an empty value passes. Otherwise the result is the
// first slot whose mask character Required accepts that still holds a blank or a space.
int TEditMask::FirstMissing(const QString& editText) const {
  if (!HasInput(editText)) return -1;
  for (int i = 0; i < Length(); ++i) {
    const Slot& s = slots_[i];
    if (s.kind != Kind::Input || !Required(s.ch)) continue;
    const QChar c = i < editText.size() ? editText[i] : blank_;
    if (c == blank_ || c == QLatin1Char(' ')) return i;
  }
  return -1;
}
