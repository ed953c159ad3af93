#pragma once
// The run's own data objects and the state of the pass that reads the current part: the data
// objects that DBNAME and REPQ outside a part opened (found by name in any case), the links to
// other databases, and the flags of the pass being run.
#include "reports/run/data_objects.h"
#include "reports/run/run_lists.h"

struct TRunReading {
  TRepsDatas RepsDatas;
  TDBLinks DBLinks;
  // The pass is at its first row; a group break handed the pass over to another part, so the
  // pass stops; the pass writes its closing tails.
  bool FirstRowOfPass = false;
  bool StopFlag = false;
  bool TailsWriting = false;
  // Milliseconds in marks and in the formulas of calculated columns.
  qint64 MarksTime = 0, FormulaTime = 0;
};
