/*
 * Builds the frame of an RTF document and its table rows. RtfHead opens the document group with
 * the code page, the colour and font tables and an optional caption, and RtfTail's single brace
 * closes it. RtfSectionSetup writes only the page and view settings that are set, and SameRtfPaper
 * tells when two page setups can share a section. WriteRtfRow walks a row's printed cells and
 * hands them to TRtfRowText. TRtfRowText gathers cell contents and cell definitions in two strings
 * and emits one RTF row per sub-row, filling gaps in the sub-columns with empty cells.
 */
#include "reports/output/rtf_document.h"

#include "reports/output/cell_writers.h"
#include "reports/output/output_state.h"
#include "reports/output/virtual_rows.h"

namespace orvReps_DocWriters {

QString RtfHead(TRepsOutput& out, const QString& title, bool dos) {
  QString h = QLatin1String("{\\rtf1\\ansi\\ansicpg") +
              (dos ? QLatin1String("866") : QLatin1String("1251")) + QLatin1Char(' ');
  // The table writers fill their text afresh.
  QString colors, fonts;
  out.RepColors.WriteRtfColorTable(colors);
  out.TextSizes.WriteRtfFontTable(fonts);
  h += colors + fonts;
  if (!title.isEmpty()) {
    QString t = title;
    orvReps_CellWriters::RtfEscape(t);
    // An empty title adds no \windowcaption group; any other title is escaped first.
    h += QLatin1String("{\\windowcaption ") + t + QLatin1Char('}');
  }
  return h;
}

QString RtfTail() { return QStringLiteral("}"); }

QString RtfSectionSetup(const TRtfSectionView& view, const TPaperListProp& p) {
  QString s;
  // Each word is written only when its value is set: a width from 1 up, and a height, zoom or view
  // kind above 0. The margin and header or footer helpers also write a value of 0.
  if (p.PaperWidth >= 1) s += QLatin1String("\\paperw") + QString::number(p.PaperWidth);
  if (p.PaperHeight > 0) s += QLatin1String("\\paperh") + QString::number(p.PaperHeight);
  if (view.Zoom > 0) s += QLatin1String("\\viewscale") + QString::number(view.Zoom);
  if (view.ViewKind > 0) s += QLatin1String("\\viewkind") + QString::number(view.ViewKind);
  if (view.BlackAndWhite) s += QLatin1String("\\prcolbl");
  if (view.MirrorMargins) s += QLatin1String("\\margmirror");
  if (p.Landscape) s += QLatin1String("\\lndscpsxn");
  orvReps_CellWriters::RtfHeaderFooter(s, QStringLiteral("header"), p.HeaderSpace, p.Header);
  orvReps_CellWriters::RtfHeaderFooter(s, QStringLiteral("footer"), p.FooterSpace, p.Footer);
  orvReps_CellWriters::RtfPageMargin(s, QLatin1Char('l'), p.MarginLeft);
  orvReps_CellWriters::RtfPageMargin(s, QLatin1Char('t'), p.MarginTop);
  orvReps_CellWriters::RtfPageMargin(s, QLatin1Char('r'), p.MarginRight);
  orvReps_CellWriters::RtfPageMargin(s, QLatin1Char('b'), p.MarginBottom);
  return s;
}

bool SameRtfPaper(const TPaperListProp& a, const TPaperListProp& b) {
  // Every paper field that RtfSectionSetup writes is compared here, header and footer text
  // included.
  return a.Landscape == b.Landscape && a.PaperWidth == b.PaperWidth &&
         a.PaperHeight == b.PaperHeight && a.HeaderSpace == b.HeaderSpace &&
         a.FooterSpace == b.FooterSpace && a.MarginLeft == b.MarginLeft &&
         a.MarginTop == b.MarginTop && a.MarginRight == b.MarginRight &&
         a.MarginBottom == b.MarginBottom && a.Header == b.Header && a.Footer == b.Footer;
}

}  // namespace orvReps_DocWriters

namespace orvReps_VirRows {

namespace {

// The right edge of sub-column col: the widths up to it.
int RightEdge(const TVirRow& row, int col, int rightSepWidth) {
  // A negative width counts as 0. Without MaskCols the edge is -rightSepWidth/2, which Edge leaves
  // out. Example: widths 1000 and 1500, col 1 and a separator of 20 give 2490.
  int edge = 0;
  for (int i = 0; row.MaskCols && i <= col && i < row.MaskCols->Count(); ++i)
    edge += qMax(0, row.MaskCols->GetItem(i).Width);
  return edge - rightSepWidth / 2;
}

// Builds one RTF table row in two parts added in step: contents_ gathers the cell groups and defs_
// the matching cell definitions. lastCol_ is the last sub-column covered so far, and -1 before the
// first cell.
class TRtfRowText {
 public:
  TRtfRowText(TVirRow& row, QString& text, TRepsOutput& out) : row_(row), text_(text), out_(out) {}

  void Cell(const TVirCell& c, const QString& merge) {
    // Sub-columns between the previous cell and this one get a filler cell first, so this cell's
    // definition lines up with the sub-columns it covers.
    Fill(c.FirstCol);
    const TCellProp& p = c.Props();
    contents_ += QLatin1Char('{');
    // HAlign 2 gives left and 4 right, and any other value is centred. VAlign below maps the same
    // way to top, bottom and centre.
    contents_ += p.HAlign == 2 ? QLatin1String("\\ql") : p.HAlign == 4 ? QLatin1String("\\qr")
                                                                       : QLatin1String("\\qc");
    orvReps_CellWriters::RtfMargins(contents_, p.Margins);
    if (p.Color != clNoColor && p.Color != -1) out_.RepColors.AddRtfColorRef(contents_, p.Color);
    // The cell's paragraph carries the font itself: the text stands right before \cell.
    const QString font = out_.TextSizes.FontNumberText(p.FontName);
    orvReps_CellWriters::RtfStyleWords(contents_, p.FontStyle);
    if (!font.isEmpty()) contents_ += QLatin1String("\\f") + font;
    if (p.FontSize > 0) contents_ += QLatin1String("\\fs") + QString::number(p.FontSize);
    contents_ += QLatin1Char(' ') + c.Text() + QLatin1String("\\cell}");
    // The merge word comes first in the cell's definition, ahead of rotation and alignment.
    defs_ += merge;
    if (p.Rotation == -90) defs_ += QLatin1String("\\cltxtbrl");
    if (p.Rotation == 90) defs_ += QLatin1String("\\cltxbtlr");
    defs_ += p.VAlign == 2   ? QLatin1String("\\clvertalt")
             : p.VAlign == 4 ? QLatin1String("\\clvertalb")
                             : QLatin1String("\\clvertalc");
    if (p.BgColor != clNoColor && p.BgColor != -1) {
      QString index;  // IndexText replaces its text
      out_.RepColors.IndexText(index, p.BgColor);
      defs_ += QLatin1String("\\clcbpat") + index;
    }
    out_.RepColors.WriteRtfCellBorders(defs_, p);
    // The right edge is the end of the cell's last sub-column, less half its right separator.
    Edge(c.LastCol, c.RightSepWidth);
    lastCol_ = c.LastCol;
  }

  // Completes the row up to the last sub-column and emits it.
  void Emit(bool more) {
    // An empty row writes nothing, not even a line break.
    if (contents_.isEmpty()) return;
    // With MaskCols the row is padded to its full sub-column count. Without it, lastCol_ + 1
    // leaves nothing to fill.
    Fill(row_.MaskCols ? row_.MaskCols->Count() : lastCol_ + 1);
    text_ += contents_ + QLatin1String("{\\trowd ") + defs_ + QLatin1String("\\row}");
    if (more) text_ += QLatin1String("\r\n");
    contents_.clear();
    defs_.clear();
    lastCol_ = -1;
  }

 private:
  // Sub-columns no printed cell covers stay as one empty cell, so the cells after them keep
  // their places.
  void Fill(int upTo) {
    // Example: lastCol_ -1 and upTo 2 give one empty cell over sub-columns 0 and 1, with its edge
    // at the end of sub-column 1. An upTo of 0 adds nothing.
    if (upTo - lastCol_ <= 1) return;
    contents_ += QLatin1String("{\\cell}");
    defs_ += QLatin1String("\\clvertalc");
    Edge(upTo - 1, 0);
    lastCol_ = upTo - 1;
  }
  void Edge(int col, int rightSepWidth) {
    const int edge = RightEdge(row_, col, rightSepWidth);
    // An edge of 0 or less writes no \cellx.
    if (edge > 0) defs_ += QLatin1String("\\cellx") + QString::number(edge) + QLatin1Char(' ');
  }

  TVirRow& row_;
  QString& text_;
  TRepsOutput& out_;
  QString contents_, defs_;
  int lastCol_ = -1;
};

}  // namespace

void WriteRtfRow(TVirRow& row, QString& text, TRepsOutput& out) {
  TRtfRowText rtf(row, text, out);
  // subRow is the highest FirstSubRow seen so far. A cell that starts on a higher sub-row closes
  // the row built so far, while any other cell joins the current row.
  int subRow = -1;
  bool first = true;
  for (const auto& cell : row.Cells()) {
    TVirCell& c = *cell;
    if (!c.Printed) continue;
    if (c.FirstSubRow > subRow && !first) rtf.Emit(true);
    first = false;
    subRow = qMax(subRow, c.FirstSubRow);
    QString merge;
    // A cell over more than one sub-row is merged vertically. It gets \clvmgf while its Piece is
    // below 1, and \clvmrg once an earlier row has written it.
    if (c.RowCount(row.SubRowCount) > 1)
      merge = c.Piece < 1 ? QStringLiteral("\\clvmgf") : QStringLiteral("\\clvmrg");
    rtf.Cell(c, merge);
    // Piece moves on by SubRowCount + 1 after each row, so the next row writes the cell as a
    // continuation.
    if (c.SpanRows > 0) c.Piece += row.SubRowCount + 1;
  }
  rtf.Emit(false);
}

}  // namespace orvReps_VirRows
