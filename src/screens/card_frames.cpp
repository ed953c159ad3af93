/*
 * Publishes the card frames to the class registry and implements what they do. TCardFrame toggles
 * its parent's visibility, closes the states and resolutions lists, reopens them (states first)
 * only when shown, and counts as a user of both data sources only while visible. TRegCardFrame
 * takes over the register list's after-scroll in Loaded and hands it back in its destructor. Each
 * scroll becomes the AM_REGCHANGED message, whose handler RegisterChanged shows or hides the
 * register panel and pushes the current register's ID into the card list's REGID parameter.
 * RegisterCardFrames registers both classes and the message handler.
 */
#include "card_frames.h"

#include "controls/data_grid.h"
#include "controls/group_boxes.h"
#include "core/root_environment.h"
#include "db/data_source.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "platform/classes/classregistry.h"
#include "platform/data/field.h"
#include "platform/ui/messages.h"
#include "platform/ui/splitters.h"

// Publishes the frame's components and the view action's handler to the class registry under these
// names.
ORV_DESCRIBE(TCardFrame) {
  c.Field("StatesDBGrid", &TCardFrame::StatesDBGrid);
  c.Field("EventsSplitter", &TCardFrame::EventsSplitter);
  c.Field("OperPanel", &TCardFrame::OperPanel);
  c.Field("EventsGroupBox", &TCardFrame::EventsGroupBox);
  c.Field("EventsDBGrid", &TCardFrame::EventsDBGrid);
  c.Field("ViewCardAction", &TCardFrame::ViewCardAction);
  c.Method("ViewCardActionExecute", &TCardFrame::ViewCardActionExecute);
}

ORV_DESCRIBE(TRegCardFrame) {
  c.Field("RegGroupBox", &TRegCardFrame::RegGroupBox);
  c.Field("RegDBGrid", &TRegCardFrame::RegDBGrid);
  c.Field("RegSplitter", &TRegCardFrame::RegSplitter);
  c.Field("RegViewAction", &TRegCardFrame::RegViewAction);
  // RegTable has no setter and is not stored: it is worked out from the register panel's data
  // source each time it is read.
  c.Prop("RegTable", &TRegCardFrame::RegTable, nullptr).Stored(false);
  c.Method("RegTableAfterScroll", &TRegCardFrame::RegTableAfterScroll);
  c.Method("RegViewActionExecute", &TRegCardFrame::RegViewActionExecute);
}

namespace {

// Adds the field to the grid's hidden list unless it is there already (a new text rebuilds
// the columns).
void HideField(TOrvDBGrid* grid, const QString& name) {
  if (grid == nullptr) return;
  // The hidden list is one semicolon-separated text; empty pieces are dropped and names compare
  // trimmed and case-insensitively, so "ID; sender_name" already holds SENDER_NAME.
  QStringList hidden = grid->HiddenFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& h : hidden)
    if (h.trimmed().compare(name, Qt::CaseInsensitive) == 0) return;
  hidden << name;
  // Only a new name reaches SetHiddenFields, so repeated toggles of the view action do not rebuild
  // the columns.
  grid->SetHiddenFields(hidden.join(QLatin1Char(';')));
}

TDataSet* GridDataSet(TOrvDBGrid* grid) {
  return grid != nullptr ? orvdbutils::DataSetOf(grid->GetDataSource()) : nullptr;
}

}  // namespace

// ---- TCardFrame -------------------------------------------------------------------------

void TCardFrame::AfterConstruction() {
  TGroupBoxFrame::AfterConstruction();
  // Both lists are shown read-only; a grid that is missing is skipped.
  for (TOrvDBGrid* grid : {StatesDBGrid, EventsDBGrid})
    if (grid != nullptr) grid->SetGridReadOnly(true);
}

void TCardFrame::ViewCardActionExecute(TObject*) {
  // SENDER_NAME is hidden on every toggle; HideField makes the repeats do nothing.
  HideField(EventsDBGrid, QStringLiteral("SENDER_NAME"));
  TWinControl* parent = Parent();
  // The action toggles the parent, not the frame; without a parent, visible stays false and both
  // lists stay closed.
  if (parent != nullptr) parent->SetVisible(!parent->Visible());
  const bool visible = parent != nullptr && parent->Visible();
  TDataSet* states = GridDataSet(StatesDBGrid);
  TDataSet* events = GridDataSet(EventsDBGrid);
  // Resolutions close before states, the reverse of the opening order below.
  if (events != nullptr) events->Close();
  if (states != nullptr) states->Close();
  if (visible) {
    // Resolutions follow the current state: the states come first.
    if (states != nullptr) states->Open();
    if (events != nullptr) events->Open();
  }
  // While the frame is hidden it no longer counts as a user of either data source; showing it
  // claims both again.
  for (TOrvDBGrid* grid : {StatesDBGrid, EventsDBGrid}) {
    if (grid == nullptr) continue;
    if (visible)
      orvdatasource::AddDataSourceUser(grid->GetDataSource(), this);
    else
      orvdatasource::RemoveDataSourceUser(grid->GetDataSource(), this);
  }
  // The check mark reports the visibility that resulted, not a flip of the previous check state.
  if (ViewCardAction != nullptr) ViewCardAction->SetChecked(visible);
}

// ---- TRegCardFrame ----------------------------------------------------------------------

void TRegCardFrame::RegisterMessages() {
  // The handler is registered on the class, so any TRegCardFrame that receives AM_REGCHANGED runs
  // RegisterChanged.
  RegisterMessageHandler(StaticClass(), AM_REGCHANGED, [](TObject* self, TMessage&) {
    static_cast<TRegCardFrame*>(self)->RegisterChanged();
  });
}

TDataSet* TRegCardFrame::RegTable() const {
  return RegGroupBox != nullptr ? orvdbutils::DataSetOf(RegGroupBox->DataSource()) : nullptr;
}

void TRegCardFrame::Loaded() {
  TGridFrame::Loaded();
  // A cell-click handler already set on the grid is kept; only an unbound grid gets the action
  // frame's click handler.
  if (RegDBGrid != nullptr && !RegDBGrid->OnCellClick.Assigned())
    RegDBGrid->OnCellClick.Bind<&TActionFrame::DBGridCellClick>(this);
  TDataSet* regs = RegTable();
  // Loaded runs again when a script streams over the frame: the handler is taken over once.
  if (regs == nullptr || regTable_ != 0) return;
  // The list is kept by handle, so the destructor can tell whether it still exists.
  regTable_ = regs->ObjectHandle();
  // The previous handler is saved and chained: RegTableAfterScroll calls it before sending the
  // message.
  savedRegScroll_ = regs->AfterScroll;
  regs->AfterScroll.Bind<&TRegCardFrame::RegTableAfterScroll>(this);
  // A list that is already open gets one pass at once, so the panel and the card filter match its
  // current row.
  if (regs->Active()) RegTableAfterScroll(regs);
}

TRegCardFrame::~TRegCardFrame() {
  // The list outlives the frame: it gets its own handler back.
  auto* regs = dynamic_cast<TDataSet*>(TObject::FromHandle(regTable_));
  TDataSetNotifyEvent mine;
  mine.Bind<&TRegCardFrame::RegTableAfterScroll>(this);
  // The saved handler is put back only while the list still carries this frame's handler; a
  // binding made by someone else in the meantime is left alone.
  if (regs != nullptr && regs->AfterScroll == mine) regs->AfterScroll = savedRegScroll_;
}

void TRegCardFrame::RegTableAfterScroll(TDataSet* dataSet) {
  savedRegScroll_(dataSet);
  SendMessageTo(this, AM_REGCHANGED);
}

void TRegCardFrame::RegViewActionExecute(TObject*) {
  if (RegViewAction != nullptr) RegViewAction->SetChecked(!RegViewAction->Checked());
  // Goes through the scroll path, so the list's own handler and RegisterChanged both run with the
  // new check state.
  RegTableAfterScroll(RegTable());
}

void TRegCardFrame::RegisterChanged() {
  TDataSet* regs = RegTable();
  // The view action is enabled only while the register list is open and has rows.
  const bool any = regs != nullptr && regs->Active() && !regs->IsEmpty();
  if (RegViewAction != nullptr) RegViewAction->SetEnabled(any);
  const bool shown = any && RegViewAction != nullptr && RegViewAction->Checked();
  if (RegGroupBox != nullptr) RegGroupBox->SetVisible(shown);
  if (RegSplitter != nullptr) {
    RegSplitter->SetVisible(shown);
    // The splitter sits at the panel's right edge: a panel at Left 0 with Width 200 puts it at
    // 200.
    if (RegGroupBox != nullptr) RegSplitter->SetLeft(RegGroupBox->Left() + RegGroupBox->Width());
  }

  Variant id;  // unassigned: every register
  TFieldType type = ftUnknown;
  // With the panel hidden, id stays unassigned and type stays ftUnknown, so the card list is asked
  // for every register.
  if (TField* field = shown ? regs->FindField(QStringLiteral("ID")) : nullptr) {
    id = field->Value();
    type = field->DataType();
  }
  TDataSet* cards = DBGrid != nullptr ? DBGrid->DataSet() : nullptr;
  auto* list = Supports<IListDataSet>(cards);
  IDBControl* control = list != nullptr ? list->GetListControl() : nullptr;
  IDataParamRef param = control != nullptr ? control->FindParamIntf(QStringLiteral("REGID")) : nullptr;
  // The same register again reads nothing anew; the list keeps an unassigned id as NULL.
  if (!param) return;
  const Variant current = param->GetValue();
  const bool none = id.IsEmpty() && (current.IsEmpty() || current.IsNull());
  // Nothing is refreshed when the parameter already holds this id, or when the new id is empty and
  // the current value is empty or NULL.
  if (none || orvdbintf::ParamEquals(param.get(), id, type)) return;
  // The parameter's type is worked out from the id and the ID field's type before the value is
  // set.
  param->SetDataType(orvdbintf::FieldTypeOfVariant(id, type));
  param->SetValue(id);
  // A closed card list only keeps the new value for its next open.
  if (cards->Active()) cards->Refresh();
}

namespace orvcardfr {

void RegisterCardFrames() {
  // Both classes go into the streaming registry and the orvcls registry; the message handler is
  // registered once for the class.
  const std::initializer_list<TClass> classes = {TCardFrame::StaticClass(),
                                                 TRegCardFrame::StaticClass()};
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
  TRegCardFrame::RegisterMessages();
}

}  // namespace orvcardfr
