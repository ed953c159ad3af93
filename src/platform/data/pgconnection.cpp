// The PostgreSQL driver over libpq. Results arrive in single-row mode (a small FETCH as one
// block) and go straight into a compact rowset, so a large result never exists twice in memory;
// a long one may be read on by the worker while the caller walks the rows read so far.
#include "platform/data/dbdriver.h"
#include "platform/data/pgtypes_p.h"
#include "platform/data/statementwait_p.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/safeentry.h"
#include "platform/rtl/scopeexit.h"

#include "platform/data/pqapi.h"

#include <QtCore/QObject>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <bit>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <set>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <poll.h>

namespace {

std::atomic<qint64> gStatementCount{0};

// Each thread's own wait hook: a report run on another thread sets and gives back its own
// without taking this one's. Held shared, as the hook may replace itself while it runs.
thread_local std::shared_ptr<const std::function<void()>> tHook;
thread_local bool tInHook = false;
// The calling thread's hook when it is not inside it already; else nullptr.
std::shared_ptr<const std::function<void()>> HookOfThisThread() {
  if (!tHook || tInHook) return nullptr;
  return tHook;
}

void CallHook(const std::function<void()>& hook) {
  tInHook = true;
  try {
    hook();
  } catch (...) {
    // A window's trouble must not break the statement that is waiting.
  }
  tInHook = false;
}

// The cancel objects of the connections with a statement in hand (a stream's is there twice
// for a moment, while the caller hands it to the worker).
std::mutex gRunningMutex;
std::multiset<PGcancel*> gRunning;

// Registers a connection's cancel object while one of its statements runs.
class RunningStatement {
 public:
  explicit RunningStatement(PGcancel* cancel) : cancel_(cancel) {
    if (!cancel_) return;
    std::lock_guard<std::mutex> lock(gRunningMutex);
    gRunning.insert(cancel_);
  }
  ~RunningStatement() {
    if (!cancel_) return;
    std::lock_guard<std::mutex> lock(gRunningMutex);
    gRunning.erase(gRunning.find(cancel_));
  }
  RunningStatement(const RunningStatement&) = delete;
  RunningStatement& operator=(const RunningStatement&) = delete;

 private:
  PGcancel* cancel_;
};

QString ErrorText(const PGresult* r, PGconn* conn) {
  if (!r) return QString::fromUtf8(Pq().PQerrorMessage(conn)).trimmed();
  const char* primary = Pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
  if (!primary) return QString::fromUtf8(Pq().PQresultErrorMessage(r)).trimmed();
  QString text = QString::fromUtf8(primary);
  if (const char* detail = Pq().PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
    text += QLatin1Char('\n') + QString::fromUtf8(detail);
  if (const char* hint = Pq().PQresultErrorField(r, PG_DIAG_MESSAGE_HINT))
    text += QLatin1Char('\n') + QString::fromUtf8(hint);
  return text;
}

DbDiag DiagOf(const PGresult* r) {
  const auto field = [r](int code) {
    const char* s = r ? Pq().PQresultErrorField(r, code) : nullptr;
    return s ? QString::fromUtf8(s) : QString();
  };
  return {field(PG_DIAG_SQLSTATE), field(PG_DIAG_CONSTRAINT_NAME), field(PG_DIAG_TABLE_NAME)};
}

// Takes the SQLSTATE out of libpq's verbose text of a refused login ("connection to server
// ... failed: <severity>:  28P01: <message>", its words in libpq's and the server's
// languages), leaving the server's message with its detail lines but without the source
// position the verbose text ends in ("...:  function, file.c:123"). Empty, and the text as it
// was, when the server gave no code (it was never reached).
QString TakeSqlState(QString& text) {
  const QLatin1String gap(":  ");
  for (qsizetype at = text.indexOf(gap); at >= 0; at = text.indexOf(gap, at + 1)) {
    const qsizetype c = at + gap.size();
    if (c + 7 > text.size() || text.mid(c + 5, 2) != QLatin1String(": ")) continue;
    bool code = true;
    for (qsizetype i = c; i < c + 5; ++i)
      code = code &&
             (text[i].isDigit() || (text[i] >= QLatin1Char('A') && text[i] <= QLatin1Char('Z')));
    if (!code) continue;
    const QString state = text.mid(c, 5);
    // libpq's words before the severity ("connection to server ... failed: FATAL") go: the
    // message is the server's alone.
    text.remove(0, c + 7);
    const qsizetype last = text.lastIndexOf(QLatin1Char('\n'));
    const QString tail = last > 0 ? text.mid(last + 1) : QString();
    const qsizetype colon = tail.lastIndexOf(QLatin1Char(':'));
    bool number = false;
    if (tail.contains(gap) && tail.contains(QLatin1String(", ")) && colon > 0)
      tail.mid(colon + 1).toInt(&number);
    if (number) text.truncate(last);
    return state;
  }
  return {};
}

// Opens a session as PQconnectdbParams does, but with libpq's verbose errors while it waits,
// so that a refusal carries the server's SQLSTATE; the session then speaks as by default.
// connect_timeout bounds the whole wait here (libpq bounds it only in its own wait).
PGconn* Connect(const char* const* keys, const char* const* values, const QString& user,
                int timeoutSeconds) {
  const PqApi& pq = Pq();
  PGconn* conn = pq.PQconnectStartParams(keys, values, 0);
  if (conn == nullptr)
    throw EDbError(QStringLiteral("Cannot connect to the database server"), DbDiag{},
                   EDbError::fNoServer);
  pq.PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 2));
  PostgresPollingStatusType st = PGRES_POLLING_WRITING;
  bool timedOut = false;
  while (pq.PQstatus(conn) != CONNECTION_BAD && st != PGRES_POLLING_OK &&
         st != PGRES_POLLING_FAILED) {
    pollfd fd{pq.PQsocket(conn), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (fd.fd < 0) break;  // no socket to wait on: poll would wait for ever
    int wait = -1;
    if (timeoutSeconds > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = int(std::max<qint64>(left, 0));
    }
    const int n = ::poll(&fd, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      timedOut = true;
      break;
    }
    st = pq.PQconnectPoll(conn);
  }
  if (!timedOut && pq.PQstatus(conn) == CONNECTION_OK) {
    pq.PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    return conn;
  }
  QString text = timedOut ? QStringLiteral("Timed out connecting to the database server")
                          : QString::fromUtf8(pq.PQerrorMessage(conn)).trimmed();
  DbDiag diag;
  if (!timedOut) diag.sqlState = TakeSqlState(text);
  const EDbError::TFault fault = pq.PQconnectionNeedsPassword(conn) ? EDbError::fNoPassword
                                 : diag.sqlState.isEmpty()          ? EDbError::fNoServer
                                                                    : EDbError::fStatement;
  // The user libpq logged in as: the one given, else its default (PGUSER, the login name).
  const char* tried = pq.PQuser(conn);
  EDbError error(text.isEmpty() ? QStringLiteral("Cannot connect to the database server") : text,
                 diag, fault);
  error.User = tried != nullptr && *tried != 0 ? QString::fromUtf8(tried) : user;
  pq.PQfinish(conn);
  throw error;
}

struct ResultGuard {
  PGresult* r = nullptr;
  ~ResultGuard() {
    if (r) Pq().PQclear(r);
  }
  void reset(PGresult* n) {
    if (r) Pq().PQclear(r);
    r = n;
  }
};

// Hex-form bytea ("\x0a1b...") to raw bytes, in place into out.
void DecodeBytea(const char* text, int length, QByteArray& out) {
  out.clear();
  if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
    out.resize((length - 2) / 2);
    auto nibble = [](char c) -> int { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (int i = 2, o = 0; i + 1 < length; i += 2, ++o)
      out[o] = char(nibble(text[i]) << 4 | nibble(text[i + 1]));
    return;
  }
  size_t n = 0;
  unsigned char* raw = Pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
  out = QByteArray(reinterpret_cast<const char*>(raw), qsizetype(n));
  Pq().PQfreemem(raw);
}

// A cell of COPY's text form with its backslash escapes undone, into out: \b \f \n \r \t \v,
// octal \ooo and hex \xhh bytes, and any other character after a backslash as itself.
// Into o, which has room for length bytes; returns the bytes written.
qsizetype UnescapeCopyCellTo(const char* text, qsizetype length, char* o) {
  qsizetype k = 0;
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  auto hexValue = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (qsizetype i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < length) {
      c = text[++i];
      switch (c) {
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'v': c = '\v'; break;
        case 'x':
          if (i + 1 < length && hex(text[i + 1])) {
            int v = hexValue(text[++i]);
            if (i + 1 < length && hex(text[i + 1])) v = v * 16 + hexValue(text[++i]);
            c = char(v);
          }
          break;
        default:
          if (octal(c)) {
            int v = c - '0';
            for (int d = 0; d < 2 && i + 1 < length && octal(text[i + 1]); ++d)
              v = v * 8 + (text[++i] - '0');
            c = char(v);
          }
          break;
      }
    }
    o[k++] = c;
  }
  return k;
}

void UnescapeCopyCell(const char* text, qsizetype length, QByteArray& out) {
  out.resize(length);
  out.resize(UnescapeCopyCellTo(text, length, out.data()));
}

// "FETCH [FORWARD] n ..." alone, with a small n: its whole result is small too.
bool IsSmallFetch(const QByteArray& sql) {
  if (sql.contains(';')) return false;
  const QByteArray head = sql.left(40).simplified().toUpper();
  if (!head.startsWith("FETCH ")) return false;
  QByteArray rest = head.mid(6);
  if (rest.startsWith("FORWARD ")) rest = rest.mid(8);
  bool ok = false;
  const int n = rest.left(rest.indexOf(' ')).toInt(&ok);
  return ok && n >= 0 && n <= 65536;
}

class PgConnection;

// Calls put off for every connection of their thread (PutOff with anyConnection), oldest
// first: a statement on any connection of the thread runs them before it is sent, so that a
// select put off sees the data as it was then, whatever another connection changes after.
// Guarded by gThreadPutOffsMutex: a connection may be closed on another thread.
struct ThreadPutOff {
  std::thread::id thread;
  PgConnection* connection;
};
std::mutex gThreadPutOffsMutex;
std::vector<ThreadPutOff> gThreadPutOffs;
// The thread is running the calls put off: one put off meanwhile waits for the next statement.
thread_local bool tRunningPutOffs = false;

class PgConnection final : public DbConnection {
 public:
  ~PgConnection() override {
    Release();
    if (worker_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
      }
      wake_.notify_all();
      worker_.join();
    }
  }

  void Open(const DbConnectParams& p) override {
    Close();
    std::vector<QByteArray> keys, values;
    auto add = [&](const char* key, const QString& value) {
      if (value.isEmpty()) return;
      keys.emplace_back(key);
      values.push_back(value.toUtf8());
    };
    add("host", p.host);
    if (p.port > 0) add("port", QString::number(p.port));
    add("dbname", p.database);
    add("user", p.user);
    add("password", p.password);
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("orv"));
    QString zone, options;
    bool zoneGiven = false;
    int connectTimeout = 0;
    for (const QString& line : p.properties) {
      const int eq = line.indexOf(QLatin1Char('='));
      const QString key = line.left(eq).trimmed().toLower();
      if (eq > 0 && key == QLatin1String("timezone")) {
        zone = line.mid(eq + 1).trimmed();
        zoneGiven = true;
      }
      if (eq > 0 && key == QLatin1String("options")) options = line.mid(eq + 1).trimmed();
      if (eq > 0 && (key == QLatin1String("connect_timeout") || key == QLatin1String("sslmode")))
        add(key.toLatin1().constData(), line.mid(eq + 1).trimmed());
      if (eq > 0 && key == QLatin1String("connect_timeout"))
        connectTimeout = line.mid(eq + 1).trimmed().toInt();
    }
    // Dates are read in the ISO form only, whatever the server's default style.
    add("options", (options + QStringLiteral(" -c DateStyle=ISO")).trimmed());
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
      k.push_back(keys[i].constData());
      v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* conn = Connect(k.data(), v.data(), p.user, connectTimeout);
    // Server notices (cascades, implicit indexes) are not errors and not for the user.
    Pq().PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    conn_ = conn;
    ++session_;
    cancel_ = Pq().PQgetCancel(conn);
    level_ = 0;
    statementSavepoint_ = false;
    zone_ = zoneGiven ? zone : QString::fromUtf8(QTimeZone::systemTimeZoneId());
    zoneGiven_ = zoneGiven;
    try {
      SetSessionZone(zone_, zoneGiven_);
    } catch (...) {
      Close();
      throw;
    }
  }

  void Close() override {
    RequireIdle();
    Release();
  }

  // Close without the busy check: the destructor must not throw.
  void Release() {
    // A stream still read is read to its end: a cancel would roll back what its select wrote.
    DropPrefetch();
    WaitForWorker();
    streams_.clear();
    ahead_.clear();
    putOff_ = nullptr;  // nothing is sent on a closed connection
    Unlist();
    if (cancel_) Pq().PQfreeCancel(cancel_);
    cancel_ = nullptr;
    if (conn_) Pq().PQfinish(conn_);
    conn_ = nullptr;
    level_ = 0;
    statementSavepoint_ = false;
  }

  bool IsOpen() const override { return conn_ != nullptr; }
  int SessionNumber() const override { return session_; }

  QString ServerVersion() const override {
    WaitForWorker();
    if (!conn_) return {};
    const int v = Pq().PQserverVersion(conn_);
    return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
  }

  QByteArray PasswordVerifier(const QString& user, const QString& password) override {
    RequireOpen();
    // SCRAM whatever the session's password_encryption says: md5 is not a safe verifier.
    char* made = Pq().PQencryptPasswordConn(conn_, password.toUtf8().constData(),
                                            user.toUtf8().constData(), "scram-sha-256");
    if (made == nullptr) throw LinkFailure();
    QByteArray out(made);
    Pq().PQfreemem(made);
    return out;
  }

  void SetStatementTimeout(int ms) override {
    RequireOpen();
    ReviveIfLost();
    Simple("SET statement_timeout = " + QByteArray::number(ms < 0 ? 0 : ms));
  }

  DbResult Execute(const QByteArray& sql, const std::vector<DbParam>& params) override {
    return Guarded(sql, params, IsSmallFetch(sql));
  }

  DbResult ExecuteBlock(const QByteArray& sql) override { return Guarded(sql, {}, true); }

  DbResult ExecuteStreamed(const QByteArray& sql, const std::vector<DbParam>& params,
                           int firstRows, int& stream) override {
    stream = 0;
    RequireOpen();
    ReviveIfLost();
    // A failure of rows read later must not spoil the caller's transaction.
    if (level_ > 0 || Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE || !StartWorker())
      return Guarded(sql, params, false);
    gStatementCount.fetch_add(1, std::memory_order_relaxed);
    const InStatement inStatement(inStatement_);
    return Run(sql, params, false, std::max(1, firstRows), &stream);
  }

  DbResult ExecuteCopied(const QByteArray& select, int firstRows, int& stream) override {
    stream = 0;
    const QByteArray text = CopiedText(select);
    if (text.isEmpty()) return ExecuteStreamed(select, {}, firstRows, stream);
    if (prefetch_ != 0 && prefetchText_ == text) return TakePrefetch(firstRows, stream);
    RequireOpen();
    ReviveIfLost();
    DbResult out;
    if (level_ > 0 || Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE || !StartWorker()) {
      out = Guarded(text, {}, true);
    } else {
      gStatementCount.fetch_add(1, std::memory_order_relaxed);
      const InStatement inStatement(inStatement_);
      out = Run(text, {}, true, std::max(1, firstRows), &stream);
    }
    if (!out.rows) throw EDbError(QStringLiteral("The statement returns no rows"));
    if (stream == 0) EndCopiedResult(out);
    return out;
  }

  void SendCopiedAhead(const QByteArray& select) override {
    RequireIdle();
    RunPutOff();
    DropPrefetch();
    const QByteArray text = CopiedText(select);
    if (text.isEmpty()) return;
    RequireIdle();
    // As SendAhead: what the worker has in hand leaves the session as idle as it found it.
    if (!WorkerBusy()) {
      RequireOpen();
      ReviveIfLost();
      if (level_ > 0 || Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE) return;
    }
    if (!StartWorker()) return;
    gStatementCount.fetch_add(1, std::memory_order_relaxed);
    prefetch_ = HandOverStream({}, text);
    prefetchText_ = text;
  }

  bool TakeStreamed(int stream, bool all, std::unique_ptr<Rowset>& rows) override {
    if (all) LiftBounds();
    WaitUntil([this, stream, all] {
      const auto it = streams_.find(stream);
      return it == streams_.end() || it->second.done || (!all && !it->second.blocks.empty());
    });
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = streams_.find(stream);
    if (it == streams_.end()) return false;
    Stream& s = it->second;
    if (s.error) {
      const std::exception_ptr error = s.error;
      streams_.erase(it);
      std::rethrow_exception(error);
    }
    for (std::unique_ptr<Rowset>& block : s.blocks) {
      if (rows)
        rows->Absorb(*block);
      else
        rows = std::move(block);
    }
    s.blocks.clear();
    room_.notify_all();
    if (!s.done) return true;
    streams_.erase(it);
    return false;
  }

  void FinishStreamed(int stream) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = streams_.find(stream);
      if (it == streams_.end()) return;
      it->second.blocks.clear();
      it->second.discard = true;
      room_.notify_all();
    }
    WaitUntil([this, stream] {
      const auto it = streams_.find(stream);
      return it == streams_.end() || it->second.done;
    });
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = streams_.find(stream);
    if (it == streams_.end()) return;
    const std::exception_ptr error = it->second.error;
    streams_.erase(it);
    if (error) std::rethrow_exception(error);
  }

  bool StreamFailed(int stream) const override {
    // Errors are rare: one load decides for a walk that asks at every record.
    if (streamErrors_.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = streams_.find(stream);
    return it != streams_.end() && it->second.error;
  }

  void BoundStreamed(int stream, int blocks, int milliseconds) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = streams_.find(stream);
    if (it != streams_.end()) {
      it->second.bound = std::max(0, blocks);
      it->second.boundUntil = milliseconds > 0 ? std::chrono::steady_clock::now() +
                                                     std::chrono::milliseconds(milliseconds)
                                               : std::chrono::steady_clock::time_point::max();
    }
    room_.notify_all();
  }

  DbResult Describe(const QByteArray& sql, const std::vector<DbParam>& params) override {
    // Nothing runs: what the caller put off may wait on.
    DropPrefetch();
    CheckOpen();
    ReviveIfLost();
    return InSavepoint([&] {
      const PqApi& pq = Pq();
      std::vector<Oid> types(params.size());
      for (size_t i = 0; i < params.size(); ++i) types[i] = params[i].binary ? 17 : 0;
      ResultGuard prepared{AwaitSent([&] {
        return pq.PQsendPrepare(conn_, "", sql.constData(), int(params.size()), types.data());
      })};
      if (pq.PQresultStatus(prepared.r) != PGRES_COMMAND_OK) throw ResultFailure(prepared.r);
      ResultGuard described{AwaitSent([&] { return pq.PQsendDescribePrepared(conn_, ""); })};
      if (pq.PQresultStatus(described.r) != PGRES_COMMAND_OK) throw ResultFailure(described.r);
      DbResult out;
      if (pq.PQnfields(described.r) > 0)
        out.rows = std::make_unique<Rowset>(DescribeColumns(described.r));
      return out;
    });
  }

  int PutOff(std::function<void()> run, bool anyConnection) override {
    RunPutOff();
    putOff_ = std::move(run);
    if (anyConnection) {
      std::lock_guard<std::mutex> lock(gThreadPutOffsMutex);
      gThreadPutOffs.push_back({std::this_thread::get_id(), this});
    }
    return ++putOffKey_;
  }

  bool TakeBack(int key) override {
    if (key != putOffKey_ || !putOff_) return false;
    putOff_ = nullptr;
    Unlist();
    return true;
  }

  void StartTransaction() override {
    RequireOpen();
    ReviveIfLost();
    if (level_ == 0) {
      Simple("BEGIN");
    } else {
      ReleaseStatementSavepoint();
      Simple("SAVEPOINT " + LevelName(level_ + 1));
    }
    ++level_;
  }

  void Commit() override {
    RequireOpen();
    if (level_ == 0) return;
    const int level = level_--;
    if (level > 1) {
      ReleaseStatementSavepoint();
      Simple("RELEASE SAVEPOINT " + LevelName(level));
      return;
    }
    statementSavepoint_ = false;
    if (Pq().PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      Pq().PQclear(Exec("ROLLBACK"));
      throw EDbError(
          QStringLiteral("The transaction had failed and was rolled back; nothing was committed"));
    }
    ResultGuard r{Exec("COMMIT")};
    if (Pq().PQresultStatus(r.r) != PGRES_COMMAND_OK) throw ResultFailure(r.r);
    // The server answers COMMIT of an aborted transaction with ROLLBACK and no error.
    if (std::strcmp(Pq().PQcmdStatus(r.r), "COMMIT") != 0)
      throw EDbError(
          QStringLiteral("The server rolled the transaction back instead of committing it"));
  }

  void Rollback() override {
    RequireOpen();
    if (level_ == 0) return;
    const int level = level_--;
    statementSavepoint_ = false;
    if (level > 1) {
      Simple("ROLLBACK TO SAVEPOINT " + LevelName(level) + "; RELEASE SAVEPOINT " +
             LevelName(level));
    } else {
      Simple("ROLLBACK");
    }
  }

  int TransactionLevel() const override { return level_; }

  bool InTransactionBlock() const override {
    if (inStatement_) return true;  // the waiting statement keeps the session busy
    CheckOpen();
    return level_ > 0 || Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE;
  }

  int SendAhead(const QByteArray& sql) override {
    RequireIdle();
    RunPutOff();
    // Statements queued ahead leave the session as idle as they found it, and nothing else
    // used it meanwhile (every other use waits for the worker): the state needs no new look,
    // which the worker's statement in hand would forbid anyway.
    if (!WorkerBusy()) {
      RequireOpen();
      if (level_ > 0 || Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE) return 0;
    }
    return Queue(sql);
  }

  int SendAheadCommit() override {
    RequireOpen();
    if (level_ > 0 || Pq().PQtransactionStatus(conn_) != PQTRANS_INTRANS) return 0;
    return Queue("COMMIT");
  }

  void SendAheadForget(const QByteArray& sql) override {
    RequireIdle();
    RunPutOff();
    const int ticket = Queue(sql);
    if (ticket == 0) {
      Guarded(sql, {}, true);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    forget_.insert(ticket);
  }

  DbResult BeginDeclareFetch(const QByteArray& declare, const std::vector<DbParam>& params,
                             const QByteArray& fetch) override {
    RequireOpen();
    ReviveIfLost();
    const PqApi& pq = Pq();
    if (level_ > 0 || pq.PQtransactionStatus(conn_) != PQTRANS_IDLE)
      throw EDbError(QStringLiteral("A cursor of its own needs a session outside transactions"));
    gStatementCount.fetch_add(4, std::memory_order_relaxed);
    const InStatement inStatement(inStatement_);
    if (!pq.PQenterPipelineMode(conn_)) throw LinkFailure();
    // A temporary table may be written in a read-only transaction; such a write gives the
    // transaction its id.
    const bool sent =
        pq.PQsendQueryParams(conn_, "BEGIN READ ONLY", 0, nullptr, nullptr, nullptr, nullptr,
                             0) &&
        SendParams(declare, params) &&
        pq.PQsendQueryParams(conn_, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        pq.PQsendQueryParams(conn_, "SELECT txid_current_if_assigned() IS NOT NULL", 0, nullptr,
                             nullptr, nullptr, nullptr, 0) &&
        pq.PQpipelineSync(conn_);
    DbResult out;
    QString error;
    DbDiag diag;
    {
      const RunningStatement running(cancel_);
      const StatementWaitScope waiting;
      const auto hook = HookOfThisThread();
      RowReader reader(*this);
      // The four statements' results, each ended by a null, then the pipeline's end.
      for (int query = 0; sent;) {
        if (hook) AwaitResult(*hook);
        PGresult* raw = pq.PQgetResult(conn_);
        if (!raw) {
          ++query;
          continue;
        }
        ResultGuard r{raw};
        const ExecStatusType st = pq.PQresultStatus(raw);
        if (st == PGRES_PIPELINE_SYNC) break;
        if (st == PGRES_FATAL_ERROR && error.isEmpty()) {
          error = ErrorText(raw, conn_);
          diag = DiagOf(raw);
        } else if (st == PGRES_TUPLES_OK && query == 2) {
          reader.Take(raw, out);
          out.commandTag = QString::fromLatin1(pq.PQcmdStatus(raw));
          out.rowsAffected = out.rows->RowCount();
        } else if (st == PGRES_TUPLES_OK && query == 3 && error.isEmpty() &&
                   pq.PQntuples(raw) == 1 && *pq.PQgetvalue(raw, 0, 0) == 't') {
          error = QStringLiteral("The cursor's select wrote to a temporary table");
          diag.sqlState = QStringLiteral("25006");
        }
        if (pq.PQstatus(conn_) == CONNECTION_BAD) break;
      }
    }
    if (!sent && error.isEmpty()) error = QString::fromUtf8(pq.PQerrorMessage(conn_)).trimmed();
    pq.PQexitPipelineMode(conn_);
    if (error.isEmpty() && !out.rows) error = QStringLiteral("The cursor gave no rows");
    if (!error.isEmpty()) {
      if (pq.PQtransactionStatus(conn_) != PQTRANS_IDLE) Pq().PQclear(Exec("ROLLBACK"));
      throw Failure(error, diag);
    }
    return out;
  }

  void CancelAhead(int ticket) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto queued = std::find_if(jobs_.begin(), jobs_.end(),
                                       [ticket](const Job& j) { return j.ticket == ticket; });
      const auto stream = streams_.find(ticket);
      // A stream's statement is the server's statement in hand even while its job waits: it
      // is read to its end, keeping nothing, never cancelled (that would undo its writes).
      if (stream != streams_.end() || (queued != jobs_.end() && queued->stream) ||
          (running_ == ticket && runningStream_)) {
        if (stream != streams_.end()) {
          stream->second.blocks.clear();
          stream->second.discard = true;
          room_.notify_all();
        }
      } else if (queued != jobs_.end()) {
        jobs_.erase(queued);
      } else if (running_ == ticket && cancel_) {
        // The worker asks again while the statement is in hand: a cancel that reaches the
        // server before the statement does is dropped there.
        givenUp_.store(ticket);
        char error[256];
        Pq().PQcancel(cancel_, error, int(sizeof error));
      }
      whenDone_.erase(std::remove_if(whenDone_.begin(), whenDone_.end(),
                                     [ticket](const WhenDone& w) { return w.ticket == ticket; }),
                      whenDone_.end());
    }
    DropAhead(ticket);
  }

  void WhenAheadDone(int ticket, std::function<void()> done) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const bool pending =
          running_ == ticket || std::any_of(jobs_.begin(), jobs_.end(),
                                            [ticket](const Job& j) { return j.ticket == ticket; });
      if (pending) {
        whenDone_.push_back({ticket, std::move(done)});
        return;
      }
    }
    QueueToOwner(std::move(done));
  }

  // Runs done on the connection's thread from its event loop, where nothing can take an
  // exception of it (a handler it reaches may fail).
  void QueueToOwner(std::function<void()> done) {
    QMetaObject::invokeMethod(
        &notifier_, [done = std::move(done)] { SafeEntry(nullptr, done); },
        Qt::QueuedConnection);
  }

  bool TakeAhead(int ticket, DbResult& out) override {
    WaitForTicket(ticket);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = ahead_.find(ticket);
    if (it == ahead_.end()) return false;
    Ahead done = std::move(it->second);
    ahead_.erase(it);
    if (done.error) std::rethrow_exception(done.error);
    out = std::move(done.result);
    return true;
  }

  void DropAhead(int ticket) override {
    // A dropped statement still runs: the statements after it expect its cursor moved.
    WaitForTicket(ticket);
    std::lock_guard<std::mutex> lock(mutex_);
    ahead_.erase(ticket);
    streams_.erase(ticket);
    room_.notify_all();
  }

 private:
  static QByteArray LevelName(int level) { return "orv_level_" + QByteArray::number(level); }

  struct InStatement {
    bool& flag;
    explicit InStatement(bool& f) : flag(f) { flag = true; }
    ~InStatement() { flag = false; }
    InStatement(const InStatement&) = delete;
    InStatement& operator=(const InStatement&) = delete;
  };

  // The worker, started on first use; false when no thread can be had.
  bool StartWorker() {
    if (worker_.joinable()) return true;
    try {
      worker_ = std::thread([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Hands a statement to the worker.
  int Queue(const QByteArray& sql) {
    DropPrefetch();
    if (!StartWorker()) return 0;  // no thread to spare: the caller reads when it needs the rows
    LiftBounds();
    gStatementCount.fetch_add(1, std::memory_order_relaxed);
    int ticket;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ticket = ++lastTicket_;
      jobs_.push_back({ticket, sql});
    }
    wake_.notify_all();
    return ticket;
  }

  // Every use of the connection but reading ahead starts here: the worker must be idle, and a
  // select sent ahead is given up.
  void RequireOpen() {
    RequireIdle();
    RunPutOff();
    DropPrefetch();
    CheckOpen();
  }

  // What the caller put off runs before anything else is sent: this connection's, and what
  // the thread put off for any of its connections, oldest first.
  void RunPutOff() {
    if (tRunningPutOffs) return RunOwnPutOff();
    tRunningPutOffs = true;
    const ScopeExit done([] { tRunningPutOffs = false; });
    while (PgConnection* next = NextThreadPutOff()) next->RunOwnPutOff();
    RunOwnPutOff();
  }

  void RunOwnPutOff() {
    Unlist();
    if (!putOff_) return;
    const std::function<void()> run = std::exchange(putOff_, nullptr);
    run();
  }

  // The oldest call the calling thread put off for any connection; one whose connection
  // waits for its own statement runs at that connection's next use.
  static PgConnection* NextThreadPutOff() {
    std::lock_guard<std::mutex> lock(gThreadPutOffsMutex);
    const std::thread::id self = std::this_thread::get_id();
    for (const ThreadPutOff& p : gThreadPutOffs)
      if (p.thread == self && !p.connection->inStatement_) return p.connection;
    return nullptr;
  }

  void Unlist() {
    std::lock_guard<std::mutex> lock(gThreadPutOffsMutex);
    std::erase_if(gThreadPutOffs, [this](const ThreadPutOff& p) { return p.connection == this; });
  }

  // A wait for anything but a bounded stream's next block must not wait for the caller to
  // take that stream's blocks: the worker reads such streams on to their end.
  void LiftBounds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [ticket, s] : streams_) s.bound = 0;
    room_.notify_all();
  }
  void CheckOpen() const {
    RequireIdle();
    WaitForWorker();
    if (!conn_) throw EDbError(QStringLiteral("Not connected to the database"));
  }

  // "SELECT * FROM (s) LIMIT 0; COPY (s) TO STDOUT": the columns, then the rows of one select;
  // empty for a text of several statements.
  static QByteArray CopiedText(QByteArray select) {
    select = select.trimmed();
    while (select.endsWith(';')) select = select.chopped(1).trimmed();
    if (select.isEmpty() || select.contains(';')) return {};
    return "SELECT * FROM (" + select + "\n) orv_copy LIMIT 0; COPY (" + select + "\n) TO STDOUT";
  }

  // A copied result read whole tells its rows as a select would.
  static void EndCopiedResult(DbResult& out) {
    out.rowsAffected = out.rows->RowCount();
    out.commandTag = QStringLiteral("SELECT ") + QString::number(out.rowsAffected);
  }

  // ExecuteCopied of the select sent ahead: its rows so far once it has firstRows (or ended).
  DbResult TakePrefetch(int firstRows, int& stream) {
    RequireIdle();
    const int ticket = std::exchange(prefetch_, 0);
    prefetchText_.clear();
    auto rowsIn = [](const Stream& s) {
      qsizetype n = 0;
      for (const auto& block : s.blocks) n += block->RowCount();
      return n;
    };
    WaitUntil([&] {
      const auto it = streams_.find(ticket);
      return it == streams_.end() || it->second.done ||
             (it->second.columns && rowsIn(it->second) >= std::max(1, firstRows));
    });
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = streams_.find(ticket);
    if (it == streams_.end()) throw EDbError(QStringLiteral("Not connected to the database"));
    Stream& s = it->second;
    if (s.error || !s.columns) {
      const std::exception_ptr error = s.error;
      streams_.erase(it);
      if (error) std::rethrow_exception(error);
      throw EDbError(QStringLiteral("The statement returns no rows"));
    }
    DbResult out;
    out.rows = std::make_unique<Rowset>(*s.columns);
    for (std::unique_ptr<Rowset>& block : s.blocks) out.rows->Absorb(*block);
    s.blocks.clear();
    if (s.done) {
      streams_.erase(it);
      EndCopiedResult(out);
    } else {
      stream = ticket;
    }
    return out;
  }

  // The select sent ahead, not taken, is read to its end without keeping its rows.
  void DropPrefetch() {
    if (prefetch_ == 0) return;
    const int ticket = std::exchange(prefetch_, 0);
    prefetchText_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = streams_.find(ticket);
    if (it == streams_.end()) return;
    if (it->second.done) {
      streams_.erase(it);
      return;
    }
    it->second.blocks.clear();
    it->second.discard = it->second.orphan = true;
    room_.notify_all();
  }

  // A statement waiting for the server lets events run (the wait hook); one of them must not
  // use the same connection: libpq would throw the waiting statement's result away unseen.
  void RequireIdle() const {
    if (inStatement_)
      throw EDbError(QStringLiteral("The connection is busy with another statement"));
  }

  // Every statement but reading ahead: inside a transaction under a savepoint of its own.
  DbResult Guarded(const QByteArray& sql, const std::vector<DbParam>& params, bool whole) {
    RequireOpen();
    ReviveIfLost();
    gStatementCount.fetch_add(1, std::memory_order_relaxed);
    return InSavepoint([&] {
      // Only the caller's own statements mark the connection busy, not the worker's.
      const InStatement inStatement(inStatement_);
      return Run(sql, params, whole);
    });
  }

  // Inside a transaction a failing call undoes only itself: a savepoint before each one.
  template <class Call>
  DbResult InSavepoint(const Call& call) {
    const bool guarded = level_ > 0 && Pq().PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    if (guarded) {
      Simple(statementSavepoint_ ? "RELEASE SAVEPOINT orv_stmt; SAVEPOINT orv_stmt"
                                 : "SAVEPOINT orv_stmt");
      statementSavepoint_ = true;
    }
    try {
      return call();
    } catch (...) {
      if (guarded && Pq().PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        PGresult* r = Exec("ROLLBACK TO SAVEPOINT orv_stmt");
        Pq().PQclear(r);
      }
      throw;
    }
  }

  // A session the server ended (a restart, an administrator's kill) is opened anew when the
  // next statement starts outside a transaction: the statement that met the loss has failed
  // and said so, and nothing of a transaction can be carried over. Inside one, every
  // statement fails until the caller rolls it back.
  void ReviveIfLost() {
    if (level_ > 0 || Pq().PQstatus(conn_) != CONNECTION_BAD) return;
    Pq().PQreset(conn_);
    if (Pq().PQstatus(conn_) != CONNECTION_OK) return;  // the statement reports the loss
    ++session_;
    if (cancel_) Pq().PQfreeCancel(cancel_);
    cancel_ = Pq().PQgetCancel(conn_);
    statementSavepoint_ = false;
    SetSessionZone(zone_, zoneGiven_);
  }

  void ReleaseStatementSavepoint() {
    if (!statementSavepoint_) return;
    statementSavepoint_ = false;
    if (Pq().PQtransactionStatus(conn_) == PQTRANS_INTRANS) Simple("RELEASE SAVEPOINT orv_stmt");
  }

  // The server writes zoned times in the session's zone and reads zoneless texts in it, so
  // the session works in the client's zone: values read and written are local times. A
  // "TimeZone=" property names another zone ("TimeZone=" alone keeps the server's).
  void SetSessionZone(const QString& zone, bool given) {
    if (zone.isEmpty()) return;
    char* quoted = Pq().PQescapeLiteral(conn_, zone.toUtf8().constData(), size_t(zone.toUtf8().size()));
    const QByteArray literal(quoted ? quoted : "''");
    if (quoted) Pq().PQfreemem(quoted);
    try {
      Simple("SET TimeZone = " + literal);
    } catch (const EDbError&) {
      if (given) throw;
      // A zone name the server does not know: its present offset serves.
      const int offset = LocalUtcOffsetMinutes(Now());
      const QByteArray hhmm = QStringLiteral("%1%2:%3")
                                  .arg(offset < 0 ? u'-' : u'+')
                                  .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                  .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
                                  .toLatin1();
      Simple("SET TIME ZONE INTERVAL '" + hhmm + "' HOUR TO MINUTE");
    }
  }

  // PQexec, whose wait for the server lets the thread's wait hook run as a statement's does
  // (a COMMIT may wait for the disk, a SAVEPOINT for a busy server).
  PGresult* Exec(const char* sql) {
    if (!HookOfThisThread()) return Pq().PQexec(conn_, sql);
    return AwaitSent([&] { return Pq().PQsendQuery(conn_, sql); });
  }

  // The last result of what send sent, as libpq's blocking call gives it (nullptr when the
  // send failed); with a wait hook the wait lets it run, the connection refusing other use.
  template <class Send>
  PGresult* AwaitSent(const Send& send) {
    const PqApi& pq = Pq();
    if (!send()) return nullptr;
    const bool wasInStatement = std::exchange(inStatement_, true);
    const ScopeExit restore([&] { inStatement_ = wasInStatement; });
    const StatementWaitScope waiting;
    const auto hook = HookOfThisThread();
    PGresult* last = nullptr;
    for (;;) {
      if (hook) AwaitResult(*hook);
      PGresult* r = pq.PQgetResult(conn_);
      if (!r) break;
      if (last) pq.PQclear(last);
      last = r;
      if (pq.PQstatus(conn_) == CONNECTION_BAD) break;
    }
    return last;
  }

  // A failed statement's error; a session whose connection broke meanwhile says so, whatever
  // language libpq and the server speak.
  EDbError Failure(const QString& text, const DbDiag& diag = {}) const {
    const bool lost = conn_ != nullptr && Pq().PQstatus(conn_) == CONNECTION_BAD;
    return EDbError(text, diag, lost ? EDbError::fLinkLost : EDbError::fStatement);
  }
  EDbError ResultFailure(const PGresult* r) const {
    return Failure(ErrorText(r, conn_), DiagOf(r));
  }
  EDbError LinkFailure() const {
    return Failure(QString::fromUtf8(Pq().PQerrorMessage(conn_)).trimmed());
  }

  void Simple(const QByteArray& sql) {
    ResultGuard r{Exec(sql.constData())};
    const ExecStatusType st = Pq().PQresultStatus(r.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw ResultFailure(r.r);
  }

  // A statement with parameters sent: text of unknown type (the server infers it), raw bytes
  // as bytea.
  bool SendParams(const QByteArray& sql, const std::vector<DbParam>& params) {
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    std::vector<Oid> types(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      const DbParam& p = params[i];
      values[i] = p.null ? nullptr : p.data.constData();
      lengths[i] = int(p.data.size());
      formats[i] = p.binary ? 1 : 0;
      types[i] = p.binary ? 17 /* bytea */ : 0 /* unknown: the server infers it */;
    }
    return Pq().PQsendQueryParams(conn_, sql.constData(), int(params.size()), types.data(),
                                  values.data(), lengths.data(), formats.data(), 0);
  }

  // The rows of one result after another into one rowset, described by the first.
  class RowReader {
   public:
    explicit RowReader(const PgConnection& connection) : connection_(connection) {}
    void Take(PGresult* raw, DbResult& out) {
      const PqApi& pq = Pq();
      const int nf = pq.PQnfields(raw);
      if (!out.rows) out.rows = std::make_unique<Rowset>(connection_.DescribeColumns(raw));
      if (cells_.size() != size_t(nf)) {
        cells_.resize(size_t(nf));
        decoded_.resize(size_t(nf));
        binaryColumn_.resize(size_t(nf));
        for (int c = 0; c < nf; ++c)
          binaryColumn_[size_t(c)] = out.rows->Columns()[size_t(c)].binary;
      }
      for (int row = 0, n = pq.PQntuples(raw); row < n; ++row) {
        for (int c = 0; c < nf; ++c) {
          RowsetCell& cell = cells_[size_t(c)];
          // A Null has length 0: only an empty value needs the question.
          const int len = pq.PQgetlength(raw, row, c);
          cell.null = len == 0 && pq.PQgetisnull(raw, row, c);
          if (cell.null) continue;
          const char* v = pq.PQgetvalue(raw, row, c);
          if (binaryColumn_[size_t(c)]) {
            DecodeBytea(v, len, decoded_[size_t(c)]);
            cell.data = decoded_[size_t(c)].constData();
            cell.size = decoded_[size_t(c)].size();
          } else {
            cell.data = v;
            cell.size = len;
          }
        }
        out.rows->Append(cells_.data());
      }
    }

    // One row of COPY's text form (cells split by tabs, Null as \N, the line's end with or
    // without its newline) appended to rows; false, appending nothing, for a line that does
    // not hold exactly the columns' cells.
    bool TakeCopyRow(const char* line, qsizetype length, Rowset& rows) {
      const int nf = rows.ColumnCount();
      if (cells_.size() != size_t(nf)) {
        cells_.resize(size_t(nf));
        decoded_.resize(size_t(nf));
        binaryColumn_.resize(size_t(nf));
        for (int c = 0; c < nf; ++c) binaryColumn_[size_t(c)] = rows.Columns()[size_t(c)].binary;
      }
      if (unescaped_.size() != size_t(nf)) unescaped_.resize(size_t(nf));
      if (length > 0 && line[length - 1] == '\n') --length;
      if (nf == 0) {
        if (length != 0) return false;
        rows.Append(cells_.data());
        return true;
      }
      // Tabs end cells and backslashes start escapes; a tab is never escaped (it is written
      // as \t). Eight bytes at a time: most bytes are neither. The cells go straight into
      // the row: none is longer than its text.
      Rowset::RowWriter row(rows, length);
      int c = 0;
      qsizetype start = 0;
      bool escaped = false;
      const auto special = [&](qsizetype at) {
        if (line[at] == '\\') {
          escaped = true;
          return true;
        }
        if (c + 1 == nf) return false;  // too many cells
        WriteCopyCell(row, c++, line + start, at - start, escaped);
        start = at + 1;
        escaped = false;
        return true;
      };
      qsizetype at = 0;
      for (; at + 8 <= length; at += 8) {
        quint64 word;
        std::memcpy(&word, line + at, 8);
        for (quint64 m = TabOrBackslash(word); m != 0; m &= m - 1)
          if (!special(at + std::countr_zero(m) / 8)) return false;
      }
      for (; at < length; ++at)
        if ((line[at] == '\t' || line[at] == '\\') && !special(at)) return false;
      if (c + 1 != nf) return false;  // too few cells
      WriteCopyCell(row, c, line + start, length - start, escaped);
      row.Commit();
      return true;
    }

   private:
    // The high bit of each byte of the word that is a tab or a backslash (the first byte in
    // memory the lowest).
    static quint64 TabOrBackslash(quint64 word) {
      static_assert(std::endian::native == std::endian::little);
      constexpr quint64 ones = 0x0101010101010101ull, low7 = 0x7f7f7f7f7f7f7f7full;
      const auto zeroBytes = [](quint64 x) { return ~(((x & low7) + low7) | x | low7); };
      return zeroBytes(word ^ (ones * '\t')) | zeroBytes(word ^ (ones * '\\'));
    }

    // One cell of a COPY line into its row: Null (\N), the text as it stands, or with its
    // escapes undone; raw bytes for a binary column (never more than its text either).
    void WriteCopyCell(Rowset::RowWriter& row, int c, const char* text, qsizetype n,
                       bool escaped) {
      if (n == 2 && text[0] == '\\' && text[1] == 'N') {
        row.NullCell();
        return;
      }
      if (binaryColumn_[size_t(c)]) {
        if (escaped) {
          QByteArray& unescaped = unescaped_[size_t(c)];
          UnescapeCopyCell(text, n, unescaped);
          text = unescaped.constData();
          n = unescaped.size();
        }
        QByteArray& decoded = decoded_[size_t(c)];
        DecodeBytea(text, int(n), decoded);
        if (!decoded.isEmpty()) std::memcpy(row.Next(), decoded.constData(), size_t(decoded.size()));
        row.EndCell(decoded.size());
        return;
      }
      if (escaped) {
        row.EndCell(UnescapeCopyCellTo(text, n, row.Next()));
        return;
      }
      if (n > 0) std::memcpy(row.Next(), text, size_t(n));
      row.EndCell(n);
    }

    const PgConnection& connection_;
    std::vector<RowsetCell> cells_;
    std::vector<QByteArray> unescaped_;
    std::vector<QByteArray> decoded_;
    std::vector<char> binaryColumn_;
  };

  // Results come row by row (single-row mode), so that a large one never exists twice in
  // memory; a small one (whole) comes as one result, which costs no copy and free per row.
  // With `stream`, a result longer than firstRows goes to the worker after them (ReadStream).
  DbResult Run(const QByteArray& sql, const std::vector<DbParam>& params, bool whole,
               int firstRows = 0, int* stream = nullptr) {
    const PqApi& pq = Pq();
    const int sent =
        params.empty() ? pq.PQsendQuery(conn_, sql.constData()) : SendParams(sql, params);
    if (!sent) throw LinkFailure();
    if (!whole) pq.PQsetSingleRowMode(conn_);
    const RunningStatement running(cancel_);
    const StatementWaitScope waiting;
    const auto hook = HookOfThisThread();

    DbResult out;
    QString error;
    DbDiag diag;
    RowReader reader(*this);
    for (;;) {
      if (hook) AwaitResult(*hook);
      PGresult* raw = pq.PQgetResult(conn_);
      if (!raw) break;
      ResultGuard r{raw};
      const ExecStatusType st = pq.PQresultStatus(raw);
      if (st == PGRES_COPY_OUT && out.rows && error.isEmpty()) {
        // The rows of a select described by the result before (ExecuteCopied).
        if (ReadCopy(reader, out.rows.get(), stream ? firstRows : INT_MAX, hook.get(), error)) {
          *stream = HandOverStream(out.rows->Columns());
          return out;
        }
        continue;
      }
      if (EndCopy(st, hook.get(), error)) {
        if (pq.PQstatus(conn_) == CONNECTION_BAD) break;
        continue;
      }
      if (!error.isEmpty()) continue;  // drain what is left after an error
      switch (st) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK: {
          reader.Take(raw, out);
          if (stream && st == PGRES_SINGLE_TUPLE && out.rows->RowCount() >= firstRows) {
            *stream = HandOverStream(out.rows->Columns());
            return out;
          }
          if (st == PGRES_TUPLES_OK) {
            out.commandTag = QString::fromLatin1(pq.PQcmdStatus(raw));
            out.rowsAffected = out.rows->RowCount();
          }
          break;
        }
        case PGRES_COMMAND_OK: {
          out.commandTag = QString::fromLatin1(pq.PQcmdStatus(raw));
          const char* n = pq.PQcmdTuples(raw);
          out.rowsAffected = n && *n ? QByteArray(n).toLongLong() : -1;
          break;
        }
        case PGRES_EMPTY_QUERY: break;
        default:
          error = ErrorText(raw, conn_);
          diag = DiagOf(raw);
          if (error.isEmpty()) error = QStringLiteral("Statement failed");
          break;
      }
    }
    if (!error.isEmpty()) throw Failure(error, diag);
    return out;
  }

  // The rest of the result in hand (its columns) goes to the worker, which reads it in
  // blocks; with sql, a statement the worker sends itself and reads so.
  int HandOverStream(const std::vector<RowsetColumn>& columns, const QByteArray& sql = {}) {
    LiftBounds();  // a stream behind a bounded one would wait for that one's reader
    int ticket;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ticket = ++lastTicket_;
      Job job;
      job.ticket = ticket;
      job.sql = sql;
      job.stream = true;
      job.columns = columns;
      jobs_.push_back(std::move(job));
      streams_[ticket];
    }
    wake_.notify_all();
    return ticket;
  }

  // The worker's reading of a stream: blocks growing to a bound, each handed over at once. A
  // stream dropped or finished meanwhile reads on to the result's end, keeping nothing: the
  // statement is never cancelled, so what the select's functions wrote is committed.
  // A stream sent by the worker itself (SendCopiedAhead) has no columns yet: the first result
  // describes them.
  void ReadStream(int ticket, std::vector<RowsetColumn> columns, bool described) {
    const PqApi& pq = Pq();
    const RunningStatement running(cancel_);
    RowReader reader(*this);
    DbResult block;
    QString error;
    DbDiag diag;
    int blockRows = 1024;
    bool keep = true;
    const auto handOver = [&](bool done) {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto it = streams_.find(ticket);
      keep = it != streams_.end() && !it->second.discard;
      if (keep && block.rows && block.rows->RowCount() > 0)
        it->second.blocks.push_back(std::move(block.rows));
      if (it != streams_.end() && described && !it->second.columns) it->second.columns = columns;
      if (done && it != streams_.end()) {
        it->second.done = true;
        if (!error.isEmpty()) {
          it->second.error = std::make_exception_ptr(Failure(error, diag));
          streamErrors_.fetch_add(1, std::memory_order_release);
        }
        if (it->second.orphan) streams_.erase(it);
      }
      block.rows.reset();
      idle_.notify_all();
      // A bounded stream waits here until the caller has taken a block or given the rest up,
      // or its time is over.
      const auto room = [&] {
        const auto s = streams_.find(ticket);
        return done || stop_ || s == streams_.end() || s->second.discard || s->second.bound == 0 ||
               int(s->second.blocks.size()) < s->second.bound;
      };
      while (!room()) {
        const auto until = streams_.find(ticket)->second.boundUntil;
        if (until == std::chrono::steady_clock::time_point::max()) {
          room_.wait(lock);
        } else if (room_.wait_until(lock, until) == std::cv_status::timeout) {
          const auto s = streams_.find(ticket);
          if (s != streams_.end()) s->second.bound = 0;
        }
      }
    };
    for (;;) {
      PGresult* raw = pq.PQgetResult(conn_);
      if (!raw) break;
      ResultGuard r{raw};
      const ExecStatusType st = pq.PQresultStatus(raw);
      if (st == PGRES_COPY_OUT && described && error.isEmpty()) {
        for (;;) {
          if (!block.rows && keep) block.rows = std::make_unique<Rowset>(columns);
          if (!ReadCopy(reader, keep ? block.rows.get() : nullptr, blockRows, nullptr, error))
            break;
          handOver(false);
          blockRows = std::min(blockRows * 2, 16384);
        }
        continue;
      }
      if (EndCopy(st, nullptr, error)) {
        if (pq.PQstatus(conn_) == CONNECTION_BAD) break;
        continue;
      }
      if (!error.isEmpty()) continue;  // drain what is left after an error
      if (st == PGRES_TUPLES_OK && !described) {
        columns = DescribeColumns(raw);
        described = true;
        handOver(false);
      } else if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
        if (!keep) continue;
        if (!block.rows) block.rows = std::make_unique<Rowset>(columns);
        reader.Take(raw, block);
        if (block.rows->RowCount() >= blockRows) {
          handOver(false);
          blockRows = std::min(blockRows * 2, 16384);
        }
      } else if (st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
        error = ErrorText(raw, conn_);
        diag = DiagOf(raw);
        if (error.isEmpty()) error = QStringLiteral("Statement failed");
      }
    }
    handOver(true);
  }

  // Waits until the next result is in without blocking the hook's thread: the hook runs about
  // every 100 ms meanwhile. A broken connection ends the wait; PQgetResult then reports it.
  void AwaitResult(const std::function<void()>& hook) {
    const PqApi& pq = Pq();
    auto last = std::chrono::steady_clock::now();
    while (pq.PQisBusy(conn_)) {
      pollfd fd{pq.PQsocket(conn_), POLLIN, 0};
      const int ready = poll(&fd, 1, 100);
      if (ready != 0 && !pq.PQconsumeInput(conn_)) return;
      const auto now = std::chrono::steady_clock::now();
      if (now - last >= std::chrono::milliseconds(100)) {
        CallHook(hook);
        last = now;
      }
    }
  }

  // Rows of the COPY in progress into rows until they are `limit` (true: more may come) or
  // the data end (false: PQgetResult gives the statement's end then). Without rows, or after
  // a line that does not fit the columns (which sets error), the rest is read and dropped.
  // With a hook the wait for data lets it run about every 100 ms.
  bool ReadCopy(RowReader& reader, Rowset* rows, int limit, const std::function<void()>* hook,
                QString& error) {
    const PqApi& pq = Pq();
    auto last = std::chrono::steady_clock::now();
    for (;;) {
      const bool keep = rows != nullptr && error.isEmpty();
      if (keep && rows->RowCount() >= limit) return true;
      char* line = nullptr;
      const int n = pq.PQgetCopyData(conn_, &line, hook != nullptr ? 1 : 0);
      if (n > 0) {
        if (keep && !reader.TakeCopyRow(line, n, *rows))
          error = QStringLiteral("A row of the result does not match its columns");
        pq.PQfreemem(line);
        continue;
      }
      if (n == 0) {  // no whole row in yet (only without blocking)
        pollfd fd{pq.PQsocket(conn_), POLLIN, 0};
        if (poll(&fd, 1, 100) != 0 && !pq.PQconsumeInput(conn_)) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= std::chrono::milliseconds(100)) {
          CallHook(*hook);
          last = now;
        }
        continue;
      }
      if (n == -2 && error.isEmpty()) error = QString::fromUtf8(pq.PQerrorMessage(conn_)).trimmed();
      return false;
    }
  }

  // A COPY that nobody reads here ends: the rows of a COPY TO STDOUT are read and dropped
  // (its command tag stays), a COPY FROM STDIN is refused with an error. True when st was one.
  bool EndCopy(ExecStatusType st, const std::function<void()>* hook, QString& error) {
    if (st == PGRES_COPY_OUT) {
      RowReader none(*this);
      ReadCopy(none, nullptr, 0, hook, error);
      return true;
    }
    if (st == PGRES_COPY_IN) {
      // The server answers with the error this names, which the caller then raises.
      if (Pq().PQputCopyEnd(conn_, "COPY FROM STDIN is not supported by this client") < 0 &&
          error.isEmpty())
        error = QString::fromUtf8(Pq().PQerrorMessage(conn_)).trimmed();
      return true;
    }
    return false;
  }

  std::vector<RowsetColumn> DescribeColumns(const PGresult* r) const {
    std::vector<RowsetColumn> columns(size_t(Pq().PQnfields(r)));
    std::optional<int> sessionOffset;
    for (int c = 0; c < Pq().PQnfields(r); ++c) {
      RowsetColumn& col = columns[size_t(c)];
      col.name = QString::fromUtf8(Pq().PQfname(r, c));
      col.typeOid = Pq().PQftype(r, c);
      col.typeMod = Pq().PQfmod(r, c);
      col.tableOid = Pq().PQftable(r, c);
      col.tableColumn = Pq().PQftablecol(r, c);
      pgtypes::Describe(col);
      // A time with a zone keeps the offset it was written with, unlike a timestamp, which
      // the server moves into the session's zone: it is read into the session's zone too, at
      // today's offset as the server itself takes for a time without one. Equal moments
      // written in different zones then read the same, next to the timestamps of the result.
      if (col.typeOid == pgtypes::TimeTzOid) {
        if (!sessionOffset) {
          const char* zone = Pq().PQparameterStatus(conn_, "TimeZone");
          sessionOffset = pgtypes::ZoneOffsetSeconds(zone ? QByteArrayView(zone) : QByteArrayView(),
                                                     QDateTime::currentDateTimeUtc());
        }
        col.zoneOffset = sessionOffset;
      }
    }
    return columns;
  }

  // The worker runs one statement at a time on the connection, only while the caller's
  // thread waits or does other work than using the connection.
  void WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      const Job job = std::move(jobs_.front());
      jobs_.pop_front();
      const QByteArray& sql = job.sql;
      const int ticket = running_ = job.ticket;
      runningStream_ = job.stream;
      lock.unlock();
      Ahead done;
      if (job.stream && !job.sql.isEmpty()) {
        if (Pq().PQsendQuery(conn_, job.sql.constData())) {
          ReadStream(ticket, {}, false);
        } else {
          std::lock_guard<std::mutex> streamLock(mutex_);
          Stream& s = streams_[ticket];
          s.done = true;
          s.error = std::make_exception_ptr(LinkFailure());
          streamErrors_.fetch_add(1, std::memory_order_release);
          if (s.orphan) streams_.erase(ticket);
        }
      } else if (job.stream) {
        ReadStream(ticket, job.columns, true);
      } else {
        DbSetWaitHook([this, ticket] { CancelAgainIfGivenUp(ticket); });
        try {
          done.result = Run(sql, {}, true);
        } catch (...) {
          done.error = std::current_exception();
        }
        DbSetWaitHook({});
      }
      lock.lock();
      givenUp_.store(0);
      if (forget_.erase(ticket) == 0 && !job.stream) ahead_[ticket] = std::move(done);
      running_ = 0;
      // Calls waiting for this statement go to the thread that asked for them.
      for (auto it = whenDone_.begin(); it != whenDone_.end();) {
        if (it->ticket != ticket) {
          ++it;
          continue;
        }
        QueueToOwner(std::move(it->done));
        it = whenDone_.erase(it);
      }
      idle_.notify_all();
    }
  }

  // On the worker, about every 100 ms while a statement sent ahead waits for the server.
  void CancelAgainIfGivenUp(int ticket) {
    if (givenUp_.load() != ticket || !cancel_) return;
    char error[256];
    Pq().PQcancel(cancel_, error, int(sizeof error));
  }

  bool WorkerBusy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ != 0 || !jobs_.empty();
  }

  // Until every statement queued ahead has run.
  void WaitForWorker() const {
    LiftBounds();
    WaitUntil([this] { return running_ == 0 && jobs_.empty(); });
  }

  // Until the ticket's statement has run (or it is none the worker has or will have).
  void WaitForTicket(int ticket) const {
    LiftBounds();
    WaitUntil([this, ticket] {
      return running_ != ticket && std::none_of(jobs_.begin(), jobs_.end(), [ticket](const Job& j) {
               return j.ticket == ticket;
             });
    });
  }

  // idle is tested under the lock.
  template <class Pred>
  void WaitUntil(Pred idle) const {
    std::unique_lock<std::mutex> lock(mutex_);
    if (idle()) return;
    if (const auto hook = HookOfThisThread()) {
      const StatementWaitScope waiting;
      while (!idle_.wait_for(lock, std::chrono::milliseconds(100), idle)) {
        lock.unlock();
        CallHook(*hook);
        lock.lock();
      }
      return;
    }
    idle_.wait(lock, idle);
  }

  struct Ahead {
    DbResult result;
    std::exception_ptr error;
  };

  PGconn* conn_ = nullptr;
  PGcancel* cancel_ = nullptr;
  int session_ = 0;  // SessionNumber
  int level_ = 0;
  bool statementSavepoint_ = false;
  // The session's zone as Open set it, set again on a session opened anew.
  QString zone_;
  bool zoneGiven_ = false;
  bool inStatement_ = false;  // a statement of the caller's is waiting for or reading a result

  std::thread worker_;
  mutable std::mutex mutex_;
  mutable std::condition_variable wake_, idle_;
  // The worker's wait for room in a bounded stream.
  mutable std::condition_variable room_;
  // What the caller put off until the connection is next used (PutOff), and its key.
  std::function<void()> putOff_;
  int putOffKey_ = 0;
  struct Job {
    int ticket = 0;
    QByteArray sql;
    // The rest of the caller's result, read by ReadStream; with sql, a statement the worker
    // sends itself and reads as a stream (SendCopiedAhead).
    bool stream = false;
    std::vector<RowsetColumn> columns;
  };
  // A result read behind the caller: the blocks not taken yet, and its end.
  struct Stream {
    std::deque<std::unique_ptr<Rowset>> blocks;
    // Blocks the worker may hold untaken (0: no bound), and until when; any wait on the
    // connection may lift the bound, a const one too.
    mutable int bound = 0;
    std::chrono::steady_clock::time_point boundUntil =
        std::chrono::steady_clock::time_point::max();
    bool done = false;
    bool discard = false;  // nobody takes the rows any more
    bool orphan = false;   // nor asks for its end: gone once it ends
    std::optional<std::vector<RowsetColumn>> columns;  // once described
    std::exception_ptr error;
  };
  std::map<int, Stream> streams_;
  // The select sent ahead (SendCopiedAhead) and its text, until taken or given up.
  int prefetch_ = 0;
  QByteArray prefetchText_;
  std::atomic<int> streamErrors_{0};  // streams ended by an error, ever
  std::deque<Job> jobs_;              // statements waiting for the worker, in order
  int running_ = 0, lastTicket_ = 0;  // running_: the statement in hand, 0 when none
  bool runningStream_ = false;        // the statement in hand is a stream's
  std::atomic<int> givenUp_{0};       // the statement in hand was given up (CancelAhead)
  bool stop_ = false;
  std::map<int, Ahead> ahead_;  // results waiting for their tickets
  std::set<int> forget_;        // tickets whose results nobody takes
  struct WhenDone {
    int ticket = 0;
    std::function<void()> done;
  };
  std::vector<WhenDone> whenDone_;  // calls waiting for their tickets' statements
  // Lives on the thread that made the connection: WhenAheadDone's calls are queued to it, and
  // those not run yet go with it.
  QObject notifier_;
};

}  // namespace

std::unique_ptr<DbConnection> CreatePgConnection() { return std::make_unique<PgConnection>(); }

qint64 DbStatementCount() { return gStatementCount.load(std::memory_order_relaxed); }

int DbCancelRunningStatements() {
  std::lock_guard<std::mutex> lock(gRunningMutex);
  int asked = 0;
  for (auto it = gRunning.begin(); it != gRunning.end(); it = gRunning.upper_bound(*it)) {
    char error[256];
    if (Pq().PQcancel(*it, error, int(sizeof error))) ++asked;
  }
  return asked;
}

void DbSetWaitHook(std::function<void()> hook) {
  if (hook)
    tHook = std::make_shared<const std::function<void()>>(std::move(hook));
  else
    tHook.reset();
}

std::function<void()> DbWaitHook() { return tHook ? *tHook : std::function<void()>(); }
