#pragma once
// What formulas and field references read of the row being written: the column whose value,
// text or formula is computed (none outside the record loop), the level whose head or tail is
// written (-1 outside), whether totals of the whole part are written, and the row's physical
// records. While the tails of a group break are written the data objects already stand on the
// next group's record and the columns hold the closing group's values; while the captions of
// a cross-tab case are run column values come unescaped, as the caption is escaped as a whole.
#include <QtCore/QtGlobal>

class TCol;

struct TRunRowState {
  TCol* CurCol = nullptr;
  qint32 CurLevel = -1;
  bool PartTotals = false;
  qint32 RowRecCount = 0;
  bool BreakTails = false;
  bool CaseCaptions = false;
};
