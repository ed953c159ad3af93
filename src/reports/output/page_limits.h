#pragma once
#include "reports/model/layout_types.h"

#include <QtCore/QStringList>

// What the page keys give the page driver: the paper, the limits of one horizontal page (run
// measure units; -1 or 0 none), the column masks repeated on every page and the empty-row
// rules (field lists and their value lists, in step).
struct THPageLimits {
  TPaperListProp Paper;
  qint32 MaxWidth = -1, MaxCols = -1, MaxMaskCols = -1;
  QStringList ThroughMasks;
  QStringList EmptyFields, EmptyValues;
};
