// Keys that act on produced reports and start programs: REPOPEN, OPENBYEXT, REPDEL, REPPRINT
// and DO. Programs start without a shell (only DOS asks for one) and never leave a zombie.
#include "core/messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/opener.h"
#include "reports/run/runner.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

namespace {

using orvReps_KeyArgs::R;
using orvReps_KeyArgs::Arg;

// Opens the file; answers whether it opened. A run with a window leaves the opener running
// and the user hears of its failure later; a run without one waits for it, and its log keeps
// what the user was told. An opener that cannot start also stops the run.
bool OpenFile(TRF& rf, const QString& fileName) {
  const QString opener = orvReps_KeyProcs::EffectiveOpener(rf);
  if (opener.isEmpty()) return false;
  orvReps_KeyProcs::TOpenerEnd end;
  if (rf.Options.NonInteractive) {
    end = orvReps_KeyProcs::RunOpener(opener, fileName);
    const QString told = orvReps_KeyProcs::OpenerFailureText(opener, fileName, end);
    if (!told.isEmpty()) orvmsg::ShowWarning(told);
    if (end.StartError == 0 && !told.isEmpty()) {
      rf.WriteMes(told, false, true);
      rf.ColorLastMes(255);
    }
  } else {
    end.StartError = orvReps_KeyProcs::OpenWithoutWaiting(opener, fileName);
  }
  if (end.StartError != 0) {
    const QString line = QStringLiteral("\"%1\" %2").arg(opener, fileName);
    throw Exception(
        QStringLiteral("Failed to execute \"%1\", error code: %2").arg(line).arg(end.StartError));
  }
  return end.Opened();
}

void KeyRepOpen(TRepsRun& run) {
  TRF& rf = R(run);
  QElapsedTimer t;
  t.start();
  const QString file = rf.Output.ResultFile;
  if (FileExists(file) && rf.Out().Document().OpensAsDocument()) {
    bool mayOpen = true;
    if (rf.Produced.OpenHook) rf.Produced.OpenHook(file, mayOpen);
    if (mayOpen && OpenFile(rf, file)) {
      if (rf.Produced.Reports && rf.Produced.Reports->Last())
        rf.Produced.Reports->Last()->Opened = true;
    }
  }
  rf.DataKeys.OpenTime += t.elapsed();
}

void KeyOpenByExt(TRepsRun& run) {
  const QString file = Arg(run);
  if (FileExists(file)) OpenFile(R(run), file);
}

void KeyRepDel(TRepsRun& run) {
  TRF& rf = R(run);
  const QString word = Arg(run);
  const int n = orvReps_KeyDefs::ArgCodeOrInt(rf.Pars->CurKey, 0, word);
  if (!rf.Produced.Reports || rf.Produced.Reports->Count() == 0) return;
  const int count = rf.Produced.Reports->Count();
  int from = 0, to = -1;
  switch (n) {
    case -1: from = to = count - 1; break;
    case -2: to = count - 1; break;
    case -3: to = count - 2; break;
    case -4: break;
    default:
      if (n >= 1 && n <= count) from = to = n - 1;
  }
  for (int i = from; i <= to; ++i) rf.Produced.Reports->GetItem(i).DeleteFiles();
}

void KeyRepPrint(TRepsRun&) {}

// Splits at blanks outside double quotes and drops the quotes.
QStringList SplitParams(const QString& text) {
  QStringList out;
  QString cur;
  bool quoted = false, any = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      any = true;
    } else if (c == QLatin1Char(' ') && !quoted) {
      if (any) out << cur;
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out << cur;
  return out;
}

void KeyDo(TRepsRun& run) {
  TRepsPars& p = *run.Pars;
  QString program = Arg(run);
  QString params = Arg(run);
  bool dos = false;
  QString dir;
  while (p.PC + 1 < p.Count()) {
    const QString w = orvReps_Lib::UpperCase(p.GetItemText(p.PC + 1));
    if (w == QLatin1String("HIDE") || w == QLatin1String("NOWAIT")) {
      ++p.PC;  // no window to hide; the run never waits anyway
    } else if (w == QLatin1String("DOS")) {
      ++p.PC;
      dos = true;
    } else if (w == QLatin1String("DIR")) {
      ++p.PC;
      dir = Arg(run);
    } else if (w == QLatin1String("OPER")) {
      ++p.PC;
      Arg(run);
    } else {
      break;
    }
  }
  QStringList args;
  if (dos) {
    args = {QStringLiteral("-c"), program + QLatin1Char(' ') + params};
    program = QStringLiteral("sh");
  } else {
    args = SplitParams(params);
    if (program.isEmpty() && !args.isEmpty()) program = args.takeFirst();
  }
  QProcess proc;
  proc.setProgram(program);
  proc.setArguments(args);
  if (!dir.isEmpty()) proc.setWorkingDirectory(dir);
  if (!proc.startDetached()) throw Exception(proc.errorString());
}

const TKeyBinding kBindings[] = {
    {"REPOPEN", KeyRepOpen, nullptr}, {"OPENBYEXT", KeyOpenByExt, nullptr},
    {"REPDEL", KeyRepDel, nullptr},   {"REPPRINT", KeyRepPrint, nullptr},
    {"DO", KeyDo, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> ResultBindings() { return kBindings; }

QString EffectiveOpener(const TRF& rf) {
  if (!rf.Produced.Opener.isEmpty() || rf.Options.NonInteractive) return rf.Produced.Opener;
  return orvReps_Run::RunSetup().Opener;
}

}  // namespace orvReps_KeyProcs
