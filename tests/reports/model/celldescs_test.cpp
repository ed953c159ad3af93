// Head cells of a head of several levels: grid positions, rows per level with cross-tab
// grids, and output columns when a cross-tab cell is wider than its grid column.
#include "reports/model/head_cells.h"

#include <gtest/gtest.h>

namespace {

struct TWant {
  int start, end;
};

void ExpectPositions(const TCellDescs& cells, std::initializer_list<TWant> want) {
  ASSERT_EQ(cells.Count(), int(want.size()));
  int i = 0;
  for (const TWant& w : want) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells.GetItem(i).StartPos, w.start);
    EXPECT_EQ(cells.GetItem(i).EndPos, w.end);
    ++i;
  }
}

}  // namespace

TEST(CellDescs, LevelsFillPastCellsReachingDown) {
  {
    // A is two levels high: C on the second level goes under B.
    TCellDescs cells;
    cells.Add(nullptr, 0, 1, 2, -1, -1);
    cells.Add(nullptr, 0, 1, 1, -1, -1);
    cells.Add(nullptr, 1, 1, 1, -1, -1);
    cells.LayoutLevels();
    ExpectPositions(cells, {{0, 0}, {1, 1}, {1, 1}});
    EXPECT_EQ(cells.GridColCount, 2);
    EXPECT_EQ(cells.LevelCount, 2);
  }
  {
    // "A(2|1),B;C,D": C and D share A's two grid columns; B reaches down to the end.
    TCellDescs cells;
    cells.Add(nullptr, 0, 2, 1, -1, -1);
    cells.Add(nullptr, 0, 1, 1000000, -1, -1);
    cells.Add(nullptr, 1, 1, 1, -1, -1);
    cells.Add(nullptr, 1, 1, 1, -1, -1);
    cells.LayoutLevels();
    ExpectPositions(cells, {{0, 1}, {2, 2}, {0, 0}, {1, 1}});
    EXPECT_EQ(cells.GridColCount, 3);
  }
  {
    // A wide cell over nothing below keeps one grid column after compaction.
    TCellDescs cells;
    cells.Add(nullptr, 0, 3, 1, -1, -1);
    cells.Add(nullptr, 0, 1, 1, -1, -1);
    cells.LayoutLevels();
    ExpectPositions(cells, {{0, 0}, {1, 1}});
  }
}

TEST(CellDescs, RowsPerLevelFollowTheCrossTabGrids) {
  TCellDescs cells;
  cells.Add(nullptr, 0, 1, 1000000, -1, -1);  // reaches the last level only
  cells.Add(nullptr, 0, 1, 1, 0, -1);         // a cross-tab with a grid of 2 rows
  cells.Add(nullptr, 1, 1, 1, -1, -1);
  cells.LayoutLevels();
  cells.CalcRowCounts({1, 2, 5});  // an ordinary cell's figure does not count
  EXPECT_EQ(cells.LevelRows, (std::vector<qint32>{2, 1}));
  EXPECT_EQ(cells.RowCount, 3);
  EXPECT_EQ(cells.GetItem(0).RowsCovered, 3);
  EXPECT_EQ(cells.GetItem(1).RowsCovered, 2);
  EXPECT_EQ(cells.GetItem(2).RowOffset, 2) << "the cell below starts two rows further down";
  EXPECT_EQ(cells.GetItem(2).StartPos, 1);
}

TEST(CellDescs, CrossTabCellsWidenTheirGridColumns) {
  // K | cross-tab of 3 cases x 2 body columns (6 output columns) | T; under the cross-tab a
  // column S: it spans what the cross-tab spans.
  TCellDescs cells;
  cells.Add(nullptr, 0, 1, 1000000, -1, -1);
  cells.Add(nullptr, 0, 1, 1, 0, -1);
  cells.Add(nullptr, 0, 1, 1000000, -1, -1);
  cells.Add(nullptr, 1, 1, 1, -1, -1);
  cells.LayoutLevels();
  cells.CalcCrossSpans({1, 6, 1, 1});
  EXPECT_EQ(cells.GetItem(0).OutColCount, 1);
  EXPECT_EQ(cells.GetItem(1).OutColCount, 6);
  EXPECT_EQ(cells.GetItem(2).OutColCount, 1);
  EXPECT_EQ(cells.GetItem(3).OutColCount, 6);
  // Widths equal to the spans change nothing.
  cells.CalcCrossSpans({1, 1, 1, 1});
  EXPECT_EQ(cells.GetItem(3).OutColCount, 1);
}
