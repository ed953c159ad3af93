// The demo's list window, read by orvform with the demo's data and drawn into a PNG.
#include "support/demo_db.h"
#include "support/test_support.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

TEST(ListWindow, OrvformDrawsTheDocumentsInTheDataGrid) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
  const QString png = testsupport::TempFolder() + QStringLiteral("/documents_list.png");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("orv")));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVFORM_BIN),
          {QStringLiteral(DEMO_FORMS "/documents_list.txt"), QStringLiteral("--db"),
           QStringLiteral("host=%1 dbname=%2 user=orv")
               .arg(testsupport::PgHost(), testsupport::DemoDatabase()),
           QStringLiteral("--png"), png});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("  Grid: TFDBGrid 0,0 780x420"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Documents: TZReadOnlyQuery, [1-9]"
                                                             "[0-9]* records"))))
      << out.toStdString();
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(780, 420));
}

}  // namespace
