// Joined cells written end to end: column unions over the heads (by name, number, special
// field), row spans over repeating values across group changes, new tables and horizontal
// pages.
#include "platform/rtl/codepage.h"
#include "run_fixture.h"

#include <QtCore/QRegularExpression>

namespace {

class SpanReport : public ReportFileTest {};

// Regions and towns sorted, a town repeating over several rows.
const char* const kTowns =
    "-REPQ \"\" FIELDS \"REGION, TOWN, SHOP, SUM i\" "
    "VALS \"Север,Архангельск,Лавка,10\" VALS \"Север,Архангельск,Рынок,20\" "
    "VALS \"Север,Архангельск,Склад,30\" VALS \"Север,Мурманск,Порт,5\" "
    "VALS \"Юг,Сочи,Пляж,7\" VALS \"Юг,Сочи,Набережная,8\" VALS \"Юг,Ялта,Мыс,9\" "
    "-WIDTH REGION 8 -WIDTH TOWN 12 -WIDTH SHOP 11 -WIDTH SUM 4 ";

const struct {
  const char* format;
  const char* ext;
} kSpanFormats[] = {{"HTML", ".htm"}, {"HEXCEL", ".xls"}, {"TEXT", ".txt"}};

int Count(const QString& text, const QString& what) { return int(text.count(what)); }

}  // namespace

TEST_F(SpanReport, SpansAndUnionsMatchTheirGoldenFiles) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"rowspan", "-HEAD -ROWSPAN \"REGION,TOWN\" Span"},
      {"rowspan_hide", "-ROWSPAN REGION HideTextAndBorders -ROWSPAN TOWN HideText HIDDENTEXT \"то же\""},
      {"colspan", "-HEAD -COLSPAN \"Num:2,Num:4\" \"Место и сумма\" -COLSPAN \"TOWN,SHOP\" \"Где\" BGCOLOR Yellow"},
      // The union's own cell: two head levels under it, its underline, wrapped, right and
      // low, in its own colour, font, size and style, rotated back to level, its border.
      {"colspan_subkeys",
       "-HEAD -COLSPAN \"TOWN,SUM\" \"Где и сколько продано\" SUBROWS 2 SEP \"==\" WRAP RIGHT "
       "BOTTOM COLOR Red FONT Arial SIZE 12 STYLE BI ROTATE 0 BORDER 2 BOTTOM "
       "BORDERCOLOR Blue BOTTOM BORDERSTYLE Dot BOTTOM"},
      // A repeated town in a region shows its hidden text, worked out for the row, in its own
      // style; the region spans its group, EQUAL 1 sparing it the test of its values.
      {"rowspan_subkeys",
       "-HEAD -GROUPBY REGION -ROWSPAN TOWN HideText HIDDENTEXT \"то же ([*A.SHOP])\" "
       "CHANGETEXT On ALIGN Right WRAP Cut COLOR Gray BGCOLOR Silver FONT Arial SIZE 8 "
       "STYLE I ROTATE 0 -ROWSPAN REGION Span EQUAL 1"},
      // A page break after every town, the region spanning across it; two columns a
      // horizontal page, the region repeated on each with its spans.
      {"rowspan_pages",
       "-HEAD -GROUPBY REGION -GROUPBY TOWN BREAK AfterAll Page -ROWSPAN \"REGION,TOWN\" Span "
       "-PAGE THROUGH A.REGION -CONSTRAINT MAXCOLS 2 WRAP"},
  };
  for (const auto& c : cases)
    for (const auto& f : kSpanFormats) {
      const QString name = QString::fromLatin1(c.name) + QString::fromLatin1(f.ext);
      SCOPED_TRACE(name.toStdString());
      const QByteArray got = BuildWellFormed(QString::fromLatin1(f.format),
                                             QString::fromUtf8(kTowns) + QString::fromUtf8(c.keys), name);
      ASSERT_FALSE(got.isEmpty());
      ExpectGolden(name, got);
    }
}

TEST_F(SpanReport, SpanCellsCoverTheirRows) {
  const QString html = FromAnsi(BuildWellFormed(
      QStringLiteral("HTML"), QString::fromUtf8(kTowns) + QStringLiteral("-ROWSPAN \"REGION,TOWN\" Span")));
  EXPECT_EQ(Count(html, QStringLiteral("RowSpan=4>Север")), 1) << html.toStdString();
  EXPECT_EQ(Count(html, QStringLiteral("RowSpan=3>Архангельск")), 1);
  EXPECT_EQ(Count(html, QStringLiteral(">Архангельск")), 1);
  EXPECT_EQ(Count(html, QStringLiteral("RowSpan=2>Сочи")), 1);
  EXPECT_EQ(Count(html, QStringLiteral("RowSpan=3>Юг")), 1);
}

// A group change ends the spans under it (the deepest level by default, TERMINATE names
// another) even when the value repeats; without groups the value alone decides; INCLUDE Null
// lets empty values join the span above them.
TEST_F(SpanReport, GroupChangesAndNulls) {
  const QString data = QStringLiteral(
      "-REPQ \"\" FIELDS \"G i, K, V i\" VALS \"1,a,5\" VALS \"1,a,\" VALS \"2,a,\" VALS \"2,b,7\" ");
  const auto html = [&](const QString& keys) {
    return FromAnsi(BuildWellFormed(QStringLiteral("HTML"), data + keys));
  };
  const QString ungrouped = html(QStringLiteral("-ROWSPAN K Span"));
  EXPECT_EQ(Count(ungrouped, QStringLiteral("RowSpan=3>a")), 1) << ungrouped.toStdString();
  const QString grouped = html(QStringLiteral("-GROUPBY G -ROWSPAN K Span"));
  EXPECT_EQ(Count(grouped, QStringLiteral("RowSpan=2>a")), 1) << grouped.toStdString();
  EXPECT_EQ(Count(grouped, QStringLiteral("RowSpan=3")), 0);
  EXPECT_EQ(grouped, html(QStringLiteral("-GROUPBY G -ROWSPAN K Span TERMINATE 1")));
  EXPECT_EQ(grouped, html(QStringLiteral("-GROUPBY G -ROWSPAN K Span TERMINATE Last")));
  const QString nulls = html(QStringLiteral("-ROWSPAN V Span INCLUDE Null"));
  EXPECT_TRUE(nulls.contains(QStringLiteral("RowSpan=3>5"))) << nulls.toStdString();
  const QString apart = html(QStringLiteral("-ROWSPAN V Span"));
  EXPECT_FALSE(apart.contains(QStringLiteral("RowSpan=3")));
}

// Every table of NEWHEADBY writes its spans whole.
TEST_F(SpanReport, NewTablesEndTheSpans) {
  const QString tables = FromAnsi(BuildWellFormed(
      QStringLiteral("HTML"),
      QString::fromUtf8(kTowns) + QStringLiteral("-GROUPBY REGION -NEWHEADBY REGION -ROWSPAN TOWN Span")));
  EXPECT_EQ(Count(tables, QStringLiteral("<table")), 2) << tables.toStdString();
  EXPECT_EQ(Count(tables, QStringLiteral("RowSpan=3>Архангельск")), 1);
  EXPECT_EQ(Count(tables, QStringLiteral("RowSpan=2>Сочи")), 1);
  // A value repeating across the tables starts afresh in each, whatever TERMINATE says.
  for (const char* terminate : {"", " TERMINATE 0"}) {
    const QString html = FromAnsi(BuildWellFormed(
        QStringLiteral("HTML"),
        QStringLiteral("-REPQ \"\" FIELDS \"G i, V\" VALS \"1,a\" VALS \"1,a\" VALS \"2,a\" VALS \"2,a\" "
                       "-GROUPBY G -NEWHEADBY G -ROWSPAN V Span") + QString::fromLatin1(terminate)));
    EXPECT_EQ(Count(html, QStringLiteral("RowSpan=2>a")), 2) << terminate << html.toStdString();
  }
}

// A span cannot reach into another sheet: each sheet starts its spans afresh, and the rows
// under a span keep their place in the sheet even where all their cells are covered.
TEST_F(SpanReport, SpansEndAtANewSheet) {
  const QString keys = QString::fromUtf8(kTowns) +
                       QStringLiteral("-GROUPBY REGION -GROUPBY TOWN BREAK AfterAll Sheet "
                                      "-ROWSPAN \"REGION,TOWN\" Span ");
  const QString ods = QString::fromUtf8(BuildReport(QStringLiteral("FLATODS"), keys, QStringLiteral("s.fods")));
  EXPECT_EQ(testsupport::XmllintComplaints(last, false), QString());
  EXPECT_EQ(Count(ods, QStringLiteral("<table:table ")), 4) << ods.toStdString();
  // Each sheet's first row shows its region.
  EXPECT_EQ(Count(ods, QStringLiteral("<text:p>Север</text:p>")), 2) << ods.toStdString();
  EXPECT_EQ(Count(ods, QStringLiteral("<text:p>Юг</text:p>")), 2);
  EXPECT_TRUE(ods.contains(QStringLiteral("number-rows-spanned=\"3\"><text:p>Север")));
  // Horizontal pages of two columns: the second row under both spans is all covered.
  const QString pages = QString::fromUtf8(BuildReport(
      QStringLiteral("FLATODS"),
      QString::fromUtf8(kTowns) + QStringLiteral("-ROWSPAN \"REGION,TOWN\" Span -PAGE THROUGH A.REGION "
                                                 "-CONSTRAINT MAXCOLS 2 WRAP"),
      QStringLiteral("p.fods")));
  EXPECT_EQ(testsupport::XmllintComplaints(last, false), QString());
  EXPECT_EQ(Count(pages, QStringLiteral("<table:table-row table:style-name=\"RD\"><table:covered-table-cell "
                                        "table:number-columns-repeated=\"2\"/></table:table-row>")),
            3)
      << pages.toStdString();
}

// A row that a mark hides is still a row of the table (hidden in spreadsheets, shown where
// the output cannot hide rows): the spans cover it and the cells below keep their columns.
TEST_F(SpanReport, SpansCoverHiddenRows) {
  const QString keys = QString::fromUtf8(kTowns) + QStringLiteral(
      "-ROWSPAN \"REGION,TOWN\" Span -MARK \"ColVal('SUM')\" CASE 20 * ROW Hide ");
  const QString html = FromAnsi(BuildWellFormed(QStringLiteral("HTML"), keys));
  EXPECT_EQ(Count(html, QStringLiteral("RowSpan=3>Архангельск")), 1) << html.toStdString();
  EXPECT_EQ(Count(html, QStringLiteral("RowSpan=4>Север")), 1);
  const QString sheet = FromAnsi(BuildWellFormed(QStringLiteral("HEXCEL"), keys));
  EXPECT_EQ(Count(sheet, QStringLiteral("RowSpan=3>Архангельск")), 1) << sheet.toStdString();
  EXPECT_EQ(Count(sheet, QStringLiteral("<tr style='display:none;'>")), 1);
}

TEST_F(SpanReport, UnionsByNameNumberAndSpecialField) {
  const auto head = [this](const QString& keys) {
    return FromAnsi(
        BuildWellFormed(QStringLiteral("HTML"), QString::fromUtf8(kTowns) + QStringLiteral("-HEAD ") + keys));
  };
  const QString byName = head(QStringLiteral("-COLSPAN \"TOWN,SHOP\" Где"));
  EXPECT_TRUE(byName.contains(QStringLiteral("ColSpan=2>Где"))) << byName.toStdString();
  // The same union by numbers, and with its references in another spelling.
  EXPECT_EQ(byName, head(QStringLiteral("-COLSPAN \"Num:2,Num:3\" Где")));
  EXPECT_EQ(byName, head(QStringLiteral("-COLSPAN \"a.town, A.SHOP\" Где")));
  const QString single = head(QStringLiteral("-COLSPAN SUM Итого"));
  EXPECT_TRUE(single.contains(QStringLiteral(">Итого"))) << single.toStdString();
  EXPECT_FALSE(single.contains(QStringLiteral("ColSpan=")));
  // Case columns of a cross-tab by a special field: the first to the last month.
  const QString cross = FromAnsi(BuildWellFormed(
      QStringLiteral("HTML"),
      QStringLiteral("-REPQ \"\" FIELDS \"K, M i, S i\" VALS \"a,1,1\" VALS \"a,2,2\" VALS \"b,3,3\" "
                     "-HEAD -KEYFIELDS K -CROSS A.M A.S -COLSPAN \"1~A.S,L~A.S\" Месяцы")));
  EXPECT_TRUE(cross.contains(QStringLiteral("ColSpan=3>Месяцы"))) << cross.toStdString();
}

// Months as cross-tab cases, two body fields each.
const char* const kMonths =
    "-REPQ \"\" FIELDS \"K, M i, Q i, S i\" VALS \"a,1,1,10\" VALS \"a,2,2,20\" "
    "VALS \"b,1,3,30\" VALS \"b,3,4,40\" -KEYFIELDS K -WIDTH Q 4 -WIDTH S 5 -HEAD ";

// A union whose references both name body fields of the cross-tab is repeated over every
// case with the case's own head value; one by special fields spans all the cases.
TEST_F(SpanReport, UnionsOverCrossTabCases) {
  const QString unions =
      QStringLiteral("-COLSPAN \"1~A.Q,L~A.S\" \"Все месяцы\" -COLSPAN \"Q,S\" \"Месяц [*A.M]\"");
  const auto build = [&](const char* format, const QString& cross, const QString& keys,
                         const QString& name = {}) {
    return BuildWellFormed(QString::fromLatin1(format),
                           QString::fromUtf8(kMonths) + cross + QLatin1Char(' ') + keys, name);
  };
  const QString automatic = QStringLiteral("-CROSS A.M \"A.Q,A.S\"");
  for (const auto& f : kSpanFormats) {
    const QString name = QStringLiteral("colspan_cross") + QString::fromLatin1(f.ext);
    SCOPED_TRACE(name.toStdString());
    const QByteArray got = build(f.format, automatic, unions, name);
    ASSERT_FALSE(got.isEmpty());
    ExpectGolden(name, got);
    // The references in the other order and another spelling join the same columns.
    EXPECT_EQ(got, build(f.format, automatic,
                         QStringLiteral("-COLSPAN \"1~A.Q,L~A.S\" \"Все месяцы\" "
                                        "-COLSPAN \"a.s, A.Q\" \"Месяц [*A.M]\"")));
  }
  // Declared cases are joined case by case too.
  const QString declared = FromAnsi(build(
      "HTML",
      QStringLiteral("-CROSS A.M \"A.Q,A.S\" CASE \"=:1\" \"q,s\" CASE \"[]:2,3\" \"q,s\""), unions));
  EXPECT_EQ(Count(declared, QStringLiteral("ColSpan=4>Все&nbsp;месяцы")), 1) << declared.toStdString();
  EXPECT_EQ(Count(declared, QStringLiteral("ColSpan=2>Месяц&nbsp;1")), 1);
  EXPECT_EQ(Count(declared, QStringLiteral("ColSpan=2>Месяц&nbsp;2")), 1);
}

// In a grid of cases each case's union stands above that case's own heads, on the case's row
// of the grid; a union over all the cases stays on top.
TEST_F(SpanReport, UnionsOverAGridOfCasesStandOnTheirCasesRow) {
  const QString keys = QString::fromUtf8(kMonths) +
                       QStringLiteral("-CROSS A.M \"A.Q,A.S\" FIXROWSCOUNT 2 "
                                      "-COLSPAN \"1~A.Q,L~A.S\" Все -COLSPAN \"Q,S\" \"Месяц [*A.M]\"");
  QStringList head;
  for (const QString& line : FromAnsi(BuildReport(QStringLiteral("TEXT"), keys)).split("\r\n"))
    if (!line.trimmed().startsWith(QLatin1Char('-'))) head << line.simplified();
  EXPECT_EQ(head.mid(0, 5),
            (QStringList{"K Все", "Месяц 1 Месяц 2", "1 1 2 2", "Месяц 3", "3 3"}));
  // The table rows of the head, their cells' texts.
  for (const char* format : {"HTML", "HEXCEL"}) {
    const QString html = FromAnsi(BuildWellFormed(QString::fromLatin1(format), keys));
    QStringList rows;
    for (const QString& tr : html.split(QStringLiteral("<tr")).mid(1, 5)) {
      QString cells = tr.section(QLatin1Char('>'), 1);
      cells.replace(QRegularExpression(QStringLiteral("<td[^>]*>")), QStringLiteral("|"));
      cells.remove(QRegularExpression(QStringLiteral("<[^>]*>|\\s")));
      rows << cells.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    }
    EXPECT_EQ(rows, (QStringList{"|K|Все", "|Месяц 1|Месяц 2", "|1|1|2|2", "|Месяц 3|", "|3|3||"}))
        << format << html.toStdString();
  }
}

// HTML draws each shared line once: a union's bottom line becomes the top line of the heads
// below it (or of the next union there), heads outside it keep their own.
TEST_F(SpanReport, HtmlUnionBottomLinesMoveDown) {
  const QString html = FromAnsi(BuildWellFormed(
      QStringLiteral("HTML"),
      QString::fromUtf8(kTowns) + QStringLiteral("-HEAD -COLSPAN \"TOWN,SUM\" Всё "
                                                 "-COLSPAN \"TOWN,SHOP\" Где BORDER 3 BOTTOM")));
  const auto css = [&html](const QString& text) {
    const QRegularExpression cell(QStringLiteral("<td class=(\\w+)[^>]*>") + text + QStringLiteral("(?=<|\r)"));
    const QString cls = cell.match(html).captured(1);
    return QRegularExpression(QLatin1Char('.') + cls + QStringLiteral("\\{([^}]*)\\}")).match(html).captured(1);
  };
  const auto side = [](const QString& rule, const char* name) {
    return QRegularExpression(QStringLiteral("border-%1:([^;]*)").arg(QLatin1String(name))).match(rule).captured(1);
  };
  EXPECT_EQ(side(css(QStringLiteral("Где")), "bottom"), QStringLiteral("none")) << html.toStdString();
  EXPECT_EQ(side(css(QStringLiteral("TOWN")), "top"), QStringLiteral("solid Black 3PT"));
  EXPECT_EQ(side(css(QStringLiteral("SHOP")), "top"), QStringLiteral("solid Black 3PT"));
  EXPECT_EQ(side(css(QStringLiteral("SUM")), "top"), QStringLiteral("solid Black 0.5PT"));
  EXPECT_EQ(side(css(QStringLiteral("Всё")), "top"), QStringLiteral("solid Black 0.5PT"));
}

TEST_F(SpanReport, BadUnionsStopWithTheirLine) {
  for (const char* keys : {"-COLSPAN \"Num:2,Num:9\" X", "-COLSPAN \"SUM,TOWN\" X"}) {
    SCOPED_TRACE(keys);
    const QString out = dir.filePath(QStringLiteral("bad.htm"));
    EXPECT_FALSE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" %2\n%3\n-REPBUILD")
                         .arg(out, QString::fromUtf8(kTowns), QString::fromUtf8(keys))));
    EXPECT_TRUE(messages.join('|').contains(QStringLiteral("Неправильно задан ключ -ColSpan")))
        << messages.join('|').toStdString();
    EXPECT_TRUE(messages.join('|').contains(QStringLiteral("(строка 2)")));
    EXPECT_FALSE(QFile::exists(out));
  }
}
