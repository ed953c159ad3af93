// Cross-tabs written end to end: cases found from the data or declared, their order, sums per
// case and per row, the cases a grid lacks, the cross-case formula functions.
#include "platform/rtl/codepage.h"
#include "reports/model/cross_tabs.h"
#include "reports/run/report_steps.h"
#include "run_fixture.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace {

// Documents by kind (the row key) and month (the case), months out of order within a kind,
// one kind without a month of its own and a month (5) that only one record has.
const char* const kDocs =
    "-REPQ \"\" FIELDS \"KIND, MON i, QTY i, SUM f\" "
    "VALS \"Акт,2,1,10.5\" VALS \"Акт,1,2,20\" VALS \"Акт,2,3,5\" "
    "VALS \"Счёт <b>,3,1,7\" VALS \"Счёт <b>,1,1,1.25\" VALS \"Счёт <b>,5,2,\" "
    "-HEAD -NULL * \"\" -WIDTH KIND 10 -WIDTH SUM 8 -WIDTH QTY 5 ";

// Sums per case in the tail, and per row in a calculated column.
const char* const kTotals =
    "-CALCFIELD ALLSUM Float \"Result := Sum('SUM')\" -CAP ALLSUM Итого "
    "-TOTAL \"SUM,ALLSUM\" Sum -TAIL LEGEND \"Всего:\" ";

class CrossReport : public RunTest {
 protected:
  CrossReport() { orvReps_Run::RunSetup().Steps = &steps; }
  QString File(const QString& name) { return dir.filePath(name); }
  // The report's bytes; empty when the run failed.
  QByteArray Build(const QString& format, const QString& name, const QString& keys) {
    const QString out = File(name);
    const bool ok = Run(QStringLiteral("-REPFORMAT %1 -FILE \"%2\" ").arg(format, out) +
                        QString::fromUtf8(kDocs) + keys + QStringLiteral(" -REPBUILD"));
    EXPECT_TRUE(ok) << messages.join('|').toStdString();
    return ok ? ReadBytes(out) : QByteArray();
  }
  TReportSteps steps;
  QTemporaryDir dir;
};

struct TGoldenCase {
  const char* name;
  const char* keys;
};

const TGoldenCase kGoldens[] = {
    {"cross_auto", "-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM %TOTALS%"},
    {"cross_desc", "-CROSS A.MON \"A.QTY,A.SUM\" ORDER Desc -CAP A.SUM Сумма"},
    {"cross_declared",
     "-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM CASE \"=:1\" Январь CASE \"[]:2,3\" \"Февраль-март\" ELSE Прочее "
     "%TOTALS%"},
    {"cross_fill", "-KEYFIELDS KIND -HIDE SUM -CROSS A.MON A.QTY FIXROWSCOUNT 1 MINCOLSCOUNT 5 FILLEMPTY On"},
    // Four cases in a grid of two rows, filled row by row; the row key and the row sum stand
    // beside both rows.
    {"cross_grid", "-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM FIXROWSCOUNT 2 %TOTALS%"},
    // Three rows filled column by column: the last case stands alone in its column and
    // reaches down; FILLEMPTY completes a grid of three columns.
    {"cross_grid_down", "-KEYFIELDS KIND -HIDE SUM -CROSS A.MON A.QTY FIXROWSCOUNT 3 DIRECTION DownRight"},
    {"cross_grid_fill", "-KEYFIELDS KIND -HIDE SUM -CROSS A.MON A.QTY FIXCOLSCOUNT 3 FILLEMPTY On"},
    // Heads of two levels over two horizontal pages: each case's quantity above its sum, the
    // row key repeated on both pages.
    {"cross_levels",
     "-KEYFIELDS KIND -WIDTH QTY 8 -CROSS A.MON \"A.QTY,A.SUM\" "
     "-COLORDER \"KIND(1|TOEND),Cross:1:A.QTY(1|1);Cross:1:A.SUM\" "
     "-PAGE THROUGH A.KIND -CONSTRAINT MAXCOLS 3 WRAP %TOTALS%"},
    {"levels_pages",
     "-COLORDER \"KIND(1|TOEND),MON(1|1),QTY(1|TOEND);SUM\" -WIDTH MON 8 "
     "-PAGE THROUGH A.KIND -CONSTRAINT MAXCOLS 2 WRAP"},
};

// How xmllint reads each document: 0 not at all, 1 as HTML, 2 as XML.
const struct {
  const char* format;
  const char* ext;
  int xml;
} kFormats[] = {{"HTML", ".htm", 1},    {"HEXCEL", ".xls", 1}, {"TEXT", ".txt", 0},
                {"FLATODS", ".fods", 2}, {"RTF", ".rtf", 0}};

}  // namespace

TEST_F(CrossReport, CrossTabsMatchTheirGoldenFiles) {
  for (const TGoldenCase& g : kGoldens) {
    for (const auto& f : kFormats) {
      const QString name = QString::fromLatin1(g.name) + QString::fromLatin1(f.ext);
      SCOPED_TRACE(name.toStdString());
      QString keys = QString::fromUtf8(g.keys);
      keys.replace(QLatin1String("%TOTALS%"), QString::fromUtf8(kTotals));
      const QByteArray got = Build(QString::fromLatin1(f.format), name, keys);
      ASSERT_FALSE(got.isEmpty());
      ExpectGolden(name, got);
      if (f.xml > 0) {
        EXPECT_EQ(testsupport::XmllintComplaints(File(name), f.xml == 1), QString());
      }
    }
  }
}

// The same cross-tab written two ways gives the same bytes: sub-keys in another order, a
// variable in place of its value, HORIZONTAL in place of CROSS.
TEST_F(CrossReport, EquivalentScriptsWriteTheSameReport) {
  const std::pair<const char*, const char*> pairs[] = {
      {"-CROSS A.MON A.SUM ORDER Desc FIXROWSCOUNT 1 MINCOLSCOUNT 4 FILLEMPTY On",
       "-CROSS A.MON A.SUM FILLEMPTY On MINCOLSCOUNT 4 FIXROWSCOUNT 1 ORDER Desc"},
      {"-CROSS A.MON A.SUM CASE \"[]:2,3\" A ELSE B",
       "-LET M 2 -CROSS A.MON A.SUM CASE \"[]:[=M],3\" A ELSE B"},
      {"-CROSS A.MON A.SUM CASE \"=:1,2\" A", "-HORIZONTAL A.MON A.SUM CASE \"=:2,1\" A"},
  };
  for (const auto& f : kFormats) {
    for (const auto& [a, b] : pairs) {
      SCOPED_TRACE(std::string(f.format) + ": " + a);
      const QString common = QStringLiteral("-KEYFIELDS KIND -HIDE QTY ");
      const QByteArray one = Build(QString::fromLatin1(f.format), QStringLiteral("one"),
                                   common + QString::fromUtf8(a));
      const QByteArray two = Build(QString::fromLatin1(f.format), QStringLiteral("two"),
                                   common + QString::fromUtf8(b));
      ASSERT_FALSE(one.isEmpty());
      EXPECT_EQ(one, two);
    }
  }
}

// A query ordered by the row key alone leaves the order of a key's records to the server: the
// sums of the cells, the rows, the groups and the tail must not depend on it. Added as they
// come, 1e16, 1 and -1e16 give 0 in one order and 1 in the other.
TEST_F(CrossReport, SumsDoNotDependOnTheOrderOfTheRecords) {
  const auto build = [this](const char* name, const char* layout, const char* rows) {
    const QString out = File(QString::fromLatin1(name));
    EXPECT_TRUE(Run(QStringLiteral("-REPFORMAT TEXT -FILE \"%1\" -REPQ \"\" FIELDS \"KIND, MON i, "
                                   "SUM f\" %2 -WIDTH SUM 20 %3 -TAIL -REPBUILD")
                        .arg(out, QLatin1String(rows), QLatin1String(layout))))
        << messages.join('|').toStdString();
    // The lines of the records themselves come in their order: only the sums are compared.
    QStringList sums = QString::fromUtf8(ReadBytes(out)).split(QStringLiteral("\r\n"));
    sums.removeIf([](const QString& l) { return l.contains(QStringLiteral("E16")); });
    return sums.join('\n');
  };
  const char* const layouts[] = {
      "-KEYFIELDS KIND -CROSS A.MON A.SUM -CALCFIELD ALLSUM Float \"Result := Sum('SUM')\" "
      "-TOTAL \"SUM,ALLSUM\" Sum",
      "-GROUPBY KIND TAIL -TOTAL SUM Sum",
  };
  for (const char* layout : layouts) {
    SCOPED_TRACE(layout);
    const QString one = build("one.txt", layout,
                              "VALS \"A,1,1e16\" VALS \"A,1,1\" VALS \"A,1,-1e16\" "
                              "VALS \"B,1,2\" VALS \"B,2,1e16\" VALS \"B,2,1\" VALS \"B,2,-1e16\"");
    const QString two = build("two.txt", layout,
                              "VALS \"A,1,1e16\" VALS \"A,1,-1e16\" VALS \"A,1,1\" "
                              "VALS \"B,2,-1e16\" VALS \"B,1,2\" VALS \"B,2,1e16\" VALS \"B,2,1\"");
    EXPECT_EQ(one, two);
    // The sums of A and of B: 1 and 3.
    EXPECT_TRUE(one.contains(QRegularExpression(QStringLiteral("\\s1\\s")))) << one.toStdString();
    EXPECT_TRUE(one.contains(QRegularExpression(QStringLiteral("\\s3\\s")))) << one.toStdString();
  }
}

// Cases declared as the data has them lay the text out as the ones found: the key column
// keeps its separator, though the found cases join the columns only when records reach them.
TEST_F(CrossReport, DeclaredCasesWriteTheTextOfTheFoundOnes) {
  for (const char* widths : {"", "-WIDTH SUM 5 -WIDTH KIND 7"}) {
    SCOPED_TRACE(widths);
    const QString common = QStringLiteral("-KEYFIELDS KIND -HIDE QTY ") + widths;
    const QByteArray found = Build(QStringLiteral("TEXT"), QStringLiteral("found.txt"),
                                   common + QStringLiteral(" -CROSS A.MON A.SUM"));
    const QByteArray declared = Build(
        QStringLiteral("TEXT"), QStringLiteral("declared.txt"),
        common + QStringLiteral(" -CROSS A.MON A.SUM CASE \"=:1\" 1 CASE \"=:2\" 2 "
                                "CASE \"=:3\" 3 CASE \"=:5\" 5"));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found, declared);
  }
}

// A head field with a value per record stops at the bound on cases with a clear error, and
// the report file is not left half written.
TEST_F(CrossReport, TooManyCasesStopTheBuildWithoutAFile) {
  QString rows;
  for (int i = 0; i <= THors::kMaxCases; ++i) rows += QStringLiteral("VALS \"a,%1,1\" ").arg(i);
  const QString out = File(QStringLiteral("many.htm"));
  EXPECT_FALSE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" -REPQ \"\" FIELDS \"K, H i, V i\" ")
                       .arg(out) +
                   rows + QStringLiteral("-CROSS A.H A.V -REPBUILD")));
  EXPECT_TRUE(messages.join('|').contains(QStringLiteral("число случаев превысило 10000")))
      << messages.join('|').toStdString();
  EXPECT_FALSE(QFile::exists(out));
}

// The cross-case functions read the case of the column being written, a case beside it, or
// the case that a head value chooses.
TEST_F(CrossReport, CrossCaseFunctionsReadTheirCases) {
  const struct {
    const char* keys;
    const char* expected;  // the text report's body lines, blanks squeezed (FORMAT texts are
                           // escaped to reach the column unexpanded)
  } cases[] = {
      {"-CALCFIELD FEB Float \"Result := ColValByHeadVal(0, 2, 'SUM')\" -WIDTH @.FEB 6",
       "Акт 20 15.5 15.5|Счёт <b> 1.25 7"},
      {"-FORMAT A.SUM \"\\[?CurColHeadVal(0)\\]/\\[?BodyColVal('QTY')\\]\"",
       "Акт 1/2 2/4 3/ 5/|Счёт <b> 1/1 2/ 3/1 5/2"},
      {"-FORMAT A.SUM \"\\[?DisplaceBodyColVal(-1, 'SUM')\\]:\\[?CurColNum(2)\\]\"",
       "Акт :1 20:2 15.5:3 :4|Счёт <b> :1 1.25:2 :3 7:4"},
      // A field reference of a case's column reads that case's own columns.
      {"-FORMAT A.SUM \"\\[*SUM\\]/\\[*A.QTY\\]\"", "Акт 20/2 15.5/4 / /|Счёт <b> 1.25/1 / 7/1 /2"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys);
    const QByteArray got =
        Build(QStringLiteral("TEXT"), QStringLiteral("funcs.txt"),
              QStringLiteral("-KEYFIELDS KIND -HIDE QTY -CROSS A.MON \"A.QTY,A.SUM\" "
                             "-HIDE A.QTY -WIDTH SUM 12 ") +
                  QString::fromUtf8(k.keys));
    QStringList lines;
    for (QString line : FromCodePage(got, TCodePage::Cp1251).split(QStringLiteral("\r\n"))) {
      line = line.simplified();
      if (line.startsWith(QStringLiteral("Акт")) || line.startsWith(QStringLiteral("Счёт")))
        lines << line;
    }
    EXPECT_EQ(lines.join(QLatin1Char('|')), QString::fromUtf8(k.expected));
  }
}

// A caption that names a head field shows each case's own value, written plain or escaped.
TEST_F(CrossReport, CaptionsReadEachCasesHeadValue) {
  for (const char* cap : {"-CAP A.SUM \"м[*A.MON]\"", "-CAP A.SUM \"м\\[*A.MON\\]\"",
                          "-COLTITLE A.SUM \"м[*A.MON]\""}) {
    SCOPED_TRACE(cap);
    const QByteArray got =
        Build(QStringLiteral("TEXT"), QStringLiteral("caps.txt"),
              QStringLiteral("-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM ") +
                  QString::fromUtf8(cap));
    const QStringList lines = FromCodePage(got, TCodePage::Cp1251).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("KIND м1 м2 м3 м5"));
  }
}

// Head values found in the data become captions escaped once for the output, as declared
// captions are.
TEST_F(CrossReport, FoundCaptionsAreEscapedOnce) {
  const struct {
    const char* format;
    const char* once;
    const char* twice;
  } cases[] = {
      {"HTML", ">a&lt;b&amp;c", "&amp;lt;"},
      {"HEXCEL", ">a&lt;b&amp;c", "&amp;lt;"},
      {"FLATODS", "<text:p>a&lt;b&amp;c<", "&amp;lt;"},
      {"RTF", "\\f0\\fs20 \\{x\\}\\\\par\\cell}", "\\\\\\{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const QString out = File(QStringLiteral("found.") + QLatin1String(c.format));
    ASSERT_TRUE(Run(QStringLiteral("-REPFORMAT %1 -FILE \"%2\" -REPQ \"\" FIELDS \"K, H, V i\" "
                                   "VALS \"r1,a<b&c,1\" VALS \"r2,{x}\\\\par,2\" -KEYFIELDS K "
                                   "-CROSS H V -HEAD -REPBUILD")
                        .arg(QLatin1String(c.format), out)))
        << messages.join('|').toStdString();
    const QByteArray got = ReadBytes(out);
    EXPECT_TRUE(got.contains(c.once)) << got.toStdString();
    EXPECT_FALSE(got.contains(c.twice)) << got.toStdString();
  }
}

// A case that took no record in a row holds Null: every output prints the column's NULL
// text there, "Null" unless NULL gives another.
TEST_F(CrossReport, EmptyCaseCellsShowTheNullTextInEveryFormat) {
  const struct {
    const char* format;
    const char* cell;  // %1: the text of the empty cell
  } cases[] = {
      {"TEXT", " %1 "},
      {"HTML", "<td class=r2>%1"},
      {"FLATODS", "<table:table-cell table:style-name=\"r3\"><text:p>%1</text:p>"},
      {"RTF", "\\f0\\fs20 %1\\cell}"},
  };
  for (const auto& c : cases)
    for (const char* nullText : {"", "-"}) {
      SCOPED_TRACE(std::string(c.format) + " NULL \"" + nullText + "\"");
      const QString out = File(QStringLiteral("empty.") + QLatin1String(c.format));
      ASSERT_TRUE(Run(QStringLiteral("-REPFORMAT %1 -FILE \"%2\" -REPQ \"\" FIELDS \"K, H, V i\" "
                                     "VALS \"r1,a,1\" VALS \"r2,b,2\" -KEYFIELDS K -CROSS H V "
                                     "-HEAD %3 -WIDTH V 4 -REPBUILD")
                          .arg(QLatin1String(c.format), out,
                               *nullText ? QStringLiteral("-NULL V \"-\"") : QString())))
          << messages.join('|').toStdString();
      const QString got = FromAnsi(ReadBytes(out));
      const QString cell = QString::fromLatin1(c.cell).arg(*nullText ? "-" : "Null");
      EXPECT_EQ(got.count(cell), 2) << cell.toStdString() << "\n" << got.toStdString();
    }
}

// A FOREACHREC column among the body fields is computed for each record its own case takes
// and summed per case, like the fields read.
TEST_F(CrossReport, PerRecordColumnsInsideACase) {
  const QByteArray got =
      Build(QStringLiteral("TEXT"), QStringLiteral("perrec.txt"),
            QStringLiteral("-KEYFIELDS KIND -HIDE QTY -CALCFIELD TWICE Float "
                           "\"Result := FieldVal('SUM') * 2 + CurColHeadVal(0)\" FOREACHREC "
                           "-CROSS A.MON \"A.SUM,@.TWICE\" -WIDTH @.TWICE 7"));
  QStringList lines;
  for (QString line : FromCodePage(got, TCodePage::Cp1251).split(QStringLiteral("\r\n"))) {
    line = line.simplified();
    if (line.startsWith(QStringLiteral("Акт")) || line.startsWith(QStringLiteral("Счёт")))
      lines << line;
  }
  EXPECT_EQ(lines.join(QLatin1Char('|')),
            QStringLiteral("Акт 20 41 15.5 35|Счёт <b> 1.25 3.5 7 17"));
}

// Column keys reach case columns through special fields: the last case, the n-th visible one,
// the case of a head value, or the cases a formula accepts.
TEST_F(CrossReport, SpecialFieldsSelectCaseColumns) {
  const std::pair<const char*, const char*> cases[] = {
      {"-HIDE L~SUM", "KIND 1 2 3"},
      {"-HIDE 2~SUM", "KIND 1 3 5"},
      {"-HIDE =3~SUM", "KIND 1 2 5"},
      {"-HIDE \"CurColHeadVal(0) >= 3~A.SUM\"", "KIND 1 2"},
      {"-HIDE \"1~SUM,L~SUM\"", "KIND 2 3"},
      {"-COLS =3~SUM Del", "KIND 1 2 5"},
      // After KIND the last case, then the case of 2.
      {"-COLORDER \"KIND,L~SUM,=2~SUM\"", "KIND 5 2 1 3"},
  };
  for (const auto& [keys, head] : cases) {
    SCOPED_TRACE(keys);
    const QByteArray got =
        Build(QStringLiteral("TEXT"), QStringLiteral("special.txt"),
              QStringLiteral("-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM ") +
                  QString::fromUtf8(keys));
    const QStringList lines = FromCodePage(got, TCodePage::Cp1251).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[1].simplified(), QString::fromUtf8(head));
  }
  // A colour reaches the body cells of the chosen case only.
  const QString html = FromCodePage(
      Build(QStringLiteral("HTML"), QStringLiteral("special.htm"),
            QStringLiteral("-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM -BGCOLOR =3~SUM Red BODY")),
      TCodePage::Cp1251);
  const QString red = QStringLiteral("background:#FF0000;");
  ASSERT_EQ(html.count(red), 1) << html.toStdString();
  const QString cls =
      QRegularExpression(QStringLiteral("\\.(\\w+)\\{[^}]*background:#FF0000;"))
          .match(html)
          .captured(1);
  EXPECT_EQ(html.count(QStringLiteral("class=%1>").arg(cls)), 2) << cls.toStdString();
  // A spreadsheet number format likewise.
  const QString sheet = FromCodePage(
      Build(QStringLiteral("HEXCEL"), QStringLiteral("special.xls"),
            QStringLiteral("-KEYFIELDS KIND -HIDE QTY -CROSS A.MON A.SUM "
                           "-CELLFORMAT =3~SUM \"0.000\"")),
      TCodePage::Cp1251);
  const QString format = QStringLiteral("0\\.000");
  ASSERT_EQ(sheet.count(format), 1) << sheet.toStdString();
  const QString formatted =
      QRegularExpression(QStringLiteral("\\.(\\w+)\\{[^}]*0\\\\\\.000")).match(sheet).captured(1);
  EXPECT_EQ(sheet.count(QStringLiteral("class=%1>").arg(formatted)), 2) << formatted.toStdString();
}
