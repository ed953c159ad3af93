/*
 * Implements the simple text grid: vectors that reach their grid, a model of group titles stacked
 * above the vector titles, and TSimpleGrid's painting, editing, key and mouse handling. Level 0
 * titles span vectors and each higher level spans titles of the level below, while VectorsCovered
 * caches each title's vector count so index lookups only sum it. DrawCell sends each cell to the
 * indicator, vector title, group title or data painter; painters that read record values move to
 * the painted record and back, also when an exception is thrown. Edit text is buffered in
 * editText_ and reaches the vector only through ApplyEditText. An in-cell button press is held in
 * pressed_ from mouse down to mouse up.
 */
#include "simple_grid.h"

#include <numeric>

// ---- Vectors -------------------------------------------------------------------------

ORV_DESCRIBE(TGridVector) {}

// Gives nullptr when the vector's grid is not a TSimpleGrid.
TSimpleGrid* TGridVector::SimpleGrid() const { return dynamic_cast<TSimpleGrid*>(Grid()); }

ORV_DESCRIBE(TGridVectors) {}

TGridVectors::TGridVectors(TTextGrid* grid, TClass itemClass)
    : TTextVectors(grid, itemClass), titles_(this) {}

// ---- Group titles --------------------------------------------------------------------

int TExtendedTitles::TitleCount(int level) const {
  // A level that does not exist yet counts as having no titles; AddTitle relies on this when it
  // opens a new level.
  return level >= 0 && level < LevelCount() ? int(levels_[size_t(level)].size()) : 0;
}

// Unchecked: the caller keeps level and index in range.
TExtendedTitle& TExtendedTitles::Title(int level, int index) {
  return levels_[size_t(level)][size_t(index)];
}

void TExtendedTitles::Clear() {
  levels_.clear();
  heights_.clear();
}

// Returns the half-open range of lower-level title indices under the title, found by summing the
// spans before it, with negative spans counted as 0. Example: spans 2, 3, 1 and titleIndex 1 give
// {2, 5}.
std::pair<int, int> TExtendedTitles::LowerRange(int level, int titleIndex) const {
  const auto& titles = levels_[size_t(level)];
  int start = 0;
  for (int i = 0; i < titleIndex; ++i) start += std::max(0, titles[size_t(i)].Span);
  return {start, start + std::max(0, titles[size_t(titleIndex)].Span)};
}

void TExtendedTitles::AddTitle(int level, int index, const TExtendedTitle& title) {
  // level may equal LevelCount() to open a new top level, and index may equal TitleCount(level) to
  // append.
  if (level < 0 || level > LevelCount() || index < 0 || index > TitleCount(level))
    throw Exception(QStringLiteral("TExtendedTitles.AddTitle: Index or Level out of bounds(%1, %2)")
                        .arg(index)
                        .arg(level));
  TExtendedTitle t = title;
  const bool newLevel = level == LevelCount();
  // A negative Span takes what is left. At level 0 that is one vector; above it, the lower titles
  // not yet covered at this level. Example: 5 lower titles and existing spans 2 and 1 give the new
  // title a span of 2.
  if (t.Span < 0) {
    if (level == 0) {
      t.Span = 1;
    } else {
      const int lower = TitleCount(level - 1);
      int used = 0;
      if (!newLevel)
        for (const TExtendedTitle& other : levels_[size_t(level)]) used += std::max(0, other.Span);
      t.Span = std::max(0, lower - used);
    }
  }
  if (level == 0) {
    t.VectorsCovered = t.Span;
  } else {
    // Vectors under the lower titles this one covers, counted where it will stand.
    int start = 0;
    // Only titles before the insertion index count, so start is where the new title will begin
    // among the lower titles.
    if (!newLevel)
      for (int i = 0; i < index; ++i) start += std::max(0, levels_[size_t(level)][size_t(i)].Span);
    const auto& lower = levels_[size_t(level - 1)];
    t.VectorsCovered = 0;
    // Sums the coverage of the lower titles it spans, stopping at the end of the lower level.
    // Example: lower coverage 2, 1, 3 with start 1 and span 2 gives 4.
    for (int i = start; i < start + t.Span && i < int(lower.size()); ++i)
      t.VectorsCovered += lower[size_t(i)].VectorsCovered;
  }
  // The level and its height slot are added only now, because the loops above must see a new level
  // as empty.
  if (newLevel) {
    levels_.emplace_back();
    heights_.push_back(0);
  }
  auto& titles = levels_[size_t(level)];
  titles.insert(titles.begin() + index, t);
}

int TExtendedTitles::FieldIndex(int level, int titleIndex) const {
  if (level < 0 || level >= LevelCount() || titleIndex < 0 || titleIndex >= TitleCount(level))
    throw Exception(
        QStringLiteral("TExtendedTitles.FieldIndex: TitleIndex or Level out of bounds(%1, %2)")
            .arg(titleIndex)
            .arg(level));
  // Cumulative coverage through titleIndex minus one is the index of the title's last vector.
  // Example: coverage 2, 3 gives 4 for titleIndex 1.
  int sum = 0;
  for (int i = 0; i <= titleIndex; ++i) sum += levels_[size_t(level)][size_t(i)].VectorsCovered;
  return sum - 1;
}

int TExtendedTitles::FirstVector(int level, int titleIndex) const {
  // One past the previous title's last vector.
  return titleIndex == 0 ? 0 : FieldIndex(level, titleIndex - 1) + 1;
}

int TExtendedTitles::TitleIndex(int level, int vectorIndex) const {
  if (level < 0 || level >= LevelCount())
    throw Exception(
        QStringLiteral("TExtendedTitles.TitleIndex: Level out of bounds(%1)").arg(level));
  // Walks the cumulative coverage. A vector past all coverage maps to the last title, which is -1
  // on a level with no titles.
  if (vectorIndex < 0) return -1;
  const auto& titles = levels_[size_t(level)];
  int end = 0;
  for (int i = 0; i < int(titles.size()); ++i) {
    end += titles[size_t(i)].VectorsCovered;
    if (vectorIndex < end) return i;
  }
  return int(titles.size()) - 1;
}

void TExtendedTitles::MoveTitle(int level, int from, int to) {
  // modified_ is set even when nothing moves.
  modified_ = true;
  if (from == to) return;
  // Level -1 stands for the vectors themselves. A title at level L moves by moving each of its
  // lower titles recursively and then reordering this level.
  if (level < 0) {
    TTextVector* v = vectors_->Vector(from);
    if (v != nullptr && to >= 0 && to < vectors_->Count()) v->SetIndex(to);
    return;
  }
  const auto [start, end] = LowerRange(level, from);
  const int span = end - start;
  // Moving right, the first covered lower title goes to the end of the target's range span times,
  // which keeps their order. Moving left, the i-th goes to dest + i.
  if (from < to) {
    const int dest = LowerRange(level, to).second - 1;
    for (int i = 0; i < span; ++i) MoveTitle(level - 1, start, dest);
  } else {
    const int dest = LowerRange(level, to).first;
    for (int i = 0; i < span; ++i) MoveTitle(level - 1, start + i, dest + i);
  }
  auto& titles = levels_[size_t(level)];
  TExtendedTitle moved = titles[size_t(from)];
  titles.erase(titles.begin() + from);
  titles.insert(titles.begin() + to, moved);
}

void TExtendedTitles::VectorMoved(int from, int to) {
  // Finds the lowest level where both positions share a title and moves the units one level below
  // it: vectors at level 0, lower titles above that.
  for (int level = 0; level < LevelCount(); ++level) {
    if (TitleIndex(level, from) != TitleIndex(level, to)) continue;
    if (level == 0)
      MoveTitle(-1, from, to);
    else
      MoveTitle(level - 1, TitleIndex(level - 1, from), TitleIndex(level - 1, to));
    return;
  }
  // With no group titles only the vector itself moves.
  if (LevelCount() == 0) {
    MoveTitle(-1, from, to);
    return;
  }
  // Under different top titles, whole top-level titles move.
  const int top = LevelCount() - 1;
  MoveTitle(top, TitleIndex(top, from), TitleIndex(top, to));
}

// ---- TSimpleGrid ---------------------------------------------------------------------

ORV_DESCRIBE(TSimpleGrid) {
  // Publishes the properties, with NullIsFalse defaulting to 0.
  c.Prop("NullIsFalse", &TSimpleGrid::NullIsFalse, &TSimpleGrid::SetNullIsFalse).Default(0);
  c.Prop("OnDrawIndicatorColumn", &TSimpleGrid::OnDrawIndicatorColumn);
  c.Prop("OnVectorMoved", &TSimpleGrid::OnVectorMoved);
}

TSimpleGrid::TSimpleGrid(TComponent* owner) : TTextGrid(owner) {}

// Factory hook; subclasses return their own collection, as TOrvSearchGrid does.
TTextVectors* TSimpleGrid::CreateVectors() {
  return new TGridVectors(this, TGridVector::StaticClass());
}

TGridVector* TSimpleGrid::GetSelectedVector() {
  return GridVectors()->GridVector(GetSelectedVectorIndex());
}

bool TSimpleGrid::CanAcceptKeyChar(QChar key) {
  // A key is accepted only with active data and a selected vector whose IsValidChar takes it.
  TGridVector* v = DataActive() ? GetSelectedVector() : nullptr;
  return v != nullptr && v->IsValidChar(key);
}

bool TSimpleGrid::CanEditCell() {
  // Editing needs editAllowed_, a writable grid, active data and a selected vector that can edit.
  if (!editAllowed_ || GetReadOnly() || !DataActive()) return false;
  TGridVector* v = GetSelectedVector();
  return v != nullptr && v->CanEdit();
}

void TSimpleGrid::GetCellText(QString& text, TGridVector* vector, int, int) {
  text = vector->GetDisplayText();
  const QChar pw = vector->GetPasswordChar();
  // With a password character the text is replaced by that many copies of it, so only its length
  // shows.
  if (!pw.isNull()) text = QString(text.size(), pw);
}

void TSimpleGrid::VectorMoved(int from, int to) {
  // The title model is updated before OnVectorMoved, so the handler sees group titles that match
  // the new order.
  ExtendedTitles()->VectorMoved(from, to);
  OnVectorMoved(this, from, to);
}

void TSimpleGrid::ColumnMoved(int from, int to) {
  // Columns are vectors unless flipped, and rows are vectors when flipped, so only one of these
  // two reports a move. Columns are mapped through GridToVector; rows are passed as they are.
  if (!Flipped()) VectorMoved(GridToVector(from), GridToVector(to));
}

void TSimpleGrid::RowMoved(int from, int to) {
  if (Flipped()) VectorMoved(from, to);
}

void TSimpleGrid::TopLeftChanged() {
  TTextGrid::TopLeftChanged();
  // Unflipped and scrolled past the first data column, the vector offset is put back to
  // frozenWanted_ and fixed vectors cover it plus one. The record is restored if the row changed.
  if (Flipped() || LeftCol() <= 1 || VectorOffset() == frozenWanted_) return;
  const int record = GetRow();
  SetVectorOffset(frozenWanted_);
  if (GetFixedVectors() > 0) SetFixedVectors(VectorOffset() + 1);
  if (GetRow() != record) SetRecordPos(record);
}

int TSimpleGrid::SumRowHeights(int first, int last, bool withLines) const {
  // The range is clamped to existing rows. withLines adds one per gap. Example: rows 0..2 of
  // height 20 give 60, or 62 with lines.
  first = std::max(first, 0);
  last = std::min(last, RowCount() - 1);
  if (last < first) return 0;
  int sum = 0;
  for (int r = first; r <= last; ++r) sum += RowHeights(r);
  return withLines ? sum + last - first : sum;
}

void TSimpleGrid::UpdateTitleRows() {
  if (Flipped()) return;
  // One fixed row per title level plus one for the vector titles.
  SetFixedRecords(ExtendedTitles()->LevelCount() + 1);
}

void TSimpleGrid::AdjustHeights() {
  TExtendedTitles* t = ExtendedTitles();
  TCanvas* canvas = MeasureCanvas();
  TFont saved;
  saved.Assign(canvas->Font());
  for (int level = t->LevelCount() - 1; level >= 0; --level) {
    // The last fixed row holds vector titles, so level L sits at GetFixedRows() - L - 2. Rows only
    // grow, to the height of "Wg" plus 3 in each title's font. The result is stored for
    // ApplyHeights.
    const int row = GetFixedRows() - level - 2;
    if (row < 0) continue;
    for (int i = 0; i < t->TitleCount(level); ++i) {
      const TExtendedTitle& title = t->Title(level, i);
      if (title.Caption.isEmpty()) continue;
      canvas->Font()->Assign(FixedFormat()->Font());
      if (title.FontSize > 0) canvas->Font()->SetSize(title.FontSize);
      const int h = canvas->TextHeight(QStringLiteral("Wg")) + 3;
      if (RowHeights(row) < h) SetRowHeights(row, h);
    }
    t->SetLevelHeight(level, RowHeights(row));
  }
  // The measuring canvas gets its font back after the temporary fonts.
  canvas->Font()->Assign(&saved);
}

void TSimpleGrid::ApplyHeights() {
  TExtendedTitles* t = ExtendedTitles();
  for (int level = 0; level < t->LevelCount(); ++level) {
    const int row = GetFixedRows() - level - 2;
    // Stored heights are put back on their rows; a zero height leaves the row alone.
    if (row >= 0 && t->LevelHeight(level) > 0) SetRowHeights(row, t->LevelHeight(level));
  }
}

void TSimpleGrid::SyncCurrentRecord() {
  // Does nothing while loading or without data. The editor is hidden unless always shown, and the
  // row moves only when the data's current record differs and is valid.
  if (!DataActive() || ComponentState().Contains(csLoading)) return;
  const int current = GetCurrentRecord();
  if (current == GetRecordIndex() || current < 0) return;
  if (!Options().Contains(goAlwaysShowEditor)) HideEditor();
  InvalidateVector(GetRow());
  SetRecordPos(RecordToGrid(current));
}

void TSimpleGrid::ApplyEditText() {
  // Writes the buffered text to the selected vector.
  if (TGridVector* v = GetSelectedVector()) v->SetEditText(editText_);
}

bool TSimpleGrid::EditTextChanged() {
  TGridVector* v = GetSelectedVector();
  return v != nullptr && v->GetEditText() != editText_;
}

// ---- Painting ------------------------------------------------------------------------

void TSimpleGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // Nothing is painted while hidden, loading, without data or without vectors.
  if (!Visible() || ComponentState().Contains(csLoading) || !DataActive() ||
      Vectors()->Count() == 0)
    return;
  const TGridCoord logical = GridToLogical(col, row);
  const int vectorIndex = logical.X, recordIndex = logical.Y;
  TTextFormat* format = state.Contains(gdFixed) ? FixedFormat() : Format();
  // A negative vector index in the fixed area is the indicator column; a negative record index is
  // a title row.
  if (state.Contains(gdFixed) && vectorIndex < 0) {
    DrawIndicatorCell(recordIndex, rect, format);
    return;
  }
  TGridVector* vector = GridVectors()->GridVector(vectorIndex);
  if (vector == nullptr || !vector->Visible()) return;
  if (recordIndex < 0) {
    DrawTitleCell(vector, col, row, recordIndex, vectorIndex, rect, format, state);
    return;
  }
  // Data cells use kind 1; the current record's focused cell uses 3 unless locked; the rest of the
  // current record uses 2 in a flipped grid.
  format = vector->GetKindFormat(1);
  if (recordIndex == GetCurrentRecord()) {
    if (vectorIndex == GetVectorIndex() && Focused() && !IsCurrentCellLocked())
      format = vector->GetKindFormat(3);
    else if (Flipped())
      format = vector->GetKindFormat(2);
  }
  DrawDataCell(vector, col, row, recordIndex, vectorIndex, rect, format, state);
}

void TSimpleGrid::DrawIndicatorCell(int recordIndex, TRect rect, TTextFormat* format) {
  const int current = GetCurrentRecord();
  // The current record's indicator is sunken, and indicatorPos_ keeps its grid row.
  if (recordIndex >= 0 && recordIndex == current) {
    format = SunkFixedFormat();
    indicatorPos_ = RecordToGrid(recordIndex);
  }
  int glyph = -1;
  bool selected = false;
  if (recordIndex >= 0) {
    // Moves to the painted record to read its multi-selection and always moves back, even on
    // exception.
    MoveToRecord(recordIndex);
    try {
      selected = IsMultiSelected();
    } catch (...) {
      MoveToRecord(current);
      throw;
    }
    MoveToRecord(current);
  }
  if (recordIndex >= 0 && (recordIndex == current || selected)) {
    glyph = GetIndicatorGlyph();
    if (glyph == 2 && selected) glyph = recordIndex == current ? 6 : 5;
  }
  // Unflipped, the indicator title cell spans every fixed row, lines included.
  if (!Flipped() && recordIndex < 0) {
    rect.Top = 0;
    rect.Bottom = SumRowHeights(0, GetFixedRows() - 1, true) + 1;
  }
  // An assigned handler replaces the default painting.
  if (OnDrawIndicatorColumn.Assigned()) {
    OnDrawIndicatorColumn(this, rect, current >= 0 && recordIndex == current, GetRecordState());
    return;
  }
  DrawGlyphContent(rect, format, QString(), glyph);
}

TExtendedTitle* TSimpleGrid::GroupTitleOf(int level, int vectorIndex, QString& text) {
  // Gives the group title over the vector with its caption, or nullptr and empty text when the
  // level is missing or the vector lies past the last title. It sets Position to the vector's
  // 1-based place in the span and permanently clears a caption that begins with '-'. Example: a
  // span of vectors 3..5 and vectorIndex 4 give Position 2.
  text.clear();
  TExtendedTitles* t = ExtendedTitles();
  if (level < 0 || level >= t->LevelCount() || t->TitleCount(level) == 0) return nullptr;
  if (vectorIndex > t->FieldIndex(level, t->TitleCount(level) - 1)) return nullptr;
  const int index = t->TitleIndex(level, vectorIndex);
  TExtendedTitle& title = t->Title(level, index);
  title.Position = vectorIndex - t->FirstVector(level, index) + 1;
  if (title.Caption.startsWith(QLatin1Char('-'))) title.Caption.clear();
  text = title.Caption;
  return &title;
}

// The column's own title is painted in title row `row`: the vector title row, or a level above
// it over which the title grows because the column has no group title there (nor below).
bool TSimpleGrid::TitleCovers(int col, int row) {
  const int last = GetFixedRows() - 1;
  if (row == last) return true;
  const int vectorIndex = GridToVector(col);
  QString text;
  // Any group caption between this row and the vector title row claims the cell for the group.
  for (int level = 0; level < last - row; ++level) {
    GroupTitleOf(level, vectorIndex, text);
    if (!text.isEmpty()) return false;
  }
  return true;
}

void TSimpleGrid::DrawTitleCell(TGridVector* vector, int col, int row, int recordIndex,
                                int vectorIndex, TRect rect, TTextFormat* format, TGridDrawState) {
  TExtendedTitles* t = ExtendedTitles();
  // Record index -2 is level 0, -3 is level 1 and so on; -1 is the vector title row. Group titles
  // are painted only when unflipped.
  if (recordIndex < -1) {
    if (!Flipped()) DrawGroupTitle(vector, col, row, -recordIndex - 2, rect);
    return;
  }
  TTextTitle* title = vector->Title();
  const QString caption = title->Caption();
  if (defaultDrawingTitle_) {
    if (!Flipped() && t->LevelCount() > 0 && GetFixedRows() > 1) {
      // Grow over the levels where this vector has no group title of its own.
      int grown = 0;
      QString text;
      // Grows up one row plus grid line per level until the first level with a caption.
      for (int level = 0; level < t->LevelCount(); ++level) {
        GroupTitleOf(level, vectorIndex, text);
        if (!text.isEmpty()) break;
        const int r = row - level - 1;
        if (r < 0) break;
        grown += RowHeights(r) + GridLineWidth();
      }
      if (grown > 0) rect.Top -= grown;
    }
    // Sum titles are right-justified in kind 4 with no indicator image.
    if (IsSumTitle())
      DrawTitleContent(rect, vector->GetKindFormat(4), vector, caption, -1, -1, taRightJustify);
    else
      DrawTitleContent(rect, format, vector, caption, title->IndIndex(), -1, title->Alignment());
  }
  // Runs even when default drawing is off.
  DoDrawTitleCell(rect, caption, vector);
}

void TSimpleGrid::DrawGroupTitle(TGridVector* vector, int col, int row, int level, TRect rect) {
  (void)col;
  QString text;
  const int vectorIndex = vector->Index();
  TExtendedTitle* title = GroupTitleOf(level, vectorIndex, text);
  // An empty group cell belongs to the cell below it, which grows over it when painted.
  if (title == nullptr || text.isEmpty()) return;
  TExtendedTitles* t = ExtendedTitles();
  const int index = t->TitleIndex(level, vectorIndex);
  const int first = t->FirstVector(level, index);
  const int last = t->FieldIndex(level, index);
  // Position 2 or more means this is not the span's first vector. The first cell paints the title
  // while visible; otherwise this cell widens left by each earlier member's width plus one line.
  if (title->Position >= 2) {
    // The span's first cell paints the whole title; when it is scrolled away this one does,
    // moved left over the members before it.
    const TRect firstRect = CellRect(VectorToGrid(first), row);
    if (!firstRect.IsEmpty()) return;
    for (int v = first; v < vectorIndex; ++v) rect.Left -= GridVectors()->Vector(v)->Width() + 1;
  }
  // Upwards over the empty levels above, rightwards over the rest of the span.
  QString above;
  for (int up = level + 1; up < t->LevelCount(); ++up) {
    GroupTitleOf(up, vectorIndex, above);
    if (!above.isEmpty()) break;
    const int r = row - (up - level);
    if (r < 0) break;
    rect.Top -= RowHeights(r) + GridLineWidth();
  }
  GroupTitleOf(level, vectorIndex, text);  // Position back for this vector
  // Widens right over the rest of the span, capped at the vector count.
  for (int v = vectorIndex + 1; v <= last && v < Vectors()->Count(); ++v)
    rect.Right += GridVectors()->Vector(v)->Width() + 1;
  TTextFormat* format = vector->GetKindFormat(0);
  TFont savedFont;
  savedFont.Assign(format->Font());
  // The change callback is detached so the temporary style and size fire no notifications; font
  // and callback come back afterwards, also on exception.
  auto restore = format->Font()->ChangeCallback;
  format->Font()->ChangeCallback = nullptr;
  format->Font()->SetStyle(title->FontStyle);
  if (title->FontSize > 0) format->Font()->SetSize(title->FontSize);
  try {
    DrawTitleContent(rect, format, vector, text, IsSumTitle() ? vector->Title()->IndIndex() : -1,
                     -1, title->Alignment);
  } catch (...) {
    format->Font()->Assign(&savedFont);
    format->Font()->ChangeCallback = restore;
    throw;
  }
  format->Font()->Assign(&savedFont);
  format->Font()->ChangeCallback = restore;
}

void TSimpleGrid::DrawDataCell(TGridVector* vector, int col, int row, int recordIndex,
                               int vectorIndex, TRect rect, TTextFormat* format,
                               TGridDrawState state) {
  const int current = GetCurrentRecord();
  // Moves to the painted record so the vector reads its values, and moves back even on exception.
  MoveToRecord(recordIndex);
  try {
    const bool focusedCell = Focused() && recordIndex == current && vectorIndex == GetVectorIndex();
    // The focused cell passes -1 instead of GetCellColor, so the focus format is not recoloured.
    const TColor colour = focusedCell ? -1 : GetCellColor(vector);
    QString text;
    GetCellText(text, vector, recordIndex, vectorIndex);
    if (defaultDrawing_) {
      DrawDataContent(rect, format, vector, text, -1, 0, colour, vector->Alignment());
      if (recordIndex == current) {
        // HasEditButton takes the row when flipped and col - 1 otherwise, since column 0 is the
        // indicator. The button is drawn only while its left edge is within GridWidth().
        const bool button = Flipped() ? HasEditButton(row) : HasEditButton(col - 1);
        if (button && rect.Right - buttonWidth_ <= GridWidth()) DrawButton(rect, col, row);
      }
    }
    DoDrawColumnCell(rect, vectorIndex, vector, state);
  } catch (...) {
    MoveToRecord(current);
    throw;
  }
  MoveToRecord(current);
}

TRect TSimpleGrid::ButtonRect(int col, int row) const {
  TRect r = CellRect(col, row);
  // An invisible cell gives an empty rect; otherwise the rightmost buttonWidth_ pixels, never
  // wider than the cell.
  if (r.IsEmpty()) return r;
  r.Left = std::max(r.Left, r.Right - buttonWidth_);
  return r;
}

void TSimpleGrid::DrawButton(const TRect& cell, int col, int row) {
  TRect b = cell;
  b.Left = std::max(cell.Left, cell.Right - buttonWidth_);
  if (b.Left > GridWidth()) return;
  TCanvas* canvas = Canvas();
  const bool pressed = pressed_ == TGridCoord{col, row};
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(b);
  // Unpressed buttons get a raised bevel; pressed ones are flat, with the glyph shifted one pixel.
  if (!pressed) {
    canvas->Pen()->SetColor(clBtnHighlight);
    canvas->MoveTo(b.Left, b.Bottom - 1);
    canvas->LineTo(b.Left, b.Top);
    canvas->LineTo(b.Right - 1, b.Top);
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->LineTo(b.Right - 1, b.Bottom - 1);
    canvas->LineTo(b.Left, b.Bottom - 1);
  }
  canvas->Brush()->SetColor(clBlack);
  if (HasDropDownButton(col, row)) {
    const int cx = b.Left + b.Width() / 2 + (pressed ? 1 : 0);
    const int cy = b.Top + b.Height() / 2 + (pressed ? 1 : 0);
    canvas->Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
  } else {
    // Without a drop-down, three squares of side height/8 (at least 1) are spaced three sides
    // apart.
    const int side = std::max((b.Height() + 1) / 8, 1);
    const int x = b.Left + (pressed ? b.Width() / 2 : b.Width() / 2 - 1);
    const int y = b.Top + b.Height() / 2;
    for (int dx : {-3 * side, 0, 3 * side}) canvas->FillRect(Bounds(x + dx, y, side, side));
  }
  // Keeps further drawing on the canvas, such as DoDrawColumnCell, off the button.
  canvas->ExcludeClipRect(b);
}

// ---- Editor hooks --------------------------------------------------------------------

QString TSimpleGrid::GetEditText(int, int) {
  TGridVector* v = GetSelectedVector();
  // Reading refreshes the buffer from the vector, discarding text not yet applied.
  editText_ = v != nullptr ? v->GetEditText() : QString();
  return editText_;
}

// Only buffers; ApplyEditText writes it to the vector.
void TSimpleGrid::SetEditText(int, int, const QString& text) { editText_ = text; }

QString TSimpleGrid::GetEditMask(int, int) {
  TGridVector* v = DataActive() ? GetSelectedVector() : nullptr;
  return v != nullptr ? v->GetEditMask() : QString();
}

// The editor shows only while updates are allowed.
bool TSimpleGrid::CanEditShow() { return UpdatesAllowed() && TTextGrid::CanEditShow(); }

bool TSimpleGrid::SelectedCellEditable() {
  TGridVector* v = GetSelectedVector();
  return v != nullptr && v->CanEdit();
}

int TSimpleGrid::GetMaxLength() {
  TGridVector* v = GetSelectedVector();
  return v != nullptr ? v->GetMaxLength() : 0;
}

QChar TSimpleGrid::GetPasswordChar() {
  TGridVector* v = GetSelectedVector();
  return v != nullptr ? v->GetPasswordChar() : QChar();
}

// ---- Keys and mouse ------------------------------------------------------------------

void TSimpleGrid::KeyDown(quint16& key, TShiftState shift) {
  // Unless the editor is always shown, Enter commits an open editor or opens one on an editable
  // cell. The key is consumed either way.
  if (key == VK_RETURN && !Options().Contains(goAlwaysShowEditor)) {
    if (EditorMode())
      CommitEditor();
    else if (SelectedCellEditable())
      ShowEditor();
    key = 0;
    return;
  }
  // F2 is swallowed on a non-editable cell so the base grid opens no editor.
  if (key == VK_F2 && !EditorMode() && !SelectedCellEditable()) {
    key = 0;
    return;
  }
  TTextGrid::KeyDown(key, shift);
}

bool TSimpleGrid::EditorKeyPress(QChar ch) {
  TGridVector* v = GetSelectedVector();
  // A read-only vector hides the editor and refuses the key.
  if (v != nullptr && v->GetReadOnly()) {
    HideEditor();
    return false;
  }
  return TTextGrid::EditorKeyPress(ch);
}

void TSimpleGrid::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Marks a press begun in this grid; DoMouseUp ignores releases without one.
  mouseDown_ = true;
  const TGridCoord cell = MouseCoord(x, y);
  TTextGrid::DoMouseDown(button, shift, x, y);
  // A press on the in-cell button of the current cell is held until the release.
  if (button != mbLeft || cell.X < 0 || !DataActive()) return;
  const TGridCoord logical = GridToLogical(cell.X, cell.Y);
  // Only the button of the cell that is current after the base handling can be pressed.
  if (logical.Y < 0 || logical.Y != GetCurrentRecord() || logical.X != GetVectorIndex()) return;
  const bool button_ = Flipped() ? HasEditButton(cell.Y) : HasEditButton(cell.X - 1);
  if (!button_ || !ButtonRect(cell.X, cell.Y).Contains(TPoint{x, y})) return;
  pressed_ = cell;
  // The editor is hidden so the pressed button shows.
  if (EditorMode()) HideEditor();
  InvalidateCell(cell.X, cell.Y);
}

void TSimpleGrid::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Read before the base handling so a release that ends a column or row resize is not taken as a
  // click.
  const TGridState was = GridState();
  TTextGrid::DoMouseUp(button, shift, x, y);
  if (!mouseDown_) return;
  mouseDown_ = false;
  // Releasing over the held button runs the drop-down or ellipsis action; releasing elsewhere only
  // unpresses it. Neither counts as a cell click.
  if (pressed_.X >= 0) {
    const TGridCoord cell = pressed_;
    pressed_ = TGridCoord{-1, -1};
    InvalidateCell(cell.X, cell.Y);
    if (button == mbLeft && ButtonRect(cell.X, cell.Y).Contains(TPoint{x, y})) {
      if (HasDropDownButton(cell.X, cell.Y))
        DoEditButtonClick();
      else
        DoEllipsisClick();
    }
    return;
  }
  if (was == gsColSizing || was == gsRowSizing) return;
  // A click inside the open editor's cell is left to the editor.
  if (EditorMode() && CellRect(Col(), Row()).Contains(TPoint{x, y})) return;
  if (button != mbLeft) return;
  const TGridCoord cell = MouseCoord(x, y);
  if (cell.X < 0) return;
  const TGridCoord logical = GridToLogical(cell.X, cell.Y);
  if (GridVectors()->GridVector(logical.X) == nullptr) return;
  DoCellClick(GetSelectedVector());
  // A title click counts only where the vector's own title is painted, not on group title cells.
  if (!Flipped() && cell.Y >= 0 && cell.Y < GetFixedRows() && TitleCovers(cell.X, cell.Y))
    if (TGridVector* v = GridVectors()->GridVector(GridToVector(cell.X))) DoTitleClick(v);
}
