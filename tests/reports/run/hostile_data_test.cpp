// A table of awkward data read from the cluster and written as HTML and as a spreadsheet: the
// cells read back as the data, and the documents parse without a complaint.
#include "reports/run/report_steps.h"
#include "run_fixture.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace {

using testsupport::Xmllint;

// Every table row as its cells' texts joined by "|" (no-break spaces as blanks).
QStringList Rows(const QString& file) {
  QStringList rows;
  const auto count = [&](const QString& xpath) {
    return Xmllint({"--html", "--xpath", "count(" + xpath + ")", file}, false).trimmed().toInt();
  };
  const int n = count(QStringLiteral("//tr"));
  for (int i = 1; i <= n; ++i) {
    QStringList cells;
    const int m = count(QStringLiteral("//tr[%1]/td").arg(i));
    for (int c = 1; c <= m; ++c)
      cells << Xmllint({"--html", "--xpath",
                        QStringLiteral("string(//tr[%1]/td[%2])").arg(i).arg(c), file},
                       false)
                   .replace(QChar(0xA0), QLatin1Char(' '))
                   .trimmed();
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

class HostileData : public RunTest {
 protected:
  HostileData() { orvReps_Run::RunSetup().Steps = &steps; }
  TReportSteps steps;
  QTemporaryDir dir;
};

}  // namespace

TEST_F(HostileData, CellsReadBackAsTheDataInHtmlAndSpreadsheets) {
  if (!UseDb()) return;
  db->conn.ExecuteDirect(
      QStringLiteral("CREATE TABLE t (grp text, name text, amount numeric(10,2), qty int);"
                     "INSERT INTO t VALUES ('Север', 'Ёлка <b>&amp; \"q\"', 10.5, 1),"
                     " ('Север', E'C\\r\\nD', -2.25, NULL),"
                     " ('Юг', E'x\\u4e2d\\x01y\\u00e9', NULL, 3),"
                     " ('Юг', NULL, -7, -4)"));
  // The rows as read back, without the column heads that each group repeats.
  const QStringList want = {
      "grp: Север",
      "Север|Ёлка <b>&amp; \"q\"|10.5|1",
      // A line break is markup in the cell; a control character becomes "?".
      "Север|CD|-2.25|Null",
      "Итого:|8.25|1",
      "grp: Юг",
      "Юг|x\u4e2d?y\u00e9|Null|3",
      "Юг|Null|-7|-4",
      "Итого:|-7|-1",
  };
  for (const char* format : {"HTML", "HEXCEL"}) {
    SCOPED_TRACE(format);
    const QString file = dir.filePath(QStringLiteral("t.") + QString::fromLatin1(format));
    ASSERT_TRUE(Run(QStringLiteral("-REPQ \"select * from t order by grp, amount desc\" "
                                   "-REPFORMAT %1 -FILE \"%2\" -GROUPBY GRP HEAD TAIL -REPBUILD")
                        .arg(QString::fromLatin1(format), file)))
        << messages.join('|').toStdString();
    EXPECT_EQ(Xmllint({"--html", "--noout", file}, true), QString());
    QStringList rows = Rows(file);
    EXPECT_EQ(rows.removeAll(QStringLiteral("grp|name|amount|qty")), 2);
    EXPECT_EQ(rows, want);
  }
}

namespace {

// Every brace of an RTF text is closed, and none closes a group that was not opened.
bool RtfGroupsBalanced(const QByteArray& rtf) {
  int depth = 0;
  for (int i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

class HostileFonts : public ReportFileTest {};

}  // namespace

// Font names come from the script as written: in a style sheet, a style attribute, an XML
// attribute or an RTF font table they must not end what holds them.
TEST_F(HostileFonts, FontNamesKeepTheDocumentsWhole) {
  const QString keys = QStringLiteral(
      "-DEFFONT \"Evil}{\\\\f1;<b>&'#034x\" -REPQ \"\" FIELDS \"N i, S\" VALS \"1,x\" "
      "-FONT S \"Arial;}{\\\\par</style><script>\" -HEAD TEXTS \"[F 'Ev#034i}l<&';head]\" \"\"");
  for (const char* format : {"HTML", "HEXCEL"}) {
    SCOPED_TRACE(format);
    const QByteArray html = BuildWellFormed(QLatin1String(format), keys);
    EXPECT_EQ(html.count("</style>"), 1);
    EXPECT_TRUE(html.contains("<span style=\"font-family:Ev\\22 i\\7D l\\3C \\26 ;\">"));
  }
  BuildReport(QStringLiteral("FLATODS"), keys);
  EXPECT_EQ(testsupport::XmllintComplaints(last, false), QString());
  const QByteArray rtf = BuildReport(QStringLiteral("RTF"), keys);
  EXPECT_TRUE(RtfGroupsBalanced(rtf)) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains("\\f0 Evil\\}\\{\\\\f1<b>&'\"x;")) << rtf.toStdString();
}
