/*
 * Gives each test its own PostgreSQL schema and the means to reach it. PgTestDb opens a connection
 * with the test cluster's parameters, creates a randomly named schema and points the session's
 * search_path at it; its destructor drops that schema with everything in it. ConnectInSchema
 * points a separate connection component at the same schema.
 */
#include "pg_test_db.h"

#include "platform/data/zconnection.h"
#include "platform/rtl/stringlist.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUuid>

DbConnectParams TestConnectParams() {
  DbConnectParams p;
  p.host = testsupport::PgHost();
  p.user = testsupport::PgUser();
  p.database = testsupport::PgDatabase();
  return p;
}

void ConnectInSchema(TZConnection& conn, const PgTestDb& db, const QString& property) {
  const DbConnectParams p = TestConnectParams();
  conn.SetHostName(p.host);
  conn.SetDatabase(p.database);
  conn.SetUser(p.user);
  if (!property.isEmpty()) conn.Properties()->Add(property);
  conn.Connect();
  // search_path is a session setting, so it is set only once the session exists.
  conn.ExecuteDirect("set search_path = " + db.Schema());
}

PgTestDb::PgTestDb() : conn_(CreatePgConnection()) {
  conn_->Open(TestConnectParams());
  // Id128 gives 32 hex digits with no braces or dashes; 16 of them make a name such as "t_" plus
  // 16 hex digits.
  schema_ = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  Exec(("CREATE SCHEMA " + schema_ + "; SET search_path = " + schema_).toUtf8().constData());
}

PgTestDb::~PgTestDb() {
  // Rolling back every open level first keeps a test's unfinished transaction from making the DROP
  // fail.
  try {
    while (conn_->TransactionLevel() > 0) conn_->Rollback();
    Exec(("DROP SCHEMA " + schema_ + " CASCADE").toUtf8().constData());
  } catch (...) {
    // Cleaning up must not hide the test's own failure; the cluster is thrown away anyway.
  }
}

std::unique_ptr<Rowset> PgTestDb::Exec(const char* sql) { return conn_->Execute(sql, {}).rows; }

QString PgTestDb::Scalar(const char* sql) {
  auto rows = Exec(sql);
  // Commands give no rowset, and a query may give no rows; both read as a null QString.
  if (!rows || rows->RowCount() == 0) return QString();
  return QString::fromUtf8(rows->Cell(0, 0));
}
