/*
 * Writes a flat ODS spreadsheet as XML text: the document head with namespaces, view settings and
 * styles, each sheet's table start and end, each row's start tag with its outline groups and
 * height style, and the tail. Sheet-level output goes through a TOdsSheetState (open outline
 * levels, header-row marking, a pending page break), while TRepsOutput collects per-sheet view
 * settings, page layouts and header and footer texts. OdsFinishSheet adds one entry per sheet, and
 * OdsTableOpen numbers the next sheet from that count, so each sheet must be finished before the
 * next one opens. OdsMarkHeaderRows rewrites a written block of rows so the title rows sit inside
 * header-rows elements, and AppendXmlLine encodes finished lines into the UTF-8 output buffer.
 */
#include "reports/output/ods_document.h"

#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"
#include "reports/output/document_writers.h"
#include "reports/output/output_state.h"
#include "reports/output/styles.h"

#include <QtCore/QStringEncoder>

#include <algorithm>

namespace orvReps_DocWriters {

namespace {

// Lines end in CR LF; AppendXmlLine keeps both characters, as well as tab, and replaces other
// control codes.
const QString kCrLf = QStringLiteral("\r\n");

// The prefixes of the document element and their namespaces, in the order they are written.
const char* const kNamespaces[][2] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"math", "http://www.w3.org/1998/Math/MathML"},
    {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    {"ooo", "http://openoffice.org/2004/office"},
    {"ooow", "http://openoffice.org/2004/writer"},
    {"oooc", "http://openoffice.org/2004/calc"},
    {"dom", "http://www.w3.org/2001/xml-events"},
    {"xforms", "http://www.w3.org/2002/xforms"},
    {"xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"rpt", "http://openoffice.org/2005/report"},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    {"xhtml", "http://www.w3.org/1999/xhtml"},
    {"grddl", "http://www.w3.org/2003/g/data-view#"},
    {"tableooo", "http://openoffice.org/2009/table"},
    {"drawooo", "http://openoffice.org/2010/draw"},
    {"calcext", "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"},
    {"loext", "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"},
    {"field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
    {"formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"},
    {"css3t", "http://www.w3.org/TR/css3-text/"},
};

// The value is inserted exactly as given, with no escaping, so callers pass text that is already
// valid XML.
QString ConfigItem(const char* name, const char* type, const QString& value) {
  return QLatin1String("<config:config-item config:name=\"") + QLatin1String(name) +
         QLatin1String("\" config:type=\"") + QLatin1String(type) + QLatin1String("\">") + value +
         QLatin1String("</config:config-item>");
}

QString Bool(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

const QString kHeaderRowsOpen = QStringLiteral("<table:table-header-rows>");
const QString kHeaderRowsClose = QStringLiteral("</table:table-header-rows>");

// The rows a row element's start tag stands for.
int RepeatedRows(QStringView tag) {
  static const QString attr = QStringLiteral("table:number-rows-repeated=\"");
  const qsizetype at = tag.indexOf(attr);
  if (at < 0) return 1;
  QStringView v = tag.mid(at + attr.size());
  const qsizetype quote = v.indexOf(QLatin1Char('"'));
  bool ok = false;
  // With no closing quote, the rest of the tag is parsed; it fails as a number, so the result
  // falls back to 1.
  const int n = (quote < 0 ? v : v.left(quote)).toInt(&ok);
  return ok && n > 0 ? n : 1;
}

// An absent header or footer still gets an empty style element. A present one gets a margin on the
// side that faces the body, converted from twips, with a negative space clamped to 0; for example,
// 1440 twips becomes 25.4 mm.
QString HeaderFooterStyle(const char* name, const char* side, bool present, qint32 space) {
  const QString n = QLatin1String(name);
  if (!present) return QLatin1String("<style:") + n + QLatin1String("-style/>");
  return QLatin1String("<style:") + n +
         QLatin1String(
             "-style><style:header-footer-properties fo:min-height=\"4.99mm\" "
             "fo:margin-left=\"0mm\" fo:margin-right=\"0mm\" fo:margin-") +
         QLatin1String(side) + QLatin1String("=\"") + OdsMM(qMax(0, space)) +
         QLatin1String("mm\"/></style:") + n + QLatin1String("-style>");
}

}  // namespace

// Control codes other than tab, CR and LF are not allowed in XML 1.0, so each one becomes '?'
// before the line is appended as UTF-8.
void AppendXmlLine(QByteArray& bytes, const QString& line) {
  // Every line of a sheet comes here: Qt's encoder straight into the growing buffer, which
  // doubles rather than growing by each line's exact need.
  const qsizetype start = bytes.size(), n = line.size();
  const char16_t* s = reinterpret_cast<const char16_t*>(line.constData());
  // The smallest code first, a reduction the compiler runs on whole vectors; only a line with
  // a control character (most often its own CR LF) is looked at closely.
  char16_t least = 0xFFFF;
  for (qsizetype i = 0; i < n; ++i) least = std::min(least, s[i]);
  bool bad = false;
  // Because the condition tests least, a line whose smallest code is a space or higher never
  // enters this loop; otherwise the loop stops at the first bad code.
  for (qsizetype i = 0; least < 0x20 && i < n && !bad; ++i) {
    const char16_t c = s[i];
    bad = c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n';
  }
  QString fixed;
  if (bad) {
    // Each bad code is replaced one for one, so the copy still has n units and the space computed
    // below is still enough.
    fixed = line;
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t c = s[i];
      if (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') fixed[i] = QLatin1Char('?');
    }
  }
  // Stateless: each call encodes its line on its own, with nothing carried over from the previous
  // line.
  QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  // This is the worst case for n UTF-16 units. The buffer is grown to it first and then cut back
  // to the bytes actually written.
  const qsizetype need = start + utf8.requiredSpace(n);
  // For example, with capacity 1000 and a need of 1010, 2000 bytes are reserved, so a long run of
  // short lines reallocates only now and then.
  if (bytes.capacity() < need) bytes.reserve(qMax(need, 2 * bytes.capacity()));
  bytes.resize(need);
  char* end =
      utf8.appendToBuffer(bytes.data() + start, bad ? QStringView(fixed) : QStringView(line));
  bytes.resize(end - bytes.data());
}

// 1440 twips make an inch and an inch is 25.4 mm, so 720 twips give 12.7.
QString OdsMM(double twips) { return orvReps_Lib::FloatToStrDot(twips * 25.4 / 1440.0); }

QString OdsHead(TRepsOutput& out, const TSheetView& view, int sheetCount, int viewKind,
                const TMaskSubCols* page) {
  QString h = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCrLf;
  h += QLatin1String("<office:document");
  for (const auto& ns : kNamespaces)
    h += QLatin1String(" xmlns:") + QLatin1String(ns[0]) + QLatin1String("=\"") +
         QLatin1String(ns[1]) + QLatin1Char('"');
  h += QLatin1String(
           " office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">") +
       kCrLf;
  // Sheet tabs follow the view's own setting when one is given; otherwise they are shown only when
  // there is more than one sheet. Page break preview is on only when viewKind is 1.
  const QString v =
      ConfigItem("HasSheetTabs", "boolean", Bool(view.TabsGiven ? view.ShowTabs : sheetCount > 1)) +
      kCrLf + ConfigItem("HasColumnRowHeaders", "boolean", Bool(view.ShowHeadings)) + kCrLf +
      ConfigItem("ShowPageBreakPreview", "boolean", Bool(viewKind == 1));
  h += QLatin1String(
           "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
           "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
           "<config:config-item-map-named config:name=\"Tables\">") +
       kCrLf;
  // Only the sheets already passed to OdsFinishSheet appear in these view settings.
  for (const QString& s : out.OdsSheetSettings) h += s;
  h += QLatin1String("</config:config-item-map-named>") + kCrLf + v + kCrLf +
       QLatin1String(
           "</config:config-item-map-entry></config:config-item-map-indexed>"
           "</config:config-item-set></office:settings>") +
       kCrLf;
  QString styles;
  orvReps_Styles::WriteStyleSheet(out.Styles, styles, out, rtFlatODS, page, &out.TextStyles,
                                  &out.DataStyles);
  h += styles + kCrLf;
  h += QLatin1String("<office:body><office:spreadsheet>") + kCrLf;
  return h;
}

QString OdsTail() {
  return QStringLiteral("</office:spreadsheet></office:body></office:document>");
}

// tableTag is trimmed and placed inside the calculation-settings element, so it must hold
// attribute text only.
QString OdsTableOpen(TRepsOutput& out, TOdsSheetState& sheet, const QString& tableTag,
                     const QString& name, const TMaskSubCols* page) {
  QString t = QLatin1String("<table:calculation-settings table:automatic-find-labels=\"false\" ") +
              tableTag.trimmed() + QLatin1String("/>") + kCrLf;
  sheet.CurSheetName = name;
  // Sheet names may come from data: they must not break the attribute.
  orvReps_CellWriters::XmlAttrEscape(sheet.CurSheetName);
  // The number is the count of finished sheets plus one. It names the table style ta<n>, which
  // OdsFinishSheet later defines with its page layout.
  sheet.SheetNumber = out.OdsSheetSettings.size() + 1;
  sheet.OutlineLevel = 0;
  sheet.TableOpen = true;
  t += QLatin1String("<table:table table:name=\"") + sheet.CurSheetName +
       QLatin1String("\" table:style-name=\"ta") + QString::number(sheet.SheetNumber) +
       QLatin1String("\">") + kCrLf;
  orvReps_Styles::OdsColumnList(t, out, page);
  return t;
}

QString OdsTableClose(TOdsSheetState& sheet) {
  QString t;
  // Header rows still open end inside the row groups they began in.
  if (sheet.Titles.Open) t += kHeaderRowsClose;
  sheet.Titles = TOdsTitleRows();
  // OdsRowStart opens one row group per outline level, so one group is closed here for each level
  // still open.
  for (int i = 0; i < sheet.OutlineLevel; ++i)
    t += QLatin1String("</table:table-row-group>") + kCrLf;
  sheet.OutlineLevel = 0;
  sheet.TableOpen = false;
  return t + QLatin1String("</table:table>");
}

// Queues the sheet's view settings, under its escaped name, together with its page layout and its
// header and footer texts. Frozen panes use split mode 2; for example, FreezeCols 2 sets both the
// split position and PositionRight to 2.
void OdsFinishSheet(TRepsOutput& out, const TOdsSheetState& sheet, const TOdsSheetSetup& setup) {
  const TSheetView& view = setup.View;
  QStringList s{ConfigItem("ShowGrid", "boolean", Bool(view.ShowGrid))};
  if (view.Zoom > 0) s << ConfigItem("ZoomValue", "int", QString::number(view.Zoom));
  if (setup.FreezeCols > 0) {
    const QString n = QString::number(setup.FreezeCols);
    s << ConfigItem("HorizontalSplitMode", "short", QStringLiteral("2"))
      << ConfigItem("HorizontalSplitPosition", "int", n) << ConfigItem("PositionRight", "int", n);
  }
  if (setup.FreezeRows > 0) {
    const QString n = QString::number(setup.FreezeRows);
    s << ConfigItem("VerticalSplitMode", "short", QStringLiteral("2"))
      << ConfigItem("VerticalSplitPosition", "int", n) << ConfigItem("PositionBottom", "int", n);
  }
  out.OdsSheetSettings << QLatin1String("<config:config-item-map-entry config:name=\"") +
                              sheet.CurSheetName + QLatin1String("\">") + kCrLf + s.join(kCrLf) +
                              kCrLf + QLatin1String("</config:config-item-map-entry>") + kCrLf;
  const TPaperListProp& p = setup.Paper;
  QStringList l;
  // A PrintScale below 1 means fit to pages, and only a positive width or height count is written;
  // otherwise the scale is written as a percentage, so 80 becomes scale-to="80%".
  if (view.PrintScale < 1) {
    if (view.FitWidth > 0) l << QStringLiteral("loext:scale-to-X=\"%1\"").arg(view.FitWidth);
    if (view.FitHeight > 0) l << QStringLiteral("loext:scale-to-Y=\"%1\"").arg(view.FitHeight);
  } else {
    // A percentage: a bare number is no scale to a reader.
    l << QStringLiteral("style:scale-to=\"%1%\"").arg(view.PrintScale);
  }
  const struct {
    const char* name;
    qint32 value;
  } margins[] = {{"fo:margin-top", p.MarginTop},
                 {"fo:margin-bottom", p.MarginBottom},
                 {"fo:margin-left", p.MarginLeft},
                 {"fo:margin-right", p.MarginRight}};
  // A negative margin is left out, so the reader uses its default; a margin of 0 is written as
  // 0mm.
  for (const auto& m : margins)
    if (m.value >= 0)
      l << QLatin1String(m.name) + QLatin1String("=\"") + OdsMM(m.value) + QLatin1String("mm\"");
  if (p.Landscape) l << QStringLiteral("style:print-orientation=\"landscape\"");
  if (p.PaperWidth > 0)
    l << QLatin1String("fo:page-width=\"") + OdsMM(p.PaperWidth) + QLatin1String("mm\"");
  if (p.PaperHeight > 0)
    l << QLatin1String("fo:page-height=\"") + OdsMM(p.PaperHeight) + QLatin1String("mm\"");
  // One header and one footer text are added per sheet, even when empty, so they stay in step with
  // the page layouts.
  out.OdsHeaderTexts << p.Header;
  out.OdsFooterTexts << p.Footer;
  // Every sheet's table style and page layout are defined, a sheet without page setup
  // included: the table refers to them, and a reader fills an undefined layout with its own
  // header, footer and margins.
  const QString n = QString::number(sheet.SheetNumber);
  // The page layout attributes are joined with CR LF inside the start tag, where XML accepts any
  // whitespace between attributes.
  out.OdsPageLayouts << QLatin1String("<style:style style:name=\"ta") + n +
                            QLatin1String("\" style:family=\"table\" style:master-page-name=\"mp") +
                            n +
                            QLatin1String("\"></style:style><style:page-layout style:name=\"pm") +
                            n + QLatin1String("\">") + kCrLf +
                            QLatin1String("<style:page-layout-properties") +
                            (l.isEmpty() ? QString() : QLatin1Char(' ') + l.join(kCrLf)) +
                            QLatin1String("/>") + kCrLf +
                            HeaderFooterStyle("header", "bottom", !p.Header.isEmpty(),
                                              p.HeaderSpace) +
                            HeaderFooterStyle("footer", "top", !p.Footer.isEmpty(), p.FooterSpace) +
                            QLatin1String("</style:page-layout>") + kCrLf;
}

// The start tag is complete but the row element is not closed; the caller writes the cells and the
// end tag.
void OdsRowStart(QString& text, TRepsOutput& out, TOdsSheetState& sheet, int level, bool hidden,
                 int line) {
  using orvReps_CharCopy::Lit;
  // Every sheet line starts here: its pieces are copied, not made as strings.
  level = qMax(0, level);
  // Moves between outline levels one step at a time; a negative level counts as 0. For example,
  // going from level 1 to level 3 opens two groups, and going back to 1 closes two.
  for (; sheet.OutlineLevel < level; ++sheet.OutlineLevel)
    orvReps_CharCopy::AppendChars(text, Lit(u"<table:table-row-group>\r\n"));
  for (; sheet.OutlineLevel > level; --sheet.OutlineLevel)
    orvReps_CharCopy::AppendChars(text, Lit(u"</table:table-row-group>\r\n"));
  QStringView style = Lit(u"RD");
  // A pending page break applies only to this row and is then cleared.
  if (sheet.PageBreakPending) {
    style = Lit(u"rowPageBreak");
    sheet.PageBreakPending = false;
  }
  QString sized;
  // A negative height, or no height callback, keeps the plain style. Otherwise a style is named
  // after the height; for example, RD at 4.5 mm becomes RD_h4_5, which is defined once in
  // out.Styles on first use.
  const double mm = sheet.RowHeight ? sheet.RowHeight(line) : -1;
  if (mm >= 0) {
    sized = style.toString() + QLatin1String("_h") +
            orvReps_Lib::FloatToStrDot(mm).replace(QLatin1Char('.'), QLatin1Char('_'));
    if (out.Styles.IndexOfName(sized) < 0) {
      QString def;
      // Whether the sized style carries a page break is read from its name prefix.
      orvReps_Styles::OdsRowStyle(def, sized, mm, sized.startsWith(QLatin1String("rowPageBreak")));
      out.Styles.AddStyle(sized, def, false);
    }
    style = sized;
  }
  orvReps_CharCopy::AppendPieces(
      text,
      {Lit(u"<table:table-row"), hidden ? Lit(u" table:visibility=\"collapse\"") : QStringView(),
       Lit(u" table:style-name=\""), style, Lit(u"\">")});
}

// Rewrites a written block of rows so the rows from the title start to the title end sit inside
// table-header-rows. firstRow is the sheet row of the block's first row, and rows are counted with
// their repeat counts.
void OdsMarkHeaderRows(TOdsTitleRows& t, QString& text, int firstRow, bool atStart, bool atEnd,
                       bool pastEnd) {
  // A start row the sheet has passed can no longer be marked.
  if (t.StartRow > 0 && t.StartRow < firstRow && !t.Open && !t.Suspended) t.StartRow = 0;
  // A start area counts only while it differs from 11, the value written back once the header rows
  // have opened.
  const bool areaStart = atStart && t.StartArea != 11;
  // If nothing is open, suspended or waiting to start, the text is returned unchanged.
  if (!t.Open && !t.Suspended && !areaStart && t.StartRow == 0) return;
  QString out;
  out.reserve(text.size() + 2 * kHeaderRowsClose.size());
  // Closes the header rows if they are open and clears the end markers, so the end cannot fire
  // twice.
  auto end = [&t, &out] {
    if (t.Open) out += kHeaderRowsClose;
    t.Open = t.Suspended = false;
    t.EndArea = 11;
    t.EndRow = 0;
  };
  if (pastEnd && (t.Open || t.Suspended)) end();
  static const QString rowEnd = QStringLiteral("</table:table-row>");
  const QStringView all(text);
  int row = firstRow;
  qsizetype i = 0;
  for (;;) {
    // Any other tag is copied up to and including its '<', and the scan goes on from there, so the
    // rest of that tag is copied along with the following text.
    const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
    if (lt < 0) break;
    const QStringView rest = all.mid(lt);
    const bool group =
        rest.startsWith(u"<table:table-row-group") || rest.startsWith(u"</table:table-row-group");
    // 16 is the length of "<table:table-row". The next character must end the element name, so
    // longer element names are not counted as rows.
    const bool element = !group && rest.startsWith(u"<table:table-row") && rest.size() > 16 &&
                         (rest[16] == QLatin1Char(' ') || rest[16] == QLatin1Char('>') ||
                          rest[16] == QLatin1Char('/'));
    if (!group && !element) {
      out += all.mid(i, lt + 1 - i);
      i = lt + 1;
      continue;
    }
    const qsizetype gt = text.indexOf(QLatin1Char('>'), lt);
    if (gt < 0) break;
    out += all.mid(i, lt - i);
    // The header-rows element cannot cross a row-group boundary and still nest correctly, so it is
    // closed here and marked suspended; the next row reopens it.
    if (group) {
      if (t.Open) {
        out += kHeaderRowsClose;
        t.Open = false;
        t.Suspended = true;
      }
      out += all.mid(lt, gt + 1 - lt);
      i = gt + 1;
      continue;
    }
    const int n = RepeatedRows(all.mid(lt, gt - lt));
    // The header opens before a row element whose range holds the start row. For example, row 5
    // repeated 3 times covers rows 5 to 7, so a StartRow of 6 opens before it.
    if (t.Suspended || (!t.Open && (areaStart || (t.StartRow >= row && t.StartRow < row + n)))) {
      out += kHeaderRowsOpen;
      t.Open = true;
      t.Suspended = false;
      t.StartArea = 11;
      t.StartRow = 0;
    }
    qsizetype stop = gt + 1;
    // A self-closing row ends at its '>'. Any other row is copied through its end tag, or to the
    // end of the text if it has none.
    if (text[gt - 1] != QLatin1Char('/')) {
      const qsizetype e = text.indexOf(rowEnd, gt);
      stop = e < 0 ? text.size() : e + rowEnd.size();
    }
    out += all.mid(lt, stop - lt);
    i = stop;
    // The end is checked after the row is copied, so the end row stays inside the header rows.
    if (t.Open && t.EndRow >= row && t.EndRow < row + n) end();
    row += n;
  }
  out += all.mid(i);
  // At the end of a block with a pending end area, open or suspended header rows are closed.
  if (atEnd && t.EndArea != 11 && (t.Open || t.Suspended)) end();
  text = out;
}

}  // namespace orvReps_DocWriters
