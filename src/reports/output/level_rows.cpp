/*
 * Builds, for each horizontal page, the virtual rows a writer prints. These are a body row over
 * freshly made mask columns, a title row spanning them, and for each grouping level optional head,
 * number and total rows. LayOutHead gives every column its head rows from the head cell
 * descriptions and the cross-tab case grids. PlaceHeadRowRanges and PlaceByHeadRows then pack
 * multi-row heads into mask columns, while plain heads are laid left to right. BuildPageRows runs
 * the body before the level rows, because the level rows read the HPageOffsets and mask columns
 * the body step sets.
 */
#include "reports/output/level_rows.h"

#include "reports/model/head_cells.h"
#include "reports/model/cross_tabs.h"

#include <algorithm>
#include <map>

namespace {

bool ShowsTotal(const TCol& c) { return c.TotalKind != ttNone && c.TotalKind != ttCalcNotShow; }

// A negative width counts as 0. For example, Width -1 with separators of 15 and 15 gives 30.
qint32 FullWidth(const TCol& c) { return qMax(0, c.Width) + c.LeftSepWidth + c.RightSepWidth; }

// The placed span from the head layout wins over the current mask span, and the page's extra span
// is added, with a minimum of 1. For example, 0, 2 and 3 give 5.
int Span(const TCol& c) {
  return qMax(1, (c.PlacedSpan > 0 ? c.PlacedSpan : c.CurMaskSpan) + c.PageExtraSpan);
}

int Offset(const TCol& c, int page) {
  // -1 when no offset was recorded for this page.
  return page < static_cast<int>(c.HPageOffsets.size()) ? c.HPageOffsets[page] : -1;
}

std::unique_ptr<TVirRow> NewRow(TPageRowsPart& part, THPageSlot& slot, const QString& top,
                                const QString& bottom) {
  auto row = std::make_unique<TVirRow>(part.RepType, part.Styles, slot.MaskCols.get(), top, bottom,
                                       part.MultiLine);
  // Text rows print their rules when the level gives them.
  const bool lines = part.Document().WritesLines();
  // Rules print only when the document writes lines and the separator text is not empty.
  row->PrintTopLine = lines && !top.isEmpty();
  row->PrintBottomLine = lines && !bottom.isEmpty();
  row->Out = part.Out;
  row->Ods = part.Ods;
  return row;
}

// A cell over the column's mask columns on the page, down to the last sub-row.
TVirCellSpec ColumnCell(const TPageRowsPart& part, TCol& c, int page, const QString* text,
                        const TCellProp* const* props) {
  TVirCellSpec s;
  s.FirstCol = Offset(c, page);
  s.LastCol = s.FirstCol + Span(c) - 1;
  s.FirstSubRow = c.HeadRowFirst;
  // Only kind 2 spans down to HeadRowLast; kinds 1 and 3 give their first sub-row here.
  s.LastSubRow = c.HeadRowKind == 2 ? c.HeadRowLast : c.HeadRowFirst;
  s.Kind = c.HeadRowKind;
  s.Column = &c;
  s.TextRef = text;
  s.PropsRef = props;
  s.MaxLines = c.MaxLines;
  // Separators are copied only when the document writes lines.
  if (part.Document().WritesLines()) {
    s.LeftSep = c.LeftSep;
    s.RightSep = c.RightSep;
    s.LeftSepWidth = c.LeftSepWidth;
    s.RightSepWidth = c.RightSepWidth;
  }
  return s;
}

// The indexes of the columns printed on the page in the order the writers take cells: by
// head row, then left to right.
std::vector<int> OnPage(const TCols& cols, int page) {
  std::vector<int> on;
  for (int i = 0; i < cols.Count(); ++i)
    if (cols.GetItem(i).IsOnHPage(page)) on.push_back(i);
  // A stable sort keeps column order within ties.
  std::stable_sort(on.begin(), on.end(), [&](int a, int b) {
    const TCol& x = cols.GetItem(a);
    const TCol& y = cols.GetItem(b);
    if (x.HeadRowFirst != y.HeadRowFirst) return x.HeadRowFirst < y.HeadRowFirst;
    return Offset(x, page) < Offset(y, page);
  });
  return on;
}


// A union's first and last column on the page: "NUM:" references count the columns printed
// there; nullptr when it has none on the page.
bool UnionRange(const TPageRowsPart& part, const TUnionCol& u, int page, int& first, int& last) {
  // Numbered ends are looked up among the columns on the page, otherwise the fixed columns are
  // used. The result holds the first and last indexes between them that are printed here. For
  // example, for columns 2 to 5 with 5 on another page, the range is 2 to 4. It returns false when
  // the union is invalid, an end is missing or reversed, or none of its columns is on the page.
  const TCols& cols = *part.Cols;
  first = last = -1;
  if (!u.Valid) return false;
  const TCol* a = u.FromNum >= 0 ? cols.ColOnHPage(u.FromNum, page) : u.FirstCol;
  const TCol* b = u.ToNum >= 0 ? cols.ColOnHPage(u.ToNum, page) : u.LastCol;
  if (!a || !b) return false;
  const int from = cols.IndexOf(a), to = cols.IndexOf(b);
  if (from < 0 || to < from) return false;
  for (int i = from; i <= to; ++i)
    if (cols.GetItem(i).IsOnHPage(page)) {
      if (first < 0) first = i;
      last = i;
    }
  return first >= 0;
}

// First and Last are column indexes; Rows is never below 1.
struct TPlacedUnion {
  const TUnionCol* Union;
  int First, Last;
  // The head row of its first column, and the mask columns it covers on the page.
  int Row, FirstMask, LastMask;
  int Rows() const { return qMax(1, Union->SubRows); }
};

TVirCellSpec UnionCell(const TPageRowsPart& part, TCols& cols, int page, const TPlacedUnion& u,
                       int row) {
  TCol& b = cols.GetItem(u.Last);
  // Starts from the first column's cell and is widened to the union's last mask column. It covers
  // Rows() sub-rows from the given row, belongs to no column and takes the union's text and
  // properties.
  TVirCellSpec s = ColumnCell(part, cols.GetItem(u.First), page, &u.Union->CellText, nullptr);
  s.LastCol = u.LastMask;
  s.FirstSubRow = row;
  s.LastSubRow = row + u.Rows() - 1;
  s.Kind = 2;
  s.Column = nullptr;
  s.PropsRef = &u.Union->EffPropsRef;
  if (part.Document().WritesLines()) {
    // Takes the right rule from the union's last column and the underline from the union's
    // separator.
    s.RightSep = b.RightSep;
    s.RightSepWidth = b.RightSepWidth;
    s.Underline = u.Union->Sep;
  }
  return s;
}

void AddHeadRow(TPageRowsPart& part, int page, THPageSlot& slot, const TGroupBy& g, TGrpRow& r) {
  r.HeadRow = NewRow(part, slot, g.HeadSeps[0], g.HeadSeps[1]);
  TCols& cols = *part.Cols;
  // Column unions stack above the heads, in the order they were given; a column's own head
  // starts below the unions over it.
  std::vector<TPlacedUnion> unions;
  if (part.Unions)
    orvReps_Span::ForEachPlacedUnion(*part.Unions, [&](const TUnionCol& u) {
      int first = -1, last = -1;
      if (!UnionRange(part, u, page, first, last)) return;
      const TCol& b = cols.GetItem(last);
      unions.push_back({&u, first, last, cols.GetItem(first).HeadRowFirst,
                        Offset(cols.GetItem(first), page), Offset(b, page) + Span(b) - 1});
    });
  // Without unions, columns go in OnPage order with their own head rows.
  if (unions.empty()) {
    for (const int i : OnPage(cols, page)) {
      TCol& c = cols.GetItem(i);
      r.HeadRow->AddCell(ColumnCell(part, c, page, &c.HeadText, &c.CurProps));
    }
    r.HeadRow->Prepare();
    return;
  }
  // A head of several rows (a grid of cross-tab cases, head levels) has unions on its lower
  // rows too: everything below a union that shares its mask columns moves down with it.
  const auto above = [&](const TCol& c) {
    // Adds the rows of every union on a higher head row that overlaps this column's mask columns.
    // For example, a column on row 1 over masks 3 to 4, under a two-row union on row 0 over masks
    // 2 to 5, moves down 2.
    const int first = Offset(c, page), last = first + Span(c) - 1;
    int rows = 0;
    for (const TPlacedUnion& u : unions)
      if (u.Row < c.HeadRowFirst && u.FirstMask <= last && first <= u.LastMask) rows += u.Rows();
    return rows;
  };
  std::vector<TVirCellSpec> cells;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.IsOnHPage(page)) continue;
    const int top = c.HeadRowFirst + above(c);
    int stacked = 0;
    for (const TPlacedUnion& u : unions) {
      // Only unions on the column's own head row that include it stack above its head.
      if (u.Row != c.HeadRowFirst || u.First > i || i > u.Last) continue;
      // A union's cell is added once, at its first column. Every column under it still adds its
      // rows to stacked, so all their heads start below it.
      if (u.First == i) cells.push_back(UnionCell(part, cols, page, u, top + stacked));
      stacked += u.Rows();
    }
    // Below its unions the column's head keeps the rows of its own layout.
    TVirCellSpec s = ColumnCell(part, c, page, &c.HeadText, &c.CurProps);
    // Both ends shift by the same amount, so the head keeps its own height.
    s.FirstSubRow += top + stacked - c.HeadRowFirst;
    s.LastSubRow += top + stacked - c.HeadRowFirst;
    cells.push_back(s);
  }
  // The writers take cells by row, then left to right.
  std::stable_sort(cells.begin(), cells.end(), [](const TVirCellSpec& a, const TVirCellSpec& b) {
    return a.FirstSubRow != b.FirstSubRow ? a.FirstSubRow < b.FirstSubRow
                                          : a.FirstCol < b.FirstCol;
  });
  for (const TVirCellSpec& s : cells) r.HeadRow->AddCell(s);
  r.HeadRow->Prepare();
}

void AddNumRow(TPageRowsPart& part, int page, THPageSlot& slot, const TGroupBy& g, TGrpRow& r) {
  r.NumRow = NewRow(part, slot, g.NumColsSeps[0], g.NumColsSeps[1]);
  TCols& cols = *part.Cols;
  // Numbers count the visible columns over all pages from 1, so a column has the same number on
  // whichever page it prints.
  std::vector<int> numbers(size_t(cols.Count()), 0);
  int number = 0;
  for (int i = 0; i < cols.Count(); ++i)
    if (cols.GetItem(i).Visible) numbers[size_t(i)] = ++number;
  for (const int i : OnPage(cols, page)) {
    TCol& c = cols.GetItem(i);
    r.NumTexts.push_back(QString::number(numbers[size_t(i)]));
    r.NumProps.push_back(c.HeadProps);
    r.NumPropRefs.push_back(&r.NumProps.back());
    r.NumCols.push_back(&c);
    // The cell reads its text and properties through the entries just stored in r.
    r.NumRow->AddCell(ColumnCell(part, c, page, &r.NumTexts.back(), &r.NumPropRefs.back()));
  }
  r.NumRow->Prepare();
}

void AddTotalRow(TPageRowsPart& part, int page, THPageSlot& slot, const TGroupBy& g, TGrpRow& r) {
  r.TotalRow = NewRow(part, slot, g.TailSeps[0], g.TailSeps[1]);
  TCols& cols = *part.Cols;
  // The legend range on this page: an end that lies on another page gives way to the nearest
  // column of the range printed here.
  int from = -1, to = -1, fromCol = -1, toCol = -1;
  // The legend's range from FindTitleCols is narrowed to the columns of that range printed on this
  // page.
  orvReps_LevelRows::FindTitleCols(cols, g, fromCol, toCol);
  if (fromCol >= 0 && toCol >= fromCol) {
    for (int i = fromCol; i <= toCol; ++i)
      if (cols.GetItem(i).IsOnHPage(page)) {
        if (from < 0) from = i;
        to = i;
      }
  }
  TVirCellSpec legend;
  bool pending = from >= 0;
  int legFirst = -1, legLast = -1;
  if (pending) {
    TCol& a = cols.GetItem(from);
    TCol& b = cols.GetItem(to);
    legFirst = Offset(a, page);
    legLast = Offset(b, page) + Span(b) - 1;
    legend.FirstCol = legFirst;
    legend.LastCol = legLast;
    // One kind-3 cell covers the mask columns from the first to the last legend column on the
    // page.
    legend.Kind = 3;
    legend.TextRef = &r.LegendText;
    legend.PropsRef = &r.LegendPropsRef;
    if (part.Document().WritesLines()) {
      legend.LeftSep = a.LeftSep;
      legend.LeftSepWidth = a.LeftSepWidth;
      legend.RightSep = b.RightSep;
      legend.RightSepWidth = b.RightSepWidth;
    }
    // The properties come from fromCol's totals, even when fromCol is on another page.
    r.LegendProps = cols.GetItem(fromCol).TotalProps;
  }
  for (const int i : OnPage(cols, page)) {
    TCol& c = cols.GetItem(i);
    const int at = Offset(c, page);
    // Columns inside the legend's mask columns are left out. The legend goes in before the first
    // column to its right, or at the end.
    if (pending && at >= legFirst && at <= legLast) continue;
    if (pending && at > legLast) {
      r.TotalRow->AddCell(legend);
      pending = false;
    }
    r.TotalRow->AddCell(ColumnCell(part, c, page, &c.TotalText, &c.CurProps));
  }
  if (pending) r.TotalRow->AddCell(legend);
  r.TotalRow->Prepare();
}

}  // namespace

void TGrpRow::Clear() {
  HeadRow.reset();
  NumRow.reset();
  TotalRow.reset();
  NumTexts.clear();
  NumProps.clear();
  NumPropRefs.clear();
  NumCols.clear();
  LegendText.clear();
}

void TGrpRows::Sync(int levels) {
  // Every item is replaced by a new, empty row; a negative count gives none.
  items_.resize(static_cast<size_t>(qMax(0, levels)));
  for (auto& item : items_) item = std::make_unique<TGrpRow>();
}

namespace orvReps_LevelRows {

void DistributeMaskWidth(const std::vector<qint32>& maskWidths, qint32& W, qint32& L, int first,
                         int count, qint32 total) {
  // Mask columns with a fixed width of 0 or more in maskWidths are counted, and their widths are
  // taken from the total.
  int own = 0;
  qint32 sum = 0;
  for (int m = first; m < first + count; ++m)
    if (m >= 0 && m < static_cast<int>(maskWidths.size()) && maskWidths[m] >= 0) {
      ++own;
      sum += maskWidths[m];
    }
  const int n = count - own;
  const qint32 rest = total - sum;
  // One free column takes the whole rest in L. With none free, W and L are both set to 10.
  if (n == 1) {
    L = rest;
    W = 0;
  } else if (n <= 0) {
    W = L = 10;
  } else {
    // Callers give L to the first free column and W to the others, so L takes the remainder. For
    // example, 100 over 3 free columns gives W 33 and L 34.
    W = rest / n;
    L = rest - (n - 1) * W;
    if (L <= 0 && W <= 0) L = 10;
  }
}

void FindTitleCols(const TCols& cols, const TGroupBy& g, int& first, int& last) {
  first = last = -1;
  // No legend unless the level shows a tail or a head total.
  if (!g.TailShowing && !g.HeadShowTotal) return;
  std::vector<int> kept;
  for (int i = 0; i < cols.Count(); ++i)
    if (cols.GetItem(i).Visible) kept.push_back(i);
  const int n = static_cast<int>(kept.size());
  // Legend positions count the visible columns from 1. A position beyond the visible count gives
  // -1, and a position of 0 or less starts at the first visible column.
  if (g.LegendFrom <= 0)
    first = n > 0 ? kept[0] : -1;
  else
    first = g.LegendFrom <= n ? kept[g.LegendFrom - 1] : -1;
  if (g.LegendTo > 0) {
    last = g.LegendTo <= n ? kept[g.LegendTo - 1] : -1;
    return;
  }
  // With no set end, the legend stops just before the first visible column that shows a total.
  // With visible A, B and C(sum) it runs A to B. When the first visible column shows a total the
  // end is -1, and when no column does it is the last visible one.
  for (int k = 0; k < n; ++k)
    if (ShowsTotal(cols.GetItem(kept[k]))) {
      last = k > 0 ? kept[k - 1] : -1;
      return;
    }
  last = n > 0 ? kept[n - 1] : -1;
}

namespace {

// The cases shown in the head, in order: those with a visible column.
std::vector<THor*> ShownCases(const THors& h) {
  std::vector<THor*> shown;
  for (int i = 0; i < h.Count(); ++i) {
    THor& c = h.GetItem(i);
    if (std::any_of(c.Cols.begin(), c.Cols.end(), [](const TCol* col) { return col->Visible; }))
      shown.push_back(&c);
  }
  return shown;
}

// The grid row and column of the k-th shown case: DownRight fills columns first.
void GridPlace(const THors& h, int k, int& row, int& col) {
  // Direction fills columns first. With GridRows 2, case 3 lands on row 1, column 1. Otherwise
  // rows are filled first, and with GridCols 3 case 4 lands on row 1, column 1.
  if (h.Direction) {
    row = k % qMax(1, h.GridRows);
    col = k / qMax(1, h.GridRows);
  } else {
    row = k / qMax(1, h.GridCols);
    col = k % qMax(1, h.GridCols);
  }
}

// The case at grid row 0 above the k-th shown case.
int TopCase(const THors& h, int k) {
  int row = 0, col = 0;
  GridPlace(h, k, row, col);
  // Returns the index of the case on row 0 of the same grid column. For example, column 1 with
  // GridRows 2 gives case 2 when Direction is set, and case 1 otherwise.
  return h.Direction ? col * qMax(1, h.GridRows) : col;
}

// Output columns of one case: its visible columns, or the one body column given.
qint32 CaseWidth(const THor* c, int bodyIndex) {
  // Each visible column counts at least 1, and the result is at least 1 even without a case.
  qint32 w = 0;
  if (c)
    for (const TCol* col : c->Cols)
      if (col->Visible && (bodyIndex < 0 || col->CaseColIndex == bodyIndex))
        w += qMax(1, col->CurMaskSpan);
  return qMax(1, w);
}

TCol* FirstVisibleCaseCol(const std::vector<THor*>& shown, int bodyIndex) {
  if (shown.empty()) return nullptr;
  for (TCol* col : shown.front()->Cols)
    if (col->Visible && (bodyIndex < 0 || col->CaseColIndex == bodyIndex)) return col;
  return nullptr;
}

// Where a cross-tab's case grid stands in the head: its first row, the rows its cell covers
// (-1: the grid's) and whether it reaches the last head row.
struct TCrossPlace {
  // Base is the head row where the grid starts. Covered is -1 when the cell covers all the grid's
  // rows.
  qint32 Base = 0, Covered = -1;
  bool Bottom = true;
  // A cell of the same cross-tab above this one: each case's column goes under that case's
  // column of this body field (-1: its first column).
  bool UnderCase = false;
  qint32 AboveBodyIndex = -1;
};

}  // namespace

void LayOutHead(TPageRowsPart& part) {
  TCols& cols = *part.Cols;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    // Every column is reset to head row 0 and reaches the bottom, which is kind 3 with 1000000 as
    // the last row. Plain heads stop after this reset.
    c.HeadRowFirst = 0, c.HeadRowLast = 1000000, c.HeadRowKind = 3;
    c.PlacedSpan = c.PageExtraSpan = 0;
    c.StackedUnder = nullptr;
  }
  if (!part.CrossTabOrMultiHead) return;
  const int crosses = static_cast<int>(part.Crosses.size());
  std::vector<std::vector<THor*>> shown(static_cast<size_t>(crosses));
  for (int k = 0; k < crosses; ++k) {
    THors& h = *part.Crosses[size_t(k)];
    shown[size_t(k)] = ShownCases(h);
    const int n = static_cast<int>(shown[size_t(k)].size());
    h.CaseCountInHead = n;
    // A single-row cross-tab puts all shown cases on one row of n columns.
    if (h.SingleRow) {
      h.GridCols = qMax(1, n);
      h.GridRows = 1;
    } else {
      h.GetGridSize(n, h.GridCols, h.GridRows);
    }
  }
  std::map<std::pair<int, int>, TCrossPlace> places;
  if (TCellDescs* cells = part.HeadCells) {
    const int count = cells->Count();
    // A cross cell needs its grid's rows and, as width, its case width times the grid columns;
    // other cells need one row and their ColSpan.
    std::vector<qint32> rows(static_cast<size_t>(count), 1), widths(static_cast<size_t>(count), 1);
    for (int i = 0; i < count; ++i) {
      const TCellDesc& d = cells->GetItem(i);
      if (d.IsCross() && d.CrossIndex < crosses) {
        const THors& h = *part.Crosses[size_t(d.CrossIndex)];
        const auto& cases = shown[size_t(d.CrossIndex)];
        rows[size_t(i)] = h.GridRows;
        widths[size_t(i)] =
            CaseWidth(cases.empty() ? nullptr : cases.front(), d.CrossColIndex) * h.GridCols;
      } else {
        widths[size_t(i)] = d.ColSpan;
      }
    }
    cells->CalcRowCounts(rows);
    cells->CalcCrossSpans(widths);
    for (int i = 0; i < count; ++i) {
      const TCellDesc& d = cells->GetItem(i);
      // A cell reaching the last head row is marked bottom, and its columns reach down.
      const bool bottom = d.RowOffset + d.RowsCovered >= cells->RowCount;
      // The nearest cell above that covers this one's first grid column.
      const TCellDesc* above = nullptr;
      // The nearest cell above is the deepest lower-level cell whose StartPos to EndPos range
      // holds this cell's start.
      for (int k = 0; k < count; ++k) {
        const TCellDesc& u = cells->GetItem(k);
        if (u.Level < d.Level && u.StartPos <= d.StartPos && d.StartPos <= u.EndPos &&
            (!above || u.Level > above->Level))
          above = &u;
      }
      if (d.IsCross()) {
        TCrossPlace pl{d.RowOffset, d.RowsCovered, bottom};
        if (above && above->CrossIndex == d.CrossIndex) {
          pl.UnderCase = true;
          pl.AboveBodyIndex = above->CrossColIndex;
        }
        // Cross cells are keyed by cross-tab and body column index; -1 stands for the whole
        // cross-tab.
        places[{d.CrossIndex, d.CrossColIndex}] = pl;
        continue;
      }
      if (!d.Col) continue;
      TCol& c = *d.Col;
      c.HeadRowFirst = d.RowOffset;
      if (bottom) {
        c.HeadRowLast = 1000000, c.HeadRowKind = 3;
      } else {
        c.HeadRowLast = d.RowOffset + d.RowsCovered - 1;
        // A cell covering several rows is kind 2 and spans them; otherwise it is kind 1.
        c.HeadRowKind = d.RowsCovered > 1 ? 2 : 1;
      }
      c.PlacedSpan = d.OutColCount;
      // Under the cell above: on that one's page.
      if (above)
        c.StackedUnder = above->IsCross() && above->CrossIndex < crosses
                             ? FirstVisibleCaseCol(shown[size_t(above->CrossIndex)],
                                                   above->CrossColIndex)
                             : above->Col;
      // A column is never stacked under itself.
      if (c.StackedUnder == &c) c.StackedUnder = nullptr;
    }
  }
  for (int k = 0; k < crosses; ++k) {
    const THors& h = *part.Crosses[size_t(k)];
    const auto& cases = shown[size_t(k)];
    const int n = static_cast<int>(cases.size());
    for (int i = 0; i < n; ++i) {
      int r = 0, g = 0;
      GridPlace(h, i, r, g);
      for (TCol* c : cases[size_t(i)]->Cols) {
        if (!c->Visible) continue;
        TCrossPlace pl;
        // The place for the column's own body field is looked up first, then the whole
        // cross-tab's. Without either, the grid starts on row 0, covers its own rows and reaches
        // the bottom.
        if (auto at = places.find({k, c->CaseColIndex}); at != places.end())
          pl = at->second;
        else if (auto all = places.find({k, -1}); all != places.end())
          pl = all->second;
        const qint32 covered = pl.Covered < 0 ? h.GridRows : pl.Covered;
        c->HeadRowFirst = pl.Base + r;
        // The last grid row, and the last case (nothing stands below it), reach down.
        if (r < h.GridRows - 1 && i < n - 1) {
          c->HeadRowLast = c->HeadRowFirst, c->HeadRowKind = 1;
        } else if (pl.Bottom) {
          c->HeadRowLast = 1000000, c->HeadRowKind = 3;
        } else {
          c->HeadRowLast = pl.Base + covered - 1;
          c->HeadRowKind = c->HeadRowLast > c->HeadRowFirst ? 2 : 1;
        }
        // The column stacks under another visible column of its own case, matching the body field
        // of the cell above when one is given.
        if (pl.UnderCase) {
          for (TCol* top : cases[size_t(i)]->Cols)
            if (top != c && top->Visible &&
                (pl.AboveBodyIndex < 0 || top->CaseColIndex == pl.AboveBodyIndex)) {
              c->StackedUnder = top;
              break;
            }
        }
        // A case below row 0 stacks under the same body field of the row-0 case in its grid
        // column. This overrides the choice above; the last match wins.
        if (r == 0) continue;
        for (TCol* top : cases[size_t(TopCase(h, i))]->Cols)
          if (top->CaseColIndex == c->CaseColIndex && top->Visible) c->StackedUnder = top;
      }
    }
  }
}

void PlaceHeadRowRanges(TPageRowsPart& part, int page) {
  TCols& cols = *part.Cols;
  // Extra spans are reset so that each page computes its own.
  for (int i = 0; i < cols.Count(); ++i) cols.GetItem(i).PageExtraSpan = 0;
  for (THors* hp : part.Crosses) {
    const THors& h = *hp;
    const std::vector<THor*> cases = ShownCases(h);
    const int n = static_cast<int>(cases.size());
    // Only grids that fill rows first are handled. The last case widens only when it sits below
    // row 0 and left of the last grid column.
    if (n == 0 || h.Direction) continue;
    int r = 0, g = 0;
    GridPlace(h, n - 1, r, g);
    if (r == 0 || g >= h.GridCols - 1) continue;
    qint32 extra = 0;
    // Sums the spans of the row-0 cases right of the last case's grid column that are on this
    // page. For example, with GridCols 3 and 4 cases, case 3 at row 1, column 0 gains the spans of
    // cases 1 and 2.
    for (int k = g + 1; k < h.GridCols && k < n; ++k)
      for (const TCol* c : cases[size_t(k)]->Cols)
        if (c->IsOnHPage(page)) extra += Span(*c);
    TCol* last = nullptr;
    for (TCol* c : cases.back()->Cols)
      if (c->IsOnHPage(page)) last = c;
    // The extra goes to the last case's last column on the page, so that column reaches the grid's
    // right edge.
    if (last) last->PageExtraSpan = extra;
  }
}

// Cells placed by head rows, then by position: each starts at the first mask columns free on
// all its rows (a column under another one no further left than that one); mask columns are
// made as cells first reach them.
static void PlaceByHeadRows(TPageRowsPart& part, int page, THPageSlot& slot) {
  TCols& cols = *part.Cols;
  std::vector<TCol*> on;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    // Columns missing an offset for this page get -1 until they are placed.
    if (c.HPageOffsets.size() <= size_t(page)) c.HPageOffsets.resize(size_t(page) + 1, -1);
    if (c.IsOnHPage(page)) on.push_back(&c);
  }
  std::stable_sort(on.begin(), on.end(),
                   [](const TCol* a, const TCol* b) { return a->HeadRowFirst < b->HeadRowFirst; });
  // The row count is the deepest first or last head row plus 1. Kind-3 columns count only their
  // first row here and then reach down to the last row.
  int rows = 1;
  for (const TCol* c : on)
    rows = qMax(rows, (c->HeadRowKind == 2 ? c->HeadRowLast : c->HeadRowFirst) + 1);
  std::vector<std::vector<char>> used(static_cast<size_t>(rows));
  const auto lastRow = [&](const TCol& c) {
    return c.HeadRowKind == 3 ? rows - 1 : qMin(c.HeadRowKind == 2 ? c.HeadRowLast : c.HeadRowFirst,
                                                rows - 1);
  };
  const auto isFree = [&](int r0, int r1, int m, int span) {
    for (int r = r0; r <= r1; ++r)
      for (int x = m; x < m + span; ++x)
        if (x < int(used[size_t(r)].size()) && used[size_t(r)][size_t(x)]) return false;
    return true;
  };
  for (TCol* c : on) {
    const int span = Span(*c);
    const int r0 = qMin(c->HeadRowFirst, rows - 1), r1 = lastRow(*c);
    int m = 0;
    // A stacked column starts its search at the offset of the column it stands under.
    if (c->StackedUnder && c->StackedUnder->IsOnHPage(page))
      m = qMax(0, Offset(*c->StackedUnder, page));
    while (!isFree(r0, r1, m, span)) ++m;
    for (int r = r0; r <= r1; ++r) {
      auto& line = used[size_t(r)];
      if (int(line.size()) < m + span) line.resize(size_t(m + span), 0);
      std::fill(line.begin() + m, line.begin() + m + span, 1);
    }
    const int have = slot.MaskCols->Count();
    // Mask columns are made only past those that already exist. Widths already covered are taken
    // from the column's full width before the rest is spread.
    if (m + span > have) {
      qint32 under = 0;
      for (int x = m; x < have; ++x) under += qMax(0, slot.MaskCols->GetItem(x).Width);
      qint32 W = 0, L = 0;
      DistributeMaskWidth(part.MaskWidths, W, L, have, m + span - have, FullWidth(*c) - under);
      bool firstFree = true;
      for (int x = have; x < m + span; ++x) {
        qint32 width;
        if (x < static_cast<int>(part.MaskWidths.size()) && part.MaskWidths[x] >= 0) {
          width = part.MaskWidths[x];
        } else {
          width = firstFree ? L : W;
          firstFree = false;
        }
        // Visibility and outline level are looked up by 1-based mask number, falling back to the
        // column's own Hidden and OutlineLevel.
        const bool visible = part.MaskVisible
                                 ? part.MaskVisible->ValueAt(x + 1, c->Hidden ? 0 : 1) != 0
                                 : !c->Hidden;
        const qint32 level = part.MaskLevels ? part.MaskLevels->ValueAt(x + 1, c->OutlineLevel)
                                             : c->OutlineLevel;
        slot.MaskCols->AddMask(width, visible, qMax(0, level));
      }
    }
    c->HPageOffsets[size_t(page)] = m;
  }
  // The writers take a row's cells by sub-row, left to right.
  std::stable_sort(on.begin(), on.end(), [page](const TCol* a, const TCol* b) {
    if (a->HeadRowFirst != b->HeadRowFirst) return a->HeadRowFirst < b->HeadRowFirst;
    return Offset(*a, page) < Offset(*b, page);
  });
  for (TCol* c : on) slot.BodyRow->AddCell(ColumnCell(part, *c, page, &c->Text, &c->CurProps));
  // The table width is the sum of the non-negative mask widths.
  slot.TableWidth = 0;
  for (int x = 0; x < slot.MaskCols->Count(); ++x)
    slot.TableWidth += qMax(0, slot.MaskCols->GetItem(x).Width);
}

void BuildPageBodyRows(TPageRowsPart& part, int page, THPageSlot& slot) {
  *slot.MaskCols = TMaskSubCols();
  slot.BodyRow = std::make_unique<TVirRow>(part.RepType, part.Styles, slot.MaskCols.get(),
                                           part.RowTopLine, part.RowBottomLine, part.MultiLine);
  slot.BodyRow->Outline = part.BodyOutline;
  slot.BodyRow->Out = part.Out;
  slot.BodyRow->Ods = part.Ods;
  TCols& cols = *part.Cols;
  int s = 0;
  slot.TableWidth = 0;
  if (part.CrossTabOrMultiHead) {
    PlaceHeadRowRanges(part, page);
    PlaceByHeadRows(part, page, slot);
    // s becomes the count of placed mask columns, which the title cell spans.
    s = slot.MaskCols->Count();
  }
  // Plain heads lay columns left to right, each taking Span mask columns from s. For example, a
  // column of full width 100 over two masks, with MaskWidths[s] fixed at 40, gives 40 and 60.
  for (int i = 0; i < cols.Count() && !part.CrossTabOrMultiHead; ++i) {
    TCol& c = cols.GetItem(i);
    if (c.HPageOffsets.size() <= size_t(page)) c.HPageOffsets.resize(size_t(page) + 1, -1);
    if (!c.IsOnHPage(page)) continue;
    const int span = Span(c);
    qint32 W = 0, L = 0;
    DistributeMaskWidth(part.MaskWidths, W, L, s, span, FullWidth(c));
    bool firstFree = true;
    for (int m = s; m < s + span; ++m) {
      qint32 width;
      if (m < static_cast<int>(part.MaskWidths.size()) && part.MaskWidths[m] >= 0) {
        width = part.MaskWidths[m];
      } else {
        width = firstFree ? L : W;
        firstFree = false;
      }
      const bool visible =
          part.MaskVisible ? part.MaskVisible->ValueAt(m + 1, c.Hidden ? 0 : 1) != 0 : !c.Hidden;
      const qint32 level =
          part.MaskLevels ? part.MaskLevels->ValueAt(m + 1, c.OutlineLevel) : c.OutlineLevel;
      slot.MaskCols->AddMask(width, visible, qMax(0, level));
    }
    c.HPageOffsets[size_t(page)] = s;
    slot.BodyRow->AddCell(ColumnCell(part, c, page, &c.Text, &c.CurProps));
    slot.TableWidth += FullWidth(c);
    s += span;
  }
  // Outline levels and visibility given beyond the columns make columns of their own.
  const int beyond = qMax(part.MaskLevels ? part.MaskLevels->LastTo() : 0,
                          part.MaskVisible ? part.MaskVisible->LastTo() : 0);
  // These extra mask columns get width -1, so no width is written for them.
  for (int m = slot.MaskCols->Count(); m < beyond; ++m) {
    TMaskSubCol& mc = slot.MaskCols->Add();
    mc.Width = -1;
    mc.Visible = part.MaskVisible ? part.MaskVisible->ValueAt(m + 1, 1) != 0 : true;
    mc.Level = part.MaskLevels ? qMax(0, part.MaskLevels->ValueAt(m + 1, 0)) : 0;
  }
  if (part.Document().HasSheets() && part.SheetMasks)
    slot.MaskCols->MergeFrom(*part.SheetMasks, true);
  slot.BodyRow->Prepare();

  slot.TitleRow = std::make_unique<TVirRow>(part.RepType, part.Styles, slot.MaskCols.get(),
                                            QString(), QString(), part.MultiLine);
  slot.TitleRow->Out = part.Out;
  slot.TitleRow->Ods = part.Ods;
  slot.Title->Props = part.TitleProps;
  slot.Title->Text.clear();
  // The title is one kind-3 cell over the columns' mask columns; extra masks are not included, and
  // with no columns the row has no cell.
  if (s > 0) {
    TVirCellSpec t;
    t.FirstCol = 0;
    t.LastCol = s - 1;
    t.Kind = 3;
    t.TextRef = &slot.Title->Text;
    t.PropsRef = &slot.Title->PropsRef;
    slot.TitleRow->AddCell(t);
  }
  slot.TitleRow->Prepare();
}

void BuildLevelRows(TPageRowsPart& part, int page, THPageSlot& slot) {
  TGroupBys& groups = *part.Groups;
  // Rows are resized only when the level count changes, but each level's rows are cleared and
  // rebuilt for this page.
  if (slot.GrpRows.Count() != groups.Count()) slot.GrpRows.Sync(groups.Count());
  for (int level = 0; level < groups.Count(); ++level) {
    const TGroupBy& g = groups.GetItem(level);
    TGrpRow& r = slot.GrpRows.GetItem(level);
    r.Clear();
    // Only the rows the level shows are built: a head, numbers, and a total for a tail or a head
    // total.
    if (g.HeadShowing || g.TailShowHead) AddHeadRow(part, page, slot, g, r);
    if (g.NumCols) AddNumRow(part, page, slot, g, r);
    if (g.TailShowing || g.HeadShowTotal) AddTotalRow(part, page, slot, g, r);
  }
}

void BuildPageRows(TPageRowsPart& part, THPageSlots& pages) {
  for (int p = 0; p < static_cast<int>(pages.size()); ++p) {
    // Sync replaces every level's rows on every page. Body rows come first, because level rows
    // read the offsets and mask columns they set.
    pages[p].GrpRows.Sync(part.Groups->Count());
    BuildPageBodyRows(part, p, pages[p]);
    BuildLevelRows(part, p, pages[p]);
  }
}

}  // namespace orvReps_LevelRows
