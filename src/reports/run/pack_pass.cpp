/*
 * Packs several records into one row's cells and keeps packed variables per group. PACK
 * definitions bind to columns by field list, each record a row takes is fed into its packed
 * columns, and at the row's end they get their cell texts. In the preview the packed variables
 * also take each row's values and are saved and emptied at each group close. In the output pass
 * DropPackVars reads those saved records back in the same order to define the variables.
 */
#include "reports/run/pack_pass.h"

#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"
#include "reports/lang/argument_words.h"
#include "reports/model/cross_tabs.h"
#include "reports/output/format_strings.h"
#include "reports/run/run.h"

#include <climits>

namespace orvReps_Packs {

namespace {

bool Missing(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// A problem of a PACK or PACKVAR found once the columns exist: named with its key's line.
[[noreturn]] void PackError(TRF& rf, const TPackField& pack, const QString& what) {
  // No variable name means PACK, else PACKVAR; the key's line is added only when the parser and
  // item index are known.
  const QString key = pack.VarName.isEmpty() ? QStringLiteral("-Pack") : QStringLiteral("-PackVar");
  QString text = key + QStringLiteral(": ") + what;
  if (rf.Pars && pack.ItemIndex >= 0)
    text += QStringLiteral(" (строка %1)").arg(rf.Pars->GetItemLine(pack.ItemIndex));
  RaiseRepsError(rf, recGeneralError, {text}, false);
  throw;  // not reached: the error above never returns
}

// Before the preview has measured the columns the cell is as wide as its text may be.
int CellWidth(const TRF& rf, const TCol* col) {
  if (!col) return INT_MAX;
  // Output pass: a measured positive width. Before it, an auto-width column is unbounded and any
  // other is 10 wide.
  if (rf.CurPart->Pass.OutputPass && col->Width > 0) return col->Width;
  return col->AutoWidth ? INT_MAX : 10;
}

QString RunFormat(TRF& rf, TFormatCommands* format, TCol* col) {
  QString s;
  if (!format) return s;
  // The column is current while the format runs, so its references resolve against it.
  TCol* const saved = rf.Row.CurCol;
  if (col) rf.Row.CurCol = col;
  format->Execute(s, INT_MAX, INT_MAX, CellWidth(rf, col), true, col, -1);
  rf.Row.CurCol = saved;
  return s;
}

// One element: the pack's FORMAT with the value as the column's, else the column's own text.
QString ElementText(TRF& rf, TPackField& pack, TCol* col, const Variant& v) {
  Variant value = v;
  if (!col) return pack.Format ? RunFormat(rf, pack.Format.get(), nullptr)
                               : Missing(value) ? QString() : value.ToString();
  // The value target and PackTextReady are swapped for the element and restored on every exit, an
  // exception included.
  Variant* const target = col->ValueTarget;
  const bool ready = col->PackTextReady;
  col->ValueTarget = &value;
  col->PackTextReady = false;
  QString text;
  try {
    text = pack.Format ? RunFormat(rf, pack.Format.get(), col)
                       : rf.ColValueToText(*col, -1, value, -1, CellWidth(rf, col), true, {},
                                           false);
  } catch (...) {
    col->ValueTarget = target;
    col->PackTextReady = ready;
    throw;
  }
  col->ValueTarget = target;
  col->PackTextReady = ready;
  return text;
}

void Feed(TRF& rf, TPackField& pack, TCol* col, Variant& acc, const Variant& v) {
  PackAccumulate(pack, acc, v);
  PackPutValue(pack, v, [&](const Variant& x) { return ElementText(rf, pack, col, x); });
}

QString Compose(TRF& rf, TPackField& pack, TCol* col) {
  // An open range is closed first; the text is Start's output, then Target, then Final's output.
  if (pack.RangeOn) CloseRange(pack);
  return RunFormat(rf, pack.Start.get(), col) + pack.Target + RunFormat(rf, pack.Final.get(), col);
}

// A list item that names columns (not "*" and not an exclusion) and matches none of them.
QString MissingItem(const TCols& cols, const QString& list) {
  // Empty items, "*" and "-" exclusions are skipped; e.g. "A.NAME, -B.X, C.Q" without a C.Q column
  // returns "C.Q", and empty means all matched.
  QStringList items;
  orvReps_Lib::SplitList(items, list, QLatin1Char(','));
  for (QString item : items) {
    item = item.trimmed();
    if (item.isEmpty() || item == QLatin1String("*") || item.startsWith(QLatin1Char('-')))
      continue;
    bool found = false;
    for (int i = 0; i < cols.Count() && !found; ++i) {
      const TCol& c = cols.GetItem(i);
      bool include = false;
      found = orvReps_Values::MatchInList(0, 0, c.Alias, c.FieldName, item, include) >= 0 &&
              include;
    }
    if (!found) return item;
  }
  return {};
}

int ClearLevel(TRF& rf, const TPackField& pack) {
  const TGroupBys& levels = rf.CurPart->GroupBys;
  const QString text = pack.Fields.trimmed();
  // Empty means level 0; a number must index a level ("2" of three levels gives 2, "5" is
  // refused); other text matches group columns in upper case, the first level winning.
  if (text.isEmpty()) return 0;
  bool ok = false;
  const int n = text.toInt(&ok);
  if (ok) {
    if (n < 0 || n >= levels.Count())
      PackError(rf, pack, QStringLiteral("нет группировки %1 в ClearBy").arg(text));
    return n;
  }
  const QString ref = orvReps_Lib::UpperCase(text);
  for (int l = 0; l < levels.Count(); ++l)
    for (const TCol* c : levels.GetItem(l).GroupCols)
      if (c && c->MatchesHeadRef(ref)) return l;
  PackError(rf, pack, QStringLiteral("нет группировки \"%1\" в ClearBy").arg(text));
}

}  // namespace

void BindPackToCol(const std::vector<TPackField>& defs, TPartPacks& packs, TCol& col) {
  // Cleared first so a column no PACK names ends unpacked; the definitions are walked newest
  // first, so the last matching PACK wins.
  col.Packed = false;
  col.PackTextReady = false;
  for (auto it = defs.rbegin(); it != defs.rend(); ++it) {
    bool include = false;
    if (orvReps_Values::MatchInList(0, 0, col.Alias, col.FieldName, it->Fields, include) < 0 ||
        !include)
      continue;
    col.PackField = *it;
    ResetPackField(col.PackField);
    col.Packed = true;
    packs.PacksOn = true;
    return;
  }
}

void InitCrossColPacks(TPartPacks& packs, THors& h) {
  for (int k = 0; k < h.Count(); ++k)
    for (TCol* c : h.GetItem(k).Cols) {
      if (c->Packed || !c->IsNumeric) continue;
      InitPackField(c->PackField);
      c->PackField.Form = ftSum;
      c->Packed = true;
      c->PackTextReady = false;
      packs.PacksOn = true;
    }
}

void PreparePacks(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  for (const TPackField& pack : rf.Cursors.PackDefs) {
    const QString item = MissingItem(p.Cols, pack.Fields);
    if (!item.isEmpty()) PackError(rf, pack, QStringLiteral("не найдено поле \"%1\"").arg(item));
  }
  const int levels = p.GroupBys.Count();
  p.Packs.PackVarLevels.assign(p.Packs.PackVars.size(), 0);
  // At least one slot, so level 0 fits without grouping; the deepest level starts at -1, so
  // SavePackVars does nothing without variables.
  p.Packs.LevelPackVars.assign(size_t(qMax(levels, 1)), {});
  p.Packs.DeepestPackVarLevel = -1;
  for (size_t i = 0; i < p.Packs.PackVars.size(); ++i) {
    TPackField& v = p.Packs.PackVars[i];
    v.Col = nullptr;
    if (!v.ColName.trimmed().isEmpty()) {
      v.Col = p.Cols.FindCol(v.ColName.trimmed());
      if (!v.Col) PackError(rf, v, QStringLiteral("не найдено поле \"%1\" в Col").arg(v.ColName));
    }
    const int level = ClearLevel(rf, v);
    p.Packs.PackVarLevels[i] = level;
    p.Packs.LevelPackVars[size_t(level)].push_back(qint32(i));
    p.Packs.DeepestPackVarLevel = qMax(p.Packs.DeepestPackVarLevel, level);
    ResetPackField(v);
  }
  p.Packs.SavedPackVars.Clear();
  p.Packs.NextSavePackVar = 0;
}

void RestartPack(TRF& rf, TCol& col) {
  ResetPackField(col.PackField);
  col.Value = Variant::Null();
  Feed(rf, col.PackField, &col, col.Value, col.SavedValue);
}

void PackRecord(TRF& rf, int readIndex) {
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // A case column has a value only when its case took the record.
    if (!c.HasValue) continue;
    if (!c.Packed) {
      // An unpacked column keeps the row's first value.
      if (c.RecCount > 0) continue;
      c.Value = c.SavedValue;
      c.RecCount = 1;
      continue;
    }
    // Fed only by the source just read, unless its CalcKind is 4 or 7; RecCount counts the records
    // fed.
    if (c.DataIndex != readIndex && c.CalcKind != 4 && c.CalcKind != 7) continue;
    Feed(rf, c.PackField, &c, c.Value, *c.ValueTarget);
    ++c.RecCount;
  }
}

void AveragePacks(TReportPart& p) {
  if (!p.Packs.AveragePacks) return;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // E.g. a sum of 30 over 3 records becomes 10; columns with no records or no value are left.
    if (!c.Packed || c.PackField.Form != ftAverage || c.RecCount <= 0 || Missing(c.Value))
      continue;
    try {
      c.Value = c.Value / Variant(c.RecCount);
    } catch (...) {
      // A value that is no number stays as it is.
    }
  }
}

void FlushRowPacks(TRF& rf, bool emptyRow) {
  TReportPart& p = *rf.CurPart;
  if (!p.Packs.PacksOn) return;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (!c.Packed || c.RecCount <= 0) continue;
    TPackField& pack = c.PackField;
    // Text-building packs with elements compose; other packed columns show their accumulated
    // value's text.
    if (pack.BuildsText && pack.Count > 0) {
      c.PackText = Compose(rf, pack, &c);
      c.PackTextReady = true;
    } else {
      c.PackText = rf.ColValueToText(c, i, c.Value, -1, CellWidth(rf, &c), true, {}, false);
    }
  }
  // Variables are fed only in the preview, not from an empty row; one with a column takes its row
  // value as the current column, one without is fed a null.
  if (p.Pass.OutputPass || !p.Packs.HasPackVars || emptyRow) return;
  TCol* const saved = rf.Row.CurCol;
  for (TPackField& v : p.Packs.PackVars) {
    if (v.Col) {
      rf.Row.CurCol = v.Col;
      Feed(rf, v, v.Col, v.Acc, v.Col->Value);
    } else {
      Feed(rf, v, nullptr, v.Acc, Variant::Null());
    }
  }
  rf.Row.CurCol = saved;
}

void SavePackVars(TRF& rf, int level) {
  TReportPart& p = *rf.CurPart;
  // One record per call saves the variables of this level and deeper, e.g. level 1 with variables
  // at 0..2 saves levels 1 and 2, each reset after.
  if (!p.Packs.HasPackVars || level < 0 || level > p.Packs.DeepestPackVarLevel) return;
  TSavePackVar& saved = p.Packs.SavedPackVars.Add(level);
  for (int l = level; l <= p.Packs.DeepestPackVarLevel; ++l) {
    for (const qint32 index : p.Packs.LevelPackVars[size_t(l)]) {
      TPackField& v = p.Packs.PackVars[size_t(index)];
      if (v.Form == ftAverage && v.Count > 0 && !Missing(v.Acc)) {
        try {
          v.Acc = v.Acc / Variant(v.Count);
        } catch (...) {
          // A sum that is no number stays as it is.
        }
      }
      QString text;
      if (v.BuildsText && v.Count > 0) {
        text = Compose(rf, v, v.Col);
      } else if (v.Col) {
        // Without elements: the column's text of the accumulated value, unbounded in width; a
        // variable with no column and no elements saves empty text.
        const bool ready = v.Col->PackTextReady;
        v.Col->PackTextReady = false;
        text = rf.ColValueToText(*v.Col, -1, v.Acc, -1, INT_MAX, true, {}, false);
        v.Col->PackTextReady = ready;
      }
      saved.Entries.push_back({index, text});
      ResetPackField(v);
    }
  }
}

void DropPackVars(int level, TPartPacks& packs, TDefs& defs) {
  if (!packs.HasPackVars || packs.DeepestPackVarLevel < level) return;
  // h is the exclusive top of the levels still to define. Deeper records are skipped; each other
  // record defines its variables from max(record level, break level) up to below h, lowers h to
  // that bound, and the walk stops after a record whose level is at most the break level. E.g.
  // deepest 2, break 1, records at 2, 2, 1: the first defines level 2, the second is skipped, the
  // third defines level 1.
  int h = packs.DeepestPackVarLevel + 1;
  for (int i = packs.NextSavePackVar; i < packs.SavedPackVars.Count(); ++i) {
    const TSavePackVar& s = packs.SavedPackVars.GetItem(i);
    if (s.Level >= h) continue;
    const int m = qMax(s.Level, level);
    for (const TOneSavePackVar& e : s.Entries) {
      const int l = packs.PackVarLevels[size_t(e.Var)];
      if (l >= m && l < h)
        defs.SetDef(packs.PackVars[size_t(e.Var)].VarName, e.Text, dkScript, true);
    }
    h = m;
    if (s.Level <= level) break;
  }
  ++packs.NextSavePackVar;
}

}  // namespace orvReps_Packs
