// Flat OpenDocument spreadsheets of whole reports: golden files that xmllint accepts, and
// LibreOffice reading back the values, Russian texts, totals, sheets, spans and row heights.
#include "../run/run_fixture.h"
#include "support/lo_reader.h"

#include "platform/rtl/codepage.h"
#include "reports/output/horizontal_pages.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

namespace {

// Grouped amounts with markup characters, a line break, a character outside code page 1251
// and a control character.
const char* const kData =
    "-REPQ \"\" FIELDS \"GRP, NAME, AMOUNT f, QTY i\" "
    "VALS \"Север,Ёлка <b>&,10.5,1\" VALS \"Север,Б,-2,2\" "
    "VALS \"Юг,C\r\nD,4,5000000000\" VALS \"Юг,x\xe4\xb8\xad\x01y,,3\" ";
const char* const kGrouped =
    "-HEAD -TAIL LEGEND \"Всего:\" -GROUPBY GRP HEAD TAIL LEGEND \"Итого:\" %1 "
    "-TOTAL AMOUNT Sum -TOTAL QTY Sum";

class Fods : public ReportFileTest {
 protected:
  // extra: keys of the grouping level, then any others.
  QString Build(const char* name, const QString& extra, const QString& level = {}) {
    BuildReport(QStringLiteral("FLATODS"),
                S(kData) + S(kGrouped).arg(level) + QLatin1Char(' ') + extra,
                QString::fromLatin1(name));
    EXPECT_EQ(testsupport::XmllintComplaints(last, false), QString()) << name;
    return last;
  }
  QString Text(const QString& file) { return QString::fromUtf8(ReadBytes(file)); }
  // A folder of its own for what LibreOffice writes.
  QString OutDir(const char* name) {
    const QString d = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(d);
    return d;
  }
};

TEST_F(Fods, GroupedReportMatchesItsGoldenFile) {
  const QString file = Build("grouped.fods", {});
  const QByteArray got = ReadBytes(file);
  if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN")) {
    QFile g(Golden("grouped.fods"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(got);
  } else {
    EXPECT_EQ(got, ReadBytes(Golden("grouped.fods")));
  }
  const QString text = Text(file);
  // Numbers are typed with their values; the control character is gone, markup escaped.
  EXPECT_TRUE(text.contains(S("office:value-type=\"float\" office:value=\"10.5\"")));
  EXPECT_TRUE(text.contains(S("office:value=\"5000000000\"")));
  EXPECT_TRUE(text.contains(S("Ёлка &lt;b&gt;&amp;")));
  EXPECT_TRUE(text.contains(S("office:value=\"8.5\"")));  // a group's total
  EXPECT_FALSE(text.contains(S("office:value-type=\"float\" office:value=\"10.5\"><text:p>AMOUNT")));
  EXPECT_FALSE(text.contains(QChar(1)));
}

TEST_F(Fods, LibreOfficeReadsTheValuesBack) {
  const QString file = Build("values.fods", {});
  QString why;
  const QStringList csv = lotest::SheetsAsCsv(file, OutDir("values"), &why);
  ASSERT_EQ(csv.size(), 1) << why.toStdString();
  const QList<QStringList> rows = lotest::ReadCsv(csv[0]);
  QStringList lines;
  for (const QStringList& r : rows) lines << r.join('|');
  const QString all = lines.join('\n');
  EXPECT_TRUE(all.contains(S("Ёлка <b>&|10.5|1"))) << all.toStdString();
  EXPECT_TRUE(all.contains(S("Б|-2|2")));
  EXPECT_TRUE(all.contains(S("|4|5000000000")));
  EXPECT_TRUE(all.contains(S("x中?y")));
  // Totals of the groups and of the report.
  EXPECT_TRUE(all.contains(S("Итого:"))) << all.toStdString();
  EXPECT_TRUE(all.contains(S("|8.5|3")));
  EXPECT_TRUE(all.contains(S("|4|5000000003")));
  EXPECT_TRUE(all.contains(S("|12.5|5000000006")));
}

TEST_F(Fods, SheetBreaksMakeNamedSheets) {
  const QString file = Build("sheets.fods", {}, S("BREAK AfterAll \"Sheet:[*GRP]\""));
  QString why;
  const QStringList csv = lotest::SheetsAsCsv(file, OutDir("sheets"), &why);
  ASSERT_EQ(csv.size(), 2) << why.toStdString();
  const QString text = Text(file);
  QStringList names;
  const QRegularExpression re(S("<table:table table:name=\"([^\"]*)\""));
  for (auto it = re.globalMatch(text); it.hasNext();) names << it.next().captured(1);
  EXPECT_EQ(names, (QStringList{S("Север"), S("Юг")})) << names.join('/').toStdString();
  EXPECT_TRUE(text.contains(S("<config:config-item config:name=\"HasSheetTabs\" "
                              "config:type=\"boolean\">true</config:config-item>")));
}

// Groups of one row: the sheet a group opens is named after that group, not after the record
// read after it; a name is escaped once; a group without a value still names its sheet.
TEST_F(Fods, EachSheetIsNamedAfterItsOwnGroup) {
  BuildReport(QStringLiteral("FLATODS"),
              S("-REPQ \"\" FIELDS \"G, N i\" VALS \"a<b&#034c,1\" VALS \"..,2\" VALS \",3\" "
                "VALS \"Юг,4\" -HEAD -GROUPBY G BREAK AfterAll \"Sheet:[*G]\""),
              QStringLiteral("single.fods"));
  EXPECT_EQ(testsupport::XmllintComplaints(last, false), QString());
  const QString text = Text(last);
  QStringList sheets;
  const QRegularExpression re(
      S("<table:table table:name=\"([^\"]*)\".*?office:value=\"(\\d+)\".*?</table:table>"),
      QRegularExpression::DotMatchesEverythingOption);
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    sheets << m.captured(1) + QLatin1Char('=') + m.captured(2);
  }
  EXPECT_EQ(sheets, (QStringList{S("a&lt;b&amp;&quot;c=1"), S("..=2"), S("Sheet 3=3"), S("Юг=4")}))
      << sheets.join('|').toStdString();
}

// Row heights, frozen rows and column spans as LibreOffice keeps them when it writes the
// document again.
TEST_F(Fods, RowHeightsFrozenRowsAndSpansReadBack) {
  const QString file =
      Build("layout.fods",
            S("-ROWHEIGHT Body \"\" 12.5 -OPTIONS FREEZEROWS HHead -WIDTH NAME 3cm"));
  const QString text = Text(file);
  EXPECT_TRUE(text.contains(S("table:style-name=\"RD_h12_5\""))) << text.toStdString();
  // A headless LibreOffice keeps no view settings: the frozen rows are checked as written.
  EXPECT_TRUE(text.contains(S("\"VerticalSplitPosition\" config:type=\"int\">1<")));
  QString why;
  const QStringList again = lotest::Convert(file, QStringLiteral("fods"), OutDir("layout"), &why);
  ASSERT_EQ(again.size(), 1) << why.toStdString();
  const QString lo = Text(again[0]);
  bool height = false;
  const QRegularExpression re(S("style:row-height=\"([0-9.]+(?:in|cm|mm|pt))\""));
  for (auto it = re.globalMatch(lo); it.hasNext();)
    height |= qAbs(lotest::ToMM(it.next().captured(1)) - 12.5) < 0.1;
  EXPECT_TRUE(height) << lo.toStdString();
  // Widths are twips: 3 cm and the two borders of 10 twips, and no column under a character.
  QList<double> widths;
  const QRegularExpression cw(S("style:column-width=\"([0-9.]+(?:in|cm|mm|pt))\""));
  for (auto it = cw.globalMatch(lo); it.hasNext();) widths << lotest::ToMM(it.next().captured(1));
  EXPECT_TRUE(std::any_of(widths.begin(), widths.end(),
                          [](double w) { return qAbs(w - 30.35) < 0.1; }))
      << lo.toStdString();
  for (double w : widths) EXPECT_GT(w, 2.0);
  EXPECT_TRUE(lo.contains(S("table:number-columns-spanned")));
}

// The rows of a document that stand in its header rows, each as its texts joined by "|".
QStringList HeaderRows(const QString& xml) {
  QStringList rows;
  int depth = 0;
  static const QRegularExpression token(
      S("<(/?)table:table-header-rows>|<table:table-row[ >]|<text:p>([^<]*)"));
  for (auto it = token.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).contains(S("header-rows")))
      depth += m.captured(1).isEmpty() ? 1 : -1;
    else if (depth > 0 && m.captured(0).startsWith(S("<table:table-row")))
      rows << QString();
    else if (depth > 0 && !rows.isEmpty())
      rows.last() += (rows.last().isEmpty() ? QString() : S("|")) + m.captured(2);
  }
  return rows;
}

// Print titles: the rows a spreadsheet repeats on every printed page, given by head areas or
// by row numbers. Both spellings of the same rows write the same file, rows in outline groups
// included: the header rows end where a group starts or ends and go on inside it, also at
// the end of the table. LibreOffice keeps the same rows as header rows.
TEST_F(Fods, PrintTitleRowsAreHeaderRows) {
  const QString heads = S("GRP|NAME|AMOUNT|QTY");
  const struct {
    const char* name;
    const char* byArea;  // none: no area names these rows
    const char* byRows;
    const char* level;
    QStringList rows;
  } cases[] = {
      {"heads", "HHead", "$1:$1", "", {heads}},
      {"outline", "HText1:HHead,1", "$2:$3", "LEVEL", {S("GRP: Север"), heads}},
      {"to_the_end", nullptr, "$11:$40", "LEVEL",
       {S("Итого:|4|5000000003"), S("Всего:|12.5|5000000006")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    const QString file = Build(qPrintable(name + S(".fods")),
                               S("-OPTIONS THROUGHROWS ") + QString::fromLatin1(c.byRows),
                               QString::fromLatin1(c.level));
    const QString text = Text(file);
    EXPECT_EQ(HeaderRows(text), c.rows) << text.toStdString();
    if (c.byArea) {
      Build(qPrintable(name + S("_areas.fods")),
            S("-OPTIONS THROUGHROWS ") + QString::fromLatin1(c.byArea),
            QString::fromLatin1(c.level));
      EXPECT_EQ(ReadBytes(last), ReadBytes(file));
    }
    QString why;
    const QStringList again =
        lotest::Convert(file, QStringLiteral("fods"), OutDir(qPrintable(name)), &why);
    ASSERT_EQ(again.size(), 1) << why.toStdString();
    // LibreOffice writes the integers in their number style, thousands grouped.
    EXPECT_EQ(HeaderRows(Text(again[0])).replaceInStrings(S(","), QString()), c.rows);
  }
}

// A large flat ODS is made in its spool: the head goes into the room kept for it at the start,
// and the spool becomes the file. Lowered limits let the small report take that way: the file
// is the golden one with blanks after the head, and LibreOffice reads the same cells from it.
// A head larger than its room, or a body below the limit, leaves the file as it always was.
TEST_F(Fods, HeadWrittenIntoTheSpoolGivesTheSameDocument) {
  struct Limits {
    qint64 threshold = TRepLines::SpoolThreshold, room = TRepLines::HeadRoom,
           from = TRepLines::InPlaceFrom;
    ~Limits() {
      TRepLines::SpoolThreshold = threshold, TRepLines::HeadRoom = room;
      TRepLines::InPlaceFrom = from;
    }
  } saved;
  const QByteArray golden = ReadBytes(Golden("grouped.fods"));
  const QByteArray bodyStart = "<office:body><office:spreadsheet>\r\n";
  const qsizetype headSize = golden.indexOf(bodyStart) + bodyStart.size();
  ASSERT_GT(headSize, bodyStart.size());
  TRepLines::SpoolThreshold = 64;
  TRepLines::HeadRoom = headSize + 100;
  TRepLines::InPlaceFrom = 0;
  // An older file keeps its permissions; a new one gets those of any new result.
  const QString old = dir.filePath(S("inplace.fods"));
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
  const QByteArray got = ReadBytes(Build("inplace.fods", {}));
  ASSERT_EQ(got.size(), golden.size() - headSize + TRepLines::HeadRoom);
  EXPECT_EQ(got.left(headSize), golden.left(headSize));
  EXPECT_EQ(got.mid(headSize, 100), QByteArray(98, ' ') + "\r\n");
  EXPECT_EQ(got.mid(TRepLines::HeadRoom), golden.mid(headSize));
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(old).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  const QString fresh = Build("fresh.fods", {});
  EXPECT_EQ(ReadBytes(fresh), got);
  QString why;
  const QStringList inPlace = lotest::SheetsAsCsv(fresh, OutDir("inplace"), &why);
  ASSERT_EQ(inPlace.size(), 1) << why.toStdString();
  // Either limit missed: the file is the golden one, byte for byte.
  for (const auto& [room, from] : {std::pair<qint64, qint64>{headSize + 1, 0},
                                   std::pair<qint64, qint64>{headSize + 100, 1 << 20}}) {
    TRepLines::HeadRoom = room, TRepLines::InPlaceFrom = from;
    EXPECT_EQ(ReadBytes(Build("copied.fods", {})), golden);
  }
  EXPECT_EQ(QFile(fresh).permissions(), QFile(last).permissions());
  const QStringList copied = lotest::SheetsAsCsv(last, OutDir("copied"), &why);
  ASSERT_EQ(copied.size(), 1) << why.toStdString();
  EXPECT_EQ(lotest::ReadCsv(inPlace[0]), lotest::ReadCsv(copied[0]));
}

// COPY texts and copies are rows of the one sheet, and a paragraph alignment in a head text
// adds no tag: LibreOffice reads the file, the rows in order.
TEST_F(Fods, CopiesAreRowsOfTheSheet) {
  BuildReport(QStringLiteral("FLATODS"),
              S("-REPQ \"\" FIELDS \"A, G\" VALS \"a1,g1\" VALS \"a2,g2\" -COPY 1 DOWN 2 "
                "TEXTFIRST \"first\" TEXTBETWEEN \"between\" TEXTLAST \"last\" "
                "-GROUPBY G HEAD TEXTS \"[PC]grp [*G]\" \"\""),
              QStringLiteral("copies.fods"));
  EXPECT_EQ(testsupport::XmllintComplaints(last, false), QString());
  QString why;
  const QStringList csv = lotest::SheetsAsCsv(last, OutDir("copies"), &why);
  ASSERT_EQ(csv.size(), 1) << why.toStdString();
  QStringList rows;
  for (QStringList r : lotest::ReadCsv(csv[0])) {
    while (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    rows << r.join(QLatin1Char('|'));
  }
  QStringList want;
  for (const char* g : {"1", "2"}) {
    const QString block = S("grp g%1/A|G/a%1|g%1").arg(QLatin1String(g));
    want << S("first/%1/between/%1/last").arg(block).split(QLatin1Char('/'));
  }
  EXPECT_EQ(rows, want) << rows.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
