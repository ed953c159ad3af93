// The record grid: records as columns and fields as rows. With SecondColWidth 0 it is a
// record card, one value column filling the width; otherwise several records side by side.
// Keys are turned sideways before the data grid's own handling sees them.
#include "controls/data_grid.h"

#include "db/metadata_registry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <algorithm>

namespace {

// One hint function for the whole process, replaced by SetListParamHint. While it is empty (false
// when tested), SqlHintField finds no field and GetCellHint gives the base grid's hint.
orvdbgrid::TListParamHint& ParamHint() {
  static orvdbgrid::TListParamHint hint;
  return hint;
}

// The last hint computed, for the process: the same tag of the same list record's same SQL
// field answers from here (the field counts: each statement has its own procedure).
struct THintCache {
  // RootID, Field and Tag form the key and Text the answer. The key is stored before the hint
  // function is asked, so an empty answer is also remembered and returned as empty for the same
  // key.
  QString RootID, Field, Text;
  int Tag = 0;
};
THintCache& HintCache() {
  static THintCache cache;
  return cache;
}

// Lines of a caption: a break is CR, LF or both.
int CaptionLines(const QString& text) {
  // A trailing break counts as a line of its own. "A\r\nB" gives 2, because the CR before an LF is
  // skipped and the LF counts. "A\rB\n" gives 3.
  int lines = 1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) ++lines;
  }
  return lines;
}

// Matches only the three statement fields, whatever their case.
bool IsSqlField(const QString& name) {
  const QString n = name.toUpper();
  return n == QLatin1String("INSERTSQL") || n == QLatin1String("MODIFYSQL") ||
         n == QLatin1String("DELETESQL");
}

}  // namespace

namespace orvdbgrid {

void SetListParamHint(TListParamHint hint) {
  // The cache is cleared with the function, so answers from the previous function are never
  // returned.
  ParamHint() = std::move(hint);
  HintCache() = THintCache{};
}

// Finds the nearest colon at or before the index and reads the signed number after it; Position is
// 1 plus the commas between the preceding ';' (or the text start) and that colon. For
// "a,b:12;c:-3": index 5 gives Tag 12, Position 2; index 9 gives Tag -3, Position 1.
TTagAt TagAt(const QString& text, int index) {
  TTagAt out;
  if (index < 0 || index >= text.size()) return out;
  const int colon = int(text.lastIndexOf(QLatin1Char(':'), index));
  // No colon (-1), or a colon as the first character, gives the empty result.
  if (colon < 1) return out;
  int i = colon + 1;
  const bool negative = i < text.size() && text[i] == QLatin1Char('-');
  if (negative) ++i;
  qint64 value = 0;
  // At most 100 digits are read, and the value is held at 2147483647, so the int cast below cannot
  // overflow.
  for (int n = 0; i < text.size() && n < 100 && text[i].isDigit(); ++i, ++n)
    value = std::min<qint64>(value * 10 + text[i].digitValue(), 2147483647);
  // No digits, or only zeros, leaves Tag 0, which callers read as "no tag".
  if (value == 0) return out;
  out.Tag = int(negative ? -value : value);
  const int start = int(text.lastIndexOf(QLatin1Char(';'), colon)) + 1;
  out.Position = 1 + int(text.mid(start, colon - start).count(QLatin1Char(',')));
  return out;
}

}  // namespace orvdbgrid

ORV_DESCRIBE(TOrvDBRecordGrid) {
  c.Prop("FirstColWidth", &TOrvDBRecordGrid::FirstColWidth, &TOrvDBRecordGrid::SetFirstColWidth);
  c.Prop("SecondColWidth", &TOrvDBRecordGrid::SecondColWidth,
         &TOrvDBRecordGrid::SetSecondColWidth);
}

ORV_DESCRIBE(TOrvDBRecGrid) {
  c.Prop("DataSource", &TOrvDBRecGrid::GetDataSource, &TOrvDBRecGrid::SetDataSource);
}

ORV_DESCRIBE(TOrvObjGrid) {
  c.Prop("ConfirmDelete", &TOrvObjGrid::ConfirmDelete, &TOrvObjGrid::SetConfirmDelete);
  // The base grid's options stand under the usual name; the data grid's own, under DBOptions
  // (stored after them, so that a stored grid gets its own options back exactly).
  c.Prop("Options", &TOrvObjGrid::GridOptions, &TOrvObjGrid::SetGridOptions);
  c.Prop("DBOptions", &TOrvObjGrid::Options, &TOrvObjGrid::SetOptions);
}

TOrvDBRecordGrid::TOrvDBRecordGrid(TComponent* owner) : TOrvCustomDBGrid(owner) {
  // Flipped: each record is a column and each field is a row. 160 pixels is the width of a record
  // column until SecondColWidth sets another.
  SetFlipped(true);
  SetDefaultColWidth(160);
  SetScrollBars(ssBoth);
}

void TOrvDBRecordGrid::SetFirstColWidth(int v) {
  TOrvDBGridOptions options = Options();
  if (v < 1)
    options -= TOrvDBGridOptions{dgTitles};
  else
    options += TOrvDBGridOptions{dgTitles};
  // Titles are switched on or off even when the width has not changed. SetGridOptions calls this
  // with the current width for that reason alone.
  if (options != Options()) SetOptions(options);
  if (v == firstColWidth_) return;
  firstColWidth_ = v;
  UpdateRowCount();
}

void TOrvDBRecordGrid::SetSecondColWidth(int v) {
  if (v == secondColWidth_) return;
  // Negative widths become 0, the card form. The comparison above uses the unclamped value.
  secondColWidth_ = std::max(0, v);
  ApplyColumnWidths();
  UpdateRowCount();
}

void TOrvDBRecordGrid::GetFieldCaption(QString& caption, TField* field) {
  if (TPropDesc* desc = orvdblists::FieldPropDesc(field)) {
    // A field with a property description always gets that description's caption, or its name when
    // the caption is empty. Only fields without a description get the base grid's caption.
    caption = desc->Caption();
    if (caption.isEmpty()) caption = desc->GetName();
    return;
  }
  TOrvCustomDBGrid::GetFieldCaption(caption, field);
}

bool TOrvDBRecordGrid::DoIsFieldVisible(TField* field) {
  // Visibility follows the property control for the grid's current View.
  if (TPropControl* control = orvdblists::FieldPropControl(field))
    return control->GetPropertyVisible(View());
  return TOrvCustomDBGrid::DoIsFieldVisible(field);
}

void TOrvDBRecordGrid::RebuildVectors() {
  // While loading nothing is laid out; a later rebuild does it.
  if (ComponentState().Contains(csLoading)) return;
  InternalLayout();
  SetDefaultRowHeight(GetTextRowHeight(Format()) * std::max(1, RowLines()));
  UpdateRowCount();
  // A form's enter handler looks at the rows: it sees the new ones.
  if (Focused()) OnEnter(this);
  Invalidate();
}

void TOrvDBRecordGrid::UpdateRowCount() {
  // The logical count never drops below 1.
  if (GetLogicalRecordCount() < 1) SetLogicalRecordCount(1);
  ApplyColumnWidths();
  TDataSet* ds = DataSet();
  TOrvGridDataLink* link = DataLink();
  if (link->Active() && ds != nullptr && ds->ViewCount() > 0 && GridWidth() > 0) {
    // The card shows one record with a one-record buffer.
    if (secondColWidth_ == 0) {
      SetLogicalRecordCount(1);
      link->SetBufferCount(1);
    } else {
      // The count of 100 is set before VisibleColCount is read. The buffer then takes one record
      // per visible column, and the count falls to what the link actually holds. For example, 3
      // visible columns over a 2-record dataset gives a buffer of 3 and a logical count of 2.
      SetLogicalRecordCount(100);
      link->SetBufferCount(std::max(1, VisibleColCount()));
      SetLogicalRecordCount(std::max(1, link->RecordCount()));
    }
    ApplyColumnWidths();
    SyncCurrentRecord();
    Invalidate();
  } else {
    // With no active link, no views or no width, a single record is shown.
    SetLogicalRecordCount(1);
  }
}

void TOrvDBRecordGrid::ApplyColumnWidths() {
  // Fields run down the card: a caption of several lines gets a row tall enough for all of
  // them.
  const int rowLines = std::max(1, RowLines());
  // A line more of the title font: its text height, without the cell's margin.
  const int titleLine = GetTextRowHeight(FixedFormat()) - 5;
  for (int i = 0; i < Columns()->Count(); ++i) {
    const int row = VectorToGrid(i);
    if (row < 0 || row >= RowCount()) continue;
    TOrvDBVector* column = Columns()->GetVector(i);
    const QString caption = column->Title() != nullptr ? column->Title()->Caption()
                                                       : column->GetDefaultCaption();
    const int lines = CaptionLines(caption);
    // Each caption line beyond RowLines adds one title-font line. With a default height of 20,
    // RowLines 1, a 3-line caption and a title line of 16, the height is 20 + 2*16 = 52.
    const int height =
        lines <= rowLines ? DefaultRowHeight() : DefaultRowHeight() + (lines - rowLines) * titleLine;
    if (RowHeights(row) != height) SetRowHeights(row, height);
  }
  // Widths are only set with at least a caption column and one record column, and a positive grid
  // width.
  if (GridWidth() <= 0 || ColCount() < 2) return;
  if (secondColWidth_ > 0) SetDefaultColWidth(secondColWidth_);
  const int lines = Options().Contains(dgColLines) ? GridLineWidth() : 0;
  if (!Options().Contains(dgTitles)) {
    // Without titles, column 0 is the value column and takes the whole width, less the lines and a
    // 2-pixel border.
    SetColWidths(0, std::max(1, GridWidth() - (lines > 0 ? 2 * lines + 2 : 0)));
    return;
  }
  int first = firstColWidth_;
  // A FirstColWidth of 0 or less sizes the caption column to the widest caption plus 4.
  if (first <= 0) {
    TCanvas* canvas = MeasureCanvas();
    for (int i = 0; i < Columns()->Count(); ++i) {
      TOrvDBVector* column = Columns()->GetVector(i);
      const QString caption = column->Title() != nullptr ? column->Title()->Caption()
                                                         : column->GetDefaultCaption();
      first = std::max(first, canvas->TextWidth(caption) + 4);
    }
  }
  SetColWidths(0, std::max(1, first));
  const int value = std::max(1, GridWidth() - first - (lines > 0 ? 4 * lines + 2 : 0));
  // A fixed SecondColWidth is only narrowed when it would overflow. With a grid width of 400, a
  // first column of 120 and line width 1, the value is 400-120-6 = 274; a column of 300 shrinks to
  // 274.
  if (secondColWidth_ == 0 || value < ColWidths(1)) SetColWidths(1, value);
}

void TOrvDBRecordGrid::Scroll(int distance) {
  (void)distance;
  // When the link's record count and the logical count differ, the layout is recounted before the
  // current record is synced.
  if (DataLink()->RecordCount() != GetLogicalRecordCount()) UpdateRowCount();
  SyncCurrentRecord();
  Invalidate();
  UpdateVertScrollBar();
}

// Fields run down and records across: the arrows turn with them.
void TOrvDBRecordGrid::KeyDown(quint16& key, TShiftState shift) {
  const TShiftState ctrlOnly{ssCtrl};
  // A value being typed keeps its caret keys, as in a list's editor: turned into moves, End
  // would take the keys typed next to the last field.
  if (EditorMode() && !shift.Contains(ssCtrl) &&
      (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END))
    return;
  // Unshifted keys: PgUp and PgDn become Home and End, Up and Down become Left and Right, and Left
  // and Right become Up and Down. When RecordColumns is 0, Left and Right become 0 and are
  // dropped.
  if (shift.Empty()) {
    switch (key) {
      case VK_PRIOR: key = VK_HOME; break;
      case VK_NEXT: key = VK_END; break;
      case VK_UP: key = VK_LEFT; break;
      case VK_DOWN: key = VK_RIGHT; break;
      case VK_LEFT: key = RecordColumns() != 0 ? VK_UP : 0; break;
      case VK_RIGHT: key = RecordColumns() != 0 ? VK_DOWN : 0; break;
      default: break;
    }
  } else if (shift == ctrlOnly) {
    switch (key) {
      case VK_PRIOR: key = VK_HOME; shift = {}; break;
      case VK_NEXT: key = VK_END; shift = {}; break;
      case VK_UP:
      case VK_DOWN: shift = {}; break;
      default: break;
    }
  }
  // A key turned to 0 is swallowed here and never reaches the base grid.
  if (key == 0) return;
  // Home and End walk the fields, never the records.
  if (shift.Empty() && (key == VK_HOME || key == VK_END)) {
    if (DataActive() && Columns()->Count() > 0)
      SetSelectedIndex(key == VK_HOME ? 0 : Columns()->Count() - 1);
    key = 0;
    return;
  }
  TOrvCustomDBGrid::KeyDown(key, shift);
}

void TOrvDBRecordGrid::ScrollAction(int bar, int code, int pos) {
  TDataSet* ds = DataSet();
  // Without active data, the plain grid scrolls its cells.
  if (!DataActive() || ds == nullptr) {
    TCustomGrid::ScrollAction(bar, code, pos);
    return;
  }
  if (bar == SB_HORZ) {  // records
    TOrvGridDataLink* link = DataLink();
    const int page = std::max(1, VisibleColCount());
    switch (code) {
      // MoveBy(-(ActiveRecord+1)) lands just before the first buffered record, and the line-down
      // case lands just after the last one. With 4 buffered records and active record 2, the steps
      // are -3 and +2.
      case SB_LINEUP: ds->MoveBy(-(link->ActiveRecord() + 1)); break;
      case SB_LINEDOWN: ds->MoveBy(link->RecordCount() - link->ActiveRecord()); break;
      case SB_PAGEUP: ds->MoveBy(-page); break;
      case SB_PAGEDOWN: ds->MoveBy(page); break;
      case SB_TOP: ds->First(); break;
      case SB_BOTTOM: ds->Last(); break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: TOrvCustomDBGrid::ScrollAction(bar, code, pos); return;
      default: break;
    }
    UpdateVertScrollBar();
    return;
  }
  // Fields.
  const int count = Columns()->Count();
  if (count == 0) return;
  const int page = std::max(1, VisibleRowCount());
  const int top = GridToVector(TopRow());
  switch (code) {
    // Line steps select the field just above the top row, or just below the visible page.
    case SB_LINEUP: SetSelectedIndex(top - 1); break;
    case SB_LINEDOWN: SetSelectedIndex(top + page); break;
    case SB_PAGEUP: SetSelectedIndex(GetVectorIndex() - page); break;
    case SB_PAGEDOWN: SetSelectedIndex(GetVectorIndex() + page); break;
    case SB_TOP: SetSelectedIndex(0); break;
    case SB_BOTTOM: SetSelectedIndex(count - 1); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      TCustomGrid::ScrollAction(bar, code, pos);
      // After the plain grid moves to the thumb, the field at the new top row is selected.
      SetSelectedIndex(GridToVector(TopRow()));
      break;
    default: break;
  }
}

// ---- TOrvObjGrid ---------------------------------------------------------------------

bool TOrvObjGrid::ConfirmDelete() const { return Options().Contains(dgConfirmDelete); }

void TOrvObjGrid::SetConfirmDelete(bool v) {
  TOrvDBGridOptions options = Options();
  if (v)
    options += TOrvDBGridOptions{dgConfirmDelete};
  else
    options -= TOrvDBGridOptions{dgConfirmDelete};
  // The indicator is removed whatever the value is.
  options -= TOrvDBGridOptions{dgIndicator};
  SetOptions(options);
}

TOrvDBGridOptions TOrvObjGrid::FromGridOptions(TGridOptions v) {
  // The result starts empty, so any data-grid option not derived below, titles included, is off
  // after the conversion. Either the fixed or the plain line flag gives lines, and either sizing
  // or moving gives resizing.
  TOrvDBGridOptions out;
  if (v.Contains(goFixedVertLine) || v.Contains(goVertLine)) out += TOrvDBGridOptions{dgColLines};
  if (v.Contains(goFixedHorzLine) || v.Contains(goHorzLine)) out += TOrvDBGridOptions{dgRowLines};
  if (v.Contains(goColSizing) || v.Contains(goColMoving))
    out += TOrvDBGridOptions{dgColumnResize};
  if (v.Contains(goTabs)) out += TOrvDBGridOptions{dgTabs};
  if (v.Contains(goRowSelect)) out += TOrvDBGridOptions{dgRowSelect};
  if (v.Contains(goEditing)) out += TOrvDBGridOptions{dgEditing};
  if (v.Contains(goAlwaysShowEditor)) out += TOrvDBGridOptions{dgAlwaysShowEditor};
  return out;
}

TGridOptions TOrvObjGrid::GridOptions() const { return TCustomGrid::Options(); }

void TOrvObjGrid::SetGridOptions(TGridOptions v) {
  if (v == GridOptions()) return;
  SetOptions(FromGridOptions(v));
  SetFirstColWidth(FirstColWidth());  // sets or clears the titles again
}

namespace {
bool IsListOfLists(TDataSet* ds) {
  // True only when the dataset's list description has one of the two IDs below. With no dataset or
  // no description the ID is empty and matches neither.
  TListDesc* list = ds != nullptr ? orvdblists::ObjListDesc(ds) : nullptr;
  const QString listId = list != nullptr ? list->GetListID() : QString();
  return listId == QStringLiteral("фп_списки") || listId == QStringLiteral("рп_списки");
}
}  // namespace

TField* TOrvDBRecordGrid::SqlHintField(int x, int y) {
  if (!ParamHint() || !IsListOfLists(DataSet())) return nullptr;
  // Fields run down the grid, so the field is taken from the mouse row. A row below 0 is outside
  // the field rows.
  const TGridCoord cell = MouseCoord(x, y);
  if (cell.Y < 0) return nullptr;
  TOrvDBVector* column = Column(GridToVector(cell.Y));
  TField* field = column != nullptr ? column->Field() : nullptr;
  return field != nullptr && IsSqlField(field->FieldName()) ? field : nullptr;
}

void TOrvDBRecordGrid::DoMouseMove(TShiftState shift, int x, int y) {
  TOrvCustomDBGrid::DoMouseMove(shift, x, y);
  // Over any other cell the hint state is left untouched. Over an SQL field, an empty hint also
  // turns hints off.
  if (SqlHintField(x, y) == nullptr) return;
  QString text;
  GetCellHint(text, x, y);
  SetShowHint(!text.isEmpty());
  if (!text.isEmpty()) SetHint(text);
}

void TOrvDBRecordGrid::GetCellHint(QString& text, int x, int y) {
  // The text is cleared first, so each early return leaves no hint.
  text.clear();
  TDataSet* ds = DataSet();
  if (!ParamHint() || !IsListOfLists(ds)) {
    TOrvCustomDBGrid::GetCellHint(text, x, y);
    return;
  }
  TField* field = SqlHintField(x, y);
  if (field == nullptr) return;
  const QString sql = field->AsString();
  // The offset is measured from the right edge of the caption column.
  const int offset = x - ColWidths(0);
  TCanvas* canvas = MeasureCanvas();
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(Format()->Font());
  // The mouse must lie within the SQL text's width plus 4, measured in the value font. The canvas
  // font is restored after measuring.
  const bool inside = !sql.isEmpty() && offset > 0 && offset < canvas->TextWidth(sql) + 4;
  // The character under the mouse: the shortest beginning of the text as wide as the offset.
  int lo = 1, hi = int(sql.size());
  // Binary search for the shortest prefix at least as wide as the offset; its last character is
  // under the mouse. If the prefixes "I", "IN" and "INS" are 8, 17 and 26 wide and the offset is
  // 25, then lo = 3 and the character index is 2.
  while (inside && lo < hi) {
    const int mid = (lo + hi) / 2;
    if (canvas->TextWidth(sql.left(mid)) >= offset)
      hi = mid;
    else
      lo = mid + 1;
  }
  canvas->Font()->Assign(&saved);
  if (!inside) return;
  const orvdbgrid::TTagAt tag = orvdbgrid::TagAt(sql, lo - 1);
  if (tag.Tag == 0) return;
  const QString rootId = ds->FieldByName(QStringLiteral("ROOTID"))->AsString();
  THintCache& cache = HintCache();
  if (cache.RootID == rootId && cache.Tag == tag.Tag && cache.Field == field->FieldName()) {
    text = cache.Text;
    return;
  }
  cache = THintCache{rootId, field->FieldName(), QString(), tag.Tag};
  // The tag's position in its comma list is passed along with the list record, the field and the
  // tag.
  text = ParamHint()(field, rootId, tag.Tag, tag.Position);
  if (!text.isEmpty()) cache.Text = text;
}
