// The demo's report, as the README's run command runs it, against this program's demo copy.
// The password reaches orvreps through libpq's environment, never its command line.
#include "demo_conn.h"

#include "platform/rtl/codepage.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace {

struct ReportRun {
  bool finished = false;
  int exitCode = -1;
  QString out, err;
  QByteArray html;
};

// orvreps running a demo report (a file of demo/reports) as buh, its files written into outDir.
ReportRun RunDemoReport(const char* report, const QProcessEnvironment& env, const QString& outDir,
                        const QStringList& more = {}) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVREPS_BIN),
          QStringList{QStringLiteral(ORV_DEMO_REPORTS "/") + QString::fromLatin1(report),
                      QStringLiteral("--db"),
                      QStringLiteral("host=%1 dbname=%2 user=buh")
                          .arg(testsupport::PgHost(), testsupport::DemoDatabase()),
                      QStringLiteral("--def"), QStringLiteral("OUT=") + outDir} +
              more);
  ReportRun r;
  r.finished = p.waitForFinished(60000);
  r.exitCode = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

ReportRun RunInvoices(const QProcessEnvironment& env) {
  QTemporaryDir out;
  ReportRun r = RunDemoReport("invoices.rep", env, out.path());
  EXPECT_TRUE(r.finished);
  QFile f(out.filePath(QStringLiteral("invoices.html")));
  if (r.exitCode == 0 && r.out == f.fileName() && f.open(QIODevice::ReadOnly)) {
    r.html = f.readAll();
    EXPECT_EQ(testsupport::XmllintComplaints(f.fileName(), true), QString());
  }
  return r;
}

QProcessEnvironment WithoutPasswords() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("PGPASSWORD"));
  env.remove(QStringLiteral("PGPASSFILE"));
  return env;
}

}  // namespace

TEST(DemoReport, InvoiceRegisterIsWrittenWithThePasswordFromTheEnvironmentOrAFile) {
  REQUIRE_DEMO();
  QProcessEnvironment byVariable = WithoutPasswords();
  byVariable.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("buh")));

  const QString passFile = testsupport::TempFolder() + QStringLiteral("/pgpass");
  QFile f(passFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("*:*:*:buh:" + testsupport::DemoPassword(QStringLiteral("buh"))).toUtf8() + "\n");
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QProcessEnvironment byFile = WithoutPasswords();
  byFile.insert(QStringLiteral("PGPASSFILE"), passFile);

  const ReportRun a = RunInvoices(byVariable);
  ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
  const QString html = FromAnsi(a.html).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  // As an accountant prints it: the period in the title, the month once in its group's head
  // (not in a column), dates dd.mm.yyyy, amounts with two decimals and thousands grouped by a
  // non-breaking space, so that a printed amount never breaks in two.
  EXPECT_TRUE(html.contains(S("Реестр счетов за период с 01.01.2024 по 31.12.2024")));
  EXPECT_EQ(html.count(S("январь 2024")), 1);
  EXPECT_GE(html.count(S(">Месяц: ")), 2);
  EXPECT_TRUE(html.contains(S("Итого за месяц:")));
  EXPECT_TRUE(html.contains(S("Всего за период:")));
  const QStringList rows = html.split(QStringLiteral("<tr>")).filter(QStringLiteral("СЧ-"));
  ASSERT_FALSE(rows.isEmpty());
  static const QRegularExpression row(
      QStringLiteral(">СЧ-\\d+<td class=\\w+>\\d\\d\\.\\d\\d\\.20\\d\\d<td class=\\w+>[^<]+"
                     "<td class=\\w+>\\d{1,3}(\\x{a0}\\d{3})*\\.\\d\\d<td "
                     "class=\\w+>\\d{1,3}(\\x{a0}\\d{3})*\\.\\d\\d\\s*$"));
  for (const QString& r : rows) EXPECT_TRUE(row.match(r).hasMatch()) << r.toStdString();

  const ReportRun b = RunInvoices(byFile);
  ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
  EXPECT_EQ(a.html, b.html);

  QProcessEnvironment wrong = WithoutPasswords();
  wrong.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("not-the-password"));
  EXPECT_EQ(RunInvoices(wrong).exitCode, 2);
  EXPECT_EQ(RunInvoices(WithoutPasswords()).exitCode, 2);
}

// Documents of 2024 by kind and month: a month per column with its sum, a total per kind at
// the end of each row and per month in the last row, written as HTML and for spreadsheets.
TEST(DemoReport, DocumentsByKindAndMonthAreACrossTab) {
  REQUIRE_DEMO();
  QProcessEnvironment env = WithoutPasswords();
  env.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("buh")));
  QTemporaryDir out;
  const ReportRun p = RunDemoReport("docmonths.rep", env, out.path());
  ASSERT_TRUE(p.finished);
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  const auto buh = demotest::Login(QStringLiteral("buh"));
  QString total =
      demotest::Scalar(*buh,
                       "select to_char(sum(summa), 'FM999G999G999G990D00') from documents "
                       "where docdate >= '2024-01-01' and docdate < '2025-01-01'");
  total.replace(QLatin1Char(','), QLatin1Char(' '));
  for (const char* name : {"docmonths.html", "docmonths.xls"}) {
    SCOPED_TRACE(name);
    // Printed HTML groups thousands by a non-breaking space; the spreadsheet by a blank.
    const QChar group =
        QString::fromLatin1(name).endsWith(QLatin1String(".html")) ? QChar(0xA0) : QChar(' ');
    const QString file = out.filePath(QString::fromLatin1(name));
    EXPECT_EQ(testsupport::XmllintComplaints(file, true), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html =
        FromAnsi(f.readAll()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    EXPECT_TRUE(html.contains(S("Документы по видам и месяцам 2024 года")));
    int at = 0;
    for (const char* month : {"Январь", "Июнь", "Декабрь", "Итого"}) {
      const int next = html.indexOf(S(month), at);
      EXPECT_GT(next, at) << month << " stands after the month before it";
      at = next;
    }
    for (const char* kind : {"Счёт", "Накладная"}) EXPECT_TRUE(html.contains(S(kind))) << kind;
    EXPECT_TRUE(html.contains(S("Всего:")));
    EXPECT_TRUE(html.contains(QString(total).replace(QLatin1Char(' '), group)))
        << total.toStdString();
  }
}

// Documents of the first organisations by kind: the numbers packed into one cell with their
// count and sum, the organisation written once for its kinds (a span), one head over the
// document columns (a union), contracts and large sums marked. The files match their goldens
// and the sums match the database.
TEST(DemoReport, OrganisationDocumentsPackSpanAndMark) {
  REQUIRE_DEMO();
  QProcessEnvironment env = WithoutPasswords();
  env.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("buh")));
  QTemporaryDir out;
  const ReportRun p = RunDemoReport("orgdocs.rep", env, out.path());
  ASSERT_TRUE(p.finished);
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  const auto buh = demotest::Login(QStringLiteral("buh"));
  QString total =
      demotest::Scalar(*buh,
                       "select to_char(sum(summa), 'FM999G999G999G990D00') from documents "
                       "where orgid <= 12 and docdate >= '2024-01-01' and docdate < '2025-01-01'");
  total.replace(QLatin1Char(','), QLatin1Char(' '));
  for (const char* name : {"orgdocs.html", "orgdocs.xls", "orgdocs.txt"}) {
    SCOPED_TRACE(name);
    const QString file = out.filePath(QString::fromLatin1(name));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (!QString::fromLatin1(name).endsWith(QLatin1String(".txt"))) {
      EXPECT_EQ(testsupport::XmllintComplaints(file, true), QString());
    }
    const QString text = FromAnsi(bytes).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    EXPECT_TRUE(text.contains(S("Документы за 2024 год")));
    const QChar group =
        QString::fromLatin1(name).endsWith(QLatin1String(".html")) ? QChar(0xA0) : QChar(' ');
    EXPECT_TRUE(text.contains(QString(total).replace(QLatin1Char(' '), group)))
        << total.toStdString();
    const QString golden = testsupport::GoldenFile(QString::fromLatin1(name));
    if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN")) {
      QFile g(golden);
      ASSERT_TRUE(g.open(QIODevice::WriteOnly));
      g.write(bytes);
    } else {
      QFile g(golden);
      ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
      EXPECT_EQ(bytes, g.readAll());
    }
  }
}

// A report that asks for a period and an organisation in a dialog, run unattended: the values
// come from --set; a missing or refused one stops it with exit code 2 and names it.
TEST(DemoReport, DialogValuesFromTheCommandLine) {
  REQUIRE_DEMO();
  QTemporaryDir out;
  QProcessEnvironment env = WithoutPasswords();
  env.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("buh")));
  env.insert(QStringLiteral("ORV_REGISTRY_FILE"), out.filePath(QStringLiteral("registry")));
  const auto buh = demotest::Login(QStringLiteral("buh"));
  const QString org = demotest::Scalar(*buh,
                                       "select min(orgid)::text from documents "
                                       "where docdate between '2024-01-01' and '2024-03-31'");
  const QString name = demotest::Scalar(*buh, "select name from orgs where id = " + org.toUtf8());
  QString total = demotest::Scalar(
      *buh, "select to_char(sum(summa), 'FM999G999G999G990D00') from documents where orgid = " +
                org.toUtf8() + " and docdate between '2024-01-01' and '2024-03-31'");
  total.replace(QLatin1Char(','), QLatin1Char(' '));
  ASSERT_FALSE(total.isEmpty());

  const ReportRun p = RunDemoReport("orgperiod.rep", env, out.path(),
                                    {"--set", "FROM=01.01.2024", "--set", "TILL=31.03.2024",
                                     "--set", "ORG=" + org, "--set", "FORM=1.1.24"});
  ASSERT_TRUE(p.finished);
  ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
  const QString file = out.filePath(QStringLiteral("orgperiod.html"));
  EXPECT_EQ(testsupport::XmllintComplaints(file, true), QString());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = FromAnsi(f.readAll()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  EXPECT_TRUE(html.contains(S("с 01.01.2024 по 31.03.2024")));
  EXPECT_TRUE(html.contains(name)) << name.toStdString();
  EXPECT_TRUE(html.contains(total.replace(QLatin1Char(' '), QChar(0xA0)))) << total.toStdString();
  // The columns are named above the documents.
  static const QRegularExpression captions(
      S("<tr><td class=\\w+>Номер<td class=\\w+>Дата<td class=\\w+>Вид<td class=\\w+>Сумма\\s"));
  EXPECT_TRUE(captions.match(html).hasMatch()) << html.toStdString();

  // A value no screen asks for is named, and the run goes on.
  EXPECT_TRUE(p.err.contains("--set FORM: no dialog of the run asked for it"))
      << p.err.toStdString();
  const ReportRun missing =
      RunDemoReport("orgperiod.rep", env, out.path(), {"--set", "TILL=31.03.2024"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains(S("Не задано значение FROM"))) << missing.err.toStdString();
  const ReportRun refused = RunDemoReport("orgperiod.rep", env, out.path(),
                                          {"--set", "FROM=31.02.2024", "--set", "TILL=x"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains(S("FROM: Неправильная дата"))) << refused.err.toStdString();
  const ReportRun notListed =
      RunDemoReport("orgperiod.rep", env, out.path(),
                    {"--set", "FROM=01.01.2024", "--set", "TILL=31.03.2024", "--set", "ORG=0"});
  EXPECT_EQ(notListed.exitCode, 2);
  EXPECT_TRUE(notListed.err.contains(S("ORG"))) << notListed.err.toStdString();
}
