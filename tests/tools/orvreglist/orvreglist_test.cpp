// orvreglist as a process: the listing a script author reads, help texts included.
#include "support/test_support.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

// Runs orvreglist with one filter on the offscreen platform and a fresh registry file, and returns
// its non-empty output lines. A non-zero exit adds a failure showing stderr.
QStringList Listing(const QString& filter) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ORV_REGISTRY_FILE"), testsupport::TempFolder() + "/registry");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVREGLIST), {filter});
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(Orvreglist, ShowsEachNamesHelpText) {
  const struct {
    const char* filter;
    const char* line;
  } cases[] = {
      {"DlgYN", "DlgYN\tfunction\tTFunctionCls_0_Variant\tVariant\t\tЗапрос в виде Yes/No"},
      {"GetMonthStr",
       "GetMonthStr\tfunction\tTFunctionCls_0_Variant\tVariant\t\t"
       "Дата в виде строки \"месяц ГГГГ\""},
      {"SetOrvDefaultDate",
       "SetOrvDefaultDate\tfunction\tTFunctionCls_0_Variant\tVariant\t\tДата по умолчанию"},
      // No help text: the column stays, empty.
      {"tooem", "tooem\tfunction\tTFunctionCls_0_Variant\tVariant\t\t"},
  };
  // contains compares whole lines, so every tab-separated column must match exactly, including the
  // empty one before the help text.
  for (const auto& c : cases)
    EXPECT_TRUE(Listing(QString::fromUtf8(c.filter)).contains(QString::fromUtf8(c.line)))
        << c.line;
}

}  // namespace
