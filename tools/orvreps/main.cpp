// orvreps SCRIPT [--db CONNINFO] [--def NAME=VALUE]... [--set NAME=VALUE]... [--timeout SECONDS]
// Runs a report key script with no window: the script file is read as PARAMFILE reads files,
// queries go to the database of the libpq connection string (default: libpq's environment),
// messages go to stderr (UTF-8, a line each) and the produced result files to stdout. Report
// dialogs are not shown: their values come from --set (by the dialog's variable), else from the
// values remembered for the script, else their defaults. On a terminal, stderr also carries the
// build's progress as one line rewritten in place.
// Exit codes: 0 success, 1 failed run, 2 bad arguments, no database or a dialog value missing
// or refused, 3 stopped.
#include "../cli.h"
#include "app/start_list.h"
#include "core/messages.h"
#include "platform/data/conninfo.h"
#include "platform/data/dbdriver.h"
#include "platform/data/zconnection.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/textmetricsplugin.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/run/report_steps.h"
#include "reports/run/queries.h"
#include "reports/run/runner.h"

#include <QtCore/QFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

void Line(FILE* to, const QString& text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), to);
  std::fputc('\n', to);
  std::fflush(to);
}

const char kUsage[] =
    "usage: orvreps SCRIPT [--db CONNINFO] [--def NAME=VALUE]... [--set NAME=VALUE]...\n"
    "               [--timeout SECONDS]\n"
    "Runs a report key script without a window. --set gives the value of a report dialog's\n"
    "variable (a dialog not given one takes its remembered value, else its default).\n"
    "CONNINFO is a libpq connection string (default: libpq's PG* environment); give\n"
    "the password in PGPASSWORD or a password file readable by its owner only\n"
    "(PGPASSFILE, default ~/.pgpass), not in CONNINFO, where the process list shows it.\n"
    "Messages go to stderr, the result files' paths to stdout. Exit codes: 0 done, 1 the\n"
    "run failed, 2 bad arguments, no database or a dialog value missing or refused,\n"
    "3 stopped (a signal or --timeout).\n";

int Usage(const QString& why) {
  return orvcli::UsageError("orvreps", why.toUtf8().constData(), kUsage);
}

void OnSignal(int) { TRF::StopRequested = true; }

// The plugin of the Qt text metrics lies beside the program.
QString ExecutableFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return QStringLiteral(".");
  const QString file = QFile::decodeName(QByteArray(path, int(n)));
  return file.left(file.lastIndexOf(QLatin1Char('/')));
}

// stderr carries the run's messages: Qt's own notes about the offscreen platform stay out.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Line(stderr, QStringLiteral("orvreps: ") + text);
}

// The run's messages do not say where the script went wrong; in a long script that is the
// first thing wanted. Parse errors name their line themselves and have no item.
QString FailurePlace(const TRF& rf) {
  const TRepsErr* e = rf.Pars ? rf.Pars->Errs.Last() : nullptr;
  if (!e) return QString();
  const int line = rf.Pars->GetItemLine(e->ItemNo);
  if (line <= 0) return QString();
  return QStringLiteral("the run failed at line %1 of %2")
      .arg(line)
      .arg(rf.Pars->GetItemFile(e->ItemNo));
}

struct Args {
  QString script, conninfo;
  QList<QPair<QString, QString>> defs;
  std::vector<std::pair<QString, QString>> sets;
  int timeout = 0;
};

// A stop request must not wait for a long statement: once asked, the statement the run is
// waiting for is cancelled on the server, and so is any the run sends later (a stop that comes
// while the program still starts up or connects must not let the first statement run out).
class StatementCanceller {
 public:
  StatementCanceller()
      : thread_([this] {
          while (!done_.load()) {
            if (TRF::StopRequested.load()) DbCancelRunningStatements();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~StatementCanceller() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The build's progress on a terminal: one line, rewritten in place at most once a second;
// messages are written above it.
class TerminalProgress final : public IRepsRunHost {
 public:
  void Message(const QString& text) {
    Clear();
    Line(stderr, text);
    Draw();
  }
  // Without a measured share (a wait for the server, a part whose count comes at its end)
  // the line has no percent and no time left.
  void ShowProgress(TRF&, const TProgressView& v) override {
    QString text = v.Stage;
    if (v.Measured) text += QStringLiteral(": ") + QString::number(v.Percent) + QLatin1Char('%');
    if (v.RecordsTotal > 0)
      text += QStringLiteral(" (%1 из %2 записей)").arg(v.RecordsDone).arg(v.RecordsTotal);
    else if (v.RecordsDone > 0)
      text += QStringLiteral(" (%1 записей)").arg(v.RecordsDone);
    line_ = text + QStringLiteral(", прошло ") + v.Elapsed;
    if (v.Measured) line_ += QStringLiteral(", осталось ") + v.Remaining;
    Draw();
  }
  void CloseProgress(TRF&) override {
    Clear();
    line_.clear();
  }

 private:
  void Draw() {
    if (line_.isEmpty()) return;
    const QByteArray b = "\r" + line_.toUtf8() + "\033[K";
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
  }
  void Clear() {
    if (line_.isEmpty()) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  QString line_;
};

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    if (orvcli::IsHelp(argv[i])) return orvcli::Help(kUsage);
    const QString arg = QString::fromLocal8Bit(argv[i]);
    auto value = [&](QString& out) {
      if (i + 1 >= argc) return false;
      out = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    QString v;
    if (arg == QLatin1String("--db")) {
      if (!value(a.conninfo)) return Usage(QStringLiteral("--db needs a connection string"));
    } else if (arg == QLatin1String("--def")) {
      const int eq = value(v) ? v.indexOf(QLatin1Char('=')) : -1;
      if (eq <= 0) return Usage(QStringLiteral("--def needs NAME=VALUE"));
      a.defs.append({v.left(eq), v.mid(eq + 1)});
    } else if (arg == QLatin1String("--set")) {
      const int eq = value(v) ? v.indexOf(QLatin1Char('=')) : -1;
      if (eq <= 0) return Usage(QStringLiteral("--set needs NAME=VALUE"));
      a.sets.emplace_back(v.left(eq), v.mid(eq + 1));
    } else if (arg == QLatin1String("--timeout")) {
      bool ok = false;
      a.timeout = value(v) ? v.toInt(&ok) : 0;
      if (!ok || a.timeout <= 0) return Usage(QStringLiteral("--timeout needs whole seconds"));
    } else if (orvcli::IsOption(argv[i])) {
      return Usage(QStringLiteral("unknown option ") + arg);
    } else if (!a.script.isEmpty()) {
      return Usage(QStringLiteral("unexpected argument ") + arg);
    } else {
      a.script = arg;
    }
  }
  if (a.script.isEmpty()) return Usage(QStringLiteral("no SCRIPT"));
  QString text;
  if (!orvReps_Lib::LoadFileToStr(text, a.script))
    return Usage(QStringLiteral("cannot read ") + a.script);

  qInstallMessageHandler(QtMessages);
  RegisterTextMetricsPlugin(ExecutableFolder() + QStringLiteral("/" ORV_TEXTMETRICS_PLUGIN));
  TZConnection conn(nullptr);
  QString error;
  bool passwordGiven = false;
  if (!ApplyConninfo(conn, a.conninfo, error, &passwordGiven)) return Usage(error);
  if (passwordGiven)
    Line(stderr, QStringLiteral("orvreps: a password in --db shows in the process list: "
                                "give it in PGPASSWORD or a password file (PGPASSFILE)"));
  try {
    conn.Connect();
  } catch (const Exception& e) {
    Line(stderr, QStringLiteral("orvreps: no database: ") +
                     orvmsg::TranslateDBError(QString(), e.Message()));
    return 2;
  }
  try {
    orvapp::StartupWindowless();
  } catch (const Exception& e) {
    Line(stderr, QStringLiteral("orvreps: start-up failed: ") + e.Message());
    return 2;
  }
  auto factory = std::make_unique<TRepsConnDataSets>(conn);
  orvReps_Run::TRunSetup& setup = orvReps_Run::RunSetup();
  setup.NonInteractive = true;
  setup.NewSteps = [] { return std::make_unique<TReportSteps>(); };
  setup.SourceName = a.script;
  setup.OnCreate = [&a](TRF& rf) {
    for (const auto& [name, value] : a.defs) rf.Pars->Defs.SetDef(name, value, dkScript, true);
    rf.Dialog.DialogPresets = a.sets;
  };
  QString refused, failedAt;
  QStringList untaken;
  setup.OnFinish = [&](TRF& rf) {
    refused = rf.Dialog.DialogInputError;
    failedAt = FailurePlace(rf);
    for (const auto& [name, value] : a.sets)
      if (!rf.Dialog.DialogPresetsTaken.contains(name) && !untaken.contains(name)) untaken << name;
  };
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGALRM, OnSignal);
  if (a.timeout > 0) alarm(unsigned(a.timeout));

  // Progress only where someone watches: a log file or a pipe gets the messages alone.
  TerminalProgress progress;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  if (terminal) orvReps_Progress::SetRunHost(&progress);
  std::unique_ptr<TReports> reports;
  StatementCanceller canceller;
  const bool ok = orvReps_Run::RunRepsCore(text, reports, [&](const QString& m) {
    const QString line = QString(m).remove(QLatin1Char('\r'));
    if (terminal)
      progress.Message(line);
    else
      Line(stderr, line);
  });
  orvReps_Progress::SetRunHost(nullptr);
  // A report that REPDEL deleted is no result: its files are listed only while they exist.
  if (reports)
    for (int i = 0; i < reports->Count(); ++i) {
      const TReport& r = reports->GetItem(i);
      for (const QString& f : r.Files)
        if (r.State == 0 || QFile::exists(f)) Line(stdout, f);
    }
  const bool stopped = TRF::StopRequested.load();
  factory.reset();
  orvenv::Shutdown();
  if (stopped) return 3;
  // A misspelt name would otherwise go unnoticed: say which values no screen of a whole run
  // asked for.
  if (refused.isEmpty())
    for (const QString& name : untaken)
      Line(stderr,
           QStringLiteral("orvreps: --set %1: no dialog of the run asked for it").arg(name));
  if (!refused.isEmpty()) {
    Line(stderr, QStringLiteral("orvreps: ") + refused);
    return 2;
  }
  if (!ok && !failedAt.isEmpty()) Line(stderr, QStringLiteral("orvreps: ") + failedAt);
  return ok ? 0 : 1;
}
