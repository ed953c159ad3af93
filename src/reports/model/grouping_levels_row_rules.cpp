// Row rules of the grouping levels: visibility from LEVEL and ROWSIF, ROWSLESS, MIN.
#include "reports/model/grouping_levels.h"

namespace {

// Bits 0 to 4 stand for the head's areas and bits 6 to 10 for the tail's. RowsLessAction checks a
// rule's Areas against these masks to tell whether the whole head or tail goes.
constexpr qint32 kHeadAreas = 0x1F;       // HText1 .. HText2
constexpr qint32 kTailAreas = 0x1F << 6;  // TText1 .. TText2
constexpr int kBodyArea = 5;

// Area 5 is the body. ApplyRowVisibility never writes AreaHide[5]; the body's visibility goes to
// BodyHidden and BodyDeleted instead.
bool IsRowArea(int a) { return a != kBodyArea; }

// The rule of a set that applies to the count: the first below its limit, else the second.
const TRowsLessRule* ApplyingRule(const TRowsLessRule (&rules)[2], qint32 count, qint32 extra) {
  // A slot applies when it holds an action and count is below Threshold + extra. With threshold 3
  // and extra 1 (a tail), counts 0 to 3 apply.
  for (const TRowsLessRule& r : rules)
    if (r.Action != 0 && count < r.Threshold + extra) return &r;
  return nullptr;
}

bool RowsLessAction(const TRowsLessRule (&sets)[2][2], qint32 visibleRows, qint32 existRows,
                    qint32 extra, qint32 whole, qint32& areas, qint32& action) {
  areas = action = 0;
  // The visible-rows set is used whenever its first slot holds a rule, and the other set is then
  // ignored. With neither set filled, areas and action stay 0 and the result is true.
  const bool byVisible = sets[0][0].Action != 0;
  if (!byVisible && sets[1][0].Action == 0) return true;
  const TRowsLessRule* r = byVisible ? ApplyingRule(sets[0], visibleRows, extra)
                                     : ApplyingRule(sets[1], existRows, extra);
  if (!r) return true;
  areas = r->Areas;
  action = r->Action;
  // The result is false only for a delete that covers every bit of whole. For example, head areas
  // 0x1F with rhtDel remove the head entirely.
  return !(action == rhtDel && (areas & whole) == whole);
}

}  // namespace

bool TGroupBy::GetHeadRowsLessAction(qint32 visibleRows, qint32 existRows, qint32& areas,
                                     qint32& action) const {
  return RowsLessAction(HeadRowsLess, visibleRows, existRows, 0, kHeadAreas, areas, action);
}

// A tail rule also applies to a group of exactly its threshold.
bool TGroupBy::GetTailRowsLessAction(qint32 visibleRows, qint32 existRows, qint32& areas,
                                     qint32& action) const {
  return RowsLessAction(TailRowsLess, visibleRows, existRows, 1, kTailAreas, areas, action);
}

// Hide types are resolved in place on every level's ROWSIF targets and MAX action. Afterwards the
// key visibility is recomputed from level 0.
void TGroupBys::PrepareRowRules(bool canHideRows) {
  for (const auto& g : items_) {
    for (TLevelHideCond& rule : g->RowsIfRules)
      for (auto& target : rule.Targets)
        target.second = orvReps_Groups::ResolveHideType(target.second, canHideRows);
    g->MaxAction = static_cast<TRowGrpConstrAction>(
        orvReps_Groups::ResolveHideType(g->MaxAction, canHideRows));
  }
  RowAction = 0;
  ApplyRowVisibility(0, rhtNone);
}

void TGroupBys::ApplyRowVisibility(int level, qint32 type) {
  if (level < -1 || level >= Count()) return;
  qint32 body = type;
  if (level == -1) {
    // the body rows only
  } else if (type == rhtNone) {
    // A level's areas within FromArea..ToArea take its own RowsType. Its other areas, and the
    // body, take the nearest upper RowsType. With level 1 Hide over 6..10 and level 2 unset, level
    // 1's head stays rhtNone while level 2 and the body get Hide.
    qint32 inherited = rhtNone;
    for (int i = level; i < Count(); ++i) {
      TGroupBy& g = *items_[i];
      for (int a = 0; a < 11; ++a)
        if (IsRowArea(a))
          g.AreaHide[a] =
              a >= g.FromArea && a <= g.ToArea && g.RowsType != rhtNone ? g.RowsType : inherited;
      if (g.RowsType != rhtNone) inherited = g.RowsType;
    }
    body = inherited;
  } else {
    // The level's areas within its range, every row area of the deeper levels, and the body all
    // take type.
    for (int i = level; i < Count(); ++i) {
      TGroupBy& g = *items_[i];
      for (int a = 0; a < 11; ++a)
        if (IsRowArea(a) && (i > level || (a >= g.FromArea && a <= g.ToArea))) g.AreaHide[a] = type;
    }
  }
  // Any other type, such as rhtShow or rhtNone, clears both body flags.
  BodyHidden = body == rhtHide;
  BodyDeleted = body == rhtDel;
}

bool TGroupBys::HasRowsIf() const {
  for (const auto& g : items_)
    if (!g->RowsIfRules.empty()) return true;
  return false;
}

void TGroupBys::EvalLevelConditions(int fromLevel,
                                    const std::function<bool(TCompileCode&, int level)>& eval) {
  if (!HasRowsIf()) return;
  // Visibility is reset to the key settings first, so rules that no longer hold leave no trace.
  // Levels above fromLevel keep their earlier Result.
  ApplyRowVisibility(0, rhtNone);
  for (int i = qMax(0, fromLevel); i < Count(); ++i)
    for (TLevelHideCond& rule : items_[i]->RowsIfRules)
      rule.Result = rule.Condition && eval(*rule.Condition, i);
  // Holding rules apply in level order, so a deeper level's target overrides an upper one's.
  for (const auto& g : items_)
    for (const TLevelHideCond& rule : g->RowsIfRules)
      if (rule.Result)
        for (const auto& [level, type] : rule.Targets) ApplyRowVisibility(level, type);
}

int TGroupBys::MissingMinRows(int level) const {
  if (level < 0 || level >= Count()) return 0;
  const TGroupBy& g = *items_[level];
  if (g.MinCount <= 0) return 0;
  // Example: MIN 5 with 3 rows counted gives 2 empty rows. A count at or above MIN gives 0.
  const qint32 rows = g.MinMeasure == rgmSubRows ? SubRowCount : g.ExistRowCount;
  return qMax(0, g.MinCount - rows);
}
