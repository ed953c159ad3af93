#pragma once
// Spreadsheet options, what OPTIONS records: how a sheet is shown and printed, its frozen and
// print-title rows and columns. One record in three views: the run keeps what the keys set,
// each part keeps the rows resolved to its levels and its own columns, and the writers read
// the view that concerns them (the document head TSheetView, the page split TSheetCols).
#include <QtCore/QString>

// How the sheet is shown and printed, and its protection.
struct TSheetView {
  bool ShowGrid = true, ShowHeadings = true;
  bool ShowOutline = true, SummaryAbove = true, SummaryRight = false;
  bool TabsGiven = false, ShowTabs = true;
  bool ShowHorScroll = true, ShowVerScroll = true;
  qint32 FitWidth = -1, FitHeight = -1;
  qint32 PrintScale = -1, Zoom = -1;  // below 0: the default
  bool BlackAndWhite = false;
  quint32 Protect = 0;  // bit n: protection code n of PROTECT
};

// Frozen and print-title rows. Areas are style-area numbers (0 HTEXT1 .. 4 HTEXT2, 11 none);
// levels -1 when not given. In a part, areas are resolved to the level that shows them
// (11 none; a level of -1 when no level does).
struct TSheetRows {
  // FREEZEROWS: a row count, or the rows down to an area of a level.
  qint32 FreezeRowCount = 0, FreezeArea = 11, FreezeLevel = -1;
  // THROUGHROWS: the "$1:$3" text (cleared when it names areas), the first and last areas
  // with their levels, the first and last row numbers of the "$" form.
  QString PrintTitleRowsText;
  qint32 PrintTitleFirstArea = 11, PrintTitleFirstLevel = -1;
  qint32 PrintTitleLastArea = 11, PrintTitleLastLevel = -1;
  qint32 PrintTitleFirstRow = 0, PrintTitleLastRow = 0;
};

// Frozen and print-title columns, keys of a part.
struct TSheetCols {
  // FREEZECOLS: the text, and the count (0 none, -1 up to the column the text names).
  QString FreezeColsText;
  qint32 FreezeColsCount = 0;
  // THROUGHCOLS: given; the "$A:$D" form, or the first and last column names.
  bool PrintTitleColsGiven = false;
  QString PrintTitleColsText, PrintTitleColsFirst, PrintTitleColsLast;
};

struct TSheetOptions : TSheetView, TSheetRows, TSheetCols {};
