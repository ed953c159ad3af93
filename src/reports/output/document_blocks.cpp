/*
 * Writes the rows of a report part's table: group heads and tails, totals rows, body rows, area
 * texts and COPY blocks, across every horizontal page. Each block points the columns' current
 * properties at its own property block, may turn negative cells red, and points them back at the
 * body properties afterwards. CountRowsN keeps per-page row counts and, on page 0, the counts
 * behind frozen rows and print titles; these depend on CurArea and CurLevel, so SetArea and the
 * level must be set before a row is counted. Table open and close calls are tracked per page and
 * can be deferred. A COPY block's page-0 output is captured and then replayed for the extra
 * copies. WriteGroupHead and WriteGroupTail call each other: a head's total row goes through the
 * tail writer, and a tail's repeated head goes through the head writer.
 */
#include "reports/output/document_blocks.h"

#include "reports/lang/argument_words.h"
#include "reports/output/document_writers.h"
#include "reports/output/format_writer.h"
#include "reports/output/ods_document.h"

namespace {

using namespace orvReps_DocWriters;

// Counting scans the text: only when the page's count, or page 1's frozen or print-title
// rows, read it.
bool RowsWanted(const TDocRun& run, int page) {
  // With CountsRows every page keeps a count; otherwise only page 0 needs one, and only when a
  // freeze limit or a counted print-title limit is set.
  if (run.CountsRows) return true;
  if (page != 0) return false;
  const TTitleRowCounts& t = run.TitleRows;
  return t.Freeze.Area != saNone || (run.Part->Document().CountsPrintTitleRows() &&
                                     (t.TitleStart.Area != saNone || t.TitleEnd.Area != saNone));
}

int RowsIn(const TDocRun& run, int page, const QString& text) {
  return RowsWanted(run, page) ? run.Part->Document().RowsIn(text) : 0;
}

// Columns printed on the page take the cell properties of a block; the rest keep theirs.
void UseProps(TDocRun& run, int page, TCellProp TCol::*props) {
  TCols& cols = *run.Part->Cols;
  // The member pointer picks the block (head, total, …); columns on other pages keep whatever
  // CurProps pointed at.
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (c.IsOnHPage(page)) c.CurProps = &(c.*props);
  }
}

// A numeric value that is not at or above zero; the common types are read in place (every
// row asks for every column that shows negatives in red).
bool NotAtOrAboveZero(const Variant& v) {
  // The negated comparison also treats NaN as not at or above zero, so a NaN value is shown red.
  if (v.VType() == varDouble) return !(v.RawDouble() >= 0);
  if (v.VType() == varInteger || v.VType() == varInt64) return v.RawInt64() < 0;
  return v.IsNumeric() && !(v.ToDouble() >= 0);
}

// Markup outputs: a negative value of a column that shows negatives in red is red in this
// row; its text is already set.
void RedNegatives(TDocRun& run, int page, const Variant TCol::*value) {
  // Documents that write lines return here and leave the properties unchanged.
  if (run.Part->Document().WritesLines()) return;
  TCols& cols = *run.Part->Cols;
  // RedProps holds one slot per column; the copy gets the red color, so the column's own property
  // blocks are never changed.
  run.RedProps.resize(size_t(cols.Count()));
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.RedNegatives || !c.IsOnHPage(page) || !NotAtOrAboveZero(c.*value)) continue;
    run.RedProps[size_t(i)] = *c.CurProps;
    run.RedProps[size_t(i)].Color = 255;
    c.CurProps = &run.RedProps[size_t(i)];
  }
}

// The body properties of the row being written: the marks' and spans' when they gave some.
void RestoreBodyProps(TDocRun& run) {
  TCols& cols = *run.Part->Cols;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    // RowProps, when set, overrides the body properties for this row.
    c.CurProps = c.RowProps ? c.RowProps : &c.BodyProps;
  }
}

// The text of a level's area on every page, when the area is shown and the page has one.
void WriteAreaTexts(TDocRun& run, int level, int area, qint32 rlAction, qint32 rlAreas) {
  const TGroupBy& g = run.Part->Groups->GetItem(level);
  bool show = false, hidden = false;
  AreaVisibility(g.AreaHide[area], rlAction, rlAreas, area, show, hidden);
  // With no text callback, or an area that is not shown, nothing is written and the current area
  // is left as it was.
  if (!show || !run.LevelText) return;
  const int pages = run.Pages->Count();
  for (int p = 0; p < pages; ++p) {
    TAreaText t;
    // The callback gets the slot for this page: with 3 pages, pages 0, 1 and 2 ask for slots 0, 1
    // and 2; with 2 pages, page 1 asks for slot 2.
    if (!run.LevelText(level, area, PageTextSlot(p, pages), t)) continue;
    SetArea(run, area);
    CountRowsN(run, p, WriteTitleText(run, p, t, hidden));
  }
}

// One row of a level on a page with the area's visibility and the level's outline.
void WriteLevelRow(TDocRun& run, int page, TVirRow* row, bool hidden, int outline) {
  if (!row) return;
  TableOpen(run, page);
  row->Outline.Hidden = hidden;
  // The outline level is clamped to fit qint8, so 200 becomes 127 and -5 becomes -1.
  row->Outline.Level = static_cast<qint8>(qBound(-1, outline, 127));
  QString text;
  row->Write(text);
  MarkTitleRows(run, page, text);
  run.Pages->AddOutput(page, text, okContent);
  CountRowsN(run, page, RowsIn(run, page, text));
}

int LevelOutline(const TGroupBy& g, int level) { return g.HasOutline ? level : 0; }

// A COPY text stands outside the table, or in the title row where no text may stand there.
TAreaText CopyArea(const TDocRun& run, const QString& text) {
  // Mode 1 puts the text in the title row when the document holds only tables; mode 0 closes the
  // table and writes it as plain text. Outline -1 keeps the title row's level.
  return {text, run.Part->Document().HoldsTablesOnly() ? 1 : 0, -1};
}

void StartCopy(TDocRun& run) {
  QString text;
  // Slot 0 is written once before capturing starts, so it is not repeated in the copies.
  if (run.CopyText && run.CopyText(0, text)) WriteTitleText(run, 0, CopyArea(run, text), false);
  run.CopyBetween.clear();
  // A false return leaves CopyBetween null even if the callback wrote into it; FinishCopy writes a
  // between text only when it is not null.
  if (run.CopyText && !run.CopyText(1, run.CopyBetween)) run.CopyBetween = QString();
  run.Captured.clear();
  run.CapturedTableCalls.clear();
  // From here on, page-0 output is recorded in Captured, and the table state at the start is
  // remembered for the replays.
  run.CopyStartsInTable = run.Pages->State(0).TableOpen;
  run.Pages->Capture = &run.Captured;
}

void FinishCopy(TDocRun& run) {
  // Capturing stops before the replay, so the replayed lines are not captured again.
  run.Pages->Capture = nullptr;
  const QStringList lines = run.Captured;
  const auto calls = run.CapturedTableCalls;
  // The first copy was already written while it was being captured; copies 2 to CopyCount replay
  // it.
  for (int copy = 2; copy <= run.CopyCount; ++copy) {
    if (!run.CopyBetween.isNull()) WriteTitleText(run, 0, CopyArea(run, run.CopyBetween), false);
    // Each copy starts in the table state the block started in.
    if (run.CopyStartsInTable) TableOpen(run, 0);
    size_t call = 0;
    for (qsizetype i = 0; i <= lines.size(); ++i) {
      for (; call < calls.size() && calls[call].first == i; ++call)
        calls[call].second ? TableOpen(run, 0) : TableClose(run, 0);
      if (i < lines.size()) run.Pages->AddOutput(0, lines[i], okContent);
    }
  }
  QString last;
  if (run.CopyText && run.CopyText(2, last)) WriteTitleText(run, 0, CopyArea(run, last), false);
  run.Captured.clear();
  run.CapturedTableCalls.clear();
}

void TotalsRow(TDocRun& run, int level, int page, bool hidden, int area) {
  TGroupBys& groups = *run.Part->Groups;
  const TGroupBy& g = groups.GetItem(level);
  THPageSlot& slot = run.Pages->Slot(page);
  // A page slot without a group row for this level writes no totals.
  if (level >= slot.GrpRows.Count()) return;
  TGrpRow& r = slot.GrpRows.GetItem(level);
  if (!r.TotalRow) return;
  r.LegendText = run.LegendText ? run.LegendText(level, page) : QString();
  TCols& cols = *run.Part->Cols;
  // Total properties apply from here until the body properties are restored at the end.
  UseProps(run, page, &TCol::TotalProps);
  if (run.MarkArea) run.MarkArea(level, area);
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.IsOnHPage(page)) continue;
    c.TotalText.clear();
    // Columns with ttNone or ttCalcNotShow keep an empty total text.
    if (c.TotalKind != ttNone && c.TotalKind != ttCalcNotShow && run.SetTotalText)
      run.SetTotalText(c, level);
  }
  RedNegatives(run, page, &TCol::TotalValue);
  if (run.LegendStyle) run.LegendStyle(level, r.LegendProps);
  TableOpen(run, page);
  r.TotalRow->Outline.Hidden = hidden;
  r.TotalRow->Outline.Level = static_cast<qint8>(qBound(-1, LevelOutline(g, level), 127));
  QString text;
  r.TotalRow->Write(text);
  MarkTitleRows(run, page, text);
  run.Pages->AddOutput(page, text, okContent);
  CountRowsN(run, page, RowsIn(run, page, text));
  RestoreBodyProps(run);
}

}  // namespace

namespace orvReps_DocWriters {

void AreaVisibility(qint32 a, qint32 action, qint32 areas, int area, bool& show, bool& hidden) {
  // The ROWSLESS action applies only when areas is 0 (all areas) or has this area's bit set. For
  // example, areas 0b100 affects area 2 but not area 1.
  const qint32 effective = areas == 0 || (areas >> area & 1) ? action : rhtNone;
  switch (effective) {
    // With no action, the area's own setting decides: rhtDel removes it and rhtHide hides it.
    case rhtNone:
      show = a != rhtDel;
      hidden = a == rhtHide;
      break;
    case rhtHide:
      show = a != rhtDel;
      hidden = show;
      break;
    case rhtDel: show = hidden = false; break;
    // Any other action shows the area unhidden, whatever its own setting.
    default: show = true; hidden = false;
  }
}

int PageTextSlot(int page, int pages) {
  // Slot 0 is the first page, slot 2 the last page when there are several, and slot 1 every other
  // page.
  if (page == 0) return 0;
  return pages > 1 && page == pages - 1 ? 2 : 1;
}

namespace {

// Whether the area written lies before a limit (or at it, with atToo). Only the head areas of
// a level lie before anything: a body, tail or foreign row ends every count.
bool BeforeLimit(const TDocRun& run, const TTitleRowLimit& limit, bool atToo) {
  const qint32 area = run.CurArea, level = run.CurLevel;
  // Only areas from saHText1 to saHText2 inside a level can lie before a limit; no level, or any
  // other area, means not before.
  if (limit.Area == saNone || level < 0 || area < saHText1 || area > saHText2) return false;
  qint32 at = limit.Level;
  if (at < 0) at = run.Part && run.Part->Groups ? run.Part->Groups->Count() - 1 : 0;
  // A limit on a deeper level lies after every area of the current level. For example, a limit at
  // level 2 with current level 1 gives true. On the same level, area order decides.
  return at > level || (at == level && (atToo ? area <= limit.Area : area < limit.Area));
}

// Adds the rows while the area lies before the limit; the first row past it closes the count.
void CountUpTo(const TDocRun& run, TTitleRowLimit& limit, bool atToo, qint32& count, int rows) {
  if (limit.Area == saNone) return;
  // Once rows are written past the limit, its area becomes saNone, so later rows are not counted
  // even if head areas come back. Zero rows keep the limit open.
  if (BeforeLimit(run, limit, atToo))
    count += rows;
  else if (rows > 0)
    limit.Area = saNone;
}

// The level a limit names: -1 stands for the part's deepest.
qint32 LimitLevel(const TDocRun& run, qint32 level) {
  if (level >= 0) return level;
  // qMax keeps the level at 0 when the part has no groups.
  return run.Part && run.Part->Groups ? qMax(0, run.Part->Groups->Count() - 1) : 0;
}

}  // namespace

void ArmTitleRows(TDocRun& run) {
  if (!run.Part->Ods) return;
  TOdsTitleRows& t = run.Part->Ods->Titles;
  // Any title rows from an earlier part are cleared before the new ones are armed.
  t = TOdsTitleRows();
  const TTitleRowCounts& k = run.TitleRowKeys;
  // Area limits take precedence over explicit row numbers.
  if (k.TitleStart.Area != saNone) {
    t.StartArea = k.TitleStart.Area;
    t.StartLevel = LimitLevel(run, k.TitleStart.Level);
    t.EndArea = k.TitleEnd.Area;
    t.EndLevel = LimitLevel(run, k.TitleEnd.Level);
  } else if (run.TitleFirstRow > 0) {
    t.StartRow = run.TitleFirstRow;
    // The end row is at least the first row: first 5 and last 3 give rows 5 to 5.
    t.EndRow = qMax(run.TitleLastRow, run.TitleFirstRow);
  }
}

void MarkTitleRows(TDocRun& run, int page, QString& text) {
  if (page != 0 || !run.Part->Ods || !run.Part->Document().KeepsSheetState()) return;
  TOdsTitleRows& t = run.Part->Ods->Titles;
  if (!t.Pending()) return;
  // A row outside any group (CurLevel -1) is matched as level 0.
  const qint32 level = qMax(0, run.CurLevel);
  const bool atStart = t.StartArea != saNone && run.CurArea == t.StartArea && level == t.StartLevel;
  const bool atEnd = t.EndArea != saNone && run.CurArea == t.EndArea && level == t.EndLevel;
  const bool pastEnd = t.EndArea != saNone && !BeforeLimit(run, {t.EndArea, t.EndLevel}, true);
  // RowCount + 1 is the number of the row this text starts at on page 0.
  OdsMarkHeaderRows(t, text, run.Pages->State(0).RowCount + 1, atStart, atEnd, pastEnd);
}

void CountRowsN(TDocRun& run, int page, int rows) {
  // The freeze count and the title-end count include their limit's area (atToo); the title-start
  // count stops before its area.
  if (run.CountsRows) run.Pages->State(page).RowCount += rows;
  if (page != 0) return;
  TTitleRowCounts& t = run.TitleRows;
  CountUpTo(run, t.Freeze, true, t.FreezeRows, rows);
  if (run.Part && run.Part->Document().CountsPrintTitleRows()) {
    CountUpTo(run, t.TitleStart, false, t.RowsBeforeTitles, rows);
    CountUpTo(run, t.TitleEnd, true, t.RowsToTitleEnd, rows);
  }
}

void SetArea(TDocRun& run, int area) {
  run.CurArea = area;
  if (run.OnArea) run.OnArea(area);
}

QString CountedTitleRows(const TDocRun& run) {
  const TTitleRowCounts& t = run.TitleRows;
  // No row written in the title areas: no print titles.
  if (t.RowsToTitleEnd <= t.RowsBeforeTitles) return {};
  // For example, 2 rows before the titles and 4 to the title end give "$3:$4"; equal counts give
  // an empty text.
  return QStringLiteral("$%1:$%2").arg(t.RowsBeforeTitles + 1).arg(t.RowsToTitleEnd);
}

// A table call while a COPY block is captured is remembered as a call, not as its text.
template <class F>
void WithoutCapture(TDocRun& run, int page, bool open, F&& call) {
  // Only page 0 is captured. Capturing is paused so the table markup is not stored as a line;
  // instead the call's position (the lines captured so far) and its kind are recorded.
  QStringList* capture = page == 0 ? std::exchange(run.Pages->Capture, nullptr) : nullptr;
  call();
  if (!capture) return;
  run.CapturedTableCalls.emplace_back(capture->size(), open);
  run.Pages->Capture = capture;
}

// Opens the table with the columns of the same page.
void TableOpen(TDocRun& run, int page) { TableOpen(run, page, page); }

void TableOpen(TDocRun& run, int page, int columnsOfPage) {
  // Non-graphic runs track no table state at all.
  if (!run.IsGraphic) return;
  TDocPageState& s = run.Pages->State(page);
  // The first call of a deferred page only records the wanted state, without writing it; later
  // calls write normally.
  if (s.DeferFirstTableCall) {
    s.DeferredTableOpen = true;
    s.DeferFirstTableCall = false;
  } else if (!s.TableOpen) {
    WithoutCapture(run, page, true,
                   [&] { run.Part->Document().OpenTable(run, page, columnsOfPage); });
  }
  s.TableOpen = true;
}

void TableClose(TDocRun& run, int page) {
  if (!run.IsGraphic) return;
  TDocPageState& s = run.Pages->State(page);
  if (s.DeferFirstTableCall) {
    s.DeferredTableOpen = false;
    s.DeferFirstTableCall = false;
  } else if (s.TableOpen) {
    WithoutCapture(run, page, false, [&] { run.Part->Document().CloseTable(run, page); });
  }
  s.TableOpen = false;
}

void CloseTables(TDocRun& run) {
  for (int p = 0; p < run.Pages->Count(); ++p) TableClose(run, p);
}

// Any mode other than 0 writes inside the table; mode 0 writes outside it.
int WriteTitleText(TDocRun& run, int page, const TAreaText& t, bool hidden) {
  if (t.Mode != 0)
    TableOpen(run, page);
  else
    TableClose(run, page);
  THPageSlot& slot = run.Pages->Slot(page);
  // In mode 1 the text is written only when a title row with cells exists; otherwise it falls
  // through to plain text.
  if (t.Mode == 1 && slot.TitleRow && slot.TitleRow->Count() > 0) {
    slot.Title->Text = t.Text;
    if (t.Outline >= 0) slot.TitleRow->Outline.Level = static_cast<qint8>(qMin(t.Outline, 127));
    slot.TitleRow->Outline.Hidden = hidden;
    // NoColSpan is set only for this one write and reset right after it.
    slot.TitleRow->NoColSpan = run.Part->Document().KeepsSheetState();
    QString text;
    slot.TitleRow->Write(text);
    slot.TitleRow->NoColSpan = false;
    MarkTitleRows(run, page, text);
    run.Pages->AddOutput(page, text, okArea);
    return RowsIn(run, page, text);
  }
  QString text = t.Text;
  // Hidden plain text gets a row outline only in documents that write tags.
  if (hidden && run.Part->Document().WritesTags()) orvReps_Values::AddRowOutline(text, 0, true);
  MarkTitleRows(run, page, text);
  run.Pages->AddOutput(page, text, okArea);
  return RowsIn(run, page, text);
}

// With head false (a tail repeating its head), the ROWSLESS check, COPY start, head texts and head
// total are all skipped, and the tail areas are used. force writes the row even when HeadShowing
// is false.
void WriteGroupHead(TDocRun& run, int level, bool force, bool head) {
  TGroupBys& groups = *run.Part->Groups;
  if (level < 0 || level >= groups.Count()) return;
  const TGroupBy& g = groups.GetItem(level);
  // ROWSLESS of the head, from the rows the preview counted in the group.
  qint32 rlAreas = 0, rlAction = 0;
  // When the head's ROWSLESS rule gives false, nothing of the head is written.
  if (head && !groups.HeadRowsLessAction(level, rlAreas, rlAction)) return;
  run.CurLevel = level;
  const bool useTotal = head && g.UseTotal && run.LevelValues;
  // The call with true is paired with the call with false at the end, so the level's values are
  // restored.
  if (useTotal) run.LevelValues(level, true);
  // COPY capture starts before the head's texts, so the whole group, head included, is copied.
  if (head && run.CopyOn && level == run.CopyLevel) StartCopy(run);
  if (head) WriteAreaTexts(run, level, saHText1, rlAction, rlAreas);
  for (int p = 0; p < run.Pages->Count(); ++p) {
    THPageSlot& slot = run.Pages->Slot(p);
    if (level >= slot.GrpRows.Count()) continue;
    TGrpRow& r = slot.GrpRows.GetItem(level);
    UseProps(run, p, &TCol::HeadProps);
    bool show = false, hidden = false;
    if (g.HeadShowing || force) {
      const int area = head ? saHHead : saTHead;
      AreaVisibility(g.AreaHide[area], rlAction, rlAreas, area, show, hidden);
      SetArea(run, area);
      if (show && run.MarkArea) run.MarkArea(level, area);
      if (show) WriteLevelRow(run, p, r.HeadRow.get(), hidden, LevelOutline(g, level));
    }
    if (g.NumCols) {
      const int area = head ? saHNumCols : saTNumCols;
      AreaVisibility(g.AreaHide[area], rlAction, rlAreas, area, show, hidden);
      SetArea(run, area);
      if (show && run.NumberStyle)
        for (size_t k = 0; k < r.NumCols.size() && k < r.NumProps.size(); ++k) {
          const TCol& c = *r.NumCols[k];
          // A numbered column without current properties falls back to its head properties.
          run.NumberStyle(r.NumProps[k], c.CurProps ? *c.CurProps : c.HeadProps, g.NumColsProps);
        }
      if (show) WriteLevelRow(run, p, r.NumRow.get(), hidden, LevelOutline(g, level));
    }
    RestoreBodyProps(run);
  }
  if (head && g.HeadShowTotal) {
    SetArea(run, saHTotal);
    WriteGroupTail(run, level, false);
    // WriteGroupTail sets CurLevel to -1 on return, so the level is set again for the texts that
    // follow.
    run.CurLevel = level;
  }
  if (head) WriteAreaTexts(run, level, saHText2, rlAction, rlAreas);
  if (useTotal) run.LevelValues(level, false);
  run.CurLevel = -1;
}

void WriteGroupTail(TDocRun& run, int level, bool tail) {
  TGroupBys& groups = *run.Part->Groups;
  if (level < 0 || level >= groups.Count()) return;
  const TGroupBy& g = groups.GetItem(level);
  qint32 areas = 0, action = 0;
  // A tail whose ROWSLESS rule gives false writes nothing, not even its texts, and finishes no
  // COPY block.
  if (tail && !g.GetTailRowsLessAction(g.VisibleRowCount, g.ExistRowCount, areas, action)) return;
  // The head's total row follows the head's ROWSLESS rule.
  if (!tail) groups.HeadRowsLessAction(level, areas, action);
  // A head's total row shows its group's totals; under USETOTAL the head has them already.
  const bool headTotals = !tail && !g.UseTotal && run.LevelValues;
  if (headTotals) run.LevelValues(level, true);
  run.CurLevel = level;
  if (tail) {
    // InTail stays set for the whole tail and is cleared before returning.
    run.Pages->InTail = true;
    WriteAreaTexts(run, level, saTText1, action, areas);
    if (g.TailShowHead) {
      WriteGroupHead(run, level, true, false);
      // The nested head call sets CurLevel to -1, so it is restored here.
      run.CurLevel = level;
    }
  }
  if (!tail || g.TailShowing) {
    const int area = tail ? saTTotal : saHTotal;
    bool show = false, hidden = false;
    AreaVisibility(g.AreaHide[area], action, areas, area, show, hidden);
    SetArea(run, area);
    if (show)
      for (int p = 0; p < run.Pages->Count(); ++p) TotalsRow(run, level, p, hidden, area);
  }
  if (tail) {
    WriteAreaTexts(run, level, saTText2, action, areas);
    // The copy ends after the tail's last text, so the replays include the entire tail.
    if (run.CopyOn && level == run.CopyLevel) FinishCopy(run);
    run.Pages->InTail = false;
  }
  if (headTotals) run.LevelValues(level, false);
  run.CurLevel = -1;
}

void WriteBodyRow(TDocRun& run, bool hidden) {
  SetArea(run, saBody);
  TCols& cols = *run.Part->Cols;
  // BodyRowNo counts calls, not pages. With UnderlineEvery 3, rows 3, 6 and 9 get the bottom line.
  ++run.BodyRowNo;
  for (int p = 0; p < run.Pages->Count(); ++p) {
    THPageSlot& slot = run.Pages->Slot(p);
    if (!slot.BodyRow) continue;
    TableOpen(run, p);
    TVirRow& row = *slot.BodyRow;
    bool skipNull = false;
    for (int i = 0; i < cols.Count() && !skipNull; ++i) skipNull = cols.GetItem(i).SkipNull;
    // SKIPNULL switches a cell off for this row only.
    if (skipNull) row.PrintAll();
    for (int i = 0; i < cols.Count(); ++i) {
      TCol& c = cols.GetItem(i);
      if (!c.IsOnHPage(p)) continue;
      if (run.SetValueText) run.SetValueText(c);
      // Both null and empty values switch the cell off.
      if (c.SkipNull && (c.Value.IsNull() || c.Value.IsEmpty()))
        if (TVirCell* cell = row.FindCellByCol(&c)) cell->Printed = false;
    }
    RedNegatives(run, p, &TCol::Value);
    row.Outline = run.Part->BodyOutline;
    row.Outline.Hidden = hidden;
    if (run.Part->Document().WritesLines())
      row.PrintBottomLine = run.UnderlineEvery > 0 && run.BodyRowNo % run.UnderlineEvery == 0;
    // The slot's BodyLine string is rewritten for each row instead of building a new one.
    QString& text = slot.BodyLine;
    row.Write(text);
    MarkTitleRows(run, p, text);
    const int rows =
        run.CountsAllRows && p == 0 ? run.Part->Document().RowsIn(text) : RowsIn(run, p, text);
    run.Pages->TakeOutput(p, text, okContent);
    CountRowsN(run, p, rows);
    if (run.CountsAllRows && p == 0) run.TotalRows += rows;
    RestoreBodyProps(run);
  }
}

TBreakProc GetBreakProc(TRepType type, qint32 kind, bool hasSheetName) {
  return ReportDocument(type).BreakProc(kind, hasSheetName);
}

void FinishPart(TDocRun& run, bool finishesFile) {
  // Only the part that finishes the file closes the open tables on every page and writes the file.
  if (!finishesFile) return;
  CloseTables(run);
  run.Pages->WriteFile();
}

void ResetSheetSettings(TDocRun& run) {
  // The limits are copied back from the keys, because CountUpTo closes them by setting their area
  // to saNone.
  run.TitleRows = run.TitleRowKeys;
  run.Pages->State(0).RowCount = 0;
  run.RowBreaksXml.clear();
  run.Pages->LastOutKind = okSection;
}

}  // namespace orvReps_DocWriters
