#pragma once
// What the grouping-level, head, tail and style keys are building while a report is being
// described: the level they fill, the head/tail selector, the NEWHEADBY text, and the
// ROWSLESS, TEXTS and style parameters waiting for their sub-keys.
#include "reports/model/grouping_levels.h"

#include <QtCore/QString>

struct TLevelKeyDraft {
  // The level that HEAD, TAIL and LEVEL fill (GROUPBY makes its new level current).
  qint32 CurGroupIndex = 0;
  // NEWHEADBY's level name (it lasts the run) and whether it was given for the report being
  // described.
  QString NewHeadBy;
  bool NewHeadByGiven = false;
  bool BreakPageMayFollow = false;
  // 0 head, 1 tail.
  qint32 HeadTailSel = 0;
  // The ROWSLESS rule being built with its row kind.
  TRowsLessRule PendingRowsLess;
  qint32 PendingRowsLessKind = 3;
  // TEXTS being read: its before and after texts and the page kinds (1 first, 2 sequel, 4 last).
  QString PendingTexts[2];
  qint32 PendingTextsPages = 0;
  // Style parameters of the numbering row and the legend waiting for their side words.
  TStyleKind PendingStyleKind = TStyleKind::Border;
  QString PendingStyleText;

  // The current level; a level index left over from a reset part falls back to level 0.
  TGroupBy& CurrentLevel(TGroupBys& levels);
  // The level the head and tail switches act on: its head or its tail showing.
  bool& Showing(TGroupBys& levels);
};
