/*
 * Turns connection texts into open component-layer connections and wires controls and counters
 * around them. GetConnection resolves a text and returns that text's cached connection. When there
 * is none, it builds one with NewConnection, which parses the text through ApplyConnectionText,
 * then opens it, detects the database kind, stores it in the cache entry and installs a counter on
 * it. TZConnectionControl forwards state and transaction calls to the TZConnection it describes.
 * TOrvZeosControl binds a list dataset to a connection in PrepareConnection. TOrvZeosCounter keeps
 * one query per counter and, before each call, either sets that query's parameter or rewrites its
 * SQL, depending on the database kind.
 */
#include "db/live_connections.h"

#include "core/root_environment.h"
#include "core/toolbox.h"
#include "db/query_datasets.h"
#include "platform/classes/typinfo.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

#include <memory>

// ---- TZConnectionControl -----------------------------------------------------------------

TZConnectionControl::TZConnectionControl(TZConnection* connection)
    : TConnControl(nullptr, connection) {}

TZConnection* TZConnectionControl::Connection() {
  return dynamic_cast<TZConnection*>(DescribedObject());
}

bool TZConnectionControl::Connected() const {
  auto* c = dynamic_cast<TZConnection*>(DescribedObject());
  return c != nullptr && c->Connected();
}

TDataSet* TZConnectionControl::DataSets(int index) const {
  auto* c = dynamic_cast<TZConnection*>(DescribedObject());
  return c != nullptr ? c->DataSets(index) : nullptr;
}

int TZConnectionControl::DataSetCount() const {
  auto* c = dynamic_cast<TZConnection*>(DescribedObject());
  // -1 rather than 0 when the described object is not a TZConnection, so "no connection" differs
  // from a connection with no datasets.
  return c != nullptr ? c->DataSetCount() : -1;
}

void TZConnectionControl::StartTransaction() {
  if (TZConnection* c = Connection()) c->StartTransaction();
}

void TZConnectionControl::Commit() {
  if (TZConnection* c = Connection()) c->Commit();
}

bool TZConnectionControl::InTransaction() {
  TZConnection* c = Connection();
  return c != nullptr && c->InTransaction();
}

void TZConnectionControl::Rollback() {
  if (TZConnection* c = Connection()) c->Rollback();
}

int TZConnectionControl::TransactionLevel() {
  TZConnection* c = Connection();
  return c != nullptr ? c->TransactionLevel() : 0;
}

// ---- TOrvZeosControl ---------------------------------------------------------------------

TOrvZeosControl::TOrvZeosControl(TZAbstractRODataset* dataSet)
    : TDBParamsControl(nullptr, dataSet) {}

TOrvZeosControl::~TOrvZeosControl() { LeaveQuery(); }

void TOrvZeosControl::BeforeDestruction() {
  LeaveQuery();
  TDBParamsControl::BeforeDestruction();
}

// Only a TOrvZeosQLocation is told this control is gone; for any other dataset nothing happens.
void TOrvZeosControl::LeaveQuery() {
  if (auto* query = dynamic_cast<TOrvZeosQLocation*>(DescribedObject()))
    query->ListControlGone(this);
}

TZAbstractRODataset* TOrvZeosControl::Query() const {
  return dynamic_cast<TZAbstractRODataset*>(DataSet());
}

TZConnection* TOrvZeosControl::Conn() const {
  TZAbstractRODataset* q = Query();
  return q != nullptr ? q->Connection() : nullptr;
}

TComponent* TOrvZeosControl::GetConnection() { return Conn(); }

void TOrvZeosControl::PrepareConnection() {
  TDBParamsControl::PrepareConnection();
  TZAbstractRODataset* q = Query();
  if (q == nullptr) return;
  TAliasDesc* alias = Alias();
  TConnDesc* cd = alias != nullptr ? alias->Conn() : nullptr;
  TZConnection* c = q->Connection();
  // A dataset that already has a connection, or one with dcoFixedDatabaseName set, keeps what it
  // has. Otherwise the alias's connection description is asked for a TZConnection first, and only
  // then the cache through CONNSTR; with no alias, GetConnection receives an empty text.
  if (c == nullptr && !Options.Contains(dcoFixedDatabaseName)) {
    if (cd != nullptr)
      c = dynamic_cast<TZConnection*>(cd->FindConnection(TZConnection::StaticClass()));
    if (c == nullptr)
      c = orvzeosdb::GetConnection(alias != nullptr ? alias->Param(QStringLiteral("CONNSTR"))
                                                    : QString());
    q->SetConnection(c);
  }
  if (c == nullptr) return;
  // ConnectionControl may create and attach a control here; only a control whose class is exactly
  // TZConnectionControl, not a subclass, is given the alias's connection description.
  TZConnectionControl* control = orvzeosdb::ConnectionControl(c);
  if (control != nullptr && control->ClassType() == TZConnectionControl::StaticClass() &&
      cd != nullptr)
    control->SetDesc(cd);
}

TCollection* TOrvZeosControl::GetParams() {
  TZAbstractRODataset* q = Query();
  return q != nullptr ? &q->Params() : nullptr;
}

QString TOrvZeosControl::ParseSQL(const QString& text, bool create) {
  TZAbstractRODataset* q = Query();
  // Without a dataset the text comes back unparsed and unchanged.
  return q != nullptr ? q->Params().ParseSQL(text, create) : text;
}

// ---- TOrvZeosCounter ---------------------------------------------------------------------

TOrvZeosCounter::TOrvZeosCounter(TZConnection* connection)
    : TOrvCounter(connection), counterQuery_(new TZQuery(this)) {
  counterQuery_->SetConnection(connection);
  // The statement is built once for the current DBKind; on PostgreSQL it carries counter 0 until
  // NextValue rewrites it.
  counterQuery_->SetSQLText(orvzeosdb::CounterStatement(orvcls::DBKind));
}

int TOrvZeosCounter::NextValue(int counterId) {
  counterQuery_->Close();
  // MS SQL and Oracle bind the id to the first parsed parameter, if there is one. PostgreSQL
  // rebuilds the text with the number inlined, e.g. counter 7 gives "SELECT * FROM sf_counter(7)".
  // Other kinds run the statement as it stands.
  switch (orvcls::DBKind) {
    case orvcls::dbkMSSQL:
    case orvcls::dbkOracle:
      if (counterQuery_->Params().Count() > 0)
        counterQuery_->Params().Items(0)->SetAsInteger(counterId);
      break;
    case orvcls::dbkPostgres:
      counterQuery_->SetSQLText(orvzeosdb::CounterStatement(orvcls::DBKind, counterId));
      break;
    default: break;
  }
  counterQuery_->Open();
  // No row or a Null would read as number 0, the same key for every new record.
  TField* first = counterQuery_->FieldCount() > 0 ? counterQuery_->Fields().Fields(0) : nullptr;
  if (counterQuery_->IsEmpty() || first == nullptr || first->IsNull()) {
    counterQuery_->Close();
    throw EDatabaseError(QStringLiteral("Счетчик %1 не выдал номер").arg(counterId));
  }
  const int value = first->AsInteger();
  counterQuery_->Close();
  return value;
}

// ---- Connections -------------------------------------------------------------------------

namespace orvzeosdb {

QString CounterStatement(int dbKind, int counterId) {
  switch (dbKind) {
    case orvcls::dbkMSSQL: return QStringLiteral("EXEC dbo.SP_COUNTER :ID");
    case orvcls::dbkOracle: return QStringLiteral("SELECT * FROM TABLE(COUNTER.SP(:ID))");
    case orvcls::dbkPostgres:
      return QStringLiteral("SELECT * FROM sf_counter(") + QString::number(counterId) +
             QLatin1Char(')');
    default: return QString();
  }
}

namespace {

// name=value items of a connection text; quotes vanish from values, empty values count as
// absent.
class TTextItems {
 public:
  // Only the first "=" splits, so later ones stay in the value, and names are not trimmed. E.g.
  // "Port=5432;;Password='x';Flag" yields Port=5432 and Password=x, while "Flag", having no "=",
  // is dropped.
  explicit TTextItems(const QString& text) {
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const qsizetype eq = item.indexOf(QLatin1Char('='));
      if (eq < 0) continue;
      QString value = item.mid(eq + 1);
      value.remove(QLatin1Char('"'));
      value.remove(QLatin1Char('\''));
      items_.push_back({item.left(eq), value});
    }
  }
  // The first case-insensitive name match decides, so a later duplicate is never read, and an
  // empty value there falls back to def.
  QString Value(const QString& key, const QString& def) const {
    for (const auto& [name, value] : items_)
      if (name.compare(key, Qt::CaseInsensitive) == 0) return value.isEmpty() ? def : value;
    return def;
  }
  // The second key wins: with "HostName=a;Data Source=b" the result is b, and def applies only
  // when both are absent or empty.
  QString Value(const char* first, const char* second, const QString& def) const {
    return Value(QLatin1String(second), Value(QLatin1String(first), def));
  }

 private:
  std::vector<std::pair<QString, QString>> items_;
};

// A substring test in lower case, so any protocol name containing "mssql" counts.
bool IsMsSql(const QString& protocol) {
  return protocol.toLower().contains(QLatin1String("mssql"));
}

}  // namespace

void ApplyConnectionText(TZConnection* c, const QString& text) {
  if (c == nullptr) return;
  const TTextItems items(text);
  c->AutoEncodeStrings = true;
  c->SetHostName(items.Value("HostName", "Data Source", QStringLiteral("127.0.0.1")));
  const QString port = items.Value(QStringLiteral("Port"), QString());
  // An absent or empty Port keeps the connection's current port; a non-numeric one goes to
  // StrToInt as is.
  c->SetPort(port.isEmpty() ? c->Port() : StrToInt(port));
  c->SetDatabase(items.Value("Database", "Initial Catalog", QStringLiteral("orv")));
  c->SetUser(items.Value("User", "User ID", QStringLiteral("postgres")));
  // Password, Catalog and LibraryLocation default to the connection's current values, so absent
  // keys leave them unchanged.
  c->SetPassword(items.Value(QStringLiteral("Password"), c->Password()));
  c->SetProtocol(items.Value(QStringLiteral("Protocol"), QStringLiteral("postgresql-8")));
  // Tested on the protocol just set, so the UTF-16 code page and properties follow the text's
  // Protocol or its postgresql-8 default.
  if (IsMsSql(c->Protocol())) {
    c->ControlsCodePage = 1200;  // UTF-16
    TStringList lines;
    lines.Add(QStringLiteral("controls_cp=CP_UTF16"));
    lines.Add(QStringLiteral("AutoEncodeStrings=ON"));
    c->SetProperties(&lines);
  }
  c->Catalog = items.Value(QStringLiteral("Catalog"), c->Catalog);
  c->LibraryLocation = items.Value(QStringLiteral("LibraryLocation"), c->LibraryLocation);
}

void SetConnectionText(TComponent* connection, const QString& text) {
  auto* c = dynamic_cast<TZConnection*>(connection);
  // A QString comparison: an empty text, or one sorting at or below a single space, is ignored, as
  // is an open connection or a component that is not a TZConnection.
  if (text > QLatin1String(" ") && c != nullptr && !c->Connected()) ApplyConnectionText(c, text);
}

TZConnection* NewConnection(const QString& text) {
  auto* c = new TZConnection(nullptr);
  try {
    // The tag holds the connection's own address.
    c->SetTag(qintptr(c));
    ApplyConnectionText(c, text);
  } catch (...) {
    c->Free();
    throw;
  }
  // A password of "?" turns on the login prompt and is then cleared so it is not sent as the
  // password.
  c->LoginPrompt = c->Password() == QLatin1String("?");
  if (c->LoginPrompt) c->SetPassword(QString());
  if (IsMsSql(c->Protocol()) && c->TransactIsolationLevel != tiReadUncommitted)
    c->TransactIsolationLevel = tiReadUncommitted;
  return c;
}

TZConnection* GetConnection(const QString& text) {
  // Texts that resolve to the same string share one cache entry and so one connection.
  const QString resolved = orvdb::ResolveConnectionText(text);
  orvdb::TConnectionEntry& entry = orvdb::CacheEntry(resolved);
  if (entry.Connection != nullptr) return entry.Connection;
  TZConnection* c = NewConnection(resolved);
  try {
    c->Connect();
  } catch (...) {
    // The next request for this text builds a new connection.
    c->Free();
    throw;
  }
  orvcls::DetectDBKind(resolved);
  // The entry may have moved while connecting: find it again.
  orvdb::TConnectionEntry& stored = orvdb::CacheEntry(resolved);
  stored.Connection = c;
  // Each newly opened connection gets a new TOrvZeosCounter handed to SetProcessCounter.
  orvcounter::SetProcessCounter(new TOrvZeosCounter(stored.Connection));
  return stored.Connection;
}

TZConnectionControl* ConnectionControl(TZConnection* connection) {
  if (connection == nullptr) return nullptr;
  // A connection that already answers IPropControl returns its existing control, or nullptr when
  // that control is not a TZConnectionControl; otherwise a new one is created.
  if (auto* ref = Supports<IPropControl>(connection))
    return dynamic_cast<TZConnectionControl*>(ref->GetPropControl());
  return new TZConnectionControl(connection);
}

}  // namespace orvzeosdb

// Class descriptions: the connection control exposes IConnectionTransaction, and the list control
// and the counter publish Conn and CounterQuery.
ORV_DESCRIBE(TZConnectionControl) { c.Implements<IConnectionTransaction>(); }

ORV_DESCRIBE(TOrvZeosControl) { c.Prop("Conn", &TOrvZeosControl::Conn); }

ORV_DESCRIBE(TOrvZeosCounter) { c.Prop("CounterQuery", &TOrvZeosCounter::CounterQuery); }
