/*
 * Manages nested grouping levels for a report. Each level holds its grouping columns, and for
 * every record the levels decide at which level a break falls. The break closes the levels below
 * it, writing tails and clearing totals, then reopens them with fresh counters. PrepareLevels must
 * run first to bind field references to columns and find the EachRow level; FindBreakLevel and
 * ProcessBreak then compare each column's Value with its PrevValue. Caller hooks write tails, add
 * missing rows, refresh, and may hand over output partway through closing, which ResumeBreak then
 * continues.
 */
#include "reports/model/grouping_levels.h"
#include "reports/model/preview_saves.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// Texts compare as texts, so a number and its text never raise while groups are compared.
bool SameValue(const Variant& a, const Variant& b) {
  // Null and empty count as one "no value": equal to each other and unequal to any value.
  const bool na = a.IsNull() || a.IsEmpty(), nb = b.IsNull() || b.IsEmpty();
  if (na || nb) return na == nb;
  // Every row compares its group columns: two texts need no copies.
  if (a.IsString() && b.IsString()) return a.StringRef() == b.StringRef();
  // A number and a text compare through their texts, so 5 and "5" are equal.
  if (a.IsString() || b.IsString()) return a.ToString() == b.ToString();
  return a == b;
}

// The ","-separated references of a field list, trimmed.
QStringList FieldRefs(const QString& list) {
  QStringList refs;
  for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!raw.trimmed().isEmpty()) refs << raw.trimmed();
  return refs;
}

// The same field either way it is written ("X" and "A.x" name one column).
bool SameFieldRef(const TCols& cols, const QString& a, const QString& b) {
  // A case-insensitive text match comes first. Otherwise both references must resolve to the same
  // column, and an unknown reference never matches.
  if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
  const TCol* ca = cols.FindCol(a);
  return ca && ca == cols.FindCol(b);
}

}  // namespace

bool TGroupBy::HasHeadTexts() const {
  for (int a = 0; a < 2; ++a)
    for (int page = 0; page < 3; ++page)
      if (Texts[a][page]) return true;
  // Frames alone also count as head texts.
  return HasHeadFrames();
}

bool TGroupBy::HasHeadFrames() const {
  for (int a = 0; a < 2; ++a)
    for (int page = 0; page < 3; ++page)
      if (!TextFrames[a][page].isEmpty()) return true;
  return false;
}

void TGroupBy::InitDefaults() {
  HeadShowing = TailShowing = HeadShowTotal = ShowGroup = Legend = false;
  LegendText = QStringLiteral("Итого:");
  BreakKind = RowKind = 0;
  FromArea = 5;
  ToArea = 10;
  MinCount = MaxCount = 0;
  MaxAction = rgaNewGroup;
  MinMeasure = MaxMeasure = rgmRows;
  FromNum = ToNum = 0;
  HasOutline = false;
  RowsType = rhtNone;
  RowsIfRules.clear();
  BreakOffset = 0;
  SheetName.reset();
  TailShowHead = UseTotal = NumCols = HasTexts = false;
  for (int a = 0; a < 4; ++a) {
    for (int page = 0; page < 3; ++page) {
      Texts[a][page].reset();
      TextFrames[a][page].clear();
      FrameTexts[a][page] = false;
    }
    TextRows[a] = 1;
  }
  // Each of the three separator arrays holds two texts.
  for (QString* s : {HeadSeps, TailSeps, NumColsSeps}) s[0] = s[1] = QString();
  LegendFrom = LegendTo = 0;
  for (auto* r : {HeadRowsLess, TailRowsLess})
    for (int k = 0; k < 2; ++k) r[k][0] = r[k][1] = TRowsLessRule{};
  std::fill(std::begin(AreaHide), std::end(AreaHide), 0);
}

bool TGroupBy::ValueChanged() const {
  // True when any grouping column's value differs from its previous one, so a level with no
  // columns never changes.
  for (const TCol* c : GroupCols)
    if (!SameValue(c->Value, c->PrevValue)) return true;
  return false;
}

TGroupBy& TGroupBys::Add() {
  items_.push_back(std::make_unique<TGroupBy>());
  return *items_.back();
}

void TGroupBys::DeleteFrom(int index) {
  while (Count() > qMax(1, index)) items_.pop_back();
}

// Rebinds every level's field list to columns; the first EachRow level becomes ForcedLevel.
// Binding stops at the first unknown field, which is named in badField, and the levels after it
// are left with no columns.
bool TGroupBys::PrepareLevels(const TCols& cols, QString& badField) {
  ForcedLevel = -1;
  for (int i = 0; i < Count(); ++i) {
    TGroupBy& g = *items_[i];
    g.GroupCols.clear();
    const QString fields = g.GroupFields.trimmed();
    if (fields.compare(QLatin1String("EachRow"), Qt::CaseInsensitive) == 0) {
      if (ForcedLevel < 0) ForcedLevel = i;
      continue;
    }
    for (const QString& ref : FieldRefs(fields)) {
      TCol* c = cols.FindCol(ref);
      if (!c) {
        badField = ref;
        return false;
      }
      g.GroupCols.push_back(c);
    }
  }
  return true;
}

// newHeadBy is either a level number or a field list, and empty or 0 means none and succeeds. A
// number must lie from 1 to Count-1. A list must name the same fields in the same order as a level
// does: "A.x, Y" matches level fields "X, Y" when X and A.x are one column. Level 0 is never
// chosen, and false means nothing matched.
bool TGroupBys::MarkNewHeadLevel(const TCols& cols, const QString& newHeadBy) {
  NewHeadLevel = 0;
  NewHeadBreakLevel = -1;
  for (const auto& g : items_) g->IsNewHeadLevel = false;
  const QString text = newHeadBy.trimmed();
  if (text.isEmpty()) return true;
  bool number = false;
  const int n = text.toInt(&number);
  int found = -1;
  if (number) {
    if (n == 0) return true;
    if (n > 0 && n < Count()) found = n;
  } else {
    const QStringList wanted = FieldRefs(text);
    for (int i = 1; i < Count() && found < 0; ++i) {
      const QStringList fields = FieldRefs(items_[size_t(i)]->GroupFields);
      if (fields.size() != wanted.size()) continue;
      bool same = true;
      for (int k = 0; k < fields.size() && same; ++k)
        same = SameFieldRef(cols, fields[k], wanted[k]);
      if (same) found = i;
    }
  }
  if (found < 0) return false;
  items_[size_t(found)]->IsNewHeadLevel = true;
  NewHeadLevel = found;
  return true;
}

// Checks levels from 1 inward. On the first record, the first level that has columns breaks.
int TGroupBys::FindBreakLevel(bool firstRecord) {
  for (int i = 1; i < Count(); ++i) {
    const TGroupBy& g = *items_[i];
    if (firstRecord && !g.GroupCols.empty()) return i;
    if (i == ForcedLevel) return i;
    if (g.MaxCount > 0) {
      const qint32 rows = g.MaxMeasure == rgmSubRows ? SubRowCount : g.ExistRowCount;
      // RowAction is overwritten at each level with a MaxCount, but only a reached count with
      // rgaNewGroup forces a break here.
      RowAction = rows < g.MaxCount ? 0 : g.MaxAction;
      if (rows >= g.MaxCount && g.MaxAction == rgaNewGroup) return i;
    }
    if (g.ValueChanged()) return i;
  }
  // 0 on a first record that no level claims; -1 otherwise, meaning no break.
  return firstRecord ? 0 : -1;
}

int TGroupBys::ProcessBreak(TCols& cols, bool firstRecord, const TBreakHooks& hooks) {
  const int b = FindBreakLevel(firstRecord);
  BreakLevel = b;
  // A break above the new-head level opens a new group of that level too, and with it a
  // new table: not only a break of that very level.
  NewHeadBreakLevel = !firstRecord && b >= 1 && NewHeadLevel > 0 && b <= NewHeadLevel ? b : -1;
  if (b < 0) return b;
  if (!firstRecord) {
    if (hooks.AddMinRows && MissingMinRows(b) > 0) hooks.AddMinRows(b, MissingMinRows(b));
    if (hooks.Closing) hooks.Closing(b);
    ++BreakCount;
    // When a hook hands over, opening is left to ResumeBreak, which closes from the level it is
    // given down to the same break level.
    if (!CloseLevels(cols, Count() - 1, b, hooks)) return b;
  }
  OpenLevels(b, !firstRecord, hooks);
  return b;
}

int TGroupBys::ResumeBreak(TCols& cols, int resumeLevel, const TBreakHooks& hooks) {
  const int b = BreakLevel;
  if (b < 0) return b;
  if (!CloseLevels(cols, qMin(resumeLevel, Count() - 1), b, hooks)) return b;
  OpenLevels(b, true, hooks);
  return b;
}

// Goes from the innermost level down to "to", writing each tail before that level's totals are
// cleared. A HandOver that returns true stops after that level, whose totals are already cleared.
bool TGroupBys::CloseLevels(TCols& cols, int from, int to, const TBreakHooks& hooks) {
  for (int level = from; level >= to; --level) {
    if (hooks.WriteTail) hooks.WriteTail(level);
    for (int i = 0; i < cols.Count(); ++i) {
      TCol& c = cols.GetItem(i);
      if (c.TotalKind != ttNone && level < static_cast<int>(c.Totals.size()))
        c.Totals[level] = TTtlSum{};
    }
    if (hooks.HandOver && hooks.HandOver(level)) return false;
  }
  return true;
}

void TGroupBys::OpenLevels(int b, bool counted, const TBreakHooks& hooks) {
  // For a counted break, the broken level numbers its next group; the exist and visible numbers
  // advance only if the ended group had such rows.
  if (counted) {
    TGroupBy& g = *items_[b];
    ++g.GroupNo;
    if (g.HadExistRows) ++g.ExistGroupNo;
    if (g.HadVisibleRows) ++g.VisibleGroupNo;
  }
  for (int level = b; level < Count(); ++level) {
    TGroupBy& g = *items_[level];
    // Deeper levels restart at group 1, and every level from b on loses its row counts.
    if (level > b) g.GroupNo = 1;
    g.RecCount = g.ExistRowCount = g.VisibleRowCount = 0;
    g.HadExistRows = g.HadVisibleRows = false;
  }
  RowAction = 0;
  if (hooks.Refresh) hooks.Refresh(b);
}

void TGroupBys::CallLevelProc(TRepsRun& run, int level, bool flag) const {
  if (level < 0 || level >= Count()) return;
  if (const TLevelProc& proc = items_[size_t(level)]->LevelProc) proc(run, level, flag);
}

void TGroupBys::CountRow(bool exists, bool visible) {
  // Each record counts at every level.
  for (const auto& g : items_) {
    ++g->RecCount;
    if (exists) {
      ++g->ExistRowCount;
      g->HadExistRows = true;
    }
    if (visible) {
      ++g->VisibleRowCount;
      g->HadVisibleRows = true;
    }
  }
}

void TGroupBys::AddColTotal(TCol& col, bool rowExists, bool rowVisible, bool hadRecord) const {
  // A column with a total level collects only while 0 <= BreakLevel <= TotalLevel. With TotalLevel
  // 1 it collects at BreakLevel 0 or 1 and skips at -1 or 2; TotalLevel -1 always collects.
  if (col.TotalLevel != -1 && (BreakLevel < 0 || BreakLevel > col.TotalLevel)) return;
  if (col.IsNumeric) {
    if (col.TotalKind == ttSumExist && !rowExists) return;
    if (col.TotalKind == ttSumVisible && !rowVisible) return;
  }
  col.AddToTotals(col.Value, hadRecord);
}

qint32 orvReps_Groups::ResolveHideType(qint32 type, bool canHideRows) {
  // Only rhtDelIfCantHide is resolved: to rhtHide when rows can be hidden, else to rhtDel.
  if (type != rhtDelIfCantHide) return type;
  return canHideRows ? rhtHide : rhtDel;
}

void TGroupBys::FindLevelByShowKind(qint32& pos, int kind, bool exact) const {
  // A position already found is kept.
  if (pos >= 0) return;
  for (int i = 0; i < Count(); ++i) {
    const TGroupBy& g = GetItem(i);
    const bool shows[5] = {g.HasHeadTexts(), g.HeadShowing, g.NumCols, g.HeadShowTotal,
                           g.HasHeadFrames()};
    bool match = false;
    if (exact) {
      // Exact: the first level with that show flag. The flags are in order: head texts, head
      // showing, numbered columns, head total, head frames.
      match = kind >= 0 && kind < 5 && shows[kind];
    } else {
      int shown = -1;
      for (int k = 0; k < 5; ++k)
        if (shows[k]) shown = k;
      // Inexact: the first level whose highest set flag has an index of at least kind; a level
      // with no flag set has -1.
      match = shown >= kind;
    }
    if (match) {
      pos = i;
      return;
    }
  }
}

bool TGroupBys::HeadRowsLessAction(int level, qint32& areas, qint32& action) const {
  areas = action = 0;
  if (level < 0 || level >= Count()) return true;
  const TGroupBy& g = *items_[size_t(level)];
  // True with zero areas and action when neither first-row rule has an action, there are no
  // titles, or the break counter is past the stored titles.
  if (g.HeadRowsLess[0][0].Action == 0 && g.HeadRowsLess[1][0].Action == 0) return true;
  if (!Titles || BreakCount >= Titles->Count()) return true;
  qint32 records = 0, exist = 0, visible = 0;
  orvReps_Saves::SumGroupTitles(*Titles, BreakCount, level, false, records, exist, visible);
  // Otherwise the rows of this break's group are summed from the titles, and the level's own rule
  // decides using the visible and existing counts.
  return g.GetHeadRowsLessAction(visible, exist, areas, action);
}
