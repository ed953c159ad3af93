/*
 * Builds and wraps the datasets a report run reads and writes through. TRepsQuery owns one dataset
 * from the root environment's factory and frees it with itself. Its setters and the
 * orvReps_Queries helpers reach that dataset through the interfaces it offers, or through a cast
 * to the component layer's query, and do nothing or return false when it offers neither.
 * TRepsQueryFactory asks whichever factory the root environment publishes at each call.
 * TRepsConnDataSets publishes itself as that factory for its lifetime and answers
 * ITransactionControl, which Transactions prefers over one built on the dataset's connection.
 */
#include "reports/run/queries.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "db/query_datasets.h"
#include "platform/classes/typinfo.h"
#include "platform/data/zconnection.h"

// ---- TRepsQuery -----------------------------------------------------------------------------

TRepsQuery::~TRepsQuery() {
  // The wrapper owns the dataset and releases it through the dataset's own Free; Create wraps only
  // a non-null dataset.
  if (dataSet_) dataSet_->Free();
}

void TRepsQuery::SetActive(bool active) { dataSet_->SetActive(active); }

void TRepsQuery::SetAutoCalcFields(bool on) { dataSet_->SetAutoCalcFields(on); }

bool TRepsQuery::SetListId(const QString& id) {
  auto* list = Supports<IListID>(dataSet_);
  if (list) list->SetListID(id);
  return list != nullptr;
}

bool TRepsQuery::SetTimeout(int seconds) {
  // The result follows the SQL interface alone: a dataset that has it but is not a component-layer
  // query returns true with no time-out sent.
  if (!Supports<ISQLQuery>(dataSet_)) return false;
  // The interface's own time-out does nothing: the component layer's query sends it.
  if (auto* q = dynamic_cast<TZAbstractRODataset*>(dataSet_)) q->SetTimeout(seconds);
  return true;
}

// The name goes through IObjectName first; otherwise the published TableName property is set
// through run-time type information; false when the dataset has neither.
bool TRepsQuery::SetProcName(const QString& name) {
  if (auto* named = Supports<IObjectName>(dataSet_)) {
    named->SetObjectName(name);
    return true;
  }
  const TPropInfo* table = GetPropInfo(dataSet_, QStringLiteral("TableName"));
  if (!table) return false;
  SetStrProp(dataSet_, table, name);
  return true;
}

// ---- TRepsQueryFactory ----------------------------------------------------------------------

std::unique_ptr<IRepQuery> TRepsQueryFactory::Create(int kind) {
  TRootEnv* env = orvenv::GetRootEnv();
  if (!env || !env->DataSets)
    throw Exception(QStringLiteral("нет фабрики наборов данных для запроса"));
  // No owner component is given, so the wrapper alone frees the dataset.
  TDataSet* ds = env->DataSets->CreateDataSet(kind, nullptr);
  // A kind the factory has no class for yields nullptr, not an error.
  if (!ds) return nullptr;
  return std::make_unique<TRepsQuery>(ds);
}

namespace orvReps_Queries {

IRepQueryFactory& RunFactory() {
  // One stateless factory for the whole process, made on first use; each Create reads the root
  // environment afresh.
  static TRepsQueryFactory factory;
  return factory;
}

QString SQLText(TDataSet& dataSet) {
  auto* q = Supports<ISQLQuery>(&dataSet);
  return q ? q->GetSQL() : QString();
}

void SetSQLText(TDataSet& dataSet, const QString& text) {
  if (auto* q = Supports<ISQLQuery>(&dataSet)) q->SetSQL(text);
}

void SetParamCheck(TDataSet& dataSet, bool on) {
  if (auto* q = Supports<ISQLQuery>(&dataSet)) q->SetParamCheck(on);
}

void ExecSQL(TDataSet& dataSet) {
  auto* q = Supports<ISQLQuery>(&dataSet);
  if (!q)
    throw Exception(QStringLiteral("набор данных %1 не выполняет операторов").arg(dataSet.Name()));
  q->ExecSQL();
}

void SetFetchBlock(TDataSet& dataSet, int rows, bool staged) {
  if (auto* q = dynamic_cast<TZAbstractRODataset*>(&dataSet)) {
    q->SetFetchBlock(rows);
    q->SetStageBlocks(staged);
  }
}

// A pointer taken from holder stays valid only as long as the caller keeps holder.
ITransactionControl* Transactions(TDataSet& dataSet, std::unique_ptr<ITransactionControl>& holder) {
  TRootEnv* env = orvenv::GetRootEnv();
  if (env && env->DataSets)
    if (auto* own = QueryAs<ITransactionControl>(env->DataSets)) return own;
  auto* q = dynamic_cast<TZAbstractRODataset*>(&dataSet);
  if (!q || !q->Connection()) return nullptr;
  // Assigning destroys any object holder already had.
  holder = std::make_unique<TConnTransactions>(*q->Connection());
  return holder.get();
}

}  // namespace orvReps_Queries

// ---- Over one connection --------------------------------------------------------------------

void TConnTransactions::StartTransaction() { connection_.StartTransaction(); }
void TConnTransactions::Commit() { connection_.Commit(); }
void TConnTransactions::Rollback() { connection_.Rollback(); }

namespace {

class TRepsTableQuery : public TInterfacedZQuery {
  ORV_CLASS(TRepsTableQuery, TInterfacedZQuery)
  using TCreateArg = TComponent;
  explicit TRepsTableQuery(TComponent* owner) : TInterfacedZQuery(owner) { SetParamCheck(false); }
  const QString& TableName() const { return tableName_; }
  void SetTableName(const QString& name) {
    tableName_ = name;
    // For the name orders the text is "select * from orders where false": opened, the dataset has
    // the table's fields and no rows. The name is inserted as given, unquoted.
    SetSQLText(QStringLiteral("select * from ") + name + QStringLiteral(" where false"));
  }

 private:
  QString tableName_;
};

// Publishing TableName lets SetProcName find and set it through GetPropInfo and SetStrProp.
ORV_DESCRIBE(TRepsTableQuery) {
  c.Prop("TableName", &TRepsTableQuery::TableName, &TRepsTableQuery::SetTableName);
}

}  // namespace

TRepsConnDataSets::TRepsConnDataSets(TZConnection& connection)
    : connection_(connection), transactions_(connection) {
  // Without a root environment nothing is published and previous_ stays nullptr.
  if (TRootEnv* env = orvenv::GetRootEnv()) {
    previous_ = env->DataSets;
    env->SetDataSets(this);
  }
}

TRepsConnDataSets::~TRepsConnDataSets() {
  TRootEnv* env = orvenv::GetRootEnv();
  // The previous factory comes back only while this one is still current, so a factory published
  // after it is not displaced.
  if (env && env->DataSets == this) env->SetDataSets(previous_);
}

// Kind 3 makes a plain query, kind 1 a table query; any other kind gives nullptr, which
// TRepsQueryFactory::Create passes on.
TDataSet* TRepsConnDataSets::CreateDataSet(int kind, TComponent* owner) {
  TZAbstractRODataset* ds = nullptr;
  if (kind == 3)
    ds = new TInterfacedZQuery(owner);
  else if (kind == 1)
    ds = new TRepsTableQuery(owner);
  else
    return nullptr;
  ds->AfterConstruction();
  // Every dataset made here reads through the one connection the factory was built with.
  ds->SetConnection(&connection_);
  return ds;
}

IInterface* TRepsConnDataSets::QueryInterface(const TGUID& iid) {
  // The member lives as long as the factory, so the returned pointer holds until the factory goes.
  if (iid == ITransactionControl::IID) return &transactions_;
  return IrDataSets::QueryInterface(iid);
}
