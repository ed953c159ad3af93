/*
 * Turns report rows and styles into HTML text. WriteRow walks a virtual row's cells and hands each
 * cell's first piece, with its ColSpan and RowSpan, to HtmlCell. The cell helpers escape text by
 * counting the growth first and then filling one exact buffer, and they repair an entity cut off
 * at the end of a string. WriteCell caches each style's plain "<td>" opening in the style itself.
 * CellPropToCss turns one cell's properties into CSS declarations, both for the style sheet and
 * for inline use.
 */
#include "reports/output/html_writer.h"

#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"
#include "reports/output/styles.h"
#include "reports/output/virtual_rows.h"

#include <cstring>

namespace {

const QLatin1String kCrLf("\r\n");

// Twips as points with "." and the shortest general form.
QString Pt(double twips) { return orvReps_Lib::FloatToStrDot(twips / 20.0); }

}  // namespace

// Cells must come sorted by sub-row; lastSubRow tracks the sub-rows already opened.
void THtmlWriter::WriteRow(TVirRow& row, QString& text) const {
  int lastSubRow = -1;
  for (const auto& c : row.Cells()) {
    if (!c->Printed) continue;
    // Opens every sub-row up to the cell's first one. With lastSubRow at -1 and FirstSubRow 2,
    // this writes three openers, for sub-rows 0, 1 and 2.
    for (; lastSubRow < c->FirstSubRow; ++lastSubRow) orvReps_VirRows::RowOpener(text, row.Outline);
    // Only a cell whose Piece is below 1 is written; later pieces of a row-spanning cell only
    // advance Piece below.
    if (c->Piece < 1) {
      QString attrs;
      // For example, FirstCol 2 and LastCol 4 give "ColSpan=3".
      if (c->LastCol > c->FirstCol)
        attrs = QLatin1String("ColSpan=") + QString::number(c->LastCol - c->FirstCol + 1);
      const int rows = c->RowCount(row.SubRowCount);
      if (rows > 1) {
        if (!attrs.isEmpty()) attrs += QLatin1Char(' ');
        attrs += QLatin1String("RowSpan=") + QString::number(rows);
      }
      orvReps_CellWriters::HtmlCell(text, c->Text(), attrs, c->Props(), *row.Styles);
    }
    // Each pass adds SubRowCount+1 to Piece, so the next write of this row finds Piece at 1 or
    // more and emits nothing for the cell.
    if (c->SpanRows > 0) c->Piece += row.SubRowCount + 1;
  }
}

void THtmlWriter::WriteStyleSheet(const TRepStyles& list, QString& text, TRepsOutput&,
                                  const TMaskSubCols*, const TRepStyles*, const TRepStyles*) const {
  // An empty list writes no style block at all.
  if (list.Count() == 0) return;
  text += QLatin1String("<style><!--");
  for (int i = 0; i < list.Count(); ++i) {
    const TRepStyle& s = list.GetItem(i);
    if (s.IsClass) text += QLatin1Char('.');
    text += s.Name + QLatin1Char('{');
    // Kind-2 styles get their CSS generated from the cell properties, with the non-inline quoting
    // of number formats; every other kind copies its stored Definition.
    if (s.Kind == 2)
      orvReps_Styles::CellPropToCss(text, s.Props, false);
    else
      text += s.Definition;
    text += QLatin1Char('}') + kCrLf;
  }
  text += QLatin1String("--></style>");
}

// Parses the FRAME definition into a temporary list and registers each parsed style as a frame
// style of the run. The text is then rewritten so that its class references use the registered
// names.
void THtmlWriter::WriteFrameText(TRepsOutput&, ITextMetrics*, QString& result,
                                 const QString& definition, const QString& text,
                                 TFormatCommands* cmds, int, TRepStyles& styles) const {
  TRepStyles temp(6);
  QStringList fonts;
  orvReps_Styles::ParseFrameDefinition(definition, temp, fonts, styles, false);
  for (int i = 0; i < temp.Count(); ++i)
    styles.AddFrameStyle(temp.GetItem(i).OutName, temp.GetItem(i).Definition, true);
  orvReps_FormatWriters::Rewrite(result, text, cmds, -1,
                                 [&](QString& t) { orvReps_Styles::RenameClassRefs(temp, t); });
}

TBreakProc THtmlWriter::BreakProc(qint32 kind, bool) const {
  // Only break kind 3 has a procedure, the file break; every other kind gets none.
  return kind == 3 ? orvReps_DocWriters::FileBreak : nullptr;
}

namespace orvReps_CellWriters {

namespace {

// The characters below '?' that HTML text changes, as bits of a word: one test a character
// instead of a switch. The blank changes only where blanks become entities.
constexpr quint64 Bit(char16_t c) { return quint64(1) << c; }
constexpr quint64 kEscaped = Bit(u'&') | Bit(u'<') | Bit(u'>') | Bit(u'\n') | Bit(u'\r');

quint64 EscapedSet(bool nbspBlanks) { return nbspBlanks ? kEscaped | Bit(u' ') : kEscaped; }

// The u < 64 test keeps the shift within the 64-bit word; characters from 64 up are never escaped.
bool Escaped(char16_t u, quint64 set) { return u < 64 && ((set >> u) & 1) != 0; }

// The size of the escaped text; -1 when it needs no escaping.
qsizetype EscapedSize(const char16_t* src, qsizetype n, qsizetype br, bool nbspBlanks) {
  const quint64 set = EscapedSet(nbspBlanks);
  // Starts from the plain length and adds each escape's growth. For example, "a<b" gives 3+3 = 6,
  // the length of "a&lt;b".
  qsizetype size = n;
  bool plain = true;
  for (qsizetype i = 0; i < n; ++i) {
    if (!Escaped(src[i], set)) continue;
    plain = false;
    switch (src[i]) {
      case u'&': size += 4; break;
      case u'<':
      case u'>': size += 3; break;
      // A line feed is replaced by the line-break text of br characters.
      case u'\n': size += br - 1; break;
      case u'\r':
        // A CR LF pair becomes a single break, so it grows by br-2 and its LF is skipped, just as
        // FillEscaped does.
        if (i + 1 < n && src[i + 1] == u'\n') {
          size += br - 2;
          ++i;
        } else {
          size += br - 1;
        }
        break;
      default: size += 5; break;  // the blank as "&nbsp;"
    }
  }
  // When nothing needs escaping, -1 lets callers keep the text as it is.
  return plain ? -1 : size;
}

// Writes the escaped text from dst on; returns the end of what it wrote.
char16_t* FillEscaped(char16_t* dst, const char16_t* src, qsizetype n, const QString& lineBreak,
                      bool nbspBlanks) {
  const quint64 set = EscapedSet(nbspBlanks);
  const auto put = [&dst](const char16_t* s, qsizetype len) {
    orvReps_CharCopy::CopyChars(dst, s, len);
    dst += len;
  };
  // QChar data is read as 16-bit code units.
  const char16_t* brText = reinterpret_cast<const char16_t*>(lineBreak.constData());
  const qsizetype br = lineBreak.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = src[i];
    if (!Escaped(u, set)) {
      *dst++ = u;
      continue;
    }
    switch (u) {
      case u'&': put(u"&amp;", 5); break;
      case u'<': put(u"&lt;", 4); break;
      // "]]>" may not stand in XML text.
      case u'>': put(u"&gt;", 4); break;
      case u'\r':
        // Consumes the LF of a CR LF pair so the pair yields one break.
        if (i + 1 < n && src[i + 1] == u'\n') ++i;
        put(brText, br);
        break;
      case u'\n': put(brText, br); break;
      default: put(u"&nbsp;", 6); break;
    }
  }
  return dst;
}

const char16_t* Chars(const QString& text) {
  return reinterpret_cast<const char16_t*>(text.constData());
}

}  // namespace

void HtmlEscape(QString& text, const QString& lineBreak, bool nbspBlanks) {
  // Count the growth first, then fill one exact buffer.
  const qsizetype size = EscapedSize(Chars(text), text.size(), lineBreak.size(), nbspBlanks);
  // The text is left untouched and no buffer is made.
  if (size < 0) return;
  QString r(size, Qt::Uninitialized);
  FillEscaped(reinterpret_cast<char16_t*>(r.data()), Chars(text), text.size(), lineBreak,
              nbspBlanks);
  text = std::move(r);
}

// Appends the escaped text to out. FillInRoom gets the per-character bound, the exact-size counter
// and the writer that fills the buffer.
void HtmlEscapeInto(QString& out, const QString& text, const QString& lineBreak,
                    bool nbspBlanks) {
  const char16_t* src = Chars(text);
  const qsizetype n = text.size();
  // At most "&nbsp;" or the line break for a character.
  orvReps_CharCopy::FillInRoom(
      out, text, qMax<qsizetype>(6, lineBreak.size()),
      [&] { return EscapedSize(src, n, lineBreak.size(), nbspBlanks); },
      [&](char16_t* dst) { return FillEscaped(dst, src, n, lineBreak, nbspBlanks); });
}

// Scans at most the last five characters, the length of "&nbsp" without its ';'. A ';' found first
// means the ending entity is complete.
void RepairHtmlEntityEnd(QString& text) {
  const int n = text.size();
  for (int i = n - 1; i >= 0 && i >= n - 5; --i) {
    const QChar c = text[i];
    if (c == QLatin1Char(';')) return;
    if (c != QLatin1Char('&')) continue;
    // A lone '&' at the very end is dropped.
    if (i == n - 1) {
      text.chop(1);
      return;
    }
    const QChar f = text[i + 1];
    // Cuts from the '&' on and writes the full entity chosen by its first letter. For example,
    // "x&nb" becomes "x&nbsp;". Any other letter leaves only the cut.
    text.truncate(i);
    if (f == QLatin1Char('a'))
      text += QLatin1String("&amp;");
    else if (f == QLatin1Char('l'))
      text += QLatin1String("&lt;");
    else if (f == QLatin1Char('g'))
      text += QLatin1String("&gt;");
    else if (f == QLatin1Char('n'))
      text += QLatin1String("&nbsp;");
    return;
  }
}

namespace {

// Writes the opening "<td...>" followed by the text; no closing tag is written here.
void WriteCell(QString& out, const QString& attrs, const TCellProp& props, TRepStyles& styles,
               QStringView text) {
  TRepStyle& style = styles.FindCellStyle(props);
  const QString& name = style.Name;
  using orvReps_CharCopy::Lit;
  // Unnamed cell styles get no class attribute.
  const bool classed = !IsUnnamedCellStyle(name);
  if (attrs.isEmpty()) {
    // The opening is built on the first cell without attributes and reused for every later cell of
    // that style.
    if (style.HtmlCellOpen.isEmpty())
      style.HtmlCellOpen = classed ? QLatin1String("<td class=") + name + QLatin1Char('>')
                                   : QStringLiteral("<td>");
    orvReps_CharCopy::AppendPieces(out, {style.HtmlCellOpen, text});
    return;
  }
  // With attributes the tag is built each time, for example "<td ColSpan=2>" for an unnamed style.
  orvReps_CharCopy::AppendPieces(out, {classed ? Lit(u"<td class=") : Lit(u"<td"),
                                       classed ? QStringView(name) : QStringView(), Lit(u" "),
                                       attrs, Lit(u">"), text});
}

}  // namespace

void CellOpen(QString& out, const QString& attrs, const TCellProp& props, TRepStyles& styles) {
  WriteCell(out, attrs, props, styles, {});
}

void HtmlCell(QString& out, const QString& text, const QString& attrs, const TCellProp& props,
              TRepStyles& styles) {
  // Blank text is written as "<BR>".
  WriteCell(out, attrs, props, styles, orvReps_Lib::IsBlank(text) ? orvReps_CharCopy::Lit(u"<BR>") : text);
}

void HtmlFontRun(QString& open, QString& close, const TCellProp& p) {
  open = QStringLiteral("<span style=\"");
  // A color is written only when set, that is neither clNoColor nor -1.
  if (p.Color != clNoColor && p.Color != -1)
    open += QLatin1String("color:") + orvReps_Styles::HexColor(p.Color) + QLatin1Char(';');
  if (!p.FontName.isEmpty())
    open += QLatin1String("font-family:") + orvReps_CellWriters::CssFontName(p.FontName) +
            QLatin1Char(';');
  // FontSize is in half points with integer division, so 21 gives "10pt".
  if (p.FontSize > 0)
    open += QLatin1String("font-size:") + QString::number(p.FontSize / 2) + QLatin1String("pt;");
  open += QLatin1String("\">");
  close.clear();
  if (p.FontStyleSet) {
    // Opens bold, italic and underline in that order; the closing tags below run in reverse, so
    // the tags nest.
    if (p.FontStyle & 1) open += QLatin1String("<b>");
    if (p.FontStyle & 2) open += QLatin1String("<i>");
    if (p.FontStyle & 8) open += QLatin1String("<u>");
    if (p.FontStyle & 8) close += QLatin1String("</u>");
    if (p.FontStyle & 2) close += QLatin1String("</i>");
    if (p.FontStyle & 1) close += QLatin1String("</b>");
  }
  close += QLatin1String("</span>");
}

void HtmlAlignTag(QString& out, const QString& word) {
  // An empty word writes nothing. The first letter is compared case-insensitively: C centers, R
  // aligns right and anything else aligns left.
  if (word.isEmpty()) return;
  const QChar c = word[0].toUpper();
  out += c == QLatin1Char('C')   ? QLatin1String("<Center>")
         : c == QLatin1Char('R') ? QLatin1String("<p Align=Right>")
                                 : QLatin1String("<p Align=Left>");
}

}  // namespace orvReps_CellWriters

namespace orvReps_Styles {

void CellPropToCss(QString& t, const TCellProp& p, bool inlineStyle) {
  // HAlign 3 is center and 4 is right; VAlign 3 is middle and 4 is bottom. Any other value falls
  // to left or top.
  t += p.HAlign == 3   ? QLatin1String("text-align:center;")
       : p.HAlign == 4 ? QLatin1String("text-align:right;")
                       : QLatin1String("text-align:left;");
  t += p.VAlign == 3   ? QLatin1String("vertical-align:Middle;")
       : p.VAlign == 4 ? QLatin1String("vertical-align:Bottom;")
                       : QLatin1String("vertical-align:Top;");
  static const char* sides[] = {"left", "top", "right", "bottom"};
  // Sides go left, top, right, bottom, matching the array indexes; a width below 1 writes "none".
  for (int i = 0; i < 4; ++i) {
    t += QLatin1String("border-") + QLatin1String(sides[i]) + QLatin1Char(':');
    if (p.BorderWidths[i] < 1) {
      t += QLatin1String("none;");
      continue;
    }
    t += QLatin1String(CssBorderStyleWord(p.BorderStyles[i]));
    const qint32 c = p.BorderColors[i];
    t += (c == clNoColor || c == -1) ? QStringLiteral("Black ") : HexColor(c) + QLatin1Char(' ');
    // Widths are twips, so 20 becomes "1PT".
    t += Pt(p.BorderWidths[i]) + QLatin1String("PT;");
  }
  // CSS padding runs top, right, bottom, left, hence margin indexes 1, 2, 3, 0.
  t += QLatin1String("padding:") + Pt(p.Margins[1]) + QLatin1String("PT ") + Pt(p.Margins[2]) +
       QLatin1String("PT ") + Pt(p.Margins[3]) + QLatin1String("PT ") + Pt(p.Margins[0]) +
       QLatin1String("PT;");
  t += QLatin1String("font-family:") + orvReps_CellWriters::CssFontName(p.FontName) +
       QLatin1Char(';');
  if (p.FontSize > 0)
    t += QLatin1String("font-size:") + QString::number(p.FontSize / 2) + QLatin1String("pt;");
  // An unset color falls back to the system colors windowtext and window.
  if (p.Color == clNoColor || p.Color == -1)
    t += QLatin1String("color:windowtext;");
  else
    t += QLatin1String("color:") + HexColor(p.Color) + QLatin1Char(';');
  if (p.BgColor == clNoColor || p.BgColor == -1)
    t += QLatin1String("background:window;");
  else
    t += QLatin1String("background:") + HexColor(p.BgColor) + QLatin1Char(';');
  // Weight, style and decoration are written only when FontStyleSet; bits 1, 2 and 8 are bold,
  // italic and underline.
  if (p.FontStyleSet) {
    t += (p.FontStyle & 1) ? QLatin1String("font-weight:700;") : QLatin1String("font-weight:400;");
    t += (p.FontStyle & 2) ? QLatin1String("font-style:italic;")
                           : QLatin1String("font-style:normal;");
    t += (p.FontStyle & 8) ? QLatin1String("text-decoration:underline;text-underline-style:single;")
                           : QLatin1String("text-decoration:none;");
  }
  if (!p.NumFormat.isEmpty()) {
    // Inline use wraps the number format in doubled quotes, the style sheet in single ones.
    const QLatin1String q = inlineStyle ? QLatin1String("\"\"") : QLatin1String("\"");
    t += QLatin1String("mso-number-format:") + q + p.NumFormat + q + QLatin1Char(';');
  }
  // Wrap values other than 1 and 2 write no white-space rule.
  if (p.Wrap == 1) t += QLatin1String("white-space:normal;");
  if (p.Wrap == 2) t += QLatin1String("white-space:nowrap;");
  if (p.Rotation != crNoRotation && p.Rotation != 0)
    t += QLatin1String("mso-rotate:") + QString::number(p.Rotation) + QLatin1Char(';');
}

}  // namespace orvReps_Styles
