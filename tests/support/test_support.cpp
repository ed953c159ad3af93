#include "test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <ostream>
#include <vector>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

QString DataFile(const QString& name) {
  return QDir(qEnvironmentVariable("ORV_TEST_DATA")).filePath(name);
}

QString GoldenFile(const QString& name) {
  // cleanPath: the data folder itself need not exist.
  return QDir::cleanPath(qEnvironmentVariable("ORV_TEST_DATA") + QStringLiteral("/../golden/") + name);
}

QString TempFolder() {
  static std::vector<std::unique_ptr<QTemporaryDir>> folders;
  folders.push_back(std::make_unique<QTemporaryDir>());
  return folders.back()->path();
}

namespace {
// Every test program keeps its own registry (saved searches, fixed filters, layouts), fresh at
// its start: the user's file is shared by all the programs running at once, so one program's
// searches reached the lists of another.
const QByteArray& ProgramRegistry() {
  static const QByteArray file = [] {
    const QByteArray given = qgetenv("ORV_REGISTRY_FILE");
    return given.isEmpty() ? QFile::encodeName(TempFolder() + QStringLiteral("/registry")) : given;
  }();
  return file;
}
const bool kOwnRegistry = [] {
  qputenv("ORV_REGISTRY_FILE", ProgramRegistry());
  return true;
}();
}  // namespace

void UseProgramRegistry() { qputenv("ORV_REGISTRY_FILE", ProgramRegistry()); }

QString XmllintComplaints(const QString& file, bool html) {
  QProcess p;
  QStringList args{QStringLiteral("--noout"), file};
  if (html) args.prepend(QStringLiteral("--html"));
  p.start(QStringLiteral("xmllint"), args);
  if (!p.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
  const QString err = QString::fromUtf8(p.readAllStandardError());
  if (err.isEmpty() && p.exitCode() != 0) return QStringLiteral("xmllint failed");
  return err;
}

QString Xmllint(const QStringList& args, bool errors) {
  QProcess p;
  p.start(QStringLiteral("xmllint"), args);
  if (!p.waitForFinished(20000)) return QStringLiteral("xmllint did not finish");
  return QString::fromUtf8(errors ? p.readAllStandardError() : p.readAllStandardOutput());
}

QString PgHost() { return qEnvironmentVariable("ORV_PG_HOST"); }
QString PgUser() { return qEnvironmentVariable("ORV_PG_USER", "postgres"); }
QString PgDatabase() { return qEnvironmentVariable("ORV_PG_DATABASE", "orv_test"); }

}  // namespace testsupport
