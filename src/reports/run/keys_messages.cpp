// Run-control and message keys: error and exit behaviour, pauses, debugging, the message file,
// status texts and messages.
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"
#include "reports/run/keys_arguments_p.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

namespace {

using orvReps_KeyArgs::R;
using orvReps_KeyArgs::Arg;

// KeyWhatVer prints this with four decimals and a dot inserted before the last two digits, so
// 4.0101 gives "4.0101" and then "4.01.01".
constexpr double GeneratorVersion = 4.0101;
// Colour passed to ColorLastLine for the empty line that PauseForKey writes before its prompt.
constexpr qint32 PromptColor = 13092248;
constexpr qint32 BoldStyle = 1;

// The argument upper-cased; its callers compare it only with upper-case words, so a script may
// write "pause" or "Pause".
QString Word(TRepsRun& run) { return orvReps_Lib::UpperCase(Arg(run)); }

// Numbers in scripts use "." whatever the run's settings say.
double PointNumber(const QString& text) {
  // Only the decimal separator is set, so "1.5" reads as 1.5 even when the run's own format uses a
  // comma; the text is trimmed first, so surrounding blanks are allowed.
  TFormatSettings fs;
  fs.DecimalSeparator = QLatin1Char('.');
  return StrToFloat(text.trimmed(), fs);
}

// Time spent waiting is added to the parser's pause total; with no Pars the time is not counted
// anywhere.
void AddPauseTime(TRepsRun& run, const QElapsedTimer& t) {
  if (run.Pars) run.Pars->PauseMs += t.elapsed();
}

// The version is read with "." as decimal separator whatever the run's format settings are.
void KeyVer(TRepsRun& run) { R(run).Script.Version = PointNumber(Arg(run)); }

void KeyWhatVer(TRepsRun& run) {
  QString v = QString::number(GeneratorVersion, 'f', 4);
  v.insert(v.size() - 2, QLatin1Char('.'));
  R(run).WriteMes(v, true, true);
}

// Any word but PAUSE turns the flag off; PauseForKey pauses on its own only while this flag is
// set.
void KeyOnErr(TRepsRun& run) { run.PauseOnError = Word(run) == QLatin1String("PAUSE"); }

// LISTVARS implies a pause: "LISTVARS" sets all three flags, "PAUSE" sets the two pause flags
// only, and any other word clears all three.
void KeyOnExit(TRepsRun& run) {
  TRF& rf = R(run);
  const QString w = Word(run);
  const bool list = w == QLatin1String("LISTVARS");
  const bool pause = list || w == QLatin1String("PAUSE");
  rf.OnExitSet = pause;
  rf.Log.OnExitPause = pause;
  rf.Log.OnExitListVars = list;
}

void KeyListVars(TRepsRun& run) { R(run).ListVars(); }

// Forced and with a prompt, so PAUSE waits even when PauseOnError is off.
void KeyPause(TRepsRun& run) { orvReps_KeyProcs::PauseForKey(run, R(run).Log, true, true); }

// The timer starts before ShowLog, so showing the log also counts as pause time; non-interactive
// runs skip only the wait.
void KeyStop(TRepsRun& run) {
  TRF& rf = R(run);
  QElapsedTimer t;
  t.start();
  rf.ShowLog();
  // The flag is true only while the wait lasts and is cleared whether or not a wait happened.
  rf.Log.WaitingInStop = true;
  if (!rf.Options.NonInteractive) rf.WaitForKey();
  rf.Log.WaitingInStop = false;
  AddPauseTime(rf, t);
}

// An argument that is not an integer counts as 0, and 0 or a negative value means no sleep at all.
void KeySleep(TRepsRun& run) {
  TRF& rf = R(run);
  int ms = 0;
  if (!TryStrToInt(Arg(run).trimmed(), ms)) ms = 0;
  // The time left is recomputed from the clock, not summed from slices, so 120 ms sleeps about 50,
  // 50 and 20 ms.
  QElapsedTimer t;
  t.start();
  // In slices, so that a stop request ends the sleep.
  for (qint64 left = ms; left > 0 && !rf.CheckStop(); left = ms - t.elapsed())
    QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 50)));
}

// DEBUG also turns step mode off, undoing an earlier DEBUG.MODE STEPBYSTEP.
void KeyDebug(TRepsRun& run) {
  R(run).Log.DebugInfo = true;
  R(run).Log.StepMode = false;
}

// Any word but STEPBYSTEP turns step mode off; step mode forces messages onto the screen, but
// leaving it does not take them off again.
void KeyDebugMode(TRepsRun& run) {
  TRF& rf = R(run);
  rf.Log.StepMode = Word(run) == QLatin1String("STEPBYSTEP");
  if (rf.Log.StepMode) rf.Log.MesOnScreen = true;
}

// Messages go to the named file instead of the screen; OUT.SCREEN sets the screen flag again but
// keeps the file name.
void KeyOut(TRepsRun& run) {
  R(run).Log.OutFileName = Arg(run);
  R(run).Log.MesOnScreen = false;
}

void KeyOutScreen(TRepsRun& run) { R(run).Log.MesOnScreen = true; }

// One instance per TRunLog text field, picked by the member pointer in the table: ONOK stores its
// argument in OkText, ONSQL in SQLShowText.
template <QString TRunLog::*Text>
void KeyStatusText(TRepsRun& run) {
  R(run).Log.*Text = Arg(run);
}

void KeyOnPrepare(TRepsRun& run) {
  R(run).Log.PrepareStartText = Arg(run);
  R(run).Log.PrepareEndText = Arg(run);
}

// Seconds with "." decimals become milliseconds: "1.5" gives 1500. The range test also rejects NaN
// before the cast. A negative value such as "-1" gives -1000 and turns the progress window off.
void KeyProgress(TRepsRun& run) {
  const double delay = PointNumber(Arg(run)) * 1000;
  if (!(delay > -2147483649.0 && delay < 2147483648.0))
    throw Exception(QStringLiteral("Недопустимая задержка окна хода выполнения"));
  R(run).Log.ProgressDelay = static_cast<qint32>(delay);
  R(run).Log.ProgressEnabled = R(run).Log.ProgressDelay >= 0;
}

// Clears the run's message list and the log's segments together.
void KeyCls(TRepsRun& run) {
  run.Messages.clear();
  R(run).Log.Segments.clear();
}

// An empty line is written and styled bold first, then the text follows with the last flag false;
// both writes obey ShowMes.
void KeyMes(TRepsRun& run) {
  TRF& rf = R(run);
  const QString text = Arg(run);
  rf.WriteMes(QString(), rf.Log.ShowMes, true);
  rf.Log.ColorLastLine(rf, {1}, {0}, {BoldStyle});
  rf.WriteMes(text, rf.Log.ShowMes, false);
}

// ALL shows everything, MES only messages, and ONLYERR neither; an unknown word leaves both flags
// as they were.
void KeyShowing(TRepsRun& run) {
  TRF& rf = R(run);
  const QString w = Word(run);
  if (w == QLatin1String("ALL")) {
    rf.Log.ShowAll = rf.Log.ShowMes = true;
  } else if (w == QLatin1String("MES")) {
    rf.Log.ShowMes = true;
    rf.Log.ShowAll = false;
  } else if (w == QLatin1String("ONLYERR")) {
    rf.Log.ShowAll = rf.Log.ShowMes = false;
  }
}

// Each entry pairs a key path with its action and an after step; no key here has an after step.
const TKeyBinding kBindings[] = {
    {"VER", KeyVer, nullptr},
    {"WHATVER", KeyWhatVer, nullptr},
    {"ONERR", KeyOnErr, nullptr},
    {"ONEXIT", KeyOnExit, nullptr},
    {"LISTVARS", KeyListVars, nullptr},
    {"PAUSE", KeyPause, nullptr},
    {"STOP", KeyStop, nullptr},
    {"SLEEP", KeySleep, nullptr},
    {"DEBUG", KeyDebug, nullptr},
    {"DEBUG.MODE", KeyDebugMode, nullptr},
    {"OUT", KeyOut, nullptr},
    {"OUT.SCREEN", KeyOutScreen, nullptr},
    {"ONDOING", KeyStatusText<&TRunLog::DoingText>, nullptr},
    {"ONTRYEXEC", KeyStatusText<&TRunLog::TryExecText>, nullptr},
    {"ONSQL", KeyStatusText<&TRunLog::SQLShowText>, nullptr},
    {"ONFILE", KeyStatusText<&TRunLog::FileText>, nullptr},
    {"ONOK", KeyStatusText<&TRunLog::OkText>, nullptr},
    {"ONSUCCESS", KeyStatusText<&TRunLog::SuccessText>, nullptr},
    {"ONPREPARE", KeyOnPrepare, nullptr},
    {"PROGRESS", KeyProgress, nullptr},
    {"CLS", KeyCls, nullptr},
    {"MES", KeyMes, nullptr},
    {"SHOWING", KeyShowing, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> MesBindings() { return kBindings; }

// Without forced, it pauses only when ONERR PAUSE set PauseOnError. KeyPressed is reset even when
// no wait follows, and pause time is added only after a real wait.
void PauseForKey(TRepsRun& run, TRunLog& log, bool forced, bool showPrompt) {
  if (!forced && !run.PauseOnError) return;
  if (showPrompt) {
    log.Write(run, QString(), true, true);
    log.ColorLastLine(run, {1}, {PromptColor}, {0});
    log.Write(run, QStringLiteral("ПАУЗА, НАЖМИТЕ ЛЮБУЮ КЛАВИШУ..."), true, false);
  }
  log.KeyPressed = false;
  // No wait when the log is not shown or the run is non-interactive.
  if (!log.LogShown || run.Options.NonInteractive) return;
  QElapsedTimer t;
  t.start();
  run.WaitForKey();
  AddPauseTime(run, t);
}

}  // namespace orvReps_KeyProcs
