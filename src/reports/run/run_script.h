#pragma once
// The interpreter's side of a report run: the script text and its parsed items, the parse
// time, the version the script asked for (VER), where the current report's keys begin in the
// key history and the return positions of the open SUB calls.
#include "reports/lang/key_script.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

struct TRunScript {
  QString Text;
  std::unique_ptr<TRepsPars> ParsOwned;
  qint64 ParseMs = 0;
  double Version = 4.0101;
  qint32 FirstKeyOfReport = 0;
  std::vector<int> SubStack;
};
