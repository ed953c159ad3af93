#pragma once
// The run of a report script: TRF holds everything one run knows (script, log, output,
// parts, data objects, result file, build state) and drives the build. What the build does
// at each of its points is delegated to a step set (IRepsBuildSteps), which the writers of
// the report output fill; the default step set walks data object A and writes nothing.
#include "reports/lang/key_script.h"
#include "reports/lang/run_interface.h"
#include "reports/output/output_state.h"
#include "reports/run/calculated_fields.h"
#include "reports/run/data_keys.h"
#include "reports/run/data_objects.h"
#include "reports/run/dialog_state.h"
#include "reports/run/input_parameters.h"
#include "reports/run/key_cursors.h"
#include "reports/run/level_key_draft.h"
#include "reports/run/output_stage.h"
#include "reports/run/page_settings.h"
#include "reports/run/preparation_keys.h"
#include "reports/run/produced_reports.h"
#include "reports/run/progress.h"
#include "reports/run/reading_state.h"
#include "reports/run/row_state.h"
#include "reports/run/run_lists.h"
#include "reports/run/run_log.h"
#include "reports/run/run_script.h"

#include <atomic>
#include <memory>

class TRF;
class TCompileCode;
class TRulesReadData;

class THRepsPages;

// The points of the build at which the model, the preparation and the writers act.
class IRepsBuildSteps {
 public:
  virtual ~IRepsBuildSteps() = default;
  virtual void ResetFormatDefaults(TRF&) {}
  virtual void PreparePart(TRF&) {}
  virtual void PreviewPart(TRF&) {}
  virtual void ResetCrossCounters(TRF&) {}
  // Positions the part's data at its first record and sets EndOfData.
  virtual void RefreshAtPassStart(TRF& rf);
  virtual void ReadRow(TRF&) {}
  virtual void FirstRowStep(TRF&) {}
  // May set the run's stop flag.
  virtual void GroupBreakStep(TRF&, bool /*newRow*/) {}
  // Columns, refresh, calculated columns, marks, visibility and packs of the row.
  virtual void RowSteps(TRF&) {}
  virtual void GroupHeadsStep(TRF&, int /*firstLevel*/) {}
  virtual void WriteBodyRow(TRF&) {}
  virtual void AddRowToTotals(TRF&) {}
  // One record handled: counts it for the progress window.
  virtual void UpdateProgress(TRF& rf);
  // Moves to the next record; sets EndOfData at the end.
  virtual void AdvanceRecord(TRF& rf);
  virtual int LevelCount(TRF&) { return 1; }
  virtual void AddMinEmptyRows(TRF&) {}
  virtual void WriteGroupTail(TRF&, int /*level*/) {}
  // The level's break (page, sheet, file) after its tail at a group change.
  virtual void LevelBreak(TRF&, int /*level*/) {}
  // True when the level hands over to another part (its procedure has run).
  virtual bool HandOver(TRF&, int /*level*/) { return false; }
  virtual void LevelZeroProc(TRF&) {}
  virtual void CloseTables(TRF&) {}
  virtual void JoinPages(TRF&) {}
};

// One report run. Scripts and stored texts reach it by this name; formula functions reach
// the run whose formula calls them (TFormulaScope).
class TRF : public TRepsRun {
 public:
  explicit TRF(TRepsRunOptions options = {}, std::unique_ptr<ITextMetrics> canvas = nullptr);
  ~TRF() override;

  // Script and interpreter.
  TRunScript Script;

  // Messages.
  TRunLog Log;
  // The build's progress and the stop request of its window.
  TRunProgress Progress;
  bool FormHidden = false;  // FORM Hide
  std::unique_ptr<TInputParams> InputParams;

  // Report dialogs.
  TRunDialogState Dialog;

  // Pages and output: the output state, pages, result file, page settings, ROWHEIGHT.
  TRunOutputStage Output;
  TRepsOutput& Out() { return *Output.OutPtr; }
  // The horizontal pages, made on first use.
  THRepsPages& HPages();
  // The reports the run produces and whether a build continues.
  TRunProducedReports Produced;
  // What the level, head, tail and style keys are building.
  TLevelKeyDraft LevelKeys;
  // What the keys record for the parts' preparation, and what preparing them took.
  TRunPrepKeys Prep;
  // Calculated fields and numbering columns.
  TRunCalcFields Calc;

  // Model.
  TReportParts Parts{*this};
  TReportPart* CurPart = nullptr;
  // What formulas read of the row being written.
  TRunRowState Row;
  // The run's own data objects and the flags of the pass being run.
  TRunReading Reading;

  // What the sub-keys of PACK, MARK, COLSPAN and ROWSPAN fill.
  TRunKeyCursors Cursors;

  // Data keys.
  TRunDataKeys DataKeys;
  qint32& ReportTimeout() { return Out().ReportTimeout; }

  // The build's step set; the default one until another is installed.
  void SetBuildSteps(IRepsBuildSteps* steps) { steps_ = steps ? steps : &defaultSteps_; }
  IRepsBuildSteps& Steps() { return *steps_; }

  // A stop request from outside the run (a signal handler may set it).
  static std::atomic<bool> StopRequested;
  // Sets break and failure when a stop was requested.
  bool CheckStop();
  bool PollStop() override { return CheckStop(); }
  // The run's window waits for a key (nothing waits without a host).
  void WaitForKey() override;

  // Messages.
  void WriteMes(const QString& text) override { WriteMes(text, false, true); }
  void WriteMes(const QString& text, bool bringUp, bool newLine);
  void ShowLog() { Log.LogShown = true; }
  void ListVars();
  void DoOnExitActions() override;
  QString FormatArg(const QString& text) const override;

  void SetRepType(TRepType type);
  void EscapeOutText(QString& text) const { Output.OutPtr->EscapeOutText(text); }
  void SelectPart(TReportPart* part);
  void ResetReportSettings();
  TRepsData* FindData(const QString& name) const;

  // Build driver.
  void BuildReport();
  void BuildLoop();
  void PrepareParts();
  void OutputPass(bool first);
  TReportPart* NextPendingPart(int bound) const;

  // ---- Row and column services of the current part (run_row_services.cpp) ----
  // The text a column prints for a value: level < 0 a body cell, level >= 0 the total of that
  // grouping level. useFormat runs the column's body format (FORMAT BODY) on the value; an
  // empty format falls back to the column's FLOAT/DATE pattern. Texts of strings are escaped
  // for markup output; NULL, True, False, replacement, number and date texts never are.
  QString ColValueToText(TCol& col, int colIndex, Variant& value, int level, int width = 0,
                         bool useFormat = true, const QString& format = {}, bool escape = true);
  // The body cell's text of the column's current value, as ColValueToText gives it, into the
  // column's Text: plain texts are escaped into its own room instead of a new string a cell.
  void SetBodyText(TCol& col);
  // kind: 0 all rows, 1 existing rows, other visible rows; of the part or of the level.
  qint32 GetLevelRowCount(bool fromPart, int level, int kind) const;
  void AddRowToTotals();
  // Calculated columns of a stage (1 AFTERALL, 2 default, 3 FORALLROW, 4 FOREACHREC).
  void CalcStageColumns(int stage);
  void CalcEachRecordColumns();
  void SetConstColumns();
  // Row exists, row visible, row level value; counts the row in every level.
  void DecideRowVisibility();
  void GroupBreakStep(bool newRow);
  void ResetLevelCounters(bool clear, bool advance);
  // Always in pairs around empty rows: nothing written meanwhile reaches the columns.
  void SaveRowState();
  void RestoreRowState();
  void AddEmptyRows(int count);
  void UpdateAutoWidths();
  void RestoreColumnsForPass();
  void StartNextHead();
  void MarkColsOfPage(int page);
  void CheckColValueInSet(TCol& col);
  void FindTitleCols(TGroupBy& level);
  void ResolveTitleStyle(TGroupBy& level);
  void MergeCellStyle(TCellProp& out, const TCellProp& base, const TCellProp& over, bool flag);
  void SetOutputStage(int stage);
  // Height of a sheet row (1-based) of the stage that began at firstRow; false: no rule.
  bool FindRowSizeRule(int stage, int row, int firstRow, double& height);
  void ClearRowSizeRules();
  TTextSize& DefaultTextSize();

  // Result file.
  QString DefaultResultFile();
  void ClaimResultFile();
  void EnsureResultFile();
  void CreateFilesDir();

 private:
  void EndOfPass(bool first);
  // The hooks a row's group break calls: built once, each finding the current part when
  // called, so that rows without a break build nothing.
  const TBreakHooks& BreakHooks();
  std::unique_ptr<TFormatDataAccess> fieldAccess_;
  std::unique_ptr<TBreakHooks> breakHooks_;
  IRepsBuildSteps defaultSteps_;
  IRepsBuildSteps* steps_ = &defaultSteps_;
  // Where value targets point while empty rows are written; the kept MainDataEmpty.
  Variant scratchValue_;
  bool savedMainDataEmpty_ = false;
};
