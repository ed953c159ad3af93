#pragma once
// A query on a table item (id, name) of numbered rows, in a schema of its own on the test
// cluster: the fixture of the tests of long results read in parts.
#include "pg_test_db.h"
#include "recording.h"

#include "platform/data/datasource.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"

#include <gtest/gtest.h>

#include <memory>

class ItemRowsTest : public ::testing::Test {
 protected:
  // Rows 1..rows named "n1", "n2", ...; skips the test when the run has no cluster.
  void SetUpItems(int rows) {
    REQUIRE_PG();
    db = std::make_unique<PgTestDb>();
    ConnectInSchema(conn, *db);
    conn.ExecuteDirect(
        QStringLiteral("create table item (id int primary key, name varchar(30));"
                       "insert into item select i, 'n' || i from generate_series(1, %1) i")
            .arg(rows));
    q.SetConnection(&conn);
  }
  // Opens the ids in order with `link` on the query, recording what it hears.
  void OpenIdsHeard(TDataSource& source, TRecordingLink& link) {
    source.SetDataSet(&q);
    link.SetDataSource(&source);
    q.SetSQLText("select id from item order by id");
    q.Open();
  }
  // What another session sees: committed rows only; %1 stands for the schema.
  QString Committed(const QString& sql) { return db->Scalar(sql.arg(db->Schema()).toUtf8()); }

  std::unique_ptr<PgTestDb> db;
  TZConnection conn{nullptr};
  TZQuery q{nullptr};
};
