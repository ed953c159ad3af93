/*
 * Builds the database side of list descriptions. A TDBListDesc resolves its alias and table
 * through the process alias list, and takes its statements, order, temporary tables and predefined
 * search from a parsed setup. It can also rename its statement parameters by the tags of its
 * fields' companions. Alias, table name and table description are linked: changing the alias
 * resolves the stored table name again. TDBPropDesc reads a type and size from an "=X" parameter
 * name and fills fields or parameters with defaults through the keyword engine, while TDBDescList
 * records the first list made as the process default.
 */
#include "db/db_list_descriptions.h"

#include "core/root_environment.h"
#include "db/counters.h"
#include "db/connections.h"
#include "db/default_keywords.h"
#include "db/list_setup_text.h"
#include "platform/data/datatypeinfo.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace {
// SetAliasID treats this value like an empty id: it selects the first alias rather than one by
// name.
const QString kSetupAlias = QStringLiteral("  SETUP  ");
// The first TDBDescList constructed sets this, and destroying that list resets it. A list made
// later takes the slot only if it is empty at that moment.
TDBDescList* gDefaultDescList = nullptr;
}  // namespace

// ---- TDBListDesc -------------------------------------------------------------------------

TDBListDesc::TDBListDesc(TCollection* collection) : TDataSetDesc(collection) {}

void TDBListDesc::AfterConstruction() {
  // The base call has already made Props through the virtual CreateProps, which here yields a
  // TDBPropDescList, as DBProps expects.
  TDataSetDesc::AfterConstruction();
  searchObjects_ = new TOrvSearchObjects(this, TOrvSearchObject::StaticClass());
  SetAliasID(QStringLiteral("ORV"));
}

TDBListDesc::~TDBListDesc() {
  if (searchObjects_ != nullptr) searchObjects_->Free();
}

TAliasDesc* TDBListDesc::Alias() const { return dynamic_cast<TAliasDesc*>(AliasDesc()); }

QString TDBListDesc::AliasID() const {
  return AliasDesc() != nullptr ? AliasDesc()->GetName() : QString();
}

void TDBListDesc::SetAliasID(const QString& id) {
  TOrvAliasList* list = orvdb::GetAliasList();
  TAliasDesc* alias = nullptr;
  // An empty id or the setup alias selects the first alias. An empty alias list leaves alias null,
  // so SetAlias clears the alias desc.
  if (!id.isEmpty() && id != kSetupAlias)
    alias = list->GetAlias(id);
  else if (list->Count() > 0)
    alias = list->Alias(0);
  SetAlias(alias);
}

void TDBListDesc::SetAlias(TDBAliasDesc* alias) {
  // Setting the same alias again returns here, so the table is not resolved again.
  if (alias == AliasDesc()) return;
  SetAliasDesc(alias);
  // Looks up the stored table name again under the new alias, e.g. "CUST" is found or added among
  // the new alias's tables; the table desc becomes null when there is no alias.
  UpdateTableDesc();
}

QString TDBListDesc::TableName() const {
  return TableDesc() != nullptr ? TableDesc()->GetName() : tableName_;
}

void TDBListDesc::SetTableName(const QString& name) {
  // The name is kept even when it cannot be resolved, so TableName still returns it and a later
  // alias change can resolve it.
  tableName_ = name;
  TAliasDesc* alias = Alias();
  SetTableDesc(alias == nullptr || name.isEmpty() ? nullptr : alias->Tables()->FindOrAdd(name));
}

void TDBListDesc::SetTable(TDBObjectDesc* table) {
  SetTableDesc(table);
  // Only a TTableDesc supplies a name and alias. Any other object desc becomes the table desc
  // while tableName_ and the alias stay as they were.
  if (auto* t = dynamic_cast<TTableDesc*>(table)) {
    tableName_ = t->GetName();
    // Uses SetAliasDesc rather than SetAlias, so UpdateTableDesc does not run and replace the
    // given table with a lookup by name.
    SetAliasDesc(t->Alias());
  }
}

void TDBListDesc::UpdateTableDesc() { SetTableName(tableName_); }

QStringList TDBListDesc::IndexNames() const {
  QStringList names;
  // Empty when there is no table description or it is not a TTableDesc.
  if (auto* t = dynamic_cast<TTableDesc*>(TableDesc()))
    for (int i = 0; i < t->Indexes()->Count(); ++i)
      names << static_cast<TNamedCollectionItem*>(t->Indexes()->Items(i))->GetName();
  return names;
}

void TDBListDesc::SetPrimaryFields(const QString& fields) {
  if (fields.isEmpty() && !primaryFields_.isEmpty()) return;
  primaryFields_ = fields;
  // The index is only looked up for a TTableDesc; otherwise primaryIndex_ keeps its earlier value
  // while primaryFields_ changes.
  if (auto* t = dynamic_cast<TTableDesc*>(TableDesc()); t != nullptr && !fields.isEmpty())
    primaryIndex_ = t->Indexes()->FindOrAdd(fields);
}

void TDBListDesc::Setup(const QString& objectText, const QString& insertSQL,
                        const QString& modifySQL, const QString& deleteSQL,
                        const QString& setupClauses) {
  const orvlistsetup::TSetupResult r = orvlistsetup::ParseSetup(
      {objectText, insertSQL, modifySQL, deleteSQL, setupClauses, orvcls::IsOracle()});
  // The object name is set first so the check below compares it with the list's own name. A
  // different TableName from the setup replaces it near the end.
  SetTableName(r.ObjectName);
  Params = r.Params;
  // A list whose object carries the list's own name and has no alias gets the "ORV" alias. Through
  // SetAlias the table name is then resolved under that alias.
  if (TableName().compare(GetName(), Qt::CaseInsensitive) == 0 && AliasID().isEmpty())
    SetAliasID(QStringLiteral("ORV"));
  InsertSQL = r.InsertSQL;
  ModifySQL = r.ModifySQL;
  DeleteSQL = r.DeleteSQL;
  SetupText = r.SetupText;
  // OrderBy and OrderParamType change only when the setup has an order, and OrderParamType is
  // never set back to ptInput here.
  if (r.HasOrder) {
    OrderBy = r.OrderBy;
    if (r.OrderInOut) OrderParamType = ptInputOutput;
  }
  // Cleared on every setup, unlike TempTableNames, which keeps its earlier value when the setup
  // has none.
  ExecName.clear();
  if (r.HasTempTables) TempTableNames = r.TempTableNames;
  if (r.TableName != r.ObjectName) SetTableName(r.TableName);
  if (r.StarMarked) StarMarked = true;
  if (r.HasSearch) {
    SearchFilter = r.SearchFilter;
    if (r.HasSearchCaption) SearchCaption = r.SearchCaption;
    // Each Setup with a search appends another search object, so running Setup twice on one list
    // adds two.
    AddPredefinedSearch();
  }
}

void TDBListDesc::AddPredefinedSearch() {
  TOrvSearchObject* search = searchObjects_->Add();
  searchObjects_->FixedCount = 1;
  // Date macros are expanded once, against the time of this call.
  search->Filter = orvlistsetup::ExpandDateMacros(SearchFilter, Now());
  search->DisplayText = SearchCaption;
  search->Current = true;
  search->Predefined = true;
}

QString TDBListDesc::TempTableName(int index) const {
  return orvlistsetup::ListElement(TempTableNames, index);
}

void TDBListDesc::NumberStatementParams() {
  // Later calls return here, so the statements keep the numbering of the first call even if the
  // props have changed since.
  if (statementsNumbered_) return;
  QString* statements[] = {&InsertSQL, &ModifySQL, &DeleteSQL};
  // Each statement gets a ';' that the chop below removes again, so the text handed to
  // NumberParams always ends with that character.
  for (QString* s : statements) *s += QLatin1Char(';');
  TFieldDescList* props = Props();
  for (int i = 0; props != nullptr && i < props->Count(); ++i) {
    auto* prop = dynamic_cast<TCoCollectionItem*>(props->Items(i));
    TComponent* companion = prop != nullptr ? prop->Companion() : nullptr;
    // Props without a companion, or whose companion has a tag of zero or less, keep their names.
    // For example, a field CODE whose companion has tag 3 turns ":CODE" into ":3" and ":OLD_CODE"
    // into ":-3".
    if (companion == nullptr || companion->Tag() <= 0) continue;
    const QString name = static_cast<TNamedCollectionItem*>(prop)->GetName();
    for (QString* s : statements)
      if (*s > QLatin1String(" ")) *s = orvlistsetup::NumberParams(*s, name, int(companion->Tag()));
  }
  for (QString* s : statements) s->chop(1);
  statementsNumbered_ = true;
}

void TDBListDesc::AssignTo(TPersistent* dest) {
  TFieldType type = ftUnknown;
  auto* field = dynamic_cast<TField*>(dest);
  auto* param = dynamic_cast<TParam*>(dest);
  // When dest is neither a field nor a parameter, type stays ftUnknown and the base class handles
  // it.
  if (field != nullptr) type = field->DataType();
  if (param != nullptr) type = param->DataType();
  if (type == ftString) {
    if (field != nullptr) field->SetAsString(GetName());
    if (param != nullptr) param->SetAsString(GetName());
  } else if (type == ftInteger) {
    if (field != nullptr) field->SetAsInteger(ListKey);
    if (param != nullptr) param->SetAsInteger(ListKey);
  } else {
    TDataSetDesc::AssignTo(dest);
  }
}

TDBPropDescList* TDBListDesc::DBProps() const { return dynamic_cast<TDBPropDescList*>(Props()); }

TFieldDescList* TDBListDesc::CreateProps() {
  return new TDBPropDescList(TDBPropDesc::StaticClass(), this);
}

// ---- TDBPropDesc -------------------------------------------------------------------------

void TDBPropDesc::SetParamName(const QString& value) {
  // A value without a leading '=' is a plain name and is stored as it is.
  if (!value.startsWith(QLatin1Char('='))) {
    paramName_ = value;
    return;
  }
  static const struct {
    char letter;
    TFieldType type;
  } types[] = {{'@', ftDateTime}, {'A', ftString}, {'D', ftDate}, {'I', ftInteger},
               {'L', ftBoolean},  {'N', ftFloat},  {'T', ftTime}};
  // FieldType is reset before the checks. A lone "=" or an unknown letter leaves ftUnknown and
  // DataSize unchanged, and this branch never touches paramName_.
  FieldType = ftUnknown;
  if (value.size() < 2) return;
  for (const auto& t : types) {
    if (value[1] == QLatin1Char(t.letter)) {
      const QString size = value.mid(2);
      // For example, "=A30" gives ftString with DataSize 30, and "=I" gives ftInteger with
      // DataSize 0.
      DataSize = size.isEmpty() ? 0 : StrToInt(size);
      FieldType = t.type;
      return;
    }
  }
}

namespace {
class TParamTarget : public orvdefaults::TDefaultTarget {
 public:
  explicit TParamTarget(TParam* param) : param_(param) {}
  TFieldType DataType() const override { return param_->DataType(); }
  void SetValue(const Variant& value) override { param_->SetValue(value); }
  void ClearValue() override {
    param_->Clear();
    // The parameter is cleared and then marked bound, so it is left empty yet bound.
    param_->SetBound(true);
  }
  bool AssignCounter(TOrvCounter* counter, int id) override {
    return counter->AssignToParam(id, param_);
  }

 private:
  TParam* param_;
};
}  // namespace

void TDBPropDesc::AssignTo(TPersistent* dest) {
  if (auto* field = dynamic_cast<TField*>(dest)) {
    // A field only gets the text; keywords are not applied to fields here.
    if (!DefaultValue.isEmpty()) field->SetText(DefaultValue);
    return;
  }
  if (auto* param = dynamic_cast<TParam*>(dest)) {
    // DefaultValue is set first, so a keyword in the parameter name can overwrite it. For example,
    // "NOW" on an ftDateTime parameter ends with the current time.
    if (!DefaultValue.isEmpty()) param->SetValue(Variant(DefaultValue));
    TParamTarget target(param);
    // With forFields false, PARENTDATE and ":" names parse as None, and ApplyKeyword leaves the
    // parameter alone for them.
    orvdefaults::ApplyKeyword(orvdefaults::ParseKeyword(paramName_, false), target);
    return;
  }
  TFieldDesc::AssignTo(dest);
}

void TDBPropDesc::DefaultValueText(TObject* sender, QString& text, bool displayText) {
  (void)sender;
  (void)displayText;
  text = DefaultValue;
}

// ---- Collections -------------------------------------------------------------------------

TDBDescList::TDBDescList(TClass itemClass, TPersistent* owner)
    : TDataSetDescList(itemClass != nullptr ? itemClass : TDBListDesc::StaticClass(), owner) {
  // Only the first list in the process takes the slot, or the first one made after the default was
  // destroyed.
  if (gDefaultDescList == nullptr) gDefaultDescList = this;
}

TDBDescList::~TDBDescList() {
  if (gDefaultDescList == this) gDefaultDescList = nullptr;
}

TDBDescList* TDBDescList::Default() { return gDefaultDescList; }

TDBListDesc* TDBDescList::GetItem(int index) const {
  return dynamic_cast<TDBListDesc*>(ItemOrNil(index));
}

TDBListDesc* TDBDescList::FindOrAdd(const QString& name) {
  return dynamic_cast<TDBListDesc*>(TDataSetDescList::FindOrAdd(name));
}

TDBListDesc* TDBDescList::FindDesc(const QString& name) const {
  return dynamic_cast<TDBListDesc*>(TDataSetDescList::FindDesc(name));
}

// ---- Reflection --------------------------------------------------------------------------

ORV_DESCRIBE(TDBListDesc) {
  // Not stored; it is still read and written through its accessors.
  c.Prop("AliasID", &TDBListDesc::AliasID, &TDBListDesc::SetAliasID).Stored(false);
  // Read-only: the table's index names joined by newlines.
  c.Prop("Indexes", [](const TDBListDesc* d) { return d->IndexNames().join(QLatin1Char('\n')); });
  c.Prop("ListKey", &TDBListDesc::ListKey).Default(0);
  c.Prop("ListKind", &TDBListDesc::ListKind);
  c.Prop("Params", &TDBListDesc::Params);
  c.Prop("PrimaryFields", &TDBListDesc::PrimaryFields, &TDBListDesc::SetPrimaryFields);
  c.Prop("Props", &TDBListDesc::DBProps);
  c.Prop("TableName", &TDBListDesc::TableName, &TDBListDesc::SetTableName);
  c.Prop("DeleteSQL", &TDBListDesc::DeleteSQL);
  c.Prop("InsertSQL", &TDBListDesc::InsertSQL);
  c.Prop("ModifySQL", &TDBListDesc::ModifySQL);
  c.Prop("TempTableNames", &TDBListDesc::TempTableNames);
  c.Prop("FilterParamType", &TDBListDesc::FilterParamType);
  c.Prop("OrderParamType", &TDBListDesc::OrderParamType);
  c.Prop("OrderBy", &TDBListDesc::OrderBy);
  c.Prop("ExecName", &TDBListDesc::ExecName);
  c.Implements<ISearchObjectsOwner>();
}

ORV_DESCRIBE(TDBPropDesc) {
  c.Prop("DataSize", [](const TDBPropDesc* d) { return d->DataSize; });
  c.Prop("DefaultValue", &TDBPropDesc::DefaultValue);
  c.Prop("FieldType", [](const TDBPropDesc* d) { return d->FieldType; });
  c.Prop("ModifySQL", &TDBPropDesc::ModifySQL);
  c.Prop("ParamName", &TDBPropDesc::ParamName, &TDBPropDesc::SetParamName);
  c.Prop("Search", &TDBPropDesc::Search).Default(0);
  c.Implements<ISearchableProp>();
}

ORV_DESCRIBE(TDBDescList) {}
ORV_DESCRIBE(TDBPropDescList) {}
