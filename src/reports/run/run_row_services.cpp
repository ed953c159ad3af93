// Row and column services of the run: value texts, totals, calculated stages, row visibility
// and level counters, the group-break step, empty rows, column visibility of a pass, legend
// columns and styles, page slots, output stages and row heights.
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "reports/model/preview_saves.h"
#include "reports/output/char_copy.h"
#include "reports/output/format_strings.h"
#include "reports/output/horizontal_pages.h"
#include "reports/output/level_rows.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/output/styles.h"
#include "reports/run/part_preparation.h"
#include "reports/run/run.h"
#include "reports/run/mark_pass.h"
#include "reports/run/read_pass.h"
#include "reports/run/span_pass.h"
#include "reports/run/case_selectors.h"

#include <climits>
#include <utility>

namespace {

// Variant equality that never raises: values that cannot be compared are different.
bool SameVariant(const Variant& a, const Variant& b) {
  try {
    return a == b;
  } catch (...) {
    return false;
  }
}

// A text can read as zero only when it starts like a number; most texts are names, and the
// full conversion costs a thousand instructions a cell.
bool ZeroText(const QString& text) {
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    if (!(c.isDigit() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.') return false;
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok && d == 0;
  }
  return false;
}

double AsDouble(const Variant& v) {
  try {
    return v.IsString() ? v.ToString().trimmed().toDouble() : v.ToDouble();
  } catch (...) {
    return 0;
  }
}

bool ShowsTotal(const TCol& c) { return c.TotalKind != ttNone && c.TotalKind != ttCalcNotShow; }

// Puts a column's value target and the run's current column back when a format is done.
struct TTargetGuard {
  TCol& Col;
  TCol*& Cur;
  Variant* Target;
  TCol* SavedCur;
  TTargetGuard(TCol& col, TCol*& cur, Variant& value)
      : Col(col), Cur(cur), Target(col.ValueTarget), SavedCur(cur) {
    Col.ValueTarget = &value;
    if (Cur != &Col) Cur = &Col;
  }
  ~TTargetGuard() {
    Col.ValueTarget = Target;
    Cur = SavedCur;
  }
};

}  // namespace

// ---- Value texts -----------------------------------------------------------------------------

QString TRF::ColValueToText(TCol& col, int, Variant& value, int level, int width, bool useFormat,
                            const QString& format, bool escape) {
  const bool markup = escape && Out().IsMarkupType();
  if (col.Packed && col.PackTextReady && level < 0) {
    QString text = col.PackText;
    if (markup) EscapeOutText(text);
    return text;
  }
  if (useFormat && col.BodyFormat) {
    TTargetGuard guard(col, Row.CurCol, value);
    QString text;
    col.BodyFormat->Execute(text, INT_MAX, INT_MAX, width, true, &col, -1);
    return text;
  }
  const Variant* v = &value;
  Variant total;
  if (level >= 0 && ShowsTotal(col)) {
    total = col.GetTotalValue(level, GetLevelRowCount(Row.PartTotals, level, 0));
    v = &total;
  }
  if (v->IsNull()) return col.NullText;
  for (const auto& [from, text] : col.Replacements)
    if (SameVariant(*v, from)) return text;
  const QString& pattern = format.isEmpty() ? col.NumberFormat : format;
  // SEPARATORDECIMAL and SEPARATORTHOUSAND change the run's settings, not the process's.
  QString text = orvReps_MAINPrepare::ValueText(col, *v, pattern, Format);
  const bool typed =
      col.ValueType == 3 || col.ValueType == 5 || col.ValueType == 6 || col.ValueType == 11;
  // A text that stands where a number or date was expected is still a text.
  if (markup && (!typed || (col.ValueType != 5 && v->IsString()))) EscapeOutText(text);
  return text;
}

void TRF::SetBodyText(TCol& col) {
  const Variant& v = col.Value;
  const bool plain =
      !(col.Packed && col.PackTextReady) && !col.BodyFormat && col.Replacements.empty();
  // An integer column's text is its digits: written into the column's own buffer.
  if (plain && col.ValueType == 3 && (v.VType() == varInteger || v.VType() == varInt64)) {
    orvReps_CharCopy::SetIntegerText(col.Text, v.RawInt64());
    return;
  }
  // A float column without a number format: the number's general text, as ValueText gives it.
  if (plain && col.ValueType == 6 && v.VType() == varDouble && col.NumberFormat.isEmpty()) {
    col.Text = FloatToStr(v.RawDouble(), Format);
    return;
  }
  const bool typed =
      col.ValueType == 3 || col.ValueType == 5 || col.ValueType == 6 || col.ValueType == 11;
  // A plain text is its own value text, escaped where the output has markup (the escaping
  // asks the output type itself).
  if (!typed && v.IsString() && plain) {
    Out().EscapeOutTextInto(col.Text, v.StringRef());
    return;
  }
  col.Text = ColValueToText(col, -1, col.Value, -1, col.Width, true);
}

qint32 TRF::GetLevelRowCount(bool fromPart, int level, int kind) const {
  const TReportPart& p = *CurPart;
  if (fromPart)
    return kind == 0   ? p.LevelRows.PartRowCount
           : kind == 1 ? p.LevelRows.PartExistRowCount
                       : p.LevelRows.PartVisibleRowCount;
  if (level < 0 || level >= p.GroupBys.Count()) return 0;
  const TGroupBy& g = p.GroupBys.GetItem(level);
  return kind == 0 ? g.RecCount : kind == 1 ? g.ExistRowCount : g.VisibleRowCount;
}

// ---- Totals ----------------------------------------------------------------------------------

void TRF::AddRowToTotals() {
  TReportPart& p = *CurPart;
  if (!p.ColKeys.TotalsWanted) return;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // TOTALLEVEL: only rows that open a group of that level or a higher one count.
    if (c.TotalLevel != -1 &&
        (p.RowState.FirstChangedLevel < 0 || p.RowState.FirstChangedLevel > c.TotalLevel))
      continue;
    if (c.IsNumeric) {
      if (c.TotalKind == ttSumExist && !p.RowState.RowExists) continue;
      if (c.TotalKind == ttSumVisible && !p.RowState.RowVisible) continue;
    }
    const Variant& v = c.Value;
    if (v.IsNull() || v.IsEmpty()) {
      if (c.RecCount > 0)
        for (TTtlSum& t : c.Totals) ++t.ExistCount;
      continue;
    }
    if (c.IsNumeric) {
      const double x = AsDouble(v);
      for (TTtlSum& t : c.Totals) {
        ++t.ExistCount;
        ++t.NotNullCount;
        if (x != 0) {
          t.Sum.Add(x);
          ++t.NotZeroCount;
        }
      }
      continue;
    }
    const bool zeroText = v.IsString() && ZeroText(v.StringRef());
    for (TTtlSum& t : c.Totals) {
      ++t.ExistCount;
      ++t.NotNullCount;
      if (!zeroText) ++t.NotZeroCount;
    }
  }
}

// ---- Calculated columns ----------------------------------------------------------------------

void TRF::CalcStageColumns(int stage) {
  TReportPart& p = *CurPart;
  // Every row asks for every stage: a part without calculated columns need not read the clock.
  if (p.CalcCols.Count() == 0) return;
  const qint64 start = Log.Ticks();
  for (int i = 0; i < p.CalcCols.Count(); ++i) {
    TCol& c = *p.CalcCols.GetItem(i);
    Row.CurCol = &c;
    if (c.CalcKind != stage || !c.Formula) continue;
    c.Formula->Execute(*c.ValueTarget);
    if (stage == 4)
      c.HasValue = true;
    else
      ++c.RecCount;
  }
  Reading.FormulaTime += Log.Ticks() - start;
}

void TRF::CalcEachRecordColumns() { CalcStageColumns(4); }

void TRF::SetConstColumns() {
  TReportPart& p = *CurPart;
  for (int i = 0; i < p.CalcCols.Count(); ++i) {
    TCol& c = *p.CalcCols.GetItem(i);
    if (c.CalcKind == 6) *c.ValueTarget = c.ConstValue;
  }
}

// ---- Rows and levels -------------------------------------------------------------------------

void TRF::DecideRowVisibility() {
  TReportPart& p = *CurPart;
  TGroupBys& levels = p.GroupBys;
  const int n = levels.Count();
  if (!p.MainDataEmpty) {
    for (int i = 0; i < n; ++i) ++levels.GetItem(i).RecCount;
    ++p.LevelRows.PartRowCount;
  }
  p.RowState.RowExists = !p.MainDataEmpty && p.RowState.RowAction != rgaDel;
  if (!p.RowState.RowExists) {
    p.RowState.RowVisible = false;
    return;
  }
  for (int i = 0; i < n; ++i) {
    TGroupBy& g = levels.GetItem(i);
    ++g.ExistRowCount;
    g.HadExistRows = true;
  }
  ++p.LevelRows.PartExistRowCount;
  const bool show = p.RowState.RowAction == rgaShow;
  const auto hides = [](qint32 a) { return a == rgaHide || a == rgaDel; };
  if (p.RowState.RowLimit > 0 && levels.GetItem(n - 1).ExistRowCount <= p.RowState.RowLimit) {
    p.RowState.RowLevelValue = p.RowState.LimitValue;
    p.RowState.RowVisible =
        show || (!hides(p.RowState.LimitAction) && !hides(p.RowState.RowAction));
  } else {
    p.RowState.RowLevelValue = p.RowState.DefaultRowLevelValue;
    p.RowState.RowVisible = show || (!levels.BodyHidden && !hides(p.RowState.RowAction));
  }
  if (!p.RowState.RowVisible) return;
  for (int i = 0; i < n; ++i) {
    TGroupBy& g = levels.GetItem(i);
    ++g.VisibleRowCount;
    g.HadVisibleRows = true;
  }
  ++p.LevelRows.PartVisibleRowCount;
}

const TBreakHooks& TRF::BreakHooks() {
  if (breakHooks_) return *breakHooks_;
  auto hooks = std::make_unique<TBreakHooks>();
  // The tails show the closing group's values: its last row's values stand in the columns
  // while they are written, and the new record's values are the next ones.
  hooks->WriteTail = [this](int level) {
    TCols& cols = CurPart->Cols;
    const auto swapValues = [&cols] {
      for (int i = 0; i < cols.Count(); ++i) {
        TCol& c = cols.GetItem(i);
        std::swap(c.Value, c.PrevValue);
      }
    };
    for (int i = 0; i < cols.Count(); ++i) cols.GetItem(i).SavedValue = cols.GetItem(i).Value;
    swapValues();
    struct TSwapBack {
      decltype(swapValues)& Swap;
      TCols& Cols;
      ~TSwapBack() {
        Swap();
        for (int i = 0; i < Cols.Count(); ++i) Cols.GetItem(i).SavedValue = Variant::Null();
      }
    } back{swapValues, cols};
    const bool wasBreakTails = std::exchange(Row.BreakTails, true);
    struct TFlagBack {
      bool& Flag;
      bool Was;
      ~TFlagBack() { Flag = Was; }
    } flagBack{Row.BreakTails, wasBreakTails};
    Steps().WriteGroupTail(*this, level);
    Steps().LevelBreak(*this, level);
  };
  hooks->AddMinRows = [this](int, int rows) { AddEmptyRows(rows); };
  hooks->Refresh = [this](int level) { orvReps_MAINPrepare::RefreshAtBreak(*this, level); };
  // Another part takes over after the level's tail; with no part left to take over, the
  // part goes on (stopping would leave it unfinished).
  hooks->HandOver = [this](int level) {
    TReportPart& p = *CurPart;
    if (!p.GroupBys.GetItem(level).ContinueNextPart || !NextPendingPart(2)) return false;
    if (p.GroupProcs) p.GroupBys.CallLevelProc(*this, p.GroupBys.BreakLevel, true);
    p.Build.Resumed = p.Build.ResumeInRow = true;
    p.Build.ResumeLevel = level - 1;
    Reading.StopFlag = true;
    return true;
  };
  breakHooks_ = std::move(hooks);
  return *breakHooks_;
}

void TRF::GroupBreakStep(bool newRow) {
  TReportPart& p = *CurPart;
  if (newRow) p.RowState.FirstChangedLevel = p.RowState.RowNewTableLevel = -1;
  // A resumed part goes on with the row it stopped at: the break it handed over in, if any.
  const bool resume = !newRow && p.Build.ResumeInRow;
  p.Build.ResumeInRow = false;
  if (!p.SeveralLevels || (!newRow && !resume)) return;
  if (resume) {
    p.Build.Resumed = false;
    p.RowState.FirstChangedLevel =
        p.GroupBys.ResumeBreak(p.Cols, p.Build.ResumeLevel, BreakHooks());
  } else {
    p.RowState.FirstChangedLevel = p.GroupBys.ProcessBreak(p.Cols, false, BreakHooks());
  }
  // A part that handed over opens its new head when it resumes.
  if (Reading.StopFlag) return;
  p.RowState.RowNewTableLevel = p.GroupBys.NewHeadBreakLevel;
  if (p.RowState.RowNewTableLevel >= 0) StartNextHead();
  if (newRow && p.GroupProcs && p.RowState.FirstChangedLevel >= 0)
    p.GroupBys.CallLevelProc(*this, p.RowState.FirstChangedLevel, false);
}

void TRF::ResetLevelCounters(bool clear, bool advance) {
  TGroupBys& levels = CurPart->GroupBys;
  for (int i = 0; i < levels.Count(); ++i) {
    TGroupBy& g = levels.GetItem(i);
    g.RecCount = g.ExistRowCount = g.VisibleRowCount = 0;
    if (i > 0) {
      g.GroupNo = g.ExistGroupNo = g.VisibleGroupNo = 1;
    } else if (clear) {
      g.GroupNo = g.ExistGroupNo = g.VisibleGroupNo = 0;
    } else if (advance) {
      ++g.GroupNo;
      ++g.ExistGroupNo;
      ++g.VisibleGroupNo;
    }
    g.HadExistRows = g.HadVisibleRows = false;
  }
}

// ---- Empty rows ------------------------------------------------------------------------------

void TRF::SaveRowState() {
  TReportPart& p = *CurPart;
  p.RowState.SavedFirstChangedLevel = p.RowState.FirstChangedLevel;
  p.RowState.SavedRowNewTableLevel = p.RowState.RowNewTableLevel;
  p.RowState.FirstChangedLevel = p.RowState.RowNewTableLevel = -1;
  savedMainDataEmpty_ = p.MainDataEmpty;
  p.MainDataEmpty = false;
  scratchValue_ = Variant::Null();
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (c.Packed) {
      c.SavedPackText = std::move(c.PackText);
      c.PackText.clear();
      c.PackTextReady = false;
    }
    c.SavedValue = std::move(c.Value);
    c.Value = Variant::Null();
    c.SavedRecCount = std::exchange(c.RecCount, 0);
    c.ValueTarget = &scratchValue_;
    c.SavedHasValue = std::exchange(c.HasValue, false);
  }
}

void TRF::RestoreRowState() {
  TReportPart& p = *CurPart;
  p.RowState.FirstChangedLevel = p.RowState.SavedFirstChangedLevel;
  p.RowState.RowNewTableLevel = p.RowState.SavedRowNewTableLevel;
  p.MainDataEmpty = savedMainDataEmpty_;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (c.Packed) c.PackText = std::move(c.SavedPackText);
    c.Value = std::move(c.SavedValue);
    c.SavedValue = Variant::Null();
    c.RecCount = c.SavedRecCount;
    c.ValueTarget = &c.Value;
    c.HasValue = c.SavedHasValue;
  }
}

void TRF::AddEmptyRows(int count) {
  if (count <= 0) return;
  TReportPart& p = *CurPart;
  SaveRowState();
  struct TRestore {
    TRF& Rf;
    ~TRestore() { Rf.RestoreRowState(); }
  } restore{*this};
  for (int r = 0; r < count; ++r) {
    p.RowState.RowAction = 0;
    orvReps_Marks::ApplyMarks(*this);
    DecideRowVisibility();
    if (p.RowState.RowExists && p.RowState.BodyRowsWritten) Steps().WriteBodyRow(*this);
    AddRowToTotals();
    Steps().UpdateProgress(*this);
  }
}

// ---- Columns of a pass -----------------------------------------------------------------------

void TRF::UpdateAutoWidths() {
  TReportPart& p = *CurPart;
  if (!p.ColKeys.AutoWidthUsed) return;
  TSaveHead* head = orvReps_MAINPrepare::CurrentSaveHead(*CurPart);
  if (!head) return;
  // Each table keeps its own widths: a later head must not overwrite an earlier one's.
  for (int k = 0; k < head->Cols.Count(); ++k) {
    TOneSaveHead& e = head->Cols.GetItem(k);
    TCol& c = *e.Col;
    if (!c.AutoWidth) continue;
    orvReps_MAINPrepare::SampleCaptionWidth(Out(), c);
    orvReps_MAINPrepare::SampleTotalWidth(*this, c, p.LevelRows.NewHeadLevel);
    if (c.Visible) e.Width = c.GetAutoWidth();
  }
}

void TRF::RestoreColumnsForPass() {
  TReportPart& p = *CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // A cross-tab case that never received a record is not printed.
    if (c.Kind == 3 && !c.CaseFilled) {
      c.Visible = false;
      continue;
    }
    c.Visible = c.SavedVisible;
  }
  // The widths of the table being written: the saved head's.
  if (const TSaveHead* head = orvReps_MAINPrepare::CurrentSaveHead(*CurPart))
    for (int k = 0; k < head->Cols.Count(); ++k) {
      const TOneSaveHead& e = head->Cols.GetItem(k);
      TCol& c = *e.Col;
      if (!p.ColKeys.AutoWidthUsed || !c.AutoWidth || e.Width < 0) continue;
      c.Width = e.Width;
      c.ClampWidth();
    }
  if (p.ColKeys.ColsIfUsed) {
    // The rule reads the counts of the whole group about to be written, which the preview
    // saved; the live accumulators of that level have only begun.
    const int level = qMax(p.RowState.FirstChangedLevel, p.RowState.HideIfStartLevel);
    const bool saved = p.Pass.OutputPass && p.PreviewNeeded;
    if (saved) orvReps_MAINPrepare::RestoreLevelValues(*this, level);
    p.Cols.ApplyHideIfTotals(level);
    if (saved) orvReps_MAINPrepare::SaveLevelValues(p, level);
  }
  orvReps_Hot::EvalSpecFields(*this);
  orvReps_Span::RefreshUnions(*this);
  if (p.Pass.OutputPass && Output.LayOutPages) Output.LayOutPages();
}

// A new-head break of the output pass: the next saved head's columns and widths, laid out
// afresh for the table that opens.
void TRF::StartNextHead() {
  TReportPart& p = *CurPart;
  if (!p.Pass.OutputPass) return;
  orvReps_MAINPrepare::NextSaveHead(*CurPart);
  RestoreColumnsForPass();
}

void TRF::MarkColsOfPage(int page) {
  TCols& cols = CurPart->Cols;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    c.OnCurPage = c.Visible && (c.OnAllPages || c.HPage == page);
  }
}

void TRF::CheckColValueInSet(TCol& col) {
  if (col.ValueSet.empty()) {
    col.InSet = true;
    return;
  }
  col.InSet = false;
  for (const Variant& v : col.ValueSet)
    if (SameVariant(v, *col.ValueTarget)) {
      col.InSet = true;
      return;
    }
}

// ---- Legends ---------------------------------------------------------------------------------

void TRF::FindTitleCols(TGroupBy& level) {
  if (!level.TailShowing && !level.HeadShowTotal) return;
  const TCols& cols = CurPart->Cols;
  int first = -1, last = -1;
  orvReps_LevelRows::FindTitleCols(cols, level, first, last);
  level.LegendFirstCol = first >= 0 ? &cols.GetItem(first) : nullptr;
  level.LegendLastCol = last >= 0 ? &cols.GetItem(last) : nullptr;
}

void TRF::ResolveTitleStyle(TGroupBy& level) {
  if (!level.TailShowing && !level.HeadShowTotal) return;
  TCellProp& own = level.LegendProps;
  TCellProp& res = level.LegendResolvedProps;
  TCol* first = level.LegendFirstCol;
  TCol* last = level.LegendLastCol;
  // The right border and margin of the legend are those of its last column's total cell
  // where the legend sets none of its own.
  qint16 rightWidth = own.BorderWidths[2], rightMargin = own.Margins[2];
  qint32 rightColor = own.BorderColors[2], rightStyle = own.BorderStyles[2];
  if (last) {
    const TCellProp& t = last->TotalProps;
    if (rightWidth < 0) rightWidth = t.BorderWidths[2];
    if (rightColor == clNoColor) rightColor = t.BorderColors[2];
    if (rightStyle == 0) rightStyle = t.BorderStyles[2];
    if (rightMargin < 0) rightMargin = t.Margins[2];
  }
  if (first) {
    const TCellProp& cur = first->CurProps ? *first->CurProps : first->BodyProps;
    orvReps_Styles::MergeCellProp(Out(), Out().Canvas.get(), res, cur, own);
  }
  if (last) {
    res.BorderWidths[2] = rightWidth;
    res.BorderColors[2] = rightColor;
    res.BorderStyles[2] = rightStyle;
    res.Margins[2] = rightMargin;
  }
  const TReportDocument& doc = Out().Document();
  if (doc.ListsFonts()) {
    Out().TextSizes.FindOrAdd(Out().Canvas.get(), res.FontName, res.FontSize,
                              res.FontStyleSet ? res.FontStyle : 0, false, false);
  } else if (doc.CollapsesBorders()) {
    TCols& cols = CurPart->Cols;
    if (first && last) {
      qint16 bottom = -1;
      for (int i = cols.IndexOf(first), to = cols.IndexOf(last); i >= 0 && i <= to; ++i)
        bottom = qMax(bottom, cols.GetItem(i).BodyProps.BorderWidths[3]);
      res.BorderWidths[1] = res.BorderWidths[1] > bottom ? res.BorderWidths[1] - bottom : 0;
    }
    if (level.LegendFrom > 1 && first) {
      // Neighbouring cells share one border: the wider of the two stays on the left cell.
      TCol* before = nullptr;
      for (int i = cols.IndexOf(first) - 1; i >= 0 && !before; --i)
        if (cols.GetItem(i).Visible) before = &cols.GetItem(i);
      if (before && before->CurProps) {
        TCellProp& bp = const_cast<TCellProp&>(*before->CurProps);
        bp.BorderWidths[2] = qMax(bp.BorderWidths[2], res.BorderWidths[0]);
        res.BorderWidths[0] = 0;
      }
    }
  }
}

void TRF::MergeCellStyle(TCellProp& out, const TCellProp& base, const TCellProp& over, bool flag) {
  orvReps_Styles::MergeCellProp(Out(), Out().Canvas.get(), out, base, over);
  out.HAlign = 3;
  if (over.BorderWidths[1] < 0) out.BorderWidths[1] = flag ? 0 : 10;
  if (over.BorderWidths[3] < 0) out.BorderWidths[3] = 10;
}

// ---- Output stages and row heights -----------------------------------------------------------

void TRF::SetOutputStage(int stage) {
  if (stage == Output.OutputStage) return;
  Output.OutputStage = stage;
  if (Output.RowSizeRulesPresent)
    Output.StageStartRow = Output.FirstPageRowCount ? Output.FirstPageRowCount() : 0;
}

bool TRF::FindRowSizeRule(int stage, int row, int firstRow, double& height) {
  for (auto it = Output.RowSizeRules.rbegin(); it != Output.RowSizeRules.rend(); ++it) {
    const TRowSizeRule& rule = *it;
    bool considered = false;
    for (const TRowSizeTarget& t : rule.Targets) {
      const bool applies = (t.Area == 11 && t.Number == row) || t.Area == -1 ||
                           (t.Area == stage && (t.Number == 0 || t.Number == row - firstRow + 1));
      if (applies) {
        considered = !t.Excluded;
        break;
      }
    }
    if (!considered) continue;
    if (!rule.Condition) {
      height = rule.Height;
      return true;
    }
    Variant v;
    rule.Condition->Execute(v);
    if (v.VType() != varBoolean) {
      height = rule.Height * AsDouble(v);
      return true;
    }
    if (v.ToBool()) {
      height = rule.Height;
      return true;
    }
  }
  return false;
}

void TRF::ClearRowSizeRules() {
  Output.RowSizeRules.clear();
  Output.RowSizeRulesPresent = false;
}

TTextSize& TRF::DefaultTextSize() {
  TRepsOutput& out = Out();
  return out.TextSizes.FindOrAdd(out.Canvas.get(), out.DefFontName, out.DefFontSize,
                                 out.DefFontStyle, false, false);
}
