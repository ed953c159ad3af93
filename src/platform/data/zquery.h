#pragma once
// The query datasets: a statement with ":NAME" parameters run on a TZConnection, its
// result kept in the dataset's rowset. TZQuery writes changes through an update object
// (TZUpdateSQL) or, for a select over one table, through statements of its own.
#include "platform/data/dataset.h"
#include "platform/data/params.h"

#include <QtCore/QHash>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <vector>

class TZConnection;
class TZUpdateSQL;
class TQueryMasterLink;
class TSQLStrings;
class TStrings;
class DbConnection;
struct DbParam;
struct DbResult;

// The one table a result reads: its qualified name, quoted column names by number, and the
// primary key's column numbers in key order.
struct ZTableInfo {
  unsigned oid = 0;
  QString name;
  QHash<int, QString> columns;
  QList<int> key;
};

class TZAbstractRODataset : public TDataSet {
  ORV_CLASS(TZAbstractRODataset, TDataSet)
  explicit TZAbstractRODataset(TComponent* owner);
  ~TZAbstractRODataset() override;
  void BeforeDestruction() override;

  TZConnection* Connection() const { return connection_; }
  void SetConnection(TZConnection* connection);

  // The statement as lines. Changing it parses the parameters again (with ParamCheck),
  // keeping type and value of the names that remain, and closes an open dataset.
  TStrings* SQL() const;
  void SetSQL(TStrings* lines);
  QString SQLText() const { return sqlText_; }
  void SetSQLText(const QString& text);
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool on);
  TParams& Params() { return *params_; }
  const TParams& Params() const { return *params_; }
  void SetParams(TParams* params);
  TParam* ParamByName(const QString& name) const { return params_->ParamByName(name); }
  // Values of parameters, one Variant or an array for "A;B".
  Variant ParamValues(const QString& names) const { return params_->ParamValues(names); }

  // The master whose fields fill parameters of the same name; the detail reopens when the
  // master moves.
  TDataSource* GetDataSource() const override;
  TDataSource* DataSource() const { return GetDataSource(); }
  void SetDataSource(TDataSource* source);
  // Fills the parameters from the master's fields again and reopens.
  void RefreshParams();

  // Opens with the result's columns and no rows: a single select runs under LIMIT 0, so the
  // server reads nothing; any other statement opens as usual.
  void OpenColumnsOnly();
  // The dataset is open with its columns only (OpenColumnsOnly).
  bool HoldsColumnsOnly() const { return Active() && columnsOnly_; }

  // Runs the statement without keeping a result.
  virtual void ExecSQL();
  qint64 RowsAffected() const { return rowsAffected_; }
  // Accepted: statements are prepared by the server on each run.
  virtual void Prepare() { prepared_ = true; }
  void Unprepare() { prepared_ = false; }
  bool Prepared() const { return prepared_; }
  // Seconds a statement may run; 0 = no limit.
  int Timeout() const { return timeout_; }
  void SetTimeout(int seconds) { timeout_ = seconds < 0 ? 0 : seconds; }
  // Reads the current record again: that record alone where a key finds it (the update
  // object's refresh statement or key, else the table's primary key), else the whole result,
  // keeping the position.
  void RefreshCurrentRow();
  QStringList PropertiesList;  // accepted "name=value" options

  // Block reading, for long results read once from start to end: the dataset holds one block
  // of rows at a time. 0, the default, keeps the whole result. Set before opening; statements
  // that are no select read whole. The server never plans a cursor's query in parallel, so a
  // select is first written into a temporary table of the session (a statement the server may
  // run in parallel) and the blocks are read from ranges of its pages; a result no table can
  // hold (columns of one name, record values) is read through a scroll cursor WITH HOLD (it
  // outlives the transaction) over the statement itself. Blocks hold about this many rows.
  void SetFetchBlock(int rows) { fetchBlock_ = rows < 0 ? 0 : rows; }
  int FetchBlock() const { return fetchBlock_; }
  // Block reading through a temporary table (the default), or through a cursor over the
  // statement alone: for a result opened again and again, where a table per opening costs more
  // than its sort gains.
  void SetStageBlocks(bool on) { stageBlocks_ = on; }
  // Block reading put off until the rows are wanted: the opening describes the result's
  // columns and runs nothing. The statement runs at ReadPutOff, or staged as soon as the rows,
  // the count or the connection are wanted otherwise (anything else sent on the connection, or
  // on any other connection of the thread, waits for it, so it still runs before every later
  // statement and reads no change made after the opening), or as the dataset closes.
  // One opening: set before it, with SetFetchBlock. Inside a transaction, with a time limit
  // or for a text of several statements the opening runs the statement as usual.
  void SetPutOffBlocks(bool on) { putOffBlocks_ = on; }
  // The statement was put off and has not run yet.
  bool BlocksPutOff() const { return putOffKey_ != 0; }
  // Runs the statement put off: with `forward` as a stream read once from start to end, where
  // the session allows (outside a transaction, one select), else staged. A failure of the
  // statement when it ran on its own is raised here (once).
  void ReadPutOff(bool forward);
  // The dataset reads block by block now.
  bool ReadsBlocks() const {
    return !cursorName_.isEmpty() || !stagedTable_.isEmpty() || forward_;
  }
  // The blocks come from a stream read once from start to end: the rows before the current
  // block are gone, and the count is known at the end (CursorRowCount is -1 until then).
  bool ReadsForward() const { return forward_; }
  // Block reading: rows of the whole result (-1: not known yet), and the 0-based number of the
  // block's first row.
  int CursorRowCount() const { return cursorRows_; }
  // The rows of the whole result; a stream not at its end reads the rest behind into memory
  // for it.
  int CountBlockRows();
  int BlockStart() const { return blockStart_; }
  // Loads the block after the current one and stands on its first row; false, changing
  // nothing, when the current block is the last.
  bool FetchNextBlock();
  // Stands on the row with the 0-based number, loading its block when needed.
  void SeekRow(int row);

  // Reading on demand, for the lists a user browses: a select's first rows come at once
  // through a scroll cursor WITH HOLD, in a transaction of its own that is committed by the
  // worker while the caller goes on (the server then sets the other rows aside and counts
  // them); the records after them are read as they are reached, and the record count comes
  // when the server has it. Memory grows with the records reached, not with the result.
  // Off by default; set before opening. Inside the caller's transaction (whose end the cursor
  // must not decide), with a local filter, order or master link (which need every row), with
  // block reading, and for a statement no cursor takes (several statements, a data-modifying
  // WITH, FOR UPDATE) the result is read whole as usual. The cursor's transaction is
  // read-only, so a list left early gives it up at no loss; a select that writes (the server
  // refuses its first write) is read behind the caller instead, from the rows not read yet.
  void SetReadOnDemand(bool on) { readOnDemand_ = on; }
  bool ReadOnDemand() const { return readOnDemand_; }
  // Some rows of the open result are still on the server.
  bool ReadsOnDemand() const { return !demandCursor_.isEmpty(); }

  // A select without parameters read behind the caller comes in COPY's text form: the same
  // rows with less work for each (DbConnection::ExecuteCopied). Off by default; set before
  // opening.
  void SetReadThroughCopy(bool on) { readThroughCopy_ = on; }
  bool ReadThroughCopy() const { return readThroughCopy_; }

  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 protected:
  friend class TZConnection;
  friend class TQueryMasterLink;
  friend class TZUpdateSQL;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalRefresh() override;
  std::unique_ptr<Rowset> ReadRows(int rows) override;
  int CountUnreadRows() override;
  void CheckUnreadRows() override;
  // Runs a statement with ":NAME" parameters taken from params (missing names raise).
  DbResult Run(const QString& sql, const TParams& params);
  // Run with another way to send the statement (its server text and values).
  using TRunStatement =
      std::function<DbResult(DbConnection&, const QByteArray&, const std::vector<DbParam>&)>;
  DbResult RunAs(const QString& sql, const TParams& params, const TRunStatement& run);
  // Sends a statement already in the server's form, under the dataset's time limit.
  DbResult RunServerText(const QByteArray& text, const std::vector<DbParam>& values,
                         const TRunStatement& run);
  // Copies master field values into parameters of the same name.
  void SetParamsFromMaster();
  // The text of a parameter for the server, or bytes for a blob.
  static DbParam ToDbParam(const TParam& param);
  // Makes the parameter list follow the statement's ":NAME"s (with ParamCheck); a stored
  // procedure's list is its own and the statement follows it instead.
  virtual void SyncParamsWithSQL();
  // Reads the current record alone; false when no key finds exactly that one record.
  virtual bool RefreshRowByKey();
  bool RefreshRowBy(const QString& sql, const TParams& params);
  bool RefreshRowWhere(const QStringList& keyFields);
  QStringList PrimaryKeyFields();
  // Catalog facts of a table, kept until the dataset opens again.
  const ZTableInfo& TableInfo(unsigned oid);

 private:
  void SQLChanged();
  void OpenBlocks(const QString& name);
  bool StageResult(const QString& table);
  void LoadBlock(int start);
  void ReadBlock(int start);
  void LoadStagedBlock(int row);
  void DropStagedAhead();
  bool PutOffStatement();
  void RunPutOff(bool forward);
  bool OpenForward();
  std::unique_ptr<Rowset> NextForwardRows();
  void EndForwardLimit();
  void LoadForwardBlock(int row);
  void CloseServerCursor();
  std::unique_ptr<Rowset> ReadResult();
  bool WantsOnDemand() const;
  std::unique_ptr<Rowset> OpenOnDemand();
  void TakeDemandCount();
  void CountArrived();
  [[noreturn]] void DemandFailed();
  void CloseDemandCursor();
  QString ForgetDemandCursor();
  void ReadDemandRestBehind();
  bool ServerRowsLost() const;
  bool WantsStream() const;
  void StartStream(int ticket);
  void TakeStream(bool all);
  std::unique_ptr<Rowset> ReadStreamed(bool all);
  void StreamEnded();
  [[noreturn]] void StreamFailed();
  void CloseStream();
  [[noreturn]] void RaiseServerRowsLost() const;

  TZConnection* connection_ = nullptr;
  int fetchBlock_ = 0;
  bool stageBlocks_ = true;
  bool columnsOnlyWanted_ = false, columnsOnly_ = false;
  QString cursorName_;
  // A staged result: the table, its pages, the pages a block reads, and the first page of
  // every block start found so far, by the block's first row.
  QString stagedTable_;
  int stagedPages_ = 0, pagesPerBlock_ = 1;
  std::map<int, int> blockPages_;
  int cursorRows_ = 0, blockStart_ = 0;
  // The connection's session the cursor or staged table (of either reading) was made in.
  int serverSession_ = 0;
  // The row the cursor's next FETCH reads (-1: not known), and the cursor's block read ahead:
  // its ticket (0: none) and first row.
  int serverRow_ = -1;
  int aheadTicket_ = 0, aheadRow_ = -1;
  // Blocks of the staged table read ahead, in order: ticket, first page, pages.
  struct TStagedAhead {
    int ticket = 0, page = 0, pages = 0;
  };
  std::deque<TStagedAhead> stagedAhead_;
  // Put off (SetPutOffBlocks): wanted for the next opening, the driver's key while the
  // statement waits, the failure of its run on its own, and the flag its call checks.
  bool putOffBlocks_ = false;
  int putOffKey_ = 0;
  std::exception_ptr putOffError_;
  std::shared_ptr<char> putOffAlive_;
  // A forward stream of blocks: the driver's ticket (0 once ended), the first rows, and the
  // rest read behind when the count was asked.
  bool forward_ = false;
  int forwardTicket_ = 0;
  int forwardLimit_ = 0;  // the taking off of the stream's time limit, put off (its key)
  std::unique_ptr<Rowset> forwardFirst_, forwardRest_;
  // Reading on demand: the cursor the rows not read yet wait in (empty when none), the rows
  // read from it, the row the server's cursor stands before (-1: not known), the rows in all
  // (-1: not counted yet), the COMMIT and the count sent ahead (0: taken), the error that
  // ended the reading (raised at the next read), the flag the count's call-back checks, and
  // the select as sent (run again should it write).
  bool readOnDemand_ = false;
  bool readThroughCopy_ = false;
  QString demandCursor_;
  QByteArray demandSelect_;
  std::vector<DbParam> demandValues_;
  int demandRead_ = 0, demandServerRow_ = -1, demandTotal_ = -1;
  int demandCommit_ = 0, demandCount_ = 0;
  std::exception_ptr demandError_;
  std::shared_ptr<char> demandAlive_;
  // A long result read behind the caller by the driver's worker (any other use of the
  // connection waits for its end; closing reads it to its end, never cancels it): its ticket
  // (0: none or ended), the rows taken from the driver and not yet given to the records, the
  // error that ended it (raised at the next step, read or close), and the flag the end's
  // call-back checks.
  int streamTicket_ = 0;
  std::unique_ptr<Rowset> streamRows_;
  std::exception_ptr streamError_;
  std::shared_ptr<char> streamAlive_;
  std::unique_ptr<TSQLStrings> sql_;
  QString sqlText_;
  bool paramCheck_ = true;
  std::unique_ptr<TParams> params_;
  std::unique_ptr<TQueryMasterLink> masterLink_;
  // The master as the parameters were last taken from it: a change it reports later that
  // leaves it as it was (a notice of what happened before this open) reopens nothing.
  struct TMasterSeen {
    const TDataSet* master = nullptr;
    int generation = 0;
    quint64 stamp = 0;
    int recNo = 0;
    bool operator==(const TMasterSeen&) const = default;
  };
  TMasterSeen MasterNow() const;
  TMasterSeen masterSeen_;
  qint64 rowsAffected_ = -1;
  bool prepared_ = false;
  int timeout_ = 0;
  std::unique_ptr<ZTableInfo> tableInfo_;
};

class TZReadOnlyQuery : public TZAbstractRODataset {
  ORV_CLASS(TZReadOnlyQuery, TZAbstractRODataset)
  explicit TZReadOnlyQuery(TComponent* owner) : TZAbstractRODataset(owner) { SetReadOnly(true); }
};

class TZAbstractDataset : public TZAbstractRODataset {
  ORV_CLASS(TZAbstractDataset, TZAbstractRODataset)
  explicit TZAbstractDataset(TComponent* owner) : TZAbstractRODataset(owner) {}

  TZUpdateSQL* UpdateObject() const { return updateObject_; }
  void SetUpdateObject(TZUpdateSQL* updateObject);
  // Changes are written when posted; these exist for callers of cached updates.
  bool CachedUpdates = false;
  void ApplyUpdates() {}
  void CommitUpdates() {}
  void CancelUpdates() {}
  bool UpdatesPending() const { return false; }

  void Notification(TComponent* component, TOperation operation) override;
  // Whether a post could reach the server: through the update object, or into the one table
  // the open result comes from. Edits of other results stay in memory until they fail.
  virtual bool CanWriteBack() const;

 protected:
  void InternalPost() override;
  void InternalDelete() override;
  bool GetCanModify() const override;
  // Writes the current record to the server: through the update object when there is one,
  // else through statements on the one table the result comes from.
  virtual void WriteRecord(TUpdateKind kind);
  // The one table the open result comes from (0 for none or several): what a dataset
  // without an update object can write to.
  unsigned ResultTable() const;
  bool RefreshRowByKey() override;

 private:
  TZUpdateSQL* updateObject_ = nullptr;
};

class TZQuery : public TZAbstractDataset {
  ORV_CLASS(TZQuery, TZAbstractDataset)
  explicit TZQuery(TComponent* owner) : TZAbstractDataset(owner) {}
};

// A server function called as "select * from NAME(:P1, :P2, ...)" with its parameters.
class TZStoredProc : public TZAbstractDataset {
  ORV_CLASS(TZStoredProc, TZAbstractDataset)
  explicit TZStoredProc(TComponent* owner) : TZAbstractDataset(owner) {}
  const QString& StoredProcName() const { return procName_; }
  void SetStoredProcName(const QString& name);
  void ExecProc() { ExecSQL(); }
  void Loaded() override;

 protected:
  void InternalOpen() override;
  void ExecSQL() override;
  void SyncParamsWithSQL() override {}

 private:
  void BuildCall();
  QString procName_;
};
