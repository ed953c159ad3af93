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
  ASSERT_EQ(image.size(), QSize(780, 420));
  // 2,000 records do not fit: the vertical bar is drawn along the right edge, an arrow in
  // the square at each end (dark pixels), whatever the style's colours.
  auto hasDark = [&](int top) {
    for (int y = top; y < top + 14; ++y)
      for (int x = image.width() - 14; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_TRUE(hasDark(0)) << "no up arrow";
  EXPECT_TRUE(hasDark(image.height() - 14)) << "no down arrow";
}

}  // namespace
