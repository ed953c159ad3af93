#include "platform/data/zquery.h"

#include "platform/data/datasource.h"
#include "platform/data/dbdriver.h"
#include "platform/data/field.h"
#include "platform/data/sqlparams.h"
#include "platform/data/valuecodec.h"
#include "platform/data/zconnection.h"
#include "platform/data/zupdatesql.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"

#include <QtCore/QElapsedTimer>

#include <numeric>
#include <utility>

// The statement lines; every change reaches the dataset.
class TSQLStrings : public TStringList {
 public:
  std::function<void()> onChanged;

 protected:
  void Changed() override {
    if (onChanged) onChanged();
  }
};

// The detail's end of a master-detail pair: the detail reopens when the master moves.
class TQueryMasterLink : public TDataLink {
 public:
  explicit TQueryMasterLink(TZAbstractRODataset* detail) : detail_(detail) {}

 protected:
  void ActiveChanged() override { Changed(); }
  void DataSetChanged() override { Changed(); }
  void DataSetScrolled(int) override { Changed(); }
  void RecordChanged(TField* field) override {
    if (!field) Changed();
  }

 private:
  void Changed() {
    // A detail closed with its master opens again with it: a master reopened for new
    // parameters would otherwise leave its detail closed for good.
    if (Active() && closedWithMaster_ && !detail_->Active()) {
      closedWithMaster_ = false;
      detail_->Open();
      return;
    }
    closedWithMaster_ = false;
    if (!detail_->Active() || detail_->State() != dsBrowse) return;
    if (!Active()) {
      detail_->Close();
      closedWithMaster_ = true;
      return;
    }
    if (detail_->MasterNow() == detail_->masterSeen_) return;
    detail_->RefreshParams();
  }
  TZAbstractRODataset* detail_;
  bool closedWithMaster_ = false;
};

TZAbstractRODataset::TZAbstractRODataset(TComponent* owner)
    : TDataSet(owner),
      sql_(std::make_unique<TSQLStrings>()),
      params_(std::make_unique<TParams>(this)) {
  sql_->onChanged = [this] { SQLChanged(); };
}

TStrings* TZAbstractRODataset::SQL() const { return sql_.get(); }

void TZAbstractRODataset::SetSQL(TStrings* lines) {
  if (lines)
    sql_->Assign(lines);
  else
    sql_->Clear();
}

void TZAbstractRODataset::SetSQLText(const QString& text) {
  if (text == sqlText_) return;
  sql_->SetText(text);
}

TZAbstractRODataset::~TZAbstractRODataset() {
  // Destroyed open, its stream still reads to the end (a cancel would undo the select's
  // writes), keeping nothing; nobody is left to hear of an error.
  try {
    CloseStream();
  } catch (...) {
  }
  if (connection_) connection_->UnregisterDataSet(this);
}

void TZAbstractRODataset::BeforeDestruction() {
  TDataSet::BeforeDestruction();
  masterLink_.reset();
  SetConnection(nullptr);
}

void TZAbstractRODataset::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == connection_) {
    if (Active()) {
      try {
        Close();
      } catch (...) {
        // The connection is going away: the dataset lets go of it either way.
      }
    }
    connection_->UnregisterDataSet(this);
    connection_ = nullptr;
  }
  if (masterLink_ && masterLink_->DataSource() == component) masterLink_->SetDataSource(nullptr);
}

void TZAbstractRODataset::SetConnection(TZConnection* connection) {
  if (connection == connection_) return;
  if (Active()) Close();
  if (connection_) {
    connection_->UnregisterDataSet(this);
    connection_->RemoveFreeNotification(this);
  }
  connection_ = connection;
  if (connection_) {
    connection_->RegisterDataSet(this);
    connection_->FreeNotification(this);
  }
}

void TZAbstractRODataset::SQLChanged() {
  QString text = sql_->Text();
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  if (text == sqlText_) return;
  if (Active()) Close();
  sqlText_ = text;
  SyncParamsWithSQL();
}

void TZAbstractRODataset::SyncParamsWithSQL() {
  if (paramCheck_) params_->ParseSQL(sqlText_, true);
}

void TZAbstractRODataset::SetParams(TParams* params) {
  if (params)
    params_->Assign(params);
  else
    params_->Clear();
}

// Stored texts may list parameters the statement lacks, or none at all ("Params = <>"):
// the statement's names win, the stored types and values are kept.
void TZAbstractRODataset::Loaded() {
  SyncParamsWithSQL();
  TDataSet::Loaded();
}

void TZAbstractRODataset::SetParamCheck(bool on) {
  if (on == paramCheck_) return;
  paramCheck_ = on;
  if (on)
    SyncParamsWithSQL();
  else
    params_->Clear();
}

TDataSource* TZAbstractRODataset::GetDataSource() const {
  return masterLink_ ? masterLink_->DataSource() : nullptr;
}

void TZAbstractRODataset::SetDataSource(TDataSource* source) {
  if (source && IsLinkedTo(source))
    throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
  if (!source) {
    masterLink_.reset();
    return;
  }
  if (!masterLink_) masterLink_ = std::make_unique<TQueryMasterLink>(this);
  masterLink_->SetDataSource(source);
  source->FreeNotification(this);
}

TZAbstractRODataset::TMasterSeen TZAbstractRODataset::MasterNow() const {
  TDataSet* master = masterLink_ ? masterLink_->DataSet() : nullptr;
  if (!master || !master->Active()) return {};
  return {master, master->OpenGeneration(), master->DataStamp(), master->RecNo()};
}

void TZAbstractRODataset::SetParamsFromMaster() {
  masterSeen_ = MasterNow();
  TDataSet* master = masterLink_ ? masterLink_->DataSet() : nullptr;
  if (!master || !master->Active()) return;
  for (int i = 0; i < params_->Count(); ++i) {
    TParam* p = params_->Items(i);
    if (TField* f = master->FindField(p->Name())) p->AssignField(f);
  }
}

void TZAbstractRODataset::RefreshParams() {
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

DbParam TZAbstractRODataset::ToDbParam(const TParam& p) {
  if (p.IsNull()) return DbParam::Null();
  if (IsBinaryType(p.DataType())) return DbParam::Bytes(p.AsBlob());
  return DbParam::Text(valuecodec::ParamText(p.Value(), p.DataType()));
}

DbResult TZAbstractRODataset::Run(const QString& sql, const TParams& params) {
  return RunAs(sql, params,
               [](DbConnection& db, const QByteArray& text, const std::vector<DbParam>& values) {
                 return db.Execute(text, values);
               });
}

DbResult TZAbstractRODataset::RunAs(const QString& sql, const TParams& params,
                                    const TRunStatement& run) {
  if (!paramCheck_ && &params == params_.get()) return RunServerText(sql.toUtf8(), {}, run);
  const sqlparams::Parsed parsed = sqlparams::Parse(sql);
  const sqlparams::ServerText server = sqlparams::ToServerText(sql, parsed);
  std::vector<DbParam> values;
  values.reserve(server.order.size());
  for (int index : server.order)
    values.push_back(ToDbParam(*params.ParamByName(parsed.names[index])));
  return RunServerText(server.text, values, run);
}

DbResult TZAbstractRODataset::RunServerText(const QByteArray& text,
                                            const std::vector<DbParam>& values,
                                            const TRunStatement& run) {
  if (!connection_)
    throw EDatabaseError(
        QStringLiteral("%1: Database connection component is not assigned").arg(Name()));
  DbConnection& db = connection_->Driver();
  if (timeout_ > 0) db.SetStatementTimeout(timeout_ * 1000);
  struct TimeoutReset {
    DbConnection& db;
    int timeout;
    ~TimeoutReset() {
      if (timeout > 0) {
        try {
          db.SetStatementTimeout(0);
        } catch (...) {
          // A destructor may not throw; a connection that refuses the reset is broken anyway.
        }
      }
    }
  } reset{db, timeout_};
  return run(db, text, values);
}

namespace {

// Statements a cursor can be declared for.
bool IsSelect(const QString& sql) {
  const QString head = sql.trimmed().left(8).toUpper();
  return head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("WITH")) ||
         head.startsWith(QLatin1String("VALUES")) || head.startsWith(QLatin1String("TABLE"));
}

int cursorSerial = 0;

// A range of a table's pages is read alone by a TID range scan, which servers before 14 lack:
// there every block would scan the whole table.
bool ReadsPageRanges(DbConnection& db) {
  return db.ServerVersion().section(QLatin1Char('.'), 0, 0).toInt() >= 14;
}

// Pages one read of a staged table may cover at most.
constexpr qint64 kMaxBlockPages = 1 << 20;
// Reading on demand: the rows read at the opening (a tall window's worth and more), and the
// bounds of each later read, which grows with the rows read so far.
constexpr int kFirstDemandRows = 100, kMinDemandRows = 256, kMaxDemandRows = 16384;

// A result read behind the caller: the rows the opening waits for.
constexpr int kFirstStreamRows = 1000;

// Blocks of a forward stream the driver's worker may hold before it waits for the reader.
constexpr int kForwardBlocksAhead = 1;

// One select, without the ";"s that may end it; empty for a text of several statements.
QString SingleStatement(const QString& sql) {
  QString text = sql.trimmed();
  while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
  return text.contains(QLatin1Char(';')) ? QString() : text;
}

// Rows of a report's block reading: staged, they come from no table of the database, and a
// stream is read the same way, so nothing is written back through them.
void ForgetTables(Rowset& rows) {
  for (RowsetColumn& c : rows.Columns()) c.tableOid = 0, c.tableColumn = 0;
}

// A read-only transaction refused a write of the select.
bool SelectWrites(const QString& state) { return state == QLatin1String("25006"); }

bool SqlStateAllowsWholeRead(const QString& state) {
  const QString kind = state.left(2);
  return kind == QLatin1String("42") || kind == QLatin1String("0A") || SelectWrites(state);
}
// Blocks of a staged table read ahead while the reader works through the current one.
constexpr size_t kStagedBlocksAhead = 3;

}  // namespace

void TZAbstractRODataset::OpenColumnsOnly() {
  if (Active()) return;
  columnsOnlyWanted_ = true;
  ScopeExit reset([this] { columnsOnlyWanted_ = false; });
  Open();
}

void TZAbstractRODataset::InternalOpen() {
  tableInfo_.reset();
  SetParamsFromMaster();
  columnsOnly_ = false;
  // A ";" may end a statement before the wrapper's bracket: such texts open as usual.
  if (columnsOnlyWanted_ && IsSelect(sqlText_) && !sqlText_.contains(QLatin1Char(';'))) {
    DbResult r = Run(
        QStringLiteral("SELECT * FROM (") + sqlText_ + QStringLiteral("\n) orv_columns LIMIT 0"),
        *params_);
    if (!r.rows)
      throw EDatabaseError(QStringLiteral("%1: The statement returns no rows").arg(Name()));
    SetRows(std::move(r.rows));
    columnsOnly_ = true;
    OpenFields();
    return;
  }
  if (fetchBlock_ > 0 && IsSelect(sqlText_)) {
    if (std::exchange(putOffBlocks_, false) && PutOffStatement()) {
      OpenFields();
      return;
    }
    try {
      OpenBlocks(QStringLiteral("orv_rows_%1").arg(++cursorSerial));
      LoadBlock(0);
    } catch (...) {
      CloseServerCursor();
      throw;
    }
    OpenFields();
    return;
  }
  SetRows(ReadResult());
  if (ReadsOnDemand() || streamTicket_) SetUnreadRows(kUncounted);
  OpenFields();
}

// The columns described, the statement put off (SetPutOffBlocks). False, having run nothing,
// where the opening runs it as usual: a statement the server cannot describe says what is
// wrong with it there.
bool TZAbstractRODataset::PutOffStatement() {
  DbConnection& db = connection_->Driver();
  const QString text = SingleStatement(sqlText_);
  if (text.isEmpty() || db.InTransactionBlock()) return false;
  // Nothing runs: no time limit to set.
  const int limit = std::exchange(timeout_, 0);
  const ScopeExit back([this, limit] { timeout_ = limit; });
  DbResult r;
  try {
    r = RunAs(text, *params_,
              [](DbConnection& c, const QByteArray& server, const std::vector<DbParam>& values) {
                return c.Describe(server, values);
              });
  } catch (const EDbError&) {
    return false;
  }
  if (!r.rows) return false;
  ForgetTables(*r.rows);
  SetRows(std::move(r.rows));
  SetUnreadRows(kUncounted);
  putOffAlive_ = std::make_shared<char>();
  // Before any other statement of the thread, on any connection: the select reads what it
  // would have read at once.
  const auto run = [this, alive = std::weak_ptr<char>(putOffAlive_)] {
    if (alive.expired()) return;
    putOffKey_ = 0;
    putOffAlive_.reset();
    try {
      RunPutOff(false);
      RebuildView();
      First();
    } catch (...) {
      putOffError_ = std::current_exception();
    }
  };
  putOffKey_ = db.PutOff(run, true);
  return true;
}

void TZAbstractRODataset::ReadPutOff(bool forward) {
  if (putOffError_) {
    SetUnreadRows(0);
    std::rethrow_exception(std::exchange(putOffError_, nullptr));
  }
  if (!putOffKey_) return;
  const int key = std::exchange(putOffKey_, 0);
  putOffAlive_.reset();
  if (!connection_ || !connection_->Connected() || !connection_->Driver().TakeBack(key)) return;
  RunPutOff(forward);
  RebuildView();
  First();
}

// The statement put off runs, and its first block is in.
void TZAbstractRODataset::RunPutOff(bool forward) {
  SetUnreadRows(0);
  try {
    if (forward && OpenForward()) {
      blockStart_ = 0;
      SetRows(std::move(forwardFirst_));
    } else {
      OpenBlocks(QStringLiteral("orv_rows_%1").arg(++cursorSerial));
      LoadBlock(0);
    }
  } catch (...) {
    CloseServerCursor();
    throw;
  }
}

// The statement as a stream whose blocks the driver's worker reads a few ahead of the reader.
// False, having run nothing, where no stream can be had: inside a transaction, or for a
// select COPY does not take (a data-modifying WITH), which staging handles. A time limit
// stays set while the stream runs (taking it off would wait for the stream's end) and goes at
// the end, or before anything else uses the connection; the worker stops waiting for the
// reader halfway through it, so that the limit counts the server's work.
bool TZAbstractRODataset::OpenForward() {
  DbConnection& db = connection_->Driver();
  const QString text = SingleStatement(sqlText_);
  if (text.isEmpty() || db.InTransactionBlock()) return false;
  const int limit = std::exchange(timeout_, 0);
  const ScopeExit back([this, limit] { timeout_ = limit; });
  const auto noLimit = [&db] {
    try {
      db.SetStatementTimeout(0);
    } catch (const Exception&) {
      // A connection that refuses it is broken: the next statement says so.
    }
  };
  QElapsedTimer started;
  started.start();
  if (limit > 0) db.SetStatementTimeout(limit * 1000);
  int stream = 0;
  DbResult r;
  try {
    r = RunAs(text, *params_,
              [this, &stream](DbConnection& c, const QByteArray& server,
                              const std::vector<DbParam>& values) {
                return values.empty() ? c.ExecuteCopied(server, fetchBlock_, stream)
                                      : c.ExecuteStreamed(server, values, fetchBlock_, stream);
              });
  } catch (const EDbError& e) {
    if (limit > 0) noLimit();
    const QString kind = e.SqlState.left(2);
    if (kind == QLatin1String("0A") || kind == QLatin1String("42")) return false;
    throw;
  }
  if (!r.rows) {
    if (stream) db.FinishStreamed(stream);
    if (limit > 0) noLimit();
    throw EDatabaseError(QStringLiteral("%1: The statement returns no rows").arg(Name()));
  }
  if (limit > 0 && stream)
    forwardLimit_ = db.PutOff(noLimit);
  else if (limit > 0)
    noLimit();
  ForgetTables(*r.rows);
  serverSession_ = db.SessionNumber();
  forward_ = true;
  forwardTicket_ = stream;
  cursorRows_ = stream ? -1 : r.rows->RowCount();
  forwardFirst_ = std::move(r.rows);
  if (stream)
    db.BoundStreamed(stream, kForwardBlocksAhead,
                     limit > 0 ? int(qMax<qint64>(1, qint64(limit) * 500 - started.elapsed())) : 0);
  return true;
}

// The stream has ended: its time limit goes, unless something else took it off first.
void TZAbstractRODataset::EndForwardLimit() {
  const int key = std::exchange(forwardLimit_, 0);
  if (!key || !connection_ || !connection_->Connected()) return;
  DbConnection& db = connection_->Driver();
  if (db.TakeBack(key)) db.SetStatementTimeout(0);
}

// The rows after the current block of the forward stream; null at the end, whose count is
// known then.
std::unique_ptr<Rowset> TZAbstractRODataset::NextForwardRows() {
  std::unique_ptr<Rowset> rows = std::move(forwardRest_);
  if (!rows && forwardTicket_) {
    try {
      if (!connection_->Driver().TakeStreamed(forwardTicket_, false, rows)) forwardTicket_ = 0;
    } catch (...) {
      forwardTicket_ = 0;
      throw;
    }
  }
  if (!forwardTicket_) EndForwardLimit();
  if (rows && rows->RowCount() > 0) {
    ForgetTables(*rows);
    return rows;
  }
  cursorRows_ = blockStart_ + (Rows() ? Rows()->RowCount() : 0);
  return nullptr;
}

// Blocks of the forward stream up to the one holding the row; the rows before the current
// block are gone.
void TZAbstractRODataset::LoadForwardBlock(int row) {
  if (row < blockStart_)
    throw EDatabaseError(
        QStringLiteral("%1: Источник данных читается один раз, от начала к концу: к записи %2 "
                       "вернуться нельзя")
            .arg(Name())
            .arg(row + 1));
  while (row >= blockStart_ + (Rows() ? Rows()->RowCount() : 0)) {
    std::unique_ptr<Rowset> rows = NextForwardRows();
    if (!rows) return;
    blockStart_ += Rows() ? Rows()->RowCount() : 0;
    SetRows(std::move(rows));
  }
}

int TZAbstractRODataset::CountBlockRows() {
  if (!forward_ || cursorRows_ >= 0) return cursorRows_;
  if (forwardTicket_) {
    try {
      connection_->Driver().TakeStreamed(forwardTicket_, true, forwardRest_);
    } catch (...) {
      forwardTicket_ = 0;
      throw;
    }
    forwardTicket_ = 0;
  }
  EndForwardLimit();
  cursorRows_ = blockStart_ + (Rows() ? Rows()->RowCount() : 0) +
                (forwardRest_ ? forwardRest_->RowCount() : 0);
  return cursorRows_;
}

// The result's rows: the first ones when it is read on demand, else all of them.
std::unique_ptr<Rowset> TZAbstractRODataset::ReadResult() {
  if (WantsOnDemand())
    if (std::unique_ptr<Rowset> rows = OpenOnDemand()) return rows;
  int stream = 0;
  DbResult r = WantsStream()
                   ? RunAs(sqlText_, *params_,
                           [this, &stream](DbConnection& c, const QByteArray& text,
                                           const std::vector<DbParam>& values) {
                             return readThroughCopy_ && values.empty()
                                        ? c.ExecuteCopied(text, kFirstStreamRows, stream)
                                        : c.ExecuteStreamed(text, values, kFirstStreamRows, stream);
                           })
                   : Run(sqlText_, *params_);
  if (stream) StartStream(stream);
  if (!r.rows)
    throw EDatabaseError(QStringLiteral("%1: The statement returns no rows").arg(Name()));
  return std::move(r.rows);
}

bool TZAbstractRODataset::WantsOnDemand() const {
  return readOnDemand_ && fetchBlock_ == 0 && IsSelect(sqlText_) && !Filtered() &&
         IndexFieldNames().trimmed().isEmpty() && MasterSource() == nullptr;
}

// BEGIN READ ONLY, the cursor and its first rows in one round trip. A result that ends within
// them is whole: the worker closes the cursor and its transaction. A longer one leaves its
// COMMIT to the worker (the server writes the rest of the result aside then) and its count
// after it. The transaction writes nothing, so a list left before the COMMIT has ended may
// give it up and lose nothing. A select that writes in its first rows is read whole; one that
// writes later, from the rows not read yet (ReadDemandRestBehind). Only a temporary table may
// be written in a read-only transaction, and only the first rows' writes are seen here: one
// written later is written in the COMMIT, kept once that has ended, and rolled back with it
// when the list is left before, as if the select had not run (no other session sees it).
// Null, leaving nothing behind, when the session is inside a transaction, the statement takes
// no cursor or the select writes in its first rows.
std::unique_ptr<Rowset> TZAbstractRODataset::OpenOnDemand() {
  DbConnection& db = connection_->Driver();
  if (db.InTransactionBlock()) return nullptr;
  QString text = sqlText_.trimmed();
  while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
  if (text.contains(QLatin1Char(';'))) return nullptr;
  const QByteArray name = "orv_rows_" + QByteArray::number(++cursorSerial);
  const QByteArray fetch =
      "FETCH FORWARD " + QByteArray::number(kFirstDemandRows) + " FROM " + name;
  DbResult first;
  QByteArray select;
  std::vector<DbParam> values;
  try {
    first = RunAs(text, *params_,
                  [&](DbConnection& c, const QByteArray& server, const std::vector<DbParam>& v) {
                    select = server;
                    values = v;
                    return c.BeginDeclareFetch(
                        "DECLARE " + name + " SCROLL CURSOR WITH HOLD FOR " + server, v, fetch);
                  });
  } catch (const EDbError& e) {
    if (SqlStateAllowsWholeRead(e.SqlState)) return nullptr;
    throw;
  }
  const int got = first.rows->RowCount();
  if (got < kFirstDemandRows) {
    db.SendAheadForget("CLOSE " + name + "; COMMIT");
    return std::move(first.rows);
  }
  demandCommit_ = db.SendAheadCommit();
  if (demandCommit_ == 0) {
    try {
      const DbResult end = db.Execute("COMMIT", {});
      if (end.commandTag != QLatin1String("COMMIT"))
        throw EDbError(
            QStringLiteral("The server rolled the transaction back instead of committing it"));
    } catch (const EDbError& e) {
      if (SelectWrites(e.SqlState)) return nullptr;
      throw;
    }
  }
  demandCursor_ = QString::fromLatin1(name);
  demandSelect_ = std::move(select);
  demandValues_ = std::move(values);
  serverSession_ = db.SessionNumber();
  demandRead_ = demandServerRow_ = got;
  demandTotal_ = -1;
  if (demandCommit_ == 0) return std::move(first.rows);
  demandCount_ = db.SendAhead("MOVE FORWARD ALL IN " + name);
  if (demandCount_ != 0) {
    demandAlive_ = std::make_shared<char>();
    const std::weak_ptr<char> alive = demandAlive_;
    const auto arrived = [this, alive] {
      if (!alive.expired()) CountArrived();
    };
    db.WhenAheadDone(demandCount_, [this, alive, arrived] {
      if (alive.expired()) return;
      // Inside another statement's wait the connection is busy: once that one has ended.
      if (!DbPutOffWhileWaiting(qint64(reinterpret_cast<quintptr>(this)), arrived)) arrived();
    });
  }
  return std::move(first.rows);
}

// The COMMIT sent ahead, then the count: the rows the MOVE passed after those read before the
// COMMIT (where the held cursor stands again). An error ends the reading on demand; a select
// that turned out to write is read behind the caller from then on (the cursor is gone).
void TZAbstractRODataset::TakeDemandCount() {
  if (demandError_) std::rethrow_exception(demandError_);
  if (ServerRowsLost()) {
    try {
      RaiseServerRowsLost();
    } catch (...) {
      demandError_ = std::current_exception();
      throw;
    }
  }
  if (demandTotal_ >= 0) return;
  DbConnection& db = connection_->Driver();
  const QByteArray name = demandCursor_.toLatin1();
  try {
    if (const int commit = std::exchange(demandCommit_, 0)) {
      DbResult end;
      try {
        if (!db.TakeAhead(commit, end))
          throw EDatabaseError(QStringLiteral("%1: The cursor is gone").arg(Name()));
      } catch (const EDbError& e) {
        if (!SelectWrites(e.SqlState)) throw;
        ReadDemandRestBehind();
        return;
      }
      if (end.commandTag != QLatin1String("COMMIT"))
        throw EDbError(
            QStringLiteral("The server rolled the transaction back instead of committing it"));
    }
    DbResult moved;
    if (const int count = std::exchange(demandCount_, 0)) {
      if (!db.TakeAhead(count, moved))
        throw EDatabaseError(QStringLiteral("%1: The cursor is gone").arg(Name()));
    } else {
      moved = db.Execute("MOVE FORWARD ALL IN " + name, {});
    }
    demandTotal_ = demandServerRow_ + int(qMax<qint64>(0, moved.rowsAffected));
    demandServerRow_ = demandTotal_;
  } catch (...) {
    demandError_ = std::current_exception();
    if (const int count = std::exchange(demandCount_, 0)) db.DropAhead(count);
    // A failed COMMIT has ended its transaction and the cursor with it.
    if (db.TransactionLevel() == 0 && db.InTransactionBlock()) {
      try {
        db.Execute("ROLLBACK", {});
      } catch (const Exception&) {}
    }
    throw;
  }
}

// The server's count is in (the worker's call-back): the links show it. An error waits for
// the next read, which raises it.
void TZAbstractRODataset::CountArrived() {
  if (!Active() || demandCursor_.isEmpty() || demandTotal_ >= 0 || demandError_) return;
  try {
    TakeDemandCount();
  } catch (const Exception&) {
    return;
  }
  if (!demandCursor_.isEmpty())
    UnreadRowsCounted(demandTotal_ - demandRead_);
  else if (!streamTicket_)  // read behind now, and whole already
    UnreadRowsCounted(streamRows_ ? streamRows_->RowCount() : 0);
}

// The reading on demand failed: the rows read stay, as the whole result, and the error is
// raised (once).
void TZAbstractRODataset::DemandFailed() {
  const std::exception_ptr error = demandError_;
  CloseDemandCursor();
  SetUnreadRows(0);
  std::rethrow_exception(error);
}

int TZAbstractRODataset::CountUnreadRows() {
  if (putOffKey_ || putOffError_) {
    ReadPutOff(false);
    return 0;
  }
  if (streamTicket_ || streamRows_ || streamError_) {
    TakeStream(true);
    if (streamError_) StreamFailed();
    return streamRows_ ? streamRows_->RowCount() : 0;
  }
  if (demandCursor_.isEmpty()) return 0;
  try {
    TakeDemandCount();
  } catch (...) {
    DemandFailed();
  }
  if (demandCursor_.isEmpty()) return CountUnreadRows();  // read behind from now on
  return demandTotal_ - demandRead_;
}

std::unique_ptr<Rowset> TZAbstractRODataset::ReadRows(int rows) {
  if (putOffKey_ || putOffError_) {
    ReadPutOff(false);
    return nullptr;
  }
  if (streamTicket_ || streamRows_ || streamError_) return ReadStreamed(rows < 0);
  if (demandCursor_.isEmpty()) return TDataSet::ReadRows(rows);
  try {
    TakeDemandCount();
  } catch (...) {
    DemandFailed();
  }
  if (demandCursor_.isEmpty()) return ReadRows(rows);  // read behind from now on
  const int left = demandTotal_ - demandRead_;
  if (left <= 0) {
    CloseDemandCursor();
    SetUnreadRows(0);
    return nullptr;
  }
  const int step = std::clamp(demandRead_, kMinDemandRows, kMaxDemandRows);
  const int n = rows < 0 ? left : std::min(left, std::max(rows, step));
  DbConnection& db = connection_->Driver();
  const QByteArray name = demandCursor_.toLatin1();
  DbResult r;
  try {
    if (demandServerRow_ != demandRead_) {
      db.Execute("MOVE ABSOLUTE " + QByteArray::number(demandRead_) + " IN " + name, {});
      demandServerRow_ = demandRead_;
    }
    r = db.Execute("FETCH FORWARD " + QByteArray::number(n) + " FROM " + name, {});
  } catch (...) {
    // The session was opened anew on the way (the statement found the cursor gone).
    if (!ServerRowsLost()) throw;
    try {
      RaiseServerRowsLost();
    } catch (...) {
      demandError_ = std::current_exception();
    }
    DemandFailed();
  }
  const int got = r.rows ? r.rows->RowCount() : 0;
  demandRead_ += got;
  demandServerRow_ = demandRead_;
  if (got == 0) demandTotal_ = demandRead_;  // the rows went (a cursor never loses any)
  SetUnreadRows(demandTotal_ - demandRead_);
  if (UnreadRows() == 0) CloseDemandCursor();
  return std::move(r.rows);
}

// Reading behind the caller pays where the records are walked as the rows come: a local
// filter, order or master link reads every row at the opening anyway, and a time limit is
// the session's until the result is in. One select alone: the rows of several statements
// would join one result.
bool TZAbstractRODataset::WantsStream() const {
  QString text = sqlText_.trimmed();
  while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
  return fetchBlock_ == 0 && timeout_ == 0 && IsSelect(text) && !text.contains(QLatin1Char(';')) &&
         !Filtered() && IndexFieldNames().trimmed().isEmpty() && MasterSource() == nullptr;
}

// The records count once the worker has read the result to its end: data links hear of it.
void TZAbstractRODataset::StartStream(int ticket) {
  streamTicket_ = ticket;
  streamAlive_ = std::make_shared<char>();
  const std::weak_ptr<char> alive = streamAlive_;
  const auto ended = [this, alive] {
    if (!alive.expired()) StreamEnded();
  };
  connection_->Driver().WhenAheadDone(ticket, [this, alive, ended] {
    if (alive.expired()) return;
    // Inside another statement's wait the connection is busy: once that one has ended.
    if (!DbPutOffWhileWaiting(qint64(reinterpret_cast<quintptr>(this)) + 1, ended)) ended();
  });
}

// The rows the worker has read so far (all: to the result's end) join streamRows_; an error
// waits in streamError_ for the next read, and ends the stream.
void TZAbstractRODataset::TakeStream(bool all) {
  if (!streamTicket_) return;
  try {
    if (!connection_->Driver().TakeStreamed(streamTicket_, all, streamRows_)) {
      streamTicket_ = 0;
      streamAlive_.reset();
    }
  } catch (...) {
    streamTicket_ = 0;
    streamAlive_.reset();
    streamError_ = std::current_exception();
  }
}

std::unique_ptr<Rowset> TZAbstractRODataset::ReadStreamed(bool all) {
  if (!streamRows_ || all) TakeStream(all);
  if (streamError_) StreamFailed();
  if (!streamTicket_) SetUnreadRows(0);
  return std::move(streamRows_);
}

void TZAbstractRODataset::StreamEnded() {
  if (!Active() || !streamTicket_ || UnreadRows() != kUncounted) return;
  TakeStream(true);
  if (streamError_) return;
  UnreadRowsCounted(streamRows_ ? streamRows_->RowCount() : 0);
}

// The rest of the result is read to its end, not cancelled: a select may call functions that
// write, and a cancel would roll their work back. Its error, if nobody has heard of it yet,
// is raised here.
void TZAbstractRODataset::CloseStream() {
  const int ticket = std::exchange(streamTicket_, 0);
  streamRows_.reset();
  const std::exception_ptr error = std::exchange(streamError_, nullptr);
  streamAlive_.reset();
  if (ticket && connection_ && connection_->Connected()) connection_->Driver().FinishStreamed(ticket);
  if (error) std::rethrow_exception(error);
}

// A walk hears of a failed stream at its next step, not only when it reaches the rows after
// those read.
void TZAbstractRODataset::CheckUnreadRows() {
  if (putOffKey_ || putOffError_) return ReadPutOff(false);
  if (!streamError_ && !(streamTicket_ && connection_->Connected() &&
                         connection_->Driver().StreamFailed(streamTicket_)))
    return;
  TakeStream(false);
  if (streamError_) StreamFailed();
}

// The stream failed: the records read stay, as the whole result, and the error is raised
// (once).
void TZAbstractRODataset::StreamFailed() {
  streamRows_.reset();
  SetUnreadRows(0);
  std::rethrow_exception(std::exchange(streamError_, nullptr));
}

// The reading on demand ends: its state is cleared, the cursor's name given back.
QString TZAbstractRODataset::ForgetDemandCursor() {
  demandAlive_.reset();
  demandError_ = nullptr;
  demandRead_ = 0;
  demandServerRow_ = demandTotal_ = -1;
  demandSelect_.clear();
  demandValues_.clear();
  return std::exchange(demandCursor_, QString());
}

// The select wrote after the first rows: its read-only transaction failed at the COMMIT, the
// first write refused, so nothing was written. The rest comes from the select run again as
// sent, read behind the caller to its end as any long select is (its writes are committed
// however the list is left), without the rows read already.
void TZAbstractRODataset::ReadDemandRestBehind() {
  DbConnection& db = connection_->Driver();
  if (const int count = std::exchange(demandCount_, 0)) db.DropAhead(count);
  const int skip = demandRead_;
  int stream = 0;
  DbResult r = RunServerText(
      demandSelect_, demandValues_,
      [this, skip, &stream](DbConnection& c, const QByteArray& text,
                            const std::vector<DbParam>& values) {
        return timeout_ == 0 ? c.ExecuteStreamed(text, values, skip + kFirstStreamRows, stream)
                             : c.Execute(text, values);
      });
  ForgetDemandCursor();
  if (r.rows && r.rows->RowCount() > skip) {
    std::vector<int> rest(size_t(r.rows->RowCount() - skip));
    std::iota(rest.begin(), rest.end(), skip);
    r.rows->Reorder(rest);
    streamRows_ = std::move(r.rows);
  }
  if (stream) StartStream(stream);
}

void TZAbstractRODataset::CloseDemandCursor() {
  const int commit = std::exchange(demandCommit_, 0), count = std::exchange(demandCount_, 0);
  const QString name = ForgetDemandCursor();
  if (name.isEmpty() || !connection_ || !connection_->Connected()) return;
  DbConnection& db = connection_->Driver();
  // Rows nobody will read are not written aside to the end: a list left at once is left
  // quickly. A COMMIT given up rolls back the cursor's own transaction, which is read-only.
  if (count) db.CancelAhead(count);
  if (commit) {
    db.CancelAhead(commit);
    if (db.TransactionLevel() == 0 && db.InTransactionBlock()) {
      try {
        db.Execute("ROLLBACK", {});
      } catch (const Exception&) {
        // A broken connection ends the transaction as well.
      }
    }
  }
  try {
    db.Execute("CLOSE " + name.toLatin1(), {});
  } catch (const Exception&) {
    // A cursor the server no longer has (its COMMIT failed or was given up) needs no closing.
  }
}

// The temporary table when the result can be staged, else the cursor over the statement
// itself; the row count comes with the table, or from a walk to the end.
void TZAbstractRODataset::OpenBlocks(const QString& name) {
  DbConnection& db = connection_->Driver();
  serverSession_ = db.SessionNumber();
  const QString table = QStringLiteral("pg_temp.") + name;
  // A statement that fails inside a transaction the driver does not guard spoils it, and the
  // cursor tried next would fail with it.
  const bool guarded = !db.InTransactionBlock() || db.TransactionLevel() > 0;
  if (stageBlocks_ && guarded && ReadsPageRanges(db) && StageResult(table)) {
    stagedTable_ = table;
    const DbResult size = db.Execute(
        QStringLiteral("SELECT pg_relation_size('%1') / current_setting('block_size')::int")
            .arg(table)
            .toUtf8(),
        {});
    stagedPages_ = size.rows && size.rows->RowCount() == 1
                       ? size.rows->Cell(0, 0).toByteArray().toInt()
                       : 0;
    blockPages_ = {{0, 0}};
    pagesPerBlock_ = 1;
    if (cursorRows_ > 0)
      pagesPerBlock_ = int(qBound<qint64>(1, qint64(stagedPages_) * fetchBlock_ / cursorRows_,
                                          kMaxBlockPages));
    return;
  }
  const QString declare = QStringLiteral("DECLARE %1 SCROLL CURSOR WITH HOLD FOR ").arg(name);
  Run(declare + sqlText_, *params_);
  cursorName_ = name;
  const DbResult all = db.Execute(QStringLiteral("MOVE FORWARD ALL IN %1").arg(name).toUtf8(), {});
  cursorRows_ = int(qMax<qint64>(0, all.rowsAffected));
  serverRow_ = -1;
}

// The result written into a temporary table, whose statement the server may run in parallel
// (it never does for a cursor's). False, leaving nothing behind, for a text of several
// statements, a result no table can hold (two columns of one name, a record column) or a
// session that may not create one (no right, a read-only server): the form, not the data, is
// at fault there, so the cursor over the statement itself may work. Other errors (bad values,
// a time-out) would come again from the cursor and are raised.
bool TZAbstractRODataset::StageResult(const QString& table) {
  const QString text = SingleStatement(sqlText_);
  if (text.isEmpty()) return false;
  try {
    const DbResult r =
        Run(QStringLiteral("CREATE TEMP TABLE ") + table + QStringLiteral(" AS ") + text, *params_);
    cursorRows_ = int(qMax<qint64>(0, r.rowsAffected));
    return true;
  } catch (const EDbError& e) {
    const QString kind = e.SqlState.left(2);
    if (kind == QLatin1String("42") || kind == QLatin1String("0A") || kind == QLatin1String("25"))
      return false;
    throw;
  }
}

// A block of the staged table: pages from the nearest known block start at or before the row,
// read forward to the block that holds it. A table written at once and read by the session
// alone gives its rows in the order they were written, page by page. Blocks read in order
// come from those read ahead: a few, so that a block the worker is slow with need not stop
// the reader at once.
void TZAbstractRODataset::LoadStagedBlock(int row) {
  DbConnection& db = connection_->Driver();
  const auto pageRange = [this](int page, int pages) {
    return QStringLiteral("SELECT * FROM %1 WHERE ctid >= '(%2,0)' AND ctid < '(%3,0)'")
        .arg(stagedTable_)
        .arg(page)
        .arg(qint64(page) + pages)
        .toUtf8();
  };
  const auto known = std::prev(blockPages_.upper_bound(row));
  int first = known->first, page = known->second, pages = 0;
  DbResult r;
  for (;;) {
    r = DbResult();
    if (!stagedAhead_.empty() && stagedAhead_.front().page != page) DropStagedAhead();
    if (!stagedAhead_.empty()) {
      const TStagedAhead next = stagedAhead_.front();
      stagedAhead_.pop_front();
      DbResult ahead;
      if (db.TakeAhead(next.ticket, ahead)) {
        r = std::move(ahead);
        pages = next.pages;
      }
    }
    if (!r.rows) {
      pages = pagesPerBlock_;
      r = db.ExecuteBlock(pageRange(page, pages));
      if (!r.rows) throw EDatabaseError(QStringLiteral("%1: The table gives no rows").arg(Name()));
    }
    const int got = r.rows->RowCount();
    if (got > 0)
      pagesPerBlock_ = int(qBound<qint64>(1, qint64(pages) * fetchBlock_ / got, kMaxBlockPages));
    blockPages_[first + got] = page + pages;
    if (row < first + got || page + pages >= stagedPages_) break;
    first += got;
    page += pages;
  }
  blockStart_ = first;
  const int end = first + r.rows->RowCount();
  ForgetTables(*r.rows);
  SetRows(std::move(r.rows));
  if (end >= cursorRows_) return;
  int next =
      stagedAhead_.empty() ? page + pages : stagedAhead_.back().page + stagedAhead_.back().pages;
  while (stagedAhead_.size() < kStagedBlocksAhead && next < stagedPages_) {
    const int ticket = db.SendAhead(pageRange(next, pagesPerBlock_));
    if (ticket == 0) break;
    stagedAhead_.push_back({ticket, next, pagesPerBlock_});
    next += pagesPerBlock_;
  }
}

void TZAbstractRODataset::DropStagedAhead() {
  DbConnection& db = connection_->Driver();
  for (const TStagedAhead& a : std::exchange(stagedAhead_, {})) db.DropAhead(a.ticket);
}

// A block read in order comes from the FETCH sent ahead while the block before it was read,
// and needs no MOVE: the server is already there.
void TZAbstractRODataset::LoadBlock(int start) {
  if (ServerRowsLost()) RaiseServerRowsLost();
  try {
    ReadBlock(start);
  } catch (...) {
    if (ServerRowsLost()) RaiseServerRowsLost();
    throw;
  }
}

void TZAbstractRODataset::ReadBlock(int start) {
  if (!stagedTable_.isEmpty()) return LoadStagedBlock(start);
  DbConnection& db = connection_->Driver();
  const QByteArray name = cursorName_.toLatin1();
  const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(fetchBlock_) + " FROM " + name;
  DbResult r;
  if (const int ticket = std::exchange(aheadTicket_, 0)) {
    const bool taken = db.TakeAhead(ticket, r);
    const int got = taken && r.rows ? r.rows->RowCount() : 0;
    serverRow_ = taken && got == fetchBlock_ ? aheadRow_ + got : -1;
    if (aheadRow_ != start) r = DbResult();
  }
  if (!r.rows) {
    const bool there = serverRow_ == start;
    serverRow_ = -1;
    if (!there) db.Execute("MOVE ABSOLUTE " + QByteArray::number(start) + " IN " + name, {});
    r = db.Execute(fetch, {});
    if (!r.rows) throw EDatabaseError(QStringLiteral("%1: The cursor gives no rows").arg(Name()));
    if (r.rows->RowCount() == fetchBlock_) serverRow_ = start + fetchBlock_;
  }
  blockStart_ = start;
  const int end = start + r.rows->RowCount();
  SetRows(std::move(r.rows));
  if (serverRow_ == end && end < cursorRows_) {
    aheadTicket_ = db.SendAhead(fetch);
    if (aheadTicket_) {
      aheadRow_ = end;
      serverRow_ = -1;  // known again once the block is taken
    }
  }
}

// The server ended the session that kept the cursor or the staged table, and the connection
// opened a new one: the rows not read yet are not there, and the list must be read anew.
bool TZAbstractRODataset::ServerRowsLost() const {
  return connection_ != nullptr && connection_->Connected() &&
         connection_->Driver().SessionNumber() != serverSession_;
}

void TZAbstractRODataset::RaiseServerRowsLost() const {
  throw EDatabaseError(QStringLiteral(
      "Соединение с сервером БД было восстановлено, список прочитан не полностью: обновите его"));
}

bool TZAbstractRODataset::FetchNextBlock() {
  CheckActive();
  const int next = blockStart_ + (Rows() ? Rows()->RowCount() : 0);
  if (!ReadsBlocks() || (cursorRows_ >= 0 && next >= cursorRows_)) return false;
  if (forward_) {
    std::unique_ptr<Rowset> rows = NextForwardRows();
    if (!rows) return false;
    blockStart_ = next;
    SetRows(std::move(rows));
    RebuildView();
    First();
    return true;
  }
  LoadBlock(next);
  RebuildView();
  First();
  return true;
}

void TZAbstractRODataset::SeekRow(int row) {
  CheckActive();
  const int count = Rows() ? Rows()->RowCount() : 0;
  if (forward_ && (row < blockStart_ || row >= blockStart_ + count) && row >= 0) {
    LoadForwardBlock(row);
    RebuildView();
  } else if (ReadsBlocks() && (row < blockStart_ || row >= blockStart_ + count) && row >= 0 &&
             row < cursorRows_) {
    LoadBlock(row);  // a block of the staged table may start before the row
    RebuildView();
  }
  if (row - blockStart_ == 0)
    First();
  else
    SetRecNo(row - blockStart_ + 1);
}

void TZAbstractRODataset::CloseServerCursor() {
  // A statement put off runs all the same (what it writes is written), though nobody reads it.
  std::exception_ptr failed = std::exchange(putOffError_, nullptr);
  if (const int key = std::exchange(putOffKey_, 0)) {
    putOffAlive_.reset();
    try {
      if (connection_ && connection_->Connected() && connection_->Driver().TakeBack(key))
        RunPutOff(true);
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  CloseStream();
  CloseDemandCursor();
  const QString name = std::exchange(cursorName_, QString());
  const QString table = std::exchange(stagedTable_, QString());
  const int ahead = std::exchange(aheadTicket_, 0);
  const std::deque<TStagedAhead> stagedAhead = std::exchange(stagedAhead_, {});
  const int forward = std::exchange(forwardTicket_, 0);
  forward_ = false;
  forwardFirst_.reset();
  forwardRest_.reset();
  cursorRows_ = blockStart_ = 0;
  serverRow_ = aheadRow_ = -1;
  stagedPages_ = 0;
  blockPages_.clear();
  if (!connection_ || !connection_->Connected()) {
    forwardLimit_ = 0;
    if (failed) std::rethrow_exception(failed);
    return;
  }
  DbConnection& db = connection_->Driver();
  // The rest of a stream is read to its end, keeping nothing: a cancel would undo its writes.
  if (forward) {
    try {
      db.FinishStreamed(forward);
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  try {
    EndForwardLimit();
  } catch (...) {
    if (!failed) failed = std::current_exception();
  }
  if (ahead) db.DropAhead(ahead);
  for (const TStagedAhead& a : stagedAhead) db.DropAhead(a.ticket);
  // A cursor or table the server no longer has (a rolled back transaction) needs no closing.
  const auto quietly = [&db](const QString& statement) {
    try {
      db.Execute(statement.toUtf8(), {});
    } catch (const Exception&) {
    }
  };
  if (!name.isEmpty()) quietly(QStringLiteral("CLOSE %1").arg(name));
  if (!table.isEmpty()) quietly(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
  if (failed) std::rethrow_exception(failed);
}

void TZAbstractRODataset::InternalClose() { CloseServerCursor(); }

// The current record stays by its number (a result read on demand is read that far again).
void TZAbstractRODataset::InternalRefresh() {
  const int pos = CursorPos();
  CloseServerCursor();  // a result read in blocks is read whole again
  columnsOnly_ = false;
  SetParamsFromMaster();
  std::unique_ptr<Rowset> rows = ReadResult();
  const bool sameColumns = Rows() && Rows()->ColumnCount() == rows->ColumnCount();
  SetRows(std::move(rows));
  if (ReadsOnDemand() || streamTicket_) SetUnreadRows(kUncounted);
  if (!sameColumns) {
    BindFields(false);
    OpenFields();
  }
  ReadTo(pos);
  RebuildView();
}

void TZAbstractRODataset::ExecSQL() {
  SetParamsFromMaster();
  rowsAffected_ = Run(sqlText_, *params_).rowsAffected;
}

void TZAbstractRODataset::RefreshCurrentRow() {
  CheckActive();
  // Called from InternalPost to read the written record back: the edit is not posted again.
  const bool posting = InEditOrInsert(State());
  if (!posting) CheckBrowseMode();
  if (!IsEmpty() && RefreshRowByKey()) return;
  if (!posting) return Refresh();
  UpdateCursorPos();
  InternalRefresh();
  Resync();
}

// ---- TZAbstractDataset

void TZAbstractDataset::SetUpdateObject(TZUpdateSQL* updateObject) {
  if (updateObject == updateObject_) return;
  if (updateObject_ && updateObject_->DataSet() == this) updateObject_->SetDataSet(nullptr);
  updateObject_ = updateObject;
  if (updateObject_) {
    updateObject_->FreeNotification(this);
    if (updateObject_->DataSet() != this) updateObject_->SetDataSet(this);
  }
}

void TZAbstractDataset::Notification(TComponent* component, TOperation operation) {
  TZAbstractRODataset::Notification(component, operation);
  if (operation == opRemove && component == updateObject_) updateObject_ = nullptr;
}

bool TZAbstractDataset::GetCanModify() const {
  return TZAbstractRODataset::GetCanModify() || updateObject_ != nullptr;
}

bool TZAbstractDataset::CanWriteBack() const {
  return updateObject_ != nullptr || !Active() || Rows() == nullptr || ResultTable() != 0;
}

void TZAbstractDataset::InternalPost() {
  WriteRecord(State() == dsInsert ? ukInsert : ukModify);
  TZAbstractRODataset::InternalPost();
}

void TZAbstractDataset::InternalDelete() {
  WriteRecord(ukDelete);
  TZAbstractRODataset::InternalDelete();
}

// ---- TZStoredProc

void TZStoredProc::SetStoredProcName(const QString& name) {
  if (name == procName_) return;
  procName_ = name;
  BuildCall();
}

void TZStoredProc::Loaded() {
  if (!procName_.isEmpty()) BuildCall();
  TZAbstractDataset::Loaded();
}

// The call lists the parameters already defined; without any, the function's own argument
// names are asked of the server when the call is made.
void TZStoredProc::BuildCall() {
  QStringList args;
  for (int i = 0; i < Params().Count(); ++i)
    if (Params().Items(i)->ParamType() != ptOutput && Params().Items(i)->ParamType() != ptResult)
      args << QLatin1Char(':') + Params().Items(i)->Name();
  SetSQLText(
      procName_.isEmpty()
          ? QString()
          : QStringLiteral("select * from %1(%2)").arg(procName_, args.join(QStringLiteral(", "))));
}

void TZStoredProc::InternalOpen() {
  if (Params().Count() == 0 && Connection() && !procName_.isEmpty()) {
    TParams lookup;
    lookup.CreateParam(ftString, QStringLiteral("NAME"), ptInput)->SetValue(Variant(procName_));
    DbResult r =
        Run(QStringLiteral(
                "select a.n from pg_proc p, unnest(coalesce(p.proargnames, '{}'::text[])) "
                "with ordinality a(n, i) where p.oid = :NAME::regproc "
                "and (p.proargmodes is null or p.proargmodes[a.i] in ('i', 'b')) order by a.i"),
            lookup);
    for (int i = 0; r.rows && i < r.rows->RowCount(); ++i)
      Params().CreateParam(ftUnknown, QString::fromUtf8(r.rows->Cell(i, 0)), ptInput);
  }
  if (!procName_.isEmpty()) BuildCall();
  TZAbstractDataset::InternalOpen();
}

void TZStoredProc::ExecSQL() {
  if (!procName_.isEmpty()) BuildCall();
  TZAbstractDataset::ExecSQL();
}
