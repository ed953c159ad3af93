#pragma once
// The frame of a flat OpenDocument spreadsheet: the head (settings, styles), the tail, the
// table of each sheet with its name and columns, what a finished sheet leaves for the head
// (view settings, page layout, header and footer), and the sheet state the row writer keeps
// while rows are written (outline groups, a pending page break, row heights).
#include "reports/model/layout_types.h"
#include "reports/output/sheet_options.h"

#include <QtCore/QString>

#include <functional>

class TRepsOutput;

// The print-title rows of a sheet: where they start and where they end, each by a head area of
// a level (area 11 none) or by a row number (0 none); an edge is cleared once marked. Open
// while the header rows element is open; Suspended while a row group change interrupts it.
struct TOdsTitleRows {
  qint32 StartArea = 11, StartLevel = 0, StartRow = 0;
  qint32 EndArea = 11, EndLevel = 0, EndRow = 0;
  bool Open = false, Suspended = false;
  bool Pending() const { return Open || Suspended || StartArea != 11 || StartRow > 0; }
};

// Run-wide state of the rows of the sheet being written.
struct TOdsSheetState {
  qint32 OutlineLevel = 0;
  bool PageBreakPending = false;
  bool TableOpen = false;
  QString CurSheetName;  // escaped for attributes
  qint32 SheetNumber = 0;
  // The height in millimetres that ROWHEIGHT gives line L of the row being written, below 0
  // for none; unset when the run has no row-size rules.
  std::function<double(int line)> RowHeight;
  TOdsTitleRows Titles;
};

// What a finished sheet shows and how it prints.
struct TOdsSheetSetup {
  TSheetView View;
  qint32 FreezeCols = 0, FreezeRows = 0;
  TPaperListProp Paper;
};

namespace orvReps_DocWriters {

// The head lines, each ending CR LF, for a document of sheetCount sheets; viewKind 1 shows
// the page-break preview.
QString OdsHead(TRepsOutput& out, const TSheetView& view, int sheetCount, int viewKind,
                const TMaskSubCols* page);
QString OdsTail();
// The start of a sheet's table: calculation settings, the table element and its columns.
// The name is the sheet's own; the state takes it escaped and the sheet's number.
QString OdsTableOpen(TRepsOutput& out, TOdsSheetState& sheet, const QString& tableTag,
                     const QString& name, const TMaskSubCols* page);
// The end of the table: open row groups closed, then the table.
QString OdsTableClose(TOdsSheetState& sheet);
// Leaves the sheet's view settings, page layout, header and footer for the head.
void OdsFinishSheet(TRepsOutput& out, const TOdsSheetState& sheet, const TOdsSheetSetup& setup);
// The opening of one sheet row: row groups opened or closed to the row's level, the row with
// its style (a pending page break, a ROWHEIGHT height) and visibility.
void OdsRowStart(QString& text, TRepsOutput& out, TOdsSheetState& sheet, int level, bool hidden,
                 int line);
// The header-rows marks of print titles in a text about to be added to the sheet's first page.
// firstRow is the sheet row number of the text's first row; atStart and atEnd say that the text
// is written in the start or end area, pastEnd that it lies past the end area. A row group
// opened or closed inside the header rows ends them there and they go on after it, so the
// elements always nest.
void OdsMarkHeaderRows(TOdsTitleRows& titles, QString& text, int firstRow, bool atStart, bool atEnd,
                       bool pastEnd);
// Millimetres of twips in the general float format.
QString OdsMM(double twips);

}  // namespace orvReps_DocWriters
