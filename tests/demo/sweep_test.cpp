// orvsweep with no view named reads the script view the client reads, which the demo has.
#include "demo_conn.h"

#include <QtCore/QProcess>

TEST(DemoSweep, TheDefaultViewIsTheClientsScriptView) {
  REQUIRE_DEMO();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("orv")));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVSWEEP_BIN),
          {"--host", testsupport::PgHost(), "--db", testsupport::DemoDatabase(), "--user", "orv"});
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_NE(p.exitCode(), 2) << err.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("scripts: "))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("scripts: 0,"))) << out.toStdString();
}
