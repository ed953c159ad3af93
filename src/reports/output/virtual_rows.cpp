/*
 * Builds virtual rows and hands them to the output type's writer. AddCell copies a spec into a new
 * cell and raises the row's sub-row count. For documents that write lines it also sets the
 * separators, the content width taken from the mask sub-columns, and the rendered overline and
 * underline. Prepare runs after the cells are added and before Write: it expands the rule patterns
 * into full-width lines and sets the flags the text writer reads. RowOpener writes an HTML row's
 * opening tag.
 */
#include "reports/output/virtual_rows.h"

#include "reports/lang/routines.h"
#include "reports/output/char_copy.h"
#include "reports/output/format_writer.h"

namespace {

// Lets Text() return a reference when a cell has no text pointer.
const QString& EmptyText() {
  static const QString empty;
  return empty;
}

// A null mask, or a range outside the mask, adds up to 0.
int SubColsWidth(const TMaskSubCols* mask, int from, int to) {
  int w = 0;
  if (!mask) return 0;
  for (int i = qMax(0, from); i <= to && i < mask->Count(); ++i) w += mask->GetItem(i).Width;
  return w;
}

}  // namespace

const QString& TVirCell::Text() const { return TextRef ? *TextRef : EmptyText(); }

// A span takes precedence over the kind. Kind 3 reaches the last sub-row: with subRowCount 3 and
// FirstSubRow 1 it covers 3 rows.
int TVirCell::RowCount(int subRowCount) const {
  if (SpanRows > 0) return SpanRows;
  if (Kind == 2) return LastSubRow - FirstSubRow + 1;
  if (Kind == 3) return subRowCount - FirstSubRow + 1;
  return 1;
}

namespace orvReps_VirRows {

QString RenderCellRule(const QString& pattern, const QString& leftSep, int width,
                       const QString& rightSep) {
  // A "|" pattern fills only the content width and keeps the separators, using a space when the
  // pattern is just "|"; any other pattern covers the separators too, e.g. 1 + 4 + 1 = 6
  // characters.
  if (pattern.startsWith(QLatin1Char('|'))) {
    const QString fill = pattern.size() > 1 ? pattern.mid(1) : QStringLiteral(" ");
    return leftSep + orvReps_Lib::FillStr(fill, width) + rightSep;
  }
  return orvReps_Lib::FillStr(pattern, int(leftSep.size()) + width + int(rightSep.size()));
}

void RowOpener(QString& out, const TRowOutline& outline) {
  // Every body row comes here, nearly always with neither hiding nor a level.
  if (!outline.Hidden && outline.Level <= 0) {
    orvReps_CharCopy::AppendChars(out, orvReps_CharCopy::Lit(u"<tr>"));
    return;
  }
  // A hidden row opens the style attribute with display:none; an outline level is added inside the
  // same attribute, and the quote is closed only if the attribute was opened.
  bool styled = false;
  if (outline.Hidden) {
    out += QLatin1String("<tr style='display:none;");
    styled = true;
  } else {
    out += QLatin1String("<tr");
  }
  if (outline.Level > 0) {
    if (!styled) out += QLatin1String(" style='");
    out += QLatin1String("mso-outline-level:") + QString::number(outline.Level) + QLatin1Char(';');
    styled = true;
  }
  if (styled) out += QLatin1Char('\'');
  out += QLatin1Char('>');
}

}  // namespace orvReps_VirRows

TVirRow::TVirRow(TRepType repType, TRepStyles* styles, TMaskSubCols* maskCols,
                 const QString& topLine, const QString& bottomLine, bool multiLine)
    : MultiLine(multiLine), RepType(repType), MaskCols(maskCols), Styles(styles) {
  // Only documents that write lines keep the rule patterns; sheet documents start with one mask
  // row.
  const TReportDocument& doc = ReportDocument(repType);
  if (doc.WritesLines()) {
    TopLine = topLine;
    BottomLine = bottomLine;
  }
  if (doc.HasSheets()) MaskRowCount = 1;
}

TVirCell* TVirRow::AddCell(const TVirCellSpec& s) {
  if (s.FirstCol < 0) return nullptr;
  auto cell = std::make_unique<TVirCell>();
  TVirCell& c = *cell;
  c.FirstCol = s.FirstCol, c.LastCol = s.LastCol;
  c.FirstSubRow = s.FirstSubRow, c.LastSubRow = s.LastSubRow;
  c.Piece = s.Piece, c.SpanRows = s.SpanRows, c.Kind = s.Kind;
  c.Column = s.Column;
  c.PropsRef = s.PropsRef;
  c.SplitLines = s.SplitLines;
  c.TextRef = s.TextRef;
  c.LeftSepWidth = s.LeftSepWidth, c.RightSepWidth = s.RightSepWidth;
  // The highest sub-row the cell reaches. Sheet rows gain as many mask rows as the count grows:
  // with SubRowCount 0 and MaskRowCount 1, a kind-2 cell over 0..2 gives 2 and 3.
  const int n = s.LastSubRow > s.FirstSubRow && s.Kind == 2 ? s.LastSubRow : s.FirstSubRow;
  if (n > SubRowCount) {
    if (MaskRowCount > 0) MaskRowCount += n - SubRowCount;
    SubRowCount = qint16(n);
  }
  if (Document().WritesLines()) {
    c.LeftSep = s.LeftSep, c.RightSep = s.RightSep;
    c.Overline = s.Overline, c.Underline = s.Underline;
    c.MaxLines = s.MaxLines, c.AltSepLines = s.AltSepLines;
    c.AltLeftSep = s.AltLeftSep, c.AltRightSep = s.AltRightSep;
    c.VerSepLines = s.VerSepLines, c.VerSepTop = s.VerSepTop, c.VerSepBottom = s.VerSepBottom;
    // Content width: sub-columns of 10 and 6 with separators 1 wide each give 14.
    c.Width = SubColsWidth(MaskCols, c.FirstCol, c.LastCol) - c.LeftSepWidth - c.RightSepWidth;
    c.HasOverline = !c.Overline.isEmpty();
    c.HasUnderline = !c.Underline.isEmpty();
    if (c.HasOverline)
      c.OverlineText = orvReps_VirRows::RenderCellRule(c.Overline, c.LeftSep, c.Width, c.RightSep);
    if (c.HasUnderline)
      c.UnderlineText =
          orvReps_VirRows::RenderCellRule(c.Underline, c.LeftSep, c.Width, c.RightSep);
  }
  cells_.push_back(std::move(cell));
  return &c;
}

// The first character of the pattern picks the mode and the rest is the fill text. An empty
// pattern gives an empty line, which the writers treat as no rule.
QString TVirRow::FullWidthLine(const QString& pattern) const {
  if (pattern.isEmpty()) return {};
  const QChar mode = pattern.at(0);
  const QString fill = pattern.size() > 1 ? pattern.mid(1) : QStringLiteral(" ");
  const int total = MaskCols ? SubColsWidth(MaskCols, 0, MaskCols->Count() - 1) : 0;
  if (mode != QLatin1Char('|')) return total > 0 ? orvReps_Lib::FillStr(fill, total) : QString();
  QString line;
  for (const auto& c : cells_)
    line += c->LeftSep + (c->Width > 0 ? orvReps_Lib::FillStr(fill, c->Width) : QString()) +
            c->RightSep;
  // Cells narrower than the mask are padded and wider ones cut, so the line always has exactly the
  // mask's width.
  if (line.size() < total) line += orvReps_Lib::FillStr(fill, total - int(line.size()));
  return line.left(total);
}

void TVirRow::Prepare() {
  SingleSubRow = true;
  if (Document().WritesLines()) {
    // The pattern is replaced by its expansion, so Prepare runs once after all AddCell calls.
    TopLine = FullWidthLine(TopLine);
    BottomLine = FullWidthLine(BottomLine);
    // One entry for each sub-row index from 0 to SubRowCount.
    SubRowHeights.assign(SubRowCount + 1, 0);
    HasMoreLineRules = HasSubRowKinds = false;
    for (const auto& c : cells_) {
      if (c->Kind == 1 || c->Kind == 2) HasSubRowKinds = true;
      if (c->FirstSubRow > 0) SingleSubRow = false;
      if (c->AltSepLines > 0) HasMoreLineRules = true;
      if (c->VerSepLines > 0) {
        HasMoreLineRules = true;
        c->VerSepTop = FullWidthLine(c->VerSepTop);
        c->VerSepBottom = FullWidthLine(c->VerSepBottom);
      }
    }
    return;
  }
  // Documents that write no lines need only this flag.
  for (const auto& c : cells_)
    if (c->FirstSubRow > 0) SingleSubRow = false;
}

TVirCell* TVirRow::FindCellByCol(const TCol* col) {
  for (const auto& c : cells_)
    if (c->Column == col) return c.get();
  return nullptr;
}

void TVirRow::PrintAll() {
  for (const auto& c : cells_) c->Printed = true;
}

void TVirRow::Write(QString& text) {
  text.resize(0);  // keeps the capacity for the next row
  // With no writer for the document the text stays empty.
  if (const TFormatWriter* w = Document().Writer()) w->WriteRow(*this, text);
}
