// Sweeps every stored script of a PostgreSQL database: the system units are compiled together
// and each alone, every other script is parsed, its components created and read offscreen (the
// client's classes registered, the installation's settings loaded) and its code compiled and
// bound, and nothing is run or shown. One line per finding:
//   kind <TAB> script ID <TAB> line (0-based) <TAB> text
// then counts. Exit 0 without findings, 1 with, 2 when the scripts cannot be read.
//
//   orvsweep [--host H] [--port P] [--db NAME] [--user U] [VIEW]
// VIEW defaults to SETUP_SCRIPTS_V, the script view of the setup alias that the client reads;
// the connection to the PG* variables of libpq. The password is taken from PGPASSWORD or the
// password file, never from the command line.
#include "../cli.h"
#include "app/script_sweep.h"
#include "app/start_list.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "screens/screens.h"
#include "script/application.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cstdio>
#include <map>

namespace {

const char kUsage[] =
    "usage: orvsweep [--host H] [--port P] [--db NAME] [--user U] [VIEW]\n"
    "Compiles and reads every stored script of VIEW (default SETUP_SCRIPTS_V, the\n"
    "client's script view) without running anything, and prints one line per finding:\n"
    "kind, script ID, line, text; then counts. The connection defaults to libpq's PG*\n"
    "variables; the password comes from PGPASSWORD or a password file (PGPASSFILE),\n"
    "never from the command line. Exit codes: 0 no findings, 1 findings, 2 bad\n"
    "arguments or unreadable scripts.\n";

int Usage(const QString& why) {
  return orvcli::UsageError("orvsweep", why.toUtf8().constData(), kUsage);
}

QString Env(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

int main(int argc, char** argv) {
  QString host = Env("PGHOST"), db = Env("PGDATABASE"), user = Env("PGUSER");
  int port = Env("PGPORT").toInt();
  QString view = QStringLiteral("SETUP_SCRIPTS_V");
  bool viewGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (orvcli::IsHelp(argv[i])) return orvcli::Help(kUsage);
    const QString a = QString::fromLocal8Bit(argv[i]);
    QString value;
    const bool takesValue = a == QLatin1String("--host") || a == QLatin1String("--port") ||
                            a == QLatin1String("--db") || a == QLatin1String("--user");
    if (takesValue) {
      if (i + 1 >= argc) return Usage(a + QStringLiteral(" needs a value"));
      value = QString::fromLocal8Bit(argv[++i]);
    }
    bool ok = true;
    if (a == QLatin1String("--host"))
      host = value;
    else if (a == QLatin1String("--port"))
      port = value.toInt(&ok);
    else if (a == QLatin1String("--db"))
      db = value;
    else if (a == QLatin1String("--user"))
      user = value;
    else if (orvcli::IsOption(argv[i]))
      return Usage(QStringLiteral("unknown option ") + a);
    else if (viewGiven)
      return Usage(QStringLiteral("one VIEW at most"));
    else
      view = a, viewGiven = true;
    if (!ok || port < 0) return Usage(QStringLiteral("--port needs a port number"));
  }
  static const QRegularExpression name(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
  if (!name.match(view).hasMatch()) {
    std::fprintf(stderr, "orvsweep: not a view name: %s\n", qPrintable(view));
    return 2;
  }
  // Controls that scripts create measure their text (a data grid its row height): they need
  // the offscreen platform's fonts even though nothing is shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  const auto qt = orvscreens::MakeApplication(qtArgc, argv);
  try {
    orvapp::Startup();
    // The stored scripts create the client's own frames and data modules.
    orvscreens::Initialize();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvsweep: start-up failed: %s\n", e.what());
    return 2;
  }
  // The settings and the aliases as a login leaves them: the data modules that scripts create
  // open their lists through the aliases. A database of scripts alone has no settings; its
  // sweep goes on without them.
  try {
    QStringList conninfo;
    if (!host.isEmpty()) conninfo << QStringLiteral("host='%1'").arg(host);
    if (port > 0) conninfo << QStringLiteral("port=%1").arg(port);
    if (!db.isEmpty()) conninfo << QStringLiteral("dbname='%1'").arg(db);
    orvsweep::OpenSettings(conninfo.join(QLatin1Char(' ')), user, Env("PGPASSWORD"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvsweep: no settings loaded, lists stay closed: %s\n", e.what());
  }
  auto* conn = new TZConnection(nullptr);
  TOrvApp* app = orvlib99::OrvApp();
  try {
    conn->SetHostName(host);
    conn->SetPort(port);
    conn->SetDatabase(db);
    conn->SetUser(user);
    conn->SetPassword(Env("PGPASSWORD"));
    conn->Connect();
    auto* query = new TZQuery(nullptr);
    query->SetConnection(conn);
    query->SetSQLText(QStringLiteral("SELECT * FROM ") + view);
    app->AddScriptDataSet(query);
    app->Source(0)->Load();
    if (query->FindField(QStringLiteral("ROOTID")) == nullptr ||
        query->FindField(QStringLiteral("SCRIPT")) == nullptr)
      throw Exception(view + QStringLiteral(" has no ROOTID and SCRIPT columns"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvsweep: cannot read %s: %s\n", qPrintable(view), e.what());
    return 2;
  }
  const orvsweep::TSweepResult result = orvsweep::Sweep(app);
  QTextStream out(stdout);
  for (const QString& line : result.FindingLines()) out << line << '\n';
  std::map<QString, int> byKind;
  for (const orvsweep::TFinding& f : result.Findings) byKind[f.Kind]++;
  out << "scripts: " << result.Scripts << ", lines: " << result.Lines
      << ", findings: " << result.Findings.size() << '\n';
  for (const auto& [kind, count] : byKind) out << "  " << kind << ": " << count << '\n';
  out.flush();
  orvlib99::FreeOrvApp();
  conn->Free();
  return result.Findings.empty() ? 0 : 1;
}
