#pragma once
// The driver interface under the dataset model: one live connection to a server, statements
// with parameters, results as rowsets, nested transactions. PostgreSQL is the one driver.
#include "platform/data/rowset.h"
#include "platform/rtl/exceptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

// What the server tells of a failure beyond its text, which is in the server's language: its
// SQLSTATE and the constraint and table it names.
struct DbDiag {
  QString sqlState;
  QString constraint;
  QString table;
};

// A database error with the server's text and what does not change with the language of the
// server's or libpq's texts: the SQLSTATE, the object named, and how the failure came about.
class EDbError : public EDatabaseError {
 public:
  enum TFault {
    fStatement,   // the server refused a statement or a login (SqlState says why)
    fNoPassword,  // the server asks for a password and none was given
    fNoServer,    // no server answers at the address (nothing listens, no route, time-out)
    fLinkLost,    // the session's connection broke
  };
  explicit EDbError(QString message = QString(), QString sqlState = QString())
      : EDatabaseError(std::move(message)), SqlState(std::move(sqlState)) {}
  EDbError(QString message, const DbDiag& diag, TFault fault = fStatement)
      : EDatabaseError(std::move(message)),
        SqlState(diag.sqlState),
        Constraint(diag.constraint),
        Table(diag.table),
        Fault(fault) {}
  QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EDbError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  QString SqlState;
  QString Constraint;
  QString Table;
  QString User;  // the user a refused login was for
  TFault Fault = fStatement;
};

// A statement parameter as the server receives it: text (UTF-8) whose type the server infers,
// or raw bytes sent as bytea.
struct DbParam {
  QByteArray data;
  bool null = true;
  bool binary = false;

  static DbParam Null() { return {}; }
  static DbParam Text(QByteArray utf8) { return {std::move(utf8), false, false}; }
  static DbParam Bytes(QByteArray bytes) { return {std::move(bytes), false, true}; }
};

struct DbConnectParams {
  QString host;  // a folder starting with "/" is the server's Unix socket folder
  int port = 0;  // 0: the driver's default
  QString database;
  QString user;
  QString password;
  QStringList properties;  // extra "name=value" lines; the driver takes those it knows
};

struct DbResult {
  std::unique_ptr<Rowset> rows;  // null when the statement returns no rows
  qint64 rowsAffected = -1;
  QString commandTag;
};

class DbConnection {
 public:
  virtual ~DbConnection() = default;

  virtual void Open(const DbConnectParams& params) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The sessions the connection has had: one more at each opening, and when a session the
  // server ended is opened anew. What the server kept for a session (a cursor WITH HOLD, a
  // temporary table) is gone once the number changes.
  virtual int SessionNumber() const = 0;

  // Runs one statement. With parameters, sql holds $1..$n placeholders; without, it may hold
  // several statements separated by ";". A failure raises EDbError; inside a transaction the
  // failed statement alone is undone, so the transaction stays usable.
  virtual DbResult Execute(const QByteArray& sql, const std::vector<DbParam>& params) = 0;
  // Execute for a statement whose result is one block of a longer one: the rows come in one
  // piece, not row by row (the worker of SendAhead reads them so too).
  virtual DbResult ExecuteBlock(const QByteArray& sql) = 0;

  // Level 0 is auto-commit. StartTransaction raises the level (BEGIN, then savepoints);
  // Commit and Rollback lower it by one even when they fail.
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual int TransactionLevel() const = 0;
  // The session is inside a transaction block: one of these levels, or a BEGIN the caller
  // sent as a statement.
  virtual bool InTransactionBlock() const = 0;

  // Reading ahead: SendAhead starts a statement that reads rows (a cursor's FETCH) on a
  // worker and returns at once, so the server and the worker read while the caller goes on.
  // It returns a ticket, or 0 when it reads nothing ahead: inside a transaction, where a
  // failing statement would spoil the caller's work. Statements sent ahead run one after
  // another in the order sent; every other call waits for all of them first. TakeAhead waits
  // for its ticket's statement alone and gives its result (false when it is gone: dropped,
  // or the connection closed) or raises its error; a result not taken waits for its ticket.
  virtual int SendAhead(const QByteArray& sql) = 0;
  virtual bool TakeAhead(int ticket, DbResult& out) = 0;
  virtual void DropAhead(int ticket) = 0;
  // SendAhead for the COMMIT of a transaction block that the caller began at level 0 with a
  // plain BEGIN statement (a cursor WITH HOLD's: the server then sets the rows not read yet
  // aside while the caller goes on). 0, sending nothing, when the session is not in such a
  // block or no worker can run it. The taker checks the command tag (COMMIT).
  virtual int SendAheadCommit() = 0;
  // Opens a cursor's own read-only transaction in one round trip: BEGIN READ ONLY, the
  // DECLARE (with $1..$n for params), then the FETCH, whose rows it gives. The session is then
  // inside that transaction at level 0 for the caller to end (CLOSE and COMMIT, or
  // SendAheadCommit); having written nothing, it may also be given up. Refused in a
  // transaction block; a failure raises EDbError and leaves the session idle, rolled back.
  // A select that writes fails with SQLSTATE 25006 (a write the server refuses, or one to a
  // temporary table in the rows fetched).
  virtual DbResult BeginDeclareFetch(const QByteArray& declare, const std::vector<DbParam>& params,
                                     const QByteArray& fetch) = 0;
  // SendAhead for statements whose result nobody takes (the CLOSE and COMMIT of a cursor read
  // to its end): its result and its error, if any, go.
  virtual void SendAheadForget(const QByteArray& sql) = 0;
  // Gives up the ticket's statement: unsent, it is not sent; running, the server is asked to
  // cancel it (libpq's cancel request; a stream is read to its end instead). Returns once the
  // worker is done with it; its result is gone, and the caller looks at the session's state
  // (a COMMIT given up leaves its transaction open or, cancelled, rolled back).
  virtual void CancelAhead(int ticket) = 0;
  // Execute for a result read behind the caller: the first rows (at least firstRows, or all
  // of a shorter result) come back at once and the worker reads the rest while the caller
  // goes on; `stream` then holds its ticket, else 0. Only at level 0 outside a transaction
  // block (elsewhere it is Execute, whose result comes whole). Every other use of the
  // connection waits until the worker has read the result to its end. A stream is never
  // cancelled: its statement runs to its end, so that what its functions write is committed.
  virtual DbResult ExecuteStreamed(const QByteArray& sql, const std::vector<DbParam>& params,
                                   int firstRows, int& stream) = 0;
  // ExecuteStreamed for one select without parameters whose rows come in COPY's text form:
  // the same columns (the select under LIMIT 0, sent with it) and the same cells, without a
  // result object made for every row. Several statements run as ExecuteStreamed.
  virtual DbResult ExecuteCopied(const QByteArray& select, int firstRows, int& stream) = 0;
  // Sends ExecuteCopied's statement ahead and returns at once: the server works on it while
  // the caller goes on, and the next ExecuteCopied of the same text takes its rows. Any other
  // statement gives it up first (its rows are read to their end and thrown away). Nothing is
  // sent inside a transaction or without a worker.
  virtual void SendCopiedAhead(const QByteArray& select) = 0;
  // The rows of the stream read since the last call, appended to `rows` (made when null):
  // all that are left with `all`, else at least one block, waiting for it. False once the
  // result has ended (the ticket is gone then). Raises the statement's error, once.
  virtual bool TakeStreamed(int stream, bool all, std::unique_ptr<Rowset>& rows) = 0;
  // Gives up the stream's rows not taken yet: waits while the worker reads the result to its
  // end, keeping nothing, then raises the statement's error if it failed and nobody took it.
  virtual void FinishStreamed(int stream) = 0;
  // The stream's statement has failed and its error waits to be raised; cheap enough to ask
  // at every record.
  virtual bool StreamFailed(int stream) const = 0;
  // Bounds how far the worker reads a stream ahead: once `blocks` blocks wait untaken it waits
  // for the caller (and the server for it), so a long result read once costs no more memory
  // than a short one. Any other use of the connection lifts the bound, and so do `milliseconds`
  // passing (0: never), so that a statement's time limit counts the server's work and not the
  // caller's: the rest is then read behind into memory, as any stream's is.
  virtual void BoundStreamed(int stream, int blocks, int milliseconds = 0) = 0;

  // The columns a statement's result would have, as a rowset without rows: the server parses
  // and plans the statement and runs nothing. One statement; a failure raises EDbError.
  virtual DbResult Describe(const QByteArray& sql, const std::vector<DbParam>& params) = 0;
  // Puts a statement of the caller's off: `run` is called before anything else is sent on the
  // connection (a statement, a transaction's begin or end), so what was put off still runs
  // first, in its order. One at a time: putting off another runs the waiting one first. With
  // `anyConnection`, before anything is sent on any connection of the calling thread as well:
  // a select put off then reads what it would have read at once, whatever another connection
  // changes meanwhile. `run` must not throw. Returns its key.
  virtual int PutOff(std::function<void()> run, bool anyConnection = false) = 0;
  // Takes back what was put off under the key: true when it had not run yet.
  virtual bool TakeBack(int key) = 0;
  // Calls `done` on the event loop of the thread that opened the connection once the
  // ticket's statement has run (at the loop's next turn when it has already); never without
  // an event loop, or once the connection is gone.
  virtual void WhenAheadDone(int ticket, std::function<void()> done) = 0;

  // Milliseconds after which a running statement is cancelled; 0 = no limit.
  virtual void SetStatementTimeout(int milliseconds) = 0;
  virtual QString ServerVersion() const = 0;
  // The SCRAM-SHA-256 verifier the server stores for the user's password, made here: a new
  // password goes to the server as this, never as text that statement logging would keep.
  virtual QByteArray PasswordVerifier(const QString& user, const QString& password) = 0;
};

// The PostgreSQL driver (libpq).
std::unique_ptr<DbConnection> CreatePgConnection();
// Loads the client library and readies its cryptography now, so that the first connection
// does not wait for them: a program that logs in soon after its start calls it on a thread of
// its own. Safe alongside a connection being opened; a library that cannot be loaded is left
// for the first connection to report.
void DbLoadDriver();
// Statements the process has sent through Execute so far (benchmarks count them).
qint64 DbStatementCount();
// Asks the server to cancel every statement this process's connections are running or
// waiting for now (libpq's cancel request); safe from any thread. Answers how many were asked.
// A cancelled statement fails with the server's "canceling statement" error (SQLSTATE 57014).
int DbCancelRunningStatements();
// Called about every 100 ms on the thread that set it while a statement of that thread waits
// for the server, so that a window stays responsive and its user can ask for the cancel; an
// empty function removes it. Each thread has its own: setting one leaves the other threads'
// hooks as they are. The hook is not called again while it runs.
void DbSetWaitHook(std::function<void()> hook);
// The hook set on the calling thread; empty when there is none. What sets a hook for a while
// puts this one back afterwards.
std::function<void()> DbWaitHook();
// Whether a statement of the calling thread is waiting for the server now: true only inside
// the wait hook, for what it lets run (a timer, a posted message). A connection refuses use
// while its own statement waits ("The connection is busy with another statement").
bool DbStatementWaiting();
// Puts `action` off while a statement of the calling thread waits for the server (a timer's
// work that the hook would otherwise run inside it); false, and nothing put off, when none
// waits. Once no statement waits, the thread's event loop runs what was put off (put off
// again should another wait have begun by then). Actions put off under one key (an object's
// handle) before they run make one call, the first one's. The action must not throw.
bool DbPutOffWhileWaiting(qint64 key, std::function<void()> action);
