/*
 * Writes report rows as spreadsheet rows, either as Excel-flavoured HTML or as flat ODS XML, and
 * adds the page styles of Excel HTML. WriteSheetRow works in sheet lines. It gives each printed
 * cell a first and a last line, splits marked texts at <BR> into pieces that need extra lines,
 * pushes later cells down and stretches neighbours to fit, and places the pieces by vertical
 * alignment. It then writes the row line by line, picking cells left to right and adding column
 * and row spans. Row-span cells keep their progress in Piece, which each written row advances.
 * AddHtmlPageStyles adds the table, page and default cell rules, once for each distinct text.
 */
#include "reports/output/sheet_html_writer.h"

#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"
#include "reports/model/columns.h"
#include "reports/output/html_document.h"
#include "reports/output/ods_document.h"
#include "reports/output/output_state.h"
#include "reports/output/styles.h"
#include "reports/output/virtual_rows.h"

#include "platform/rtl/datetime.h"

#include <QtCore/QVarLengthArray>

#include <climits>
#include <cmath>

namespace {

using orvReps_DocWriters::NothingSinceBreak;
using orvReps_DocWriters::ResetSheetSettings;

void RowBreak(TDocRun& run, int level, bool) {
  if (NothingSinceBreak(run)) return;
  // The break row is the current row count of page state 0 plus the group's BreakOffset. It is
  // collected in RowBreaksXml, not written into the text.
  const qint32 at = run.Pages->State(0).RowCount + run.Part->Groups->GetItem(level).BreakOffset;
  run.RowBreaksXml += QStringLiteral("<x:RowBreak><x:Row>%1</x:Row></x:RowBreak>").arg(at);
  run.Pages->LastOutKind = okPageBreak;
}

void SheetBreak(TDocRun& run, int level, bool) {
  if (NothingSinceBreak(run)) return;
  // The finished sheet goes to WriteSheetFile, and the next sheet starts with reset settings.
  run.Pages->WriteSheetFile(level);
  ResetSheetSettings(run);
}

}  // namespace

void THExcelWriter::WriteRow(TVirRow& row, QString& text) const {
  // Passing no ODS state makes WriteSheetRow write Excel HTML.
  orvReps_VirRows::WriteSheetRow(row, text, nullptr);
}

namespace orvReps_VirRows {

// Whole numbers of at most 15 digits, sign aside, are written as integers.
constexpr qint64 kWholeDigits = 1000000000000000;

// The flat-ODS value of a cell that shows its column's value or total, typed; none for a
// cell without a column or one that shows a caption.
void SetOdsValue(orvReps_CellWriters::TOdsValue& value, const TVirCell& c) {
  // Type 0 means no typed value, and every early return leaves it so.
  value.Type = 0;
  if (!c.Column) return;
  // The cell must show the column's own Text or TotalText string, which is compared by address,
  // not by content.
  const bool total = c.TextRef == &c.Column->TotalText;
  if (!total && c.TextRef != &c.Column->Text) return;
  const Variant& v = total ? c.Column->TotalValue : c.Column->Value;
  if (v.IsEmpty() || v.IsNull()) return;
  // Types 3 and 6 give a numeric value, 5 a boolean and 11 a date. Any other type keeps Type 0.
  switch (c.Column->ValueType) {
    case 3:
    case 6:
      value.Type = 6;
      // Whole numbers below 10^15 show all their digits in the shortest form: no float text.
      if ((v.VType() == varInteger || v.VType() == varInt64) && v.RawInt64() < kWholeDigits &&
          v.RawInt64() > -kWholeDigits)
        orvReps_CharCopy::SetIntegerText(value.Text, v.RawInt64());
      else
        value.Text = orvReps_Lib::FloatToStrDot(v.ToDouble());
      break;
    case 5:
      value.Type = 5;
      // Any non-zero number is true.
      value.Text = v.ToDouble() != 0 ? QStringLiteral("true") : QStringLiteral("false");
      break;
    case 11: {
      const double d = v.ToDouble();
      value.Type = 11;
      value.Text = FormatDateTime(QStringLiteral("yyyy\"-\"mm\"-\"dd"), d);
      // A whole day number gives only the date, and a value with a fraction also gets T with
      // hours, minutes and seconds.
      if (d != std::floor(d)) value.Text += FormatDateTime(QStringLiteral("\"T\"hh:nn:ss"), d);
      break;
    }
    default: break;
  }
}

namespace {

// A row-span cell below the first row of its span: the cell above covers it.
bool Covered(const TVirCell& c) { return c.SpanRows > 0 && c.Piece >= 1; }

// The cells of one row: a row rarely has more than a few dozen.
using TRowCells = QVarLengthArray<TVirCell*, 32>;

void WriteCoveredLines(TVirRow& row, QString& text, TOdsSheetState* ods,
                       const TRowCells& spanning) {
  // The row gets at least one line, or MinLines when that is more. In ODS each line holds one
  // covered cell, repeated over the columns up to the widest span; in HTML a line only opens a
  // row. Example: spans ending at sub-column 3 give 4 columns.
  int cols = 0;
  for (const TVirCell* c : spanning) cols = qMax(cols, c->LastCol + 1);
  const int lines = qMax(1, int(row.MinLines));
  for (int l = 0; l < lines; ++l) {
    if (ods) {
      if (l > 0) text += QLatin1String("\r\n");
      orvReps_DocWriters::OdsRowStart(text, *row.Out, *ods, row.Outline.Level, row.Outline.Hidden,
                                      l);
      text += QLatin1String("<table:covered-table-cell");
      if (cols > 1)
        text += QLatin1String(" table:number-columns-repeated=\"") + QString::number(cols) +
                QLatin1Char('"');
      text += QLatin1String("/></table:table-row>");
    } else {
      RowOpener(text, row.Outline);
    }
  }
  row.LastLine = qint16(lines - 1);
  // Every spanning cell's Piece grows by the lines written, as it does after a full row.
  for (TVirCell* c : spanning) c->Piece += lines;
}

}  // namespace

void WriteSheetRow(TVirRow& row, QString& text, TOdsSheetState* ods) {
  TRowCells printed, spanning;
  for (const auto& c : row.Cells()) {
    if (!c->Printed) continue;
    if (c->SpanRows > 0) spanning.push_back(c.get());
    if (!Covered(*c)) printed.push_back(c.get());
  }
  // A LastLine of -1 marks a row that has no printed cell of its own.
  row.LastLine = printed.empty() ? -1 : 0;
  if (printed.empty()) {
    // Every cell lies under a span from above: the row's lines are still there, empty.
    if (!spanning.empty()) WriteCoveredLines(row, text, ods, spanning);
    return;
  }
  for (TVirCell* c : printed) {
    // A cell starts on the line of its first sub-row. A span cell reaches line SubRowCount, and
    // the others end RowCount - 1 lines below their start.
    c->FirstLine = c->FirstSubRow;
    c->LastLine = c->SpanRows > 0 ? c->FirstLine + (row.SubRowCount - c->FirstSubRow)
                                  : c->FirstLine + c->RowCount(row.SubRowCount) - 1;
    // These are reset for every cell, so a cell that does not split keeps empty Lines and a Height
    // of 0.
    c->Lines.clear();
    c->SheetMultiLine = false;
    c->Height = 0;
    const TCellProp& p = c->Props();
    // A span cell stays whole: it covers the sheet lines of all its rows.
    if ((!c->SplitLines && p.SplitMode < 2) || c->SpanRows > 0) continue;
    // A SplitLimit of INT_MAX is passed as 0.
    orvReps_Values::SplitToStrings(&c->Lines, c->Text(), QStringLiteral("<BR>"), row.RepType,
                                   p.SplitLimit == INT_MAX ? 0 : p.SplitLimit);
    c->SheetMultiLine = c->Lines.size() > 1;
    // Height is the number of extra lines the pieces need, so three pieces give 2.
    c->Height = qMax(0, int(c->Lines.size()) - 1);
  }
  // Cells that need more lines push the later ones down and stretch the ones beside them.
  for (TVirCell* c : printed) {
    const int d = c->Height - (c->LastLine - c->FirstLine);
    if (d <= 0) continue;
    const int at = c->LastLine;
    for (TVirCell* o : printed) {
      if (o->FirstLine > at) o->FirstLine += d;
      if (o->LastLine >= at) o->LastLine += d;
    }
  }
  int last = -1;
  for (TVirCell* c : printed) last = qMax(last, c->LastLine);
  // Lines the row takes on another page reach this page too: the cells of the last line
  // stretch down to them.
  if (!spanning.empty() && last < row.MinLines - 1) {
    for (TVirCell* c : printed)
      if (c->LastLine == last) c->LastLine = row.MinLines - 1;
    last = row.MinLines - 1;
  }
  for (TVirCell* c : printed) {
    // TopPad is the number of blank lines above the pieces. VAlign 2 puts none, 3 half of the
    // spare lines rounded down, and any other value all of them. Example: room 4 and Height 1 give
    // 0, 1 or 3.
    const int room = c->LastLine - c->FirstLine;
    switch (c->Props().VAlign) {
      case 2: c->TopPad = 0; break;
      case 3: c->TopPad = qMax(0, (room - c->Height) / 2); break;
      default: c->TopPad = qMax(0, room - c->Height);
    }
    last = qMax(last, c->LastLine);
  }
  row.LastLine = qint16(last);
  orvReps_CellWriters::TOdsValue value;
  // Each sheet line opens its own row, and in ODS every line after the first is preceded by CRLF.
  for (int l = 0; l <= last; ++l) {
    if (ods) {
      if (l > 0) text += QLatin1String("\r\n");
      orvReps_DocWriters::OdsRowStart(text, *row.Out, *ods, row.Outline.Level, row.Outline.Hidden,
                                        l);
    } else {
      orvReps_VirRows::RowOpener(text, row.Outline);
    }
    int pos = 0;
    for (;;) {
      // Collection order on single-sub-row rows, sub-column order otherwise.
      TVirCell* pick = nullptr;
      // pos is the first sub-column not yet filled on this line. A cell is due on its first line
      // and, when it is split, on each line that shows one of its later pieces.
      for (TVirCell* c : printed) {
        if (c->FirstCol < pos) continue;
        const bool whole = l == c->FirstLine;
        const bool piece = !c->Lines.isEmpty() && l > c->FirstLine + c->TopPad &&
                           l <= c->FirstLine + c->TopPad + c->Height;
        if (!whole && !piece) continue;
        if (!pick || (!row.SingleSubRow && c->FirstCol < pick->FirstCol)) pick = c;
        if (row.SingleSubRow) break;
      }
      if (!pick) break;
      // skipped counts the sub-columns before the cell that no cell fills on this line. Only
      // OdsCell receives it.
      const int skipped = pick->FirstCol - pos;
      pos = pick->LastCol + 1;
      QString attrs;
      const int n = pick->LastCol - pick->FirstCol;
      // Example: FirstCol 2 and LastCol 4 give n = 2 and a span of 3 columns, unless NoColSpan is
      // set.
      if (n >= 1 && !row.NoColSpan)
        attrs = ods ? QStringLiteral("table:number-columns-spanned=\"%1\"").arg(n + 1)
                    : QLatin1String("ColSpan=") + QString::number(n + 1);
      const bool split = !pick->Lines.isEmpty();
      int span;
      if (pick->SpanRows > 0)
        span = pick->SpanRows;
      else if (!split || pick->Height == 0)
        span = l == pick->FirstLine ? pick->LastLine - pick->FirstLine + 1 : 1;
      else if (l == pick->FirstLine)
        span = pick->TopPad + 1;
      else if (l < pick->FirstLine + pick->TopPad + pick->Height)
        span = 1;
      else
        span = pick->LastLine - l + 1;
      if (span > 1) {
        if (!attrs.isEmpty()) attrs += QLatin1Char(' ');
        attrs += ods ? QStringLiteral("table:number-rows-spanned=\"%1\"").arg(span)
                     : QLatin1String("RowSpan=") + QString::number(span);
      }
      const TCellProp& p = pick->Props();
      if (ods) {
        const bool split = !pick->Lines.isEmpty();
        // index is 0 on the first line and the piece number after that. A line outside the pieces
        // gets an empty text.
        const int index = l == pick->FirstLine ? 0 : l - pick->FirstLine - pick->TopPad;
        QString piece = !split ? pick->Text()
                        : index >= 0 && index < pick->Lines.size() ? pick->Lines.at(index)
                                                                   : QString();
        // A piece of a split text is no longer the column's value.
        if (!split || pick->Lines.size() == 1)
          SetOdsValue(value, *pick);
        else
          value.Type = 0;
        orvReps_CellWriters::OdsCell(*row.Out, text, piece, attrs,
                                     n >= 1 && !row.NoColSpan ? n : 0, p, *row.Styles,
                                     qMax(0, skipped), value);
        continue;
      }
      // An Excel HTML cell carries its formula, attribute-escaped, as x:fmla.
      if (!p.Formula.isEmpty()) {
        if (!attrs.isEmpty()) attrs += QLatin1Char(' ');
        QString formula = p.Formula;
        orvReps_CellWriters::XmlAttrEscape(formula);
        attrs += QLatin1String("x:fmla=\"") + formula + QLatin1Char('"');
      }
      if (!split) {
        orvReps_CellWriters::HtmlExcelCell(text, pick->Text(), attrs, p, *row.Styles);
        continue;
      }
      const int index = l == pick->FirstLine ? 0 : l - pick->FirstLine - pick->TopPad;
      const QString piece =
          index >= 0 && index < pick->Lines.size() ? pick->Lines.at(index) : QString();
      orvReps_CellWriters::HtmlExcelCell(text, piece, attrs, p, *row.Styles);
    }
    if (ods) orvReps_CharCopy::AppendChars(text, orvReps_CharCopy::Lit(u"</table:table-row>"));
  }
  // Spanning cells advance Piece by the lines written, so later rows find them covered.
  for (TVirCell* c : spanning) c->Piece += last + 1;
}

}  // namespace orvReps_VirRows

QString THExcelWriter::TableOpen(const QString& tableTag, const TMaskSubCols* page) const {
  QString t = THtmlWriter::TableOpen(tableTag, page);
  // With a page of sub-columns, the column definitions follow the table opening on a new line.
  if (page) t += QLatin1String("\r\n") + orvReps_DocWriters::HExcelColumns(*page);
  return t;
}

TBreakProc THExcelWriter::BreakProc(qint32 kind, bool) const {
  if (kind == 3) return orvReps_DocWriters::FileBreak;
  return kind == 2 ? SheetBreak : RowBreak;
}

namespace orvReps_CellWriters {

void HtmlExcelCell(QString& out, const QString& text, const QString& attrs, const TCellProp& props,
                   TRepStyles& styles) {
  CellOpen(out, attrs, props, styles);
  out += text;
}

}  // namespace orvReps_CellWriters

namespace {

// A page header or footer inside a quoted style value: a quote would end the value and a
// tag the style block; both become escapes, the author's codes (& and \) stay.
QString HeaderFooterValue(const QString& text) {
  QString r;
  r.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    // Example: '"' becomes "\22 " and '<' becomes "\3C ". The hex is upper case, and a blank ends
    // each escape.
    if (u < 32 || u == u'"' || u == u'<' || u == u'>')
      r += QLatin1Char('\\') + QString::number(u, 16).toUpper() + QLatin1Char(' ');
    else
      r += ch;
  }
  return r;
}

}  // namespace

namespace orvReps_Styles {

void AddHtmlPageStyles(TRepsOutput& out) {
  // Every head of a run comes here (one per sheet file): a rule the list already holds with
  // the same text is not added again, so later style blocks do not repeat it.
  auto addOnce = [&out](const QString& name, const QString& definition, bool isClass) {
    // Rules are compared on name and text together, so a rule with a known name but new text is
    // added again.
    for (int i = 0; i < out.Styles.Count(); ++i) {
      const TRepStyle& style = out.Styles.GetItem(i);
      if (style.Name == name && style.Definition == definition) return;
    }
    out.Styles.AddStyle(name, definition, isClass);
  };
  addOnce(
      QStringLiteral("table"),
      QStringLiteral(
          "mso-displayed-decimal-separator:\"\\,\";mso-displayed-thousand-separator:\" \";"),
      false);
  const TPaperListProp& pp = out.Paper;
  // 1440 twips make one inch.
  auto inches = [](double twips) { return orvReps_Lib::FloatToStrDot(twips / 1440.0); };
  QString d;
  // Margins go in only when all four are set, in CSS order: top, right, bottom, left.
  if (pp.MarginLeft >= 0 && pp.MarginTop >= 0 && pp.MarginRight >= 0 && pp.MarginBottom >= 0) {
    d += QLatin1String("margin:") + inches(pp.MarginTop) + QLatin1String("in ") +
         inches(pp.MarginRight) + QLatin1String("in ") + inches(pp.MarginBottom) +
         QLatin1String("in ") + inches(pp.MarginLeft) + QLatin1String("in;");
  }
  if (!pp.Header.isEmpty())
    d += QLatin1String("mso-header-data:\"") + HeaderFooterValue(pp.Header) +
         QLatin1String("\";");
  if (!pp.Footer.isEmpty())
    d += QLatin1String("mso-footer-data:\"") + HeaderFooterValue(pp.Footer) +
         QLatin1String("\";");
  if (pp.HeaderSpace >= 0)
    d += QLatin1String("mso-header-margin:") + inches(pp.HeaderSpace) + QLatin1String("in;");
  if (pp.FooterSpace >= 0)
    d += QLatin1String("mso-footer-margin:") + inches(pp.FooterSpace) + QLatin1String("in;");
  if (pp.Landscape) d += QLatin1String("mso-page-orientation:landscape;");
  // @page is added only when some page setting was written.
  if (!d.isEmpty()) addOnce(QStringLiteral("@page"), d, false);
  // The default font size is halved for points, so 20 gives 10pt.
  addOnce(QStringLiteral("style0"),
          QStringLiteral("mso-number-format:General;text-align:general;vertical-align:top;"
                         "white-space:nowrap;mso-rotate:0;mso-background-source:auto;"
                         "mso-pattern:auto;color:windowtext;font-size:") +
              orvReps_Lib::FloatToStrDot(out.DefFontSize * 0.5) +
              QStringLiteral("pt;font-weight:400;font-style:normal;text-decoration:none;"
                             "font-family:\"") +
              orvReps_CellWriters::CssFontName(out.DefFontName) +
              QStringLiteral("\";mso-generic-font-family:auto;mso-font-charset:204;border:none;"
                             "mso-protection:locked visible;mso-style-name:Обычный;"
                             "mso-style-id:0;"),
          true);
}

}  // namespace orvReps_Styles
