/*
 * Connection bookkeeping for the database layer. It keeps a cache of connection texts with their
 * connections, and resolves the effective connection text from the command line or the INI file.
 * It also holds the process-wide alias and connection-description lists, and commits or rolls back
 * across every alias. TConnDesc records each start as a TStart holding the transaction levels it
 * opened, so Commit and Rollback settle exactly those. A rollback reads again the lists that
 * changed in the transaction, keeping their position. Aliases load from ALIASES rows.
 * TOrvLocationControl binds a dataset to an alias, qualifies object names and can copy the current
 * record into a new one.
 */
#include "db/connections.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/toolbox.h"
#include "db/counters.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/zconnection.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <exception>
#include <set>

namespace orvdb {

namespace {

// These globals are created on first use and freed by ResetState.
std::vector<TConnectionEntry>* gCache = nullptr;
TConnDescList* gConnDescs = nullptr;
TOrvAliasList* gAliasList = nullptr;
// The flag separates a command line set to empty from one never set.
bool gCommandLineSet = false;
QString gCommandLine;

IrParams* Params() {
  TRootEnv* env = orvenv::GetRootEnv();
  return env != nullptr ? env->Params : nullptr;
}

QString ReadConnectionParam(const QString& key, const QString& def) {
  IrParams* p = Params();
  // Reads from the "Connection" section; without a root environment or parameters, def is
  // returned.
  return p != nullptr ? p->ReadString(QStringLiteral("Connection"), key, def) : def;
}

}  // namespace

IrTrnCtrl* TrnCtrlSlot() {
  TRootEnv* env = orvenv::GetRootEnv();
  return env != nullptr ? env->TrnCtrl : nullptr;
}

TTrnAutoSave OwnTransaction(ITransactionControl* control) {
  // A null control gives an empty guard. A TConnDesc starts a level of its own; other controls
  // start an ordinary transaction.
  if (control == nullptr) return {};
  if (auto* conn = dynamic_cast<TConnDesc*>(control))
    conn->StartOwnTransaction();
  else
    control->StartTransaction();
  return TTrnAutoSave(control);
}

IConnectionTransaction* TransactionOf(TObjectControl* control) {
  if (control == nullptr) return nullptr;
  return dynamic_cast<IConnectionTransaction*>(
      control->QueryInterface(IConnectionTransaction::IID));
}

void SetCommandLine(const QString& text) {
  gCommandLineSet = true;
  gCommandLine = text;
}

QString CommandLine() {
  if (gCommandLineSet) return gCommandLine;
  // Without an application instance the line is empty; arguments are joined by single blanks.
  return QCoreApplication::instance() != nullptr
             ? QCoreApplication::arguments().join(QLatin1Char(' '))
             : QString();
}

std::vector<TConnectionEntry>& ConnectionCache() {
  if (gCache == nullptr) gCache = new std::vector<TConnectionEntry>();
  return *gCache;
}

TConnectionEntry& CacheEntry(const QString& text) {
  auto& cache = ConnectionCache();
  // The match ignores letter case. A new entry is appended with no connection; the returned
  // reference is only good until the next call that appends, since push_back may reallocate the
  // vector.
  for (TConnectionEntry& e : cache)
    if (e.Text.compare(text, Qt::CaseInsensitive) == 0) return e;
  cache.push_back(TConnectionEntry{text, nullptr});
  return cache.back();
}

void DropConnection(const QString& text) {
  auto& cache = ConnectionCache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->Text.compare(text, Qt::CaseInsensitive) != 0) continue;
    TZConnection* connection = it->Connection;
    // The entry leaves the cache before its connection is freed, and the loop returns at once so
    // the erased iterator is never used again.
    cache.erase(it);
    if (connection != nullptr) connection->Free();
    return;
  }
}

QString ResolveConnectionText(const QString& text) {
  QString result = text;
  auto& cache = ConnectionCache();
  if (result.isEmpty()) {
    const QString line = CommandLine();
    QString candidate;
    bool found = false;
    const qsizetype at = line.indexOf(QStringLiteral("@'"));
    if (at >= 0) {
      const qsizetype end = line.indexOf(QLatin1Char('\''), at + 2);
      if (end >= 0) {
        // Example: a command line "app @'Provider=X;Data Source=Y'" gives the candidate
        // "Provider=X;Data Source=Y".
        candidate = line.mid(at + 2, end - at - 2);
        found = true;
      }
    }
    const QString ignore =
        ReadConnectionParam(QStringLiteral("IgnoreCmdLine"), QStringLiteral("0"));
    // The command-line text is used only when IgnoreCmdLine is "0", the closing quote exists, and
    // the text holds "PROVIDER=" in any case. Otherwise the INI ConnectionString is used.
    if (ignore != QLatin1String("0") || !found ||
        !candidate.toUpper().contains(QLatin1String("PROVIDER=")))
      result = ReadConnectionParam(QStringLiteral("ConnectionString"), QString());
    else
      result = candidate;
  }
  if (!result.contains(QLatin1String("Persist Security Info="))) {
    // A cached text that extends this one with the login part stands for the same connection with
    // a user given, and the first such entry is returned.
    const QString prefix = result + QStringLiteral(";Persist Security Info=True;User ID=");
    for (const TConnectionEntry& e : cache)
      if (e.Text.startsWith(prefix)) return e.Text;
  }
  return result;
}

TConnDescList& ConnDescs() {
  if (gConnDescs == nullptr) gConnDescs = new TConnDescList();
  return *gConnDescs;
}

TOrvAliasList* GetAliasList(TObject* object) {
  // An owner's alias list, when there is one, also becomes the process-wide current list.
  if (auto* c = dynamic_cast<TComponent*>(object)) {
    if (auto* ref = Supports<IAliasListRef>(c->Owner())) {
      if (TOrvAliasList* list = ref->GetAliasList()) {
        gAliasList = list;
        return list;
      }
    }
  }
  if (gAliasList == nullptr) gAliasList = new TOrvAliasList();
  return gAliasList;
}

IAliasListRef* GetAliasListRef(TObject* object) {
  // Without a reference of its own, the alias list serves as the reference.
  if (auto* own = Supports<IAliasListRef>(object)) return own;
  return GetAliasList(object);
}

namespace {

struct TChanged {
  TDataSet* dataSet;
};

// Handles of the lists that wrote into the open transaction.
std::set<qint64>& ChangedLists() {
  static std::set<qint64> handles;
  return handles;
}

bool ChangedInTransaction(TDataSet* ds) {
  // A list counts as changed when registered by NoteChangedInTransaction or when its location
  // state's first flag is set.
  if (ChangedLists().count(ds->ObjectHandle()) > 0) return true;
  auto* state = Supports<ILocationState>(ds);
  return state != nullptr && state->TestFlag1();
}

// Re-opens the dataset and finds the record it stood on, by its key.
void RefreshKeepingPosition(TDataSet* ds) {
  auto* keys = Supports<IListKeys>(ds);
  if (keys == nullptr) return;
  TAutoEnableControls guard = orvdbintf::AutoEnableControls(ds, true);
  QString names = keys->KeyFieldNames();
  Variant values;
  // Key values are read only when key names exist. After the reopen the names are read again, and
  // Locate uses them with the values from before.
  if (!names.isEmpty()) values = keys->KeyValues();
  keys->ReopenWithoutMaster();
  names = keys->KeyFieldNames();
  if (!names.isEmpty()) ds->Locate(names, values, 0);
}

// A list whose changes the server undid is read again; one that cannot be read shows no rows
// rather than values that were never saved.
void ReadAgainOrEmpty(TDataSet* ds, std::exception_ptr& failure) {
  try {
    RefreshKeepingPosition(ds);
  } catch (...) {
    // Only the first failure is kept for the caller. Closing afterwards leaves the list empty
    // rather than showing unsaved values.
    if (!failure) failure = std::current_exception();
    try {
      ds->Close();
    } catch (...) {
      // Closing asks nothing of the server; the first failure is the one to report.
    }
  }
}

// Rolls back every level of every connection of the alias and re-reads the lists that
// changed in the transaction; raises the first failure after doing all of it.
void RollbackAlias(TAliasDesc* alias) {
  TConnDesc* cd = alias->Conn();
  if (cd == nullptr) return;
  std::exception_ptr failure;
  cd->ForgetOpened();
  for (int i = 0; i < cd->ControlCount(); ++i) {
    TConnectionControl* control = cd->Control(i);
    auto* trn = control != nullptr ? orvdb::TransactionOf(control) : nullptr;
    if (trn == nullptr) continue;
    // Each changed list with the list named to be updated with it; both are registered now,
    // so that the re-reads can tell whether a handler on the way freed either.
    std::vector<std::pair<TDataSet*, TDataSet*>> changed;
    const int count = control->DataSetCount();
    for (int k = 0; k < count; ++k) {
      TDataSet* ds = control->DataSets(k);
      // Only active lists count.
      if (ds != nullptr && ds->Active() && ChangedInTransaction(ds)) {
        orvco::RegisterLiveObject(ds);
        auto* master = dynamic_cast<TDataSet*>(
            orvsys::GetObjectPropByName(QStringLiteral("MasterDataSetUpdate"), ds, nullptr));
        if (master != nullptr) orvco::RegisterLiveObject(master);
        changed.emplace_back(ds, master);
      }
    }
    // A lost connection fails the rollback too; the server has undone the work all the same,
    // so the lists are read again whatever the rollback answered.
    try {
      while (trn->InTransaction()) trn->Rollback();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    for (const auto& [ds, master] : changed) {
      if (!orvco::IsLiveObject(ds)) continue;
      ReadAgainOrEmpty(ds, failure);
      // A master shared by several changed lists is read again once for each of them.
      if (orvco::IsLiveObject(master)) ReadAgainOrEmpty(master, failure);
    }
    for (int k = 0; k < control->DataSetCount(); ++k) {
      // The flag is cleared on every dataset of the control, changed or not.
      if (auto* state = Supports<ILocationState>(control->DataSets(k))) state->SetFlag1(false);
    }
  }
  // Raised only after every control of the alias was rolled back and read again.
  if (failure) std::rethrow_exception(failure);
}

// Every alias, whatever an earlier one raised; then the first failure.
void RollbackAliases(TAliasDescList* list) {
  struct TForget {
    // The destructor empties the set of changed lists even when a failure propagates out.
    ~TForget() { ChangedLists().clear(); }
  } forget;
  std::exception_ptr failure;
  for (int a = 0; a < list->Count(); ++a) {
    try {
      RollbackAlias(list->Alias(a));
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

bool AnyInTransaction(TAliasDescList* list) {
  for (int a = 0; a < list->Count(); ++a) {
    TConnDesc* cd = list->Alias(a)->Conn();
    if (cd == nullptr) continue;
    // Any open level on any connection of any alias counts.
    for (IConnectionTransaction* trn : cd->Transactions())
      if (trn->InTransaction()) return true;
  }
  return false;
}

void SetActive(bool active) {
  if (IrTrnCtrl* t = TrnCtrlSlot()) t->SetActive(active);
}

}  // namespace

void CommitAll(TAliasDescList* list) {
  if (list == nullptr) return;
  try {
    for (int a = 0; a < list->Count(); ++a) {
      TConnDesc* cd = list->Alias(a)->Conn();
      if (cd == nullptr) continue;
      // Every level is committed, inner levels first, until the connection reports none open.
      for (IConnectionTransaction* trn : cd->Transactions())
        while (trn->InTransaction()) trn->Commit();
    }
  } catch (...) {
    // The server undid the transaction: show the lists as they are now and say so.
    try {
      RollbackAliases(list);
    } catch (...) {
      // The refused commit is the error the user must see.
    }
    // After a failed commit the active flag follows whatever is still open. Then the commit's own
    // exception is raised again, not the rollback's.
    SetActive(AnyInTransaction(list));
    throw;
  }
  // Changes are on the server now; nothing is left to re-read on a later rollback.
  ChangedLists().clear();
  for (int a = 0; a < list->Count(); ++a) {
    TConnDesc* cd = list->Alias(a)->Conn();
    // Each connection's start records are forgotten once its work is saved.
    if (cd != nullptr) cd->ForgetOpened();
    for (int i = 0; cd != nullptr && i < cd->ControlCount(); ++i) {
      TConnectionControl* control = cd->Control(i);
      for (int k = 0; control != nullptr && k < control->DataSetCount(); ++k)
        if (auto* state = Supports<ILocationState>(control->DataSets(k))) state->SetFlag1(false);
    }
  }
  // The transaction control is told that nothing is open any longer.
  SetActive(false);
}

void RollbackAll(TAliasDescList* list) {
  if (list == nullptr) return;
  try {
    RollbackAliases(list);
  } catch (...) {
    // The active flag follows what is still open, then the first rollback failure is raised again.
    SetActive(AnyInTransaction(list));
    throw;
  }
  SetActive(false);
}

void NoteChangedInTransaction(TDataSet* ds) {
  // Lists are kept by handle; noting the same list twice keeps one entry.
  if (ds != nullptr) ChangedLists().insert(ds->ObjectHandle());
}

void MoveFieldTo(TField* field, int index) {
  if (field == nullptr || index < 0 || field->DataSet() == nullptr) return;
  const int count = field->DataSet()->FieldCount();
  // An index past the end moves the field to the last place: with 5 fields, index 9 becomes 4.
  // Negative indices are ignored.
  field->SetIndex(index >= count ? count - 1 : index);
}

void ResetState() {
  if (gAliasList != nullptr) gAliasList->Free();
  gAliasList = nullptr;
  if (gCache != nullptr) {
    // Cached connections are freed before the cache itself is deleted.
    for (TConnectionEntry& e : *gCache)
      if (e.Connection != nullptr) e.Connection->Free();
    delete gCache;
    gCache = nullptr;
  }
  if (gConnDescs != nullptr) gConnDescs->Free();
  gConnDescs = nullptr;
  orvcounter::SetProcessCounter(nullptr);
}

}  // namespace orvdb

// ---- TConnDesc ---------------------------------------------------------------------------

namespace {

struct TSuffix {
  const char* suffix;
  const char* driver;
  int kind;  // 0 leaves the database kind unchanged
};

// The first suffix, in table order, found anywhere in the database text wins; the search is
// case-sensitive. "SALES_MSS" selects MSSQL and sets the database kind to MSSQL; "_IB" only names
// the driver.
const TSuffix kSuffixes[] = {
    {"_ORA", "ORACLE", orvcls::dbkOracle},
    {"_IB", "INTERBASE", 0},
    {"_MSS", "MSSQL", orvcls::dbkMSSQL},
    {"_SYB", "SYBASE", 0},
    {"_INF", "INFORMIX", 0},
    {"_DB2", "DB2", 0},
    {"_ADO", "ADO", orvcls::dbkMSSQL},
    {"_PGS", "PGS", orvcls::dbkPostgres},
    {"_MYS", "MYS", 0},
};

}  // namespace

void TConnDesc::Setup(const QString& databaseText, const QString& driverName) {
  internalDatabaseName_ = databaseText.trimmed();
  driverName_ = driverName;
  // A driver name that is given skips the suffix search and leaves the database kind as it is.
  if (driverName_.isEmpty()) {
    for (const TSuffix& s : kSuffixes) {
      if (databaseText.contains(QLatin1String(s.suffix))) {
        driverName_ = QLatin1String(s.driver);
        if (s.kind != 0) orvcls::DBKind = s.kind;
        break;
      }
    }
  }
  // Oracle, or a database text with surrounding blanks, forces a new level on every start.
  force_ = orvcls::DBKind == orvcls::dbkOracle || databaseText != databaseText.trimmed();
  SetSelectProcKind(spkUnknown);
}

void TConnDesc::SetSelectProcKind(TSelectProcKind kind) {
  if (kind == spkUnknown) {
    // An empty database name stays unknown. ORACLE gives cursor calls and ADO gives EXEC; every
    // other driver, MSSQL included, gives a select from a function. Only EXEC puts "@" before
    // parameter names.
    if (internalDatabaseName_.isEmpty())
      kind = spkUnknown;
    else if (driverName_ == QLatin1String("ORACLE"))
      kind = spkCursor;
    else if (driverName_ == QLatin1String("ADO"))
      kind = spkExec;
    else
      kind = spkSelect;
  }
  selectProcKind_ = kind;
  paramPrefix_ = kind == spkExec ? QStringLiteral("@") : QString();
}

void TConnDesc::SetName(const QString& name) {
  // The name is stored in upper case. CaseSensitive records whether upper-casing changed it:
  // "Main" gives true, "MAIN" false.
  CaseSensitive = name != name.toUpper();
  TConnectionDesc::SetName(name.toUpper());
}

std::vector<IConnectionTransaction*> TConnDesc::Transactions() {
  std::vector<IConnectionTransaction*> result;
  for (int i = 0; i < ControlCount(); ++i) {
    // Controls without a transaction interface are skipped.
    if (auto* t = orvdb::TransactionOf(Control(i))) result.push_back(t);
  }
  return result;
}

void TConnDesc::StartTransaction() { Start(false); }

void TConnDesc::StartOwnTransaction() { Start(true); }

void TConnDesc::Start(bool own) {
  IrTrnCtrl* ctrl = orvdb::TrnCtrlSlot();
  TStart start;
  start.own = own;
  for (int i = 0; i < ControlCount(); ++i) {
    auto* t = orvdb::TransactionOf(Control(i));
    if (t == nullptr) continue;
    // Outside an own start or forced mode, a control already in a transaction is joined, and
    // nothing is recorded for it. A TStart is pushed even when nothing opened, so each start pairs
    // with one Commit or Rollback.
    if (own || force_ || !t->InTransaction()) {
      t->StartTransaction();
      // The level reached after starting is recorded; Rollback undoes down to it.
      start.opened.push_back(TOpened{Control(i), t->TransactionLevel()});
    }
    if (ctrl != nullptr) ctrl->SetActive(t->InTransaction());
  }
  opened_.push_back(std::move(start));
}

bool TConnDesc::InOwnLevel() const {
  return std::any_of(opened_.begin(), opened_.end(), [](const TStart& s) { return s.own; });
}

void TConnDesc::ReleaseSavepoints(const TStart& start) {
  for (const TOpened& o : start.opened) {
    for (int i = 0; i < ControlCount(); ++i) {
      if (Control(i) != o.control) continue;
      // Levels from the top down to the recorded one are committed, but never level 1. With a
      // recorded level of 1, everything from 2 up is committed and level 1 stays open for the
      // user's save.
      IConnectionTransaction* t = orvdb::TransactionOf(Control(i));
      while (t != nullptr && t->TransactionLevel() >= std::max(o.level, 2)) t->Commit();
    }
  }
}

void TConnDesc::Commit() {
  IrTrnCtrl* ctrl = orvdb::TrnCtrlSlot();
  // Manual mode means the transaction control is switched on and this connection is not forced.
  const bool manual = !force_ && ctrl != nullptr && ctrl->IsOn();
  if (InOwnLevel()) {
    const TStart start = std::move(opened_.back());
    opened_.pop_back();
    // A start inside a level of its own hands its work to that level.
    if (InOwnLevel()) return;
    // The level of its own ends (its start is settled even when the commit fails, as the
    // server then ends the transaction). In manual mode its work waits for the user's save.
    if (manual)
      ReleaseSavepoints(start);
    else
      CommitEveryLevel(ctrl);
    return;
  }
  if (manual) {
    // Manual mode: the level stays open for the user's save, no longer this start's to undo.
    if (!opened_.empty()) opened_.pop_back();
    return;
  }
  // With no own start, each level of every control is committed. If a commit throws, the start
  // stays on the stack for Rollback.
  CommitEveryLevel(ctrl);
  // Only a commit that went through settles the start; a failed one is undone by Rollback.
  if (!opened_.empty()) opened_.pop_back();
}

void TConnDesc::CommitEveryLevel(IrTrnCtrl* ctrl) {
  // The transaction control commits first, then each connection's levels.
  if (ctrl != nullptr) ctrl->Commit();
  for (IConnectionTransaction* t : Transactions()) {
    while (t->InTransaction()) t->Commit();
    if (ctrl != nullptr) ctrl->SetActive(t->InTransaction());
  }
}

void TConnDesc::Rollback() {
  // A Rollback without a matching start does nothing.
  if (opened_.empty()) return;
  std::vector<TOpened> opened = std::move(opened_.back().opened);
  opened_.pop_back();
  IrTrnCtrl* ctrl = orvdb::TrnCtrlSlot();
  for (const TOpened& o : opened) {
    IConnectionTransaction* t = nullptr;
    for (int i = 0; i < ControlCount(); ++i)
      if (Control(i) == o.control) t = orvdb::TransactionOf(Control(i));
    // Levels from the top down to the recorded one are undone; levels this start only joined stay
    // open. Example: level 1 open, a forced start records 2, nesting reaches 3; Rollback undoes 3
    // and 2 and leaves 1.
    if (t == nullptr) continue;
    while (t->TransactionLevel() >= o.level && t->InTransaction()) t->Rollback();
    if (ctrl != nullptr) ctrl->SetActive(t->InTransaction());
  }
}

TConnDescList::TConnDescList(TClass itemClass)
    : TObjectDescList(itemClass != nullptr ? itemClass : TConnDesc::StaticClass(), nullptr) {}

TConnDesc* TConnDescList::FindOrAdd(const QString& name) {
  // Connection names are upper-cased, so "main" and "MAIN" find the same description.
  return dynamic_cast<TConnDesc*>(TNamedCollection::FindOrAdd(name.toUpper()));
}

// ---- Tables and aliases ------------------------------------------------------------------

TTableDesc::TTableDesc(TCollection* collection)
    : TDBObjectDesc(collection),
      indexes_(new TNamedCollection(TNamedCollectionItem::StaticClass(), nullptr)) {}

TTableDesc::~TTableDesc() { indexes_->Free(); }

TAliasDesc* TTableDesc::Alias() const {
  auto* list = dynamic_cast<TTableDescList*>(Collection());
  return list != nullptr ? list->Alias() : nullptr;
}

// Transaction calls on a table go to its alias's connection; a table without an alias ignores
// them.
ITransactionControl* TTableDesc::Target() const {
  TAliasDesc* alias = Alias();
  return alias != nullptr ? alias->Conn() : nullptr;
}

void TTableDesc::StartTransaction() {
  if (ITransactionControl* t = Target()) t->StartTransaction();
}
void TTableDesc::Commit() {
  if (ITransactionControl* t = Target()) t->Commit();
}
void TTableDesc::Rollback() {
  if (ITransactionControl* t = Target()) t->Rollback();
}

TTableDescList::TTableDescList(TAliasDesc* owner)
    : TObjectDescList(TTableDesc::StaticClass(), nullptr), alias_(owner) {}

TTableDesc* TTableDescList::FindOrAdd(const QString& name) {
  // Unlike connection names, table names are used as given.
  return dynamic_cast<TTableDesc*>(TNamedCollection::FindOrAdd(name));
}

TAliasDesc::~TAliasDesc() {
  TTableDescList* tables = tables_;
  // The alias stops pointing at the table list before that list is freed.
  tables_ = nullptr;
  if (tables != nullptr) tables->Free();
}

void TAliasDesc::AfterConstruction() {
  TDBAliasDesc::AfterConstruction();
  // The table list is made after base construction through the virtual CreateTables, so derived
  // aliases can supply their own.
  tables_ = CreateTables();
}

TTableDescList* TAliasDesc::CreateTables() { return new TTableDescList(this); }

TConnectionDesc* TAliasDesc::ConnDesc() {
  // Aliases without a connection of their own share the one with the empty name.
  if (connDesc_ == nullptr) connDesc_ = orvdb::ConnDescs().FindOrAdd(QString());
  return connDesc_;
}

void TAliasDesc::SetObjectPrefix(const QString& prefix) {
  TConnDesc* cd = Conn();
  // Without a connection, or with an unchanged prefix, the select-procedure kind is left alone.
  if (cd == nullptr || prefix == objectPrefix_) return;
  objectPrefix_ = prefix;
  // A prefix holding "DBO." in any case gives EXEC whatever the server. Otherwise the kind follows
  // the server. On any other server the kind falls back to the driver name. "dbo.SETUP_" gives
  // spkExec.
  if (prefix.toUpper().contains(QLatin1String("DBO.")))
    cd->SetSelectProcKind(spkExec);
  else if (orvcls::DBKind == orvcls::dbkMSSQL)
    cd->SetSelectProcKind(spkExec);
  else if (orvcls::DBKind == orvcls::dbkOracle)
    cd->SetSelectProcKind(spkCall);
  else if (orvcls::DBKind == orvcls::dbkPostgres)
    cd->SetSelectProcKind(spkSelect);
  else
    cd->SetSelectProcKind(spkUnknown);
}

void TAliasDesc::SetObjectSuffix(const QString& suffix) {
  if (suffix != objectSuffix_) objectSuffix_ = suffix;
}

void TAliasDesc::Load(TDataSet* dataSet) {
  if (dataSet == nullptr) return;
  // Design-time datasets are not remembered as the alias's source.
  if (!dataSet->ComponentState().Contains(csDesigning)) sourceDataSet_ = dataSet;
  // A field is looked up by its name, then by the fallback name; missing fields read as empty.
  auto text = [dataSet](const char* name, const char* fallback = nullptr) {
    TField* f = dataSet->FindField(QLatin1String(name));
    if (f == nullptr && fallback != nullptr) f = dataSet->FindField(QLatin1String(fallback));
    return f != nullptr ? f->AsString() : QString();
  };
  // A row without ROOTID completes an alias: it keeps its name.
  if (const QString name = text("ROOTID"); !name.isEmpty()) SetName(name);
  SetCaption(text("NAME"));
  // Setup runs before SetObjectPrefix, so a changed prefix overrides the kind taken from the
  // driver name.
  if (TConnDesc* cd = Conn()) cd->Setup(text("DATABASE", "DATABASENAME"), text("DRIVERNAME"));
  SetObjectPrefix(text("ObjectPrefix", "TablePrefix"));
  SetObjectSuffix(text("ObjectSuffix", "TableSuffix"));
  TStringList* params = ParamValues();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* f = dataSet->Fields().Fields(i);
    // Every field of the row is also kept as a parameter, under its upper-cased field name.
    params->SetValues(f->FieldName().toUpper(), f->AsString());
  }
}

TAliasDescList::TAliasDescList(TClass itemClass)
    : TObjectDescList(itemClass != nullptr ? itemClass : TAliasDesc::StaticClass(), nullptr) {}

TAliasDesc* TAliasDescList::Alias(int index) const {
  return dynamic_cast<TAliasDesc*>(Items(index));
}

TAliasDesc* TAliasDescList::GetAlias(const QString& name) {
  // Before loading, any non-blank name creates its alias. After loading, only existing aliases are
  // found, and a blank name never creates one.
  if (!name.trimmed().isEmpty() && !loaded_)
    return dynamic_cast<TAliasDesc*>(TNamedCollection::FindOrAdd(name));
  return dynamic_cast<TAliasDesc*>(ItemByName(name));
}

void TAliasDescList::LoadFromDataSet(TDataSet* dataSet, bool useFirst) {
  // Loading happens once; later calls do nothing.
  if (loaded_ || dataSet == nullptr) return;
  dataSet->First();
  while (!dataSet->Eof()) {
    TField* root = dataSet->FindField(QStringLiteral("ROOTID"));
    const QString name = root != nullptr ? root->AsString() : QString();
    // Rows with a ROOTID create or update their alias. Rows without one complete the first alias
    // when useFirst is set, and are skipped otherwise.
    if (!name.isEmpty())
      dynamic_cast<TAliasDesc*>(TNamedCollection::FindOrAdd(name))->Load(dataSet);
    else if (useFirst && Count() > 0)
      Alias(0)->Load(dataSet);
    dataSet->Next();
  }
  loaded_ = true;
}

TOrvAliasList::TOrvAliasList() : TAliasDescList(TOrvAliasDesc::StaticClass()) {
  if (TRootEnv* env = orvenv::GetRootEnv()) {
    env->Aliases = this;
    // The list becomes the environment's alias list. It takes the transaction and version slots
    // only when they are still empty.
    if (env->TrnCtrl == nullptr) env->TrnCtrl = static_cast<IrTrnCtrl*>(this);
    if (env->VerCtrl == nullptr) env->VerCtrl = static_cast<IrVerCtrl*>(this);
  }
  const bool mssql = orvcls::DBKind == orvcls::dbkMSSQL;
  // The blank-padded name is not blank when trimmed, so GetAlias creates the alias while the list
  // is not yet loaded. Prefixes follow the database kind known at construction.
  TAliasDesc* setup = GetAlias(QStringLiteral("  SETUP  "));
  setup->SetObjectPrefix(mssql ? QStringLiteral("dbo.SETUP_") : QStringLiteral("SETUP_"));
  setup->SetCaption(QStringLiteral("Основные настройки"));
  TAliasDesc* orv = GetAlias(QStringLiteral("ORV"));
  if (mssql) orv->SetObjectPrefix(QStringLiteral("dbo."));
  orv->SetCaption(QStringLiteral("Основные данные"));
}

TOrvAliasList::~TOrvAliasList() {
  if (TRootEnv* env = orvenv::GetRootEnv()) {
    // Only slots that still point at this list are cleared.
    if (env->Aliases == this) env->Aliases = nullptr;
    if (env->TrnCtrl == static_cast<IrTrnCtrl*>(this)) env->TrnCtrl = nullptr;
    if (env->VerCtrl == static_cast<IrVerCtrl*>(this)) env->VerCtrl = nullptr;
  }
}

void TOrvAliasList::RollbackAll() { orvdb::RollbackAll(this); }

// ---- TOrvLocationControl -----------------------------------------------------------------

TOrvLocationControl::TOrvLocationControl(TCollection* collection, TDataSet* dataSet)
    : TLocationControl(collection, dataSet) {
  // The reference comes from the dataset's owner and may be null, in which case the process-wide
  // list is used.
  if (dataSet != nullptr) aliasListRef_ = orvdb::GetAliasListRef(dataSet->Owner());
}

TOrvLocationControl::~TOrvLocationControl() = default;

TOrvAliasList* TOrvLocationControl::GetAliasList() {
  return aliasListRef_ != nullptr ? aliasListRef_->GetAliasList() : orvdb::GetAliasList();
}

IInterface* TOrvLocationControl::QueryInterface(const TGUID& iid) {
  // Transaction control is answered by the alias's connection description, so starts made through
  // the control reach TConnDesc::Start. The interface ids are compared ignoring letter case.
  if (iid.compare(ITransactionControl::IID, Qt::CaseInsensitive) == 0) {
    TAliasDesc* alias = Alias();
    TConnDesc* cd = alias != nullptr ? alias->Conn() : nullptr;
    return cd != nullptr ? static_cast<ITransactionControl*>(cd) : nullptr;
  }
  return TLocationControl::QueryInterface(iid);
}

void TOrvLocationControl::SetDescByName(const QString& name) {
  TOrvAliasList* list = GetAliasList();
  SetDesc(list != nullptr ? list->GetAlias(name) : nullptr);
}

QString TOrvLocationControl::AliasID() const {
  TDBAliasDesc* alias = AliasDescOf();
  return alias != nullptr ? alias->GetName() : QString();
}

void TOrvLocationControl::SetCopyRecord(bool on) {
  if (on)
    TableOptions.Include(toCopyRecord);
  else
    TableOptions.Exclude(toCopyRecord);
}

QString TOrvLocationControl::QualifiedObjectName(const QString& name) const {
  TAliasDesc* alias = Alias();
  // With a fixed database name, or no alias, the name is used as given. Otherwise prefix "dbo."
  // and name "ORDERS" give "dbo.ORDERS".
  if (name.isEmpty() || alias == nullptr || Options.Contains(dcoFixedDatabaseName)) return name;
  return alias->ObjectPrefix() + name + alias->ObjectSuffix();
}

bool TOrvLocationControl::IsCopyableField(TField* field) const {
  if (field == nullptr || field->FieldKind() != fkData || field->ReadOnly()) return false;
  if (field->FieldName().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) return false;
  const TFieldType t = field->DataType();
  // Types from ftString to ftDateTime count by their order in the type list; blobs count whatever
  // their type.
  return (t >= ftString && t <= ftDateTime) || field->IsBlob();
}

bool TOrvLocationControl::AssignCounterValue(TField* field) {
  TOrvCounter* counter = orvcounter::ProcessCounter();
  // A value is assigned only into a null field and only when a process counter exists.
  if (counter == nullptr || field == nullptr || !field->IsNull()) return false;
  return counter->AssignToField(0, field);
}

void TOrvLocationControl::BeforeInsert() {
  TDataSet* ds = DataSet();
  // Nothing is copied when copying is off, a copy is already held, or the dataset is closed or
  // empty.
  if (!CopyRecord() || copyBuffer_ || ds == nullptr || !ds->Active() || ds->IsEmpty()) return;
  bool allNull = true;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (!ds->Fields().Fields(i)->IsNull()) allNull = false;
  if (allNull) return;
  // One slot per field, in field order: null for a field that is not copied, a stream for a blob,
  // a value for the rest. PasteCopy matches slots by index.
  auto buffer = std::make_unique<std::vector<std::unique_ptr<TObject>>>();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields().Fields(i);
    if (!IsCopyableField(f)) {
      buffer->push_back(nullptr);
    } else if (auto* blob = dynamic_cast<TBlobField*>(f)) {
      auto stream = std::make_unique<TMemoryStream>();
      blob->SaveToStream(stream.get());
      buffer->push_back(std::move(stream));
    } else {
      auto data = std::make_unique<TOrvRegularFieldData>();
      if (!f->IsNull()) data->Value = f->Value();
      buffer->push_back(std::move(data));
    }
  }
  copyBuffer_ = std::move(buffer);
}

void TOrvLocationControl::PasteCopy(TDataSet* ds) {
  auto buffer = std::move(copyBuffer_);
  // The buffer is taken out, so each copy is pasted at most once. A field count that changed
  // discards it.
  if (!buffer || int(buffer->size()) != ds->FieldCount()) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TObject* entry = (*buffer)[size_t(i)].get();
    TField* f = ds->Fields().Fields(i);
    if (auto* stream = dynamic_cast<TMemoryStream*>(entry)) {
      if (auto* blob = dynamic_cast<TBlobField*>(f)) blob->LoadFromStream(stream);
    } else if (auto* data = dynamic_cast<TOrvRegularFieldData*>(entry)) {
      // Empty and null values are not pasted, so defaults set before stay.
      if (!data->Value.IsClear() && !data->Value.IsNull()) f->SetValue(data->Value);
    }
  }
}

void TOrvLocationControl::NewRecord() {
  TDataSet* ds = DataSet();
  if (!NewRecordPending || ds == nullptr) return;
  TAutoEnableControls guard = orvdbintf::AutoEnableControls(ds, DCOptions.Contains(dcOnNewRecord));
  bool allNull = true;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (!ds->Fields().Fields(i)->IsNull()) allNull = false;
  // Defaults go in unless a copy is pasted into a record that already holds values; the copy is
  // pasted over them.
  if (!CopyRecord() || allNull) SetDefaultValues(QStringLiteral("*"));
  if (CopyRecord()) PasteCopy(ds);
  // The dataset's own new-record handler runs after the defaults and the paste; pending is cleared
  // last.
  ds->OnNewRecord(ds);
  NewRecordPending = false;
}

// ---- Reflection --------------------------------------------------------------------------

ORV_DESCRIBE(TConnDesc) {
  c.Prop("CaseSensitive", &TConnDesc::CaseSensitive);
  c.Prop("DriverName", &TConnDesc::DriverName, &TConnDesc::SetDriverName);
  c.Prop("InternalDatabaseName", &TConnDesc::InternalDatabaseName,
         &TConnDesc::SetInternalDatabaseName);
  c.Prop("ParamPrefix", &TConnDesc::ParamPrefix);
  c.Prop("SelectProcKind", &TConnDesc::SelectProcKind, &TConnDesc::SetSelectProcKind);
  c.Implements<ITransactionControl>();
}

ORV_DESCRIBE(TConnDescList) {}
ORV_DESCRIBE(TConnControl) { c.Implements<IPropControl>(); }

ORV_DESCRIBE(TTableDesc) {
  c.Prop("Indexes", &TTableDesc::Indexes);
  c.Prop("SubList", &TTableDesc::SubList).Default(0);
  c.Implements<ITransactionControl>();
}

ORV_DESCRIBE(TTableDescList) {}

ORV_DESCRIBE(TAliasDesc) {
  c.Prop("ConnDesc", [](const TAliasDesc* a) { return const_cast<TAliasDesc*>(a)->Conn(); });
  c.Prop("ObjectPrefix", &TAliasDesc::ObjectPrefix, &TAliasDesc::SetObjectPrefix);
  c.Prop("ObjectSuffix", &TAliasDesc::ObjectSuffix, &TAliasDesc::SetObjectSuffix);
  c.Prop("Tables", &TAliasDesc::Tables);
}

ORV_DESCRIBE(TAliasDescList) {}
ORV_DESCRIBE(TOrvAliasDesc) {}

ORV_DESCRIBE(TOrvAliasList) {
  c.Implements<IrAliases>();
  c.Implements<IAliasListRef>();
}

ORV_DESCRIBE(TOrvRegularFieldData) {}

ORV_DESCRIBE(TOrvLocationControl) {
  c.Prop("CopyDataInProgress", &TOrvLocationControl::GetCopyDataInProgress);
  c.Prop("TableOptions", &TOrvLocationControl::TableOptions);
  c.Prop("CopyRecord", &TOrvLocationControl::CopyRecord, &TOrvLocationControl::SetCopyRecord)
      .Stored(false);
  c.Prop("DCOptions", &TOrvLocationControl::DCOptions);
  // The setter ignores its value. AliasID is stored only when an alias is set and the database
  // name is fixed.
  c.Prop("AliasID", &TOrvLocationControl::AliasID, [](TOrvLocationControl*, const QString&) {
   }).StoredWhen([](const TObject* o) {
    auto* l = static_cast<const TOrvLocationControl*>(o);
    return l->AliasDescOf() != nullptr && l->Options.Contains(dcoFixedDatabaseName);
  });
  c.Implements<IAliasListRef>();
}
