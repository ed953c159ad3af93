#pragma once
// Head cells of a head of several levels (COLORDER with ";"): each cell names a column or a
// cross-tab, the level it starts on and the grid columns and levels it spans. The layout puts
// the cells on a grid of columns; a cross-tab cell may need several rows (its case grid) and
// many output columns (its cases), and the cells above and below it line up with it.
#include <QtCore/QtGlobal>

#include <vector>

class TCol;

struct TCellDesc {
  TCol* Col = nullptr;  // none for a cross-tab cell
  qint32 CrossColIndex = -1, CrossIndex = -1;
  qint32 Level = 0, ColSpan = 1, RowSpan = 1;
  // Computed: first and last grid column, first head row, head rows and output columns.
  qint32 StartPos = 0, EndPos = 0, RowOffset = 0, RowsCovered = 1, OutColCount = 1;
  bool IsCross() const { return CrossIndex >= 0; }
};

class TCellDescs {
 public:
  qint32 LevelCount = 0, RowCount = 0, GridColCount = 0;
  // Head rows of each level once CalcRowCounts ran.
  std::vector<qint32> LevelRows;

  TCellDesc& Add(TCol* col, int level, int colSpan, int rowSpan, int crossIndex,
                 int crossColIndex);
  // Moves the cell at from to index to (cells added for columns COLORDER did not name go to
  // the place of its "*").
  void Move(int from, int to);
  int Count() const { return static_cast<int>(items_.size()); }
  TCellDesc& GetItem(int i) { return items_.at(size_t(i)); }
  const TCellDesc& GetItem(int i) const { return items_.at(size_t(i)); }

  // StartPos, EndPos and GridColCount: each level fills from the left, past the cells of
  // upper levels that reach down into it; then the positions are compacted.
  void LayoutLevels();
  // rows[i]: for a cross-tab cell the rows of its case grid (ignored for other cells). A
  // level is as high as its highest cross-tab cell.
  void CalcRowCounts(const std::vector<qint32>& crossRows);
  // widths[i]: the output columns cell i covers on its own (a cross-tab cell its cases);
  // OutColCount follows, widening grid columns so that cells above and below line up.
  void CalcCrossSpans(const std::vector<qint32>& widths);

 private:
  std::vector<TCellDesc> items_;
};
