// Every tool of build/bin keeps the usual command-line habits: --help prints the usage on
// stdout and exits 0; an unknown option and an unreadable input file are errors with exit 2
// and say why, before any start-up, database or window work.
#include "support/test_support.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

struct Tool {
  const char* name;
  const char* path;
  // Arguments that name files that do not exist; empty for tools that read no file.
  QStringList missingFiles;
};

struct Outcome {
  int exitCode = -1;
  QString out, err;
};

Outcome RunTool(const Tool& tool, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ORV_REGISTRY_FILE"), testsupport::TempFolder() + "/registry");
  // Nothing here may reach a database: a tool that tried would fail to connect.
  env.insert(QStringLiteral("PGHOST"), QStringLiteral("/nonexistent-socket-dir"));
  p.setProcessEnvironment(env);
  p.start(QString::fromUtf8(tool.path), args);
  EXPECT_TRUE(p.waitForFinished(30000)) << tool.name;
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

const QString kMissing = QStringLiteral("/nonexistent-folder/missing.txt");

const Tool kTools[] = {
    {"orvcalc", ORVCALC_BIN, {kMissing}},
    {"orvform", ORVFORM_BIN, {kMissing}},
    {"orvreglist", ORVREGLIST_BIN, {}},
    {"orvreps", ORVREPS_BIN, {kMissing}},
    {"orvsweep", ORVSWEEP_BIN, {}},
    {"orv_keycatalog",
     ORV_KEYCATALOG_BIN,
     {kMissing, kMissing, "/tmp/unused.h", "/tmp/unused.cpp"}},
};

TEST(ToolHabits, HelpPrintsTheUsageAndSucceeds) {
  for (const Tool& t : kTools) {
    for (const char* help : {"--help", "-h"}) {
      const Outcome r = RunTool(t, {QString::fromUtf8(help)});
      EXPECT_EQ(r.exitCode, 0) << t.name << ' ' << help << ": " << r.err.toStdString();
      EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + t.name + ' '))
          << t.name << ": " << r.out.toStdString();
      EXPECT_GT(r.out.count('\n'), 1) << t.name << ": the usage says what the tool does";
      EXPECT_EQ(r.err, QString()) << t.name;
    }
  }
}

TEST(ToolHabits, UnknownOptionIsAnErrorWithTheUsage) {
  for (const Tool& t : kTools) {
    const Outcome r = RunTool(t, {QStringLiteral("--no-such-option")});
    EXPECT_EQ(r.exitCode, 2) << t.name;
    EXPECT_TRUE(r.err.contains(QStringLiteral("unknown option --no-such-option")))
        << t.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage: ") + t.name)) << t.name;
    EXPECT_EQ(r.out, QString()) << t.name;
  }
}

TEST(ToolHabits, MissingFileIsAnErrorNamingIt) {
  for (const Tool& t : kTools) {
    if (t.missingFiles.isEmpty()) continue;
    const Outcome r = RunTool(t, t.missingFiles);
    EXPECT_EQ(r.exitCode, 2) << t.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot read ") + kMissing))
        << t.name << ": " << r.err.toStdString();
  }
}

}  // namespace
