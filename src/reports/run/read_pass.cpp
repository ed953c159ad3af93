// Row reading, data advance across linked sources, re-queries during a pass and the preview
// pass with its automatic-width samples, MIN rows and saved titles and heads.
#include "reports/run/read_pass.h"

#include "reports/model/preview_saves.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/run/cross_tab_pass.h"
#include "reports/run/part_preparation.h"
#include "reports/run/mark_pass.h"
#include "reports/run/pack_pass.h"
#include "reports/run/span_pass.h"
#include "reports/run/run.h"
#include "reports/run/queries.h"
#include "reports/run/keys.h"

#include <QtCore/QScopedValueRollback>

#include <climits>
#include <utility>

namespace orvReps_MAINPrepare {

namespace {

// An index outside the part's sources gives nullptr, so source 0 can be asked for on a part that
// has none.
TRepsData* Data(const TReportPart& p, int i) {
  return i >= 0 && i < p.Datas.Count() ? p.Datas.GetItem(i) : nullptr;
}

// A missing or inactive source counts as ended, like one past its last record.
bool AtEnd(const TRepsData* d) { return !d || !d->IsActive() || d->Eof(); }

// Linked sources re-queried at a group change must be matched after the break of the main
// record that opens the group: read ahead, they would be matched with the old group's query.
bool DefersAdvance(const TReportPart& p) {
  // Multi-record rows never defer: ReadRow's loop advances them record by record.
  return p.RefreshPartByLevel && p.Datas.Count() > 1 && !p.MultiRecordRows;
}

bool HasConstColumns(const TReportPart& p) {
  for (int i = 0; i < p.CalcCols.Count(); ++i)
    if (p.CalcCols.GetItem(i)->CalcKind == 6) return true;
  return false;
}

// A linked source has data only while it stands on a record and its link matches the current main
// record.
void LinkedHasData(TReportPart& p, int i) {
  TRepsData* d = Data(p, i);
  if (d) d->HasData = !AtEnd(d) && LinkMatches(p, i);
}

void MainHasData(TReportPart& p) {
  if (TRepsData* m = Data(p, 0)) m->HasData = !AtEnd(m);
}

// Re-queried sources keep no position across the preview.
bool KeepsPosition(const TRepsData& d) { return !d.Query() || d.RefreshLevel < -1; }

}  // namespace

// ---- Rows -------------------------------------------------------------------------------------

void StartRow(TRF& rf) {
  // Each column's last value becomes PrevValue before Value is cleared; a record left pending by
  // the previous multi-record row seeds the columns it supplied.
  TReportPart& p = *rf.CurPart;
  StartCrossRow(p);  // cross-tabs take their pending case first
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.PrevValue = std::move(c.Value);
    c.Value = Variant::Null();
    if (c.Packed) {
      c.PackText.clear();
      c.PackTextReady = false;
    }
    const bool ownSource =
        c.DataIndex == p.Pass.MatchedDataIndex || c.CalcKind == 4 || c.CalcKind == 7;
    c.RecCount = 0;
    // A PendingValues list shorter than the column list seeds the missing columns with Null.
    if (p.Pass.PendingRecord && c.HasValue && ownSource) {
      // The record that ended the previous row begins this one.
      c.SavedValue = i < static_cast<int>(p.Pass.PendingValues.size())
                         ? p.Pass.PendingValues[size_t(i)]
                         : Variant::Null();
      if (c.Packed)
        orvReps_Packs::RestartPack(rf, c);
      else
        c.Value = c.SavedValue;
      c.RecCount = 1;
    } else if (c.Packed) {
      orvReps_Packs::ResetPackField(c.PackField);
    }
    // In multi-record rows each record is read into SavedValue, so that RowKeyChanged can compare
    // it with the row's Value; ReadRow points the target back to Value when the row is done.
    c.ValueTarget = p.MultiRecordRows ? &c.SavedValue : &c.Value;
  }
  // This pass runs after every seed is placed: in multi-record rows it empties SavedValue for the
  // next record while Value keeps the seed, and no column has a value yet.
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    *c.ValueTarget = Variant::Null();
    c.HasValue = false;
  }
  // RowRecCount 0 marks a multi-record row that has still to read its first record; ReadRow
  // accepts that record without a key test.
  rf.Row.RowRecCount = p.Pass.PendingRecord || !p.MultiRecordRows ? 1 : 0;
}

// Only a record of the main source can end a row; linked records always join it. Key columns of
// the main source compare the record just read, held in SavedValue, with the row's Value.
bool RowKeyChanged(TReportPart& p) {
  if (p.Pass.MatchedDataIndex != 0) return false;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    const TCol& c = p.Cols.GetItem(i);
    if (c.IsKeyField && c.DataIndex <= 0 && !(c.SavedValue == c.Value)) return true;
  }
  return false;
}

// A deferred advance is finished before the row starts. Records are then read from the current
// source: a single-record row takes one, a multi-record row packs records until the main key
// changes or the data ends.
void ReadRow(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  AdvanceRow(p);
  StartRow(rf);
  if (p.Build.EndOfData) {
    p.Pass.PendingRecord = false;
  } else {
    // The rows of linked sources that follow a main record belong to it: keep its values.
    const bool keepMain = p.Pass.CurDataIndex == 0 && p.Datas.Count() > 1 && !p.MultiRecordRows;
    // MainRowValues is rebuilt for every row read from the main source, Null where no main column
    // was read.
    if (keepMain) p.Pass.MainRowValues.assign(size_t(p.Cols.Count()), Variant::Null());
    for (;;) {
      TRepsData* source = Data(p, p.Pass.CurDataIndex);
      for (int i = 0; i < p.Cols.Count(); ++i) {
        TCol& c = p.Cols.GetItem(i);
        if (c.DataIndex == p.Pass.CurDataIndex) {
          // Only a field column of this source reads; its calculated columns start Null for every
          // record.
          if (c.CalcKind == 0 && c.DataField && source) {
            *c.ValueTarget = c.DataField->GetValue();
            c.HasValue = true;
            if (!p.MultiRecordRows) c.RecCount = 1;
            if (keepMain) p.Pass.MainRowValues[size_t(i)] = *c.ValueTarget;
          } else {
            *c.ValueTarget = Variant::Null();
            c.HasValue = false;
          }
        } else if (c.CalcKind == 5 || c.CalcKind == 7) {
          *c.ValueTarget = Variant::Null();
          c.HasValue = false;
        }
      }
      PlaceCrossRecord(rf);
      // Stage 4 calculations run once per record read, before the advance.
      if (p.CalcStage4Used) rf.CalcEachRecordColumns();
      if (DefersAdvance(p)) {
        // The row keeps its record: AdvanceRow moves on only after the row's break and output
        // steps, at the end of the pass loop or at the next ReadRow.
        p.Pass.AdvanceDeferred = true;
        p.Pass.PendingRecord = false;
        break;
      }
      // Kept because AdvanceRecord changes CurDataIndex; the pack takes the source the record came
      // from.
      const int readIndex = p.Pass.CurDataIndex;
      AdvanceRecord(p);
      p.Build.EndOfData = AtEnd(Data(p, 0));
      // In multi-record rows the record just read stays pending until it is packed; when the key
      // changed, its SavedValue is copied to PendingValues below and begins the next row.
      p.Pass.PendingRecord = p.MultiRecordRows;
      if (!p.MultiRecordRows) break;
      // The first record of a row is never tested, so every row holds at least one record.
      if (rf.Row.RowRecCount > 0 && RowKeyChanged(p)) break;  // the record stays pending
      ++rf.Row.RowRecCount;
      orvReps_Packs::PackRecord(rf, readIndex);
      p.Pass.PendingRecord = false;
      if (p.Build.EndOfData) break;
    }
  }
  if (p.MultiRecordRows) {
    // The pending record waits apart: group breaks and empty rows use the saved values.
    if (p.Pass.PendingRecord) p.Pass.PendingValues.resize(size_t(p.Cols.Count()));
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      if (p.Pass.PendingRecord) p.Pass.PendingValues[size_t(i)] = c.SavedValue;
      // Reading is over: every column's target is its Value again.
      c.ValueTarget = &c.Value;
    }
  }
  // Constant columns, pack averages and stage 3 calculations run once the whole row is read.
  if (HasConstColumns(p)) rf.SetConstColumns();
  orvReps_Packs::AveragePacks(p);
  if (p.CalcStage3Used) rf.CalcStageColumns(3);
}

void AdvanceRow(TReportPart& p) {
  // Does nothing unless ReadRow deferred the advance; a second call is a no-op.
  if (!p.Pass.AdvanceDeferred) return;
  p.Pass.AdvanceDeferred = false;
  AdvanceRecord(p);
  p.Build.EndOfData = AtEnd(Data(p, 0));
}

void AdvanceRecord(TReportPart& p) {
  // Skip formulas and re-queries on the way serve the records moved to, not the row.
  const QScopedValueRollback<bool> moving(p.Pass.RowsReading, false);
  TRepsData* main = Data(p, 0);
  if (!main) return;
  const int n = p.Datas.Count();
  if (n <= 1) {
    // With one source the main source steps, then each-row re-queries run against its new record.
    if (!AtEnd(main)) main->Next();
    if (p.RefreshPartEachRow) RefreshPartDatas(p, -1, false);
    main->HasData = !AtEnd(main);
    // ProcessedRecords counts each advance of the main source, including one asked for at its end.
    ++p.Pass.ProcessedRecords;
    return;
  }
  // MatchedDataIndex keeps the source the row was read from, for RowKeyChanged, StartRow and
  // RefreshAtBreak. From the main source the scan starts at source 1 without moving any; from
  // linked source i only i steps, and later sources are checked where they stand. Example with
  // sources 0, 1, 2 and current 1: source 1 steps; if it still matches it stays current, else
  // source 2 is tried, and if neither matches the main source moves.
  p.Pass.MatchedDataIndex = p.Pass.CurDataIndex;
  // Only the linked source that supplied the previous row moves on.
  for (int i = p.Pass.CurDataIndex > 0 ? p.Pass.CurDataIndex : 1; i < n; ++i) {
    TRepsData* d = Data(p, i);
    if (i == p.Pass.CurDataIndex && !AtEnd(d)) d->Next();
    if (AtEnd(d))
      d->HasData = false;
    else
      d->HasData = LinkMatches(p, i);
    if (d->HasData) {
      p.Pass.CurDataIndex = i;
      return;
    }
  }
  p.Pass.CurDataIndex = 0;
  if (!AtEnd(main)) main->Next();
  main->HasData = !AtEnd(main);
  ++p.Pass.ProcessedRecords;
  // Re-queries run before the linked sources are matched, so they are matched against the new main
  // record.
  if (p.RefreshPartEachRow) RefreshPartDatas(p, -1, false);
  for (int i = 1; i < n; ++i) LinkedHasData(p, i);
}

// ---- Re-queries and positions -----------------------------------------------------------------

void RefreshData(TRepsData& d, bool pass) {
  // Without a query, its dataset or a refresh formula the source is left as it is.
  if (!d.Query() || !d.Query()->DataSet() || !d.RefreshSQL) return;
  QString sql;
  // The refresh formula writes the new statement into sql, and the source is reopened with it.
  d.RefreshSQL->Execute(sql, 10, 10, 10, pass, nullptr, -1);
  orvReps_Queries::SetSQLText(*d.Query()->DataSet(), sql);
  d.Reopen();
}

// Part sources with a RefreshLevel of at least -1 are re-queried before the first row, then every
// part source's HasData is set against the main record, then the run's own sources are re-queried.
void RefreshAtPassStart(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  // No row is read yet: the columns still hold the last pass's.
  const QScopedValueRollback<bool> starting(p.Pass.RowsReading, false);
  if (p.RefreshPartEachRow || p.RefreshPartByLevel)
    for (int i = 0; i < p.Datas.Count(); ++i) {
      TRepsData* d = Data(p, i);
      if (d && d->RefreshSQL && d->RefreshLevel >= -1) RefreshData(*d, false);
    }
  MainHasData(p);
  for (int i = 1; i < p.Datas.Count(); ++i) LinkedHasData(p, i);
  if (p.RefreshDatasEachRow || p.RefreshDatasByLevel)
    for (int i = 0; i < rf.Reading.RepsDatas.Count(); ++i) {
      TRepsData* d = rf.Reading.RepsDatas.GetItem(i);
      if (d && d->RefreshSQL && d->RefreshLevel >= -1) RefreshData(*d, false);
    }
  // The pass starts where preparation (or the preview) left the main source.
  p.Build.EndOfData = AtEnd(Data(p, 0));
  // Nothing pending or deferred carries over from an earlier pass.
  p.Pass.PendingRecord = p.Pass.AdvanceDeferred = false;
}

void RefreshPartDatas(TReportPart& p, int level, bool pass) {
  // Only linked sources whose RefreshLevel equals level; -1 is the level AdvanceRecord asks for on
  // each row.
  for (int i = 1; i < p.Datas.Count(); ++i) {
    TRepsData* d = Data(p, i);
    if (!d || !d->RefreshSQL || d->RefreshLevel != level) continue;
    RefreshData(*d, pass);
    LinkedHasData(p, i);
  }
}

void RefreshAtBreak(TRF& rf, int level) {
  TReportPart& p = *rf.CurPart;
  // With the advance deferred, the record the row was read from is still at CurDataIndex;
  // otherwise MatchedDataIndex names it. Only a row of the main source re-queries the part's
  // linked sources.
  const int rowSource = p.Pass.AdvanceDeferred ? p.Pass.CurDataIndex : p.Pass.MatchedDataIndex;
  if (p.RefreshPartByLevel && rowSource == 0) RefreshPartDatas(p, level, true);
  if (p.RefreshDatasByLevel) RefreshDatas(rf.Reading.RepsDatas, level, true);
}

void RefreshDatas(TRepsDatas& datas, int level, bool pass) {
  for (int i = 0; i < datas.Count(); ++i) {
    TRepsData* d = datas.GetItem(i);
    if (d && d->RefreshSQL && d->RefreshLevel == level) RefreshData(*d, pass);
  }
}

void SaveDataPositions(TReportPart& p) {
  for (int i = 0; i < p.Datas.Count(); ++i) {
    TRepsData* d = Data(p, i);
    if (d && d->IsActive() && KeepsPosition(*d)) d->SavePosition();
  }
  // EndOfData is saved with the positions, so restoring puts the output pass back where the
  // preview began.
  p.Pass.EndOfDataSaved = p.Build.EndOfData;
}

void RestoreDataPositions(TReportPart& p) {
  for (int i = 0; i < p.Datas.Count(); ++i) {
    TRepsData* d = Data(p, i);
    if (d && d->IsActive() && KeepsPosition(*d)) d->RestorePosition();
  }
  p.Build.EndOfData = p.Pass.EndOfDataSaved;
}

// ---- Saved titles and heads -------------------------------------------------------------------

void SaveGroupTitle(TReportPart& p, int breakLevel) {
  orvReps_Saves::SaveGroupTitle(p.SaveTtls, p.Cols, p.GroupBys, breakLevel);
}

void StartNewHead(TReportPart& p) {
  // The new head becomes current; the columns it records are visible ones with automatic width or
  // of Kind 3.
  TSaveHead& h = p.SaveHeads.Add();
  p.CurSaveHead = p.SaveHeads.Count() - 1;
  // Automatically created cross-tab cases hide their columns here until a case is used.
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (c.Visible && (c.AutoWidth || c.Kind == 3)) h.Cols.Add(&c);
  }
}

TSaveHead* CurrentSaveHead(TReportPart& p) {
  // After a Clear, CurSaveHead is -1, which gives nullptr.
  return p.CurSaveHead >= 0 && p.CurSaveHead < p.SaveHeads.Count()
             ? &p.SaveHeads.GetItem(p.CurSaveHead)
             : nullptr;
}

void NextSaveHead(TReportPart& p) {
  // At the last head the index stays put.
  if (p.CurSaveHead + 1 < p.SaveHeads.Count()) ++p.CurSaveHead;
}

namespace {

// The level's live row counts trade places with the counts of the group whose head is
// written; a second call trades them back.
void SwapHeadCounts(TReportPart& p, int level) {
  // An out-of-range level swaps nothing, so paired calls still cancel out.
  if (level < 0 || level >= p.GroupBys.Count()) return;
  TGroupBy& live = p.GroupBys.GetItem(level);
  std::swap(live.RecCount, p.LevelRows.HeadRecCount);
  std::swap(live.ExistRowCount, p.LevelRows.HeadExistRowCount);
  std::swap(live.VisibleRowCount, p.LevelRows.HeadVisibleRowCount);
}

}  // namespace

void RestoreLevelValues(TRF& rf, int level) {
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // Each column's current target is remembered for SaveLevelValues, which points it back.
    c.SavedValuePtr = c.ValueTarget;
  }
  orvReps_Saves::RestoreLevelValues(p.SaveTtls, p.GroupBys.BreakCount, p.Cols, level,
                                    p.LevelRows.HeadRecCount, p.LevelRows.HeadExistRowCount,
                                    p.LevelRows.HeadVisibleRowCount);
  const bool totalsOnly = rf.Out().Document().HeadsShowTotalsOnly();
  const TGroupBy* g = level >= 0 && level < p.GroupBys.Count() ? &p.GroupBys.GetItem(level) : nullptr;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // A column with totals at this level shows them. In a totals-only head any other column goes
    // blank unless its level groups by exactly that one column; a level with two group columns
    // shows no caption.
    if (c.TotalKind != ttNone && c.TotalKind != ttCalcNotShow &&
        level < static_cast<int>(c.Totals.size())) {
      c.TotalValue = c.GetTotalValue(level, p.LevelRows.HeadRecCount);
      c.ValueTarget = &c.TotalValue;
    } else if (totalsOnly && !(g && g->GroupCols.size() == 1 && g->GroupCols.front() == &c)) {
      // A spreadsheet head shows totals and its caption column only.
      c.TotalValue = Variant::Null();
      c.ValueTarget = &c.TotalValue;
    }
  }
  // While the head is written its level counts the whole group, so an average or a count read
  // in a head text divides by the group's records, as its tail does; the live counts wait in
  // the head counters until SaveLevelValues.
  SwapHeadCounts(p, level);
}

void SaveLevelValues(TReportPart& p, int level) {
  // The counts go back before the targets do, undoing RestoreLevelValues in reverse order; a null
  // SavedValuePtr leaves a column's target as it is.
  SwapHeadCounts(p, level);
  TCols& cols = p.Cols;
  orvReps_Saves::SaveLevelValues(cols, level);
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (c.SavedValuePtr) c.ValueTarget = c.SavedValuePtr;
    c.SavedValuePtr = nullptr;
  }
}

// ---- Preview ----------------------------------------------------------------------------------

int CellTextWidth(TRepsOutput& out, TCol& c) {
  const TReportDocument& doc = out.Document();
  // Markup width comes from the text size of the current or body props, with the default font name
  // and size where unset, plus the left and right margins, a negative margin counting as 0.
  if (doc.WritesMarkup()) {
    const TCellProp& props = c.CurProps ? *c.CurProps : c.BodyProps;
    TTextSize* size = props.TextSize;
    if (!size)
      size = &out.TextSizes.FindOrAdd(out.Canvas.get(), props.FontName.isEmpty() ? out.DefFontName
                                                                                : props.FontName,
                                      props.FontSize > 0 ? props.FontSize : out.DefFontSize,
                                      props.FontStyle, false, false);
    const int rotation = props.Rotation;
    const int width = doc.TextWidth(*size, rotation, c.Text);
    return width + qMax<int>(0, props.Margins[0]) + qMax<int>(0, props.Margins[2]);
  }
  // Plain text counts the characters of the longest line: "ab\ncde" gives 3.
  int widest = 0, line = 0;
  for (const QChar ch : c.Text) {
    if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
      widest = qMax(widest, line);
      line = 0;
    } else {
      ++line;
    }
  }
  return qMax(widest, line);
}

// A caption's width: in text the longest line, each line without its leading blanks and
// line breaks and without its trailing blanks.
int CaptionTextWidth(TRepsOutput& out, TCol& c, const QString& caption) {
  if (out.Document().WritesMarkup()) {
    const TCellProp* const saved = c.CurProps;
    const QString savedText = c.Text;
    c.CurProps = &c.HeadProps;
    c.Text = caption;
    const int width = CellTextWidth(out, c);
    c.CurProps = saved;
    c.Text = savedText;
    return width;
  }
  // For "  Sum \r\nper year" the lines trim to "Sum" and "per year", widths 3 and 8, so the
  // caption is 8 wide.
  QString lines = caption;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  int widest = 0;
  for (const QString& line : lines.split(QLatin1Char('\n'))) {
    qsizetype from = 0, to = line.size();
    while (from < to && line.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && line.at(to - 1) == QLatin1Char(' ')) --to;
    widest = qMax<int>(widest, int(to - from));
  }
  return widest;
}

void SampleCaptionWidth(TRepsOutput& out, TCol& c) {
  // Skipped unless the column is visible or of Kind 3 and its head counts for automatic width; the
  // caption comes from the head formula, else from the display name.
  if (!(c.Visible || c.Kind == 3) || !c.AutoWidthHead) return;
  QString caption;
  if (c.HeadFormat)
    c.HeadFormat->Execute(caption, INT_MAX, INT_MAX, INT_MAX, false, &c, -1);
  else
    caption = c.DisplayName;
  c.AddAutoWidthSample(CaptionTextWidth(out, c, caption));
}

void SampleTotalWidth(TRF& rf, TCol& c, int level) {
  if (c.Visible && c.TotalKind != ttNone && c.TotalKind != ttCalcNotShow && c.AutoWidthTotal &&
      c.AutoWidth && level < static_cast<int>(c.Totals.size())) {
    // Text is borrowed for the measurement and put back afterwards.
    const QString saved = c.Text;
    c.Text = rf.ColValueToText(c, -1, c.Value, level);
    c.AddAutoWidthSample(CellTextWidth(rf.Out(), c));
    c.Text = saved;
  }
  // The level's totals are cleared for every column, sampled or not; a negative level clears from
  // 0.
  c.ClearTotals(qMax(0, level));
}

void CollectAutoWidthSamples(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  // Where borders do not collapse, a cell's borders are its separators.
  const TReportDocument& doc = rf.Out().Document();
  const bool borders = doc.WritesMarkup() && !doc.CollapsesBorders();
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (!c.Visible) continue;
    // Below 100 percent a Null value gives no sample; at 100 every visible row counts.
    if (c.AutoWidth && (c.AutoWidthPercent >= 100 || !c.ValueTarget->IsNull())) {
      c.Text = rf.ColValueToText(c, i, *c.ValueTarget, -1);
      c.AddAutoWidthSample(CellTextWidth(rf.Out(), c));
    }
    // Separator widths only grow, up to the widest border seen.
    if (borders && c.CurProps) {
      c.LeftSepWidth = qMax<qint32>(c.LeftSepWidth, c.CurProps->BorderWidths[0]);
      c.RightSepWidth = qMax<qint32>(c.RightSepWidth, c.CurProps->BorderWidths[2]);
    }
  }
}

void AddEmptyGroupRows(TRF& rf, int count) {
  TReportPart& p = *rf.CurPart;
  // Rows are added without reading: the row state is saved around them, and each passes through
  // marks, visibility, packs, spans, samples and totals as a read row does.
  if (count <= 0) return;
  rf.SaveRowState();
  for (int r = 0; r < count; ++r) {
    p.RowState.RowAction = 0;
    if (p.RowSpansUsed) orvReps_Span::EvalRowSpanConds(p);
    orvReps_Marks::ApplyMarks(rf);
    rf.DecideRowVisibility();
    orvReps_Packs::FlushRowPacks(rf, true);
    if (p.RowSpansUsed && p.RowState.RowExists) orvReps_Span::UpdateRowSpanTexts(rf);
    if (p.RowState.RowVisible && p.ColKeys.AutoWidthUsed) CollectAutoWidthSamples(rf);
    rf.AddRowToTotals();
  }
  rf.RestoreRowState();
}

// The shallowest level short of its MIN gets the rows; deeper ones wait for their breaks.
void FillMinGroupRows(TRF& rf) {
  const TGroupBys& g = rf.CurPart->GroupBys;
  for (int level = 0; level < g.Count(); ++level) {
    const TGroupBy& l = g.GetItem(level);
    // Example: MIN 5 at level 0 with 3 existing rows adds 2 rows there, and deeper levels are not
    // looked at this time.
    if (l.MinCount > 0 && l.ExistRowCount < l.MinCount) {
      AddEmptyGroupRows(rf, l.MinCount - l.ExistRowCount);
      return;
    }
  }
}

void PreviewBreakStep(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  // -1 means no level changed; a part with one level never breaks here.
  p.RowState.FirstChangedLevel = -1;
  if (!p.SeveralLevels) return;
  TBreakHooks hooks;
  hooks.AddMinRows = [&rf](int, int rows) { AddEmptyGroupRows(rf, rows); };
  // Before a group closes, its title and pack variables are saved; at the new-head level empty
  // cases are filled and widths updated before a new head starts, so each head samples only its
  // own groups.
  hooks.Closing = [&rf, &p](int level) {
    if (p.LevelStatsNeeded) SaveGroupTitle(p, level);
    orvReps_Packs::SavePackVars(rf, level);
    if (p.GroupBys.NewHeadBreakLevel >= 0) {
      FillEmptyCases(p);
      rf.UpdateAutoWidths();
      StartNewHead(p);
    }
  };
  hooks.Refresh = [&rf](int level) { RefreshAtBreak(rf, level); };
  p.RowState.FirstChangedLevel = p.GroupBys.ProcessBreak(p.Cols, false, hooks);
  p.RowState.RowNewTableLevel = p.GroupBys.NewHeadBreakLevel;
}

void PreviewLoop(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  // Rows are read for the whole loop; the flag is restored on return.
  const QScopedValueRollback<bool> reading(p.Pass.RowsReading, true);
  ResetCrossCounters(p);
  RefreshAtPassStart(rf);
  // Saved after the pass-start re-queries, so the output pass restarts from the same records.
  SaveDataPositions(p);
  // The part's records are added both to the run's record total and to the progress total.
  rf.Prep.RecordTotal += p.RecordCount;
  rf.Progress.RecordsTotal += p.RecordCount;
  p.Pass.PackTextsWanted = !p.ColKeys.AutoWidthUsed;
  p.Pass.OutputPass = false;
  p.SaveTtls.Clear();
  p.SaveHeads.Clear();
  p.GroupBys.BreakCount = 0;
  StartNewHead(p);
  bool first = true;
  // The body runs at least once, so a part with no records still passes one row through marks,
  // visibility and totals; reading goes on while data or a pending record remains.
  do {
    p.RowState.RowAction = 0;
    ReadRow(rf);
    // The first row opens every level instead of breaking.
    if (first)
      p.RowState.FirstChangedLevel = 0;
    else
      PreviewBreakStep(rf);
    if (p.RefreshDatasEachRow) RefreshDatas(rf.Reading.RepsDatas, -1, true);
    if (p.CalcStage2Used) rf.CalcStageColumns(2);
    RegisterCaseCols(p);
    if (p.RowSpansUsed) orvReps_Span::EvalRowSpanConds(p);
    orvReps_Marks::ApplyMarks(rf);
    rf.DecideRowVisibility();
    if (p.CalcStage1Used) rf.CalcStageColumns(1);
    orvReps_Packs::FlushRowPacks(rf, false);
    if (p.RowSpansUsed && p.RowState.RowExists) orvReps_Span::UpdateRowSpanTexts(rf);
    if (p.RowState.RowVisible && p.ColKeys.AutoWidthUsed) CollectAutoWidthSamples(rf);
    if (p.ColKeys.TotalsWanted) rf.AddRowToTotals();
    orvReps_Progress::CountRecord(rf);
    AdvanceRow(p);
    first = false;
  } while (!p.Build.EndOfData || p.Pass.PendingRecord);
  // After the last row come the MIN rows, empty cases, the top level's title and pack variables,
  // then the automatic widths.
  FillMinGroupRows(rf);
  FillEmptyCases(p);
  if (p.LevelStatsNeeded) {
    p.RowState.FirstChangedLevel = 1;
    SaveGroupTitle(p, 1);
  }
  orvReps_Packs::SavePackVars(rf, 0);
  rf.UpdateAutoWidths();
  // The output's first row has no row before it, as in a part read without a preview.
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.ClearTotals(0);
    c.Value = c.PrevValue = Variant::Null();
  }
  // Level counters start afresh for the output pass.
  rf.ResetLevelCounters(false, false);
  RestoreDataPositions(p);
}

void PreviewPart(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  const qint64 start = orvReps_KeyProcs::Ticks();
  orvReps_Progress::SetProgressStage(rf, 1);
  rf.Row.CurLevel = -1;
  p.GroupBys.BreakCount = 0;
  p.GroupBys.Titles = &p.SaveTtls;
  // Without preview reading no heads are saved, and the output pass finds none.
  if (p.PreviewReads) {
    PreviewLoop(rf);
    // The output pass starts from the first saved head.
    p.CurSaveHead = p.SaveHeads.Count() > 0 ? 0 : -1;
  } else {
    // Heads of an earlier build point at columns that preparation has made anew.
    p.SaveHeads.Clear();
    p.CurSaveHead = -1;
  }
  p.Cols.ClampWidths(true);
  if (p.StyledOutput) RestoreCrossColsVisible(p);
  if (p.RowSpansUsed) orvReps_Span::StartRowSpans(p);
  // The output pass wants pack texts, counts breaks and pack variables from 0, and reads from the
  // main source.
  p.Pass.PackTextsWanted = true;
  p.Pass.OutputPass = true;
  p.GroupBys.BreakCount = 0;
  p.Packs.NextSavePackVar = 0;
  p.Pass.CurDataIndex = p.Pass.MatchedDataIndex = 0;
  // The preview's milliseconds, whether it read rows or not, go to PreviewTime.
  rf.Prep.PreviewTime += orvReps_KeyProcs::Ticks() - start;
}

}  // namespace orvReps_MAINPrepare
