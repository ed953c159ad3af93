#pragma once
// The frame of a flat OpenDocument spreadsheet: the head (settings, styles), the tail, the
// table of each sheet with its name and columns, what a finished sheet leaves for the head
// (view settings, page layout, header and footer), and the sheet state the row writer keeps
// while rows are written (outline groups, a pending page break, row heights).
#include "reports/model/orvReps_Types.h"
#include "reports/output/orvReps_SheetOptions.h"

#include <QtCore/QString>

#include <functional>

class TRepsOutput;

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
// Millimetres of twips in the general float format.
QString OdsMM(double twips);

}  // namespace orvReps_DocWriters
