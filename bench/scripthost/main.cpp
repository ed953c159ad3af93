// The script host's load path beside Lua's compiler. Reads the stored scripts of the demo
// database once (timed apart), then repeats what the sweep does with them (parse the texts,
// create and read the components, compile and bind the code; the system units compiled
// first), after one start of the client's start list with the screens' classes (what the
// client registers) and its settings, in rounds until 50,000 lines are done. A round with any failure (a
// script that does not parse, read, create or compile, a box the host would show) stops the
// benchmark with exit code 1 and the failures: it would time a failure path. In the same run
// "luac5.4 -p" compiles a generated Lua program of the same line count (median of 5, minus
// an empty file's median). Prints ms per 1,000 lines for both and the ratio ours / Lua.
//
//   bench_scripthost [--host H] [--db NAME] [--user U] [VIEW]
// Defaults: the demo cluster of this checkout (scripts/demo start), orvdemo, postgres,
// setup_scripts_v.
#include "app/script_sweep.h"
#include "app/start_list.h"
#include "core/environment_startup.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/ui/dialogservice.h"
#include "script/symbols.h"
#include "script/host.h"
#include "script/application.h"
#include "screens/screens.h"
#include "support/bench_env.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTargetLines = 50000;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString DemoHost() {
  const QByteArray top = ORV_SOURCE_DIR;
  return QStringLiteral("/tmp/orv-demo-") +
         QString::fromLatin1(
             QCryptographicHash::hash(top, QCryptographicHash::Md5).toHex().left(8));
}

// A Lua program of about n lines with the shapes scripts have.
QByteArray LuaProgram(int n) {
  QByteArray out;
  int lines = 0;
  for (int f = 0; lines < n; ++f) {
    const QByteArray i = QByteArray::number(f);
    out += "function f" + i +
           "(a, b)\n"
           "  local t = {name = 'x" +
           i +
           "', n = a, list = {1, 2, 3}}\n"
           "  local s = ''\n"
           "  for k = 1, b do\n"
           "    if k % 2 == 0 then\n"
           "      s = s .. t.name .. tostring(k)\n"
           "    elseif k > 10 then\n"
           "      s = s .. string.upper(t.name)\n"
           "    else\n"
           "      t.n = t.n + math.max(k, a)\n"
           "    end\n"
           "  end\n"
           "  return s, t.n\n"
           "end\n"
           "print(f" +
           i + "(1, 2))\n";
    lines += 15;
  }
  return out;
}

double LuacSeconds(const QString& file) {
  std::vector<double> times;
  const std::string cmd = "luac5.4 -p '" + file.toStdString() + "'";
  for (int r = 0; r < 5; ++r) {
    const double t0 = Now();
    if (std::system(cmd.c_str()) != 0) return -1;
    times.push_back(Now() - t0);
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main(int argc, char** argv) {
  // The components that scripts read are windows that measure their text, as in the sweep.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  const auto qt = orvscreens::MakeApplication(qtArgc, argv);
  QString host = DemoHost(), db = QStringLiteral("orvdemo"), user = BenchPgUser();
  QString view = QStringLiteral("setup_scripts_v");
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
    if (a == QLatin1String("--host"))
      host = v, ++i;
    else if (a == QLatin1String("--db"))
      db = v, ++i;
    else if (a == QLatin1String("--user"))
      user = v, ++i;
    else
      view = a;
  }
  // The stored scripts, read once.
  std::vector<std::pair<QString, QStringList>> scripts;
  std::vector<std::pair<QString, QStringList>> units;
  int linesPerRound = 0;
  double readSeconds = 0;
  {
    TRootEnvScope env;
    TRootCls* root = orvcodeh::CreateRegistry();
    auto* conn = new TZConnection(nullptr);
    try {
      const double t0 = Now();
      conn->SetHostName(host);
      conn->SetDatabase(db);
      conn->SetUser(user);
      conn->SetPassword(qEnvironmentVariable("PGPASSWORD"));
      conn->Connect();
      auto* query = new TZQuery(nullptr);
      query->SetConnection(conn);
      query->SetSQLText(QStringLiteral("SELECT * FROM ") + view);
      TScriptDataSet source(query);
      source.Load();
      readSeconds = Now() - t0;
      for (const auto& [key, entry] : source.Cache()) {
        (entry.Id.startsWith(QLatin1Char(':')) ? units : scripts)
            .emplace_back(entry.Id, entry.Lines);
        linesPerRound += int(entry.Lines.size());
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot read %s at %s (scripts/demo start?): %s\n", qPrintable(view),
                   qPrintable(host), e.what());
      return 2;
    }
    conn->Free();
    root->Free();
  }
  if (linesPerRound == 0) {
    std::fprintf(stderr, "no stored scripts\n");
    return 2;
  }
  // A failure is no measure of the load path: every finding of a round (a script's parse,
  // read, create or compile, a box the host would show, the system units' compile) ends the
  // benchmark with its text.
  THeadlessDialogs dialogs;
  dialogs.Record = false;
  TDialogServiceScope silent(&dialogs);
  std::vector<orvsweep::TFinding> findings;
  auto catchFindings = [&findings] {
    TOrvCustomScript::SetFindingSink(
        [&findings](const QString& kind, const QString& id, int line, const QString& text) {
          findings.push_back({kind, id, line, text});
        });
    orvcodeh::SetMessageSink([&findings](orvcodeh::TBoxKind, const QString& text) {
      const orvcodes::THostState& state = orvcodes::HostState();
      findings.push_back({QStringLiteral("box"), state.CurrentScript, state.CurrentLine, text});
    });
  };
  qputenv("ORV_REGISTRY_FILE", (QDir::tempPath() + QStringLiteral("/bench_scripthost.registry")).toUtf8());
  orvsweep::TLoadTimes times;
  double unitSeconds = 0;
  int lines = 0, rounds = 0;
  QString unitsText;
  for (const auto& [id, ls] : units)
    unitsText += ls.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  unitsText += QStringLiteral(" end.");
  auto failed = [&findings](int round) {
    if (findings.empty()) return false;
    std::fprintf(stderr, "round %d failed (%zu findings): the figures would measure failures\n",
                 round, findings.size());
    for (const orvsweep::TFinding& f : findings)
      std::fprintf(stderr, "  %s\t%s\t%d\t%s\n", qPrintable(f.Kind), qPrintable(f.Script), f.Line,
                   qPrintable(QString(f.Text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    return true;
  };
  // The client's start: its start list (the registry, the runtime library, the forms' and
  // controls' classes), the screens' classes, and the settings and aliases as a login leaves
  // them (the data modules that scripts create open their lists through the aliases). Then
  // the system units, compiled once as the client compiles them; their time counts once for
  // every round, as every round stands for the scripts of one client start.
  const double s0 = Now();
  orvapp::Startup();
  orvscreens::Initialize();
  catchFindings();  // after the start list, which connects the client's boxes
  try {
    orvsweep::OpenSettings(QStringLiteral("host='%1' dbname='%2'").arg(host, db), user,
                           qEnvironmentVariable("PGPASSWORD"));
  } catch (const std::exception& e) {
    // A database of scripts alone has no settings: its scripts open no lists.
    std::fprintf(stderr, "no settings loaded, lists stay closed: %s\n", e.what());
  }
  const double s1 = Now();
  if (!units.empty()) {
    const QString error = orvcls::RootEnv().ClsRoot->Compile(unitsText);
    if (!error.isEmpty())
      findings.push_back({QStringLiteral("compile"), units.front().first, 0, error});
  }
  const double unitOnce = Now() - s1;
  const double setupSeconds = s1 - s0;
  if (failed(0)) return 1;
  // One script application for every round, as in the client: the list descriptions that
  // the settings loaded become its own and would go with it.
  TOrvApp* app = orvlib99::OrvApp();
  while (lines < kTargetLines) {
    orvsweep::LoadScripts(app, scripts, &times, &findings);
    unitSeconds += unitOnce;
    lines += linesPerRound;
    ++rounds;
    if (failed(rounds)) return 1;
  }
  orvlib99::FreeOrvApp();
  const double per = 1000.0 / lines;
  const double parseMs = times.Parse / 1e6 * per;
  const double readMs = times.Read / 1e6 * per;
  const double compileMs = (times.Compile / 1e9 + unitSeconds) * 1000 * per;
  const double oursMs = parseMs + readMs + compileMs;

  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("gen.lua"));
  const QString empty = dir.filePath(QStringLiteral("empty.lua"));
  {
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(LuaProgram(lines));
    QFile e(empty);
    if (!e.open(QIODevice::WriteOnly)) return 2;
  }
  const double luaAll = LuacSeconds(program);
  const double luaEmpty = LuacSeconds(empty);
  PrintBenchLoadAverage();
  std::printf("stored scripts: %zu (%zu system units), %d lines, read once in %.1f ms\n",
              scripts.size() + units.size(), units.size(), linesPerRound, readSeconds * 1000);
  std::printf("rounds: %d, lines: %d; the client's start: %.2f ms (not counted)\n", rounds, lines,
              setupSeconds * 1000);
  std::printf("ours   %.3f ms / 1000 lines (parse %.3f, read %.3f, compile %.3f)\n", oursMs,
              parseMs, readMs, compileMs);
  if (luaAll < 0 || luaEmpty < 0) {
    std::printf("luac5.4: not available\n");
    return 0;
  }
  const double luaMs = (luaAll - luaEmpty) * 1000 * per;
  std::printf("luac   %.3f ms / 1000 lines (median of 5 minus an empty file)\n", luaMs);
  std::printf("ratio  %.2f (target <= 2)\n", oursMs / luaMs);
  return 0;
}
