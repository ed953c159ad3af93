#pragma once
// Statements on this program's copy of the demo, run as the superuser before or between the
// clients' logins.
#include "support/demo_db.h"
#include "support/test_support.h"

#include <QtCore/QString>
#include <gtest/gtest.h>
#include <libpq-fe.h>

// Runs the statement and gives its first value ("" without a row); a failure fails the test.
inline QString DemoSql(const QString& sql) {
  const QByteArray info =
      QStringLiteral("host=%1 dbname=%2 user=%3")
          .arg(testsupport::PgHost(), testsupport::DemoDatabase(), testsupport::PgUser())
          .toUtf8();
  PGconn* c = PQconnectdb(info.constData());
  PGresult* r = PQexec(c, sql.toUtf8().constData());
  const auto status = PQresultStatus(r);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
      << PQresultErrorMessage(r) << sql.toStdString();
  const QString value = status == PGRES_TUPLES_OK && PQntuples(r) > 0
                            ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                            : QString();
  PQclear(r);
  PQfinish(c);
  return value;
}
