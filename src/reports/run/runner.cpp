#include "reports/run/runner.h"

#include "core/messages.h"
#include "core/root_environment.h"
#include "platform/data/dbdriver.h"
#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/run/keys.h"

namespace orvReps_Run {

TRunSetup& RunSetup() {
  static TRunSetup setup;
  return setup;
}

namespace {
void ReportEscaped(const TMesHook& hook, const QString& reason) {
  const QString text =
      orvmsg::TranslateDBError(QString(), QStringLiteral("Отчёт прерван: ") + reason);
  try {
    if (hook) return hook(text);
  } catch (...) {
    // A hook that fails as well still leaves the reason in the log.
  }
  qWarning("%s", qUtf8Printable(text));
}

// The host sees the run from its start to its end, and the run lets the host act while a
// statement waits for the server. A run that starts while another waits (one started from a
// formula, or from the client inside the other's wait) takes the hook over and gives it back.
class THostScope {
 public:
  explicit THostScope(TRF& rf) : rf_(rf), host_(orvReps_Progress::RunHost()) {
    if (!host_) return;
    rf.Log.Changed = [&rf, host = host_] { host->LogChanged(rf); };
    outerHook_ = DbWaitHook();
    DbSetWaitHook([&rf] { orvReps_Progress::Idle(rf); });
    host_->RunStarted(rf);
  }
  void Finish(bool succeeded) {
    if (!host_ || finished_) return;
    finished_ = true;
    DbSetWaitHook(std::move(outerHook_));
    if (rf_.Progress.Shown) host_->CloseProgress(rf_);
    rf_.Progress.Shown = false;
    rf_.Log.Changed = nullptr;
    host_->RunFinished(rf_, succeeded);
  }
  ~THostScope() {
    try {
      Finish(false);
    } catch (...) {
      // The run's own failure is being reported already.
    }
  }
  THostScope(const THostScope&) = delete;
  THostScope& operator=(const THostScope&) = delete;

 private:
  TRF& rf_;
  IRepsRunHost* host_;
  std::function<void()> outerHook_;
  bool finished_ = false;
};
}  // namespace

bool RunRepsCore(const QString& text, std::unique_ptr<TReports>& reports, const TMesHook& hook) {
  const TRunSetup& setup = RunSetup();
  bool result = false;
  reports.reset();
  try {
    const std::unique_ptr<IRepsBuildSteps> steps = setup.NewSteps ? setup.NewSteps() : nullptr;
    TRF rf(TRepsRunOptions{setup.NonInteractive}, setup.Canvas ? setup.Canvas() : nullptr);
    rf.SetBuildSteps(steps ? steps.get() : setup.Steps);
    rf.Script.Text = text;
    rf.Log.MesHook = hook;
    rf.Script.ParsOwned = std::make_unique<TRepsPars>();
    rf.Pars = rf.Script.ParsOwned.get();
    if (setup.OnCreate) setup.OnCreate(rf);
    THostScope hostScope(rf);
    try {
      orvReps_KeyProcs::RunRepsScript(rf, setup.SourceName, true);
      reports = std::move(rf.Produced.Reports);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      try {
        RaiseRepsError(rf, recGeneralError, {orvmsg::ErrorText(e)}, false);
      } catch (const EAbort&) {}
    }
    result = !rf.Failed;
    if (rf.Failed) rf.PauseForKey(true);
    if (setup.OnFinish) setup.OnFinish(rf);
    hostScope.Finish(result);
    rf.Pars = nullptr;
    rf.Script.ParsOwned.reset();
  } catch (const std::exception& e) {
    // What escapes the run's own error reporting (its set-up, the closing pause, the finish
    // hook) still fails the run, says why, and the outer run's state must come back below.
    result = false;
    ReportEscaped(hook, orvmsg::ErrorText(e));
  } catch (...) {
    result = false;
    ReportEscaped(hook, QStringLiteral("неизвестная ошибка"));
  }
  return result;
}

bool RunReps(const QString& text) {
  std::unique_ptr<TReports> reports;
  return RunRepsCore(text, reports, nullptr);
}

bool RunRepsWithHook(const QString& text, const TMesHook& hook) {
  std::unique_ptr<TReports> reports;
  return RunRepsCore(text, reports, hook);
}

}  // namespace orvReps_Run

namespace orvReps_KeyProcs {

namespace {
void MarkFailed(TRepsRun& run) { run.Failed = true; }
const QString kStoppedText = QStringLiteral("Отчёт прерван: выполнение остановлено");
}  // namespace

void OnParseError(TRepsRun& run, TRepsPars& pars) {
  ReportParseError(run, pars);
  MarkFailed(run);
}

void OnUnknownKey(TRepsRun& run, int, const QString& text) {
  RaiseRepsError(run, recNoKnowKey, {text}, true);
  MarkFailed(run);
}

void OnBreak(TRepsRun& run) {
  // A stop ends the build where it was: what it wrote is cut short, and the log says so.
  TRF& rf = static_cast<TRF&>(run);
  if (TRF::StopRequested.load() || rf.Progress.Stopped) rf.WriteMes(kStoppedText, true, true);
  if (run.OnExitSet && !(run.Pars && run.Pars->SyntaxCheck)) run.DoOnExitActions();
}

void OnRunException(TRepsRun& run, const QString& message) {
  TRF& rf = static_cast<TRF&>(run);
  try {
    rf.Steps().CloseTables(rf);
  } catch (...) {
    // The exception being reported matters more than one raised while closing.
  }
  // A statement cancelled because the run was asked to stop is the stop itself: the server's
  // cancel text would read as the script's error.
  if (rf.CheckStop()) {
    rf.WriteMes(kStoppedText, true, true);
    return;
  }
  MarkFailed(run);
  RaiseRepsError(run, recGeneralError, {message}, false);
}

void AfterRun(TRF& rf, TRepsPars& pars, bool unknownKeysMet) {
  // The success text is for runs that succeeded, and only when all messages are shown.
  if (!rf.Log.SuccessText.isEmpty() && rf.Log.ShowAll && !rf.Failed)
    rf.WriteMes(rf.Log.SuccessText, true, true);
  if (rf.OnExitSet && !pars.SyntaxCheck) rf.DoOnExitActions();
  if (unknownKeysMet && pars.SyntaxCheck) rf.PauseForKey(true);
}

void RunRepsScript(TRF& rf, const QString& sourceName, bool parse) {
  rf.SetRepType(rtText);
  rf.Pars->Defs.SetDef(QStringLiteral("RepExt"), QStringLiteral("TXT"), dkSystem, true);
  rf.Pars->Defs.SetDef(QStringLiteral("LastErrText"), QString(), dkSystem, true);
  rf.PauseOnError = true;
  rf.ResetReportSettings();
  orvReps_Keys::TExecuteCallbacks cb;
  cb.ParseError = OnParseError;
  cb.UnknownKey = OnUnknownKey;
  cb.Break = OnBreak;
  cb.Exception = OnRunException;
  cb.Step = OnStepDebug;
  orvReps_Keys::TExecuteState state;
  state.StepMode = &rf.Log.DebugInfo;
  const bool ran = orvReps_Keys::ExecuteReps(rf.Script.Text, KeyProcs(), rf, parse,
                                             rf.Script.ParsOwned, cb, false, state, sourceName);
  rf.Script.ParseMs = state.ParseMs;
  if (ran) AfterRun(rf, *rf.Pars, state.UnknownKeysMet);
}

}  // namespace orvReps_KeyProcs

// ---- The script function "Reps" -----------------------------------------------------------

namespace {

void RepsFunc(Variant& r, TObject*, VariantArgs& a) {
  r = Variant(orvReps_Run::RunReps(a.empty() ? QString() : orvReps_Lib::VarToStrDef(a[0])));
}

}  // namespace

namespace orvReps_Run {

// The registry keeps the first registration of a name: the runtime library registered
// before this, so a name it takes hides the report function (a test watches for that).
void Initialize() {
  orvcls::RegisterFunc(QStringLiteral("Reps"), RepsFunc, TParamKinds{0});
  for (const TFuncRow& f : FormulaFuncs()) {
    TParamKinds kinds;
    for (const char* p = f.Kinds; *p; ++p) kinds.push_back(quint8(*p - '0'));
    orvcls::RegisterFunc(QString::fromLatin1(f.Name), f.Handler, kinds);
  }
}

QString FunctionHelp(const QString& name) {
  for (const TFuncRow& f : FormulaFuncs())
    if (name.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0)
      return QString::fromUtf8(f.Help);
  return QString();
}

}  // namespace orvReps_Run
