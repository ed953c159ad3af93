/*
 * Implements a cell grid whose geometry, scrolling, current cell, range selection, painting and
 * in-place editor state all live in the control; the widget is only brought in line through the
 * gridwidget sync calls. Custom widths and heights are kept in sparse maps, and every geometry
 * walk goes from index 0 across the fixed cells, then jumps straight to LeftCol or TopRow. Setters
 * funnel into Changed, which clamps the scroll position and then runs VisualChange (layout hook,
 * bars, editor, repaint). The editor loads its text through GetEditText and the cell's mask,
 * passes every accepted change to SetEditText, and hands the final text to CommitEditText.
 * TStringGrid stores texts and objects keyed by (col, row) and moves them with their column.
 */
#include "grids.h"

#include "editmask.h"
#include "gridwidget.h"
#include "maskedit.h"
#include "typedchars.h"

#include <algorithm>

// Registers the published properties; the defaults given here match the member initializers in the
// header, so a freshly built grid already holds them.
ORV_DESCRIBE(TCustomGrid) {
  c.Prop("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  c.Prop("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  c.Prop("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  c.Prop("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  c.Prop("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
      .Default(64);
  c.Prop("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
      .Default(24);
  c.Prop("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
  c.Prop("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
      .Type(TColorType())
      .Default(clBtnFace);
  c.Prop("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions);
  c.Prop("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(ssBoth);
}

// The tab stop lets the grid take keyboard focus, which KeyDown and the focus rectangle in Paint
// depend on.
TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

// ---- Geometry ------------------------------------------------------------------------

void TCustomGrid::CheckCol(int col) const {
  // Fixed columns are valid indices too; only 0 to colCount_ - 1 passes.
  if (col < 0 || col >= colCount_)
    throw EGridError(
        QStringLiteral("Grid index out of range (column %1 of %2)").arg(col).arg(colCount_));
}

void TCustomGrid::CheckRow(int row) const {
  if (row < 0 || row >= rowCount_)
    throw EGridError(
        QStringLiteral("Grid index out of range (row %1 of %2)").arg(row).arg(rowCount_));
}

void TCustomGrid::SetColCount(int v) {
  // At least one scrolled column always stays after the fixed ones: with fixedCols_ 1, asking for
  // 0 columns gives 2.
  v = std::max(v, fixedCols_ + 1);
  if (v == colCount_) return;
  colCount_ = v;
  // Custom widths at or beyond the new count are dropped, so shrinking and then growing again
  // brings those columns back at the default width.
  colWidths_.erase(colWidths_.lower_bound(v), colWidths_.end());
  // The current column and the anchor are pulled into the new range; v - 1 is never below
  // fixedCols_, so they stay scrolled columns.
  if (col_ >= v) col_ = v - 1;
  anchor_.X = std::min(anchor_.X, v - 1);
  Changed();
}

void TCustomGrid::SetRowCount(int v) {
  v = std::max(v, fixedRows_ + 1);
  if (v == rowCount_) return;
  rowCount_ = v;
  rowHeights_.erase(rowHeights_.lower_bound(v), rowHeights_.end());
  if (row_ >= v) row_ = v - 1;
  anchor_.Y = std::min(anchor_.Y, v - 1);
  Changed();
}

void TCustomGrid::SetFixedCols(int v) {
  // The count must leave at least one scrolled column. There is no early return, so setting the
  // same value still runs Changed.
  if (v < 0 || v >= colCount_)
    throw EGridError(QStringLiteral("Fixed column count must be less than column count"));
  fixedCols_ = v;
  // The current cell, the anchor and the first scrolled column are pushed past the fixed ones,
  // keeping them out of the fixed area.
  col_ = std::max(col_, v);
  anchor_.X = std::max(anchor_.X, v);
  leftCol_ = std::max(leftCol_, v);
  Changed();
}

void TCustomGrid::SetFixedRows(int v) {
  if (v < 0 || v >= rowCount_)
    throw EGridError(QStringLiteral("Fixed row count must be less than row count"));
  fixedRows_ = v;
  row_ = std::max(row_, v);
  anchor_.Y = std::max(anchor_.Y, v);
  topRow_ = std::max(topRow_, v);
  Changed();
}

void TCustomGrid::SetDefaultColWidth(int v) {
  if (v == defaultColWidth_) return;
  defaultColWidth_ = v;
  // A new default discards every custom width, so all columns take the new value.
  colWidths_.clear();
  Changed();
}

void TCustomGrid::SetDefaultRowHeight(int v) {
  if (v == defaultRowHeight_) return;
  defaultRowHeight_ = v;
  rowHeights_.clear();
  Changed();
}

int TCustomGrid::ColWidths(int col) const {
  CheckCol(col);
  auto it = colWidths_.find(col);
  return it != colWidths_.end() ? it->second : defaultColWidth_;
}

void TCustomGrid::SetColWidths(int col, int width) {
  CheckCol(col);
  // A width equal to the default is erased rather than stored, which keeps the map sparse;
  // ColWidths falls back to the default for missing keys.
  if (width == defaultColWidth_)
    colWidths_.erase(col);
  else
    colWidths_[col] = width;
  Changed();
}

int TCustomGrid::RowHeights(int row) const {
  CheckRow(row);
  auto it = rowHeights_.find(row);
  return it != rowHeights_.end() ? it->second : defaultRowHeight_;
}

void TCustomGrid::SetRowHeights(int row, int height) {
  CheckRow(row);
  if (height == defaultRowHeight_)
    rowHeights_.erase(row);
  else
    rowHeights_[row] = height;
  Changed();
}

void TCustomGrid::SetGridLineWidth(int v) {
  if (v == gridLineWidth_) return;
  // A negative width is stored as 0, which turns off line drawing in Paint while every geometry
  // sum still adds it.
  gridLineWidth_ = std::max(0, v);
  Changed();
}

// viewportW_ and viewportH_ stay -1 until SetViewportSize reports the widget's viewport; until
// then the client size is used.
int TCustomGrid::GridWidth() const { return viewportW_ >= 0 ? viewportW_ : ClientWidth(); }
int TCustomGrid::GridHeight() const { return viewportH_ >= 0 ? viewportH_ : ClientHeight(); }

void TCustomGrid::SetViewportSize(int w, int h) {
  // Clamping after the size changes keeps TopRow and LeftCol from leaving blank space past the
  // last row or column.
  if (w == viewportW_ && h == viewportH_) return;
  viewportW_ = w;
  viewportH_ = h;
  ClampScroll();
  VisualChange();
}

int TCustomGrid::FixedWidth() const {
  int w = 0;
  // Each fixed column is counted with the grid line after it: one fixed column of 64 with lines of
  // 1 gives 65.
  for (int c = 0; c < fixedCols_; ++c) w += ColWidths(c) + gridLineWidth_;
  return w;
}

int TCustomGrid::FixedHeight() const {
  int h = 0;
  for (int r = 0; r < fixedRows_; ++r) h += RowHeights(r) + gridLineWidth_;
  return h;
}

TRect TCustomGrid::CellRect(int col, int row) const {
  // Out-of-range cells and scrolled cells hidden between the fixed ones and LeftCol or TopRow give
  // an empty rectangle.
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return TRect{};
  if ((col >= fixedCols_ && col < leftCol_) || (row >= fixedRows_ && row < topRow_)) return TRect{};
  int x = 0;
  // The step jumps from the last fixed column straight to leftCol_. With fixedCols_ 1, leftCol_ 3
  // and widths of 64 plus 1, column 4 starts at x = 65 + 65 = 130. The walk stops early once x
  // passes the client width.
  for (int c = 0; c < col && x <= GridWidth(); c = (c + 1 == fixedCols_ ? leftCol_ : c + 1))
    x += ColWidths(c) + gridLineWidth_;
  int y = 0;
  for (int r = 0; r < row && y <= GridHeight(); r = (r + 1 == fixedRows_ ? topRow_ : r + 1))
    y += RowHeights(r) + gridLineWidth_;
  // A cell starting at or past the client edge is empty; a cell only partly visible still gets its
  // full width and height.
  if (x >= GridWidth() || y >= GridHeight()) return TRect{};
  return Bounds(x, y, ColWidths(col), RowHeights(row));
}

int TCustomGrid::ColAt(int x) const {
  if (x < 0) return -1;
  int pos = 0;
  for (int c = 0; c < colCount_; c = (c + 1 == fixedCols_ ? leftCol_ : c + 1)) {
    pos += ColWidths(c) + gridLineWidth_;
    if (x < pos) return c;
    // Past the client width the walk gives up, so points beyond the last drawn column return -1.
    if (pos > GridWidth()) break;
  }
  return -1;
}

int TCustomGrid::RowAt(int y) const {
  if (y < 0) return -1;
  int pos = 0;
  for (int r = 0; r < rowCount_; r = (r + 1 == fixedRows_ ? topRow_ : r + 1)) {
    pos += RowHeights(r) + gridLineWidth_;
    if (y < pos) return r;
    if (pos > GridHeight()) break;
  }
  return -1;
}

// Both coordinates must hit a cell; otherwise the result is {-1, -1}, never half valid.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  const int c = ColAt(x), r = RowAt(y);
  if (c < 0 || r < 0) return TGridCoord{-1, -1};
  return TGridCoord{c, r};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  const TGridCoord g = MouseCoord(x, y);
  col = g.X;
  row = g.Y;
}

// Counts rows from top that fit whole below the fixed rows. The last row's own grid line need not
// fit. With height 120, one fixed row and rows of 24 plus 1: y runs 50, 75, 100, then 125 - 1 >
// 120 stops, giving 3.
int TCustomGrid::RowsFitFrom(int top) const {
  int n = 0;
  int y = FixedHeight();
  for (int r = top; r < rowCount_; ++r) {
    y += RowHeights(r) + gridLineWidth_;
    if (y - gridLineWidth_ > GridHeight()) break;
    ++n;
  }
  return n;
}

int TCustomGrid::ColsFitFrom(int left) const {
  int n = 0;
  int x = FixedWidth();
  for (int c = left; c < colCount_; ++c) {
    x += ColWidths(c) + gridLineWidth_;
    if (x - gridLineWidth_ > GridWidth()) break;
    ++n;
  }
  return n;
}

int TCustomGrid::VisibleRowCount() const { return RowsFitFrom(topRow_); }
int TCustomGrid::VisibleColCount() const { return ColsFitFrom(leftCol_); }

// The last TopRow (LeftCol) whose rows (columns) still fill the client area to the end.
int TCustomGrid::MaxTopRow() const {
  const int space = GridHeight() - FixedHeight();
  int used = 0;
  int r = rowCount_ - 1;
  while (r >= fixedRows_ && used + RowHeights(r) <= space) {
    used += RowHeights(r) + gridLineWidth_;
    --r;
  }
  return std::clamp(r + 1, fixedRows_, rowCount_ - 1);
}

int TCustomGrid::MaxLeftCol() const {
  const int space = GridWidth() - FixedWidth();
  int used = 0;
  int c = colCount_ - 1;
  while (c >= fixedCols_ && used + ColWidths(c) <= space) {
    used += ColWidths(c) + gridLineWidth_;
    --c;
  }
  return std::clamp(c + 1, fixedCols_, colCount_ - 1);
}

// Keeps the first scrolled row and column within [fixed count, last start that still fills the
// area].
void TCustomGrid::ClampScroll() {
  topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
  leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
}

// Out-of-range values raise. A value inside the fixed rows becomes the first scrolled row, and
// ClampScroll may lower it further. Hooks and repaint run only when the stored value actually
// changed.
void TCustomGrid::SetTopRow(int v) {
  CheckRow(v);
  const int old = topRow_;
  topRow_ = std::max(v, fixedRows_);
  ClampScroll();
  if (topRow_ == old) return;
  TopLeftChanged();
  VisualChange();
}

void TCustomGrid::SetLeftCol(int v) {
  CheckCol(v);
  const int old = leftCol_;
  leftCol_ = std::max(v, fixedCols_);
  ClampScroll();
  if (leftCol_ == old) return;
  TopLeftChanged();
  VisualChange();
}

// Every size or count change goes through here, so the scroll position is valid before anything
// repaints.
void TCustomGrid::Changed() {
  ClampScroll();
  VisualChange();
}

// The layout hook runs first, so the bars, the editor's bounds and the repaint all see the new
// layout.
void TCustomGrid::VisualChange() {
  LayoutChanged();
  UpdateScrollBars();
  UpdateEditor();
  Invalidate();
}

// ---- Current cell --------------------------------------------------------------------

bool TCustomGrid::SelectCell(int col, int row) {
  (void)col;
  (void)row;
  // Every cell is allowed here; a descendant vetoes a move by returning false, and FocusCell then
  // leaves the editor, the position and the anchor untouched.
  return true;
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
  CheckCol(col);
  CheckRow(row);
  // Coordinates in the fixed area are moved to the first scrolled ones, since the current cell is
  // never fixed.
  col = std::max(col, fixedCols_);
  row = std::max(row, fixedRows_);
  // Choosing the current cell again only resets the anchor when asked; SelectCell is not consulted
  // and nothing repaints.
  if (col == col_ && row == row_) {
    if (moveAnchor) anchor_ = TGridCoord{col, row};
    return;
  }
  if (!SelectCell(col, row)) return;
  // The open editor is committed before the move. CommitEditor can raise EDBEditError, which
  // leaves the current cell where it was.
  if (editorMode_) {
    CommitEditor();
    HideEditor();
  }
  InvalidateCell(col_, row_);
  col_ = col;
  row_ = row;
  // Without goRangeSelect the anchor always follows, so the selection is the single current cell.
  if (moveAnchor || !options_.Contains(goRangeSelect)) anchor_ = TGridCoord{col, row};
  MoveToCurrentVisible();
  InvalidateCell(col_, row_);
  if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
  UpdateEditor();
}

void TCustomGrid::MoveToCurrentVisible() {
  // Starts from the smaller of TopRow and the current row, so a row above the view scrolls up at
  // once. Then top advances until the row falls within the rows that fit; max(1, ...) guarantees
  // progress when one row is taller than the area. With topRow_ 1, row_ 6 and 3 rows fitting, top
  // ends at 4 and shows rows 4 to 6.
  int top = std::min(topRow_, row_), left = std::min(leftCol_, col_);
  while (top < row_ && row_ >= top + std::max(1, RowsFitFrom(top))) ++top;
  while (left < col_ && col_ >= left + std::max(1, ColsFitFrom(left))) ++left;
  if (top != topRow_ || left != leftCol_) {
    topRow_ = top;
    leftCol_ = left;
    ClampScroll();
    TopLeftChanged();
    VisualChange();
  }
}

// Clearing goEditing closes the editor. Setting goAlwaysShowEditor with goEditing opens it, still
// subject to CanEditShow, so goRowSelect keeps it closed.
void TCustomGrid::SetOptions(TGridOptions v) {
  if (v == options_) return;
  options_ = v;
  if (!v.Contains(goEditing)) HideEditor();
  if (v.Contains(goAlwaysShowEditor) && v.Contains(goEditing)) ShowEditor();
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle v) {
  if (v == scrollBars_) return;
  scrollBars_ = v;
  UpdateScrollBars();
}

void TCustomGrid::SetFixedColor(TColor v) {
  if (v == fixedColor_) return;
  fixedColor_ = v;
  Invalidate();
}

// ---- Scrolling -----------------------------------------------------------------------

bool ScrollStyleHas(TScrollStyle style, bool vertical) {
  // ssBoth has both bars; otherwise the style must name exactly that direction.
  return style == ssBoth || style == (vertical ? ssVertical : ssHorizontal);
}

TScrollBarInfo TCustomGrid::ScrollBarInfo(int bar) const {
  // Index 0 is the horizontal bar; any other bar value uses index 1.
  const int i = bar != SB_HORZ;
  if (driven_[i]) return drivenInfo_[i];
  TScrollBarInfo info;
  if (bar == SB_VERT) {
    // In scrolled rows: Max is how far TopRow can go past the fixed rows and Pos is TopRow's
    // offset. With one fixed row and MaxTopRow 2, Max is 1.
    info.Max = MaxTopRow() - fixedRows_;
    info.Pos = topRow_ - fixedRows_;
    info.Page = std::max(1, VisibleRowCount());
  } else {
    info.Max = MaxLeftCol() - fixedCols_;
    info.Pos = leftCol_ - fixedCols_;
    info.Page = std::max(1, VisibleColCount());
  }
  return info;
}

void TCustomGrid::ScrollRange(int bar, int& max, int& pos, int& page) const {
  const TScrollBarInfo info = ScrollBarInfo(bar);
  max = info.Max;
  pos = info.Pos;
  page = info.Page;
}

void TCustomGrid::SetScrollBarInfo(int bar, const TScrollBarInfo& info) {
  const int i = bar != SB_HORZ;
  TScrollBarInfo v = info;
  // Normalizes the given values so Min <= Pos <= Max and Page >= 1. An unchanged driven bar
  // returns without a widget update.
  v.Max = std::max(v.Min, v.Max);
  v.Pos = std::clamp(v.Pos, v.Min, v.Max);
  v.Page = std::max(1, v.Page);
  if (driven_[i] && drivenInfo_[i] == v) return;
  driven_[i] = true;
  drivenInfo_[i] = v;
  UpdateScrollBars();
}

void TCustomGrid::ResetScrollBarInfo(int bar) {
  const int i = bar != SB_HORZ;
  // The bar goes back to values derived from rows or columns.
  if (!driven_[i]) return;
  driven_[i] = false;
  UpdateScrollBars();
}

void TCustomGrid::ScrollAction(int bar, int code, int pos) {
  const bool vert = bar == SB_VERT;
  const int fixed = vert ? fixedRows_ : fixedCols_;
  const int first = vert ? topRow_ : leftCol_;
  // A page is the number of rows or columns that fit from the current first one.
  const int page = std::max(1, vert ? VisibleRowCount() : VisibleColCount());
  const int last = vert ? MaxTopRow() : MaxLeftCol();
  int target = first;
  switch (code) {
    case SB_LINEUP: target = first - 1; break;
    case SB_LINEDOWN: target = first + 1; break;
    case SB_PAGEUP: target = first - page; break;
    case SB_PAGEDOWN: target = first + page; break;
    // pos counts from the first scrolled index, the same base as ScrollBarInfo's Pos.
    case SB_THUMBPOSITION: target = fixed + pos; break;
    case SB_THUMBTRACK:
      // Without goThumbTracking a dragged thumb leaves target at first, so the grid only follows
      // on release.
      if (options_.Contains(goThumbTracking)) target = fixed + pos;
      break;
    case SB_TOP: target = fixed; break;
    case SB_BOTTOM: target = last; break;
    // SB_ENDSCROLL and unknown codes change nothing.
    default: return;
  }
  // std::max keeps the upper bound at least at the fixed count, so clamp never receives a reversed
  // range.
  target = std::clamp(target, fixed, std::max(fixed, last));
  if (vert)
    SetTopRow(target);
  else
    SetLeftCol(target);
}

void TCustomGrid::UpdateScrollBars() {
  // Without a widget there are no bars to update; the widget reads ScrollBarInfo itself.
  if (auto* w = WidgetIfMade()) gridwidget::SyncScrollBars(this, w);
}

// ---- Painting ------------------------------------------------------------------------

void TCustomGrid::Invalidate() {
  TCustomControl::Invalidate();
  // The cells are painted on the area's viewport, an opaque child that an update of the
  // area alone leaves as it was.
  gridwidget::UpdateViewport(WidgetIfMade());
}

void TCustomGrid::InvalidateCell(int col, int row) {
  (void)col;
  (void)row;
  // The whole grid repaints; the coordinates, also for InvalidateRow and InvalidateCol, do not
  // narrow the area.
  Invalidate();
}
void TCustomGrid::InvalidateRow(int row) { InvalidateCell(0, row); }
void TCustomGrid::InvalidateCol(int col) { InvalidateCell(col, 0); }

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  (void)col;
  (void)row;
  TCanvas* canvas = Canvas();
  // Fixed cells take fixedColor_ even if selected; selected cells take the highlight color; others
  // take the control's color.
  canvas->Brush()->SetColor(state.Contains(gdFixed)      ? fixedColor_
                            : state.Contains(gdSelected) ? clHighlight
                                                         : Color());
  canvas->FillRect(rect);
}

void TCustomGrid::Paint() {
  TCanvas* canvas = Canvas();
  const int w = GridWidth(), h = GridHeight();
  const bool focused = Focused();
  // The selected range is the rectangle between the anchor and the current cell, in either order.
  const int selLeft = std::min(anchor_.X, col_), selRight = std::max(anchor_.X, col_);
  const int selTop = std::min(anchor_.Y, row_), selBottom = std::max(anchor_.Y, row_);
  int y = 0;
  // Same row order as CellRect: fixed rows, then from topRow_, stopping once a row would start
  // past the client height.
  for (int r = 0; r < rowCount_ && y < h; r = (r + 1 == fixedRows_ ? topRow_ : r + 1)) {
    const int rh = RowHeights(r);
    const bool fixedRow = r < fixedRows_;
    int x = 0;
    for (int c = 0; c < colCount_ && x < w; c = (c + 1 == fixedCols_ ? leftCol_ : c + 1)) {
      const int cw = ColWidths(c);
      const TRect rect = Bounds(x, y, cw, rh);
      TGridDrawState state;
      const bool fixed = fixedRow || c < fixedCols_;
      if (fixed) {
        state.Include(gdFixed);
      } else {
        // With goRowSelect every column of the rows between anchor and current row is selected.
        const bool inRange = options_.Contains(goRowSelect)
                                 ? (r >= selTop && r <= selBottom)
                                 : (c >= selLeft && c <= selRight && r >= selTop && r <= selBottom);
        if (c == col_ && r == row_) state.Include(gdFocused);
        // The focused cell is drawn unselected unless goDrawFocusSelected or goRowSelect asks for
        // it.
        if (inRange && (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
                        options_.Contains(goRowSelect)))
          state.Include(gdSelected);
      }
      // The cell under the open editor is not painted; the editor widget covers it.
      if (!(editorMode_ && c == col_ && r == row_)) DrawCell(c, r, rect, state);
      if (gridLineWidth_ > 0) {
        // Lines go on the right and bottom of each cell, in the gap of gridLineWidth_ that every
        // position sum adds. Fixed cells use the fixed line options and black, others silver.
        const bool vert = options_.Contains(fixed ? goFixedVertLine : goVertLine);
        const bool horz = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
        canvas->Pen()->SetColor(fixed ? clBlack : clSilver);
        canvas->Pen()->SetWidth(gridLineWidth_);
        if (vert) {
          canvas->MoveTo(x + cw, y);
          canvas->LineTo(x + cw, y + rh + gridLineWidth_);
        }
        if (horz) {
          canvas->MoveTo(x, y + rh);
          canvas->LineTo(x + cw + gridLineWidth_, y + rh);
        }
      }
      // The focus rectangle shows only while the control has focus, no editor is open and whole
      // rows are not selected.
      if (focused && c == col_ && r == row_ && !editorMode_ && !options_.Contains(goRowSelect))
        canvas->DrawFocusRect(rect);
      x += cw + gridLineWidth_;
    }
    y += rh + gridLineWidth_;
  }
}

// ---- Editor --------------------------------------------------------------------------

bool TCustomGrid::CanEditShow() {
  // Editing needs goEditing, no row selection and a scrolled current cell.
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && col_ >= fixedCols_ &&
         row_ >= fixedRows_;
}

void TCustomGrid::SetEditorMode(bool v) {
  if (v)
    ShowEditor();
  else
    HideEditor();
}

namespace {

// The editor's text for a cell text, and back: unchanged without a mask.
QString EditTextOf(const QString& mask, const QString& text) {
  return mask.isEmpty() ? text : TEditMask(mask).EditTextFromText(text);
}

QString CellTextOf(const QString& mask, const QString& editText) {
  return mask.isEmpty() ? editText : TEditMask(mask).TextFromEditText(editText);
}

}  // namespace

void TCustomGrid::ShowEditor() {
  if (editorMode_ || !CanEditShow()) return;
  editorMode_ = true;
  // The mask is read once when the editor opens and kept until it opens again, even if the cell's
  // mask would change meanwhile.
  editMask_ = GetEditMask(col_, row_);
  editText_ = EditTextOf(editMask_, GetEditText(col_, row_));
  // The loaded text counts as unmodified, so CommitEditor sends nothing until the user changes it.
  editModified_ = false;
  UpdateEditor();
  InvalidateCell(col_, row_);
}

void TCustomGrid::HideEditor() {
  if (!editorMode_) return;
  // Hiding does not commit: editText_ and editModified_ remain as they were.
  editorMode_ = false;
  UpdateEditor();
  InvalidateCell(col_, row_);
}

void TCustomGrid::EditorTextChanged(const QString& edited) {
  // The platform editor's own paste hands over whatever the clipboard held.
  const QString text = TypedText(edited);
  // Without an open editor, or with the same text, only a widget holding unfiltered text is
  // resynced.
  if (!editorMode_ || text == editText_) {
    if (text != edited) UpdateEditor();
    return;
  }
  // A read-only cell leaves editText_ unchanged and puts the held text back in the widget.
  if (!CanEditModify()) {
    UpdateEditor();  // the widget goes back to the text held
    return;
  }
  editText_ = text;
  editModified_ = true;
  // Every accepted change is stored at once, converted out of the mask, before any commit.
  SetEditText(col_, row_, CellTextOf(editMask_, text));
  if (text != edited) UpdateEditor();
}

bool TCustomGrid::EditorKeyPress(QChar ch) {
  if (!editorMode_ || !CanEditModify()) return false;
  if (!IsTypedChar(ch) || !CanAcceptKey(ch)) return false;
  if (!editMask_.isEmpty()) {
    // Typing fills the first blank position that takes input.
    const TEditMask mask(editMask_);
    // The held text is used only when it has the mask's length; otherwise typing starts from the
    // mask's empty edit text.
    QString t = editText_.size() == mask.Length() ? editText_ : mask.EmptyEditText();
    const int pos = mask.FirstBlankInput(t);
    // Accept may change the character or refuse it with a null character; no input position means
    // refusal too.
    const QChar c = pos >= 0 ? mask.Accept(pos, ch) : QChar();
    if (c.isNull()) return false;
    t[pos] = c;
    EditorTextChanged(t);
    return true;
  }
  // Without a mask the character is appended; a positive maximum length refuses it once reached.
  const int maxLength = GetMaxLength();
  if (maxLength > 0 && editText_.size() >= maxLength) return false;
  EditorTextChanged(editText_ + ch);
  return true;
}

bool TCustomGrid::EditorTypeOver(QChar ch) {
  if (!editorMode_ || !IsTypedChar(ch) || !CanAcceptKey(ch)) return false;
  // The character replaces the whole text; with a mask it goes at the first input position of an
  // otherwise empty edit text.
  QString t(ch);
  if (!editMask_.isEmpty()) {
    const TEditMask mask(editMask_);
    const int pos = mask.NextInput(0);
    const QChar c = pos >= 0 ? mask.Accept(pos, ch) : QChar();
    if (c.isNull()) return false;
    t = mask.EmptyEditText();
    t[pos] = c;
  }
  EditorTextChanged(t);
  // True only when the editor is still open and holds t, so a read-only cell, which left editText_
  // as it was, gives false.
  return editorMode_ && editText_ == t;
}

void TCustomGrid::CommitEditor() {
  if (!editorMode_) return;
  // Only a modified masked text is checked; an untouched text passes even with required positions
  // blank. The raise leaves the editor open and still modified.
  if (editModified_ && !editMask_.isEmpty() && TEditMask(editMask_).FirstMissing(editText_) >= 0)
    throw EDBEditError(QStringLiteral("Значение введено не полностью. Esc отменяет изменения"));
  const bool modified = editModified_;
  const QString text = CellTextOf(editMask_, editText_);
  // The flag is cleared before the editor hides and before CommitEditText runs, so the text goes
  // out once. With goAlwaysShowEditor the editor stays open.
  editModified_ = false;
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  if (modified) CommitEditText(col_, row_, text);
}

void TCustomGrid::UpdateEditor() {
  if (auto* w = WidgetIfMade()) gridwidget::SyncEditor(this, w);
}

// ---- Keys and mouse ------------------------------------------------------------------

void TCustomGrid::MoveCurrentBy(int dcol, int drow) {
  // Steps are clamped to the scrolled area, so moving past an edge stays at the edge; the anchor
  // always moves with it.
  const int c = std::clamp(col_ + dcol, fixedCols_, colCount_ - 1);
  const int r = std::clamp(row_ + drow, fixedRows_, rowCount_ - 1);
  FocusCell(c, r, true);
}

void TCustomGrid::KeyDown(quint16& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A key cleared to 0 by the base handler is taken as consumed.
  if (key == 0) return;
  const bool ctrl = shift.Contains(ssCtrl);
  const int page = std::max(1, VisibleRowCount());
  if (editorMode_) {
    switch (key) {
      case VK_ESCAPE:
        // The editor's text is reloaded from GetEditText and the editor hides without
        // CommitEditText. SetEditText has already received each earlier change.
        editText_ = EditTextOf(editMask_, GetEditText(col_, row_));
        editModified_ = false;
        HideEditor();
        key = 0;
        return;
      // CommitEditor may raise EDBEditError, in which case key is not cleared.
      case VK_RETURN:
        CommitEditor();
        key = 0;
        return;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_HOME:
      case VK_END: return;  // the editor moves its caret
      default: break;
    }
  }
  // With the editor open, keys other than those above still navigate here; FocusCell commits the
  // editor before moving.
  switch (key) {
    case VK_UP: MoveCurrentBy(0, -1); break;
    case VK_DOWN: MoveCurrentBy(0, 1); break;
    // With row selection there is no current column to move, so left and right scroll the columns
    // instead.
    case VK_LEFT:
      if (options_.Contains(goRowSelect))
        ScrollAction(SB_HORZ, SB_LINEUP, 0);
      else
        MoveCurrentBy(-1, 0);
      break;
    case VK_RIGHT:
      if (options_.Contains(goRowSelect))
        ScrollAction(SB_HORZ, SB_LINEDOWN, 0);
      else
        MoveCurrentBy(1, 0);
      break;
    case VK_PRIOR: MoveCurrentBy(0, -page); break;
    case VK_NEXT: MoveCurrentBy(0, page); break;
    case VK_HOME:
      // Ctrl+Home goes to the first scrolled row in the same column; Home alone to the first
      // scrolled column in the same row.
      if (ctrl)
        FocusCell(col_, fixedRows_, true);
      else
        FocusCell(fixedCols_, row_, true);
      break;
    case VK_END:
      if (ctrl)
        FocusCell(col_, rowCount_ - 1, true);
      else
        FocusCell(colCount_ - 1, row_, true);
      break;
    case VK_TAB:
      // Without goTabs the key is left uncleared for the surrounding focus handling.
      if (!options_.Contains(goTabs)) return;
      // Tab wraps from the last column to the first scrolled column of the next row, Shift+Tab the
      // other way; at the last or first cell nothing moves.
      if (shift.Contains(ssShift)) {
        if (col_ > fixedCols_)
          FocusCell(col_ - 1, row_, true);
        else if (row_ > fixedRows_)
          FocusCell(colCount_ - 1, row_ - 1, true);
      } else if (col_ < colCount_ - 1) {
        FocusCell(col_ + 1, row_, true);
      } else if (row_ < rowCount_ - 1) {
        FocusCell(fixedCols_, row_ + 1, true);
      }
      break;
    case VK_F2: ShowEditor(); break;
    default: return;
  }
  // Only keys handled above are cleared.
  key = 0;
}

void TCustomGrid::KeyPress(QChar& key) {
  TCustomControl::KeyPress(key);
  if (!IsTypedChar(key)) return;
  if (editorMode_) {
    // The open editor takes only what its cell accepts: a letter typed into a number is
    // dropped there, not refused later with the whole text.
    if (!CanAcceptKey(key)) key = QChar();
    return;
  }
  // Typing into a closed cell opens its editor when the cell can edit and accepts the character.
  if (!options_.Contains(goEditing) || !CanAcceptKey(key)) return;
  ShowEditor();
  // CanEditShow may still refuse, leaving the key for the base handling.
  if (!editorMode_) return;
  EditorTypeOver(key);
  UpdateEditor();
  // The key is cleared because EditorTypeOver already put the character into the editor.
  key = QChar();
}

void TCustomGrid::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::DoMouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const TGridCoord cell = MouseCoord(x, y);
  // Points outside the cells are ignored, also for sizing and moving.
  if (cell.X < 0) return;
  const TRect r = CellRect(cell.X, cell.Y);
  // A press within 3 pixels of the right edge of a header cell starts column sizing, remembering
  // the start x and the width then.
  if (cell.Y < fixedRows_ && options_.Contains(goColSizing) && r.Right - x <= 3) {
    state_ = gsColSizing;
    sizingIndex_ = cell.X;
    sizingStart_ = x;
    sizingOrigin_ = ColWidths(cell.X);
    return;
  }
  if (cell.X < fixedCols_ && options_.Contains(goRowSizing) && r.Bottom - y <= 3) {
    state_ = gsRowSizing;
    sizingIndex_ = cell.Y;
    sizingStart_ = y;
    sizingOrigin_ = RowHeights(cell.Y);
    return;
  }
  // A press elsewhere on the header of a scrolled column starts a column move, finished by
  // DoMouseUp.
  if (cell.Y < fixedRows_ && cell.X >= fixedCols_ && options_.Contains(goColMoving)) {
    state_ = gsColMoving;
    moveFrom_ = cell.X;
    return;
  }
  if (cell.X < fixedCols_ && cell.Y >= fixedRows_ && options_.Contains(goRowMoving)) {
    state_ = gsRowMoving;
    moveFrom_ = cell.Y;
    return;
  }
  // Remaining presses on fixed cells do nothing.
  if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
  // Shift with goRangeSelect keeps the anchor and extends the range to the clicked cell.
  const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
  FocusCell(cell.X, cell.Y, !extend);
  // Only when the move happened (SelectCell may veto it, or a commit may have raised) does a
  // double click or goAlwaysShowEditor open the editor; otherwise dragging may extend the
  // selection.
  if (col_ == cell.X && row_ == cell.Y) {
    if (shift.Contains(ssDouble) || options_.Contains(goAlwaysShowEditor)) ShowEditor();
    if (!editorMode_) state_ = gsSelecting;
  }
}

void TCustomGrid::DoMouseMove(TShiftState shift, int x, int y) {
  TCustomControl::DoMouseMove(shift, x, y);
  switch (state_) {
    case gsColSizing:
      // The new width is the original plus the mouse travel, never below 1: origin 64, pressed at
      // 100, now at 130 gives 94.
      SetColWidths(sizingIndex_, std::max(1, sizingOrigin_ + x - sizingStart_));
      break;
    case gsRowSizing:
      SetRowHeights(sizingIndex_, std::max(1, sizingOrigin_ + y - sizingStart_));
      break;
    case gsSelecting: {
      const TGridCoord cell = MouseCoord(x, y);
      // Dragging extends the range from the fixed anchor, only over scrolled cells and with
      // goRangeSelect.
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && options_.Contains(goRangeSelect))
        FocusCell(cell.X, cell.Y, false);
      break;
    }
    default: break;
  }
}

void TCustomGrid::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const TGridState was = state_;
  // The state is reset first, so hooks and moves run with the grid back in gsNormal.
  state_ = gsNormal;
  switch (was) {
    // Sizing reports once, on release, not at each mouse move.
    case gsColSizing: ColWidthsChanged(); break;
    case gsRowSizing: RowHeightsChanged(); break;
    case gsColMoving: {
      const TGridCoord cell = MouseCoord(x, y);
      // A move lands only on a scrolled column other than its start.
      if (cell.X >= fixedCols_ && cell.X != moveFrom_) MoveColumn(moveFrom_, cell.X);
      break;
    }
    case gsRowMoving: {
      const TGridCoord cell = MouseCoord(x, y);
      if (cell.Y >= fixedRows_ && cell.Y != moveFrom_) MoveRow(moveFrom_, cell.Y);
      break;
    }
    default: break;
  }
  TCustomControl::DoMouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint pos) {
  (void)shift;
  (void)pos;
  // The wheel moves the current row by one and always reports the step as handled.
  MoveCurrentBy(0, 1);
  return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint pos) {
  (void)shift;
  (void)pos;
  MoveCurrentBy(0, -1);
  return true;
}

void TCustomGrid::DoEnter() {
  TCustomControl::DoEnter();
  InvalidateCell(col_, row_);
}

void TCustomGrid::DoExit() {
  // Leaving the grid commits the editor; a raised EDBEditError stops the base DoExit from running.
  CommitEditor();
  TCustomControl::DoExit();
  InvalidateCell(col_, row_);
}

// Keeps custom sizes with the row or column they belong to.
void TCustomGrid::ShiftSizes(std::map<int, int>& sizes, int from, int to) {
  std::map<int, int> moved;
  auto fromIt = sizes.find(from);
  const bool had = fromIt != sizes.end();
  // from's size is kept aside and placed at to; the others shift. From 1 to 3, the sizes at 2 and
  // 3 go to 1 and 2.
  const int size = had ? fromIt->second : 0;
  for (const auto& [i, s] : sizes) {
    if (i == from) continue;
    int j = i;
    if (from < to && i > from && i <= to) j = i - 1;
    if (from > to && i >= to && i < from) j = i + 1;
    moved[j] = s;
  }
  if (had) moved[to] = size;
  sizes.swap(moved);
}

void TCustomGrid::MoveColumn(int from, int to) {
  CheckCol(from);
  CheckCol(to);
  if (from == to) return;
  // The editor is committed first, so its text goes to the cell it was opened on.
  if (editorMode_) CommitEditor();
  ShiftSizes(colWidths_, from, to);
  ColumnMoved(from, to);
  // The current column follows only when it was the moved column itself.
  if (col_ == from) col_ = to;
  Changed();
}

void TCustomGrid::MoveRow(int from, int to) {
  CheckRow(from);
  CheckRow(to);
  if (from == to) return;
  if (editorMode_) CommitEditor();
  ShiftSizes(rowHeights_, from, to);
  RowMoved(from, to);
  if (row_ == from) row_ = to;
  Changed();
}

QWidget* TCustomGrid::CreateWidget(QWidget* parentWidget) {
  QWidget* w = gridwidget::Create(this, parentWidget);
  // The hook runs once the widget exists, after gridwidget::Create.
  WindowCreated();
  return w;
}

// ---- TStringGrid ---------------------------------------------------------------------

ORV_DESCRIBE(TStringGrid) {
  // Only the events are registered; the grid properties come from TCustomGrid.
  c.Prop("OnDrawCell", &TStringGrid::OnDrawCell);
  c.Prop("OnSelectCell", &TStringGrid::OnSelectCell);
  c.Prop("OnGetEditText", &TStringGrid::OnGetEditText);
  c.Prop("OnSetEditText", &TStringGrid::OnSetEditText);
}

TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) {}

QString TStringGrid::Cells(int col, int row) const {
  auto it = cells_.find({col, row});
  // Cells never written or set to empty read back as empty.
  return it != cells_.end() ? it->second : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
  // Empty text erases the entry, so the map holds only non-empty cells.
  if (text.isEmpty())
    cells_.erase({col, row});
  else
    cells_[{col, row}] = text;
  InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
  auto it = objects_.find({col, row});
  return it != objects_.end() ? it->second : nullptr;
}

void TStringGrid::SetObjects(int col, int row, TObject* object) {
  // A null object erases the entry; the grid never deletes the objects it holds.
  if (object == nullptr)
    objects_.erase({col, row});
  else
    objects_[{col, row}] = object;
}

QString TStringGrid::GetEditText(int col, int row) {
  QString text = Cells(col, row);
  // The handler may replace the cell text the editor opens on.
  OnGetEditText(this, col, row, text);
  return text;
}

void TStringGrid::SetEditText(int col, int row, const QString& text) {
  // The cell is stored before the handler sees the text, so Cells already returns it there.
  SetCells(col, row, text);
  OnSetEditText(this, col, row, text);
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // An assigned handler replaces all painting of the cell, background included.
  if (OnDrawCell.Assigned()) {
    OnDrawCell(this, col, row, rect, state);
    return;
  }
  TCustomGrid::DrawCell(col, row, rect, state);
  const QString text = Cells(col, row);
  // Text is drawn 2 pixels inside the cell and clipped to its rectangle.
  if (!text.isEmpty()) Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}

bool TStringGrid::SelectCell(int col, int row) {
  bool can = true;
  // The handler may set can to false to keep the current cell where it is.
  OnSelectCell(this, col, row, can);
  return can;
}

namespace {

// The cells of a moved column follow it; those between shift by one.
template <class Value>
void MoveColumnKeys(std::map<std::pair<int, int>, Value>& cells, int from, int to) {
  std::map<std::pair<int, int>, Value> moved;
  for (const auto& [key, value] : cells) {
    int c = key.first;
    // From 1 to 3: column 1 becomes 3, 2 becomes 1, 3 becomes 2; row keys stay.
    if (c == from)
      c = to;
    else if (from < to && c > from && c <= to)
      --c;
    else if (from > to && c >= to && c < from)
      ++c;
    moved[{c, key.second}] = value;
  }
  cells.swap(moved);
}

}  // namespace

void TStringGrid::ColumnMoved(int from, int to) {
  // Both the texts and the objects follow the moved column.
  MoveColumnKeys(cells_, from, to);
  MoveColumnKeys(objects_, from, to);
}
