/*
 * Builds, for each horizontal page, the virtual rows that lay out the report's columns: a body row
 * over mask sub-columns with their widths, visibility and outline levels, a title row across all
 * of them, and for each group level the head, column-number and total rows. BuildPageRows goes
 * page by page. BuildPageBodyRows must come before BuildLevelRows for a page, because it fills the
 * slot's mask columns and each column's HPageOffsets, which the level rows' cells read. Cells
 * reach their texts and properties through pointers into the columns and TGrpRow, so those have to
 * outlive the rows.
 */
#include "reports/output/orvReps_LevelRows.h"

namespace {

// A total is shown unless its kind is none or calculated but not shown.
bool ShowsTotal(const TCol& c) { return c.TotalKind != ttNone && c.TotalKind != ttCalcNotShow; }

// A negative width counts as 0, and both separator widths are added.
qint32 FullWidth(const TCol& c) { return qMax(0, c.Width) + c.LeftSepWidth + c.RightSepWidth; }

// Every column covers at least one mask column.
int Span(const TCol& c) { return qMax(1, c.CurMaskSpan); }

// -1 means no offset is recorded for that page.
int Offset(const TCol& c, int page) {
  return page < static_cast<int>(c.HPageOffsets.size()) ? c.HPageOffsets[page] : -1;
}

std::unique_ptr<TVirRow> NewRow(TPageRowsPart& part, THPageSlot& slot, const QString& top,
                                const QString& bottom) {
  auto row = std::make_unique<TVirRow>(part.RepType, part.Styles, slot.MaskCols.get(), top, bottom,
                                       part.MultiLine);
  // Text rows print their rules when the level gives them.
  row->PrintTopLine = part.RepType == rtText && !top.isEmpty();
  row->PrintBottomLine = part.RepType == rtText && !bottom.isEmpty();
  row->Out = part.Out;
  row->Ods = part.Ods;
  return row;
}

// A cell over the column's mask columns on the page, down to the last sub-row.
TVirCellSpec ColumnCell(const TPageRowsPart& part, TCol& c, int page, const QString* text,
                        const TCellProp* const* props) {
  // The cell covers the column's mask columns from its offset on the page. Separators are copied
  // only for text reports.
  TVirCellSpec s;
  s.FirstCol = Offset(c, page);
  s.LastCol = s.FirstCol + Span(c) - 1;
  s.Kind = 3;
  s.Column = &c;
  s.TextRef = text;
  s.PropsRef = props;
  s.MaxLines = c.MaxLines;
  if (part.RepType == rtText) {
    s.LeftSep = c.LeftSep;
    s.RightSep = c.RightSep;
    s.LeftSepWidth = c.LeftSepWidth;
    s.RightSepWidth = c.RightSepWidth;
  }
  return s;
}

void AddHeadRow(TPageRowsPart& part, int page, THPageSlot& slot, const TGroupBy& g, TGrpRow& r) {
  r.HeadRow = NewRow(part, slot, g.HeadSeps[0], g.HeadSeps[1]);
  // Column unions stack above the heads; none are defined yet, so every head starts at row 0.
  TCols& cols = *part.Cols;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.IsOnHPage(page)) continue;
    r.HeadRow->AddCell(ColumnCell(part, c, page, &c.HeadText, &c.CurProps));
  }
  r.HeadRow->Prepare();
}

void AddNumRow(TPageRowsPart& part, int page, THPageSlot& slot, const TGroupBy& g, TGrpRow& r) {
  r.NumRow = NewRow(part, slot, g.NumColsSeps[0], g.NumColsSeps[1]);
  TCols& cols = *part.Cols;
  // number counts every visible column across all pages, while cells are made only for columns on
  // this page. So if visible columns A, B and C lie with C on page 2, C shows "3" there.
  int number = 0;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.Visible) continue;
    ++number;
    if (!c.IsOnHPage(page)) continue;
    r.NumTexts.push_back(QString::number(number));
    r.NumProps.push_back(c.HeadProps);
    r.NumPropRefs.push_back(&r.NumProps.back());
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
  // For example, with title columns 0 to 2 and a page holding columns 1 to 4, from is 1 and to is
  // 2. The legend then covers the mask columns from column 1's offset to the end of column 2's
  // span.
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
    legend.Kind = 3;
    legend.TextRef = &r.LegendText;
    legend.PropsRef = &r.LegendPropsRef;
    if (part.RepType == rtText) {
      legend.LeftSep = a.LeftSep;
      legend.LeftSepWidth = a.LeftSepWidth;
      legend.RightSep = b.RightSep;
      legend.RightSepWidth = b.RightSepWidth;
    }
    // The legend's properties come from the range's first column even when that column is on
    // another page.
    r.LegendProps = cols.GetItem(fromCol).TotalProps;
  }
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.IsOnHPage(page)) continue;
    const int at = Offset(c, page);
    // Columns inside the legend's mask range are left out. The legend is placed before the first
    // column past it, or last when no column follows.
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
  LegendText.clear();
}

void TGrpRows::Sync(int levels) {
  // After resizing, every item is replaced, including those that were kept, so all level rows
  // start empty.
  items_.resize(static_cast<size_t>(qMax(0, levels)));
  for (auto& item : items_) item = std::make_unique<TGrpRow>();
}

namespace orvReps_LevelRows {

void DistributeMaskWidth(const std::vector<qint32>& maskWidths, qint32& W, qint32& L, int first,
                         int count, qint32 total) {
  // Mask columns with their own width are counted and summed. The rest of total is shared among
  // the others: L takes what is left over and W the even share. For total 1000 over 3 masks, one
  // of them 400, n is 2 and rest is 600, giving W 300 and L 300. A rest of 601 gives W 300 and L
  // 301.
  int own = 0;
  qint32 sum = 0;
  for (int m = first; m < first + count; ++m)
    if (m >= 0 && m < static_cast<int>(maskWidths.size()) && maskWidths[m] >= 0) {
      ++own;
      sum += maskWidths[m];
    }
  const int n = count - own;
  const qint32 rest = total - sum;
  // A single free mask takes all of the rest. With no free masks, both W and L are 10.
  if (n == 1) {
    L = rest;
    W = 0;
  } else if (n <= 0) {
    W = L = 10;
  } else {
    W = rest / n;
    L = rest - (n - 1) * W;
    // When neither share is positive, L falls back to 10.
    if (L <= 0 && W <= 0) L = 10;
  }
}

void FindTitleCols(const TCols& cols, const TGroupBy& g, int& first, int& last) {
  first = last = -1;
  // There is a legend range only when the level shows a tail or a head total.
  if (!g.TailShowing && !g.HeadShowTotal) return;
  std::vector<int> kept;
  for (int i = 0; i < cols.Count(); ++i)
    if (cols.GetItem(i).Visible) kept.push_back(i);
  const int n = static_cast<int>(kept.size());
  // LegendFrom and LegendTo are 1-based positions among the visible columns, and a position past
  // the count gives -1. The start defaults to the first visible column.
  if (g.LegendFrom <= 0)
    first = n > 0 ? kept[0] : -1;
  else
    first = g.LegendFrom <= n ? kept[g.LegendFrom - 1] : -1;
  if (g.LegendTo > 0) {
    last = g.LegendTo <= n ? kept[g.LegendTo - 1] : -1;
    return;
  }
  // With no LegendTo, the range ends at the visible column before the first one that shows a
  // total. With visible columns 0, 2 and 3 and a total in column 3, last is 2. When the first
  // visible column shows a total, last is -1, and when none does, it is the last visible column.
  for (int k = 0; k < n; ++k)
    if (ShowsTotal(cols.GetItem(kept[k]))) {
      last = k > 0 ? kept[k - 1] : -1;
      return;
    }
  last = n > 0 ? kept[n - 1] : -1;
}

void PlaceHeadRowRanges(TPageRowsPart&, int) {}

void BuildPageBodyRows(TPageRowsPart& part, int page, THPageSlot& slot) {
  *slot.MaskCols = TMaskSubCols();
  slot.BodyRow = std::make_unique<TVirRow>(part.RepType, part.Styles, slot.MaskCols.get(),
                                           part.RowTopLine, part.RowBottomLine, part.MultiLine);
  slot.BodyRow->Outline = part.BodyOutline;
  slot.BodyRow->Out = part.Out;
  slot.BodyRow->Ods = part.Ods;
  if (part.CrossTabOrMultiHead) PlaceHeadRowRanges(part, page);
  TCols& cols = *part.Cols;
  int s = 0;
  slot.TableWidth = 0;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    // HPageOffsets grows with -1 entries, so Offset finds no placement for pages a column is not
    // on.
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
        // The first mask without its own width takes L, the remainder, and each later one takes W.
        width = firstFree ? L : W;
        firstFree = false;
      }
      // MaskVisible and MaskLevels are keyed by 1-based mask number. Where they give no value, the
      // column's own hidden flag and outline level are used, and a level below 0 becomes 0.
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
  for (int m = slot.MaskCols->Count(); m < beyond; ++m) {
    TMaskSubCol& mc = slot.MaskCols->Add();
    mc.Width = -1;
    mc.Visible = part.MaskVisible ? part.MaskVisible->ValueAt(m + 1, 1) != 0 : true;
    mc.Level = part.MaskLevels ? qMax(0, part.MaskLevels->ValueAt(m + 1, 0)) : 0;
  }
  // Excel and flat ODS sheets merge in the sheet's own mask settings.
  if ((part.RepType == rtHExcel || part.RepType == rtFlatODS) && part.SheetMasks)
    slot.MaskCols->MergeFrom(*part.SheetMasks, true);
  slot.BodyRow->Prepare();

  slot.TitleRow = std::make_unique<TVirRow>(part.RepType, part.Styles, slot.MaskCols.get(),
                                            QString(), QString(), part.MultiLine);
  slot.TitleRow->Out = part.Out;
  slot.TitleRow->Ods = part.Ods;
  slot.Title->Props = part.TitleProps;
  slot.Title->Text.clear();
  // The title cell spans every mask column of the page. When no column lies on the page, the title
  // row has no cell.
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
  // Group rows are rebuilt only when the level count changed. Each level is then cleared and
  // filled again from what the level shows.
  if (slot.GrpRows.Count() != groups.Count()) slot.GrpRows.Sync(groups.Count());
  for (int level = 0; level < groups.Count(); ++level) {
    const TGroupBy& g = groups.GetItem(level);
    TGrpRow& r = slot.GrpRows.GetItem(level);
    r.Clear();
    if (g.HeadShowing || g.TailShowHead) AddHeadRow(part, page, slot, g, r);
    if (g.NumCols) AddNumRow(part, page, slot, g, r);
    if (g.TailShowing || g.HeadShowTotal) AddTotalRow(part, page, slot, g, r);
  }
}

void BuildPageRows(TPageRowsPart& part, THPageSlots& pages) {
  for (int p = 0; p < static_cast<int>(pages.size()); ++p) {
    // Every page gets fresh group rows before its body rows, which the level rows depend on, are
    // built.
    pages[p].GrpRows.Sync(part.Groups->Count());
    BuildPageBodyRows(part, p, pages[p]);
    BuildLevelRows(part, p, pages[p]);
  }
}

}  // namespace orvReps_LevelRows
