/*
 * Text routines for report texts in which positions count from 1 and searches return 0 for not
 * found. Each routine converts to Qt's 0-based indices internally. Case folding maps ASCII letters
 * directly and passes every other character to AnsiUpperChar, and the case-insensitive searches
 * and comparisons are built on UpChar and TextAt. Ordering comparisons go through Code, so texts
 * sort by code page 1251 codes rather than by Unicode values. The rest pads and lays out lines,
 * breaks text into lines, and splits delimited lists in which a backslash escapes the delimiter.
 */
#include "reports/lang/routines.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/stringfuncs.h"

namespace orvReps_Lib {

namespace {

const QChar kBlank = QLatin1Char(' ');
const QChar kCR = QLatin1Char('\r');
const QChar kLF = QLatin1Char('\n');
const QChar kLowQuote = QChar(0x201A);  // the single low quotation mark of code page 1251

// Marks punctuation after which TextToLines and CutLine may end a line; the sign stays at the end
// of the line it closes.
bool IsBreakSign(QChar c) {
  static const QString signs = QStringLiteral("\"!'()*+,-./:;<=>?[\\]|");
  return c == kLowQuote || signs.contains(c);
}

bool IsLineBreak(QChar c) { return c == kCR || c == kLF; }

// Every control character counts as blank, so tab, CR and LF do as well; callers that must keep
// line breaks test IsLineBreak first.
bool IsBlankLike(QChar c) { return c.unicode() <= 32; }

// Comparisons order characters by their code page 1251 codes, as the program's texts did.
int Code(QChar c) {
  const int k = CharCode(c, TCodePage::Cp1251);
  // A negative result from CharCode becomes 256 plus the UTF-16 value, so such characters sort
  // after every code from 0 to 255 and among themselves by Unicode.
  return k >= 0 ? k : 256 + c.unicode();
}

// Zero or negative counts give an empty string, so callers may pass differences that can go below
// zero.
QString Blanks(int n) { return n > 0 ? QString(n, kBlank) : QString(); }

}  // namespace

// ---- case ----

QChar UpChar(QChar c) {
  const char16_t u = c.unicode();
  // ASCII letters fold by subtracting 32 ('a' 97 becomes 'A' 65); Cyrillic and all other non-ASCII
  // characters go to AnsiUpperChar.
  if (u < 128) return (u >= 'a' && u <= 'z') ? QChar(u - 32) : c;
  return AnsiUpperChar(c);
}

QString UpperCase(const QString& s) {
  QString r = s;
  UpperCaseInPlace(r);
  return r;
}

void UpperCaseInPlace(QString& s) {
  for (QChar& c : s) c = UpChar(c);
}

QString LowerCase(const QString& s) { return AnsiLowerCase(s); }

// ---- search ----

int PosFrom(const QString& sub, const QString& text, int from) {
  // Returns the 1-based position of sub at or after 1-based from; a from below 1 counts as 1, and
  // indexOf's -1 turns into 0 through the +1, e.g. PosFrom("b", "abc", 1) gives 1 + 1 = 2.
  if (sub.isEmpty() || from > text.size()) return 0;
  return text.indexOf(sub, qMax(from, 1) - 1) + 1;
}

int PosCharFrom(QChar c, const QString& text, int from) {
  if (from > text.size()) return 0;
  return text.indexOf(c, qMax(from, 1) - 1) + 1;
}

int PosTextFrom(const QString& sub, const QString& text, int from) {
  if (sub.isEmpty()) return 0;
  // Case-insensitive via TextAt; the loop stops once sub would run past the end, so a sub of 3 in
  // a text of 5 tries starts up to 3 only.
  for (int p = qMax(from, 1); p + sub.size() - 1 <= text.size(); ++p)
    if (TextAt(sub, text, p)) return p;
  return 0;
}

int PosInRange(const QString& sub, const QString& text, int from, int to, bool caseSensitive) {
  if (sub.isEmpty() || to < from) return 0;
  // The match must start at or before to but may end beyond it.
  for (int p = qMax(from, 1); p <= to && p + sub.size() - 1 <= text.size(); ++p)
    if (caseSensitive ? StrAt(sub, text, p) : TextAt(sub, text, p)) return p;
  return 0;
}

int CountText(const QString& sub, const QString& text) {
  if (sub.isEmpty()) return 0;
  int n = 0;
  // Matches never overlap, because the next search starts after the whole match: "aa" in "aaa"
  // counts 1.
  for (int p = PosTextFrom(sub, text, 1); p > 0; p = PosTextFrom(sub, text, p + sub.size())) ++n;
  return n;
}

int LastPos(const QString& sub, const QString& text) { return LastPosFrom(text.size(), sub, text); }

int LastPosFrom(int pos, const QString& sub, const QString& text) {
  // pos is a 1-based end bound: the match must end at or before pos, clamped to the text's end.
  // LastPosFrom(4, "ab", "abab") searches back from index 2 and gives 3; with pos 3 it gives 1.
  if (sub.isEmpty() || pos < sub.size()) return 0;
  int start = qMin(pos, static_cast<int>(text.size())) - sub.size();
  if (start < 0) return 0;
  return text.lastIndexOf(sub, start) + 1;
}

bool StrAt(const QString& sub, const QString& text, int pos) {
  // False when pos is below 1 or sub would run past the end; an empty sub matches at every pos
  // from 1 to size + 1.
  if (pos < 1 || pos - 1 + sub.size() > text.size()) return false;
  return QStringView(text).mid(pos - 1, sub.size()) == sub;
}

bool TextAt(const QString& sub, const QString& text, int pos) {
  // Same bounds as StrAt, but each pair of characters is compared after UpChar.
  if (pos < 1 || pos - 1 + sub.size() > text.size()) return false;
  for (int i = 0; i < sub.size(); ++i)
    if (UpChar(sub[i]) != UpChar(text[pos - 1 + i])) return false;
  return true;
}

// ---- comparison ----

bool SameText(const QString& a, const QString& b) {
  // Equal length plus a case-insensitive match from position 1.
  return a.size() == b.size() && TextAt(a, b, 1);
}

bool SameAsUpper(const QString& upperWord, const QString& text) {
  // upperWord must already be upper case, because only text goes through UpChar; a lower-case
  // letter in upperWord never matches.
  return upperWord.size() == text.size() && StartsWithUpper(upperWord, text);
}

bool StartsWithUpper(const QString& upperPrefix, const QString& text) {
  // As in SameAsUpper, only text is upper-cased, so upperPrefix must be upper case already.
  if (text.size() < upperPrefix.size()) return false;
  for (int i = 0; i < upperPrefix.size(); ++i)
    if (UpChar(text[i]) != upperPrefix[i]) return false;
  return true;
}

bool StartsText(const QString& prefix, const QString& text) { return TextAt(prefix, text, 1); }

int CompareText(const QString& a, const QString& b) {
  // Gives the difference of the first unequal code page codes after upper-casing, else the length
  // difference, so a proper prefix sorts first: "AB" against "abc" gives -1.
  const int n = qMin(a.size(), b.size());
  for (int i = 0; i < n; ++i) {
    int d = Code(UpChar(a[i])) - Code(UpChar(b[i]));
    if (d != 0) return d;
  }
  return static_cast<int>(a.size() - b.size());
}

int CompareTextAt(const QString& sub, const QString& text, int pos) {
  // rest is the number of characters from pos to the end of text. The result is 0 when sub matches
  // there in full and 1 when text ends before sub does, ranking sub after the shorter tail.
  const int rest = qMax(0, static_cast<int>(text.size()) - qMax(pos, 1) + 1);
  const int n = qMin(static_cast<int>(sub.size()), rest);
  for (int i = 0; i < n; ++i) {
    int d = Code(UpChar(sub[i])) - Code(UpChar(text[pos - 1 + i]));
    if (d != 0) return d;
  }
  return rest < sub.size() ? 1 : 0;
}

// ---- fill and alignment ----

QString FillStr(const QString& pattern, int width) {
  // Repeats pattern to exactly width characters: "ab" with width 5 gives two full copies plus "a",
  // that is "ababa".
  if (width <= 0 || pattern.isEmpty()) return QString();
  if (pattern.size() == 1) return QString(width, pattern[0]);
  return pattern.repeated(width / pattern.size()) + pattern.left(width % pattern.size());
}

QString PadRightTo(const QString& text, int width) {
  if (width <= 0) return QString();
  // Longer text is cut, so for a positive width the result always has exactly width characters.
  if (text.size() >= width) return text.left(width);
  return text + Blanks(width - text.size());
}

QString PadLeftTo(const QString& text, int width) {
  if (width <= 0) return QString();
  // Same cut as PadRightTo; blanks go before the text.
  if (text.size() >= width) return text.left(width);
  return Blanks(width - text.size()) + text;
}

QString PadCenterTo(const QString& text, int width) {
  if (width <= 0) return QString();
  if (text.size() >= width) return text.left(width);
  // The odd blank goes after the text: "abc" in width 6 gets 1 blank before and 2 after.
  const int before = (width - text.size()) / 2;
  return Blanks(before) + text + Blanks(width - text.size() - before);
}

QString LayoutThree(const QString& left, const QString& centre, const QString& right, int width) {
  // With a centre, the centre sits as in PadCenterTo and left and right are padded or cut to the
  // space on each side: width 10 with centre "XY" leaves 4 columns for each. Without a centre,
  // left comes first, blanks fill the gap and right is cut to the remaining columns.
  if (!centre.isEmpty()) {
    if (centre.size() >= width) return centre.left(qMax(width, 0));
    const int b = (width - centre.size()) / 2;
    const int c = width - centre.size() - b;
    return PadRightTo(left, b) + centre + PadLeftTo(right, c);
  }
  if (left.size() >= width) return left.left(qMax(width, 0));
  return left + Blanks(width - left.size() - right.size()) + right.left(width - left.size());
}

QString LayoutLeftCenterRight(const QString& l, const QString& m, const QString& r, int w) {
  // d is the width left of a centred m and g the width right of it: w 20 with m of 4 gives d 8 and
  // g 8.
  const int d = (w + 1) / 2 - m.size() / 2;
  const int g = w - d - m.size();
  // Lays out plainly when both sides fit, or when l, r and two blanks need more room than d + g
  // anyway. Otherwise one side overflows while the other has room, and the centre shifts toward
  // the short side, keeping one blank next to the long side.
  if (l.size() + r.size() + 2 >= d + g || (l.size() <= d && r.size() <= g))
    return LayoutThree(l, m, r, w);
  if (l.size() < d) return PadRightTo(l, w - r.size() - m.size() - 1) + m + kBlank + r;
  return l + kBlank + m + PadLeftTo(r, w - l.size() - m.size() - 1);
}

void AddWithBlank(QString& text, const QString& addition) {
  // A separator goes only between parts, so an empty text takes the addition alone.
  if (!text.isEmpty()) text += kBlank;
  text += addition;
}

void AddLine(QString& text, const QString& addition) {
  // Lines are joined with CR LF, as in WrapText.
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  text += addition;
}

// ---- line breaking ----

QString WrapText(const QString& text, const QString& tail, int width) {
  // Joins text and tail and inserts CR LF so that no line passes width. Each cut comes after the
  // last break character in the window, or at the window's end when there is none.
  QString s = text + tail;
  if (width <= 0) return s;
  // A blank tail (IsBlank also holds for an empty one) pads a short result with underscores to
  // exactly width.
  if (IsBlank(tail) && s.size() < width) s += QString(width - s.size(), QLatin1Char('_'));
  static const QString breaks = QStringLiteral(" ,.;:!*/)]}");
  int start = 0;  // 0-based
  while (s.size() - start > width) {
    int b = start + width - 1;
    for (int i = start + width - 1; i >= start; --i)
      if (breaks.contains(s[i])) {
        b = i;
        break;
      }
    // A blank at the cut is dropped and any other break character stays at the line end; leading
    // blanks of the next line are skipped. "aaa bbb" at width 5 becomes "aaa", CR LF, "bbb".
    QString head = s[b] == kBlank ? s.left(b) : s.left(b + 1);
    QString rest = s.mid(b + 1);
    int k = 0;
    while (k < rest.size() && rest[k] == kBlank) ++k;
    s = head + QStringLiteral("\r\n") + rest.mid(k);
    // start moves past the inserted CR LF, so the next window begins at the new line.
    start = head.size() + 2;
  }
  return s;
}

void TextToLines(QStringList& lines, const QString& text, int width, int maxLines, bool wordWrap) {
  // Fills lines with pieces of at most width characters, stopping at maxLines lines when maxLines
  // is at least 1. An empty text or a width below 1 yields one empty line.
  lines.clear();
  if (text.isEmpty() || width < 1) {
    lines.append(QString());
    return;
  }
  auto full = [&] { return maxLines >= 1 && lines.size() >= maxLines; };
  const int n = text.size();
  auto skipBreak = [&](int i) {  // index after the line break at i
    return (text[i] == kCR && i + 1 < n && text[i + 1] == kLF) ? i + 2 : i + 1;
  };
  int pos = 0;
  // Without word wrap, lines are hard cuts of width characters; a CR LF pair, or a lone CR or LF,
  // ends a line early and is skipped.
  if (!wordWrap) {
    while (pos < n && !full()) {
      QStringView slice = QStringView(text).mid(pos, width);
      int brk = -1;
      for (int i = 0; i < slice.size(); ++i)
        if (IsLineBreak(slice[i])) {
          brk = i;
          break;
        }
      if (brk >= 0) {
        lines.append(slice.left(brk).toString());
        pos += brk;
      } else {
        lines.append(slice.toString());
        pos += width;
      }
      // A break right after a full-width cut is skipped too, so it does not produce an extra empty
      // line.
      if (pos < n && IsLineBreak(text[pos])) pos = skipBreak(pos);
    }
    return;
  }
  while (pos < n && !full()) {
    while (pos < n && IsBlankLike(text[pos]) && !IsLineBreak(text[pos])) ++pos;
    if (pos >= n) break;
    const int end = qMin(pos + width, n);
    int lastBlank = -1, lastSign = -1, brk = -1;
    for (int i = pos; i < end; ++i) {
      QChar c = text[i];
      if (IsLineBreak(c)) {
        brk = i;
        break;
      }
      if (IsBreakSign(c)) lastSign = i;
      if (IsBlankLike(c)) lastBlank = i;
    }
    if (brk >= 0) {
      lines.append(text.mid(pos, brk - pos));
      pos = skipBreak(brk);
      continue;
    }
    // The rest fits and holds no break, so it becomes the last line.
    if (n - pos <= width) {
      lines.append(text.mid(pos));
      break;
    }
    const int j = pos + width;
    // When the character just past the window is blank, the cut falls exactly at width and that
    // blank is dropped: "abc def" at width 3 gives "abc" and then "def".
    if (IsLineBreak(text[j]) || IsBlankLike(text[j])) {
      lines.append(text.mid(pos, j - pos));
      pos = IsLineBreak(text[j]) ? skipBreak(j) : j + 1;
    } else if (lastBlank > pos) {
      lines.append(text.mid(pos, lastBlank - pos));
      pos = lastBlank + 1;
    } else if (lastSign >= 0) {
      lines.append(text.mid(pos, lastSign + 1 - pos));
      pos = lastSign + 1;
    } else {
      lines.append(text.mid(pos, width));
      pos += width;
    }
  }
}

void CutLine(QString& line, QString& text, int& width, bool breakAtSigns) {
  // A text no longer than width is taken whole, even when it contains line breaks.
  if (text.size() <= width) {
    line = text;
    text.clear();
    return;
  }
  auto trimRight = [](QString s) {
    int e = s.size();
    while (e > 0 && s[e - 1] == kBlank) --e;
    s.truncate(e);
    return s;
  };
  for (int i = 0; i < width && i < text.size(); ++i) {
    // A line break within the window ends the line. width becomes the length of the line plus one,
    // and the break, CR LF counting as one, is removed: "ab", CR LF, "cdef" at width 4 gives line
    // "ab", width 3 and text "cdef".
    if (IsLineBreak(text[i])) {
      line = trimRight(text.left(i));
      int next = (text[i] == kCR && i + 1 < text.size() && text[i + 1] == kLF) ? i + 2 : i + 1;
      width = i + 1;
      text = text.mid(next);
      return;
    }
  }
  int last = -1;  // 0-based index of the last taken character
  if (breakAtSigns) {
    // The search starts at index width, one past the window, so a blank right after the window
    // still allows a full-width line.
    for (int i = qMin(width, static_cast<int>(text.size()) - 1); i >= 0; --i)
      if (IsBlankLike(text[i]) || IsBreakSign(text[i])) {
        last = i;
        break;
      }
  }
  if (last >= 0) {
    line = trimRight(text.left(last + 1)).left(qMax(width, 0));
  } else {
    last = width - 1;
    line = text.left(qMax(width, 0));
  }
  // Blanks at the start of the remainder are skipped so that the next line does not begin with
  // them.
  int k = last + 1;
  while (k < text.size() && text[k] == kBlank) ++k;
  text = text.mid(k);
}

// ---- delimited lists ----

int BackslashesBefore(const QString& text, int pos) {
  // Counts the backslashes at and before 1-based pos; pos beyond the end counts from the last
  // character. For a, two backslashes, b and pos 3 the count is 2.
  int n = 0;
  for (int i = qMin(pos, static_cast<int>(text.size())); i >= 1 && text[i - 1] == QLatin1Char('\\');
       --i)
    ++n;
  return n;
}

namespace {

// Collects one item from index p (0-based) up to an unescaped delimiter; p ends after it.
bool ScanUnescaped(const QString& text, int& p, QChar delimiter, QString& item) {
  item.clear();
  int seg = p;
  for (int i = p; i < text.size(); ++i) {
    if (text[i] != delimiter) continue;
    // c counts backslashes right before the delimiter within the current segment. An even count
    // means the delimiter is real, and the pairs become single backslashes. An odd count escapes
    // it: (c-1)/2 backslashes and the delimiter join the item, and scanning continues. With a
    // comma delimiter, the text a, backslash, comma, b, comma, c yields the item "a,b".
    // Backslashes elsewhere are kept as they are.
    int c = 0;
    while (i - c - 1 >= seg && text[i - c - 1] == QLatin1Char('\\')) ++c;
    item += QStringView(text).mid(seg, i - c - seg);
    if (c % 2 == 0) {
      item += QString(c / 2, QLatin1Char('\\'));
      p = i + 1;
      return true;
    }
    item += QString((c - 1) / 2, QLatin1Char('\\'));
    item += delimiter;
    seg = i + 1;
  }
  // With no real delimiter left, the remainder becomes the item and p stops at the end.
  item += QStringView(text).mid(seg);
  p = text.size();
  return false;
}

}  // namespace

bool SplitUnescaped(QString& head, QString& rest, QChar delimiter) {
  // Takes the first item off rest into head; when no unescaped delimiter remains, head gets the
  // whole unescaped rest, rest empties and the result is false.
  int p = 0;
  QString item;
  bool found = ScanUnescaped(rest, p, delimiter, item);
  head = item;
  rest = found ? rest.mid(p) : QString();
  return found;
}

bool NextUnescapedItem(QString& item, const QString& text, int& pos, QChar delimiter) {
  // pos is 1-based; on success it moves to the character after the delimiter. On false, item still
  // holds the last item and pos goes past the end, so a further call gives an empty item.
  int p = qMax(pos, 1) - 1;
  if (p >= text.size()) {
    item.clear();
    pos = text.size() + 1;
    return false;
  }
  bool found = ScanUnescaped(text, p, delimiter, item);
  pos = found ? p + 1 : text.size() + 1;
  return found;
}

bool NextItem(QString& item, const QString& text, int& pos, QChar delimiter) {
  // Like NextUnescapedItem but without escapes; e + 2 is the 1-based position after the delimiter.
  int p = qMax(pos, 1) - 1;
  int e = p < text.size() ? text.indexOf(delimiter, p) : -1;
  if (e < 0) {
    item = p < text.size() ? text.mid(p) : QString();
    pos = text.size() + 1;
    return false;
  }
  item = text.mid(p, e - p);
  pos = e + 2;
  return true;
}

int SplitList(QStringList& items, const QString& text, QChar delimiter, int maxCount) {
  items.clear();
  QString rest = text, head;
  bool more = true;
  // A negative maxCount means no limit and 0 yields no items. When the limit stops the loop, the
  // unsplit remainder is dropped. A trailing delimiter adds an empty last item: "a,b," gives three
  // items.
  while (more && (maxCount < 0 || items.size() < maxCount)) {
    more = SplitUnescaped(head, rest, delimiter);
    items.append(head);
  }
  return items.size();
}

namespace {
bool ReadInt(const QString& s, int& value) {
  bool ok = false;
  int v = Trimmed(s).toInt(&ok, 10);
  // value changes only when the trimmed text is a whole decimal number.
  if (ok) value = v;
  return ok;
}
}  // namespace

bool ParseIntRange(const QString& text, int& first, int& last) {
  // "5" gives 5..5 and "3-7" gives 3..7. The first dash always splits, so "-3" fails on its empty
  // left part. When only the right part fails, first has already been set.
  int dash = text.indexOf(QLatin1Char('-'));
  if (dash < 0) {
    if (!ReadInt(text, first)) return false;
    last = first;
    return true;
  }
  if (!ReadInt(text.left(dash), first)) return false;
  return ReadInt(text.mid(dash + 1), last);
}

int FirstBlankOutsideQuotes(const QString& text) {
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    // Double quotes toggle a quoted state. The result is the 1-based position of the first blank
    // outside quotes, or size + 1 when there is none.
    if (text[i] == QLatin1Char('"'))
      quoted = !quoted;
    else if (text[i] == kBlank && !quoted)
      return i + 1;
  }
  return text.size() + 1;
}

int WordEnd(const QString& text, int from) {
  // Takes a 1-based from but returns a 0-based index, which equals the 1-based position of the
  // word's last character; -1 when the word runs to the end.
  for (int i = qMax(from, 1) - 1; i < text.size(); ++i) {
    QChar c = text[i];
    if (c.unicode() <= 32 || c == QLatin1Char(';') || c == QLatin1Char('>')) return i;
  }
  return -1;
}

// ---- replacing and trimming ----

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText) {
  // An empty oldText leaves the text unchanged.
  if (oldText.isEmpty()) return text;
  QString r = text;
  return r.replace(oldText, newText);
}

void ReplaceRange(QString& text, const QString& newText, int from, int to) {
  from = qMax(from, 1);
  // Replaces 1-based from..to inclusive, clamped to the text; a to below from inserts newText
  // before from. "abcdef" with "X", 2 and 4 gives "aXef".
  const int count = qMax(0, qMin(to, static_cast<int>(text.size())) - from + 1);
  text = text.left(from - 1) + newText + text.mid(from - 1 + count);
}

QString Trimmed(const QString& text) {
  // Strips every control character as well as spaces from both ends.
  int b = 0, e = text.size();
  while (b < e && IsBlankLike(text[b])) ++b;
  while (e > b && IsBlankLike(text[e - 1])) --e;
  return text.mid(b, e - b);
}

void TrimInPlace(QString& text) { text = Trimmed(text); }

bool IsBlank(const QString& text) {
  // An empty text counts as blank.
  for (QChar c : text)
    if (!IsBlankLike(c)) return false;
  return true;
}

QString StrDef(const QString& text, const QString& def) { return text.isEmpty() ? def : text; }

QString TextBefore(const QString& text, const QString& separator) {
  // Returns the part before the first separator, or the whole text when the separator is empty or
  // absent.
  if (separator.isEmpty()) return text;
  int p = text.indexOf(separator);
  return p < 0 ? text : text.left(p);
}

}  // namespace orvReps_Lib
