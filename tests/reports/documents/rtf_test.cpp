// RTF documents of whole reports: golden files, and LibreOffice reading back the texts,
// values and totals as plain text.
#include "../run/run_fixture.h"
#include "support/lo_reader.h"

#include "platform/rtl/codepage.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

namespace {

const char* const kRtfData =
    "-REPQ \"\" FIELDS \"GRP, NAME, AMOUNT f, QTY i\" "
    "VALS \"Север,Ёлка {b},10.5,1\" VALS \"Север,Б,-2,2\" "
    "VALS \"Юг,C\r\nD,4,5000000000\" VALS \"Юг,x\xe4\xb8\xad y,,3\" ";
const char* const kRtfGrouped =
    "-HEAD -TAIL LEGEND \"Всего:\" -GROUPBY GRP HEAD TAIL LEGEND \"Итого:\" %1 "
    "-TOTAL AMOUNT Sum -TOTAL QTY Sum ";

class Rtf : public ReportFileTest {
 protected:
  QString Build(const char* name, const QString& extra, const QString& level = {}) {
    BuildReport(QStringLiteral("RTF"), S(kRtfData) + S(kRtfGrouped).arg(level) + extra,
                QString::fromLatin1(name));
    return last;
  }
  QString OutDir(const char* name) {
    const QString d = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(d);
    return d;
  }
  // The document as LibreOffice's plain text.
  QString AsText(const QString& file, const char* name) {
    QString why;
    const QStringList made =
        lotest::Convert(file, QStringLiteral("txt:Text (encoded):UTF8"), OutDir(name), &why);
    EXPECT_EQ(made.size(), 1) << why.toStdString();
    return made.isEmpty() ? QString() : QString::fromUtf8(ReadBytes(made[0]));
  }
};

TEST_F(Rtf, GroupedReportMatchesItsGoldenFile) {
  const QString file = Build("grouped.rtf", {});
  const QByteArray got = ReadBytes(file);
  if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN")) {
    QFile g(Golden("grouped.rtf"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(got);
  } else {
    EXPECT_EQ(got, ReadBytes(Golden("grouped.rtf")));
  }
  EXPECT_TRUE(got.startsWith("{\\rtf1\\ansi\\ansicpg1251 "));
  EXPECT_TRUE(got.trimmed().endsWith("}"));
  // Braces of the data are escaped; a character outside 1251 is \u.
  EXPECT_TRUE(got.contains(ToAnsi(S("Ёлка \\{b\\}"))));
  EXPECT_TRUE(got.contains("x\\u20013?"));
}

TEST_F(Rtf, LibreOfficeReadsTheTextsBack) {
  const QString text = AsText(Build("values.rtf", {}), "values");
  for (const char* want :
       {"Ёлка {b}", "10.5", "Итого:", "8.5", "5000000003", "Всего:", "12.5", "5000000006", "x中 y"})
    EXPECT_TRUE(text.contains(S(want))) << want << "\n" << text.toStdString();
}

// Page breaks and landscape: LibreOffice keeps the page setup when it writes RTF again.
TEST_F(Rtf, PageBreaksAndLandscape) {
  const QString file = Build("pages.rtf", S("-PAGE LANDSCAPE On"), S("BREAK AfterAll Page"));
  const QByteArray got = ReadBytes(file);
  EXPECT_TRUE(got.contains("\\lndscpsxn"));
  EXPECT_EQ(got.count("\\pard\\page"), 1) << got.toStdString();  // between the groups only
  const QString text = AsText(file, "pages");
  EXPECT_TRUE(text.contains(S("Юг")));
}

// Cell edges are twips: a column of 3 cm with borders of 10 twips spans 1700 + 20, and a
// column of default width is as many characters of 120 twips as its field shows.
TEST_F(Rtf, CellEdgesAreTwips) {
  const QByteArray got = ReadBytes(Build("widths.rtf", S("-WIDTH NAME 3cm")));
  const QByteArray row = got.mid(got.indexOf("{\\trowd"));
  QList<int> edges;
  const QRegularExpression re(S("\\\\cellx(\\d+)"));
  for (auto it = re.globalMatch(QString::fromLatin1(row.left(row.indexOf("\\row")))); it.hasNext();)
    edges << it.next().captured(1).toInt();
  ASSERT_EQ(edges.size(), 4) << row.toStdString();
  EXPECT_EQ(edges[1] - edges[0], 1720);
  EXPECT_GE(edges[0], 3 * 120);  // GRP
}

// Parts of one document: a part on the paper of the one before goes on in its section; a part
// on other paper starts a section of its own, which LibreOffice keeps as a page style.
TEST_F(Rtf, PartsOnOtherPaperStartSections) {
  const QString first = S(kRtfData) + S(kRtfGrouped).arg(S("BREAK AfterAll Page"));
  const QString second =
      S("-REPBUILD NOLAST -REPNEW ") + S(kRtfData) + S(kRtfGrouped).arg(QString());
  BuildReport(QStringLiteral("RTF"), first + second, QStringLiteral("same.rtf"));
  const QByteArray same = ReadBytes(last);
  EXPECT_EQ(same.count("\\pard\\page"), 1);
  EXPECT_FALSE(same.contains("\\sect"));

  BuildReport(QStringLiteral("RTF"), first + second + S("-PAGE LANDSCAPE On"),
              QStringLiteral("landscape.rtf"));
  const QByteArray other = ReadBytes(last);
  const qsizetype sect = other.indexOf("\\pard\\sect\\sectd");
  ASSERT_GT(sect, 0) << other.toStdString();
  EXPECT_EQ(other.count("\\sectd"), 1);
  EXPECT_EQ(other.indexOf("\\lndscpsxn"), other.indexOf("\\lndscpsxn", sect)) << "only the second";
  EXPECT_EQ(other.count("\\pard\\page"), 1) << "the new section starts the page";
  QString why;
  const QStringList flat = lotest::Convert(last, QStringLiteral("fodt"), OutDir("landscape"), &why);
  ASSERT_EQ(flat.size(), 1) << why.toStdString();
  const QString lo = QString::fromUtf8(ReadBytes(flat[0]));
  EXPECT_TRUE(lo.contains(S("style:print-orientation=\"landscape\""))) << lo.toStdString();
  EXPECT_TRUE(lo.contains(S("style:print-orientation=\"portrait\""))) << lo.toStdString();
  for (const char* want : {"Ёлка {b}", "Всего:", "5000000006"})
    EXPECT_EQ(lo.count(S(want)), 2) << want;
}

// The run's default font is font 0 however the fonts come: here a font run of a head text,
// numbered when its key compiles it, and a column in another font, set up before the default
// font's own turn in the preparation. Every reference names the font the table lists under
// its number. The head is a line of its own, the first part's page setup the next.
TEST_F(Rtf, TheDefaultFontIsFontZero) {
  const QByteArray got = ReadBytes(
      Build("fonts.rtf", S("-FONT NAME Arial -HEAD TEXTS \"[F 'Courier New';Курьер]\" \"\"")));
  const QList<QByteArray> lines = got.split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith("{\\fonttbl\\f0 Times;\\f1 Courier New;\\f2 Arial;}\r"))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("\\paperw11905\\paperh16837")) << lines[1].toStdString();
  EXPECT_TRUE(got.contains(ToAnsi(S("{\\f1 Курьер}")))) << got.toStdString();
  EXPECT_TRUE(got.contains(ToAnsi(S("\\f2\\fs20 Ёлка \\{b\\}\\cell}")))) << got.toStdString();
  EXPECT_TRUE(got.contains(ToAnsi(S("\\f0\\fs20 Север\\cell}")))) << got.toStdString();
  const QString text = AsText(last, "fonts");
  EXPECT_TRUE(text.contains(S("Курьер"))) << text.toStdString();
}

// Text turned by 90 degrees turns its cell's margins and alignment with it.
TEST_F(Rtf, RotatedCellsTurnTheirMargins) {
  const QByteArray got =
      ReadBytes(Build("rotated.rtf", S("-ROTATE NAME 90 BODY -MARG NAME 2mm LEFT BODY")));
  const qsizetype cell = got.indexOf(ToAnsi(S("Ёлка")));
  ASSERT_GT(cell, 0);
  const QByteArray row =
      got.mid(got.lastIndexOf("\\cell}", cell), cell - got.lastIndexOf("\\cell}", cell));
  EXPECT_TRUE(row.contains("\\sb113")) << row.toStdString();  // the left margin is the text's top
  EXPECT_FALSE(row.contains("\\li113")) << row.toStdString();
  const QByteArray defs = got.mid(cell, got.indexOf("\\row}", cell) - cell);
  EXPECT_TRUE(defs.contains("\\cltxbtlr")) << defs.toStdString();
}

}  // namespace
