// TListControl: the list a dataset asks for, its saved search and key fields, and the fields
// and description offered through IListFields.
#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/routines_fields.h"
#include "db/metadata_registry.h"
#include "db/list_controls.h"
#include "db/saved_searches.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"

namespace {

// Returns the script root the environment's app holds for the dataset, or null when the
// environment, its app or the dataset is missing.
IrRoot* ScriptRootOf(TDataSet* dataSet) {
  TRootEnv* env = orvenv::GetRootEnv();
  IrApp* app = env != nullptr ? env->App : nullptr;
  return app != nullptr && dataSet != nullptr ? app->RootOf(dataSet) : nullptr;
}

// Counts ';'-separated items as separators plus one, so "A;B;C" gives 3.
int ItemCount(const QString& list) { return int(list.count(QLatin1Char(';'))) + 1; }

}  // namespace

TListControl::TListControl(TCollection* collection, TDataSet* dataSet, const QString& nameSuffix)
    : TDBListControl(collection, dataSet), filter_(dataSet), nameSuffix_(nameSuffix) {}

TListControl::~TListControl() = default;

IInterface* TListControl::QueryInterface(const TGUID& iid) {
  return TDBListControl::QueryInterface(iid);
}

bool TListControl::GetCopyDataInProgress() const {
  // A copy also counts as in progress while a record saved by SaveRecord still waits to be pasted.
  return TDBListControl::GetCopyDataInProgress() || savedRecord_ != nullptr;
}

bool TListControl::IsCopyableField(TField* field) const {
  // Null fields are never copied, and neither are fields whose property description is marked
  // custom; a field without a description is copied if the base class allows it.
  if (field == nullptr || field->IsNull() || !TDBListControl::IsCopyableField(field)) return false;
  TPropDesc* d = orvdblists::FieldPropDesc(field);
  return d == nullptr || !d->CustomField;
}

void TListControl::Notification(TComponent* component, TOperation operation) {
  TDBListControl::Notification(component, operation);
  // Drops the stored field when that component is removed, so lastChangedField_ is never left
  // pointing at a freed field.
  if (operation == opRemove && component == lastChangedField_) lastChangedField_ = nullptr;
}

void TListControl::DataSetEvent(TDataEvent event, qintptr info) {
  TDBListControl::DataSetEvent(event, info);
  // Acts only on a property change this control raised on itself, and only when
  // EnterState(lsResolving) succeeds.
  if (event != dePropertyChange || reinterpret_cast<TObject*>(info) != this ||
      !EnterState(lsResolving))
    return;
  // Leaves the resolving state on every return path, including the early return below.
  struct Leave {
    TListControl* c;
    ~Leave() { c->LeaveState(lsResolving); }
  } leave{this};
  QString name = ListID().trimmed();
  // Goes on only when a link matched the trimmed ListID and the name is not empty; the dataset is
  // then reactivated if it was active or ActiveList is set.
  if (!FindLinkDesc(name) || name.isEmpty()) return;
  if (TListDesc* list = Registry()->FindListDesc(name)) {
    SetDesc(list);
    TDataSet* ds = DataSet();
    Activate((ds != nullptr && ds->Active()) || ActiveList);
  }
}

bool TListControl::SetListDesc(const QString& name) {
  QString resolved = name;
  if (!ResolveListName(resolved)) return false;
  return TDBListControl::SetListDesc(resolved);
}

// ---- resolution

void TListControl::ResolveListID(QString& name) {
  name = ListID().trimmed();
  Resolve(name);
}

void TListControl::Resolve(QString& name) {
  TDataSet* ds = DataSet();
  IrRoot* root = ScriptRootOf(ds);
  // A name a link already accounts for is kept as it is; otherwise it is replaced only while the
  // dataset is loading, has a non-negative Tag and has a name.
  if (FindLinkDesc(name)) return;
  if (ds == nullptr || !ds->ComponentState().Contains(csLoading) || ds->Tag() < 0 ||
      ds->Name().isEmpty())
    return;
  const QString own = ds->Name();
  QString base = own;
  // With suffix "List", own name "OrdersList" gives base "Orders"; a name no longer than the
  // suffix is left whole.
  if (!nameSuffix_.isEmpty() && own.size() > nameSuffix_.size() &&
      own.endsWith(nameSuffix_, Qt::CaseInsensitive))
    base.chop(nameSuffix_.size());
  // Without a script root the name is cleared.
  if (root == nullptr) {
    name.clear();
    return;
  }
  const QString master = root->ArgText(3);
  // When the root's third argument names neither this dataset nor its base, the master lists map
  // the own name, then the base, to a list; otherwise the root's second argument is the list name.
  if (master.compare(own, Qt::CaseInsensitive) != 0 &&
      master.compare(base, Qt::CaseInsensitive) != 0) {
    TStringList* lists = root->MasterLists();
    name = lists != nullptr ? lists->Values(own) : QString();
    if (name.isEmpty() && lists != nullptr) name = lists->Values(base);
  } else {
    name = root->ArgText(2);
  }
}

// The resolution starts from no name here: only a link or the script root's master lists
// replace the name asked for.
bool TListControl::ResolveListName(QString& name) {
  QString resolved;
  Resolve(resolved);
  TDataSet* ds = DataSet();
  // With nothing resolved or no script root, the caller's name stands and the description is set.
  if (resolved.isEmpty() || ScriptRootOf(ds) == nullptr) return true;
  name = resolved;
  // An inactive master list closes the dataset, and the false result keeps SetListDesc from
  // setting the description.
  if (ScriptRootOf(ds)->MasterListActive()) return true;
  if (ds != nullptr) ds->Close();
  return false;
}

TListDesc* TListControl::ResolvedListDesc() {
  // A description already set is returned at once; otherwise one is resolved from ListID, set and
  // activated with false.
  if (TListDesc* list = ListDesc()) return list;
  QString name;
  ResolveListID(name);
  TDataSet* ds = DataSet();
  if (ScriptRootOf(ds) == nullptr || name.isEmpty()) return nullptr;
  TOrvDescList* registry = Registry();
  if (TListDesc* list = registry->FindListDesc(name)) {
    SetDesc(list);
    Activate(false);
  }
  return ListDesc();
}

TOrvSearchObject* TListControl::CurrentSearch() {
  TListDesc* list = ResolvedListDesc();
  TOrvSearchObjects* searches = list != nullptr ? list->SearchObjects() : nullptr;
  if (searches == nullptr) return nullptr;
  // Saved searches are reloaded from the registry on each call; with no current search and
  // Position at or below zero there is none.
  searches->LoadFromRegistry();
  if (!searches->HasCurrent && searches->Position <= 0) return nullptr;
  return searches->GetCurrent();
}

QString TListControl::GetFilterText() {
  // The filter's caption is the fallback whenever the filter text in force matches no saved search
  // that has display text.
  const QString set = filter_.Caption();
  QString inForce = filter_.Text();
  if (inForce.isEmpty()) return set;
  TListDesc* list = ResolvedListDesc();
  TOrvSearchObjects* searches = list != nullptr ? list->SearchObjects() : nullptr;
  if (searches == nullptr) return set;
  // A local filter is put in force with "*" for "%".
  const bool local = !filter_.OnServer();
  for (int i = 0; i < searches->Count(); ++i) {
    const TOrvSearchObject* search = searches->Item(i);
    QString filter = search->Filter;
    // A saved filter "NAME LIKE 'A%'" is compared locally as "NAME LIKE 'A*'".
    if (local) filter.replace(QLatin1Char('%'), QLatin1Char('*'));
    if (!search->DisplayText.isEmpty() && filter == inForce) return search->DisplayText;
  }
  return set;
}

void TListControl::GetKeyFieldNames(QString& names, const QString& def) {
  TListDesc* list = ResolvedListDesc();
  names = list != nullptr ? list->PrimaryFields() : QString();
  if (names.isEmpty() && list != nullptr) {
    // The longest lookup key among the links into the list; the first of equal ones.
    TLinkList* links = list->Links();
    for (int i = 0; i < links->Count(); ++i) {
      const QString keys = links->GetItem(i)->LookupKeyFields();
      // With link keys "A;B" and "C", "A;B" wins because it has 2 items against 1.
      if (!keys.isEmpty() && (names.isEmpty() || ItemCount(keys) > ItemCount(names))) names = keys;
    }
  }
  if (!names.isEmpty()) return;
  // The default is used when the dataset has that field or is inactive; otherwise the first
  // field's name is used.
  names = def;
  TDataSet* ds = DataSet();
  if (ds != nullptr && ds->Active() && ds->FindField(def) == nullptr && ds->FieldCount() > 0)
    names = ds->Fields().Fields(0)->FieldName();
}

void TListControl::ResetLookupCache() {
  TListDesc* list = ResolvedListDesc();
  // Only a list with a companion and a lookup cache has its cache cleared.
  if (list != nullptr && list->Companion() != nullptr && list->HasLookupCache())
    list->LookupCache(QString())->Clear();
}

// ---- IListFields

TField* TListControl::FindField(const QString& name) {
  // A field control's field takes precedence over the dataset's field of the same name.
  if (TFieldControl* c = FieldControlByName(name))
    if (TField* f = c->Field()) return f;
  TDataSet* ds = DataSet();
  return ds != nullptr ? ds->FindField(name) : nullptr;
}

TField* TListControl::FieldByName(const QString& name) {
  if (TField* f = FindField(name)) return f;
  // Neither source has the field, so an EDatabaseError naming it is thrown.
  throw EDatabaseError(QStringLiteral("Поле/свойство '%1' не найдено").arg(name));
}

IListDescInfo* TListControl::GetListDescInfo() {
  TListDesc* list = ListDesc();
  // The description is offered as IListDescInfo only when it has a companion.
  return list != nullptr && list->Companion() != nullptr ? static_cast<IListDescInfo*>(list)
                                                         : nullptr;
}

void TListControl::SetChangedField(TField* field, bool markDesc) {
  lastChangedField_ = field;
  if (field == nullptr) return;
  // The field is linked for free notification, which lets Notification clear it when it is
  // removed.
  orvco::LinkFreeNotify(this, field);
  if (markDesc)
    if (TPropDesc* d = orvdblists::FieldPropDesc(field)) d->ChangedFlag = true;
}

// ---- Append and Insert with the current record's values

void TListControl::SaveRecord() {
  TDataSet* ds = DataSet();
  // Nothing is saved without a description, while a record is already saved, or when the dataset
  // is missing, inactive or empty.
  if (ListDesc() == nullptr || savedRecord_ || ds == nullptr || !ds->Active() || ds->IsEmpty())
    return;
  // The location control's own copy buffer carries a copied record.
  if (CopyRecord() && !orvlib::AllFieldsNull(ds)) return;
  auto saved = std::make_unique<std::vector<TSavedValue>>();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields().Fields(i);
    if (IsCopyableField(f)) saved->push_back({f->FieldName(), f->Value()});
  }
  savedRecord_ = std::move(saved);
}

void TListControl::PasteRecord() {
  // Moving the record out empties savedRecord_ first, so a second paste does nothing; saved fields
  // the dataset no longer has are skipped.
  auto saved = std::move(savedRecord_);
  TDataSet* ds = DataSet();
  if (!saved || ds == nullptr) return;
  for (const TSavedValue& v : *saved)
    if (TField* f = ds->FindField(v.Name)) f->SetValue(v.Value);
}

template <typename Op>
void TListControl::WithSavedRecord(Op op) {
  // The current record is saved before Append or Insert leaves it; if the operation throws, the
  // saved values are dropped and the error is rethrown; otherwise they are pasted into the new
  // record.
  SaveRecord();
  try {
    op();
  } catch (...) {
    savedRecord_.reset();
    throw;
  }
  PasteRecord();
}

void TListControl::AppendWithSave() {
  WithSavedRecord([this] { DataSet()->Append(); });
}

void TListControl::InsertWithSave() {
  WithSavedRecord([this] { DataSet()->Insert(); });
}
