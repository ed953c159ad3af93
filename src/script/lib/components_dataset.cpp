/*
 * Implements the dataset components. tyOnFieldChange installs its own FieldChanged as a dataset's
 * OnFieldChange, keeps the handler it replaced, calls that handler first on each change and
 * restores it on unhook. tyDS runs one TDSActionType action in the before phase. For insert,
 * delete and edit it first checks rights on a data source that it looks up among the dataset
 * owner's components. The walkers run the inherited scan phase once per record. Every held
 * dataset, source or event is registered with FreeNotification, so Notification can null the
 * pointer when that component is freed.
 */
#include "script/lib/components_dataset.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/routines.h"
#include "core/routines_fields.h"
#include "core/messages.h"
#include "core/toolbox.h"
#include "db/interfaces.h"
#include "platform/classes/actions.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"

namespace {

// The handler is read and written by property name, so any dataset class that publishes this
// property can be hooked.
const QString kOnFieldChange = QStringLiteral("OnFieldChange");

// Pairs FieldChanged's code with this hook as its data. Unhook compares the dataset's current
// handler with this value to tell whether the hook is still in place.
TMethod OwnHandler(tyOnFieldChange* hook) {
  return TMethod{MethodCodeOf<&tyOnFieldChange::FieldChanged>(), hook};
}

// Keeps a reference that the referenced component clears when it goes.
template <class T>
void Follow(TComponent* self, T*& slot, T* value) {
  // Callers must first remove the notification of the previous value. A null value only clears the
  // slot.
  slot = value;
  if (value != nullptr) value->FreeNotification(self);
}

}  // namespace

ORV_DESCRIBE(tyOnFieldChange) {
  c.Prop("DataSet", &tyOnFieldChange::DataSet, &tyOnFieldChange::SetDataSet);
  c.Prop("Event", &tyOnFieldChange::Event, &tyOnFieldChange::SetEvent);
}
ORV_DESCRIBE(tyDS) {
  c.Prop("Action", &tyDS::Action);
  c.Prop("DataSet", &tyDS::DataSet, &tyDS::SetDataSet);
}
ORV_DESCRIBE(tyDSForward) {
  c.Prop("ControlsDisabled", &tyDSForward::ControlsDisabled);
  c.Prop("DataSet", &tyDSForward::DataSet, &tyDSForward::SetDataSet);
}
ORV_DESCRIBE(tyDSBackward) {
  c.Prop("ControlsDisabled", &tyDSBackward::ControlsDisabled);
  c.Prop("DataSet", &tyDSBackward::DataSet, &tyDSBackward::SetDataSet);
}
ORV_DESCRIBE(tyDSDefVal) {
  c.Prop("DataSet", &tyDSDefVal::DataSet, &tyDSDefVal::SetDataSet);
  c.Prop("FieldNames", &tyDSDefVal::FieldNames);
}
ORV_DESCRIBE(tyLinkIDTail) {
  c.Prop("DataSet", &tyLinkIDTail::DataSet, &tyLinkIDTail::SetDataSet);
  c.Prop("LinkIDTail", &tyLinkIDTail::LinkIDTail);
}

// ---- tyOnFieldChange

tyOnFieldChange::~tyOnFieldChange() { Unhook(); }

// The dataset gets its former handler back while it still carries this one's.
void tyOnFieldChange::Unhook() {
  if (dataSet_ == nullptr) return;
  // If another handler was installed after this hook, the dataset keeps that handler, and saved_
  // is dropped without being restored.
  if (orvsys::GetMethodPropByName(dataSet_, kOnFieldChange) == OwnHandler(this))
    orvsys::SetMethodPropByName(kOnFieldChange, dataSet_, saved_);
  dataSet_->RemoveFreeNotification(this);
  dataSet_ = nullptr;
  saved_ = TMethod{};
}

void tyOnFieldChange::SetDataSet(TDataSet* dataSet) {
  // Setting the same dataset again does nothing. This keeps saved_ from capturing this hook's own
  // handler.
  if (dataSet == dataSet_) return;
  Unhook();
  if (dataSet == nullptr) return;
  // The former handler is read before this hook's handler replaces it, so that it can be chained
  // and later restored.
  saved_ = orvsys::GetMethodPropByName(dataSet, kOnFieldChange);
  orvsys::SetMethodPropByName(kOnFieldChange, dataSet, OwnHandler(this));
  Follow<TDataSet>(this, dataSet_, dataSet);
}

void tyOnFieldChange::SetEvent(TY* event) {
  // The old event's notification is removed only when the event really changes. Follow then
  // registers the new one.
  if (event_ != nullptr && event_ != event) event_->RemoveFreeNotification(this);
  Follow<TY>(this, event_, event);
}

// When the component is nested in a dataset, that dataset is hooked instead of becoming the parent
// through TY.
void tyOnFieldChange::SetParentComponent(TComponent* parent) {
  if (auto* dataSet = dynamic_cast<TDataSet*>(parent))
    SetDataSet(dataSet);
  else
    TY::SetParentComponent(parent);
}

void tyOnFieldChange::Notification(TComponent* component, TOperation operation) {
  TY::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == dataSet_) {
    // The freed dataset takes its handler property with it, so there is nothing left to restore.
    dataSet_ = nullptr;
    saved_ = TMethod{};
  }
  if (component == event_) event_ = nullptr;
}

void tyOnFieldChange::FieldChanged(TField* field) {
  // The handler that was there before always runs first, and the script event runs second.
  if (saved_.Assigned()) {
    const TFieldNotifyEvent previous(saved_);
    previous(field);
  }
  // Event takes precedence. The owner is used only when it is a TY, and otherwise nothing more
  // runs.
  TY* target = event_ != nullptr ? event_ : dynamic_cast<TY*>(Owner());
  if (target == nullptr) return;
  // Each change gets a new stack whose single entry is the changed field as a tyrObject.
  auto* args = new TYA();
  args->Push(new tyrObject(field));
  target->RunAndFree(args);
}

// ---- tyDS

void tyDS::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // The notifications for both old references are removed, and the data source is looked up again
  // for the new dataset.
  if (dataSet_ != nullptr) dataSet_->RemoveFreeNotification(this);
  if (source_ != nullptr) source_->RemoveFreeNotification(this);
  source_ = nullptr;
  Follow<TDataSet>(this, dataSet_, dataSet);
  // A dataset without an owner gets no data source, so Allowed lets every action through.
  if (dataSet == nullptr || dataSet->Owner() == nullptr) return;
  for (TComponent* c : dataSet->Owner()->ComponentList()) {
    auto* source = dynamic_cast<TDataSource*>(c);
    if (source != nullptr && source->DataSet() == dataSet &&
        source->ClassType()->FindProperty(QStringLiteral("InsertAction")) != nullptr) {
      Follow<TDataSource>(this, source_, source);
      break;
    }
  }
}

void tyDS::Notification(TComponent* component, TOperation operation) {
  TY::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == dataSet_) dataSet_ = nullptr;
  if (component == source_) source_ = nullptr;
}

// Visible alone decides, as the data source's action shows it.
bool tyDS::Allowed(const char* actionName) {
  // With no source, or with a source that does not publish this action property, the action is
  // allowed.
  if (source_ == nullptr) return true;
  const QString name = QString::fromLatin1(actionName);
  if (source_->ClassType()->FindProperty(name) == nullptr) return true;
  auto* action = dynamic_cast<TCustomAction*>(GetObjectProp(source_, name));
  return orvlib::ActionVisible(action);
}

namespace {

// The dataset's list control, as its IListFields; nullptr for a dataset without one.
IListFields* ListControlOf(TDataSet* dataSet) {
  // Every step tolerates a missing interface or control and then yields nullptr.
  auto* list = Supports<IListDataSet>(dataSet);
  IDBControl* control = list != nullptr ? list->GetListControl() : nullptr;
  return control != nullptr ? Supports<IListFields>(control->GetControl()) : nullptr;
}

// A copy of the current record through the list control; as a continuation the new record
// is based on the copied one (BASEID) with no type yet. Without a list control, or for a
// continuation without ID, BASEID and TYPEID or with ID 0, nothing happens.
void CopyRecord(TDataSet* dataSet, bool append, bool asContinuation) {
  IListFields* control = ListControlOf(dataSet);
  if (control == nullptr) return;
  int baseId = 0;
  // A continuation needs the ID, BASEID and TYPEID fields and a nonzero ID. The ID is read before
  // the insert because afterwards the current record is the new one.
  if (asContinuation) {
    TField* id = dataSet->FindField(QStringLiteral("ID"));
    if (id == nullptr || dataSet->FindField(QStringLiteral("BASEID")) == nullptr ||
        dataSet->FindField(QStringLiteral("TYPEID")) == nullptr)
      return;
    baseId = id->AsInteger();
    if (baseId == 0) return;
  }
  if (append)
    control->AppendWithSave();
  else
    control->InsertWithSave();
  if (!asContinuation) return;
  // FieldByName is used here because both fields were already found above.
  dataSet->FieldByName(QStringLiteral("BASEID"))->SetAsInteger(baseId);
  dataSet->FieldByName(QStringLiteral("TYPEID"))->SetAsInteger(0);
}

}  // namespace

int tyDS::DoBeforeIt(TYA* args) {
  (void)args;
  TDataSet* ds = dataSet_;
  TRootEnv* env = orvenv::GetRootEnv();
  // With no dataset, only nbCommit and nbRollback act, through the environment's transaction
  // control. Every other action silently answers 0.
  if (ds == nullptr) {
    if (env != nullptr && env->TrnCtrl != nullptr) {
      if (Action == nbCommit) env->TrnCtrl->Commit();
      if (Action == nbRollback) env->TrnCtrl->Rollback();
    }
    return 0;
  }
  const char* rights = nullptr;
  // All six insert-like actions check InsertAction. For example, nbAppendCont needs
  // "InsertAction", while nbFirst has no rights value and is never refused.
  switch (Action) {
    case nbInsert:
    case nbAppend:
    case nbInsertCopy:
    case nbAppendCopy:
    case nbInsertCont:
    case nbAppendCont: rights = "InsertAction"; break;
    case nbDelete: rights = "DeleteAction"; break;
    case nbEdit: rights = "EditAction"; break;
    default: break;
  }
  // A refused action is not carried out. The attention box shows RefusalText for the same action,
  // and the answer is 1.
  if (rights != nullptr && !Allowed(rights)) {
    orvmsg::ShowAttention(orvlib96::RefusalText(Action));
    return 1;
  }
  switch (Action) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete: ds->Delete(); break;
    case nbEdit: orvlib::EditIfBrowsing(ds); break;
    case nbPost: orvlib::PostIfEditing(ds); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    case nbCheckBrowseMode: ds->CheckBrowseMode(); break;
    case nbDisableControls: ds->DisableControls(); break;
    case nbEnableControls: ds->EnableControls(); break;
    case nbOpen: ds->Open(); break;
    case nbClose: ds->Close(); break;
    case nbApplyChanges: break;
    // Both only start a transaction: nothing is executed.
    case nbExecSQL:
    case nbStartTransaction:
      if (auto* control = Supports<ITransactionControl>(ds)) control->StartTransaction();
      break;
    // With a dataset, commit and rollback do nothing here; they act only in the branch without a
    // dataset.
    case nbCommit:
    case nbRollback: break;
    case nbAppend: ds->Append(); break;
    case nbInsertCopy: CopyRecord(ds, false, false); break;
    case nbAppendCopy: CopyRecord(ds, true, false); break;
    case nbInsertCont: CopyRecord(ds, false, true); break;
    case nbAppendCont: CopyRecord(ds, true, true); break;
    case nbStartVerCtrl:
    case nbStopVerCtrl:
      // Both actions go to the same SetOn call, and only nbStartVerCtrl switches version control
      // on.
      if (env != nullptr && env->VerCtrl != nullptr) env->VerCtrl->SetOn(Action == nbStartVerCtrl);
      break;
  }
  return 0;
}

// ---- walkers

namespace {

// Each record starts the scan from the same incoming code; the last record's code answers.
int Walk(TY* self, TDataSet* ds, bool disable, TYA* args, int code, bool forward) {
  // Without a dataset there is no scan, and the incoming code is returned unchanged.
  if (ds == nullptr) return code;
  // The returned guard is held until Walk returns, so the controls are restored on every exit
  // path.
  const TAutoEnableControls controls = orvdbintf::AutoEnableControls(ds, disable);
  int result = code;
  if (forward) {
    // Every record is scanned with the original code, and only the last answer is kept. For
    // example, answers 0, 1, 0 give 0, and an empty dataset gives the incoming code. The qualified
    // TY::DoScanIt call skips the walker's own override, which would otherwise recurse.
    for (ds->First(); !ds->Eof(); ds->Next()) result = self->TY::DoScanIt(args, code);
  } else {
    for (ds->Last(); !ds->Bof(); ds->Prior()) result = self->TY::DoScanIt(args, code);
  }
  return result;
}

}  // namespace

int tyDSForward::DoScanIt(TYA* args, int code) {
  return Walk(this, dataSet_, ControlsDisabled, args, code, true);
}

int tyDSBackward::DoScanIt(TYA* args, int code) {
  return Walk(this, dataSet_, ControlsDisabled, args, code, false);
}

// ---- default values and link-id tail

// Only a dataset with a list control has default values to fill.
int tyDSDefVal::DoBeforeIt(TYA* args) {
  (void)args;
  IListFields* control = ListControlOf(dataSet_);
  // An inactive or empty dataset is left alone. Otherwise the record is put in edit mode, filled,
  // and then posted by CheckBrowseMode.
  if (control == nullptr || !dataSet_->Active() || dataSet_->IsEmpty()) return 0;
  dataSet_->Edit();
  control->SetDefaultValues(FieldNames);
  dataSet_->CheckBrowseMode();
  return 0;
}

int tyLinkIDTail::DoBeforeIt(TYA* args) {
  (void)args;
  // Without a dataset nothing happens, and the answer is always 0.
  if (dataSet_ != nullptr) dataSet_->CheckBrowseMode();
  return 0;
}

// A dataset reference that the dataset clears when it goes.
#define ORV_TY_DATASET(Class)                                               \
  void Class::SetDataSet(TDataSet* dataSet) {                               \
    if (dataSet == dataSet_) return;                                        \
    if (dataSet_ != nullptr) dataSet_->RemoveFreeNotification(this);        \
    Follow<TDataSet>(this, dataSet_, dataSet);                              \
  }                                                                         \
  void Class::Notification(TComponent* component, TOperation operation) {   \
    TY::Notification(component, operation);                                 \
    if (operation == opRemove && component == dataSet_) dataSet_ = nullptr; \
  }
// These four classes share one plain SetDataSet and Notification pair. tyDS has its own pair
// because it also tracks source_.
ORV_TY_DATASET(tyDSForward)
ORV_TY_DATASET(tyDSBackward)
ORV_TY_DATASET(tyDSDefVal)
ORV_TY_DATASET(tyLinkIDTail)
#undef ORV_TY_DATASET

namespace orvlib96 {

// Covers exactly the eight actions that DoBeforeIt checks for rights, and returns an empty string
// for any other action.
QString RefusalText(TDSActionType action) {
  switch (action) {
    case nbInsert: return QStringLiteral("Вставка запрещена!");
    case nbDelete: return QStringLiteral("Удаление запрещено!");
    case nbEdit: return QStringLiteral("Редактирование запрещено!");
    case nbAppend: return QStringLiteral("Добавление запрещено!");
    case nbInsertCopy: return QStringLiteral("Вставка копии запрещена!");
    case nbAppendCopy: return QStringLiteral("Добавление копии запрещено!");
    case nbInsertCont: return QStringLiteral("Вставка полной копии запрещена!");
    case nbAppendCont: return QStringLiteral("Добавление полной копии запрещено!");
    default: return QString();
  }
}

// Registers the six dataset classes.
void Initialize() {
  orvcls::RegisterClasses({tyOnFieldChange::StaticClass(), tyDS::StaticClass(),
                           tyDSForward::StaticClass(), tyDSBackward::StaticClass(),
                           tyDSDefVal::StaticClass(), tyLinkIDTail::StaticClass()});
}

}  // namespace orvlib96
