// The run's row and column services: value texts, totals, row visibility and counters, empty
// rows around a kept row state, row-height rules; and reports written end to end with them.
#include "reports/run/run.h"
#include "run_fixture.h"

#include <QtCore/QFile>

#include <limits>

namespace {

class RowServices : public ::testing::Test {
 protected:
  // p binds to rf's current part, which works only because rf is declared before p; HTML output
  // makes value texts escaped unless a case switches the type.
  RowServices() : rf(TRepsRunOptions{true}), p(*rf.CurPart) { rf.SetRepType(rtHTML); }
  // Value types 3 and 6 are flagged numeric; distinct Null, True and False texts let the cases
  // tell those values apart in output.
  TCol& AddCol(int valueType) {
    TCol& c = p.Cols.Add();
    c.ValueType = valueType;
    c.IsNumeric = valueType == 3 || valueType == 6;
    c.NullText = QStringLiteral("Null");
    c.TrueText = QStringLiteral("True");
    c.FalseText = QStringLiteral("False");
    return c;
  }
  QString Text(TCol& c, Variant v, int level = -1, const QString& format = {}) {
    // Column index 0, width 0 and escaping on; level -1 asks for a body cell, while a level of 0
    // or more asks for that level's total.
    return rf.ColValueToText(c, 0, v, level, 0, true, format);
  }
  TRF rf;
  TReportPart& p;
};

}  // namespace

TEST_F(RowServices, ValueTextsByType) {
  TCol& s = AddCol(1);
  TCol& i = AddCol(3);
  TCol& f = AddCol(6);
  TCol& d = AddCol(11);
  TCol& b = AddCol(5);
  struct {
    TCol* col;
    Variant value;
    QString format, want;
  } cases[] = {
      {&s, Variant::Null(), {}, "Null"},
      {&s, Variant(QStringLiteral("<b>&")), {}, "&lt;b&gt;&amp;"},
      {&i, Variant(qint64(5000000000)), {}, "5000000000"},
      {&i, Variant(qint64(-7)), {}, "-7"},
      {&f, Variant(0.1), {}, "0.1"},
      {&f, Variant(0.1), "0.00", "0.10"},
      {&f, Variant(123456789.25), {}, "123456789.25"},
      {&d, Variant(45000.5), "dd.mm.yyyy hh:nn", "15.03.2023 12:00"},
      {&b, Variant(true), {}, "True"},
      {&b, Variant(false), {}, "False"},
      {&b, Variant::Null(), {}, "Null"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.want.toStdString());
    // Integers beyond 32 bits print whole, floats print in shortest form unless a format names
    // decimals, and a date's fraction of .5 prints as 12:00.
    EXPECT_EQ(Text(*k.col, k.value, -1, k.format), k.want);
  }
  // A date without a pattern prints the date only.
  EXPECT_FALSE(Text(d, Variant(45000.5)).contains(':'));
  // The column's own pattern applies when the call names none.
  f.NumberFormat = QStringLiteral("0.000");
  // The column's NumberFormat applies because the call passes no pattern.
  EXPECT_EQ(Text(f, Variant(2.5)), "2.500");
}

// A body cell's text (set in the column's own buffer, row after row) is the value text of
// the column's value, whichever shortcut the value takes, in markup and in plain text.
TEST_F(RowServices, BodyTextsAreTheValueTexts) {
  TCol& s = AddCol(1);
  TCol& i = AddCol(3);
  TCol& f = AddCol(6);
  TCol& formatted = AddCol(6);
  formatted.NumberFormat = QStringLiteral("0.000");
  TCol& d = AddCol(11);
  TCol& b = AddCol(5);
  const struct {
    TCol* col;
    Variant value;
  } cases[] = {
      {&s, Variant(QStringLiteral("Имя <7> & Co\r\nx"))},
      {&s, Variant(QString())},
      {&s, Variant::Null()},
      {&s, Variant(2.5)},
      {&i, Variant(qint64(-5000000000))},
      {&i, Variant(7)},
      {&i, Variant(QStringLiteral("1<2"))},
      {&f, Variant(-123.45)},
      {&f, Variant(0.0)},
      {&f, Variant(1e20)},
      {&f, Variant(1.5e-7)},
      {&f, Variant(std::numeric_limits<double>::quiet_NaN())},
      {&f, Variant(3)},
      {&f, Variant(QStringLiteral("<n/a>"))},
      {&f, Variant::Null()},
      {&formatted, Variant(2.5)},
      {&d, Variant(45000.5)},
      {&b, Variant(true)},
  };
  // Each output type is checked because escaping differs between markup and plain text.
  for (const TRepType type : {rtHTML, rtText, rtFlatODS}) {
    rf.SetRepType(type);
    for (const auto& k : cases) {
      TCol& c = *k.col;
      c.Value = k.value;
      // The expected text comes from the general conversion with the column's own width, so
      // SetBodyText must give the same result for texts in numeric columns, NaN, Null and empty
      // strings alike.
      const QString want = rf.ColValueToText(c, -1, c.Value, -1, c.Width, true);
      rf.SetBodyText(c);
      EXPECT_EQ(c.Text, want) << type << " " << c.ValueType << " " << want.toStdString();
    }
  }
}

TEST_F(RowServices, NullTrueFalseAndReplacementTextsAreNeverEscaped) {
  TCol& b = AddCol(5);
  b.NullText = QStringLiteral("<i>n</i>");
  b.TrueText = QStringLiteral("<b>да</b>");
  EXPECT_EQ(Text(b, Variant::Null()), "<i>n</i>");
  EXPECT_EQ(Text(b, Variant(true)), "<b>да</b>");
  TCol& i = AddCol(3);
  i.Replacements = {{Variant(qint64(2)), QStringLiteral("<two>")}};
  // Replacement texts are matched by value and inserted unescaped; 3 has no replacement and prints
  // as a number.
  EXPECT_EQ(Text(i, Variant(qint64(2))), "<two>");
  EXPECT_EQ(Text(i, Variant(qint64(3))), "3");
  // Null is Null even where a replacement exists.
  i.Replacements.push_back({Variant::Null(), QStringLiteral("none")});
  EXPECT_EQ(Text(i, Variant::Null()), "Null");
  // A text where a number stands is escaped like any text.
  EXPECT_EQ(Text(i, Variant(QStringLiteral("1<2"))), "1&lt;2");
  // Text output escapes nothing.
  rf.SetRepType(rtText);
  TCol& s = AddCol(1);
  EXPECT_EQ(Text(s, Variant(QStringLiteral("<b>"))), "<b>");
}

TEST_F(RowServices, TotalsByKindAndLevel) {
  // A second group level gives levels 0 and 1; SizeTotals(2) makes one total per level for every
  // column.
  p.GroupBys.Add();
  p.ColKeys.TotalsWanted = true;
  TCol& sum = AddCol(6);
  sum.TotalKind = ttSum;
  TCol& visible = AddCol(6);
  visible.TotalKind = ttSumVisible;
  TCol& onceAGroup = AddCol(6);
  onceAGroup.TotalKind = ttSum;
  onceAGroup.TotalLevel = 1;
  TCol& notShown = AddCol(6);
  notShown.TotalKind = ttCalcNotShow;
  TCol& text = AddCol(1);
  text.TotalKind = ttCountNotZero;
  p.Cols.SizeTotals(2);
  // Rows: (value, first changed level, visible, text value, records).
  const struct {
    Variant v;
    int changed;
    bool visible;
    Variant t;
    int recs;
  } rows[] = {{Variant(10.0), 0, true, Variant(QStringLiteral("a")), 1},
              {Variant(10.0), -1, false, Variant(QStringLiteral("0")), 1},
              {Variant(0.0), -1, true, Variant::Null(), 1},
              {Variant::Null(), 1, true, Variant::Null(), 0}};
  for (const auto& r : rows) {
    p.RowState.FirstChangedLevel = r.changed;
    p.RowState.RowExists = true;
    p.RowState.RowVisible = r.visible;
    for (TCol* c : {&sum, &visible, &onceAGroup, &notShown}) {
      c->Value = r.v;
      c->RecCount = r.recs;
    }
    text.Value = r.t;
    text.RecCount = r.recs;
    // Trace over rows 10, 10, 0 and Null: the sum gets 20, three rows exist because the last has
    // no record, three are not Null and two are not zero. The hidden second row is left out of the
    // visible sum, and the level-1 column takes only the first row, the only existing one with a
    // changed level of 0 or 1.
    rf.AddRowToTotals();
  }
  const TTtlSum& t = sum.Totals[1];
  EXPECT_EQ(t.Sum.Value(), 20);
  EXPECT_EQ(t.ExistCount, 3);  // the Null row without a record does not exist
  EXPECT_EQ(t.NotNullCount, 3);
  EXPECT_EQ(t.NotZeroCount, 2);
  EXPECT_EQ(visible.Totals[0].Sum.Value(), 10);     // the hidden row is left out
  EXPECT_EQ(onceAGroup.Totals[0].Sum.Value(), 10);  // only rows that open a level-1 group
  EXPECT_EQ(onceAGroup.Totals[0].ExistCount, 1);
  EXPECT_EQ(text.Totals[0].NotNullCount, 2);
  EXPECT_EQ(text.Totals[0].NotZeroCount, 1);  // "0" reads as zero

  // This level-1 record count is what the level-1 average divides by below: 30 / 4 gives 7.5.
  p.GroupBys.GetItem(1).RecCount = 4;
  notShown.Value = Variant(3.5);
  EXPECT_EQ(Text(sum, sum.Value, 1), "20");
  EXPECT_EQ(Text(notShown, notShown.Value, 1), "3.5");  // the row value, not a total
  EXPECT_EQ(Text(sum, sum.Value, -1), "Null");          // a body cell
  // Part totals count the part's rows.
  TCol& avg = AddCol(6);
  avg.TotalKind = ttAverage;
  // Both totals hold a sum of 30; neither average uses their counts of 3 as its divisor.
  avg.Totals = {TTtlSum{30, 3, 3, 3}, TTtlSum{30, 3, 3, 3}};
  p.LevelRows.PartRowCount = 6;
  rf.Row.PartTotals = true;
  // With PartTotals on, the part's row count divides instead: 30 / 6 gives 5.
  EXPECT_EQ(Text(avg, avg.Value, 0), "5");
  rf.Row.PartTotals = false;
  EXPECT_EQ(Text(avg, avg.Value, 1), "7.5");
}

TEST_F(RowServices, RowVisibilityCountsEveryLevel) {
  p.GroupBys.Add();
  const struct {
    qint32 action;
    bool levelHides, mainEmpty;
    bool exists, visible;
    int all, existing, shown;
  } cases[] = {
      {rgaNewGroup, false, false, true, true, 1, 1, 1},
      {rgaDel, false, false, false, false, 1, 0, 0},
      {rgaHide, false, false, true, false, 1, 1, 0},
      {rgaNewGroup, true, false, true, false, 1, 1, 0},
      {rgaShow, true, false, true, true, 1, 1, 1},
      {rgaNewGroup, false, true, false, false, 0, 0, 0},
  };
  // A deleted row neither exists nor shows, a hidden one exists unseen, a hidden body hides
  // new-group rows unless the action is rgaShow, and empty main data makes no row, so no counter
  // moves.
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.action << ' ' << k.levelHides << ' ' << k.mainEmpty);
    rf.ResetLevelCounters(false, false);
    // Part counters are zeroed by hand so each case counts from nothing.
    p.LevelRows.PartRowCount = p.LevelRows.PartExistRowCount = p.LevelRows.PartVisibleRowCount = 0;
    p.RowState.RowAction = k.action;
    p.GroupBys.BodyHidden = k.levelHides;
    p.MainDataEmpty = k.mainEmpty;
    rf.DecideRowVisibility();
    EXPECT_EQ(p.RowState.RowExists, k.exists);
    EXPECT_EQ(p.RowState.RowVisible, k.visible);
    // The one row counts at both levels, and each level's HadVisibleRows follows whether it was
    // shown.
    for (int level = 0; level < 2; ++level) {
      EXPECT_EQ(rf.GetLevelRowCount(false, level, 0), k.all);
      EXPECT_EQ(rf.GetLevelRowCount(false, level, 1), k.existing);
      EXPECT_EQ(rf.GetLevelRowCount(false, level, 2), k.shown);
      EXPECT_EQ(p.GroupBys.GetItem(level).HadVisibleRows, k.shown > 0);
    }
    EXPECT_EQ(rf.GetLevelRowCount(true, 0, 1), k.existing);
  }
}

namespace {

// Records what each written body row saw of the columns.
class ServiceSteps : public IRepsBuildSteps {
 public:
  void WriteBodyRow(TRF& rf) override {
    QStringList row;
    for (int i = 0; i < rf.CurPart->Cols.Count(); ++i) {
      TCol& c = rf.CurPart->Cols.GetItem(i);
      // Each cell is its text, a + when HasValue is set, and its record count, so a written row
      // shows whether the kept values leaked into it.
      row << rf.ColValueToText(c, i, c.Value, -1, 0, false) + (c.HasValue ? "+" : "") +
                 QString::number(c.RecCount);
    }
    rows << row.join('|');
  }
  QStringList rows;
};

}  // namespace

TEST_F(RowServices, EmptyRowsKeepTheRowState) {
  ServiceSteps steps;
  rf.SetBuildSteps(&steps);
  p.ColKeys.TotalsWanted = true;
  TCol& c = AddCol(3);
  c.TotalKind = ttSum;
  p.Cols.SizeTotals(1);
  c.Value = Variant(qint64(7));
  c.HasValue = true;
  c.RecCount = 1;
  p.RowState.FirstChangedLevel = 0;
  p.MainDataEmpty = true;  // the empty rows are rows all the same
  // Two empty rows are written with Null values, no HasValue and no records; they count as
  // existing rows at level 0 but add to no total. Afterwards the column's value, flag, count and
  // value target, and the row state, are as they were before.
  rf.AddEmptyRows(2);
  EXPECT_EQ(steps.rows, QStringList({"Null0", "Null0"}));
  EXPECT_EQ(p.GroupBys.GetItem(0).ExistRowCount, 2);
  EXPECT_EQ(c.Totals[0].Sum.Value(), 0);  // nothing added to sums
  EXPECT_EQ(c.Totals[0].ExistCount, 0);
  EXPECT_EQ(c.Value, Variant(qint64(7)));
  EXPECT_TRUE(c.HasValue);
  EXPECT_EQ(c.RecCount, 1);
  EXPECT_EQ(c.ValueTarget, &c.Value);
  EXPECT_EQ(p.RowState.FirstChangedLevel, 0);
  EXPECT_TRUE(p.MainDataEmpty);
  // The steps object is local, so the run must drop the pointer before the object goes out of
  // scope.
  rf.SetBuildSteps(nullptr);
}

TEST_F(RowServices, RowHeightRulesWalkFromTheLast) {
  // HHead+1 and sheet row 7 are 300; Body except its first row 200; every row 100 before.
  rf.Output.RowSizeRules = {
      {{{-1, 0, false}}, nullptr, 100},
      {{{5, 1, true}, {5, 0, false}}, nullptr, 200},
      {{{1, 1, false}, {11, 7, false}}, nullptr, 300},
  };
  const struct {
    int stage, row, first;
    double want;
  } cases[] = {{5, 4, 4, 100}, {5, 5, 4, 200}, {1, 2, 2, 300},
               {1, 3, 2, 100}, {0, 7, 1, 300}, {9, 9, 9, 100}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.stage << ' ' << k.row);
    double h = 0;
    // Rules are tried from the last back, so a later rule wins. The row counts from first within
    // its area: row 4 with first 4 is Body's first row and is excluded from the 200 rule, leaving
    // the catch-all 100, while stage 0 row 7 matches the sheet-row target of the 300 rule.
    EXPECT_TRUE(rf.FindRowSizeRule(k.stage, k.row, k.first, h));
    EXPECT_EQ(h, k.want);
  }
  rf.Output.RowSizeRules.erase(rf.Output.RowSizeRules.begin());
  double h = -5;
  // Without the catch-all rule no target matches stage 9, so the search reports failure.
  EXPECT_FALSE(rf.FindRowSizeRule(9, 9, 9, h));
  rf.ClearRowSizeRules();
  // After clearing, not even the Body rule answers.
  EXPECT_FALSE(rf.FindRowSizeRule(5, 5, 4, h));
}

// ---- End to end ------------------------------------------------------------------------------

namespace {

// Group a has two rows, the second with an empty Q; group b has one row.
const char* const kServiceRows =
    "-REPQ \"\" FIELDS \"G, N, Q i\" VALS \"a,x,1\" VALS \"a,y,\" VALS \"b,z,4\" ";

class RowServicesRun : public ReportFileTest {
 protected:
  QByteArray Build(const QString& keys) {
    return BuildReport(QStringLiteral("TEXT"), QString::fromLatin1(kServiceRows) + keys,
                       QStringLiteral("r.txt"));
  }
};

}  // namespace

TEST_F(RowServicesRun, TailsSeeTheClosingGroupsValues) {
  const QByteArray out = Build("-GROUPBY G HEAD HIDE TAIL HIDE TEXTS \"\" \"end [*G] [*N]\"");
  // Heads and tails are hidden except the tail text, which is filled from the closing group's last
  // record, so "end a y" comes just before b's row.
  EXPECT_TRUE(out.contains("\r\nend a y\r\nb z")) << out.toStdString();
  EXPECT_TRUE(out.endsWith("\r\nend b z\r\n")) << out.toStdString();
}

TEST_F(RowServicesRun, NullCellsPrintTheNullText) {
  // The empty Q of row y prints the -NULL text, and the hidden heads add no lines.
  EXPECT_EQ(Build("-NULL Q \"-\" -GROUPBY G HEAD HIDE"), QByteArray("a x 1\r\na y -\r\nb z 4\r\n"));
}

TEST_F(RowServicesRun, RowHeightKeysMakeRules) {
  std::vector<std::vector<std::tuple<int, int, bool>>> targets;
  std::vector<qint32> heights;
  std::vector<double> found;
  onFinish = [&](TRF& rf) {
    for (const TRowSizeRule& r : rf.Output.RowSizeRules) {
      targets.emplace_back();
      for (const TRowSizeTarget& t : r.Targets)
        targets.back().emplace_back(t.Area, t.Number, t.Excluded);
      heights.push_back(r.Height);
    }
    double h = 0;
    // Looks up Body rows 12 and 3 after the run, with -100 marking a row that no rule answers.
    for (int row : {12, 3}) found.push_back(rf.FindRowSizeRule(5, row, 1, h) ? h : -100);
  };
  ASSERT_TRUE(
      Run("-REPFORMAT HTML -ROWHEIGHT \"-Body+1,Body,HHead\" \"\" 5 "
          "-ROWHEIGHT \"*\" \"\" \"\" "
          "-ROWHEIGHT \"Body\" \"1 > 2\" 7 "
          "-ROWHEIGHT \"Body\" \"\" 9 FOR RTF "
          "-ROWHEIGHT \"12\" \"1+1\" 3"))
      << messages.join('|').toStdString();
  using T = std::tuple<int, int, bool>;
  ASSERT_EQ(targets.size(), 4u);  // the RTF rule is not kept in an HTML run
  // A leading - marks an excluded target and a bare area name gives number 0; the listed order is
  // kept.
  EXPECT_EQ(targets[0], (std::vector<T>{{5, 2, true}, {5, 0, false}, {1, 0, false}}));
  // * becomes the catch-all area -1, and its empty height text leaves a height of -1.
  EXPECT_EQ(targets[1], (std::vector<T>{{-1, 0, false}}));
  EXPECT_EQ(targets[3], (std::vector<T>{{11, 12, false}}));
  // The rule with the false condition is still kept with height 7; the condition is weighed only
  // at lookup.
  EXPECT_EQ(heights, (std::vector<qint32>{5, -1, 7, 3}));
  // Row 12: a factor of 2; row 3: the false condition leaves it to "*".
  EXPECT_EQ(found, (std::vector<double>{6, -1}));
}
