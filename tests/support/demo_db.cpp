/*
 * Gives each test program its own copy of the demo database: the first DemoDatabase call builds a
 * function-local Clone, which connects as the admin user, drops any copy of the same name, clones
 * the template with retries and then runs the rights function inside the copy, and the copy is
 * dropped when that static is destroyed at exit. AdminConnection and Run wrap libpq; failing to
 * connect, clone or set rights aborts the program. Observe opens a separate session to the copy to
 * read one value.
 */
#include "demo_db.h"

#include "test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testsupport {
namespace {

using PgConn = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// Connects to the given database with the run's host and user; a failed connection aborts, and
// server notices are discarded.
PgConn AdminConnection(const QByteArray& database = "postgres") {
  const QByteArray host = PgHost().toUtf8(), user = PgUser().toUtf8();
  const char* keys[] = {"host", "user", "dbname", nullptr};
  const char* values[] = {host.constData(), user.constData(), database.constData(), nullptr};
  PgConn conn(PQconnectdbParams(keys, values, 0), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    std::fprintf(stderr, "demo: %s", PQerrorMessage(conn.get()));
    std::abort();
  }
  PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

// True only for a statement that returns no rows (PGRES_COMMAND_OK); on failure the server's
// message is copied out when asked for.
bool Run(PGconn* conn, const QByteArray& sql, QByteArray* error = nullptr) {
  PGresult* r = PQexec(conn, sql.constData());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok && error) *error = PQresultErrorMessage(r);
  PQclear(r);
  return ok;
}

class Clone {
 public:
  Clone() {
    // Without a host name_ stays empty, so DemoDatabase returns an empty name and the destructor
    // does nothing.
    if (PgHost().isEmpty()) return;
    const QString source = qEnvironmentVariable("ORV_PG_TEMPLATE", QStringLiteral("orvdemo"));
    // The copy is named after the template and process id, e.g. template orvdemo in process 4242
    // gives "orvdemo_t4242".
    name_ = QStringLiteral("%1_t%2").arg(source).arg(QCoreApplication::applicationPid());
    PgConn conn = AdminConnection();
    Run(conn.get(), "DROP DATABASE IF EXISTS " + name_.toUtf8() + " WITH (FORCE)");
    // Programs clone the same template at the same moment; the server refuses a clone while
    // another session briefly holds the template, so try again.
    QByteArray error;
    // Up to 50 attempts 200 ms apart, about ten seconds, before giving up with the last error.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (Run(conn.get(), "CREATE DATABASE " + name_.toUtf8() + " TEMPLATE " + source.toUtf8(),
              &error)) {
        GiveDatabaseRights();
        return;
      }
      QThread::msleep(200);
    }
    std::fprintf(stderr, "demo: cannot clone %s: %s", qPrintable(source), error.constData());
    std::abort();
  }
  ~Clone() {
    if (name_.isEmpty()) return;
    PgConn conn = AdminConnection();
    Run(conn.get(), "DROP DATABASE IF EXISTS " + name_.toUtf8() + " WITH (FORCE)");
  }
  const QString& Name() const { return name_; }

 private:
  // Rights on a database are not copied with it: the copy gets the demo's own.
  void GiveDatabaseRights() {
    PgConn conn = AdminConnection(name_.toUtf8());
    PGresult* r = PQexec(conn.get(), "SELECT orv_database_rights()");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
      std::fprintf(stderr, "demo: rights of %s: %s", qPrintable(name_), PQresultErrorMessage(r));
    PQclear(r);
    if (!ok) std::abort();
  }

  QString name_;
};

}  // namespace

QString DemoDatabase() {
  // Created on the first call and destroyed at program exit, which drops the copy.
  static Clone clone;
  return clone.Name();
}

QString DemoPassword(const QString& user) { return user; }

QString Observe(const QString& sql) {
  const QByteArray info =
      QStringLiteral("host=%1 dbname=%2 user=%3").arg(PgHost(), DemoDatabase(), PgUser()).toUtf8();
  PgConn c(PQconnectdb(info.constData()), &PQfinish);
  PGresult* r = PQexec(c.get(), sql.toUtf8().constData());
  const QString v =
      PQntuples(r) == 0 ? QStringLiteral("<none>") : QString::fromUtf8(PQgetvalue(r, 0, 0));
  PQclear(r);
  return v;
}

}  // namespace testsupport
