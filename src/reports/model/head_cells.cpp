/*
 * Builds the head cells of a multi-level head and computes their places. Add clamps each cell and
 * raises LevelCount. LayoutLevels gives grid columns and must run before CalcCrossSpans, which
 * reads StartPos, EndPos and GridColCount. CalcRowCounts turns levels into head rows, with indexes
 * of crossRows and widths matching the cells' order.
 */
#include "reports/model/head_cells.h"

#include <algorithm>
#include <set>

TCellDesc& TCellDescs::Add(TCol* col, int level, int colSpan, int rowSpan, int crossIndex,
                           int crossColIndex) {
  TCellDesc c;
  c.Col = col;
  // The level is kept non-negative and spans at least 1, and LevelCount grows to cover the deepest
  // level.
  c.Level = std::max(level, 0);
  c.ColSpan = std::max(colSpan, 1);
  c.RowSpan = std::max(rowSpan, 1);
  c.CrossIndex = crossIndex;
  c.CrossColIndex = crossColIndex;
  items_.push_back(c);
  LevelCount = std::max(LevelCount, c.Level + 1);
  // The returned reference is valid only until the next Add, since push_back may reallocate.
  return items_.back();
}

void TCellDescs::Move(int from, int to) {
  if (from < 0 || from >= Count()) return;
  // The target index is clamped, so moving cell 0 to 9 among 3 cells puts it last.
  to = std::clamp(to, 0, Count() - 1);
  const TCellDesc c = items_[size_t(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, c);
}

void TCellDescs::LayoutLevels() {
  int level = -1, pos = 0;
  for (int i = 0; i < Count(); ++i) {
    TCellDesc& c = items_[size_t(i)];
    // Reaching a deeper level restarts at position 0. Cells of the same level continue right after
    // the previous one.
    if (c.Level > level) {
      level = c.Level;
      pos = 0;
    }
    // Skip the cells of upper levels that reach down here and start where this one would.
    for (bool moved = true; moved;) {
      moved = false;
      for (int k = 0; k < i; ++k) {
        const TCellDesc& u = items_[size_t(k)];
        // The scan repeats because skipping one upper cell can land on another's start. With upper
        // cells at 0 (span 2) and at 2 (span 1) reaching down, pos goes 0, 2, 3.
        if (u.Level < c.Level && qint64(u.Level) + u.RowSpan - 1 >= c.Level &&
            u.StartPos == pos) {
          pos = u.StartPos + u.ColSpan;
          moved = true;
        }
      }
    }
    c.StartPos = pos;
    pos += c.ColSpan;
    c.EndPos = pos - 1;
  }
  // Distinct starts and ends become the grid boundaries. Spans 0..3, 0..1 and 2..3 give bounds {0,
  // 2, 4}.
  std::set<qint32> bounds;
  for (const TCellDesc& c : items_) {
    bounds.insert(c.StartPos);
    bounds.insert(c.EndPos + 1);
  }
  const std::vector<qint32> b(bounds.begin(), bounds.end());
  GridColCount = 0;
  for (TCellDesc& c : items_) {
    // Continuing that example, span 0..3 maps to grid columns 0..1, span 2..3 maps to 1..1, and
    // GridColCount becomes 2.
    c.StartPos = qint32(std::lower_bound(b.begin(), b.end(), c.StartPos) - b.begin());
    // The interval that holds EndPos: the last boundary not above it.
    c.EndPos = qint32(std::upper_bound(b.begin(), b.end(), c.EndPos) - b.begin()) - 1;
    c.EndPos = std::clamp<qint32>(c.EndPos, c.StartPos, std::max<qint32>(qint32(b.size()) - 2, 0));
    GridColCount = std::max(GridColCount, c.EndPos + 1);
  }
}

void TCellDescs::CalcRowCounts(const std::vector<qint32>& crossRows) {
  // Each level has at least one row, and a cross-tab cell raises its level to its case grid's
  // rows.
  LevelRows.assign(size_t(std::max(LevelCount, 0)), 1);
  for (int i = 0; i < Count(); ++i) {
    const TCellDesc& c = items_[size_t(i)];
    if (c.IsCross() && size_t(i) < crossRows.size() && c.Level < LevelCount)
      LevelRows[size_t(c.Level)] = std::max(LevelRows[size_t(c.Level)], crossRows[size_t(i)]);
  }
  RowCount = 0;
  for (const qint32 r : LevelRows) RowCount += r;
  for (TCellDesc& c : items_) {
    c.RowOffset = 0;
    // RowOffset sums the rows of the levels above. RowsCovered sums the rows of the levels the
    // span reaches, cut at the last level.
    for (int l = 0; l < c.Level && l < LevelCount; ++l) c.RowOffset += LevelRows[size_t(l)];
    c.RowsCovered = 0;
    const qint64 last = std::min<qint64>(qint64(c.Level) + c.RowSpan - 1, LevelCount - 1);
    for (qint64 l = c.Level; l <= last; ++l) c.RowsCovered += LevelRows[size_t(l)];
  }
}

void TCellDescs::CalcCrossSpans(const std::vector<qint32>& widths) {
  const auto width = [&](int i) {
    return size_t(i) < widths.size() ? std::max<qint32>(widths[size_t(i)], 1)
                                     : items_[size_t(i)].ColSpan;
  };
  // When every cross-tab cell needs exactly its ColSpan, no grid column widens.
  bool plain = true;
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].IsCross() && width(i) != items_[size_t(i)].ColSpan) plain = false;
  if (plain) {
    for (int i = 0; i < Count(); ++i) items_[size_t(i)].OutColCount = width(i);
    return;
  }
  // Each grid column as wide as the widest need of the cells that end on it.
  std::vector<qint32> grid(size_t(std::max(GridColCount, 0)), 1);
  // Grid columns are settled from the left, so a cell ending at p sees its earlier columns final.
  // For example, a cell over 0..1 needing 5, with grid[0] at 1, sets grid[1] to 4.
  for (int p = 0; p < GridColCount; ++p) {
    for (int i = 0; i < Count(); ++i) {
      const TCellDesc& c = items_[size_t(i)];
      if (c.EndPos != p) continue;
      qint32 before = 0;
      for (int q = c.StartPos; q < p; ++q) before += grid[size_t(q)];
      grid[size_t(p)] = std::max(grid[size_t(p)], width(i) - before);
    }
  }
  for (TCellDesc& c : items_) {
    c.OutColCount = 0;
    for (int q = c.StartPos; q <= c.EndPos && q < GridColCount; ++q) c.OutColCount += grid[size_t(q)];
  }
}
