// The run state: creation, messages, per-report reset, parts and data lookup.
#include "reports/run/run.h"
#include "reports/run/data_file_reader.h"

#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/horizontal_pages.h"
#include "reports/run/field_references.h"
#include "reports/run/queries.h"
#include "reports/run/keys.h"

std::atomic<bool> TRF::StopRequested{false};

TRunDataKeys::TRunDataKeys() = default;
TRunDataKeys::~TRunDataKeys() = default;

TRF::TRF(TRepsRunOptions options, std::unique_ptr<ITextMetrics> canvas)
    : TRepsRun(options), Output(*this, std::move(canvas)) {
  // The constructor selects a new part at once, so CurPart is set from construction on; the field
  // access it creates is then handed to the output as its data access.
  SelectPart(&Parts.Add());
  fieldAccess_ = std::make_unique<TRunFieldAccess>(*this);
  Out().DataAccess = fieldAccess_.get();
  Out().QueryFactory = &orvReps_Queries::RunFactory();
}

THRepsPages& TRF::HPages() {
  // Made on the first call and kept by the output state, so every later call returns the same
  // pages.
  if (!Output.HPagesPtr) Output.HPagesPtr = std::make_unique<THRepsPages>(this);
  return *Output.HPagesPtr;
}

TRF::~TRF() {
  // The output's data access is cleared before fieldAccess_ is destroyed, and the current part is
  // deselected before the parts are cleared.
  Out().DataAccess = nullptr;
  Output.ForgetResultFile();
  DataKeys.CurData = nullptr;
  SelectPart(nullptr);
  Parts.Clear();
  Reading.RepsDatas.Clear();
}

bool TRF::CheckStop() {
  // Either a request from outside or the progress window's stop counts; without one, nothing
  // changes and the result is false.
  if (!StopRequested.load() && !Progress.Stopped) return false;
  BreakFlag = true;
  Failed = true;
  return true;
}

void TRF::WaitForKey() {
  if (IRepsRunHost* host = orvReps_Progress::RunHost()) host->WaitForKey(*this);
}

// ---- Messages -------------------------------------------------------------------------------

void TRF::WriteMes(const QString& text, bool bringUp, bool newLine) {
  Log.Write(*this, text, bringUp, newLine);
}

void TRF::ListVars() {
  WriteMes(QString(), false, true);
  WriteMes(QStringLiteral("СПИСОК ПЕРЕМЕННЫХ:"), false, false);
  const TDefs& defs = Pars->Defs;
  for (int i = 0; i < defs.Count(); ++i)
    WriteMes(QStringLiteral("\"%1\" = \"%2\"").arg(defs.Item(i).Name, defs.Item(i).Value), false,
             true);
}

void TRF::DoOnExitActions() {
  if (Log.OnExitListVars) ListVars();
  if (Log.OnExitPause) {
    // The break flag is lowered only for the pause and put back afterward, so the run's stop state
    // is the same after the pause as before it.
    const bool saved = BreakFlag;
    BreakFlag = false;
    orvReps_KeyProcs::PauseForKey(*this, Log, true, true);
    BreakFlag = saved;
  }
}

QString TRF::FormatArg(const QString& text) const {
  // Only a bracket or a backslash (the format strings' escape) makes the compiler change a text.
  if (!text.contains(QLatin1Char('[')) && !text.contains(QLatin1Char('\\'))) return text;
  QString r;
  orvReps_FormatString::FormatText(r, text, *Output.OutPtr, false, -1, 10, -1, false, false);
  return r;
}

// ---- Settings -------------------------------------------------------------------------------

void TRF::SetRepType(TRepType type) {
  Out().RepType = type;
  // Widths of markup documents are kept in twips, of text in characters.
  orvReps_CellWriters::SetMeasureUnits(Out());
  // Without parsed parameters only the output type and its units change; RepFormat and RepExt are
  // set only when Pars exists.
  if (!Pars) return;
  const TPropRepType& p = PropRepType(type);
  Pars->Defs.SetDef(QStringLiteral("RepFormat"), QString::fromLatin1(p.FormatWord), dkSystem, true);
  Pars->Defs.SetDef(QStringLiteral("RepExt"), QString::fromLatin1(p.Ext), dkSystem, true);
}

void TRF::SelectPart(TReportPart* part) {
  CurPart = part;
  Row.CurCol = nullptr;  // a column of the part left behind is no column of this one
}

void TRF::ResetReportSettings() {
  // The report's first key is the last one in the key history; with an empty history the max keeps
  // it at 0 rather than -1.
  if (Pars) Script.FirstKeyOfReport = qMax(0, int(Pars->KeyHistory.size()) - 1);
  Output.OutputStage = -2;
  ClearRowSizeRules();
  Output.RowSizeRulesNumbered = false;
  CurPart->ResetSettings();
  Cursors.Clear();
  // A frame named by SAMPLE replaces one report, not the ones after it.
  Prep.ReplacedByFrame = false;
  LevelKeys.CurGroupIndex = 0;
  LevelKeys.NewHeadByGiven = false;
  Calc.Clear();
  Log.ResetStatusTexts();
  Produced.PrevContinued = Produced.Continued;
  Produced.Continued = false;
  // A report that continues the previous one keeps its result file, colours, styles, page settings
  // and counters; any other report starts them afresh.
  if (!Produced.PrevContinued) {
    Output.ForgetResultFile();
    Out().RepColors.Clear();
    Out().Styles.Clear();
    Out().TextStyles.Clear();
    Out().DataStyles.Clear();
    Out().OdsFontNames.clear();
    Output.PageSettings = {};
    Output.SheetOptions = {};
    if (Log.ProgressStage < 3) orvReps_Progress::SetProgressStage(*this, 3);
    Progress.ClearCounters();
    Steps().ResetFormatDefaults(*this);
  }
}

TRepsData* TRF::FindData(const QString& name) const {
  if (name.size() == 1 && CurPart) {
    // A one-letter name picks the part's data object by position, in either case: "b" or "B" gives
    // index 1. Letters past the part's data count, and all longer names, are looked up among the
    // run's own data objects in any case.
    const int i = name[0].toUpper().unicode() - 'A';
    if (i >= 0 && i < CurPart->Datas.Count()) return CurPart->Datas.GetItem(i);
  }
  return Reading.RepsDatas.FindAnyCase(name);
}
