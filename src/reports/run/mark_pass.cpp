/*
 * Binds conditional marks to a part's columns and applies them row by row. BindColumnMarks
 * rebuilds each column's lists: the marks whose For list names it and the cases whose Cols list
 * names it, split into row marks (Level below 0) and level marks. For each body row, ApplyMarks
 * restarts every column from its body properties and re-asks the level marks from the first
 * changed grouping level. It then evaluates the row marks, merging matched cases into column work
 * areas and setting the row action. Level cases keep only a pointer to their properties, which
 * lasts across rows until their level changes, and ApplyColMarksForArea merges them.
 */
#include "reports/run/mark_pass.h"

#include "reports/lang/argument_words.h"
#include "reports/output/document_blocks.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/output/styles.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

namespace orvReps_Marks {

namespace {

// A blank list names no column. Otherwise the column counts only when MatchInList finds it and
// also reports it as included.
bool Listed(const TCol& c, const QString& list) {
  if (list.trimmed().isEmpty()) return false;
  bool include = false;
  return orvReps_Values::MatchInList(0, 0, c.Alias, c.FieldName, list, include) >= 0 && include;
}

// A case with no values never matches.
bool Matches(const TMarkCaseRec& rec, const Variant& r) {
  for (const Variant& v : rec.Values)
    if (orvReps_Packs::SameValue(v, r)) return true;
  return false;
}

// A mark without a condition yields an empty Variant.
Variant Evaluate(const TMark& m) {
  Variant r;
  if (m.Cond) m.Cond->Execute(r);
  return r;
}

// The case's properties over the column's, into the column's work area.
void Merge(TRepsOutput& out, TCol& c, TCellProp& target, const TCellProp& over) {
  // The base is copied first because target may already be the column's current properties, as on
  // a second matching case.
  const TCellProp base = *c.CurProps;
  orvReps_Styles::MergeCellProp(out, out.Canvas.get(), target, base, over);
  // Later merges build on this area, which is how a later case overrides an earlier one.
  c.CurProps = &target;
}

void ApplyRowCase(TRF& rf, const TMarkCaseRec& rec, const TCol* examined) {
  TCols& cols = rf.CurPart->Cols;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.Visible) continue;
    for (const TColMarkCase& e : c.Marks.RowCases) {
      // OnlyCurCol bindings apply only while their own column is the one examined.
      if (e.Case != &rec || (e.OnlyCurCol && &c != examined)) continue;
      Merge(rf.Out(), c, c.Marks.MarkProps, rec.CellProp);
    }
  }
}

// Every matching case applies, in order: a later one overrides what both set. A case that
// deletes the row ends the mark at once, unstyled.
void EvalRowCases(TRF& rf, const TMark& m, const Variant& r, const TCol* examined) {
  TReportPart& p = *rf.CurPart;
  bool matched = false;
  for (const TMarkCaseRec& rec : m.Cases) {
    if (!Matches(rec, r)) continue;
    matched = true;
    if (rec.RowHide != 0) {
      p.RowState.RowAction = rec.RowHide;
      // Deleting returns before styling, so neither this case nor any later one, nor the else
      // case, applies.
      if (rec.RowHide == rgaDel) return;
    }
    ApplyRowCase(rf, rec, examined);
  }
  // The else case applies only when no case matched.
  if (matched || !m.HasElse) return;
  if (m.ElseRec.RowHide != 0) {
    p.RowState.RowAction = m.ElseRec.RowHide;
    if (m.ElseRec.RowHide == rgaDel) return;
  }
  ApplyRowCase(rf, m.ElseRec, examined);
}

void ApplyLevelCase(TReportPart& p, const TMarkCaseRec& rec, const TCol* examined, int level) {
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (!c.Visible) continue;
    for (TColMarkCase& e : c.Marks.LevelCases)
      if (e.Case == &rec && !(e.OnlyCurCol && &c != examined)) e.Props = &rec.CellProp;
  }
  // BodyMarkLevel keeps the first level whose matching case has a body layer; LevelStep resets it.
  if (p.MarkSet.BodyMarkLevel == -1 && rec.HasLayer(saBody)) p.MarkSet.BodyMarkLevel = level;
}

void EvalLevelCases(TReportPart& p, const TMark& m, const Variant& r, const TCol* examined,
                    int level) {
  bool matched = false;
  for (const TMarkCaseRec& rec : m.Cases) {
    if (!Matches(rec, r)) continue;
    matched = true;
    ApplyLevelCase(p, rec, examined, level);
  }
  if (!matched && m.HasElse) ApplyLevelCase(p, m.ElseRec, examined, level);
}

// The row opens groups from the level on: their marks are asked again.
void LevelStep(TRF& rf, int level) {
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i)
    for (TColMarkCase& e : p.Cols.GetItem(i).Marks.LevelCases)
      if (e.Case->Level >= level) e.Props = nullptr;
  if (p.MarkSet.BodyMarkLevel >= level) p.MarkSet.BodyMarkLevel = -1;
  if (p.MarkSet.HasGlobalLevelMarks)
    for (const auto& m : p.MarkSet.Marks)
      if (m->Level >= level && m->For.isEmpty())
        EvalLevelCases(p, *m, Evaluate(*m), nullptr, level);
  if (p.MarkSet.HasForMarks)
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      // The column is made current before its marks' conditions are evaluated.
      rf.Row.CurCol = &c;
      for (const TMark* m : c.Marks.Level)
        if (m->Level >= level) EvalLevelCases(p, *m, Evaluate(*m), &c, level);
    }
}

void BindCase(TCol& c, const TMark& m, const TMarkCaseRec& rec, bool forMatch) {
  bool only = false;
  bool styles = Listed(c, rec.Cols);
  // A column not in the Cols list still gets the case when the mark's For list names it and Cols
  // refers to the current column. Such a binding is marked only-current.
  if (!styles && forMatch && HasCurCol(rec.Cols)) styles = only = true;
  if (!styles) return;
  (m.Level < 0 ? c.Marks.RowCases : c.Marks.LevelCases).push_back({&rec, only, nullptr});
}

}  // namespace

void BindColumnMarks(TReportPart& p) {
  p.MarkSet.BodyMarkLevel = -1;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.Marks.Clear();
    c.RowProps = nullptr;
    for (const auto& m : p.MarkSet.Marks) {
      const bool forMatch = Listed(c, m->For);
      if (forMatch) (m->Level < 0 ? c.Marks.Row : c.Marks.Level).push_back(m.get());
      for (const TMarkCaseRec& rec : m->Cases) BindCase(c, *m, rec, forMatch);
      if (m->HasElse) BindCase(c, *m, m->ElseRec, forMatch);
    }
  }
}

void ApplyMarks(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.CurProps = &c.BodyProps;
  }
  if (p.MarkSet.HasMarks) {
    const qint64 start = orvReps_KeyProcs::Ticks();
    TCol* const savedCol = rf.Row.CurCol;
    if (p.MarkSet.HasLevelMarks) {
      if (p.RowState.FirstChangedLevel >= 0) LevelStep(rf, p.RowState.FirstChangedLevel);
      // A body layer chosen at some level is merged into the row's MarkProps (level -1).
      if (p.MarkSet.BodyMarkLevel >= 0) ApplyColMarksForArea(rf, -1, saBody);
    }
    if (p.MarkSet.HasRowMarks) {
      if (p.MarkSet.HasGlobalMarks)
        for (const auto& m : p.MarkSet.Marks)
          if (m->Level < 0 && m->For.isEmpty()) {
            rf.Row.CurCol = nullptr;
            EvalRowCases(rf, *m, Evaluate(*m), nullptr);
          }
      if (p.MarkSet.HasForMarks)
        for (int i = 0; i < p.Cols.Count(); ++i) {
          TCol& c = p.Cols.GetItem(i);
          rf.Row.CurCol = &c;
          for (const TMark* m : c.Marks.Row) EvalRowCases(rf, *m, Evaluate(*m), &c);
        }
    }
    // The caller's current column is put back, and the time spent is added to MarksTime.
    rf.Row.CurCol = savedCol;
    rf.Reading.MarksTime += orvReps_KeyProcs::Ticks() - start;
  }
  // Heads written before the row put the body properties back: the row's are kept here.
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // RowProps stays null when no mark changed the column.
    c.RowProps = c.CurProps == &c.BodyProps ? nullptr : c.CurProps;
  }
}

void ApplyColMarksForArea(TRF& rf, int level, int area) {
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    for (const TColMarkCase& e : c.Marks.LevelCases) {
      if (!e.Props || !e.Case->HasLayer(area)) continue;
      // A group row (level 0 or more) takes only cases that cover its level and merges into
      // LevelMarkProps; a body row merges into MarkProps.
      if (level >= 0 && !e.Case->HasLevel(level)) continue;
      Merge(rf.Out(), c, level >= 0 ? c.Marks.LevelMarkProps : c.Marks.MarkProps, *e.Props);
    }
  }
}

}  // namespace orvReps_Marks
