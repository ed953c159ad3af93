// Cross-tab cases: condition signs, case search with its insertion points, grid sizes.
#include "reports/model/cross_tabs.h"

#include <gtest/gtest.h>

namespace {

Variant I(int v) { return Variant(v); }
Variant D(double v) { return Variant(v); }

// Interval and comparison signs read Value1 and Value2; hsEqual and hsNoEqual read the Values
// list.
TCrossCaseCond Cond(THorSigns sign, Variant v1 = {}, Variant v2 = {},
                    std::vector<Variant> values = {}) {
  TCrossCaseCond c;
  c.Sign = sign;
  c.Value1 = std::move(v1);
  c.Value2 = std::move(v2);
  c.Values = std::move(values);
  return c;
}

// An automatic case per value, in the given order.
void AutoCases(THors& h, std::initializer_list<int> values) {
  for (int v : values) h.Add().Conds = {Cond(hsAutoEqual, I(v))};
}

std::vector<int> CaseValues(const THors& h) {
  std::vector<int> out;
  for (int i = 0; i < h.Count(); ++i) out.push_back(h.GetItem(i).Conds.at(0).Value1.ToInt());
  return out;
}

// Places the values as the record loop does: into the case found, else a new case.
void Place(THors& h, std::initializer_list<int> values) {
  for (int v : values) {
    const THors::TSearch s = h.Search({I(v)});
    // A value already in a case is skipped; a negative NewAt means no case may be made for it, as
    // with AutoCross off.
    if (s.Found || s.NewAt < 0) continue;
    h.Insert(s.NewAt).Conds = {Cond(hsAutoEqual, I(v))};
  }
}

}  // namespace

TEST(Cross, ConditionSigns) {
  struct Row {
    TCrossCaseCond cond;
    Variant v;
    bool holds;
  };
  // In interval signs the first digit says whether Value1 itself holds and the second whether
  // Value2 does, for plain and inverted signs alike: hsInt10 takes 1 but not 10, and hsInvInt10
  // likewise takes 1 but not 10 beside the outside values. More1 and Less1 take their bound, More0
  // and Less0 do not, and hsElseAuto holds for no value on its own.
  const Row rows[] = {
      {Cond(hsInt10, I(1), I(10)), I(1), true},
      {Cond(hsInt10, I(1), I(10)), D(9.5), true},
      {Cond(hsInt10, I(1), I(10)), I(10), false},
      {Cond(hsInvInt00, I(1), I(10)), D(0.5), true},
      {Cond(hsInvInt00, I(1), I(10)), I(11), true},
      {Cond(hsInvInt00, I(1), I(10)), I(1), false},
      {Cond(hsInvInt00, I(1), I(10)), I(10), false},
      {Cond(hsInt11, I(1), I(10)), I(10), true},
      {Cond(hsInt00, I(1), I(10)), I(1), false},
      {Cond(hsInt01, I(1), I(10)), I(10), true},
      {Cond(hsInvInt11, I(1), I(10)), I(10), true},
      {Cond(hsInvInt10, I(1), I(10)), I(1), true},
      {Cond(hsInvInt10, I(1), I(10)), I(10), false},
      {Cond(hsInvInt01, I(1), I(10)), I(10), true},
      {Cond(hsEqual, {}, {}, {I(1), I(2)}), I(2), true},
      {Cond(hsEqual, {}, {}, {I(1), I(2)}), I(3), false},
      {Cond(hsNoEqual, {}, {}, {I(1), I(2)}), I(3), true},
      {Cond(hsMore1, I(5)), I(5), true},
      {Cond(hsMore0, I(5)), I(5), false},
      {Cond(hsLess1, I(5)), I(5), true},
      {Cond(hsLess0, I(5)), I(4), true},
      {Cond(hsAutoEqual, Variant(QStringLiteral("Б"))), Variant(QStringLiteral("Б")), true},
      {Cond(hsElseAuto), I(1), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
    EXPECT_EQ(r.cond.Holds(r.v), r.holds);
  }
}

TEST(Cross, SignOfPieceTriesTheTableInOrder) {
  const std::pair<const char*, int> rows[] = {
      {"=:1,2", hsEqual}, {"<>:1", hsNoEqual}, {">=:5", hsMore1}, {">:5", hsMore0},
      {"<=:5", hsLess1},  {"<:5", hsLess0},    {"[]:1,5", hsInt11}, {"[):1,5", hsInt10},
      {")[:1,5", hsInvInt01},
  };
  for (const auto& [piece, sign] : rows) {
    SCOPED_TRACE(piece);
    int len = 0;
    EXPECT_EQ(orvReps_Cross::SignOfPiece(QString::fromLatin1(piece), len), sign);
    // len is the length of the sign with its colon, so the rest starts at the first value.
    EXPECT_EQ(QString::fromLatin1(piece).mid(len).at(0).isDigit(), true);
  }
  int len = 7;
  // A piece without a sign sets len back to 0.
  orvReps_Cross::SignOfPiece(QStringLiteral("1,2"), len);
  EXPECT_EQ(len, 0);
}

TEST(Cross, ElseCaseTakesWhatNoOtherCaseTakes) {
  THors h;
  h.AutoCross = false;
  h.Add().Conds = {Cond(hsEqual, {}, {}, {I(1), I(2)})};
  h.Add().Conds = {Cond(hsMore0, I(10))};
  h.Add().Conds = {Cond(hsElse)};
  // 5 and 10 fit neither declared case, 10 because hsMore0 excludes its bound, so both fall to the
  // ELSE at index 2.
  const std::pair<int, int> rows[] = {{1, 0}, {2, 0}, {11, 1}, {5, 2}, {10, 2}};
  for (const auto& [v, index] : rows) {
    SCOPED_TRACE(v);
    const THors::TSearch s = h.Search({I(v)});
    ASSERT_NE(s.Found, nullptr);
    EXPECT_EQ(h.IndexOf(s.Found), index);
  }
}

TEST(Cross, OverlappingCasesAllTakeTheRecordUnlessFirstMatchOnly) {
  THors h;
  h.AutoCross = false;
  h.Add().Conds = {Cond(hsMore0, I(0))};
  h.Add().Conds = {Cond(hsLess0, I(10))};
  // 5 lies in both ranges, so both cases take it until FirstMatchOnly keeps only the first.
  EXPECT_EQ(h.Search({I(5)}).Taken.size(), 2u);
  h.FirstMatchOnly = true;
  EXPECT_EQ(h.Search({I(5)}).Taken.size(), 1u);
  // Declared cases only: a value outside them falls into no case.
  EXPECT_EQ(h.Search({I(-5)}).Taken.size(), 1u);
  // With AutoCross off, NewAt stays -1 and no automatic case is offered.
  EXPECT_EQ(h.Search({I(-5)}).NewAt, -1);
}

TEST(Cross, AutomaticCasesKeepTheirOrderBothWays) {
  for (const bool ordered : {true, false}) {
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << "ordered " << ordered << " ascending " << ascending);
      THors h;
      h.Ordered = ordered;
      h.Ascending = ascending;
      h.FirstMatchOnly = true;
      AutoCases(h, {3});
      // Starting from case 3, the 3 and the second 1 are found, so only 1, 2, 5 and 4 are
      // inserted, each where Ascending places it, whether Ordered is set or not.
      Place(h, {1, 2, 5, 3, 4, 1});
      const std::vector<int> up{1, 2, 3, 4, 5}, down{5, 4, 3, 2, 1};
      EXPECT_EQ(CaseValues(h), ascending ? up : down);
    }
  }
}

TEST(Cross, ElseAutoNextToCasesPlacesNewCasesAmongTheAutomaticOnes) {
  THors h;
  h.AutoCross = true;
  h.HasElseWithCases = true;
  h.ElsePos = 1;
  TCrossCaseCond declared = Cond(hsEqual, {}, {}, {I(100), I(200)});
  THor& d = h.Add();
  d.Conds = {declared};
  d.Declared = true;
  // With one declared case at 0 and ElsePos 1, the first automatic value goes to 1; later ones
  // sort among the automatic cases only: 5 before 7, 9 after it.
  const THors::TSearch first = h.Search({I(7)});
  EXPECT_EQ(first.Found, nullptr);
  EXPECT_EQ(first.NewAt, 1);  // at the ELSE position
  h.Insert(1).Conds = {Cond(hsAutoEqual, I(7))};
  EXPECT_EQ(h.Search({I(5)}).NewAt, 1);  // before the automatic 7
  EXPECT_EQ(h.Search({I(9)}).NewAt, 2);  // after it
  EXPECT_EQ(h.IndexOf(h.Search({I(200)}).Found), 0);
}

TEST(Cross, FindCaseGivesUpWhereTheValuesSortBefore) {
  THors h;
  AutoCases(h, {1, 3, 5});
  // Over sorted cases 1, 3, 5 the search returns nullptr for 2, which would sit between them, and
  // for 9 past the end.
  EXPECT_EQ(h.IndexOf(h.FindCase({I(3)})), 1);
  EXPECT_EQ(h.FindCase({I(2)}), nullptr);
  EXPECT_EQ(h.FindCase({I(9)}), nullptr);
  // Null head values (no current record) sort before every value.
  EXPECT_EQ(h.FindCase({Variant::Null()}), nullptr);
}

TEST(Cross, OrderByDecidesWhereTheSearchGoes) {
  THors h;
  h.MatchCount = 2;
  h.OrderByIdx = {1};
  h.Ordered = true;
  h.FirstMatchOnly = true;
  // Cases ordered by the second head value, whatever the first.
  h.Add().Conds = {Cond(hsAutoEqual, I(9)), Cond(hsAutoEqual, I(1))};
  h.Add().Conds = {Cond(hsAutoEqual, I(1)), Cond(hsAutoEqual, I(5))};
  // OrderByIdx 1 orders by the second value: the cases hold 1 and 5, so 3 goes between them at 1
  // and 8 goes after at 2, while the first values 9, 1 and 0 play no part.
  EXPECT_EQ(h.Search({I(0), I(3)}).NewAt, 1);
  EXPECT_EQ(h.Search({I(0), I(8)}).NewAt, 2);
}

TEST(Cross, GridSizes) {
  struct Row {
    int minCols, maxCols, minRows, maxRows, n, cols, rows;
  };
  // Worked: 7 cells in 3 fixed columns take ceil(7 / 3) = 3 rows; 5 in 2 fixed rows take 3
  // columns; 9 under both maxima of 2 gives 2 x 2, four places for nine; 0 cells still give 1 x 1.
  const Row rows[] = {
      {3, 3, -1, -1, 7, 3, 3},    // FIXCOLSCOUNT 3
      {-1, 3, -1, -1, 5, 1, 5},   // MAXCOLSCOUNT 3: rows grow until a divisor fits
      {-1, -1, 2, 2, 5, 3, 2},    // FIXROWSCOUNT 2
      {-1, -1, -1, -1, 4, 4, 1},  // no limit: one row
      {-1, 2, -1, 2, 9, 2, 2},    // rows would pass MAXROWSCOUNT: both clamped
      {-1, -1, -1, -1, 0, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.minCols << " " << r.maxCols << " " << r.minRows << " "
                                    << r.maxRows << " n=" << r.n);
    THors h;
    h.MinCols = r.minCols;
    h.MaxCols = r.maxCols;
    h.MinRows = r.minRows;
    h.MaxRows = r.maxRows;
    int cols = 0, rowsOut = 0;
    h.GetGridSize(r.n, cols, rowsOut);
    EXPECT_EQ(cols, r.cols);
    EXPECT_EQ(rowsOut, r.rows);
  }
}

TEST(Cross, FinishKeys) {
  THors autoOnly;
  autoOnly.AutoCross = false;
  // A case list holding only an ElseAuto case switches AutoCross on and is dropped.
  autoOnly.CaseDefs.push_back({{{hsElseAuto, {}, {}}}, {}});
  autoOnly.FinishKeys();
  EXPECT_TRUE(autoOnly.AutoCross);
  EXPECT_TRUE(autoOnly.CaseDefs.empty());
  EXPECT_TRUE(autoOnly.SingleRow);
  EXPECT_FALSE(autoOnly.FillEmpty);  // no limit: nothing to fill

  THors grid;
  // Fixed columns make a grid of several rows whose empty places are filled; MaxRows 1 keeps one
  // row and still fills it.
  grid.MinCols = grid.MaxCols = 3;
  grid.FinishKeys();
  EXPECT_FALSE(grid.SingleRow);
  EXPECT_TRUE(grid.FillEmpty);

  THors rows;
  rows.MaxRows = 1;
  rows.FinishKeys();
  EXPECT_TRUE(rows.SingleRow);
  EXPECT_TRUE(rows.FillEmpty);
}
