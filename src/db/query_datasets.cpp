/*
 * Zeos query datasets tied to the list registry. TInterfacedZQuery traces each ExecSQL with its
 * duration, and on Oracle splices a FILTER value into the WHERE clause before reopening.
 * TOrvZeosQLocation owns a list control that supplies the filter text and the IDBControl
 * interface, and that receives dataset events. It saves the SQL and parameters at each open and
 * restores them after close. Field changes go first to its own OnFieldChange and then to the
 * list's companion component. TOrvZeosTLocation derives its SQL from a table name and is writable
 * only inside a TTableWriteScope. TOrvZeosSelectProc adds a stored-procedure exec object and fills
 * its parameters before opening.
 */
#include "db/query_datasets.h"

#include "core/root_environment.h"
#include "core/messages.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "db/list_filter.h"
#include "db/where_splice.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

// ---- TInterfacedZQuery -------------------------------------------------------------------

void TInterfacedZQuery::ExecSQL() {
  const TDateTime t0 = Now();
  const QString line =
      QStringLiteral("before ") + Name() + QStringLiteral(".ExecSQL: ") + SQLText();
  orvmsg::DebugTrace(line);
  TZQuery::ExecSQL();
  // The TDateTime difference is in days, so times 86400 gives seconds. For example, 0.0000125 days
  // is shown as "1.080s".
  orvmsg::DebugTrace(line + QStringLiteral("( duration = ") +
                     FormatFloat(QStringLiteral("0.000"), (Now() - t0) * 24 * 60 * 60) +
                     QStringLiteral("s)"));
}

TComponent* TInterfacedZQuery::GetConnection() { return Connection(); }

// The answer is false when there is no FILTER parameter, and Refresh then leaves the SQL as it is.
// A null FILTER yields empty text.
bool TInterfacedZQuery::RefreshFilter(QString& text) {
  TParam* filter = Params().FindParam(QStringLiteral("FILTER"));
  if (filter == nullptr) return false;
  text = filter->IsNull() ? QString() : filter->AsString();
  return true;
}

void TInterfacedZQuery::Refresh() {
  // A record being edited is saved first (an untouched one is dropped), as the component
  // layer's own refresh does: closing would throw away what the user typed, unsaid.
  if (Active()) CheckBrowseMode();
  QString filter;
  // The SQL is only rewritten when the spliced text differs, so an unchanged statement is not
  // reassigned.
  if (orvcls::IsOracle() && RefreshFilter(filter)) {
    const QString s = orvdb::SpliceWhere(SQLText().trimmed(), filter);
    if (s != SQLText()) SetSQLText(s);
  }
  // An open dataset is closed and reopened under the guard returned by AutoEnableControls. A
  // closed one is just opened.
  if (Active()) {
    TAutoEnableControls guard = orvdbintf::AutoEnableControls(this);
    Close();
    Open();
  } else {
    Open();
  }
}

// ---- TOrvZeosQLocation -------------------------------------------------------------------

TOrvZeosQLocation::TOrvZeosQLocation(TComponent* owner)
    : TInterfacedZQuery(owner),
      listControl_(new TOrvZeosControl(this)),
      savedParams_(std::make_unique<TParams>()) {
  // The control created in the initializer list gets its AfterConstruction here, once the query
  // itself exists.
  listControl_->AfterConstruction();
}

// The pointer is nulled before Free. Any call made while the control is being freed sees no
// control and takes the null-checked fallback paths, such as the base RefreshFilter.
TOrvZeosQLocation::~TOrvZeosQLocation() {
  TOrvZeosControl* c = listControl_;
  listControl_ = nullptr;
  if (c != nullptr) c->Free();
}

// With a list control, only its filter counts. A filter that is not on the server gives false even
// if a FILTER parameter exists.
bool TOrvZeosQLocation::RefreshFilter(QString& text) {
  if (listControl_ == nullptr) return TInterfacedZQuery::RefreshFilter(text);
  TListFilter& filter = listControl_->Filter();
  if (!filter.OnServer()) return false;
  text = filter.ServerText();
  return true;
}

// The query keeps its own control and copies the given one into it. A null control or the control
// itself is ignored.
void TOrvZeosQLocation::SetListControl(TOrvZeosControl* control) {
  if (control != nullptr && listControl_ != nullptr && control != listControl_)
    listControl_->Assign(control);
}

// The answer is a single space when there is no control or no description.
QString TOrvZeosQLocation::ListID() const {
  TObjectDesc* d = listControl_ != nullptr ? listControl_->Desc() : nullptr;
  return d != nullptr ? d->GetName() : QStringLiteral(" ");
}

void TOrvZeosQLocation::SetListIDText(const QString& text) {
  if (listControl_ != nullptr) listControl_->SetListDesc(text);
}

bool TOrvZeosQLocation::HasAlias() const {
  return listControl_ != nullptr && listControl_->AliasDescOf() != nullptr;
}

void TOrvZeosQLocation::ListEvent(quint32 event, TObject* info) {
  if (OnListEvent.Assigned()) OnListEvent(this, event, info);
}

namespace orvzeos {
// The Oracle form of a "CALL name(args)" statement with a registry list of that name.
QString OracleCallText(const QString& sql) {
  // The name part may carry the opening parenthesis. For example, name "P(1," with args "2)"
  // becomes name "P" and args "1, 2" after the chop. The result is "CALL " plus the list's
  // TableName and "(1, 2)". A name the registry doesn't know leaves the statement unchanged.
  if (!sql.startsWith(QLatin1String("CALL "))) return sql;
  QString name, args;
  orvdbutils::SplitCall(sql.mid(5), name, args);
  const qsizetype paren = name.indexOf(QLatin1Char('('));
  if (paren >= 0) {
    args = name.mid(paren + 1) + (args.isEmpty() ? QString() : QLatin1Char(' ') + args);
    name.truncate(paren);
    if (args.endsWith(QLatin1Char(')'))) args.chop(1);
  } else if (args.startsWith(QLatin1Char('(')) && args.endsWith(QLatin1Char(')'))) {
    args = args.mid(1, args.size() - 2);
  }
  TListDesc* list = orvdblists::GetDescList()->FindListDesc(name);
  if (list == nullptr) return sql;
  return QStringLiteral("CALL ") + list->TableName() + QLatin1Char('(') + args + QLatin1Char(')');
}
}  // namespace orvzeos

void TOrvZeosQLocation::Prepare() {
  // Only Oracle queries with list ID ORV (in any case) and a CALL statement are prepared.
  if (!orvcls::IsOracle() || ListID().compare(QLatin1String("ORV"), Qt::CaseInsensitive) != 0 ||
      !SQLText().startsWith(QLatin1String("CALL ")))
    return;
  const QString sql = orvzeos::OracleCallText(SQLText());
  if (sql != SQLText()) SetSQLText(sql);
  // One helper query is made lazily for the first blob or memo parameter and reused after that.
  // The deleter frees it when Prepare leaves, also when it throws.
  std::unique_ptr<TOrvZeosQLocation, void (*)(TOrvZeosQLocation*)> transfer(
      nullptr, [](TOrvZeosQLocation* q) { q->Free(); });
  for (int i = 0; i < Params().Count(); ++i) {
    TParam* p = Params().Items(i);
    if (p->DataType() != ftBlob && p->DataType() != ftMemo) continue;
    if (!transfer) {
      transfer.reset(new TOrvZeosQLocation(nullptr));
      transfer->AfterConstruction();
      transfer->SetListIDText(QStringLiteral("ORV"));
    }
    transfer->SetSQLText(p->DataType() == ftBlob
                             ? QStringLiteral("Insert Into ImagesTemp Values(:TYPEID,:DATA)")
                             : QStringLiteral("Insert Into TextsTemp Values(:TYPEID,:DATA)"));
    bool ok = false;
    // The parameter name must be numeric to give TYPEID. Any other name sends 0.
    const int typeId = p->Name().toInt(&ok);
    transfer->Params().ParamByName(QStringLiteral("TYPEID"))->SetAsInteger(ok ? typeId : 0);
    TParam* data = transfer->Params().ParamByName(QStringLiteral("DATA"));
    data->SetDataType(p->DataType());
    data->SetValue(p->Value());
    data->SetSize(p->Size());
    transfer->ExecSQL();
    // Once its value has been inserted into the temporary table, the parameter is nulled so the
    // CALL itself no longer carries the data.
    p->SetValue(Variant::Null());
  }
}

IInterface* TOrvZeosQLocation::QueryInterface(const TGUID& iid) {
  if (iid == IDBControl::IID && listControl_ != nullptr)
    return static_cast<IDBControl*>(listControl_);
  return TInterfacedZQuery::QueryInterface(iid);
}

// The snapshot is taken after the base step and the control's refresh, so it holds the statement
// as it was just before the open.
void TOrvZeosQLocation::DoBeforeOpen() {
  TInterfacedZQuery::DoBeforeOpen();
  if (listControl_ != nullptr) listControl_->RefreshIfIdle();
  savedSQL_ = SQLText();
  savedParams_->Assign(&Params());
  opened_ = true;
}

void TOrvZeosQLocation::DoAfterOpen() {
  TInterfacedZQuery::DoAfterOpen();
  if (listControl_ != nullptr) listControl_->NotifyIfIdle();
}

void TOrvZeosQLocation::DoAfterClose() {
  TInterfacedZQuery::DoAfterClose();
  // Whatever an open step wrote into the statement is undone.
  if (!opened_ || SQLText() == savedSQL_) return;
  // The names are those of the parameters of the rewritten statement, collected before the saved
  // SQL is put back.
  QStringList kept;
  for (int i = 0; i < Params().Count(); ++i) kept << Params().Items(i)->Name();
  SetSQLText(savedSQL_);
  // Parameters the rewritten statement dropped come back as they were at the open, so the
  // next open calls with the same FILTER and ORDER.
  for (int i = 0; i < Params().Count(); ++i) {
    TParam* p = Params().Items(i);
    if (kept.contains(p->Name(), Qt::CaseInsensitive)) continue;
    if (TParam* was = savedParams_->FindParam(p->Name())) p->Assign(was);
  }
}

void TOrvZeosQLocation::DataEvent(TDataEvent event, qintptr info) {
  // Events other than field changes go to the base and then to the control. A property change with
  // non-zero info is also passed to OnListEvent.
  if (event != deFieldChange) {
    TInterfacedZQuery::DataEvent(event, info);
    if (listControl_ != nullptr) listControl_->DataSetEvent(event, info);
    if (event == dePropertyChange && info != 0)
      ListEvent(quint32(event), reinterpret_cast<TObject*>(info));
    return;
  }
  auto* field = reinterpret_cast<TField*>(info);
  // A field change without a field only reaches the base handler.
  if (field == nullptr) {
    TInterfacedZQuery::DataEvent(event, info);
    return;
  }
  // Handlers on the way may free the field: each step asks whether it still lives.
  orvco::RegisterLiveObject(field);
  if (listControl_ != nullptr) listControl_->NoteChangedField(field);
  if (!orvco::IsLiveObject(field)) return;
  TInterfacedZQuery::DataEvent(event, info);
  // FieldChanged runs only while editing or inserting, when TestState(4) is false and
  // EnterState(2) succeeds. Leave's destructor calls LeaveState(2) even if a handler throws.
  if (Active() && (State() == dsEdit || State() == dsInsert) && listControl_ != nullptr &&
      !listControl_->TestState(4) && listControl_->EnterState(2)) {
    struct Leave {
      TOrvZeosControl* c;
      ~Leave() { c->LeaveState(2); }
    } leave{listControl_};
    FieldChanged(field);
  }
  if (listControl_ != nullptr && orvco::IsLiveObject(field))
    listControl_->DataSetEvent(event, info);
}

// OnFieldChange fires only for data fields. The companion's DoFieldChange then runs only if the
// field survived that handler.
void TOrvZeosQLocation::FieldChanged(TField* field) {
  orvco::RegisterLiveObject(field);
  if (field->FieldKind() == fkData && OnFieldChange.Assigned()) OnFieldChange(field);
  if (!orvco::IsLiveObject(field) || listControl_ == nullptr) return;
  if (auto* list = dynamic_cast<TListDesc*>(listControl_->Desc()))
    if (auto* component = dynamic_cast<TOrvDataListDesc*>(list->Companion()))
      component->DoFieldChange(field);
}

// ---- TOrvZeosTLocation -------------------------------------------------------------------

void TOrvZeosTLocation::SetTableName(const QString& name) {
  // Setting the same name again does nothing. A new name rebuilds the SQL from the qualified name,
  // the database kind and the index field names.
  if (name == tableName_) return;
  tableName_ = name;
  const QString qualified =
      ListControl() != nullptr ? ListControl()->QualifiedObjectName(name) : name;
  const QString sql = orvspexec::TableStatement(qualified, orvcls::DBKind, IndexFieldNames());
  if (sql != SQLText()) SetSQLText(sql);
}

bool TOrvZeosTLocation::GetCanModify() const {
  // The table reports itself modifiable only while at least one write scope is active.
  return writers_ > 0 && TOrvZeosQLocation::GetCanModify();
}

// Scopes nest through a counter. The first scope turns ReadOnly off and the last to leave turns it
// back on. With two scopes the count is 2, and after one leaves it is 1, so the table is still
// writable.
TTableWriteScope::TTableWriteScope(TOrvZeosTLocation* table) : table_(table) {
  if (table_ == nullptr) return;
  if (table_->writers_++ == 0) table_->SetReadOnly(false);
}

TTableWriteScope::~TTableWriteScope() {
  if (table_ == nullptr) return;
  if (--table_->writers_ == 0) table_->SetReadOnly(true);
}

// ---- TOrvZeosSelectProc ------------------------------------------------------------------

TOrvZeosSelectProc::TOrvZeosSelectProc(TComponent* owner)
    : TOrvZeosQLocation(owner), spExec_(new TZSPExec(this)) {}

TOrvZeosSelectProc::~TOrvZeosSelectProc() {
  // The pointer is nulled before Free, so ObjectName and ProcExec answer " " while the exec object
  // is going away.
  TZSPExec* e = spExec_;
  spExec_ = nullptr;
  e->Free();
}

QString TOrvZeosSelectProc::ObjectName() const {
  return spExec_ != nullptr ? spExec_->Name() : QStringLiteral(" ");
}

void TOrvZeosSelectProc::SetObjectNameText(const QString& name) {
  if (spExec_ != nullptr && name != spExec_->Name()) spExec_->SetNameText(name);
}

QString TOrvZeosSelectProc::ProcExec() const {
  return spExec_ != nullptr ? spExec_->Data() : QStringLiteral(" ");
}

void TOrvZeosSelectProc::SetProcExec(const QString& text) {
  if (spExec_ != nullptr) spExec_->SetDataText(text);
}

// A parameter that FillParamFromName can't fill and whose type is still unknown becomes a null
// integer. One with a known type is left as it is.
void TOrvZeosSelectProc::FillParams() {
  for (int i = 0; i < Params().Count(); ++i) {
    TParam* p = Params().Items(i);
    if (orvdb::FillParamFromName(this, p)) continue;
    if (p->DataType() == ftUnknown) {
      p->SetDataType(ftInteger);
      p->Clear();
    }
  }
}

IInterface* TOrvZeosSelectProc::QueryInterface(const TGUID& iid) {
  if (iid == ISPExec::IID && spExec_ != nullptr) return static_cast<ISPExec*>(spExec_);
  return TOrvZeosQLocation::QueryInterface(iid);
}

void TOrvZeosSelectProc::DoBeforeOpen() {
  TOrvZeosQLocation::DoBeforeOpen();
  // Parameters are filled only when the list control has an alias description.
  if (HasAlias()) FillParams();
}

TClass TOrvZeosSelectProc::GetFieldClass(TFieldType type) const {
  // The field class comes from orvfields when it has one for the type, otherwise from the base.
  if (TClass cls = orvfields::FieldClassOf(type)) return cls;
  return TOrvZeosQLocation::GetFieldClass(type);
}

// ---- Reflection --------------------------------------------------------------------------

ORV_DESCRIBE(TInterfacedZQuery) {
  c.Implements<IDataSetConnection>();
  c.Implements<IDataSetRefresh>();
  c.Implements<ISQLQuery>();
}

ORV_DESCRIBE(TOrvZeosQLocation) {
  c.Prop("ListControl", &TOrvZeosQLocation::ListControl, &TOrvZeosQLocation::SetListControl);
  c.Prop("ListID", &TOrvZeosQLocation::ListID, &TOrvZeosQLocation::SetListIDText);
  c.Prop("LoadParams", &TOrvZeosQLocation::LoadParams).Default(0);
  c.Prop("OnFieldChange", &TOrvZeosQLocation::OnFieldChange);
  c.Prop("OnListEvent", &TOrvZeosQLocation::OnListEvent);
  c.Implements<IListID>();
  c.Implements<IListDataSet>();
}

ORV_DESCRIBE(TOrvZeosTLocation) {
  // ReadOnly is published with a setter that ignores the value and is not stored, so only write
  // scopes change it.
  c.Prop("ReadOnly", &TOrvZeosTLocation::TableReadOnly, [](TOrvZeosTLocation*, bool) {
   }).Stored(false);
  c.Prop("TableName", &TOrvZeosTLocation::TableName, &TOrvZeosTLocation::SetTableName);
}

ORV_DESCRIBE(TOrvZeosSelectProc) {
  c.Prop("ObjectName", &TOrvZeosSelectProc::ObjectName, &TOrvZeosSelectProc::SetObjectNameText);
  c.Prop("ProcExec", &TOrvZeosSelectProc::ProcExec, &TOrvZeosSelectProc::SetProcExec).Stored(false);
  c.Prop("SPExec", &TOrvZeosSelectProc::SPExec, &TOrvZeosSelectProc::SetSPExec);
  c.Implements<IObjectName>();
}
