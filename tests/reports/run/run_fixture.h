#pragma once
// Report runs on the real script engine with no waits; a database schema of their own when
// a test asks for one.
#include "core/root_environment.h"
#include "platform/data/zconnection.h"
#include "reports/run/report_steps.h"
#include "reports/run/queries.h"
#include "reports/run/runner.h"
#include "script/lib/bindings.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

// The whole file, empty when it cannot be read.
inline QByteArray ReadBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A golden file of the run tests.
inline QString Golden(const char* name) {
  return testsupport::GoldenFile(QString::fromLatin1(name));
}

// The bytes against the golden file of that name; ORV_UPDATE_GOLDEN writes it instead.
inline void ExpectGolden(const QString& name, const QByteArray& got) {
  const QString golden = testsupport::GoldenFile(name);
  if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN")) {
    QFile out(golden);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(got);
  } else {
    EXPECT_EQ(got, ReadBytes(golden)) << name.toStdString();
  }
}

// The XML island of a spreadsheet head, wrapped in an element that declares its prefixes.
inline QByteArray Island(const QByteArray& file) {
  const QByteArray open = "<!--[if gte mso 9]><xml>", close = "</xml><![endif]-->";
  const qsizetype a = file.indexOf(open), b = file.indexOf(close);
  if (a < 0 || b < a) return {};
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<island "
         "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
         file.mid(a + open.size(), b - a - open.size()) + "</island>";
}

// Level I of the current part.
inline const TGroupBy& L(TRF& rf, int i) { return rf.CurPart->GroupBys.GetItem(i); }

// A key text and what the prepared run must hold after it.
struct KeyCase {
  const char* script;
  std::function<void(TRF&)> check;
};

// A connection working in a fresh schema, dropped afterwards.
class PgSchema {
 public:
  PgSchema() : conn(nullptr) {
    conn.SetHostName(testsupport::PgHost());
    conn.SetUser(testsupport::PgUser());
    conn.SetDatabase(testsupport::PgDatabase());
    conn.Connect();
    name = QStringLiteral("r_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    conn.ExecuteDirect(QStringLiteral("CREATE SCHEMA %1; SET search_path = %1").arg(name));
  }
  ~PgSchema() {
    try {
      while (conn.InTransaction()) conn.Rollback();
      conn.ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(name));
    } catch (...) {
      // The cluster is thrown away after the run; a failed drop must not hide the test's result.
    }
  }
  QString Scalar(const QString& sql);
  TZConnection conn;
  QString name;
};

class RunTest : public ::testing::Test {
 protected:
  RunTest() : root(orvcodeh::CreateRegistry()) {
    orvcode2::InstallCompiler(root);
    // What formulas call besides the report functions (numbering keys build IntToStr calls).
    orvbindings::RegisterSystemBindings();
    orvbindings::RegisterSysUtilsBindings();
    orvReps_Run::Initialize();
    auto& s = orvReps_Run::RunSetup();
    s = {};
    s.NonInteractive = true;
    s.OnFinish = [this](TRF& rf) {
      vars.clear();
      for (int i = 0; i < rf.Pars->Defs.Count(); ++i)
        vars.insert(rf.Pars->Defs.Item(i).Name, rf.Pars->Defs.Item(i).Value);
      if (onFinish) onFinish(rf);
    };
  }
  ~RunTest() override {
    orvReps_Run::RunSetup() = {};
    root->Free();
  }
  // A skip inside a helper only leaves the helper: callers write `if (!UseDb()) return;`.
  [[nodiscard]] bool UseDb() {
    if (testsupport::PgHost().isEmpty()) {
      [] { GTEST_SKIP() << "no PostgreSQL cluster"; }();
      return false;
    }
    db = std::make_unique<PgSchema>();
    factory = std::make_unique<TRepsConnDataSets>(db->conn);
    return true;
  }
  bool Run(const QString& script) {
    messages.clear();
    return orvReps_Run::RunRepsCore(script, reports, [this](const QString& m) { messages << m; });
  }
  QString Var(const QString& name) const { return vars.value(name); }

  TRootEnvScope env;
  TRootCls* root;
  QStringList messages;
  QHash<QString, QString> vars;
  std::function<void(TRF&)> onFinish;
  std::unique_ptr<TReports> reports;
  std::unique_ptr<PgSchema> db;
  std::unique_ptr<TRepsConnDataSets> factory;
};

// Builds whole reports with the run's own steps into files of a temporary folder.
class ReportFileTest : public RunTest {
 protected:
  ReportFileTest() { orvReps_Run::RunSetup().Steps = &steps; }
  // Runs the keys as one report of the format into the named file of the folder (a numbered
  // one without a name); the file's bytes (last names the file).
  QByteArray BuildReport(const QString& format, const QString& keys, const QString& name = {}) {
    last = dir.filePath(name.isEmpty() ? QStringLiteral("r%1.out").arg(++built) : name);
    EXPECT_TRUE(
        Run(QStringLiteral("-REPFORMAT %1 -FILE \"%2\" %3 -REPBUILD").arg(format, last, keys)))
        << messages.join('|').toStdString();
    return ReadBytes(last);
  }
  // The same, and a file of a markup format draws no word from xmllint.
  QByteArray BuildWellFormed(const QString& format, const QString& keys, const QString& name = {}) {
    const QByteArray bytes = BuildReport(format, keys, name);
    if (format != QLatin1String("TEXT")) {
      EXPECT_EQ(testsupport::XmllintComplaints(last, true), QString()) << format.toStdString();
    }
    return bytes;
  }
  TReportSteps steps;
  QTemporaryDir dir;
  QString last;
  int built = 0;
};
