/*
 * Looks up the draft's current level, resetting an out-of-range index to 0, and that level's head
 * or tail showing flag.
 */
#include "reports/run/level_key_draft.h"

TGroupBy& TLevelKeyDraft::CurrentLevel(TGroupBys& levels) {
  if (CurGroupIndex < 0 || CurGroupIndex >= levels.Count()) CurGroupIndex = 0;
  return levels.GetItem(CurGroupIndex);
}

bool& TLevelKeyDraft::Showing(TGroupBys& levels) {
  TGroupBy& g = CurrentLevel(levels);
  return HeadTailSel == 0 ? g.HeadShowing : g.TailShowing;
}
