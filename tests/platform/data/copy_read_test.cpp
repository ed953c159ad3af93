// Rows read through COPY's text form are the rows a select gives: the same columns and the
// same cells, whatever the texts hold; a select sent ahead is taken by the same select only.
#include "pg_test_db.h"

#include <gtest/gtest.h>

namespace {

// Every column fact and every cell, one line per row.
QStringList Dump(const Rowset& r) {
  QStringList out;
  for (const RowsetColumn& c : r.Columns())
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
               .arg(c.name)
               .arg(c.typeOid)
               .arg(c.typeMod)
               .arg(int(c.type))
               .arg(c.size)
               .arg(c.precision)
               .arg(c.binary)
               .arg(c.tableOid)
               .arg(c.tableColumn)
               .arg(c.zoneOffset ? QString::number(*c.zoneOffset) : QStringLiteral("-"));
  for (int row = 0; row < r.RowCount(); ++row) {
    QStringList cells;
    for (int c = 0; c < r.ColumnCount(); ++c)
      cells << (r.IsNull(row, c) ? QStringLiteral("<null>")
                                 : QString::fromLatin1(r.Cell(row, c).toByteArray().toHex()));
    out << cells.join(QLatin1Char(' '));
  }
  return out;
}

// ExecuteCopied, the rows read behind the opening taken too.
std::unique_ptr<Rowset> Copied(DbConnection& c, const QByteArray& sql, int firstRows) {
  int stream = 0;
  DbResult r = c.ExecuteCopied(sql, firstRows, stream);
  if (stream != 0)
    while (c.TakeStreamed(stream, true, r.rows)) {
    }
  return std::move(r.rows);
}

class CopyRead : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestConnectParams().host.isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
    db_ = std::make_unique<PgTestDb>();
    db_->Exec(
        "create table hostile (id int primary key, t text, v varchar(40), c char(4), b bytea,"
        " n numeric(10,3), f float8, d date, ts timestamp, tz timetz, ok boolean, a text[],"
        " j json)");
    // Texts that COPY escapes (tab, newline, CR, backslash, the Null marker as a text) or
    // passes as they are (quotes, other control characters, non-ASCII), empty and Null.
    db_->Exec(
        "insert into hostile values"
        " (1, null, '', '', null, null, null, null, null, null, null, null, null),"
        " (2, E'tab\\there\\t', E'new\\nline\\n', E'\\t\\n', '\\x00ff5c0a090d4e', 1.5, -0.1,"
        "  '2024-02-29', '2024-02-29 13:45:00.25', '10:00+03', true,"
        "  array['a\\b', 'c\"d', null, '', E'e\\tf'], '{\"k\": \"v\\\\n\\\"\"}'),"
        " (3, E'\\\\N', '\\N', 'N', '\\x', 0, 1e300, '0001-01-01', 'infinity', '23:59:59-11', false,"
        "  '{}', 'null'),"
        " (4, E'back\\\\slash \\\\\\\\ two', 'quote''s \"dq\"', 'ёЁ', '\\x5c5c', -2.25, 'NaN',"
        "  '2099-12-31', '1900-01-01', '00:00+00', null, array[E'x\\ny'], '[]'),"
        " (5, E'cr\\r\\nlf \\x01\\x07\\x08\\x0b\\x0c\\x1b\\x7f', 'Привет 🙂 €', 'a\tb', '\\x0d0a',"
        "  null, 0, null, null, null, true, null, '\"\\u00e9\"')");
    // Many rows past the opening's first ones, every character code up to 0x7ff among them.
    db_->Exec(
        "insert into hostile (id, t, v, b) select i, repeat(chr(1 + i % 2047), i % 7) ||"
        " case when i % 3 = 0 then E'\\\\' when i % 3 = 1 then E'\\t' else '' end,"
        " case when i % 5 = 0 then null else i::text end, int4send(i)"
        " from generate_series(10, 3000) i");
  }

  std::unique_ptr<PgTestDb> db_;
};

TEST_F(CopyRead, CopiedRowsAreTheSelectedRows) {
  DbConnection& c = db_->Conn();
  const QByteArray sql = "select * from hostile order by id";
  const QStringList selected = Dump(*c.Execute(sql, {}).rows);
  ASSERT_EQ(selected.size(), 13 + 5 + 2991);
  // Read whole at the opening, and mostly behind it; inside a transaction it is read whole.
  for (int firstRows : {100000, 1, 1000}) {
    SCOPED_TRACE(firstRows);
    auto copied = Copied(c, sql, firstRows);
    ASSERT_TRUE(copied);
    EXPECT_EQ(Dump(*copied), selected);
  }
  c.StartTransaction();
  EXPECT_EQ(Dump(*Copied(c, sql + " ;", 10)), selected);
  c.Rollback();

  // The text's own cells, as a check that the dump compares what matters.
  auto r = Copied(c, "select t, v, b from hostile where id in (1, 3) order by id", 10);
  ASSERT_EQ(r->RowCount(), 2);
  EXPECT_TRUE(r->IsNull(0, 0));
  EXPECT_FALSE(r->IsNull(0, 1));
  EXPECT_EQ(r->Cell(0, 1).size(), 0);
  EXPECT_EQ(r->Cell(1, 0).toByteArray(), QByteArray("\\N"));
  EXPECT_EQ(r->Cell(1, 1).toByteArray(), QByteArray("\\N"));
  EXPECT_FALSE(r->IsNull(1, 2));
  EXPECT_EQ(r->Cell(1, 2).size(), 0);

  // No rows: the columns all the same.
  EXPECT_EQ(Dump(*Copied(c, "select * from hostile where false", 10)),
            Dump(*c.Execute("select * from hostile where false", {}).rows));

  // Lines past 64 KiB whose cells are shorter (each tab escaped in two bytes) and longer,
  // between short rows.
  const QByteArray wide =
      "select i, repeat(E'\\t', 20000 * i) || 'x' as t, null as z, 'y' as y"
      " from generate_series(0, 4) i";
  EXPECT_EQ(Dump(*Copied(c, wide, 1)), Dump(*c.Execute(wide, {}).rows));
}

TEST_F(CopyRead, ErrorsAreTheServersAndLeaveTheSessionUsable) {
  DbConnection& c = db_->Conn();
  try {
    Copied(c, "select * from no_such_table", 10);
    FAIL() << "a missing table read";
  } catch (const EDbError& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("no_such_table"))) << e.what();
    EXPECT_EQ(e.SqlState, QStringLiteral("42P01"));
  }
  // Failing after rows were sent: the rows so far are not a result.
  EXPECT_THROW(Copied(c, "select 1 / (3000 - id) from hostile order by id", 10), EDbError);
  EXPECT_EQ(db_->Scalar("select 2"), QStringLiteral("2"));
  c.StartTransaction();
  EXPECT_THROW(Copied(c, "select * from no_such_table", 10), EDbError);
  EXPECT_EQ(db_->Scalar("select count(*) from hostile"), QStringLiteral("2996"));
  c.Commit();
}

// The select sent ahead runs once, for the select of the same text that comes next.
TEST_F(CopyRead, ASelectSentAheadIsTakenOnlyByTheSameSelect) {
  DbConnection& c = db_->Conn();
  db_->Exec("create sequence s");
  const QByteArray sql = "select id, nextval('s') as n from hostile where id < 2000 order by id";

  const qint64 before = DbStatementCount();
  c.SendCopiedAhead(sql);
  auto taken = Copied(c, sql, 10);
  EXPECT_EQ(DbStatementCount() - before, 1);
  ASSERT_EQ(taken->RowCount(), 1995);
  EXPECT_EQ(QString::fromUtf8(taken->Cell(1994, 1)), QStringLiteral("1995"));
  EXPECT_EQ(db_->Scalar("select last_value from s"), QStringLiteral("1995")) << "it ran twice";

  // Another statement first: the select sent ahead is given up, and the select runs anew.
  c.SendCopiedAhead(sql);
  EXPECT_EQ(db_->Scalar("select 'between'"), QStringLiteral("between"));
  c.SendCopiedAhead(sql + " limit 5");
  auto again = Copied(c, sql, 10);
  ASSERT_EQ(again->RowCount(), 1995);
  EXPECT_EQ(QString::fromUtf8(again->Cell(1994, 0)), QStringLiteral("1999"));
  EXPECT_GT(QString::fromUtf8(again->Cell(0, 1)).toInt(), 1995);

  // An error of the select sent ahead is the select's own.
  c.SendCopiedAhead("select * from no_such_table");
  EXPECT_THROW(Copied(c, "select * from no_such_table", 10), EDbError);
  EXPECT_EQ(db_->Scalar("select 3"), QStringLiteral("3"));

  // Nothing is sent inside a transaction; closing gives up what was sent.
  c.StartTransaction();
  const qint64 inside = DbStatementCount();
  c.SendCopiedAhead(sql);
  EXPECT_EQ(DbStatementCount(), inside);
  c.Rollback();
  c.SendCopiedAhead(sql);
  c.Close();
  EXPECT_FALSE(c.IsOpen());
}

// While more rows are awaited (the first ones are in, past the server's send buffer) the
// window's hook runs, and the rows come all the same.
TEST_F(CopyRead, AWaitForRowsLetsTheHookRun) {
  int calls = 0;
  DbSetWaitHook([&calls] { ++calls; });
  auto r = Copied(db_->Conn(), "select i, repeat('x', 20000) from generate_series(1, 3) i,"
                    " lateral (select pg_sleep(case when i = 3 then 0.35 else 0 end)) s", 100);
  DbSetWaitHook({});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->RowCount(), 3);
  EXPECT_GE(calls, 2);
}

// COPY written as a statement ends: its rows to the client are dropped, rows from the client
// are refused; the session goes on.
TEST_F(CopyRead, CopyStatementsEnd) {
  DbConnection& c = db_->Conn();
  DbResult out = c.Execute("copy (select id from hostile) to stdout", {});
  EXPECT_FALSE(out.rows);
  EXPECT_EQ(out.commandTag, QStringLiteral("COPY 2996"));
  try {
    c.Execute("copy hostile (id) from stdin", {});
    FAIL() << "COPY FROM STDIN accepted";
  } catch (const EDbError& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("not supported"))) << e.what();
  }
  EXPECT_EQ(db_->Scalar("select count(*) from hostile"), QStringLiteral("2996"));
}

}  // namespace
