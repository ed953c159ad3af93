// The criteria grammar: criteria per value class to the filter and display texts, byte for
// byte, levels with their markers, state conditions and the values that stop a build.
#include "controls/search_filter.h"

#include "platform/ui/dialogservice.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using namespace searchfilter;

namespace {

// The role defaults to the main level 0, and the display format defaults to empty.
TCriteriaRow Row(const char* name, const char* caption, TFieldType type, QStringList criteria,
                 int role = 0, const char* displayFormat = "") {
  TCriteriaRow r;
  r.name = QString::fromUtf8(name);
  r.caption = QString::fromUtf8(caption);
  r.fieldType = type;
  r.criteria = std::move(criteria);
  r.role = role;
  r.displayFormat = QString::fromUtf8(displayFormat);
  return r;
}

struct Case {
  const char* what;
  QVector<TCriteriaRow> rows;
  const char* filter;
  const char* display;
};

// Every case must build. The filter and display texts are compared exactly, so blanks count, such
// as the two spaces after the field name in "( NAME  like 'xy')".
void ExpectCases(const std::vector<Case>& cases, const TFilterOptions& options = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TBuiltFilter b = BuildFilter(c.rows, options);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.filter, QString::fromUtf8(c.filter));
    EXPECT_EQ(b.display, QString::fromUtf8(c.display));
  }
}

}  // namespace

// Text criteria become like, with '*' written as '%', while the display keeps '*' and joins
// alternatives with "или". An operator prefix replaces like, and '#' is written as "<>".
TEST(SearchFilter, TextCriteria) {
  ExpectCases({
      {"two alternatives, wildcard",
       {Row("NAME", "Name", ftString, {"ab*", "xy"})},
       "( NAME  like 'ab%' or  NAME  like 'xy')",
       "(Name = 'ab*' или Name = 'xy')"},
      {"empty criteria add nothing",
       {Row("NAME", "Name", ftString, {"", "xy", ""})},
       "( NAME  like 'xy')",
       "(Name = 'xy')"},
      {"range",
       {Row("NAME", "Name", ftString, {"a..m"})},
       "( NAME  >= 'a' and NAME <= 'm')",
       "(Name >= 'a' и Name <= 'm')"},
      {"list",
       {Row("NAME", "Name", ftString, {"a;b;c"})},
       "( NAME  IN ('a','b','c'))",
       "(Name из ('a','b','c'))"},
      {"operators",
       {Row("NAME", "Name", ftString, {"#a", "<=b", "<>c", "<d", ">=e", ">f", "=g"})},
       "( NAME  <> 'a' or  NAME  <= 'b' or  NAME  <> 'c' or  NAME  < 'd' or  NAME  >= 'e' or "
       " NAME  > 'f' or  NAME  = 'g')",
       "(Name <> 'a' или Name <= 'b' или Name <> 'c' или Name < 'd' или Name >= 'e' или "
       "Name > 'f' или Name = 'g')"},
      {"an operator keeps the blanks after it",
       {Row("NAME", "Name", ftString, {"  > x"})},
       "( NAME  > ' x')",
       "(Name > ' x')"},
      {"an apostrophe is doubled in the filter and shown as a double quote",
       {Row("NAME", "Name", ftString, {"O'Neil", "D'Art;d'", "a'..b'"})},
       "( NAME  like 'O''Neil' or  NAME  IN ('D''Art','d''') or  NAME  >= 'a''' and NAME <= 'b''')",
       "(Name = 'O\"Neil' или Name из ('D\"Art','d\"') или Name >= 'a\"' и Name <= 'b\"')"},
      {"null in any case, on every class",
       {Row("NAME", "Name", ftString, {"null"}), Row("QTY", "Qty", ftInteger, {"Is Null"}),
        Row("DT", "Date", ftDateTime, {"NULL"})},
       "( NAME IS NULL) and ( QTY IS NULL) and ( DT IS NULL)",
       "(Name IS NULL) и (Qty IS NULL) и (Date IS NULL)"},
      {"backslash passes the rest through",
       {Row("NAME", "Name", ftString, {"\\in (select 1)"})},
       "( NAME in (select 1))",
       "(Namein (select 1))"},
  });
}

// In the filter a number's decimal comma becomes a point and its blanks are dropped, while the
// display keeps the comma. A row whose role is above 0 comes before the main level, followed by
// its marker, "(1=1)" for role 1, even without criteria. The display lists the rows in their given
// order.
TEST(SearchFilter, NumberCriteria) {
  ExpectCases({
      {"the Part's example",
       {Row("NAME", "Name", ftString, {"ab*", "xy"}), Row("QTY", "Qty", ftFloat, {"1,5..3"})},
       "( NAME  like 'ab%' or  NAME  like 'xy') and ( QTY  >= 1.5 and QTY <= 3)",
       "(Name = 'ab*' или Name = 'xy') и (Qty >= 1,5 и Qty <= 3)"},
      {"single with comma",
       {Row("QTY", "Qty", ftFloat, {"1,5"})},
       "( QTY  = 1.5)",
       "(Qty = 1,5)"},
      {"blanks of a float are dropped",
       {Row("QTY", "Qty", ftFloat, {" 1 000 .. 2 000"})},
       "( QTY  >= 1000 and QTY <= 2000)",
       "(Qty >= 1000 и Qty <= 2000)"},
      {"integer list, operator",
       {Row("ID", "Id", ftInteger, {"1;2;3", ">=10"})},
       "( ID  IN (1,2,3) or  ID  >= 10)",
       "(Id из (1,2,3) или Id >= 10)"},
      {"level marker",
       {Row("R", "R", ftInteger, {"5"}, 1)},
       "( R  = 5) and(1=1)",
       "(R = 5)"},
      {"markers without criteria",
       {Row("A", "A", ftInteger, {}, 1), Row("B", "B", ftInteger, {}, 2)},
       "(1=1) and(2=2)",
       ""},
      {"levels then the main level; the display covers every row",
       {Row("A", "A", ftInteger, {"1"}, 0), Row("B", "B", ftInteger, {"2"}, 1)},
       "( B  = 2) and(1=1) and ( A  = 1)",
       "(A = 1) и (B = 2)"},
  });
}

// In application server mode only a single number keeps its comma in the filter. The bounds of a
// range still get points.
TEST(SearchFilter, ApplicationServerKeepsTheCommaOfASingleNumber) {
  TFilterOptions o;
  o.appServerMode = true;
  ExpectCases({{"single", {Row("QTY", "Qty", ftFloat, {"1,5"})}, "( QTY  = 1,5)", "(Qty = 1,5)"},
               {"range", {Row("QTY", "Qty", ftFloat, {"1,5..2,5"})},
                "( QTY  >= 1.5 and QTY <= 2.5)", "(Qty >= 1,5 и Qty <= 2,5)"}},
              o);
}

// The filter writes dates as yyyy-mm-dd and the display as dd.mm.yyyy. A bare time after ".."
// takes the first date's day. When the display format shows hours, a date without a time compares
// by day through the triple cast, and a date with a time compares the field itself.
TEST(SearchFilter, DateCriteria) {
  ExpectCases({
      {"single date",
       {Row("DT", "Date", ftDateTime, {" 01.02.2015 "})},
       "( DT  = '2015-02-01')",
       "(Date = '01.02.2015')"},
      {"a bare time after the range takes the first day",
       {Row("DT", "Date", ftDateTime, {"01.02.2015 10:00..12:00"})},
       "( DT  >= '2015-02-01 10:00:00' and DT <= '2015-02-01 12:00:00')",
       "(Date >= '01.02.2015 10:00' и Date <= '01.02.2015 12:00')"},
      {"period",
       {Row("DT", "Date", ftDate, {"01.01.2015..31.01.2015"})},
       "( DT  >= '2015-01-01' and DT <= '2015-01-31')",
       "(Date >= '01.01.2015' и Date <= '31.01.2015')"},
      {"list, the last value a date too",
       {Row("DT", "Date", ftDate, {"01.01.2015;02.01.2015"})},
       "( DT  IN ('2015-01-01','2015-01-02'))",
       "(Date из ('01.01.2015','02.01.2015'))"},
      {"with hours shown a date compares by day",
       {Row("DT", "Date", ftDateTime, {"01.02.2015"}, 0, "dd.mm.yyyy hh:nn")},
       "( cast(cast(cast(DT as float) as int) as datetime)  = '2015-02-01')",
       "(Date = '01.02.2015')"},
      {"with hours shown a date and time compares the field",
       {Row("DT", "Date", ftDateTime, {"01.02.2015 10:00"}, 0, "dd.mm.yyyy hh:nn")},
       "( DT  = '2015-02-01 10:00:00')",
       "(Date = '01.02.2015 10:00')"},
      {"period by day",
       {Row("DT", "Date", ftDateTime, {"01.01.2015..31.01.2015"}, 0, "dd.mm.yyyy hh:nn")},
       "( cast(cast(cast(DT as float) as int) as datetime)  >= '2015-01-01' and "
       "cast(cast(cast(DT as float) as int) as datetime) <= '2015-01-31')",
       "(Date >= '01.01.2015' и Date <= '31.01.2015')"},
      // The day cast goes to the criterion it belongs to, not to an earlier one.
      {"a time criterion then a day criterion",
       {Row("DT", "Date", ftDateTime, {"01.02.2015 10:00", "03.02.2015"}, 0, "dd.mm.yyyy hh:nn")},
       "( DT  = '2015-02-01 10:00:00' or  cast(cast(cast(DT as float) as int) as datetime)  = "
       "'2015-02-03')",
       "(Date = '01.02.2015 10:00' или Date = '03.02.2015')"},
  });
}

// In the Postgres dialect the day cast becomes a cast to date, and the pattern match becomes the
// case-ignoring ilike.
TEST(SearchFilter, PostgresWritesItsDayCastAndAPatternIgnoringCase) {
  TFilterOptions o;
  o.dialect = TSqlDialect::Postgres;
  const TBuiltFilter b = BuildFilter(
      {Row("DT", "Date", ftDateTime, {"01.01.2015..31.01.2015"}, 0, "dd.mm.yyyy hh:nn")}, o);
  EXPECT_EQ(b.filter, "( cast(DT as date)  >= '2015-01-01' and cast(DT as date) <= '2015-01-31')");
  const TBuiltFilter plain = BuildFilter({Row("NAME", "Name", ftString, {"a*"})}, o);
  EXPECT_EQ(plain.filter, "( NAME  ilike 'a%')");
}

// statesText holds one flag per tag, indexed by tag rather than by list order. Tags 0, 1 and 3 are
// checked and tag 2 is not, which gives "1101". The checked states with tags above 0 are joined by
// or.
TEST(SearchFilter, StateConditions) {
  TFilterOptions o;
  o.hasStates = true;
  o.states = {{0, "Черновик", true}, {1, "Проведён", true}, {3, "Д'Артаньян", true},
              {2, "Архив", false}};
  TBuiltFilter b = BuildFilter({Row("NAME", "Name", ftString, {"a"})}, o);
  // Tag 0 is recorded in the states text but adds no condition; an apostrophe is doubled.
  EXPECT_EQ(b.filter,
            QString::fromUtf8("( NAME  like 'a') and (STATENAME='Проведён' or "
                              "STATENAME='Д''Артаньян')"));
  EXPECT_EQ(b.display, QString::fromUtf8("(Name = 'a') и (Состояние='Проведён' или "
                                         "Состояние='Д'Артаньян')"));
  EXPECT_EQ(b.statesText, "1101");

  // With no state checked, the filter gets a condition that no state name matches, and the display
  // mirrors it. With allStates set, neither a condition nor a states text is written.
  for (TStateCheck& s : o.states) s.checked = false;
  b = BuildFilter({Row("NAME", "Name", ftString, {})}, o);
  EXPECT_EQ(b.filter, "STATENAME=''");  // nothing matches
  EXPECT_EQ(b.display, QString::fromUtf8("Состояние=''"));

  o.allStates = true;
  b = BuildFilter({Row("NAME", "Name", ftString, {})}, o);
  EXPECT_EQ(b.filter, "");
  EXPECT_EQ(b.statesText, "");
}

// Each case gives the row and criterion index of the first bad value, and how many messages the
// dialog service receives; the date cases expect none. In the last case the rows are checked in
// their given order, not by level, so row B at index 1 stops the build and C adds no second
// message.
TEST(SearchFilter, BadValuesStopTheBuildAtTheirCell) {
  struct Bad {
    const char* what;
    QVector<TCriteriaRow> rows;
    int row, criterion, messages;
  };
  const std::vector<Bad> cases = {
      {"letter in a number", {Row("QTY", "Qty", ftInteger, {"", "1a"})}, 0, 1, 1},
      {"no such day", {Row("DT", "Date", ftDate, {"31.02.2024"})}, 0, 0, 0},
      {"bad upper bound", {Row("QTY", "Qty", ftFloat, {"1..x"})}, 0, 0, 1},
      {"bad last list value", {Row("DT", "Date", ftDate, {"01.01.2015;32.01.2015"})}, 0, 0, 0},
      {"first bad value in row order, message once",
       {Row("A", "A", ftInteger, {"1"}, 1), Row("B", "B", ftInteger, {"x"}, 0),
        Row("C", "C", ftInteger, {"y"}, 1)},
       1, 0, 1},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    // The headless dialogs collect message requests, and the scope installs them for this build
    // only.
    THeadlessDialogs dialogs;
    TDialogServiceScope scope(&dialogs);
    const TBuiltFilter b = BuildFilter(c.rows, {});
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.filter, "");
    EXPECT_EQ(b.errorRow, c.row);
    EXPECT_EQ(b.errorCriterion, c.criterion);
    EXPECT_EQ(int(dialogs.Requests.size()), c.messages);
  }
}

TEST(SearchFilter, HostileTextsStayInsideTheirLiterals) {
  // Outside its literals (a doubled apostrophe stays inside) the filter is nothing but the
  // grammar's own words.
  const QRegularExpression literal(QStringLiteral("'([^']|'')*'"));
  // Every literal, doubled apostrophes included, is replaced by '', and what remains must be
  // exactly one like or one IN list on NAME. Any quote that ended its literal early would leave
  // text the skeleton rejects.
  const QRegularExpression skeleton(QStringLiteral("^\\( NAME  (like ''|IN \\(''(,'')*\\))\\)$"));
  // The texts containing ';' are split into IN lists, so both the like form and the list form are
  // covered.
  for (const char* text : {"x'; drop table docs; --", "a' or '1'='1", "/* x */'", "';--", "'"}) {
    SCOPED_TRACE(text);
    const TBuiltFilter b = BuildFilter({Row("NAME", "Name", ftString, {text})}, {});
    ASSERT_TRUE(b.ok);
    QString outside = b.filter;
    outside.replace(literal, QStringLiteral("''"));
    EXPECT_TRUE(skeleton.match(outside).hasMatch()) << b.filter.toStdString();
  }
}
