// The demo's reports written as flat OpenDocument spreadsheets and RTF documents by orvreps,
// with the keys the README's run command uses for their HTML and only the output format
// changed: each file equals its golden file, the spreadsheets pass xmllint, and LibreOffice
// reads the titles, texts and totals back.
#include "../demo_conn.h"
#include "support/lo_reader.h"

#include "platform/rtl/codepage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

namespace {

struct Format {
  const char* word;  // of REPFORMAT
  const char* ext;
};
const Format kFods{"FLATODS", "fods"}, kRtf{"RTF", "rtf"};

QByteArray ReadBytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a demo report with every REPFORMAT turned to the format; a FILE "%OUT/name.x" becomes
// "name-x.ext" in the folder; server options, when given, go to the report's session. The
// paths orvreps printed.
QStringList RunAs(const char* report, const Format& format, const QString& folder,
                  const char* serverOptions = nullptr) {
  QString keys = FromAnsi(ReadBytes(QStringLiteral(ORV_DEMO_REPORTS "/%1.rep").arg(report)));
  keys.replace(QRegularExpression(QStringLiteral("-REPFORMAT \\w+")),
               QStringLiteral("-REPFORMAT ") + QLatin1String(format.word));
  keys.replace(
      QRegularExpression(QStringLiteral("-FILE \"%OUT/(\\w+)\\.(\\w+)\"")),
      QStringLiteral("-FILE \"%OUT/\\1-\\2.") + QLatin1String(format.ext) + QLatin1Char('"'));
  const QString script = QDir(folder).filePath(QString::fromLatin1(report) + ".rep");
  QFile f(script);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ToAnsi(keys));
  f.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("PGPASSFILE"));
  env.insert(QStringLiteral("PGPASSWORD"), testsupport::DemoPassword(QStringLiteral("buh")));
  if (serverOptions) env.insert(QStringLiteral("PGOPTIONS"), QString::fromLatin1(serverOptions));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORVREPS_BIN),
          {script, QStringLiteral("--db"),
           QStringLiteral("host=%1 dbname=%2 user=buh")
               .arg(testsupport::PgHost(), testsupport::DemoDatabase()),
           QStringLiteral("--def"), QStringLiteral("OUT=") + folder});
  EXPECT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Where two files part: the first line that differs, as both have it.
std::string FirstDifference(const QByteArray& got, const QByteArray& want) {
  const QList<QByteArray> a = got.split('\n'), b = want.split('\n');
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const auto shown = [](const QList<QByteArray>& lines, qsizetype i) {
    if (i >= lines.size()) return std::string("(no line)");
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    return line.left(400).toStdString();
  };
  return "first difference in line " + std::to_string(i + 1) + "\n  got:    " + shown(a, i) +
         "\n  golden: " + shown(b, i);
}

// The file against its golden file (ORV_UPDATE_GOLDEN=1 writes it instead).
void ExpectGolden(const QString& file, const QString& golden) {
  const QByteArray got = ReadBytes(file);
  ASSERT_FALSE(got.isEmpty()) << file.toStdString();
  const QString path = testsupport::GoldenFile(golden);
  if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN")) {
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(got);
    return;
  }
  const QByteArray want = ReadBytes(path);
  EXPECT_TRUE(got == want) << file.toStdString() << " differs from " << path.toStdString() << ", "
                           << FirstDifference(got, want);
}

// A folder of its own for what LibreOffice writes.
QString Subfolder(const QString& folder, const char* name) {
  const QString d = QDir(folder).filePath(QString::fromLatin1(name));
  QDir().mkpath(d);
  return d;
}

// The spreadsheet's one sheet as lines of cells joined by "|".
QString SheetText(const QString& file, const QString& folder) {
  QString why;
  const QStringList csv = lotest::SheetsAsCsv(file, folder, &why);
  EXPECT_EQ(csv.size(), 1) << why.toStdString();
  QStringList lines;
  for (const QStringList& row : lotest::ReadCsv(csv.value(0))) lines << row.join(QLatin1Char('|'));
  return lines.join(QLatin1Char('\n'));
}

QString DocumentText(const QString& file, const QString& folder) {
  QString why;
  const QStringList made =
      lotest::Convert(file, QStringLiteral("txt:Text (encoded):UTF8"), folder, &why);
  EXPECT_EQ(made.size(), 1) << why.toStdString();
  return QString::fromUtf8(ReadBytes(made.value(0)));
}

// A sum of the demo's documents as the reports print it (blank thousands, two decimals) and
// as a spreadsheet's value (the shortest form).
struct Sum {
  QString shown, value;
};
Sum Total(const QByteArray& where) {
  const auto buh = demotest::Login(QStringLiteral("buh"));
  Sum s{demotest::Scalar(*buh,
                         "select to_char(sum(summa), 'FM999G999G999G990D00') from "
                         "documents where " +
                             where),
        demotest::Scalar(*buh, "select sum(summa)::float8::text from documents where " + where)};
  s.shown.replace(QLatin1Char(','), QLatin1Char(' '));
  return s;
}

}  // namespace

TEST(DemoDocuments, InvoiceRegister) {
  REQUIRE_DEMO();
  const QString folder = testsupport::TempFolder();
  const Sum total = Total("typeid = 1 and docdate between '2024-01-01' and '2024-12-31'");
  ASSERT_FALSE(total.value.isEmpty());

  const QStringList fods = RunAs("invoices", kFods, folder);
  ASSERT_EQ(fods.size(), 1);
  EXPECT_EQ(testsupport::XmllintComplaints(fods[0], false), QString());
  ExpectGolden(fods[0], QStringLiteral("invoices.fods"));
  const QString sheet = SheetText(fods[0], Subfolder(folder, "fods"));
  for (const char* want : {"Реестр счетов за период с 01.01.2024 по 31.12.2024", "январь 2024",
                           "Итого за месяц:", "Всего за период:"})
    EXPECT_TRUE(sheet.contains(S(want))) << want << "\n" << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(S("Всего за период:|||") + total.value)) << sheet.toStdString();

  const QStringList rtf = RunAs("invoices", kRtf, folder);
  ASSERT_EQ(rtf.size(), 1);
  ExpectGolden(rtf[0], QStringLiteral("invoices.rtf"));
  const QString text = DocumentText(rtf[0], Subfolder(folder, "rtf"));
  for (const char* want : {"Реестр счетов за период с 01.01.2024 по 31.12.2024", "январь 2024",
                           "Итого за месяц:", "Всего за период:"})
    EXPECT_TRUE(text.contains(S(want))) << want << "\n" << text.toStdString();
  // The register groups thousands by a non-breaking space, in every format it is written in.
  const QString unbroken = QString(total.shown).replace(QLatin1Char(' '), QChar(0xA0));
  EXPECT_TRUE(text.contains(unbroken)) << total.shown.toStdString();
}

// The cross-tab is written twice by its keys, once for each of its HTML outputs: the second
// (the spreadsheet's) against its golden file, the first the same but for the non-breaking
// thousands separator of printed HTML. The columns are as wide as their sums: the kind's
// column is no longer the widest by far, the total's the widest of the sums.
TEST(DemoDocuments, DocumentsByKindAndMonth) {
  REQUIRE_DEMO();
  const QString folder = testsupport::TempFolder();
  const Sum total = Total("docdate >= '2024-01-01' and docdate < '2025-01-01'");
  ASSERT_FALSE(total.value.isEmpty());
  for (const Format* format : {&kFods, &kRtf}) {
    SCOPED_TRACE(format->word);
    const QStringList files = RunAs("docmonths", *format, folder);
    ASSERT_EQ(files.size(), 2);
    const QString printed =
        format == &kFods ? QString::fromUtf8(ReadBytes(files[0])) : FromAnsi(ReadBytes(files[0]));
    const QString unbroken = QString(total.shown).replace(QLatin1Char(' '), QChar(0xA0));
    EXPECT_TRUE(printed.contains(unbroken)) << total.shown.toStdString();
    ExpectGolden(files[1], QStringLiteral("docmonths.") + QLatin1String(format->ext));
    QString text;
    if (format == &kFods) {
      EXPECT_EQ(testsupport::XmllintComplaints(files[1], false), QString());
      text = SheetText(files[1], Subfolder(folder, "fods"));
      static const QRegularExpression width(QStringLiteral("style:column-width=\"([0-9.]+)mm\""));
      QList<double> mm;
      for (const auto& m : width.globalMatch(QString::fromUtf8(ReadBytes(files[1]))))
        mm << m.captured(1).toDouble();
      ASSERT_EQ(mm.size(), 14);
      EXPECT_LT(mm.front(), 2 * mm[1]) << "Вид";
      for (int month = 1; month <= 12; ++month) EXPECT_GT(mm.back(), mm[month]) << month;
    } else {
      text = DocumentText(files[1], Subfolder(folder, "rtf"));
    }
    int at = 0;
    for (const char* word : {"Документы по видам и месяцам 2024 года", "Январь", "Июнь", "Декабрь",
                             "Итого", "Счёт", "Всего:"}) {
      const int next = text.indexOf(S(word), at);
      EXPECT_GE(next, at) << word << "\n" << text.toStdString();
      at = qMax(at, next);
    }
    // The spreadsheet holds the value, the document shows it.
    const QString want = format == &kFods ? total.value : total.shown;
    EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();
  }
}

// The two office files of the report list as their own scripts write them: the reconciliation
// act of one organisation as RTF on A4, the turnover sheet of every organisation as a flat
// spreadsheet in landscape, both with the balances the database gives.
TEST(DemoDocuments, ReconciliationActAndTurnoverSheet) {
  REQUIRE_DEMO();
  const QString folder = testsupport::TempFolder();
  const auto buh = demotest::Login(QStringLiteral("buh"));
  const QByteArray signedSum = "sum(case typeid when 2 then summa else -summa end)";

  const QStringList act = RunAs("reconciliation", kRtf, folder);
  ASSERT_EQ(act.size(), 1);
  ExpectGolden(act[0], QStringLiteral("reconciliation.rtf"));
  const QString rtf = FromAnsi(ReadBytes(act[0]));
  EXPECT_TRUE(rtf.contains(S("\\paperw11905\\paperh16837"))) << "A4";
  const QString text = DocumentText(act[0], Subfolder(folder, "rtf"));
  const QString closing = demotest::Scalar(
      *buh, "select replace(to_char(" + signedSum +
                ", 'FM999,999,999,990.00'), ',', ' ') from documents where orgid = 54 and "
                "typeid in (2, 3) and stateid in (2, 3) and docdate <= '2024-12-31'");
  for (const QString& want : {S("Акт сверки взаимных расчётов с ООО «Центральный Партнёр»"),
                              S("за период с 01.01.2024 по 31.12.2024"), S("Обороты за период:"),
                              S("Сальдо на 31.12.2024: ") + closing})
    EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();

  // The server groups the organisations by hashing or by sorting them, as the statistics it
  // has at the moment suggest: the sheet lists organisations of one name alike either way.
  QStringList sheet;
  for (const char* plan : {"-c enable_hashagg=off", "-c enable_sort=off"}) {
    SCOPED_TRACE(plan);
    sheet = RunAs("turnover", kFods, folder, plan);
    ASSERT_EQ(sheet.size(), 1);
    ExpectGolden(sheet[0], QStringLiteral("turnover.fods"));
  }
  EXPECT_EQ(testsupport::XmllintComplaints(sheet[0], false), QString());
  const QString cells = SheetText(sheet[0], Subfolder(folder, "fods"));
  const QString debit = demotest::Scalar(
      *buh,
      "select sum(summa)::float8::text from documents where typeid = 2 and stateid in "
      "(2, 3) and docdate between '2024-01-01' and '2024-12-31'");
  const QString end = demotest::Scalar(*buh, "select " + signedSum +
                                                 "::float8::text from documents where typeid in "
                                                 "(2, 3) and stateid in (2, 3) and docdate <= "
                                                 "'2024-12-31'");
  EXPECT_TRUE(cells.contains(S("Итого:||"))) << cells.toStdString();
  // Its pages repeat the column captions: the caption row is the sheet's header rows.
  const QString xml = QString::fromUtf8(ReadBytes(sheet[0]));
  const int open = xml.indexOf(QStringLiteral("<table:table-header-rows>"));
  const int close = xml.indexOf(QStringLiteral("</table:table-header-rows>"));
  ASSERT_GE(open, 0);
  ASSERT_GT(close, open);
  const QString header = xml.mid(open, close - open);
  EXPECT_EQ(header.count(QStringLiteral("<table:table-row")), 1) << header.toStdString();
  for (const char* caption : {"Организация", "ИНН", "Сальдо на начало", "Сальдо на конец"})
    EXPECT_TRUE(header.contains(S(caption))) << caption;
  EXPECT_TRUE(cells.contains(QLatin1Char('|') + debit + QLatin1Char('|'))) << debit.toStdString();
  EXPECT_TRUE(cells.endsWith(QLatin1Char('|') + end)) << end.toStdString();
}
