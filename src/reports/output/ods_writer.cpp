/*
 * Writes the flat OpenDocument spreadsheet pieces: the page and sheet break handlers that
 * BreakProc hands out, rows passed on to the sheet row layout, the style sheet with font faces,
 * automatic styles and master pages, FRAME styles renamed to their output names, and cell elements
 * with escaped text. Escaping makes two passes, first counting the escaped size (OdsEscapedSize)
 * and then writing it (OdsFillEscaped), so the buffer grows once. OdsCell gathers its pieces as
 * views and copies them in after a single resize. WriteOdsStyles reads what finished sheets left
 * on TRepsOutput (page layouts, header and footer texts, sheet settings) and writes one master
 * page for each entry of OdsSheetSettings.
 */
#include "reports/output/ods_writer.h"

#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"
#include "reports/output/document_blocks.h"
#include "reports/output/ods_document.h"
#include "reports/output/output_state.h"
#include "reports/output/sheet_html_writer.h"
#include "reports/output/styles.h"

#include <QtCore/QMap>


using orvReps_Lib::FloatToStrDot;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Twips as points with "." and the shortest general form.
QString Pt(double twips) { return FloatToStrDot(twips / 20.0); }

// BREAK Page: the next row starts a page; after the end of a part, a row of its own does.
void PageBreak(TDocRun& run, int, bool endOfPart) {
  // Nothing is written when no output came since the last break, or when the part has no ODS sheet
  // state.
  if (orvReps_DocWriters::NothingSinceBreak(run) || !run.Part->Ods) return;
  // At the end of a part with page 0's table open, an empty row styled rowPageBreak is written
  // straight away, and that style breaks before it. Otherwise a flag is set, and the next row's
  // style carries the break.
  if (endOfPart && run.Pages->State(0).TableOpen) {
    run.Pages->AddOutput(
        0, QStringLiteral("<table:table-row table:style-name=\"rowPageBreak\"></table:table-row>"),
        okPageBreak);
  } else {
    run.Part->Ods->PageBreakPending = true;
  }
  // Both paths past the early return record a page break as the last output.
  run.Pages->LastOutKind = okPageBreak;
}

// BREAK Sheet: the table ends with its sheet; the next row opens the next sheet.
void SheetBreak(TDocRun& run, int, bool) {
  if (orvReps_DocWriters::NothingSinceBreak(run)) return;
  // The table is closed first. The outline level then goes back to 0 and TableOpen to false, so
  // the next row opens a new table with its row groups counted from the top.
  orvReps_DocWriters::TableClose(run, 0);
  if (run.Part->Ods) run.Part->Ods->OutlineLevel = 0;
  run.Pages->State(0).TableOpen = false;
  orvReps_DocWriters::ResetSheetSettings(run);
}

}  // namespace

// Kind 1 is a page break, 2 a sheet break and 3 a file break. Any other kind gets no handler. The
// sheet-name flag is not used here.
TBreakProc TOdsWriter::BreakProc(qint32 kind, bool) const {
  switch (kind) {
    case 1: return PageBreak;
    case 2: return SheetBreak;
    case 3: return orvReps_DocWriters::FileBreak;
    default: return nullptr;
  }
}

void TOdsWriter::WriteRow(TVirRow& row, QString& text) const {
  // A row is written only when it belongs to output and carries ODS sheet state. In every other
  // case the text is left unchanged.
  if (row.Out && row.Ods) orvReps_VirRows::WriteSheetRow(row, text, row.Ods);
}

void TOdsWriter::WriteStyleSheet(const TRepStyles& list, QString& text, TRepsOutput& out,
                                 const TMaskSubCols* page, const TRepStyles* textList,
                                 const TRepStyles* dataList) const {
  // Text-style lists are written here. Kind 2 entries are built from their properties as
  // text-family styles, and others are copied from their stored definition, each followed by CR
  // LF. Every other list goes to WriteOdsStyles.
  if (list.IsTextList) {
    for (int i = 0; i < list.Count(); ++i) {
      const TRepStyle& s = list.GetItem(i);
      if (s.Kind == 2)
        orvReps_Styles::OdsTextStyle(text, s.Name, s.Props);
      else
        text += s.Definition;
      text += kCrLf;
    }
    return;
  }
  orvReps_Styles::WriteOdsStyles(list, text, out, page, textList, dataList);
}

void TOdsWriter::WriteFrameText(TRepsOutput& out, ITextMetrics*, QString& result,
                                const QString& definition, const QString& text,
                                TFormatCommands* cmds, int, TRepStyles& styles) const {
  // temp collects the styles parsed out of the FRAME definition. Their output names are set by the
  // parse and used by the renaming below.
  TRepStyles temp(7);
  orvReps_Styles::ParseFrameDefinition(definition, temp, out.OdsFontNames, styles, true);
  for (int i = 0; i < temp.Count(); ++i) {
    TRepStyle& s = temp.GetItem(i);
    // NamePos is 1-based, hence the -1. For example, NamePos 13 with name "T1" replaces the 2
    // characters at index 12 with OutName.
    s.Definition.replace(s.NamePos - 1, s.Name.size(), s.OutName);
    styles.AddFrameStyle(s.OutName, s.Definition, true);
  }
  // After the frame styles are added, every style of the list has its data-style and apply-style
  // references renamed to the output names. While Rewrite formats the frame text, its
  // table:style-name references are renamed as well.
  for (int i = 0; i < styles.Count(); ++i) {
    QString& def = styles.GetItem(i).Definition;
    orvReps_Styles::RenameValueRefs(temp, def, QStringLiteral("style:data-style-name=\""));
    orvReps_Styles::RenameValueRefs(temp, def, QStringLiteral("style:apply-style-name=\""));
  }
  orvReps_FormatWriters::Rewrite(result, text, cmds, -1, [&](QString& t) {
    orvReps_Styles::RenameValueRefs(temp, t, QStringLiteral("table:style-name=\""));
  });
}

namespace orvReps_CellWriters {

namespace {

// XML 1.0 allows no control character other than tab, CR and LF, and neither U+FFFE nor U+FFFF.
bool XmlForbidden(char16_t c) {
  return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0xFFFE || c == 0xFFFF;
}

// "<BR>" in any case at i.
bool BrAt(const char16_t* s, qsizetype i, qsizetype n) {
  // Four characters from i are needed. The |0x20 folds ASCII capitals to lower case, so "<BR>",
  // "<br>" and "<Br>" all match.
  return i + 3 < n && s[i] == u'<' && (s[i + 1] | 0x20) == u'b' && (s[i + 2] | 0x20) == u'r' &&
         s[i + 3] == u'>';
}

// This closes the current paragraph and opens the next one in the same cell: 17 characters in
// place of the 4 of "<BR>".
constexpr QStringView kParagraphBreak = u"</text:p><text:p>";

}  // namespace

namespace {

// The size of the escaped text; -1 when it stays as it is.
qsizetype OdsEscapedSize(const char16_t* s, qsizetype n, qsizetype br) {
  // This is the counting pass. "a&b" gives 1+5+1 = 7, and "A<BR>B" gives 1+17+1 = 19. size counts
  // every character, and plain stays true only when nothing would change.
  qsizetype size = 0;
  bool plain = true;
  for (qsizetype i = 0; i < n; ++i) {
    // Letters and most signs stand as they are: only a few below '?' and two at the top of
    // the range need a look.
    if (s[i] > u'>' && s[i] < 0xFFFE) {
      ++size;
      continue;
    }
    switch (s[i]) {
      case u'<':
        if (BrAt(s, i, n)) {
          size += kParagraphBreak.size();
          // This skips "BR>". The loop's ++i then passes the '>'.
          i += 3;
        } else {
          size += 4;
        }
        plain = false;
        break;
      case u'&': size += 5, plain = false; break;
      case u'>': size += 4, plain = false; break;
      case u'\r':
        // A CR LF pair counts as one line break, and so does a lone CR.
        if (i + 1 < n && s[i + 1] == u'\n') ++i;
        [[fallthrough]];
      case u'\n': size += br, plain = false; break;
      default:
        // A forbidden character keeps its one slot, because it becomes '?', but the text is no
        // longer plain.
        if (XmlForbidden(s[i])) plain = false;
        ++size;
    }
  }
  // -1 tells the caller that the escaped text equals the source.
  return plain ? -1 : size;
}

// Writes the escaped text from o on; returns the end of what it wrote.
char16_t* OdsFillEscaped(char16_t* o, const char16_t* s, qsizetype n, const QString& lineBreak) {
  // Every case here must mirror OdsEscapedSize one for one, since the room is counted there. A
  // change to either function needs the same change in the other, or the written length and the
  // counted size part.
  const auto put = [&o](QStringView piece) {
    orvReps_CharCopy::CopyChars(o, reinterpret_cast<const char16_t*>(piece.data()), piece.size());
    o += piece.size();
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c > u'>' && c < 0xFFFE) {
      *o++ = c;
      continue;
    }
    switch (c) {
      case u'<':
        if (BrAt(s, i, n)) {
          put(kParagraphBreak);
          i += 3;
        } else {
          put(orvReps_CharCopy::Lit(u"&lt;"));
        }
        break;
      case u'&': put(orvReps_CharCopy::Lit(u"&amp;")); break;
      case u'>': put(orvReps_CharCopy::Lit(u"&gt;")); break;
      case u'\r':
        if (i + 1 < n && s[i + 1] == u'\n') ++i;
        [[fallthrough]];
      case u'\n': put(lineBreak); break;
      // Forbidden XML characters are written as '?'.
      default: *o++ = XmlForbidden(c) ? u'?' : c;
    }
  }
  return o;
}

// Whether the text has a '<'; cell texts are short, and the library's search is a call or
// two per cell.
bool HasLessThan(const QString& text) {
  for (const QChar c : text)
    if (c == u'<') return true;
  return false;
}

}  // namespace

void OdsEscapeInto(QString& out, const QString& text, const QString& lineBreak) {
  // s and n point into text, so text has to stay alive and unchanged until FillInRoom returns.
  const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  // At most "&amp;" or the line break for a character ("<BR>" gives 17 for 4).
  orvReps_CharCopy::FillInRoom(
      out, text, qMax<qsizetype>(5, lineBreak.size()),
      [&] { return OdsEscapedSize(s, n, lineBreak.size()); },
      [&](char16_t* o) { return OdsFillEscaped(o, s, n, lineBreak); });
}

void OdsEscape(QString& text, const QString& lineBreak) {
  // The copy is needed because the output and the source are the same string here. Escaping into
  // text while reading it would overwrite characters not yet read.
  const QString source = text;
  OdsEscapeInto(text, source, lineBreak);
}

void OdsCell(TRepsOutput& run, QString& out, const QString& text, const QString& attrs,
             int coveredAfter, const TCellProp& props, TRepStyles& styles, int coveredBefore,
             const TOdsValue& value) {
  using orvReps_CharCopy::Lit;
  // Covered cells before this cell come as one element, with number-columns-repeated when there
  // are two or more.
  if (coveredBefore > 0) {
    out += QLatin1String("<table:covered-table-cell ");
    if (coveredBefore > 1)
      out += QLatin1String("table:number-columns-repeated=\"") + QString::number(coveredBefore) +
             QLatin1Char('"');
    out += QLatin1String("/>");
  }
  // Every cell of a sheet comes here: its pieces are gathered, then the row's buffer grows
  // once and they are copied in.
  QStringView pieces[20];
  int count = 0;
  // At most 3 + 3 + 2 + 3 = 11 pieces are added (style, typed value, attributes, text), which fits
  // in the 20 slots.
  const auto add = [&](QStringView piece) { pieces[count++] = piece; };
  const QString& name = styles.FindCellStyle(props).Name;
  // A cell whose style is unnamed gets no style-name attribute.
  if (!IsUnnamedCellStyle(name)) {
    add(Lit(u"<table:table-cell table:style-name=\""));
    add(name);
    add(Lit(u"\""));
  } else {
    add(Lit(u"<table:table-cell"));
  }
  // Typed values are written only when the run allows them. Type 5 is boolean, 6 float and 11
  // date; any other type adds nothing. When the value text is empty, the type is written without a
  // value attribute.
  if (value.Type != 0 && !run.NoTypedValues) {
    // The type, and the start of the value's attribute when there is a value.
    QStringView type, typeAndAttr;
    switch (value.Type) {
      case 5:
        type = Lit(u" office:value-type=\"boolean\"");
        typeAndAttr = Lit(u" office:value-type=\"boolean\" office:boolean-value=\"");
        break;
      case 6:
        type = Lit(u" office:value-type=\"float\"");
        typeAndAttr = Lit(u" office:value-type=\"float\" office:value=\"");
        break;
      case 11:
        type = Lit(u" office:value-type=\"date\"");
        typeAndAttr = Lit(u" office:value-type=\"date\" office:date-value=\"");
        break;
      default: break;
    }
    if (!type.isNull()) {
      if (value.Text.isEmpty()) {
        add(type);
      } else {
        add(typeAndAttr);
        // Numbers, dates and truth values are the writer's own texts: nothing to escape.
        add(value.Text);
        add(Lit(u"\""));
      }
    }
  }
  if (!attrs.isEmpty()) {
    add(Lit(u" "));
    add(attrs);
  }
  // replaced is declared out here so that the view added to pieces stays valid until the copy
  // below.
  QString replaced;
  if (!text.isEmpty()) {
    add(Lit(u"><text:p>"));
    // A "<BR>" that reached the cell unsplit would leave an unclosed element.
    if (HasLessThan(text) && text.contains(QLatin1String("<BR>"), Qt::CaseInsensitive)) {
      replaced = text;
      replaced.replace(QLatin1String("<BR>"), QLatin1String("</text:p><text:p>"),
                       Qt::CaseInsensitive);
      add(replaced);
    } else {
      add(text);
    }
    add(Lit(u"</text:p></table:table-cell>"));
  } else {
    // An empty text gives a cell with no paragraph.
    add(Lit(u"></table:table-cell>"));
  }
  // The total length is summed, the buffer grows once, and each piece is copied to its place.
  // Every view still points into name, value.Text, attrs, text or replaced, all of which live past
  // this point.
  qsizetype size = 0;
  for (int i = 0; i < count; ++i) size += pieces[i].size();
  qsizetype at = out.size();
  out.resize(at + size);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  for (int i = 0; i < count; ++i) {
    orvReps_CharCopy::CopyChars(dst + at, reinterpret_cast<const char16_t*>(pieces[i].data()),
                                pieces[i].size());
    at += pieces[i].size();
  }
  // Covered cells after this cell follow it, repeated the same way as those before.
  if (coveredAfter > 0) {
    out += QLatin1String("<table:covered-table-cell");
    if (coveredAfter > 1)
      out += QLatin1String(" table:number-columns-repeated=\"") + QString::number(coveredAfter) +
             QLatin1Char('"');
    out += QLatin1String("/>");
  }
}

// This gives the opening and closing span around a text run in the named text style.
void OdsFontRun(QString& open, QString& close, const QString& styleName) {
  open = QLatin1String("<text:span text:style-name=\"") + styleName + QLatin1String("\">");
  close = QStringLiteral("</text:span>");
}

}  // namespace orvReps_CellWriters

namespace orvReps_Styles {

namespace {

// Page header or footer content: author markup as it stands, plain text in a paragraph.
QString OdsHeaderContent(const QString& text) {
  // A text that starts with '<' is taken as markup and kept as it is. Plain text is escaped with
  // its line breaks made into paragraph breaks, so "A\nB" gives
  // "<text:p>A</text:p><text:p>B</text:p>".
  if (text.isEmpty() || text.startsWith(QLatin1Char('<'))) return text;
  QString t = text;
  orvReps_CellWriters::OdsEscape(t, QStringLiteral("</text:p><text:p>"));
  return QLatin1String("<text:p>") + t + QLatin1String("</text:p>");
}

}  // namespace

void OdsTextProps(QString& text, const TCellProp& p) {
  QStringList items;
  if (!p.FontName.isEmpty()) {
    QString name = p.FontName;
    orvReps_CellWriters::XmlAttrEscape(name);
    items << QLatin1String("style:font-name=\"") + name + QLatin1Char('"');
  }
  // FontSize is in half points: 24 gives "12pt". A size of 0 or below writes no size.
  if (p.FontSize > 0)
    items << QLatin1String("fo:font-size=\"") + FloatToStrDot(p.FontSize * 0.5) +
                 QLatin1String("pt\"");
  // clNoColor and -1 both mean no colour attribute.
  if (p.Color != clNoColor && p.Color != -1)
    items << QLatin1String("fo:color=\"") + HexColor(p.Color) + QLatin1Char('"');
  // When the style is set, bit 1 gives bold, bit 2 italic and bit 8 underline. Each of the three
  // is written either way, with "normal" or "none" when its bit is clear.
  if (p.FontStyleSet) {
    items << ((p.FontStyle & 1) ? QStringLiteral("fo:font-weight=\"bold\"")
                                : QStringLiteral("fo:font-weight=\"normal\""));
    items << ((p.FontStyle & 2) ? QStringLiteral("fo:font-style=\"italic\"")
                                : QStringLiteral("fo:font-style=\"normal\""));
    items << ((p.FontStyle & 8) ? QStringLiteral("style:text-underline-style=\"solid\" "
                                                 "style:text-underline-width=\"auto\" "
                                                 "style:text-underline-color=\"font-color\"")
                                : QStringLiteral("style:text-underline-style=\"none\""));
  }
  // With no properties at all, no text-properties element is written.
  if (!items.isEmpty())
    text += QLatin1String("<style:text-properties ") + items.join(QLatin1Char(' ')) +
            QLatin1String("/>");
}

void OdsTextStyle(QString& text, const QString& name, const TCellProp& props) {
  text += QLatin1String("<style:style style:name=\"") + name +
          QLatin1String("\" style:family=\"text\">");
  OdsTextProps(text, props);
  text += QLatin1String("</style:style>");
}

void OdsCellStyle(QString& text, const QString& name, const TCellProp& p) {
  QString a;
  // Every style except Default names Default as its parent.
  if (name != QLatin1String("Default")) a = QStringLiteral(" style:parent-style-name=\"Default\"");
  if (!p.NumFormat.isEmpty())
    a += QLatin1String(" style:data-style-name=\"") + p.NumFormat + QLatin1Char('"');
  text += QLatin1String("<style:style style:name=\"") + name +
          QLatin1String("\" style:family=\"table-cell\"") + a + QLatin1Char('>');
  OdsTextProps(text, p);
  QStringList items;
  static const char* sides[] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) {
    QString item = QLatin1String("fo:border-") + QLatin1String(sides[i]) + QLatin1String("=\"");
    // A border narrower than 1 twip is "none". Otherwise the width goes out in points, followed by
    // the border style word and the colour, with black when no colour is set. For example, width
    // 20 and a solid line give "1pt solid #000000".
    if (p.BorderWidths[i] < 1) {
      item += QLatin1String("none\"");
    } else {
      const qint32 c = p.BorderColors[i];
      item += Pt(p.BorderWidths[i]) + QLatin1String("pt ") +
              QLatin1String(OdsBorderStyleWord(p.BorderStyles[i])) + QLatin1Char(' ') +
              ((c == clNoColor || c == -1) ? QStringLiteral("#000000") : HexColor(c)) +
              QLatin1Char('"');
    }
    items << item;
  }
  if (p.BgColor != clNoColor && p.BgColor != -1)
    items << QLatin1String("fo:background-color=\"") + HexColor(p.BgColor) + QLatin1Char('"');
  // VAlign 3 is middle, 4 bottom and any other value above 1 top. Values of 1 or below write
  // nothing.
  if (p.VAlign > 1)
    items << QLatin1String("style:vertical-align=\"") +
                 (p.VAlign == 3   ? QLatin1String("middle")
                  : p.VAlign == 4 ? QLatin1String("bottom")
                                  : QLatin1String("top")) +
                 QLatin1Char('"');
  // Wrap 1 wraps, any other nonzero value is no-wrap, and 0 writes nothing.
  if (p.Wrap != 0)
    items << QLatin1String("fo:wrap-option=\"") +
                 (p.Wrap == 1 ? QLatin1String("wrap") : QLatin1String("no-wrap")) +
                 QLatin1Char('"');
  if (p.Rotation != crNoRotation && p.Rotation != 0)
    items << QLatin1String("style:rotation-angle=\"") + QString::number(p.Rotation) +
                 QLatin1Char('"');
  // This element is always written, since the four border items are always in the list.
  text += QLatin1String("<style:table-cell-properties ") + items.join(QLatin1Char(' ')) +
          QLatin1String("/>");
  // HAlign 3 is center, 4 end and any other value above 1 left.
  if (p.HAlign > 1)
    text += QLatin1String("<style:paragraph-properties fo:text-align=\"") +
            (p.HAlign == 3   ? QLatin1String("center")
             : p.HAlign == 4 ? QLatin1String("end")
                             : QLatin1String("left")) +
            QLatin1String("\"/>");
  text += QLatin1String("</style:style>");
}

void OdsRowStyle(QString& text, const QString& name, double heightMM, bool pageBreak) {
  text += QLatin1String("<style:style style:name=\"") + name +
          QLatin1String("\" style:family=\"table-row\"><style:table-row-properties ");
  // A negative height writes no height and leaves the row sized to its contents.
  if (heightMM >= 0)
    text += QLatin1String("style:row-height=\"") + FloatToStrDot(heightMM) + QLatin1String("mm\" ");
  if (pageBreak) text += QLatin1String("fo:break-before=\"page\" ");
  // A fixed height only holds when the row is not sized to its contents.
  text += heightMM >= 0 ? QLatin1String("style:use-optimal-row-height=\"false\"/></style:style>")
                        : QLatin1String("style:use-optimal-row-height=\"true\"/></style:style>");
}

void WriteOdsStyles(const TRepStyles& list, QString& text, TRepsOutput& out,
                    const TMaskSubCols* page, const TRepStyles* textList,
                    const TRepStyles* dataList) {
  QString t;
  // Font names come from out.OdsFontNames, the cell styles and the text styles. The map keeps one
  // entry per exact name and gives them in sorted order.
  QMap<QString, bool> fonts;  // sorted, case-sensitive, no duplicates
  for (const QString& n : out.OdsFontNames)
    if (!n.isEmpty()) fonts.insert(n, true);
  for (int i = 0; i < list.Count(); ++i)
    if (!list.GetItem(i).Props.FontName.isEmpty())
      fonts.insert(list.GetItem(i).Props.FontName, true);
  if (textList)
    for (int i = 0; i < textList->Count(); ++i)
      if (!textList->GetItem(i).Props.FontName.isEmpty())
        fonts.insert(textList->GetItem(i).Props.FontName, true);
  QString faces;
  for (auto it = fonts.cbegin(); it != fonts.cend(); ++it) {
    QString name = it.key();
    orvReps_CellWriters::XmlAttrEscape(name);
    if (!faces.isEmpty()) faces += kCrLf;
    faces += QLatin1String("<style:font-face style:name=\"") + name +
             QLatin1String("\" svg:font-family=\"") + name + QLatin1String("\"/>") + kCrLf;
  }
  if (!faces.isEmpty())
    t += QLatin1String("<office:font-face-decls>") + kCrLf + faces +
         QLatin1String("</office:font-face-decls>") + kCrLf;
  QString c;
  // One column style, rco0 and up, is written per mask column, and OdsColumnList refers to these
  // names. Widths go from twips to millimetres at 1440 twips to 25.4 mm, so 2880 gives 50.8mm. A
  // negative width gives a style with no width.
  if (!out.FrameColumnWidths && page) {
    for (int i = 0; i < page->Count(); ++i) {
      if (i > 0) c += kCrLf;
      c += QLatin1String("<style:style style:name=\"rco") + QString::number(i) +
           QLatin1String("\" style:family=\"table-column\"><style:table-column-properties");
      if (page->GetItem(i).Width >= 0)
        c += QLatin1String(" style:column-width=\"") +
             FloatToStrDot(page->GetItem(i).Width * 25.4 / 1440.0) + QLatin1String("mm\"");
      c += QLatin1String("/></style:style>");
    }
  }
  if (c.isEmpty() && list.Count() == 0 && out.OdsPageLayouts.isEmpty()) {
    t.clear();
  } else {
    t += QLatin1String("<office:automatic-styles>") + c + kCrLf;
    // The automatic styles always hold rowPageBreak, which PageBreak's row uses, and RD, a row
    // sized to its contents.
    OdsRowStyle(t, QStringLiteral("rowPageBreak"), -1, true);
    t += kCrLf;
    OdsRowStyle(t, QStringLiteral("RD"), -1, false);
    t += kCrLf;
    for (int i = 0; i < list.Count(); ++i) {
      const TRepStyle& s = list.GetItem(i);
      if (s.Kind == 2)
        OdsCellStyle(t, s.Name, s.Props);
      else
        t += s.Definition;
      t += kCrLf;
    }
    if (textList) {
      QString tl;
      // The text list goes through the generic WriteStyleSheet for the flat ODS type.
      WriteStyleSheet(*textList, tl, out, rtFlatODS, page, nullptr, nullptr);
      if (!tl.isEmpty()) t += tl + kCrLf;
    }
    if (dataList) {
      QStringList defs;
      for (int i = 0; i < dataList->Count(); ++i) defs << dataList->GetItem(i).Definition;
      const QString d = defs.join(kCrLf);
      if (!d.isEmpty()) t += d + kCrLf;
    }
    // Page layouts left by finished sheets come last, each after a CR LF.
    for (const QString& layout : out.OdsPageLayouts) t += kCrLf + layout;
    t += QLatin1String("</office:automatic-styles>");
  }
  // A piece is preceded by CR LF only when something is already written.
  auto piece = [&t](const QString& p) {
    if (!t.isEmpty()) t += kCrLf;
    t += p;
  };
  piece(QStringLiteral("<office:master-styles>"));
  // Sheets are numbered from 1. Master page mpN uses page layout pmN and takes header and footer
  // text N-1.
  for (int i = 1; i <= out.OdsSheetSettings.size(); ++i) {
    const QString n = QString::number(i);
    piece(QLatin1String("<style:master-page style:name=\"mp") + n +
          QLatin1String("\" style:page-layout-name=\"pm") + n + QLatin1String("\">"));
    // An empty header or footer is left out: a reader shows one that is there, empty or not.
    if (i <= out.OdsHeaderTexts.size() && !out.OdsHeaderTexts[i - 1].isEmpty())
      piece(QLatin1String("<style:header>") + OdsHeaderContent(out.OdsHeaderTexts[i - 1]) +
            QLatin1String("</style:header>"));
    if (i <= out.OdsFooterTexts.size() && !out.OdsFooterTexts[i - 1].isEmpty())
      piece(QLatin1String("<style:footer>") + OdsHeaderContent(out.OdsFooterTexts[i - 1]) +
            QLatin1String("</style:footer>"));
    piece(QStringLiteral("</style:master-page>"));
  }
  piece(QStringLiteral("</office:master-styles>"));
  text += t;
}

void OdsColumnList(QString& text, TRepsOutput& out, const TMaskSubCols* page) {
  // No columns are written when FrameColumnWidths is set or there is no page.
  if (out.FrameColumnWidths || !page) return;
  const int n = page->Count();
  int first = INT_MAX, last = -1;
  const QString titles = out.PrintTitleCols;
  // PrintTitleCols is one column or a "from:to" pair, with '$' signs removed. ExcelColNum gives
  // numbers that are matched against i + 1. An end that fails to parse, or lies before the start,
  // sets first to INT_MAX, so no header columns are written.
  if (!titles.isEmpty()) {
    const int colon = titles.indexOf(QLatin1Char(':'));
    QString a = colon < 0 ? titles : titles.left(colon);
    a.remove(QLatin1Char('$'));
    first = orvReps_Values::ExcelColNum(a, INT_MAX);
    if (first != INT_MAX) {
      if (colon < 0) {
        last = first;
      } else {
        QString b = titles.mid(colon + 1);
        b.remove(QLatin1Char('$'));
        last = orvReps_Values::ExcelColNum(b, -1);
        if (last < 0 || last < first) first = INT_MAX;
      }
    }
    if (first < 0) first = 0;
    if (last > n) last = n;
  }
  // Groups and the header range nest: a group change inside the range closes the range,
  // changes the group and opens the range again.
  bool inHeader = false;
  int prev = 0;
  for (int i = 0; i < n; ++i) {
    const TMaskSubCol& col = page->GetItem(i);
    const int level = std::max(col.Level, 0);
    // The difference in level opens or closes column groups: going from level 0 to 2 opens two,
    // and going from 2 to 0 closes two.
    if (level != prev) {
      if (inHeader) text += QLatin1String("</table:table-header-columns>");
      for (int k = prev; k < level; ++k) text += QLatin1String("<table:table-column-group>");
      for (int k = level; k < prev; ++k) text += QLatin1String("</table:table-column-group>");
      if (inHeader) text += QLatin1String("<table:table-header-columns>");
    }
    if (i + 1 == first) {
      text += QLatin1String("<table:table-header-columns>");
      inHeader = true;
    }
    QStringList attrs;
    if (!col.Visible) attrs << QStringLiteral("table:visibility=\"collapse\"");
    if (col.Width >= 0)
      attrs << QLatin1String("table:style-name=\"rco") + QString::number(i) + QLatin1Char('"');
    text += QLatin1String("<table:table-column");
    if (!attrs.isEmpty()) text += QLatin1Char(' ') + attrs.join(QLatin1Char(' '));
    text += QLatin1String("/>");
    if (inHeader && i + 1 == last) {
      text += QLatin1String("</table:table-header-columns>");
      inHeader = false;
    }
    prev = level;
  }
  // Whatever is still open at the end is closed: the header range first, then the groups.
  if (inHeader) text += QLatin1String("</table:table-header-columns>");
  for (int k = 0; k < prev; ++k) text += QLatin1String("</table:table-column-group>");
}

}  // namespace orvReps_Styles
