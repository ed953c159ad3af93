// The data grid's link to its dataset: the field map (from the list's grid view or the field
// list), the column layout, the window of buffered records shown row by row, the moves and
// fast scrolling, text colours and hints.
#include "controls/data_grid.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "db/metadata_registry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/timers.h"

#include <algorithm>
#include <cstdlib>

// ---- TOrvGridDataLink ----------------------------------------------------------------

TField* TOrvGridDataLink::Fields(int i) const {
  TDataSet* ds = DataSet();
  if (ds == nullptr || i < 0 || i >= FieldCount() || map_[size_t(i)] < 0) return nullptr;
  const int index = map_[size_t(i)];
  return index < ds->FieldCount() ? ds->Fields()[index] : nullptr;
}

int TOrvGridDataLink::MapIndexOf(const TField* field) const {
  for (int i = 0; i < FieldCount(); ++i)
    if (field != nullptr && Fields(i) == field) return i;
  return -1;
}

void TOrvGridDataLink::AddMapping(const QString& fieldName) {
  TDataSet* ds = DataSet();
  TField* field = nullptr;
  if (ds != nullptr) field = sparse_ ? ds->FindField(fieldName) : ds->FieldByName(fieldName);
  Add(field);
}

void TOrvGridDataLink::Add(TField* field) {
  if (FieldCount() >= MaxMapped) throw Exception(QStringLiteral("Too many columns"));
  map_.push_back(field != nullptr ? field->Index() : -1);
  if (field != nullptr) field->FreeNotification(grid_);
}

void TOrvGridDataLink::ClearMapping() {
  map_.clear();
  map_.shrink_to_fit();
  TextColorField = nullptr;
}

bool TOrvGridDataLink::DefaultFields() const {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return true;
  if (sparse_) return std::find(map_.begin(), map_.end(), -1) == map_.end() && ds->DefaultFields();
  return ds->DefaultFields();
}

void TOrvGridDataLink::Reset() {
  if (modified_) {
    RecordChanged(nullptr);
    return;
  }
  if (TDataSet* ds = DataSet()) ds->Cancel();
}

void TOrvGridDataLink::ActiveChanged() {
  if (!grid_->destroying_) grid_->LinkActive(Active());
}

void TOrvGridDataLink::DataSetChanged() {
  grid_->DataChanged();
  modified_ = false;
  grid_->KeepRow();
  if (Active() && grid_->Focused()) grid_->OnEnter(grid_);
}

void TOrvGridDataLink::DataSetScrolled(int distance) { grid_->Scroll(distance); }

void TOrvGridDataLink::RecordCountChanged() { grid_->UpdateVertScrollBar(); }

void TOrvGridDataLink::EditingChanged() { grid_->EditingChanged(); }

void TOrvGridDataLink::FocusControl(TField*& field) {
  if (field == nullptr) return;
  grid_->SelectField(field);
  if (grid_->SelectedField() == field && grid_->AcquireFocus()) {
    field = nullptr;
    grid_->ShowEditor();
  }
}

void TOrvGridDataLink::LayoutChanged() {
  grid_->RelayoutColumns();
  TDataLink::LayoutChanged();
}

void TOrvGridDataLink::RecordChanged(TField* field) {
  grid_->RecordChanged(field);
  modified_ = false;
}

void TOrvGridDataLink::UpdateData() {
  inUpdateData_ = true;
  ScopeExit done([this] { inUpdateData_ = false; });
  if (modified_) grid_->ApplyEditText();
  // Only a written text is done with: one the field refused stays to be corrected.
  modified_ = false;
}

// ---- Field map and layout ------------------------------------------------------------

bool TOrvCustomDBGrid::MapAdmits(TField* field) { return Columns()->FieldAdmitted(field); }

void TOrvCustomDBGrid::AddMapped(TField* field, QString& textColorName) {
  (void)textColorName;
  if (field != nullptr && MapAdmits(field)) dataLink_->Add(field);
}

void TOrvCustomDBGrid::DefineFieldMap() {
  TDataSet* ds = DataSet();
  if (Columns()->Customized()) {
    dataLink_->SetSparseMap(true);
    for (int i = 0; i < Columns()->Count(); ++i)
      dataLink_->AddMapping(Columns()->GetVector(i)->FieldName());
    return;
  }
  dataLink_->SetSparseMap(false);
  textColorFieldName_.clear();
  const auto textColorTest = [&](const QString& name, TField* field) {
    if (name.compare(QLatin1String("TEXTCOLOR"), Qt::CaseInsensitive) != 0) return;
    // A view that names the colour field the dataset lacks turns the fallback off.
    textColorFieldName_ = field != nullptr ? name : QStringLiteral(" ");
    dataLink_->TextColorField = field;
  };
  TListDesc* list = orvdblists::ObjListDesc(ds);
  if (list != nullptr && list->Views() != nullptr) {
    TListDescView* view = View() != nullptr ? static_cast<TListDescView*>(View())
                                            : list->Views()->GetItem(0);
    TViewFields* fields = view->ViewFields();
    for (int i = 0; i < fields->Count(); ++i) {
      TViewedFieldDesc* desc = fields->Item(i)->Field();
      if (desc == nullptr) continue;
      const QString name = desc->GetName();
      TField* field = ds->FindField(name);
      textColorTest(name, field);
      AddMapped(field, textColorFieldName_);
    }
  } else {
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* field = ds->Fields()[i];
      textColorTest(field->FieldName(), field);
      AddMapped(field, textColorFieldName_);
    }
  }
  if (textColorFieldName_.isEmpty()) {
    if (TField* field = ds->FindField(QStringLiteral("TEXTCOLOR"))) {
      textColorFieldName_ = field->FieldName();
      dataLink_->TextColorField = field;
    }
  } else {
    textColorFieldName_ = textColorFieldName_.trimmed();
  }
}

void TOrvCustomDBGrid::InternalLayout() {
  if (ComponentState().Contains(csLoading)) return;
  // A column made here closes the layout bracket it opened; without this one around the
  // whole layout, that would lay the grid out again inside this layout and free the column
  // being made.
  BeginLayout();
  ScopeExit close([this] { EndLayoutQuiet(); });
  TOrvDBGridVectors* columns = Columns();
  // Pass-through columns go once ordinary ones follow them.
  for (int i = 1; i < columns->Count(); ++i) {
    const bool passthrough =
        dynamic_cast<TPassthroughVectorTitle*>(columns->GetVector(i - 1)->Title()) != nullptr;
    const bool ordinary =
        dynamic_cast<TPassthroughVectorTitle*>(columns->GetVector(i)->Title()) == nullptr;
    if (passthrough && ordinary) {
      for (int j = columns->Count() - 1; j >= 0; --j)
        if (dynamic_cast<TPassthroughVectorTitle*>(columns->GetVector(j)->Title()) != nullptr)
          delete columns->GetVector(j);
      break;
    }
  }
  dataLink_->ClearMapping();
  if (dataLink_->Active()) DefineFieldMap();
  if (!columns->Customized()) {
    if (!dataLink_->Active() && dataLink_->DefaultFields()) {
      columns->Clear();
    } else {
      for (int j = columns->Count() - 1; j >= 0; --j) {
        TField* field = columns->GetVector(j)->Field();
        if (field == nullptr || dataLink_->MapIndexOf(field) < 0) delete columns->GetVector(j);
      }
    }
    const int count = std::max(dataLink_->FieldCount(), columns->Count() == 0 ? 1 : 0);
    for (int j = 0; j < count; ++j) {
      TField* field = dataLink_->Fields(j);
      TOrvDBVector* column = nullptr;
      if (field != nullptr)
        for (int k = j; k < columns->Count() && column == nullptr; ++k)
          if (columns->GetVector(k)->Field() == field) column = columns->GetVector(k);
      if (column == nullptr) {
        column = static_cast<TOrvDBVector*>(columns->Add());
        column->SetField(field);
      }
      column->SetIndex(j);
    }
  } else {
    for (int i = 0; i < columns->Count(); ++i) columns->GetVector(i)->ForgetField(nullptr);
  }
  const int indicator = Options().Contains(dgIndicator) ? 1 : 0;
  SetVectorCount(columns->Count() + indicator);
  SetFixedVectors(indicator);
  if (GetFixedRows() == 0 || Options().Contains(dgTitles) != (GetFixedRows() > 0))
    SetFixedRecords(Options().Contains(dgTitles) ? ExtendedTitles()->LevelCount() + 1 : 0);
  ApplyColumnWidths();
  UpdateRowCount();
  SyncCurrentRecord();
}

void TOrvCustomDBGrid::RelayoutColumns() {
  const bool was = layoutChanging_;
  layoutChanging_ = true;
  ScopeExit restore([this, was] { layoutChanging_ = was; });
  VectorsChanged();
}

// ---- The window of records -----------------------------------------------------------

void TOrvCustomDBGrid::UpdateRowCount() {
  if (GetRecordCount() <= GetFixedRows()) SetLogicalRecordCount(1);
  TDataSet* ds = DataSet();
  if (dataLink_->Active() && ds != nullptr && ds->ViewCount() > 0 && GridHeight() > 0) {
    const bool was = syncing_;
    syncing_ = true;
    ScopeExit restore([this, was] { syncing_ = was; });
    SetLogicalRecordCount(1000);
    if (GetTopRecord() != GetFixedRows()) SetTopRecord(GetFixedRows());
    dataLink_->SetBufferCount(std::max(1, Flipped() ? VisibleColCount() : VisibleRowCount()));
    SetLogicalRecordCount(std::max(1, dataLink_->RecordCount()));
    Invalidate();
  } else {
    SetLogicalRecordCount(1);
  }
}

int TOrvCustomDBGrid::GetCurrentRecord() {
  TDataSet* ds = DataSet();
  if (!dataLink_->Active() || ds == nullptr) return -1;
  if (ds->ViewCount() > 0) return std::max(0, ds->CursorPos()) - dataLink_->FirstRecord();
  return dataLink_->ActiveRecord();
}

bool TOrvCustomDBGrid::DataActive() {
  return dataLink_->Active() && GetDataSource() != nullptr && DataSet() != nullptr;
}

int TOrvCustomDBGrid::GetRecordState() {
  TDataSet* ds = DataSet();
  switch (ds != nullptr ? ds->State() : dsInactive) {
    case dsBrowse: return 1;
    case dsEdit: return 2;
    case dsInsert: return 3;
    default: return 0;
  }
}

int TOrvCustomDBGrid::GetIndicatorGlyph() {
  switch (GetRecordState()) {
    case 2: return 3;
    case 3: return 4;
    default: return 2;
  }
}

void TOrvCustomDBGrid::DataChanged() {
  UpdateRowCount();
  UpdateVertScrollBar();
  SyncCurrentRecord();
  Invalidate();
}

void TOrvCustomDBGrid::EditingChanged() {
  if (dataLink_->Editing()) {
    rememberedRow_ = GetRow() - GetFixedRows() + 1;
  } else if (EditorMode() && !dataLink_->InUpdateData()) {
    // Posted or cancelled: the text typed before is written or given up, and must not be
    // written again (that would start a new edit of the record just posted).
    HideEditor();
    if (Options().Contains(dgAlwaysShowEditor)) ShowEditor();
  }
  if (Options().Contains(dgIndicator)) InvalidateCell(0, GetRow());
}

void TOrvCustomDBGrid::LinkActive(bool value) {
  if (!value) EndFastScroll();
  HideEditor();
  bookmarks_->SetActive(value);
  VectorsChanged();
  UpdateVertScrollBar();
  if (value && Options().Contains(dgAlwaysShowEditor)) ShowEditor();
  if (value) OnEnter(this);
}

namespace {

// A lookup column shows what its key fields pick: a new key is a new text in it, also on a
// new record, where no change of state repaints the row.
bool PicksBy(TField* lookup, TField* key) {
  if (lookup == nullptr || key == nullptr || !lookup->Lookup()) return false;
  for (const QString& name : lookup->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (name.trimmed().compare(key->FieldName(), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

void TOrvCustomDBGrid::RecordChanged(TField* field) {
  bool first = true;
  for (int i = 0; i < Columns()->Count(); ++i) {
    TOrvDBVector* column = Columns()->GetVector(i);
    TField* own = column->Field();
    TPropDesc* desc = own != nullptr ? orvdblists::FieldPropDesc(own) : nullptr;
    const bool affected = own == field || (own != nullptr && own->Calculated()) ||
                          PicksBy(own, field) || (desc != nullptr && desc->ChangedFlag);
    if (!affected) continue;
    InvalidateCell(VectorToGrid(i), GetRow());
    if (first && GetFixedVectors() > 0) InvalidateCell(0, GetRow());
    first = false;
  }
  for (int i = 0; i < Columns()->Count(); ++i)
    if (TField* own = Columns()->GetVector(i)->Field())
      if (TPropDesc* desc = orvdblists::FieldPropDesc(own)) desc->ChangedFlag = false;
}

// The current record keeps its screen row after a change of the data (a delete in a long
// list), the way the user last saw it.
void TOrvCustomDBGrid::KeepRow() {
  TDataSet* ds = DataSet();
  const int remembered = rememberedRow_;
  rememberedRow_ = 0;
  if (ds == nullptr || ds->State() != dsBrowse || remembered <= 0 || Flipped() || keepRowBusy_)
    return;
  const int visible = std::max(1, VisibleRowCount());
  if (ds->RecNo() <= visible) return;
  keepRowBusy_ = true;
  ScopeExit done([this] { keepRowBusy_ = false; });
  const int row = GetRow() - GetFixedRows() + 1;
  if (row == remembered) return;
  if (row < remembered) {
    // Back until the window starts early enough, then forward to the remembered row.
    int steps = 0;
    for (int i = 0; i < remembered - 1; ++i) {
      if (ds->MoveBy(-1) == 0) break;
      ++steps;
    }
    ds->MoveBy(steps);
  } else {
    // Forward past the window's end until it has moved far enough, then back: the record
    // lands on the remembered row (one step fewer leaves it a row below).
    const int n = ds->RecNo();
    int steps = 0;
    for (int i = 0; i < visible - remembered; ++i) {
      if (ds->MoveBy(1) == 0) break;
      ++steps;
    }
    ds->MoveBy(-steps);
    if (ds->RecNo() != n) ds->SetRecNo(n);
  }
}

// ---- Moves ---------------------------------------------------------------------------

int TOrvCustomDBGrid::FastScrollSetting_ = -1;

int TOrvCustomDBGrid::FastScrollSetting() {
  if (FastScrollSetting_ >= 0) return FastScrollSetting_;
  QString text;
  TRootEnv* env = orvenv::GetRootEnv();
  if (IrParams* params = env != nullptr ? env->Params : nullptr) {
    text = params->Value(QStringLiteral("FASTSCROLL"));
    if (text.isEmpty())
      text = params->ReadString(QStringLiteral("SYSTEM"), QStringLiteral("FASTSCROLL"),
                                QStringLiteral("Y"));
  }
  if (text.isEmpty()) text = QStringLiteral("Y");
  if (text == QLatin1String("N") || text == QLatin1String("0")) {
    FastScrollSetting_ = 0;
  } else if (text.at(0).isDigit()) {
    int n = 0, i = 0;
    while (i < text.size() && text.at(i).isDigit() && n < 100000000)
      n = n * 10 + text.at(i++).digitValue();
    FastScrollSetting_ = n;
  } else {
    FastScrollSetting_ = 1;
  }
  return FastScrollSetting_;
}

void TOrvCustomDBGrid::ResetFastScrollSetting() { FastScrollSetting_ = -1; }

void TOrvCustomDBGrid::SetScrollDisableInterval(int v) {
  const int setting = FastScrollSetting();
  if (setting == 0) return;
  scrollDisableInterval_ = v < 1 || setting < 2 ? v : setting;
}

void TOrvCustomDBGrid::MoveByDistance(int distance) {
  TDataSet* ds = DataSet();
  if (!dataLink_->Active() || ds == nullptr) return;
  if (scrollDisableInterval_ < 1) {
    EndFastScroll();
    ds->MoveBy(distance);
    return;
  }
  // Other controls of the dataset stay quiet while the moves come fast: the grid holds one
  // DisableControls at most and gives it back when the moves pause.
  if (!fastScrollHeld_ || fastScrollDataSet_ != ds) {
    EndFastScroll();
    ds->DisableControls();
    fastScrollHeld_ = true;
    fastScrollDataSet_ = ds;
    ds->FreeNotification(this);
  }
  ds->MoveBy(distance);
  dataLink_->DataEvent(deDataSetChange, 0);
  if ((distance > 0 && !ds->Eof()) || (distance < 0 && !ds->Bof())) Scroll(0);
  if (fastScrollTimer_ == nullptr) {
    fastScrollTimer_ = new TTimer(nullptr);  // freed by the destructor, which needs it
    fastScrollTimer_->OnTimer.Bind<&TOrvCustomDBGrid::FastScrollPaused>(this);
  }
  fastScrollTimer_->SetEnabled(false);
  fastScrollTimer_->SetInterval(scrollDisableInterval_);
  fastScrollTimer_->SetEnabled(true);
}

void TOrvCustomDBGrid::EndFastScroll() {
  if (fastScrollTimer_ != nullptr) fastScrollTimer_->SetEnabled(false);
  if (!fastScrollHeld_) return;
  TDataSet* ds = fastScrollDataSet_;
  fastScrollHeld_ = false;
  fastScrollDataSet_ = nullptr;
  if (ds != nullptr && ds->ControlsDisabled()) ds->EnableControls();
}

void TOrvCustomDBGrid::ScrollAction(int bar, int code, int pos) {
  TDataSet* ds = DataSet();
  if (bar != RecordBar() || !DataActive() || ds == nullptr) {
    TOrvCustomGrid::ScrollAction(bar, code, pos);
    return;
  }
  const int page = std::max(1, Flipped() ? VisibleColCount() : VisibleRowCount());
  switch (code) {
    case SB_LINEUP: MoveByDistance(-1); break;
    case SB_LINEDOWN: MoveByDistance(1); break;
    case SB_PAGEUP: MoveByDistance(-page); break;
    case SB_PAGEDOWN: MoveByDistance(page); break;
    case SB_TOP: EndFastScroll(); ds->First(); break;
    case SB_BOTTOM: EndFastScroll(); ds->Last(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      EndFastScroll();
      const orvdbgrid::TThumbMove move =
          orvdbgrid::ThumbMove(ds->IsSequenced(), pos, ds->IsSequenced() ? ds->RecordCount() : 0);
      switch (move.Kind) {
        case orvdbgrid::TThumbMove::First: ds->First(); break;
        case orvdbgrid::TThumbMove::Last: ds->Last(); break;
        case orvdbgrid::TThumbMove::Record: ds->SetRecNo(move.Value); break;
        case orvdbgrid::TThumbMove::Pages: ds->MoveBy(move.Value * page); break;
        case orvdbgrid::TThumbMove::None: break;
      }
      break;
    }
    case SB_ENDSCROLL: EndFastScroll(); break;
    default: break;
  }
  UpdateVertScrollBar();
}

// A click on another row moves the dataset there; the row follows the dataset.
bool TOrvCustomDBGrid::SelectCell(int col, int row) {
  if (!DataActive() || syncing_) return TOrvCustomGrid::SelectCell(col, row);
  const int record = Flipped() ? col - GetFixedRows() : row - GetFixedRows();
  const int vectorCell = Flipped() ? row : col;
  // An empty list has no record to go to: the cell's column alone is taken (a record move
  // there would come back here for ever). A column change under way keeps its record.
  TDataSet* ds = DataSet();
  const bool hasRecords = ds != nullptr && !ds->IsEmpty();
  if (hasRecords && !selecting_ && record >= 0 && record != GetCurrentRecord()) {
    MoveByDistance(record - GetCurrentRecord());
    EndFastScroll();
    if (vectorCell != GetCol()) SetSelectedIndex(GridToVector(vectorCell));
    return false;
  }
  if (vectorCell != GetCol() && !selecting_) {
    SetSelectedIndex(GridToVector(vectorCell));
    return false;
  }
  return TOrvCustomGrid::SelectCell(col, row);
}

void TOrvCustomDBGrid::SetSelectedIndex(int index) {
  dataLink_->UpdateRecord();
  const int count = Columns()->Count();
  index = std::clamp(index, 0, std::max(0, count - 1));
  const int old = GetVectorIndex();
  if (index == old) return;
  if (!columnChanging_) {
    columnChanging_ = true;
    ScopeExit done([this] { columnChanging_ = false; });
    ColExit();
    if (GetVectorIndex() != old) return;
  }
  if (!Options().Contains(dgAlwaysShowEditor)) HideEditor();
  const bool was = selecting_;
  selecting_ = true;
  ScopeExit restore([this, was] { selecting_ = was; });
  SetVectorIndex(index);
  ColEnter();
}

void TOrvCustomDBGrid::ColExit() {
  keyLocateText_.clear();
  OnColExit(this);
}

void TOrvCustomDBGrid::DoExit() {
  EndFastScroll();
  TDataSet* ds = DataSet();
  if (dataLink_->Active() && ds != nullptr) {
    if (Options().Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() &&
        !dataLink_->Modified())
      ds->Cancel();
    else
      dataLink_->UpdateRecord();
  }
  TOrvCustomGrid::DoExit();
}

// The record bar shows where the current record stands in the dataset, not where the rows
// of the window are: the window holds one screen only.
void TOrvCustomDBGrid::UpdateVertScrollBar() {
  if (!ScrollStyleHas(ScrollBars(), !Flipped())) return;
  TDataSet* ds = DataSet();
  if (!dataLink_->Active() || ds == nullptr) {
    SetScrollBarInfo(RecordBar(), TScrollBarInfo{});
    return;
  }
  // The page is the grid's room, not the rows a short list fills: the thumb then shows that
  // the whole list is in view.
  const int page =
      std::max({1, Flipped() ? VisibleColCount() : VisibleRowCount(), dataLink_->BufferCount()});
  // A count the server is still making is not waited for: the bar has five places until then.
  const bool sequenced = ds->IsSequenced();
  SetScrollBarInfo(RecordBar(), orvdbgrid::RecordBarInfo(sequenced, ds->RecNo(),
                                                         sequenced ? ds->RecordCount() : 0,
                                                         ds->Bof(), ds->Eof(), page));
}

void TOrvCustomDBGrid::VisualChange() {
  TOrvCustomGrid::VisualChange();
  // A new client height holds another number of rows.
  if (!syncing_ && !layoutChanging_ && dataLink_->Active() && GridHeight() > 0 &&
      (VisibleRowCount() != dataLink_->BufferCount() || RoomBelowRows()) && !inRowCount_) {
    inRowCount_ = true;
    ScopeExit done([this] { inRowCount_ = false; });
    UpdateRowCount();
    SyncCurrentRecord();
  }
}

bool TOrvCustomDBGrid::RoomBelowRows() {
  // The rows are as many as the buffer holds, so a grid grown taller counts no more of them
  // as visible: room for another row under the last one, with the buffer full, says it.
  if (Flipped() || dataLink_->RecordCount() < dataLink_->BufferCount()) return false;
  const int last = RowCount() - 1;
  if (last < GetFixedRows() || VisibleRowCount() < RowCount() - TopRow()) return false;
  const TRect r = CellRect(0, last);
  return r.Bottom > 0 && GridHeight() - r.Bottom > DefaultRowHeight();
}

void TOrvCustomDBGrid::WindowCreated() {
  TOrvCustomGrid::WindowCreated();
  UpdateRowCount();
  SyncCurrentRecord();
  UpdateVertScrollBar();
}

// ---- Colours and hints ---------------------------------------------------------------

namespace {
// The classic text palette by |TEXTCOLOR| mod 16, as BGR integers.
constexpr TColor kTextPalette[16] = {0x000000, 0x800000, 0x008000, 0xFFFF00, 0x0000FF, 0x800080,
                                     0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x8888FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
}  // namespace

TColor TOrvCustomDBGrid::GetCellColor(TGridVector* vector) {
  TColor colour = 0;
  TDataSet* ds = DataSet();
  if (!textColorFieldName_.isEmpty() && dataLink_->TextColorField != nullptr && ds != nullptr &&
      ds->Active()) {
    const qint64 v = dataLink_->TextColorField->AsLargeInt();
    colour = v < 16 && v != -1 ? kTextPalette[std::llabs(v) % 16] : TColor(v);
  }
  auto* column = dynamic_cast<TOrvDBVector*>(vector);
  TField* field = column != nullptr ? column->ShownField() : nullptr;
  if (summaRedColor_ && field != nullptr && orvdbgrid::IsNumericField(field) && !field->IsNull() &&
      field->AsFloat() < 0)
    colour = 0x0000FF;
  return colour;
}

void TOrvCustomDBGrid::GetCellHint(QString& text, int x, int y) {
  if (HintRequest.Assigned()) {
    HintRequest(x, y, text);
    return;
  }
  text.clear();
  const TGridCoord cell = MouseToLogical(x, y);
  if (cell.X < 0 || cell.Y < -1) return;
  if (cell.X == hintVectorCol_) {
    text = hintText_;
    return;
  }
  hintVectorCol_ = cell.X;
  hintVectorRow_ = cell.Y;
  TOrvDBVector* column = Columns()->GetVector(cell.X);
  TField* field = column != nullptr ? column->Field() : nullptr;
  TPropDesc* desc = field != nullptr && GetDataSource() != nullptr
                        ? orvdblists::FieldPropDesc(field)
                        : nullptr;
  if (desc != nullptr && desc->FieldHint() != desc->Caption()) text = desc->FieldHint();
  hintText_ = text;
}

void TOrvCustomDBGrid::DoMouseMove(TShiftState shift, int x, int y) {
  TOrvCustomGrid::DoMouseMove(shift, x, y);
  const TGridCoord cell = MouseCoord(x, y);
  if (cell == hintCell_) return;
  hintCell_ = cell;
  QString text;
  GetCellHint(text, x, y);
  SetShowHint(!text.isEmpty());
  if (!text.isEmpty()) SetHint(text);
}
