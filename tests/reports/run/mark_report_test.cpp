// Conditional marks written end to end: row marks, FOR marks with CURCOL, level marks on
// group rows and on the body, the order in which they override each other, ROW actions.
#include "platform/rtl/codepage.h"
#include "reports/model/marks.h"
#include "run_fixture.h"

#include <QtCore/QRegularExpression>

namespace {

class MarkReport : public ReportFileTest {};

const char* const kStock =
    "-REPQ \"\" FIELDS \"G, NAME, QTY i\" VALS \"a,болт,5\" VALS \"a,гайка,0\" "
    "VALS \"b,шуруп,12\" VALS \"b,винт,-3\" -NORED QTY -WIDTH NAME 10 ";

// The style rule of the class of the first body cell showing the text, from the HTML's style
// block; empty when there is no such cell.
QString CellCss(const QString& html, const QString& text) {
  const QRegularExpression cell(QStringLiteral("<td class=(\\w+)>") +
                                QRegularExpression::escape(text) + QStringLiteral("(?=<|\r)"));
  const QRegularExpressionMatch m = cell.match(html);
  if (!m.hasMatch()) return {};
  const QRegularExpression rule(QLatin1Char('.') + m.captured(1) + QStringLiteral("\\{([^}]*)\\}"));
  return rule.match(html).captured(1);
}

QString Color(const QString& css) {
  return QRegularExpression(QStringLiteral("(?:^|;)color:([^;]*)")).match(css).captured(1);
}
QString Background(const QString& css) {
  return QRegularExpression(QStringLiteral("background:([^;]*)")).match(css).captured(1);
}

}  // namespace

TEST(Marks, CaseTargetsAndValues) {
  TMarkCaseRec r;
  orvReps_Marks::ParseCaseTargets(QStringLiteral("Levels:1,x,2;A.QTY"), 0, 3, r);
  EXPECT_EQ(r.Levels, (std::vector<qint32>{1, 2}));
  EXPECT_EQ(r.Cols, QStringLiteral("A.QTY"));
  orvReps_Marks::ParseCaseTargets(QStringLiteral("Layers:*,-HTotal"), 1, 3, r);
  EXPECT_EQ(r.Levels, (std::vector<qint32>{1}));
  EXPECT_TRUE(r.HasLayer(1) && r.HasLayer(5) && r.HasLayer(7) && r.HasLayer(9));
  EXPECT_FALSE(r.HasLayer(3));
  orvReps_Marks::ParseCaseTargets(QStringLiteral("layers:Body;levels:*"), 0, 2, r);
  EXPECT_EQ(r.Layers, 1u << 5);
  EXPECT_EQ(r.Levels, (std::vector<qint32>{0, 1}));
  orvReps_Marks::ParseCaseTargets(QStringLiteral("*"), -1, 2, r);
  EXPECT_EQ(r.Levels, (std::vector<qint32>{-1}));  // a case before FORLEVEL styles no group
  EXPECT_EQ(r.Layers, (1u << 1) | (1u << 3) | (1u << 7) | (1u << 9));
  std::vector<Variant> values;
  QString many;
  for (int i = 1; i <= 25; ++i) many += QString::number(i) + QLatin1Char(',');
  orvReps_Marks::ParseCaseValues(many, values);
  EXPECT_EQ(values.size(), 20u);
  orvReps_Marks::ParseCaseValues(QString(), values);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].ToString(), QString());
}

// Row marks in part order, then FOR marks column by column: where two set a colour the later
// wins; what only the earlier set stays.
TEST_F(MarkReport, OverrideOrderTable) {
  const struct {
    const char* name;
    const char* keys;
    const char* text;
    const char* color;
    const char* background;
  } cases[] = {
      {"one case", "-MARK \"ColVal('QTY') > 4\" CASE True QTY COLOR Red", "12", "#ff0000", ""},
      {"no case matches", "-MARK \"ColVal('QTY') > 100\" CASE True QTY COLOR Red", "12", "", ""},
      {"else", "-MARK \"ColVal('QTY') > 100\" CASE True QTY COLOR Red ELSE QTY BGCOLOR Yellow",
       "12", "", "#ffff00"},
      {"both cases apply, the later wins",
       "-MARK \"ColVal('QTY')\" CASE 12 QTY COLOR Red BGCOLOR Yellow CASE \"5,12\" QTY COLOR Blue",
       "12", "#0000ff", "#ffff00"},
      {"later mark overrides",
       "-MARK \"1\" CASE 1 * COLOR Red -MARK \"2\" CASE 2 QTY COLOR Green", "12", "#008000", ""},
      {"FOR mark after global mark",
       "-MARK \"1\" FOR QTY CASE 1 CURCOL COLOR Green -MARK \"1\" CASE 1 QTY COLOR Red", "12",
       "#008000", ""},
      {"CURCOL styles the examined column only",
       "-MARK \"CurColName = 'NAME'\" FOR \"NAME,QTY\" CASE True CURCOL COLOR Red", "шуруп",
       "#ff0000", ""},
      {"level body layer under row marks",
       "-MARK \"ColVal('G')\" FORLEVEL 1 CASE b \"QTY;LAYERS:Body\" COLOR Green BGCOLOR Yellow "
       "-MARK \"ColVal('QTY')\" CASE 12 QTY COLOR Red",
       "12", "#ff0000", "#ffff00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString html = FromAnsi(BuildWellFormed(
        QStringLiteral("HTML"), QString::fromUtf8(kStock) + QStringLiteral("-GROUPBY G ") +
                                    QString::fromUtf8(c.keys)));
    const QString css = CellCss(html, QString::fromUtf8(c.text));
    ASSERT_FALSE(css.isEmpty()) << html.toStdString();
    const QString color = Color(css), background = Background(css);
    if (*c.color)
      EXPECT_EQ(color.toLower(), QString::fromLatin1(c.color)) << css.toStdString();
    else
      EXPECT_EQ(color, QStringLiteral("windowtext")) << css.toStdString();
    if (*c.background)
      EXPECT_EQ(background.toLower(), QString::fromLatin1(c.background)) << css.toStdString();
    else
      EXPECT_EQ(background, QStringLiteral("window")) << css.toStdString();
    // The CURCOL case leaves the other column of the row alone.
    if (QString::fromUtf8(c.name).startsWith(QLatin1String("CURCOL"))) {
      EXPECT_EQ(Color(CellCss(html, QStringLiteral("12"))), QStringLiteral("windowtext"));
    }
  }
}

// In RTF a cell's background joins the row's cell definitions: the row of the marked cell
// defines every cell as the others do. The colour index once replaced the definitions
// written before it, which left that row one cell wide.
TEST_F(MarkReport, ACellBackgroundInRtfKeepsTheRowsCellDefinitions) {
  const QString rtf = FromAnsi(BuildReport(
      QStringLiteral("RTF"), QString::fromUtf8(kStock) +
                                 QStringLiteral("-MARK \"ColVal('QTY')\" CASE 12 QTY BGCOLOR Yellow")));
  const QStringList rows = rtf.split(QStringLiteral("\r\n")).filter(QStringLiteral("{\\trowd "));
  ASSERT_EQ(rows.size(), 4) << rtf.toStdString();
  const QStringList marked = rows.filter(QStringLiteral("\\clcbpat"));
  ASSERT_EQ(marked.size(), 1) << rtf.toStdString();
  EXPECT_TRUE(marked[0].contains(QRegularExpression(QStringLiteral("\\\\clcbpat\\d+\\\\clbrdr"))))
      << marked[0].toStdString();
  for (const QString& row : rows) {
    const QString defs = row.mid(row.indexOf(QStringLiteral("{\\trowd ")));
    EXPECT_EQ(defs.count(QStringLiteral("\\cellx")), 3) << row.toStdString();
    EXPECT_TRUE(defs.startsWith(QStringLiteral("{\\trowd \\clvert"))) << row.toStdString();
  }
}

// ROW under a matching case hides or deletes the row; a deleting case styles nothing.
TEST_F(MarkReport, RowActions) {
  const QString text = FromAnsi(BuildReport(
      QStringLiteral("TEXT"), QString::fromUtf8(kStock) +
                                  QStringLiteral("-MARK \"ColVal('QTY') <= 0\" CASE True * ROW Del "
                                                 "COLOR Red ELSE NAME ROW Show")));
  EXPECT_TRUE(text.contains(QStringLiteral("болт"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("шуруп"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("гайка")));
  EXPECT_FALSE(text.contains(QStringLiteral("винт")));
}

// A level mark colours the head and total rows of the groups its formula picks.
TEST_F(MarkReport, LevelMarksStyleGroupRows) {
  const QString html = FromAnsi(BuildWellFormed(
      QStringLiteral("HTML"),
      QString::fromUtf8(kStock) +
          QStringLiteral("-TOTAL QTY Sum -GROUPBY G TAIL -MARK \"ColVal('G')\" FORLEVEL 1 "
                         "CASE b QTY COLOR Blue")));
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("9"))).toLower(), QStringLiteral("#0000ff"));
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("5"))), QStringLiteral("windowtext"));
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("12"))), QStringLiteral("windowtext"));
}

TEST_F(MarkReport, BadMarksStopWithTheirKeyAndLine) {
  const QString out = dir.filePath(QStringLiteral("bad.htm"));
  EXPECT_FALSE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" %2\n-MARK \"ColVal('QTY' >\"\n-REPBUILD")
                       .arg(out, QString::fromUtf8(kStock))));
  EXPECT_TRUE(messages.join('|').contains(QStringLiteral("-Mark (строка 2)")))
      << messages.join('|').toStdString();
  EXPECT_FALSE(QFile::exists(out));
  // ROW under ELSE of a mark without any CASE has no case to write through.
  EXPECT_TRUE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" %2 -MARK \"1\" ELSE QTY ROW Hide -REPBUILD")
                      .arg(out, QString::fromUtf8(kStock))))
      << messages.join('|').toStdString();
}

// Layers of a level mark over the group's body, head and total rows, a later case over an
// earlier one in the total, and a row mark over the level mark in the body, in every format.
TEST_F(MarkReport, LayersMatchTheirGoldenFiles) {
  const QString keys =
      QString::fromUtf8(kStock) +
      QStringLiteral("-TOTAL QTY Sum -GROUPBY G HEAD TAIL "
                     "-MARK \"ColVal('G')\" FORLEVEL 1 CASE b \"QTY;LAYERS:*\" COLOR Blue BGCOLOR Yellow "
                     "CASE b \"QTY;LAYERS:TTotal\" COLOR Green "
                     "-MARK \"ColVal('QTY')\" CASE 12 \"NAME,QTY\" COLOR Red");
  const std::pair<const char*, const char*> formats[] = {
      {"HTML", ".htm"}, {"HEXCEL", ".xls"}, {"TEXT", ".txt"}};
  for (const auto& [format, ext] : formats) {
    const QString name = QStringLiteral("mark_layers") + QString::fromLatin1(ext);
    SCOPED_TRACE(name.toStdString());
    const QByteArray got = BuildWellFormed(QString::fromLatin1(format), keys, name);
    ASSERT_FALSE(got.isEmpty());
    ExpectGolden(name, got);
  }
  const QString html = FromAnsi(BuildWellFormed(QStringLiteral("HTML"), keys));
  // Body of group b: the row mark's colour over the level mark's background.
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("12"))).toLower(), QStringLiteral("#ff0000"));
  EXPECT_EQ(Background(CellCss(html, QStringLiteral("12"))).toLower(), QStringLiteral("#ffff00"));
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("-3"))).toLower(), QStringLiteral("#0000ff"));
  // Group b's total (9): the later case's colour; group a's (5) and its rows untouched.
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("9"))).toLower(), QStringLiteral("#008000"));
  EXPECT_EQ(Color(CellCss(html, QStringLiteral("0"))), QStringLiteral("windowtext"));
}
