/*
 * Implements the data-aware grid's wiring to its data source, its column lookups, its view choice
 * and its reaction to freed components. The grid owns its data link and bookmark list for its
 * whole life and frees them in its destructor. The view is kept as a pointer plus handle, and
 * every read goes through View(). Freed fields reach the columns inside a layout bracket, and a
 * field whose dataset is being destroyed closes that bracket without a rebuild. The file also
 * holds free helpers that map the record scroll bar to dataset positions, spread a visible-field
 * mask over a form's grids, and register the grid classes.
 */
#include "controls/data_grid.h"

#include "controls/data_grid_setups.h"

#include "db/field_classes.h"
#include "db/metadata_registry.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"

#include <algorithm>

ORV_DESCRIBE(TOrvCustomDBGrid) {
  c.Implements<IEditRights>();
  c.Implements<IAccessObject>();
  c.Prop("Options", &TOrvCustomDBGrid::Options, &TOrvCustomDBGrid::SetOptions);
  // Columns come from the layout and the field lists, so they are not written out.
  c.Prop("Columns", &TOrvCustomDBGrid::Columns).Stored(false);
  c.Prop("HiddenFields", &TOrvCustomDBGrid::HiddenFields, &TOrvCustomDBGrid::SetHiddenFields);
  c.Prop("ImageListFields", &TOrvCustomDBGrid::ImageListFields,
         &TOrvCustomDBGrid::SetImageListFields);
  c.Prop("ReadOnlyFields", &TOrvCustomDBGrid::ReadOnlyFields, &TOrvCustomDBGrid::SetReadOnlyFields);
  c.Prop("VisibleFields", &TOrvCustomDBGrid::VisibleFields, &TOrvCustomDBGrid::SetVisibleFields);
  c.Prop("HintFieldName", &TOrvCustomDBGrid::HintFieldName, &TOrvCustomDBGrid::SetHintFieldName);
  c.Prop("SummaRedColor", &TOrvCustomDBGrid::SummaRedColor, &TOrvCustomDBGrid::SetSummaRedColor)
      .Default(1);
  c.Prop("AccessIdent", &TOrvCustomDBGrid::AccessIdent, &TOrvCustomDBGrid::SetAccessIdent);
  c.Prop("HintRequest", &TOrvCustomDBGrid::HintRequest);
  c.Prop("ScrollDisableInterval", &TOrvCustomDBGrid::ScrollDisableInterval,
         &TOrvCustomDBGrid::SetScrollDisableInterval)
      .Default(0);
  c.Prop("NotKeyLocate", &TOrvCustomDBGrid::NotKeyLocate, &TOrvCustomDBGrid::SetNotKeyLocate)
      .Default(0);
  // One handler slot each, under both names.
  c.Prop("OnColEnter", &TOrvCustomDBGrid::OnColEnter);
  c.Prop("OnRowEnter", &TOrvCustomDBGrid::OnColEnter);
  c.Prop("OnColExit", &TOrvCustomDBGrid::OnColExit);
  c.Prop("OnRowExit", &TOrvCustomDBGrid::OnColExit);
}

TOrvCustomDBGrid::TOrvCustomDBGrid(TComponent* owner)
    : TOrvCustomGrid(owner),
      dataLink_(new TOrvGridDataLink(this)),
      bookmarks_(new TOrvDBBookmarkList(this)) {
  // The record bar is handled by the grid itself through RecordBarInfo and ThumbMove, so the base
  // grid shows no scroll bars.
  SetScrollBars(ssNone);
}

TOrvCustomDBGrid::~TOrvCustomDBGrid() {
  // Releases any DisableControls still held on a dataset before anything else is torn down.
  EndFastScroll();
  // Not owned: an owned timer would be freed with the owned components before this runs.
  if (fastScrollTimer_ != nullptr) fastScrollTimer_->Free();
  destroying_ = true;  // the link's last notifications find a grid with nothing to update
  dataLink_->SetDataSource(nullptr);
  delete dataLink_;
  delete bookmarks_;
}

TTextVectors* TOrvCustomDBGrid::CreateVectors() {
  return new TOrvDBGridVectors(this, TOrvDBPassthroughVector::StaticClass());
}

void TOrvCustomDBGrid::SetDataSource(TDataSource* source) {
  if (source == dataLink_->DataSource()) return;
  // Fast scrolling holds the old dataset's controls disabled, and an open editor would be lost, so
  // both are settled against the old source before it is swapped.
  EndFastScroll();
  if (EditorMode()) CommitEditor();
  // Free notifications move with the source, so Notification hears only about the current one.
  if (TDataSource* old = dataLink_->DataSource()) old->RemoveFreeNotification(this);
  dataLink_->SetDataSource(source);
  if (source != nullptr) source->FreeNotification(this);
  LinkActive(dataLink_->Active());
}

TField* TOrvCustomDBGrid::SelectedField() {
  const int index = GetVectorIndex();
  TOrvDBVector* column = Columns()->GetVector(index);
  return column != nullptr ? column->Field() : nullptr;
}

// The loop does not stop at the first match: when several columns show the field, the last one is
// selected. An unshown field leaves the selection as it is.
void TOrvCustomDBGrid::SelectField(TField* field) {
  int found = -1;
  for (int i = 0; i < Columns()->Count(); ++i)
    if (Columns()->GetVector(i)->Field() == field) found = i;
  if (found >= 0) SetSelectedIndex(found);
}

// The caption comes from the property description's label first, then the field's display label,
// then its name.
void TOrvCustomDBGrid::GetFieldCaption(QString& caption, TField* field) {
  if (TPropDesc* desc = orvdblists::FieldPropDesc(field)) {
    caption = desc->DisplayLabel();
    return;
  }
  caption = field->DisplayLabel();
  if (caption.isEmpty()) caption = field->FieldName();
}

bool TOrvCustomDBGrid::DoIsFieldVisible(TField* field) {
  if (TPropControl* control = orvdblists::FieldPropControl(field)) {
    // A field the access walk denied stays hidden whatever the views say.
    TPropDesc* desc = control->PropDesc();
    // Otherwise the grid's current view decides; a field without a property control uses its own
    // Visible.
    if (desc != nullptr && desc->ControlFlag && !field->Visible()) return false;
    return control->GetVisible(View());
  }
  return field->Visible();
}

void TOrvCustomDBGrid::SetSummaRedColor(bool v) {
  if (v == summaRedColor_) return;
  summaRedColor_ = v;
  Invalidate();
}

TGridSetup* TOrvCustomDBGrid::View() const {
  return view_ != nullptr && TObject::IsLiveHandle(viewHandle_) ? view_ : nullptr;
}

void TOrvCustomDBGrid::SetView(TGridSetup* view) {
  // The comparison goes through View(), so a freed view counts as nullptr.
  if (view == View()) return;
  view_ = view;
  viewHandle_ = view != nullptr ? view->ObjectHandle() : 0;
  RelayoutColumns();
}

void TOrvCustomDBGrid::ChooseView() {
  TOrvDescList* registry = orvdblists::ExistingDescList();
  if (registry == nullptr || !registry->HasGridSetups) return;
  TGridSetup* chosen = orvgridsetups::ChooseSetup(GetDataSource(), this, SetupTag(), Flipped());
  // A setup that shows no field of the list would leave the grid empty.
  if (!orvgridsetups::NamesFields(chosen)) chosen = nullptr;
  // Choosing the view already shown causes no relayout.
  if (chosen == View()) return;
  SetView(chosen);
}

void TOrvCustomDBGrid::Loaded() {
  TOrvCustomGrid::Loaded();
  // Fields and lists set while loading take effect in one layout after loading.
  RelayoutColumns();
}

void TOrvCustomDBGrid::Notification(TComponent* component, TOperation operation) {
  TOrvCustomGrid::Notification(component, operation);
  if (operation != opRemove) return;
  // That dataset is gone, so the held flag is dropped without calling EnableControls on it.
  if (component == fastScrollDataSet_) {
    fastScrollHeld_ = false;
    fastScrollDataSet_ = nullptr;
  }
  if (component == dataLink_->DataSource()) {
    SetDataSource(nullptr);
    return;
  }
  auto* field = dynamic_cast<TField*>(component);
  if (field == nullptr) return;
  if (dataLink_->TextColorField == field) dataLink_->TextColorField = nullptr;
  const bool datasetGoing = field->DataSet() == nullptr ||
                            field->DataSet()->ComponentState().Contains(csDestroying);
  // Columns forget the field inside a bracket. When its dataset is being destroyed, the bracket
  // closes without a rebuild, since a rebuild would map fields again from that dataset.
  BeginLayout();
  for (int i = 0; i < Columns()->Count(); ++i) Columns()->GetVector(i)->ForgetField(field);
  if (datasetGoing)
    EndLayoutQuiet();
  else
    EndLayout();
}

bool TOrvCustomDBGrid::IsMultiSelected() {
  TDataSet* ds = DataSet();
  // An empty dataset at its end has no current record to look up.
  if (ds == nullptr || (ds->IsEmpty() && ds->Eof())) return false;
  if (!Options().Contains(dgMultiSelect) || !DataActive()) return false;
  int index = 0;
  // Bookmarks are stored as hex texts (ToText), so the dataset's bytes are converted before the
  // search.
  return bookmarks_->Find(TOrvDBBookmarkList::ToText(ds->GetBookmark()), index);
}

void TOrvCustomDBGrid::ClearSelection() { bookmarks_->Clear(); }

void TOrvCustomDBGrid::EditKeyPressed() {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !InEditOrInsert(ds->State())) return;
  // A new row nobody typed into is no record to save: it goes as it came.
  if (ds->State() == dsInsert && !ds->Modified() && !dataLink_->Modified()) {
    ds->Cancel();
    return;
  }
  ds->Post();
}

void TOrvCustomDBGrid::SetFormFieldsMask(const QString& mask) {
  if (!mask.isEmpty()) {
    // The grid's own list is saved only when the first mask is laid on. Example: own list "A;B",
    // then mask "*", then mask "X", then "": the grid shows "*", then "X", then "A;B" again.
    if (!formMasked_) ownVisibleFields_ = VisibleFields();
    formMasked_ = true;
    SetVisibleFields(mask);
    return;
  }
  if (!formMasked_) return;
  formMasked_ = false;
  SetVisibleFields(ownVisibleFields_);
}

void TOrvCustomDBGrid::CommitEditor(bool flag) {
  (void)flag;
  // Two steps run in order: the editor's text goes into the field through the base grid, then the
  // link writes a modified record. Nothing is posted.
  if (!EditorMode() || !dataLink_->Active()) return;
  if (EditorModified()) TOrvCustomGrid::CommitEditor();
  if (dataLink_->Modified()) dataLink_->UpdateRecord();
}

void TOrvCustomDBGrid::CommitEditText(int col, int row, const QString& text) {
  TOrvCustomGrid::CommitEditText(col, row, text);
  if (dataLink_->Modified()) dataLink_->UpdateRecord();
}

// ---- The script grids ---------------------------------------------------------------

ORV_DESCRIBE(TOrvFlatDBGrid) {
  c.Prop("FixedDataVecs", &TOrvFlatDBGrid::FixedDataVecsSetting,
         &TOrvFlatDBGrid::SetFixedDataVecsSetting)
      .Default(0);
}

ORV_DESCRIBE(TOrvDBGrid) {
  c.Prop("DataSource", &TOrvDBGrid::GetDataSource, &TOrvDBGrid::SetDataSource);
}

ORV_DESCRIBE(TFCustomDBGrid) {}

ORV_DESCRIBE(TFDBGrid) {}

namespace orvdbgrid {

void SetFormGridsVisibleFields(TComponent* form, const QString& fields) {
  if (form == nullptr) return;
  // Only components the form owns directly are visited.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(form->Components(i)))
      grid->SetFormFieldsMask(fields);
}

TScrollBarInfo RecordBarInfo(bool sequenced, int recNo, int recordCount, bool bof, bool eof,
                             int page) {
  if (sequenced) {
    // An empty or unnumbered dataset still gives a valid bar. With recNo 0 and count 0 the result
    // is range 1..1 at position 1.
    const int count = std::max(1, recordCount);
    return TScrollBarInfo{1, count, std::clamp(recNo, 1, count), std::max(1, page)};
  }
  return TScrollBarInfo{0, 4, bof ? 0 : eof ? 4 : 2, 1};
}

TThumbMove ThumbMove(bool sequenced, int pos, int recordCount) {
  if (sequenced) {
    // Example with 100 records: pos 1 goes to the first record, pos 50 to record 50, and pos 100
    // or above to the last.
    if (pos < 2) return {TThumbMove::First, 0};
    if (pos < recordCount) return {TThumbMove::Record, pos};
    return {TThumbMove::Last, 0};
  }
  switch (pos) {
    case 0: return {TThumbMove::First, 0};
    case 1: return {TThumbMove::Pages, -1};
    case 3: return {TThumbMove::Pages, 1};
    case 4: return {TThumbMove::Last, 0};
    // Position 2, the middle, moves nowhere (Kind None).
    default: return {};
  }
}

// Integer, floating-point, currency and BCD types count; every other type, including dates and
// strings, does not.
bool IsNumericField(const TField* field) {
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd: return true;
    default: return false;
  }
}

void RegisterGridClasses() {
  RegisterClasses({TOrvDBVector::StaticClass(), TOrvDBPassthroughVector::StaticClass(),
                   TOrvDBGridVectors::StaticClass(), TOrvDBGrid::StaticClass(),
                   TOrvDBRecGrid::StaticClass(), TOrvObjGrid::StaticClass(),
                   TFDBGrid::StaticClass()});
  // The record card explains a numbered parameter of a list's statement through the
  // installation's field-by-tag list.
  SetListParamHint(&orvfields::DescribeParamByTag);
}

}  // namespace orvdbgrid
