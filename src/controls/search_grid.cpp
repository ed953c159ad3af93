/*
 * Implements the search grid, a flipped grid with one row per searchable property of the dataset's
 * list. Column 0 is a fixed title column, and column c holds criterion c - 1 of each row. Criteria
 * live in each TOrvSearchVector's Criteria. CriteriaRows and FilterOptions pass them, with the
 * state boxes, to searchfilter. ApplyFilter then puts the result in force through the list's
 * filter, records it among the list's saved searches and names it in the combo box. LoadSearch and
 * MakeSearchObject move criteria between the grid and saved searches, while cell edits, key
 * handling and column fitting keep the columns in step with the criteria.
 */
#include "search_grid.h"

#include "data_grid.h"
#include "grid_input.h"

#include "core/root_environment.h"
#include "core/messages.h"
#include "core/toolbox.h"
#include "db/app_server_mode.h"
#include "db/interfaces.h"
#include "db/metadata_registry.h"
#include "db/list_filter.h"
#include "db/saved_searches.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/classes/classregistry.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/buttons.h"
#include "platform/ui/clipbrd.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/graphics.h"
#include "platform/ui/listboxes.h"

#include <algorithm>
#include <vector>

namespace {
// The F7 key: the function keys have consecutive codes starting at VK_F1.
constexpr quint16 kKeyF7 = VK_F1 + 6;

// A list caption may hold line breaks for a two-line grid title; a search row and the filter
// caption have one line, where a dropped break would glue the words together.
QString OneLineCaption(const QString& caption) {
  QString text = caption;
  // The pair is replaced first, so "\r\n" gives one blank and not two.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// The list's filter decides where a search applies; a dataset without a list control
// filters its rows itself.
template <typename Use>
auto WithFilter(TDataSet* dataSet, Use use) {
  // When the list has no filter, a temporary one over the dataset is used. It lives only for the
  // call, so use must not keep it.
  if (TListFilter* owned = orvdblists::ListFilterOf(dataSet)) return use(*owned);
  TListFilter plain(dataSet);
  return use(plain);
}
}  // namespace

// ---- rows ---------------------------------------------------------------------------------

void TOrvSearchVector::SetCriterionAt(int index, const QString& text) {
  // A negative index is ignored. A shorter row is padded with empty criteria, so index 2 on an
  // empty row gives "", "", text.
  if (index < 0) return;
  while (Criteria.size() <= index) Criteria << QString();
  Criteria[index] = text;
}

QString TOrvSearchVector::PropName() const {
  return PropDesc != nullptr ? PropDesc->GetName() : QString();
}

QString TOrvSearchVector::GetDisplayText() const {
  auto* grid = dynamic_cast<TOrvSearchGrid*>(Grid());
  // Returns the row's criterion in the grid's current criterion column, or empty text when the
  // vector is outside a search grid.
  return grid != nullptr ? Criterion(grid->CriterionIndex()) : QString();
}

void TOrvSearchVector::GetValue(Variant& value) const { value = Variant(GetDisplayText()); }

TTextTitle* TOrvSearchVector::CreateTitle(TCollection* collection) {
  return new TOrvSearchVectorTitle(collection, this);
}

void TOrvSearchGridVectors::Rebuild() {
  // A rebuild of the vectors rebuilds the rows from the dataset's list.
  if (auto* grid = dynamic_cast<TOrvSearchGrid*>(Grid())) grid->RebuildRows();
}

// ---- construction and properties ---------------------------------------------------------

TOrvSearchGrid::TOrvSearchGrid(TComponent* owner) : TOrvCustomGrid(owner) {}

void TOrvSearchGrid::AfterConstruction() {
  TOrvCustomGrid::AfterConstruction();
  // Flipped: each vector is a row, with column 0 as its fixed title and column 1 for the first
  // criterion.
  SetFlipped(true);
  SetDefaultColWidth(100);
  // Starts with two columns, the titles and one criterion column.
  SetColCount(2);
  SetFixedCols(1);
  SetFixedRows(0);
  SetColWidths(0, titleColumnWidth_);
  SetScrollBars(ssBoth);
}

TTextVectors* TOrvSearchGrid::CreateVectors() {
  return new TOrvSearchGridVectors(this, TOrvSearchVector::StaticClass());
}

void TOrvSearchGrid::SetTitleColumnWidth(int value) {
  if (value == titleColumnWidth_) return;
  titleColumnWidth_ = value;
  SetColWidths(0, value);
  RebuildRows();
}

void TOrvSearchGrid::SetDataColumnWidth(int value) {
  if (value == dataColumnWidth_) return;
  dataColumnWidth_ = value;
  SetDefaultColWidth(value);
  SetColWidths(0, titleColumnWidth_);
  RebuildRows();
}

void TOrvSearchGrid::SetComboBox(TComboBox* value) {
  comboBox_ = value;
  // Only the new box is asked for a removal notice, so Notification can drop the pointer when it
  // is freed.
  if (value != nullptr) value->FreeNotification(this);
  FillComboBox();
}

void TOrvSearchGrid::Notification(TComponent* component, TOperation operation) {
  TOrvCustomGrid::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == comboBox_) comboBox_ = nullptr;
  if (component == states_) states_ = nullptr;
  if (component == allCheckBox_) allCheckBox_ = nullptr;
  if (component == dataSet_) {
    dataSet_ = nullptr;
    // The loaded search belongs to the dataset's list, so it is dropped with the dataset.
    loadedSearch_ = nullptr;
  }
}

TOrvSearchVector* TOrvSearchGrid::SearchVector(int row) const {
  // const_cast because Vectors() is not const. Rows outside 0 to Count() - 1 give null.
  TTextVectors* v = const_cast<TOrvSearchGrid*>(this)->Vectors();
  return row >= 0 && row < v->Count() ? dynamic_cast<TOrvSearchVector*>(v->Vector(row)) : nullptr;
}

int TOrvSearchGrid::RowOfProperty(const QString& name) const {
  // Property names are compared ignoring letter case; returns -1 when no row has the name.
  for (int i = 0; i < RowCountOfVectors(); ++i)
    if (SearchVector(i)->PropName().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TField* TOrvSearchGrid::FieldOfRow(int row) const {
  TOrvSearchVector* v = SearchVector(row);
  // Looked up by property name in the grid's own dataset; null without a dataset or without the
  // row.
  return v != nullptr && dataSet_ != nullptr ? orvdbintf::FindField(dataSet_, v->PropName())
                                             : nullptr;
}

TOrvSearchObjects* TOrvSearchGrid::Searches() const {
  TListDesc* list = dataSet_ != nullptr ? orvdblists::ObjListDesc(dataSet_) : nullptr;
  return list != nullptr ? list->SearchObjects() : nullptr;
}

bool TOrvSearchGrid::DataActive() { return dataSet_ != nullptr && dataSet_->Active(); }

void TOrvSearchGrid::SetCurrentCell(int criterion, int row) {
  if (row < 0 || row >= RowCountOfVectors()) return;
  // Criterion k shows in column k + 1, so k + 2 columns are enough: criterion 2 needs 4.
  if (criterion + 2 > ColCount()) SetColCount(criterion + 2);
  FocusCell(criterion + 1, row, true);
}

// ---- rows from the list ------------------------------------------------------------------

void TOrvSearchGrid::RebuildRows() {
  // BeginLayout is matched by EndLayout on both the normal path and the exception path.
  BeginLayout();
  try {
    Vectors()->Clear();
    TListDesc* list = dataSet_ != nullptr ? orvdblists::ObjListDesc(dataSet_) : nullptr;
    TPropDescList* props = list != nullptr ? list->Props() : nullptr;
    for (int i = 0; props != nullptr && i < props->Count(); ++i) {
      TPropDesc* p = props->GetItem(i);
      // Only properties marked for search that have a field in the dataset at rebuild time get a
      // row.
      if (p == nullptr || !p->GetSearch() ||
          orvdbintf::FindField(dataSet_, p->GetName()) == nullptr)
        continue;
      auto* v = static_cast<TOrvSearchVector*>(Vectors()->Add());
      v->PropDesc = p;
      v->SetVisible(true);
      v->Title()->SetCaption(OneLineCaption(p->GetDisplayName()));
    }
    // The logical count follows the rows just added.
    SetLogicalVectorCount(Vectors()->Count());
  } catch (...) {
    EndLayout();
    throw;
  }
  EndLayout();
}

void TOrvSearchGrid::SetDataSet(TDataSet* value) {
  // A notice is requested only when the dataset changes, and never for null.
  if (dataSet_ != value && value != nullptr) value->FreeNotification(this);
  dataSet_ = value;
  // Cleared before the rows are rebuilt, because a search of the old list does not apply to the
  // new one.
  loadedSearch_ = nullptr;
  RebuildRows();
  if (value == nullptr) return;
  TOrvSearchObjects* searches = Searches();
  // The list's saved searches are loaded each time a dataset is set.
  if (searches != nullptr) searches->LoadFromRegistry();
  const QString current = WithFilter(value, [](TListFilter& f) { return f.Text(); });
  // Item 0 is an empty entry, which SelectComboItem keeps at the top.
  if (comboBox_ != nullptr && comboBox_->Items()->Count() == 0) comboBox_->Items()->Add(QString());
  if (!current.isEmpty()) {
    // A filter no saved search gave (the list's own) stays until the user searches: applying
    // the empty criteria would drop it as soon as the form opens, even when it is cancelled.
    TOrvSearchObject* search = searches != nullptr ? searches->SelectByFilter(current) : nullptr;
    if (search != nullptr) {
      LoadSearch(search);
      ApplyFilter();
    }
  } else if (searches != nullptr) {
    // With no filter in force, the search that SelectByFilter gives for an empty filter is loaded
    // but not applied.
    LoadSearch(searches->SelectByFilter(QString()));
  }
  FillComboBox();
}

void TOrvSearchGrid::SetDisplayText(const QString& text) {
  TOrvSearchObjects* searches = Searches();
  if (searches == nullptr) return;
  for (int i = 0; i < searches->Count(); ++i) {
    // The first search whose display text matches exactly is loaded. With no match nothing
    // changes, and nothing is applied either way.
    if (searches->Item(i)->DisplayText == text) {
      LoadSearch(searches->Item(i));
      return;
    }
  }
}

// ---- building and applying ---------------------------------------------------------------

QVector<searchfilter::TCriteriaRow> TOrvSearchGrid::CriteriaRows() const {
  QVector<searchfilter::TCriteriaRow> rows;
  for (int i = 0; i < RowCountOfVectors(); ++i) {
    TOrvSearchVector* v = SearchVector(i);
    searchfilter::TCriteriaRow r;
    r.name = v->PropName();
    if (v->PropDesc != nullptr) {
      r.caption = OneLineCaption(v->PropDesc->GetDisplayName());
      r.role = v->PropDesc->Role;
      r.displayFormat = v->PropDesc->DisplayFormat;
    }
    TField* f = FieldOfRow(i);
    // A row without a field is treated as text.
    r.fieldType = f != nullptr ? f->DataType() : ftString;
    // Without a dataset the rows carry no criteria, so the filter comes out empty.
    if (dataSet_ != nullptr) r.criteria = v->Criteria;
    rows << r;
  }
  return rows;
}

searchfilter::TFilterOptions TOrvSearchGrid::FilterOptions() const {
  searchfilter::TFilterOptions o;
  // Only the first character of InSeparator counts; an empty one keeps ";".
  if (!inSeparator_.isEmpty()) o.separator = inSeparator_[0];
  o.appServerMode = orvappserverintf::IsAppServerMode();
  o.dialect = orvcls::DBKind == orvcls::dbkPostgres ? searchfilter::TSqlDialect::Postgres
                                                    : searchfilter::TSqlDialect::Standard;
  if (states_ != nullptr) {
    o.hasStates = true;
    o.allStates = allCheckBox_ != nullptr && allCheckBox_->Checked();
    // Each check box among the states container's controls is one state, with its Tag as the state
    // number; other controls are skipped.
    for (int i = 0; i < states_->ControlCount(); ++i) {
      if (auto* box = dynamic_cast<TCheckBox*>(states_->Controls(i)))
        o.states.push_back({int(box->Tag()), box->Caption(), box->Checked()});
    }
  }
  return o;
}

QString TOrvSearchGrid::BuildLevel(int level) {
  error_ = false;
  // Works like BuildFilter below, but for one level and without the saved-search handling.
  // statesText_ keeps its value on failure.
  const searchfilter::TBuiltFilter b =
      searchfilter::BuildLevel(CriteriaRows(), FilterOptions(), level);
  displayText_ = b.display;
  if (!b.ok) {
    error_ = true;
    // The focus moves to the failing cell, and columns are added if it needs them.
    SetCurrentCell(b.errorCriterion, b.errorRow);
    return {};
  }
  statesText_ = b.statesText;
  return b.filter;
}

QString TOrvSearchGrid::BuildFilter() {
  error_ = false;
  displayText_.clear();
  // With no rows the filter and display text are empty, and filterText_ keeps its previous value.
  if (RowCountOfVectors() == 0) return {};
  const searchfilter::TBuiltFilter b = searchfilter::BuildFilter(CriteriaRows(), FilterOptions());
  displayText_ = b.display;
  if (!b.ok) {
    error_ = true;
    SetCurrentCell(b.errorCriterion, b.errorRow);
    return {};
  }
  statesText_ = b.statesText;
  // filterText_ is the filter built from the cells, before a predefined search can replace it;
  // MakeSearchObject records it.
  filterText_ = b.filter;
  QString result = b.filter;
  // A search of the list's own, loaded into empty cells, stands for itself.
  if (result.isEmpty() && loadedSearch_ != nullptr && loadedSearch_->Predefined) {
    if (TOrvSearchObjects* searches = Searches()) {
      searches->SaveSearch(MakeSearchObject());
      if (TOrvSearchObject* current = searches->GetCurrent()) current->Current = false;
    }
    loadedSearch_->Current = true;
    displayText_ = loadedSearch_->DisplayText;
    if (comboBox_ != nullptr) {
      const int i = comboBox_->Items()->IndexOf(displayText_);
      if (i >= 0) comboBox_->SetItemIndex(i);
    }
    result = loadedSearch_->Filter;
  }
  return result;
}

void TOrvSearchGrid::SelectComboItem(const QString& text) {
  if (comboBox_ == nullptr) return;
  TStrings* items = comboBox_->Items();
  // An empty text clears the selection instead of adding an item.
  if (text.isEmpty()) {
    comboBox_->SetItemIndex(-1);
    return;
  }
  if (items->Count() == 0) items->Add(QString());
  int i = items->IndexOf(text);
  if (i < 0) {
    // Once the empty item exists, Count is at least 1, so a new text goes in at 1, just below the
    // empty entry; the newest text is listed first.
    i = std::min(1, items->Count());
    items->Insert(i, text);
  }
  comboBox_->SetItemIndex(i);
}

void TOrvSearchGrid::ApplyFilter() {
  QString filter = BuildFilter();
  // A bad criterion leaves everything as it was, with the focus on that criterion.
  if (error_) return;
  // A row typed into the list is saved, not dropped by the list read anew; one the server
  // refuses keeps the dialog open.
  if (dataSet_ != nullptr && dataSet_->Active()) {
    try {
      dataSet_->CheckBrowseMode();
    } catch (const Exception& e) {
      error_ = true;
      orvmsg::ShowException(QString(), &e);
      return;
    }
  }
  // The combo box shows the display text of what is being applied.
  SelectComboItem(displayText_);
  if (dataSet_ != nullptr) {
    if (TOrvSearchObjects* searches = Searches()) {
      // Recorded under the filter put in force: a search of the list's own, chosen into
      // empty cells, stays the current one (and the fixed one) rather than an empty search.
      std::unique_ptr<TOrvSearchObject> search = MakeSearchObject();
      // The record takes the filter actually applied. It differs from filterText_ when a
      // predefined search stood for empty cells.
      if (search != nullptr) search->Filter = filter;
      searches->SaveSearch(std::move(search));
    }
    IInterface* intf = nullptr;
    // The list's caption shows the display text of the new filter.
    if (orvsys::GetIntf(dataSet_, IListFilter::IID, intf))
      if (auto* caption = dynamic_cast<IListFilter*>(intf)) caption->SetFilterText(displayText_);
  }
  // Listeners learn of the filter before it is applied, even without a dataset.
  OnFilterUpdate(this, filter);
  if (dataSet_ == nullptr) return;
  try {
    // Applied through the list's own filter when the list has one, otherwise through a temporary
    // one.
    WithFilter(dataSet_, [&filter](TListFilter& f) { return f.Apply(filter); });
  } catch (const Exception& e) {
    // A criterion the server refuses (text written by hand after "\") is the user's to
    // correct: the dialog stays open on it.
    error_ = true;
    orvmsg::ShowDBError(e.Message(), e.Message());
  }
}

void TOrvSearchGrid::SelectByFilter(const QString& filter) {
  TOrvSearchObjects* searches = Searches();
  if (searches == nullptr) return;
  LoadSearch(searches->SelectByFilter(filter));
  // The filter is applied even when no search matched; LoadSearch then leaves the cells as they
  // are.
  ApplyFilter();
}

void TOrvSearchGrid::LoadSearch(TOrvSearchObject* search) {
  // Set even to null, so a later BuildFilter sees no predefined search.
  loadedSearch_ = search;
  if (search == nullptr) return;
  displayText_ = search->DisplayText;
  ClearCriteria();
  TOrvSearchObjectCells* cells = search->Cells();
  for (int i = 0; i < cells->Count(); ++i) {
    TOrvSearchObjectCell* cell = cells->GetItem(i);
    if (!cell->FieldName.isEmpty()) {
      const int row = RowOfProperty(cell->FieldName);
      // A cell saved with a field name finds that property's row even when rows come in another
      // order, and Col is overwritten in the stored search. Cells whose field has no row keep
      // their stored Col.
      if (row >= 0) cell->Col = row;
    }
    // Row holds the criterion index and Col the grid row, as MakeSearchObject writes them.
    SetCriterion(cell->Row, cell->Col, cell->Text);
  }
  if (states_ == nullptr) return;
  for (int i = 0; i < states_->ControlCount(); ++i) {
    auto* box = dynamic_cast<TCheckBox*>(states_->Controls(i));
    if (box == nullptr) continue;
    const qint64 tag = box->Tag();
    // A box whose tag lies outside the stored states text is checked; otherwise a "1" at its tag
    // checks it. Empty States therefore checks every box.
    box->SetChecked(tag < 0 || tag >= search->States.size() ||
                    search->States[int(tag)] == QLatin1Char('1'));
  }
}

std::unique_ptr<TOrvSearchObject> TOrvSearchGrid::MakeSearchObject() const {
  // Nothing is made after a failed build, so a bad criterion is never saved.
  if (error_) return nullptr;
  auto search = std::make_unique<TOrvSearchObject>(nullptr);
  search->Filter = filterText_;
  search->DisplayText = displayText_;
  search->States = statesText_;
  // Only non-empty criteria become cells, each with its field name so LoadSearch can find the row
  // again.
  for (int row = 0; row < RowCountOfVectors(); ++row) {
    TOrvSearchVector* v = SearchVector(row);
    for (int k = 0; k < v->Criteria.size(); ++k) {
      if (v->Criteria[k].isEmpty()) continue;
      TOrvSearchObjectCell* cell = search->Cells()->Add();
      cell->Row = k;
      cell->Col = row;
      cell->Text = v->Criteria[k];
      cell->FieldName = v->PropName();
    }
  }
  return search;
}

void TOrvSearchGrid::FillComboBox() {
  TOrvSearchObjects* searches = Searches();
  if (comboBox_ == nullptr || searches == nullptr) return;
  TStrings* items = comboBox_->Items();
  for (int i = 0; i < searches->Count(); ++i) {
    // Empty texts and texts already listed are not added, and nothing is removed.
    const QString& text = searches->Item(i)->DisplayText;
    if (!text.isEmpty() && items->IndexOf(text) < 0) items->Add(text);
  }
  TOrvSearchObject* current = searches->GetCurrent();
  // Leaves no selection when there is no current search, or when its text is not listed.
  comboBox_->SetItemIndex(current != nullptr ? items->IndexOf(current->DisplayText) : -1);
}

void TOrvSearchGrid::InitFromGrid(TObject* dataGrid) {
  dataGrid_ = dataGrid;
  // The cells are built first; a criterion is seeded only when they give an empty filter.
  if (!BuildFilter().isEmpty()) return;
  auto* grid = dynamic_cast<TOrvCustomDBGrid*>(dataGrid);
  TField* field = grid != nullptr ? grid->SelectedField() : nullptr;
  if (field == nullptr) return;
  const int row = RowOfProperty(field->FieldName());
  if (row < 0 || dataSet_ == nullptr) return;
  TField* own = orvdbintf::FindField(dataSet_, field->FieldName());
  // The first criterion of that property's row gets the selected field's value. It is taken from
  // this grid's dataset when that dataset has a field of the same name.
  SetCriterion(0, row, own != nullptr ? own->AsString() : field->AsString());
  SetCurrentCell(0, row);
  Invalidate();
}

// ---- cells --------------------------------------------------------------------------------

void TOrvSearchGrid::SetCriterion(int index, int row, const QString& text) {
  TOrvSearchVector* v = SearchVector(row);
  if (v == nullptr || index < 0) return;
  v->SetCriterionAt(index, text);
  // The column for criterion index is added when missing, one past the last.
  if (index >= ColCount() - 1) SetColCount(index + 2);
  FitCriterionColumns();
  Invalidate();
}

void TOrvSearchGrid::FitCriterionColumns() {
  // fitting_ makes a nested call return at once, and ScopeExit clears it on every way out.
  if (fitting_ || ColCount() < 2) return;
  fitting_ = true;
  auto done = ScopeExit([this] { fitting_ = false; });
  TCanvas* canvas = MeasureCanvas();
  // The measuring canvas uses the grid's font for the measurements and gets its own font back
  // afterwards.
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(Font());
  // Room for the cell's margins and its editor's button.
  const int padding = 8 + DefaultRowHeight();
  std::vector<int> widths;
  int used = ColWidths(0) + GridLineWidth();
  for (int c = 1; c < ColCount(); ++c) {
    int w = dataColumnWidth_;
    // Each criterion column is as wide as its widest text plus padding, and never narrower than
    // DataColumnWidth.
    for (int r = 0; r < RowCountOfVectors(); ++r)
      w = std::max(w, canvas->TextWidth(SearchVector(r)->Criterion(c - 1)) + padding);
    widths.push_back(w);
    used += w + GridLineWidth();
  }
  canvas->Font()->Assign(&saved);
  // The last column takes the leftover client width. For example, a client width of 500, a title
  // column of 100, two columns of 120 and grid lines of 1 use 343, so the last column grows by 156
  // to 276.
  widths.back() += std::max(0, ClientWidth() - used - 1);
  // Only widths that changed are set.
  for (int c = 1; c < ColCount(); ++c)
    if (ColWidths(c) != widths[c - 1]) SetColWidths(c, widths[c - 1]);
}

void TOrvSearchGrid::LayoutChanged() {
  TOrvCustomGrid::LayoutChanged();
  // Each layout or size change refits the criterion columns.
  FitCriterionColumns();
}

void TOrvSearchGrid::Resize() {
  TOrvCustomGrid::Resize();
  FitCriterionColumns();
}

void TOrvSearchGrid::SetCurrentCriterion(const QString& text) {
  // CriterionIndex is the criterion of the current column.
  SetCriterion(CriterionIndex(), CurrentRow(), text);
  InvalidateCell(Col(), Row());
}

void TOrvSearchGrid::TrimColumnsAfter(int col) {
  // Runs from the rightmost column down to col + 1 and never below column 2, so one criterion
  // column always stays. An empty column in the middle is removed too, and later criteria move
  // left. With five columns, criteria 0 and 2 filled and col 1, criterion 3 goes, then criterion
  // 1, and criterion 2 becomes criterion 1.
  for (int c = ColCount() - 1; c > col && c >= 2; --c) {
    const int k = c - 1;
    bool empty = true;
    for (int r = 0; r < RowCountOfVectors() && empty; ++r)
      empty = SearchVector(r)->Criterion(k).isEmpty();
    if (!empty) continue;
    for (int r = 0; r < RowCountOfVectors(); ++r) {
      QStringList& criteria = SearchVector(r)->Criteria;
      // A row whose list is shorter already counts the criterion as empty.
      if (k < criteria.size()) criteria.removeAt(k);
    }
    SetColCount(ColCount() - 1);
  }
}

void TOrvSearchGrid::ClearCriteria() {
  for (int r = 0; r < RowCountOfVectors(); ++r) {
    for (QString& c : SearchVector(r)->Criteria) c.clear();
  }
  // Every column after the first criterion column goes, as all of them are empty now.
  TrimColumnsAfter(1);
  FitCriterionColumns();
  Invalidate();
}

void TOrvSearchGrid::ClearCurrentAlternative() {
  const int k = CriterionIndex();
  // Criterion k is cleared in every row; the lengths of the lists stay the same.
  for (int r = 0; r < RowCountOfVectors(); ++r) SearchVector(r)->SetCriterionAt(k, QString());
  if (k > 0) {
    FocusCell(k, Row(), true);  // the column before; the move trims the emptied ones
  }
  FitCriterionColumns();
  Invalidate();
}

void TOrvSearchGrid::ClearCurrentField() {
  if (TOrvSearchVector* v = SearchVector(CurrentRow())) {
    // Only the current row's criteria are cleared; the columns stay.
    for (QString& c : v->Criteria) c.clear();
  }
  FitCriterionColumns();
  Invalidate();
}

bool TOrvSearchGrid::CurrentCriterionEmpty() const {
  const int k = CriterionIndex();
  for (int r = 0; r < RowCountOfVectors(); ++r)
    if (!SearchVector(r)->Criterion(k).isEmpty()) return false;
  return true;
}

void TOrvSearchGrid::SetEditorModeWanted(bool value) {
  // The wish is recorded even when the editor cannot open.
  editorWanted_ = value;
  SetEditorMode(value);
}

void TOrvSearchGrid::GetCellText(QString& text, TGridVector* vector, int recordIndex, int) {
  auto* v = dynamic_cast<TOrvSearchVector*>(vector);
  // recordIndex is the criterion index of the cell's column.
  text = v != nullptr ? v->Criterion(recordIndex) : QString();
}

QString TOrvSearchGrid::GetEditText(int col, int row) {
  TOrvSearchVector* v = SearchVector(row);
  // Column c edits criterion c - 1.
  return v != nullptr ? v->Criterion(col - 1) : QString();
}

void TOrvSearchGrid::CommitEditText(int col, int row, const QString& text) {
  TOrvSearchVector* v = SearchVector(row);
  // Edits in the title column are not stored.
  if (v != nullptr && col - 1 >= 0) v->SetCriterionAt(col - 1, text);
  FitCriterionColumns();
}

// Every change in the cell's editor is the cell's criterion at once, as the platform grid hands
// the editor's text over: OK (or Enter) applies what was typed while the editor still shows.
void TOrvSearchGrid::SetEditText(int col, int row, const QString& text) {
  TOrvCustomGrid::SetEditText(col, row, text);
  CommitEditText(col, row, text);
}

bool TOrvSearchGrid::SelectCell(int col, int row) {
  // Empty columns to the right of the target are removed before the move.
  TrimColumnsAfter(col);
  return TOrvCustomGrid::SelectCell(col, row);
}

void TOrvSearchGrid::DoEditButtonClick() {
  OnEditButtonClick(this);
  // The value picker runs after the button's own event, and only when there is a dataset.
  if (OnSelectCellValue.Assigned() && dataSet_ != nullptr)
    OnSelectCellValue(this, CriterionIndex(), CurrentRow(), FieldOfRow(CurrentRow()));
}

void TOrvSearchGrid::KeyDown(quint16& key, TShiftState shift) {
  const bool ctrl = shift.Contains(ssCtrl);
  const bool shifted = shift.Contains(ssShift);
  // Ctrl+V and Shift+Insert: the open editor pastes into its own text, where the caret
  // stands; a closed one opens on the criterion with the clipboard's text in place of it.
  const auto paste = [&] {
    // An open editor is left to the base handling, which pastes into its text, and the key is
    // passed on.
    if (EditorMode()) return;
    SetEditorModeWanted(true);
    // The clipboard text goes in only when the editor did open; the key is consumed either way.
    if (EditorMode()) {
      gridinput::PasteIntoOpenEditor(this, Clipboard()->AsText());
      UpdateEditor();
    }
    key = 0;
  };
  switch (key) {
    case VK_INSERT:
      if (shifted && !ctrl) {
        paste();
        return;
      }
      if (ctrl && !shifted) {
        // Ctrl+Insert copies the current row's criterion in the current column, or empty text when
        // there is no row.
        Clipboard()->SetAsText(SearchVector(CurrentRow()) != nullptr
                                   ? SearchVector(CurrentRow())->GetDisplayText()
                                   : QString());
        key = 0;
        return;
      }
      break;
    case 'V':
    case 'C':
      if (ctrl && !shifted) {
        if (key == 'V') {
          paste();
          return;
        }
        if (TOrvSearchVector* v = SearchVector(CurrentRow()))
          Clipboard()->SetAsText(v->GetDisplayText());
        key = 0;
        return;
      }
      break;
    case VK_RETURN: {
      const bool wasEditing = EditorMode();
      // The editor's text is committed first, so the filter sees what was typed.
      if (wasEditing) CommitEditor();
      ApplyFilter();
      // OnEnterKeyDown fires only when the filter went through.
      if (!error_) OnEnterKeyDown(this, shift);
      // Committing closed the editor, which is Enter's toggle: passing the key on would open
      // it again. A refused criterion still gets the editor, on the cell it was moved to.
      if (wasEditing && !error_ && !Options().Contains(dgAlwaysShowEditor)) {
        key = 0;
        return;
      }
      break;
    }
    // The editor is hidden, and Escape still reaches the base grid.
    case VK_ESCAPE: HideEditor(); break;
    case VK_RIGHT:
      if (EditorMode()) break;
      // Right arrow at the last column opens a new column only when the current criterion has text
      // in some row, so empty columns never pile up.
      if (Col() == ColCount() - 1 && !CurrentCriterionEmpty()) SetColCount(ColCount() + 1);
      if (Col() + 1 < ColCount()) FocusCell(Col() + 1, Row(), true);
      key = 0;
      return;
    case VK_DELETE:
      // Ctrl+Shift+Delete clears all criteria, Ctrl+Delete the current alternative and
      // Shift+Delete the current row; plain Delete goes on to the base grid.
      if (ctrl && shifted) {
        ClearCriteria();
      } else if (ctrl) {
        ClearCurrentAlternative();
      } else if (shifted) {
        ClearCurrentField();
      } else {
        break;
      }
      key = 0;
      return;
    // The editor opens, and F2 still reaches the base grid.
    case VK_F2: SetEditorModeWanted(true); break;
    case kKeyF7:
      if (OnSelectCellValue.Assigned() && dataSet_ != nullptr)
        OnSelectCellValue(this, CriterionIndex(), CurrentRow(), FieldOfRow(CurrentRow()));
      // F7 is consumed even when no value picker runs.
      key = 0;
      return;
    default: break;
  }
  TOrvCustomGrid::KeyDown(key, shift);
}

// ---- description --------------------------------------------------------------------------

ORV_DESCRIBE(TOrvSearchVector) {}
ORV_DESCRIBE(TOrvSearchVectorTitle) {}
ORV_DESCRIBE(TOrvSearchGridVectors) {}

ORV_DESCRIBE(TOrvSearchGrid) {
  c.Prop("DataSet", &TOrvSearchGrid::DataSet, &TOrvSearchGrid::SetDataSet);
  c.Prop("ComboBox", &TOrvSearchGrid::ComboBox, &TOrvSearchGrid::SetComboBox);
  c.Prop("States", &TOrvSearchGrid::States, &TOrvSearchGrid::SetStates);
  c.Prop("AllCheckBox", &TOrvSearchGrid::AllCheckBox, &TOrvSearchGrid::SetAllCheckBox);
  c.Prop("InSeparator", &TOrvSearchGrid::InSeparator, &TOrvSearchGrid::SetInSeparator);
  c.Prop("TitleColumnWidth", &TOrvSearchGrid::TitleColumnWidth,
         &TOrvSearchGrid::SetTitleColumnWidth)
      .Default(100);
  c.Prop("DataColumnWidth", &TOrvSearchGrid::DataColumnWidth, &TOrvSearchGrid::SetDataColumnWidth)
      .Default(100);
  // Setting DisplayText loads the saved search that has that display text.
  c.Prop("DisplayText", &TOrvSearchGrid::DisplayText, &TOrvSearchGrid::SetDisplayText);
  c.Prop("Options", &TOrvSearchGrid::Options, &TOrvSearchGrid::SetOptions);
  c.Prop("TabOnReturn", &TOrvSearchGrid::TabOnReturn, &TOrvSearchGrid::SetTabOnReturn);
  c.Prop("OnEnterKeyDown", &TOrvSearchGrid::OnEnterKeyDown);
  c.Prop("OnFilterUpdate", &TOrvSearchGrid::OnFilterUpdate);
  c.Prop("OnSelectCellValue", &TOrvSearchGrid::OnSelectCellValue);
  c.Prop("OnEditButtonClick", &TOrvSearchGrid::OnEditButtonClick);
  c.Prop("OnEllipsisClick", &TOrvSearchGrid::OnEllipsisClick);
  c.Prop("OnCellClick", &TOrvSearchGrid::OnCellClick);
  c.Prop("OnTitleClick", &TOrvSearchGrid::OnTitleClick);
}

namespace orvsearchgrid {

void RegisterSearchGrid() {
  // As in RegisterPanelClasses: component text gets the vector classes and the grid, scripts get
  // only the grid.
  RegisterClasses({TOrvSearchVector::StaticClass(), TOrvSearchGridVectors::StaticClass(),
                   TOrvSearchGrid::StaticClass()});
  orvcls::RegisterClasses({TOrvSearchGrid::StaticClass()});
}

}  // namespace orvsearchgrid
