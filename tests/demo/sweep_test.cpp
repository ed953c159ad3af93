// orvsweep with no view named reads the script view the client reads, which the demo has, and
// reads its scripts as the client does: with the client's own classes, a window for the
// controls and the lists reached through the aliases. The demo's scripts read and compile
// cleanly, each on its own, whatever the sweep met before it.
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
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("scripts: "))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("scripts: 0,"))) << out.toStdString();
}
