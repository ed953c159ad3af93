/*
 * Renders a virtual row as plain text. A single-line row joins each printed cell's separators and
 * text. A multi-line row wraps each cell into lines, works out sub-row heights, each cell's first
 * line and its vertical padding, then builds the output lines column by column between optional
 * top and bottom rules. A cell that spans rows keeps the lines it has not yet shown and goes on in
 * the next write, with Piece counting its pieces. A page break writes a form feed unless nothing
 * was output since the last break.
 */
#include "reports/output/text_writer.h"

#include "reports/lang/routines.h"
#include "reports/output/virtual_rows.h"

namespace {

// Code 3 centres, 4 right-aligns, and any other code left-aligns within the width.
QString AlignIn(const QString& line, int width, int hAlign) {
  if (hAlign == 3) return orvReps_Lib::AlignCenter(line, width);
  if (hAlign == 4) return orvReps_Lib::AlignRight(line, width);
  return orvReps_Lib::AlignLeft(line, width);
}

// Without this check two breaks in a row would leave an empty page.
void TextPageBreak(TDocRun& run, int, bool) {
  if (orvReps_DocWriters::NothingSinceBreak(run)) return;
  run.Pages->AddOutput(0, QStringLiteral("\f"), okPageBreak);
}

}  // namespace

void TTextWriter::WriteRow(TVirRow& row, QString& text) const {
  if (!row.MultiLine) {
    for (const auto& c : row.Cells())
      if (c->Printed) text += c->LeftSep + c->Text() + c->RightSep;
    return;
  }
  for (const auto& c : row.Cells()) {
    // Only the first piece wraps the text anew; a later piece of a spanned cell keeps the lines
    // left from the previous write and owes Leftover blank lines at its top.
    if (c->Piece < 1) {
      c->Lines.clear();
      orvReps_Lib::TextToLines(c->Lines, c->Text(), c->Width, c->MaxLines, c->Props().Wrap == 1);
    } else {
      c->TopPad = c->Leftover;
    }
    // A spanning cell counts only its rules here, so it does not make the row taller; its own
    // lines count only on its last piece (see below).
    c->Height = (c->SpanRows > 0 ? 0 : int(c->Lines.size())) + (c->HasOverline ? 1 : 0) +
                (c->HasUnderline ? 1 : 0);
  }
  // Sub-row heights from the kind-1 cells; kind-2 cells spread what they lack.
  if (row.HasSubRowKinds) {
    // Sub-rows run from 0 to SubRowCount; each is as tall as its tallest kind-1 cell and at least
    // one line.
    for (int i = 0; i <= row.SubRowCount; ++i) {
      int h = 1;
      for (const auto& c : row.Cells())
        if (c->Kind == 1 && c->FirstSubRow == i) h = qMax(h, c->Height);
      row.SubRowHeights[i] = h;
    }
    if (row.SubRowCount > 0)
      for (const auto& c : row.Cells()) {
        if (!c->Printed || c->Kind != 2) continue;
        int have = 0;
        for (int i = c->FirstSubRow; i <= c->LastSubRow; ++i) have += row.SubRowHeights[i];
        // The shortfall is spread with the remainder on the last sub-row: s = 5 over n = 3 adds 1,
        // 1 and 3.
        const int s = c->Height - have, n = c->LastSubRow - c->FirstSubRow + 1;
        if (s <= 0 || n <= 0) continue;
        for (int i = 0; i < n - 1; ++i)
          if (s / n > 0) row.SubRowHeights[c->FirstSubRow + i] += s / n;
        row.SubRowHeights[c->LastSubRow] += s - (s / n) * (n - 1);
      }
    for (const auto& c : row.Cells()) {
      if (!c->Printed) continue;
      if (c->Kind == 1) c->Height = row.SubRowHeights[c->FirstSubRow];
      if (c->Kind == 2) {
        int h = 0;
        for (int i = c->FirstSubRow; i <= c->LastSubRow; ++i) h += row.SubRowHeights[i];
        c->Height = h;
      }
    }
  }
  int rowHeight = 0;
  bool anyPrinted = false;
  for (size_t k = 0; k < row.Cells().size(); ++k) {
    TVirCell& c = *row.Cells()[k];
    if (!c.Printed) continue;
    anyPrinted = true;
    c.Start = 0;
    // A cell below the first sub-row starts under the lowest earlier printed cell that shares a
    // column with it, so the order of the cells matters.
    if (c.FirstSubRow > 0)
      for (size_t j = 0; j < k; ++j) {
        const TVirCell& o = *row.Cells()[j];
        if (o.Printed && o.FirstCol <= c.LastCol && c.FirstCol <= o.LastCol)
          c.Start = qMax(c.Start, o.Start + o.Height);
      }
    // On its last piece a spanning cell takes its remaining line count, so the row is tall enough
    // to finish it.
    if (c.Height <= 0 && c.SpanRows > 0 && c.SpanRows <= c.Piece + 1)
      c.Height = int(c.Lines.size());
    rowHeight = qMax(rowHeight, c.Start + c.Height);
  }
  if (anyPrinted) rowHeight = qMax(rowHeight, 1);
  for (const auto& c : row.Cells()) {
    if (!c->Printed) continue;
    if (c->Kind == 3) c->Height = rowHeight - c->Start;
    if (c->SpanRows > 0) {
      // A spanning cell keeps the padding it carried over, except on its first piece.
      if (c->Piece < 1) c->TopPad = 0;
      continue;
    }
    const int rules = (c->HasOverline ? 1 : 0) + (c->HasUnderline ? 1 : 0);
    const int lines = int(c->Lines.size());
    switch (c->Props().VAlign) {
      case 3: c->TopPad = (c->Height - rules - lines) / 2 + (c->HasOverline ? 1 : 0); break;
      case 4: c->TopPad = c->Height - (c->HasUnderline ? 1 : 0) - lines; break;
      default: c->TopPad = 0;
    }
  }

  QStringList out;
  // A limit of -1, the default, never triggers; otherwise this is true when the cell has more
  // lines than the limit.
  const auto moreLines = [](const TVirCell& c, int limit) {
    return limit >= 0 && limit < c.Lines.size();
  };
  if (row.PrintTopLine && !row.TopLine.isEmpty()) {
    out << row.TopLine;
  } else if (row.HasMoreLineRules) {
    for (const auto& c : row.Cells())
      if (c->Printed) c->UseAltSeps = moreLines(*c, c->AltSepLines);
    for (const auto& c : row.Cells())
      if (c->Printed && moreLines(*c, c->VerSepLines) && !c->VerSepTop.isEmpty()) {
        out << c->VerSepTop;
        break;
      }
  }
  // Text lines take precedence over rules; the overline appears only on the first piece, and the
  // underline is left out while Piece is between 0 and SpanRows - 1.
  const auto cellLine = [](const TVirCell& c, int j) {
    const QString& l = c.UseAltSeps ? c.AltLeftSep : c.LeftSep;
    const QString& r = c.UseAltSeps ? c.AltRightSep : c.RightSep;
    if (j >= c.TopPad && j < c.TopPad + c.Lines.size())
      return l + AlignIn(c.Lines.at(j - c.TopPad), c.Width, c.Props().HAlign) + r;
    if (j == 0 && c.HasOverline && c.Piece < 1) return c.OverlineText;
    if (j == c.Height - 1 && c.HasUnderline && !(c.Piece >= 0 && c.Piece < c.SpanRows))
      return c.UnderlineText;
    return l + QString(qMax(0, c.Width), QLatin1Char(' ')) + r;
  };
  for (int l = 0; l < rowHeight; ++l) {
    QString line;
    if (row.SingleSubRow) {
      for (const auto& c : row.Cells())
        if (c->Printed) line += cellLine(*c, l - c->Start);
    } else {
      // Walks the columns from 0, taking the printed cell that starts at column p and covers this
      // line, then jumps past its last column; a gap ends the line.
      int p = 0;
      for (;;) {
        const TVirCell* found = nullptr;
        for (const auto& c : row.Cells())
          if (c->Printed && c->FirstCol == p && l >= c->Start && l < c->Start + c->Height) {
            found = c.get();
            break;
          }
        if (!found) break;
        line += cellLine(*found, l - found->Start);
        p = found->LastCol + 1;
      }
    }
    out << line;
  }
  if (row.PrintBottomLine && !row.BottomLine.isEmpty()) {
    out << row.BottomLine;
  } else if (row.HasMoreLineRules) {
    for (const auto& c : row.Cells())
      if (c->Printed && moreLines(*c, c->VerSepLines) && !c->VerSepBottom.isEmpty()) {
        out << c->VerSepBottom;
        break;
      }
  }
  // The lines are joined with CRLF, with no line break after the last one.
  text = out.join(QStringLiteral("\r\n"));
  for (const auto& c : row.Cells()) {
    if (!c->Printed || c->SpanRows <= 0) continue;
    // Drops the lines this piece showed. Any padding beyond the height becomes Leftover: Height 2
    // with TopPad 3 gives Leftover 1 and removes nothing.
    int k = c->Height - c->TopPad;
    c->Leftover = k < 0 ? -k : 0;
    k = qMin(qMax(k, 0), int(c->Lines.size()));
    c->Lines.erase(c->Lines.begin(), c->Lines.begin() + k);
    ++c->Piece;
  }
}

// Kind 3 breaks go to the shared file break; every other kind writes a form feed.
TBreakProc TTextWriter::BreakProc(qint32 kind, bool) const {
  return kind == 3 ? orvReps_DocWriters::FileBreak : TextPageBreak;
}
