/*
 * Acts as a base form's selection handler. It binds the form's search, copy and select actions,
 * and it tracks the focused grid and its current cell's property control. The form, the grid and
 * the control are held as object handles and resolved on each use. The actions are held as
 * pointers, guarded by free notifications. Grids added to the form are queued in Notification and
 * get their events bound in the next UpdateActions. SelectionChanged chooses a picker for the cell
 * and binds the select action to it. The pickers write through WriteField, or through RunLookup
 * for lookups. Each leaves the field alone when nothing is picked.
 */
#include "form_references.h"

#include "tool_windows.h"

#include "controls/data_grid.h"
#include "core/root_environment.h"
#include "core/routines_forms.h"
#include "db/interfaces.h"
#include "db/metadata_registry.h"
#include "db/list_links.h"
#include "db/list_menus.h"
#include "platform/classes/actions.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/fields.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "script/function_components.h"

#include <memory>

// Publishing the handlers by name lets the layout and scripts bind them as well. The handlers are
// also bound directly in SelectionChanged.
ORV_DESCRIBE(TXOrvFormRefs) {
  c.Implements<IXOrvSelection>();
  c.Method("LookupExecute", &TXOrvFormRefs::LookupExecute);
  c.Method("CalculatorExecute", &TXOrvFormRefs::CalculatorExecute);
  c.Method("CalendarExecute", &TXOrvFormRefs::CalendarExecute);
  c.Method("FileExecute", &TXOrvFormRefs::FileExecute);
}

namespace {

// Lookups chained through NextFieldName stop here (a cycle in the links would not).
constexpr int kMaxLookupChain = 16;

// Each step may be missing, and any gap gives nullptr. A link counts only when it has a list
// description, because SelectionScript and the lookup need that list.
TLinkDesc* LinkOf(TPropControl* control) {
  TPropDesc* desc = control != nullptr ? control->PropDesc() : nullptr;
  TOrvPropDesc* owner = desc != nullptr ? desc->OwnerComponent() : nullptr;
  TLinkDesc* link = owner != nullptr ? owner->Link() : nullptr;
  return link != nullptr && link->ListDesc() != nullptr ? link : nullptr;
}

// The script a lookup of the link runs: the list's own selection script when its first menu
// entry names one beginning with a blank, else the standard one.
QString SelectionScript(TLinkDesc* link) {
  auto* list = dynamic_cast<TListDesc*>(link->ListDesc());
  TOrvEntries* entries = list != nullptr && list->EntryDesc() != nullptr
                             ? list->EntryDesc()->Entries()
                             : nullptr;
  const QString key = entries != nullptr && entries->Count() > 0 ? entries->Item(0)->ScriptID
                                                                 : QString();
  return key.startsWith(QLatin1Char(' ')) ? key : QStringLiteral(".Выбор");
}

// The top entry of a script or picker result, resolved to its value. A null or empty result gives
// an empty Variant, which the callers treat as nothing picked.
Variant TopValue(TYA* result) {
  TYR* top = result != nullptr && result->Count() > 0 ? result->Top() : nullptr;
  return top != nullptr ? top->Resolve()->AsVariant() : Variant();
}

// Puts the field's dataset into edit state (an insert or edit in progress stays) and writes.
void WriteField(TField* field, const Variant& value) {
  TDataSet* ds = field->DataSet();
  if (ds != nullptr && !InEditOrInsert(ds->State())) ds->Edit();
  field->SetValue(value);
}

}  // namespace

// Only the form is kept as a handle. The actions are kept as pointers, with FreeNotification
// making sure their removal reaches Notification. The first three must be actions, while a missing
// "CopyContAction" only leaves a null slot. The select action starts disabled until a cell with a
// picker is selected.
void TXOrvFormRefs::SetForm(TComponent* form) {
  static const char* const names[] = {"SearchAction", "CopyRecAction", "SelectAction",
                                      "CopyContAction"};
  form_ = form->ObjectHandle();
  for (int i = 0; i < 4; ++i) {
    TComponent* c = form->FindComponent(QString::fromLatin1(names[i]));
    auto* action = dynamic_cast<TBasicAction*>(c);
    if (action == nullptr && i < 3)
      throw Exception(QStringLiteral("%1.%2 is not an action").arg(form->Name(), names[i]));
    actions_[i] = action;
    if (action != nullptr) action->FreeNotification(this);
  }
  // The search button of a form without a handler of its own opens the search dialog.
  if (auto* search = dynamic_cast<TCustomAction*>(actions_[0]); search != nullptr &&
                                                                 !search->OnExecute.Assigned())
    search->OnExecute.Bind<&TXOrvFormRefs::SearchExecute>(this);
  if (auto* select = dynamic_cast<TCustomAction*>(actions_[2])) select->SetEnabled(false);
}

TBasicAction* TXOrvFormRefs::Action(int index) const {
  // Any index outside 0..3 gives nullptr rather than reading past the array.
  return index >= 0 && index < 4 ? actions_[index] : nullptr;
}

// On insertion the component is not fully made yet, so only its handle is queued for BindInserted.
// Removing one of the four actions clears all of them. Removing the followed grid, the followed
// control or that control's field unbinds the select action.
void TXOrvFormRefs::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (component == nullptr) return;
  if (operation == opInsert) {
    // Still being made: what it is shows once it is (BindInserted).
    inserted_.push_back(component->ObjectHandle());
    return;
  }
  if (operation != opRemove) return;
  for (TBasicAction*& a : actions_)
    if (a == component) {
      // An action of the form going: none of the four is to be trusted any more.
      for (TBasicAction*& b : actions_) b = nullptr;
      break;
    }
  const qint64 h = component->ObjectHandle();
  if (h == grid_ || h == control_) Unbind();
  else if (TPropControl* c = FieldControl(); c != nullptr && c->GetField() == component) Unbind();
}

// The queue is swapped out before binding, so anything inserted while binding lands in a fresh
// queue. Handles whose objects are gone, and components that are not data-aware grids, are
// skipped.
void TXOrvFormRefs::BindInserted() {
  std::vector<qint64> pending;
  pending.swap(inserted_);
  for (qint64 h : pending)
    if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(TObject::FromHandle(h))) {
      grid->OnEnter.Bind<&TXOrvFormRefs::SelectionChanged>(this);
      grid->OnColEnter.Bind<&TXOrvFormRefs::SelectionChanged>(this);
      grid->OnEllipsisClick.Bind<&TXOrvFormRefs::EllipsisClick>(this);
    }
}

TOrvCustomDBGrid* TXOrvFormRefs::Grid() const {
  return dynamic_cast<TOrvCustomDBGrid*>(TObject::FromHandle(grid_));
}

TPropControl* TXOrvFormRefs::FieldControl() const {
  return dynamic_cast<TPropControl*>(TObject::FromHandle(control_));
}

// Clears the followed grid, control and picker, and leaves the select action with no handler and
// disabled. Every call to SelectionChanged starts from this state.
void TXOrvFormRefs::Unbind() {
  grid_ = control_ = 0;
  picker_ = pkNone;
  if (auto* select = dynamic_cast<TCustomAction*>(actions_[2])) {
    select->OnExecute.Clear();
    select->SetEnabled(false);
  }
}

// The form's focused control counts only when it is a data-aware grid with a dataset.
TOrvCustomDBGrid* TXOrvFormRefs::ActiveGrid() const {
  auto* form = dynamic_cast<TCustomForm*>(TObject::FromHandle(form_));
  auto* grid = form != nullptr ? dynamic_cast<TOrvCustomDBGrid*>(form->ActiveControl()) : nullptr;
  return grid != nullptr && grid->DataSet() != nullptr ? grid : nullptr;
}

// Copying needs a grid that is editable, has dgEditing among its options, and whose dataset
// implements IListFields for InsertWithSave.
TOrvCustomDBGrid* TXOrvFormRefs::CopyableGrid() const {
  TOrvCustomDBGrid* grid = ActiveGrid();
  if (grid == nullptr || grid->GetReadOnly() || !grid->Options().Contains(dgEditing) ||
      Supports<IListFields>(grid->DataSet()) == nullptr)
    return nullptr;
  return grid;
}

// Inserted grids are bound first, so a grid added since the last update already reports. The copy
// action is enabled only when it is visible and the grid is copyable, and the full copy follows
// it. Re-running SelectionChanged on the focused grid rebinds the select action even without a
// column change.
void TXOrvFormRefs::UpdateActions() {
  BindInserted();
  TOrvCustomDBGrid* grid = ActiveGrid();
  if (auto* search = dynamic_cast<TCustomAction*>(actions_[0])) search->SetEnabled(grid != nullptr);
  if (auto* copy = dynamic_cast<TCustomAction*>(actions_[1])) {
    copy->SetEnabled(copy->Visible() && CopyableGrid() != nullptr);
    if (auto* full = dynamic_cast<TCustomAction*>(actions_[3])) full->SetEnabled(copy->Enabled());
  }
  if (grid != nullptr) SelectionChanged(grid);
}

void TXOrvFormRefs::CopyRecClick() {
  TOrvCustomDBGrid* grid = CopyableGrid();
  if (grid == nullptr) return;
  if (IListFields* fields = Supports<IListFields>(grid->DataSet())) fields->InsertWithSave();
}

// Each call starts unbound, so a cell without a picker leaves the select action disabled.
void TXOrvFormRefs::SelectionChanged(TObject* sender) {
  Unbind();
  auto* grid = dynamic_cast<TOrvCustomDBGrid*>(sender);
  if (grid == nullptr) return;
  grid_ = grid->ObjectHandle();
  grid->FreeNotification(this);
  TField* field = grid->SelectedField();
  TDataSet* ds = grid->DataSet();
  // For KeyFields "ORG;CLIENTID", the field searched is "CLIENTID". With no semicolon, the whole
  // string is used.
  if (field != nullptr && field->Lookup() && ds != nullptr) {
    // A lookup shows its key field's value: the key is what the picker writes.
    const QString keys = field->KeyFields();
    const qsizetype semi = keys.indexOf(QLatin1Char(';'));
    field = ds->FindField(semi >= 0 ? keys.mid(semi + 1) : keys);
  }
  TPropControl* control = field != nullptr ? orvdblists::FieldPropControl(field) : nullptr;
  if (control == nullptr) return;
  control_ = control->ObjectHandle();
  TPicker picker = pkNone;
  // The checks run in order, so a numeric or date field linked to a list gets the lookup. A text
  // field gets the file picker only when its name starts with FILEPATH in any letter case.
  if (LinkOf(control) != nullptr)
    picker = pkLookup;
  else if (dynamic_cast<TNumericField*>(field) != nullptr)
    picker = pkCalculator;
  else if (dynamic_cast<TDateTimeField*>(field) != nullptr)
    picker = pkCalendar;
  else if (dynamic_cast<TStringField*>(field) != nullptr &&
           field->FieldName().startsWith(QLatin1String("FILEPATH"), Qt::CaseInsensitive))
    picker = pkFile;
  auto* select = dynamic_cast<TCustomAction*>(actions_[2]);
  if (select == nullptr || picker == pkNone) return;
  picker_ = picker;
  switch (picker) {
    case pkLookup: select->OnExecute.Bind<&TXOrvFormRefs::LookupExecute>(this); break;
    case pkCalculator: select->OnExecute.Bind<&TXOrvFormRefs::CalculatorExecute>(this); break;
    case pkCalendar: select->OnExecute.Bind<&TXOrvFormRefs::CalendarExecute>(this); break;
    case pkFile: select->OnExecute.Bind<&TXOrvFormRefs::FileExecute>(this); break;
    case pkNone: break;
  }
  select->SetEnabled(true);
}

void TXOrvFormRefs::Execute(int index) {
  if (TBasicAction* a = actions_[index]) a->Execute();
}

bool TXOrvFormRefs::ColumnWritable() const {
  // Needs the followed grid, its selected column and a column that is not read-only.
  TOrvCustomDBGrid* grid = Grid();
  TOrvDBVector* column = grid != nullptr ? grid->GetSelectedColumn() : nullptr;
  return column != nullptr && !column->GetReadOnly();
}

// Grid() is not null here, because ColumnWritable has just found its selected column.
bool TXOrvFormRefs::CellWritable(TField* field) const {
  if (!ColumnWritable()) return false;
  TField* shown = Grid()->GetSelectedColumn()->Field();
  if (shown == field) return true;
  // A lookup column writes its key field.
  return shown != nullptr && shown->Lookup() && field != nullptr &&
         shown->KeyFields().endsWith(field->FieldName());
}

void TXOrvFormRefs::LookupExecute(TObject*) { RunLookup(FieldControl(), 0); }

// The depth check stops a chain of NextFieldName links after kMaxLookupChain lookups, including a
// cycle of links. The dataset's prior edit state is recorded before Edit, so that an empty result
// cancels only an edit this method began.
void TXOrvFormRefs::RunLookup(TPropControl* control, int depth) {
  TLinkDesc* link = LinkOf(control);
  TDataSet* ds = control != nullptr ? control->GetDataSet() : nullptr;
  if (link == nullptr || ds == nullptr || depth >= kMaxLookupChain) return;
  const bool wasEditing = InEditOrInsert(ds->State());
  ds->Edit();
  IrApp* app = orvcls::RootEnv().App;
  if (app != nullptr) {
    const qint64 self = ObjectHandle();
    app->RunObjScript(this, SelectionScript(link), link->ListID(), control);
    // The script may close the form and free this object. The handle check stops before any member
    // is used afterwards.
    if (TObject::FromHandle(self) == nullptr) return;  // the form went meanwhile
  }
  std::unique_ptr<TYA> result = orvutilf::TakePendingResult();
  if (result == nullptr) {
    // Nothing picked: the field keeps its value.
    if (!wasEditing && ds->State() == dsEdit) ds->Cancel();
    return;
  }
  TField* field = control->GetField();
  // The value is written only to a writable column. It then continues with the control of the
  // link's next field, one level deeper.
  if (field == nullptr || !ColumnWritable()) return;
  field->SetValue(TopValue(result.get()));
  TField* next = link->NextFieldName().isEmpty() ? nullptr : ds->FindField(link->NextFieldName());
  if (TPropControl* nextControl = next != nullptr ? orvdblists::FieldPropControl(next) : nullptr)
    RunLookup(nextControl, depth + 1);
}

// Takes ownership of args. When no picker class or form variable is registered for the kind, args
// is deleted here and an empty Variant comes back.
Variant TXOrvFormRefs::RunPicker(orvdm::TPickerKind kind, TYA* args) {
  TClass cls = orvdm::PickerClass(kind);
  orvlib::TFormVar* var = orvdm::PickerVar(kind);
  if (cls == nullptr || var == nullptr) {
    delete args;
    return Variant();
  }
  std::unique_ptr<TYA> result = orvutilf::ExecuteWithArgs(cls, *var, args);
  return TopValue(result.get());
}

// The calculator receives this object, the grid and the field's number, with 0 for a null field.
// An empty result writes nothing.
void TXOrvFormRefs::CalculatorExecute(TObject*) {
  TPropControl* control = FieldControl();
  TField* field = control != nullptr ? control->GetField() : nullptr;
  if (field == nullptr || !CellWritable(field) || orvdm::PickerClass(orvdm::TPickerKind::Calculator) == nullptr)
    return;
  const Variant v = RunPicker(
      orvdm::TPickerKind::Calculator,
      new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                TVarRec(static_cast<const TObject*>(Grid())),
                                TVarRec(field->IsNull() ? 0.0 : field->AsFloat())}));
  if (!v.IsEmpty()) WriteField(field, v);
}

// The calendar receives the date as a double, with 0 for a null field, after this object and the
// grid, followed by a false flag.
void TXOrvFormRefs::CalendarExecute(TObject*) {
  TPropControl* control = FieldControl();
  TField* field = control != nullptr ? control->GetField() : nullptr;
  if (field == nullptr || !CellWritable(field) || orvdm::PickerClass(orvdm::TPickerKind::Calendar) == nullptr)
    return;
  const Variant v = RunPicker(
      orvdm::TPickerKind::Calendar,
      new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                TVarRec(static_cast<const TObject*>(Grid())),
                                TVarRec(double(field->IsNull() ? 0.0 : field->AsDateTime())),
                                TVarRec(false)}));
  if (!v.IsEmpty()) WriteField(field, v);
}

// Three description|mask pairs, whose 1-based positions FileFilterIndex returns.
QString TXOrvFormRefs::FileFilter() {
  return QStringLiteral("Файлы Excel (*.xls)|*.xls|Файлы Word (*.doc)|*.doc|Все файлы (*.*)|*.*");
}

// For "C:/doc/report.doc", the extension ".doc" is found in masks at offset 6, one '|' lies before
// it, so the index is 2. An unknown extension such as ".txt" is not found, and the three split
// parts give index 3 (all files). A name with no extension searches for "*", finds it at 0 and
// gives index 1.
int TXOrvFormRefs::FileFilterIndex(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const QString ext = dot > slash ? fileName.mid(dot) : QString();
  const QString masks = QStringLiteral("*.xls|*.doc|");
  const qsizetype at = masks.indexOf(QLatin1Char('*') + ext, 0, Qt::CaseInsensitive);
  const QStringList parts = masks.split(QLatin1Char('|'));
  return at < 0 ? int(parts.size()) : int(masks.left(at).count(QLatin1Char('|'))) + 1;
}

// The dialog opens on the field's current path, with its matching filter, and the field is written
// only when a file is accepted.
void TXOrvFormRefs::FileExecute(TObject*) {
  TPropControl* control = FieldControl();
  TField* field = control != nullptr ? control->GetField() : nullptr;
  if (field == nullptr) return;
  TOpenDialog dialog(nullptr);
  dialog.SetFilter(FileFilter());
  dialog.SetFilterIndex(FileFilterIndex(field->AsString()));
  dialog.SetFileName(field->AsString());
  if (dialog.Execute()) WriteField(field, Variant(dialog.FileName()));
}

// The grid and this object reach the search form as pending arguments. They must be set before
// ExecuteForm.
void TXOrvFormRefs::SearchClick() {
  TOrvCustomDBGrid* grid = ActiveGrid();
  TClass cls = orvdm::PickerClass(orvdm::TPickerKind::Search);
  orvlib::TFormVar* var = orvdm::PickerVar(orvdm::TPickerKind::Search);
  if (grid == nullptr || cls == nullptr || var == nullptr) return;
  orvutilf::SetPendingArgs(new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                                     TVarRec(static_cast<const TObject*>(grid))}));
  // The dialog is made for this search and goes with it, also after an error.
  auto done = ScopeExit([var] {
    if (TCustomForm* f = var->Get()) f->Free();
    var->Clear();
    orvutilf::SetPendingArgs(nullptr);
  });
  orvlib::ExecuteForm(cls, *var);
}
