// The orv program from outside: a start that cannot reach its server says so once and fails.
#include "support/demo_db.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

struct TOrvRun {
  int code = -1;
  QString err;
};

TOrvRun Orv(const QStringList& args, const QByteArray& input) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORV_BIN), args);
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  TOrvRun r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split('\n'))
    if (line.startsWith(QLatin1String("orv: "))) r.err += line + '\n';
  return r;
}

TEST(Program, AServerThatIsNotThereGivesOneMessageAndAFailure) {
  const QString png = testsupport::TempFolder() + "/none.png";
  const TOrvRun r = Orv({QStringLiteral("host=/nonexistent-orv-socket dbname=orvdemo"),
                     QStringLiteral("--shot"), png},
                    "buh\nbuh\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("nonexistent-orv-socket")) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("buh\n"));
  EXPECT_FALSE(QFile::exists(png));
}

TEST(Program, LogsInAsBuhAndSavesTheMainWindow) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  const QString png = testsupport::TempFolder() + "/main.png";
  // The same installation named two ways: a connection text and a libpq string.
  for (const QString& where :
       {QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;"
                       "HostName=%1;Initial Catalog=%2")
            .arg(testsupport::PgHost(), testsupport::DemoDatabase()),
        QStringLiteral("host=%1 dbname=%2").arg(testsupport::PgHost(), testsupport::DemoDatabase())}) {
    QFile::remove(png);
    const TOrvRun r = Orv({where, QStringLiteral("buh/"), QStringLiteral("--shot"), png}, "buh\nbuh\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull()) << where.toStdString();
  }
}

}  // namespace
