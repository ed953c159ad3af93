// Keys read back from the file a report writes: hide-if columns, the legend's and the number
// row's styles, and data that must not become markup.
#include "run_fixture.h"

#include <QtCore/QRegularExpression>

namespace {

const char* const kTwoRows = "-REPQ \"\" FIELDS \"G, Q i\" VALS \"a,6\" VALS \"b,5\" ";
const char* const kZeros = "-REPQ \"\" FIELDS \"G, Q i\" VALS \"a,0\" VALS \"b,0\" ";

class WrittenKeys : public ReportFileTest {
 protected:
  QString Build(const char* format, const QString& keys) {
    return QString::fromLocal8Bit(BuildReport(QLatin1String(format), keys));
  }
  // The cells of a table row: the texts after each cell tag, tags removed (the writers leave
  // cells and rows unclosed, as HTML allows).
  static QStringList HtmlRowTexts(const QString& html, const QString& firstCell) {
    // ">a<" also matches a last cell that its line ends.
    const qsizetype at = html.indexOf(QRegularExpression(
        QRegularExpression::escape(firstCell.chopped(1)) + QStringLiteral("(?=<|\\r|\\n)")));
    if (at < 0) return {};
    const qsizetype start = html.lastIndexOf(QLatin1String("<tr"), at);
    static const QRegularExpression rowEnd(QStringLiteral("<tr|</tr>|</table>"),
                                           QRegularExpression::CaseInsensitiveOption);
    const qsizetype end = html.indexOf(rowEnd, at);
    const QString row = html.mid(start, end < 0 ? -1 : end - start);
    QStringList cells;
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)(?=<td|</td>|$)"),
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto it = cell.globalMatch(row); it.hasNext();) {
      QString t = it.next().captured(1);
      t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
      cells << t.replace(QLatin1String("&nbsp;"), QLatin1String(" ")).trimmed();
    }
    return cells;
  }
};

// A rule whose column has values keeps the column as it was: its values print.
TEST_F(WrittenKeys, AHideIfRuleLeavesAColumnWithValuesPrinted) {
  for (const char* rule : {"AllZero Del", "AllNull Del", "AllZero Hide"}) {
    SCOPED_TRACE(rule);
    const QString keys = S(kTwoRows) + QStringLiteral("-COLSIF Q ") + QLatin1String(rule);
    const QString text = Build("TEXT", keys);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("a\\s*\\|?\\s*6"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("b\\s*\\|?\\s*5"))));
    for (const char* format : {"HTML", "HEXCEL"}) {
      SCOPED_TRACE(format);
      const QString html = Build(format, keys);
      EXPECT_EQ(HtmlRowTexts(html, QStringLiteral(">a<")).join(QLatin1Char('|')),
                QStringLiteral("a|6"));
      EXPECT_EQ(HtmlRowTexts(html, QStringLiteral(">b<")).join(QLatin1Char('|')),
                QStringLiteral("b|5"));
    }
  }
}

// A rule whose column holds only zeros deletes or hides it as the COLS key would.
TEST_F(WrittenKeys, AHideIfRuleOnAZeroColumnActsAsColsDoes) {
  const QString del = Build("HTML", S(kZeros) + QStringLiteral("-COLSIF Q AllZero Del"));
  EXPECT_EQ(HtmlRowTexts(del, QStringLiteral(">a<")), QStringList{QStringLiteral("a")});
  static const QRegularExpression columns(QStringLiteral("<table:table-column[^>]*>"));
  const auto columnElements = [&](const QString& keys) {
    const QString ods = Build("FLATODS", S(kZeros) + keys);
    QStringList found;
    for (auto it = columns.globalMatch(ods); it.hasNext();) found << it.next().captured(0);
    return found.join(QLatin1Char('\n'));
  };
  const QString hidden = columnElements(QStringLiteral("-COLS Q Hide"));
  EXPECT_TRUE(hidden.contains(QLatin1String("collapse"))) << hidden.toStdString();
  EXPECT_EQ(columnElements(QStringLiteral("-COLSIF Q AllZero Hide")), hidden);
}

}  // namespace

namespace {

const char* const kLegend =
    "-REPQ \"\" FIELDS \"G, N, Q i\" VALS \"a,x,6\" VALS \"b,y,5\" -TOTAL Q Sum "
    "-GROUPBY G TAIL LEGEND Sum FROM 1 TO 2 ";

// The legend's own style reaches its cell in every markup.
TEST_F(WrittenKeys, TheLegendWearsItsOwnStyle) {
  const QString style = QStringLiteral("LEGSTYLE BU LEGSIZE 14 LEGCOLOR Red LEGALIGN Right");
  for (const char* format : {"HTML", "HEXCEL", "RTF"}) {
    SCOPED_TRACE(format);
    const QString plain = Build(format, S(kLegend));
    const QString styled = Build(format, S(kLegend) + style);
    EXPECT_NE(plain, styled);
    if (QLatin1String(format) == QLatin1String("RTF")) {
      EXPECT_TRUE(styled.contains(QLatin1String("\\fs28"))) << styled.toStdString();
      EXPECT_FALSE(plain.contains(QLatin1String("\\fs28")));
    } else {
      EXPECT_TRUE(styled.contains(QLatin1String("14pt"))) << styled.toStdString();
      EXPECT_FALSE(plain.contains(QLatin1String("14pt")));
    }
  }
}

// Number cells take the numbering row's style over the column's head cell.
TEST_F(WrittenKeys, TheNumberRowWearsItsOwnStyle) {
  const QString keys = S(kLegend) + QStringLiteral("-HEAD NUMCOLS ");
  const QString style = QStringLiteral("NCSTYLE B NCSIZE 13 NCCOLOR Blue");
  for (const char* format : {"HTML", "HEXCEL", "RTF"}) {
    SCOPED_TRACE(format);
    const QString plain = Build(format, keys);
    const QString styled = Build(format, keys + style);
    EXPECT_NE(plain, styled);
    if (QLatin1String(format) == QLatin1String("RTF"))
      EXPECT_TRUE(styled.contains(QLatin1String("\\fs26"))) << styled.toStdString();
    else
      EXPECT_TRUE(styled.contains(QLatin1String("13pt"))) << styled.toStdString();
  }
}

// Head and tail texts carry data: in HTML, as in the other markups, it stays text.
TEST_F(WrittenKeys, HeadTextsAreEscapedInEveryMarkup) {
  const QString keys =
      S(kTwoRows) + QStringLiteral("-HEAD TEXTS \"Org <script>alert(1)</script> & Co~`line 2\" "
                                   "\"\" -TAIL TEXTS \"\" \"<b>tail</b>\"");
  for (const char* format : {"HTML", "HEXCEL"}) {
    SCOPED_TRACE(format);
    const QString html = Build(format, keys);
    EXPECT_FALSE(html.contains(QLatin1String("<script>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("<b>tail")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;script&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("&amp;")));
    // The line break of the text stays a line break.
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("Co<br/?>line"),
                                                 QRegularExpression::CaseInsensitiveOption)))
        << html.toStdString();
  }
  const QString titled =
      Build("HTML", S(kTwoRows) + QStringLiteral("-TAG TITLE = \"A</TITLE><script>x\""));
  EXPECT_TRUE(titled.contains(QLatin1String("<TITLE>A&lt;/TITLE&gt;&lt;script&gt;x</TITLE>")))
      << titled.toStdString();
}

// A spreadsheet page header written into the style block stays inside its quoted value.
TEST_F(WrittenKeys, ASheetPageHeaderStaysInItsStyleValue) {
  const QString xls = Build(
      "HEXCEL", S(kTwoRows) + QStringLiteral("-PAGE HEADER \"&P #034a</style><script>x\""));
  EXPECT_EQ(xls.count(QLatin1String("</style>")), 1) << xls.toStdString();
  EXPECT_FALSE(xls.contains(QLatin1String("<script>")));
  EXPECT_TRUE(xls.contains(QLatin1String("mso-header-data:\"&P \\22 a\\3C /style\\3E ")))
      << xls.toStdString();
}

// A sheet without page setup still defines the table style and page layout its table and
// master page name, and carries no empty header or footer for a reader to fill.
TEST_F(WrittenKeys, AFlatOdsSheetDefinesWhatItRefersTo) {
  const QString ods = Build("FLATODS", S(kTwoRows));
  static const QRegularExpression used(QStringLiteral(
      "(?:table:style-name|style:page-layout-name|style:master-page-name)=\"((?:ta|pm|mp)\\d+)\""));
  QStringList names;
  for (auto it = used.globalMatch(ods); it.hasNext();) names << it.next().captured(1);
  ASSERT_TRUE(names.contains(QLatin1String("ta1"))) << ods.toStdString();
  ASSERT_TRUE(names.contains(QLatin1String("pm1")));
  for (const QString& name : names)
    EXPECT_TRUE(ods.contains(QLatin1String("style:name=\"") + name + QLatin1Char('"')))
        << name.toStdString();
  EXPECT_FALSE(ods.contains(QLatin1String("<style:header></style:header>")));
  EXPECT_FALSE(ods.contains(QLatin1String("<style:footer></style:footer>")));
}

// COPY repeats a group's block as it was written: a copy after a text outside the table opens
// a table of its own, and no copy opens a table inside an open one or writes rows outside one.
TEST_F(WrittenKeys, CopiesRepeatTheirTablesWithoutNestingThem) {
  const QString keys =
      S("-REPQ \"\" FIELDS \"A, G\" VALS \"a1,g1\" VALS \"a2,g2\" "
        "-COPY 1 DOWN 3 TEXTBETWEEN \"between\" -GROUPBY G HEAD TEXTS \"grp [*G]\" \"\"");
  const struct {
    const char* format;
    const char* open;
    const char* close;
  } cases[] = {{"HTML", "<table", "</table>"},
               {"HEXCEL", "<table", "</table>"},
               {"RTF", "\\intbl", "\\pard"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const QString out = Build(c.format, keys);
    // "(" and ")" for each table start and end, "r" for each data row: no row outside a table.
    const QRegularExpression marks(QRegularExpression::escape(QLatin1String(c.open)) +
                                   QLatin1Char('|') +
                                   QRegularExpression::escape(QLatin1String(c.close)) +
                                   QStringLiteral("|\\ba[12]\\b"));
    QString order;
    for (auto it = marks.globalMatch(out); it.hasNext();) {
      const QString m = it.next().captured(0);
      order += m == QLatin1String(c.close) ? QLatin1Char(')')
               : m == QLatin1String(c.open) ? QLatin1Char('(')
                                            : QLatin1Char('r');
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\(r*\\))+$")).match(order).hasMatch())
        << order.toStdString() << "\n"
        << out.toStdString();
    EXPECT_EQ(out.count(QLatin1String("between")), 4);
    EXPECT_EQ(out.count(QRegularExpression(QStringLiteral("\\ba1\\b"))), 3);
  }
}

}  // namespace
