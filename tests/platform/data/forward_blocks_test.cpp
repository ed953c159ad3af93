// Block reading put off until the reader knows how it reads, and read as a forward stream:
// the statement runs once, in its place among the connection's statements; the worker reads
// a bounded number of blocks ahead; the count comes at the end or, asked before, from the rest
// read into memory.
#include "item_rows_fixture.h"

#include "platform/data/fields.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Rows enough that the socket's buffers cannot hold a result the worker stops reading.
constexpr int kItemRows = 100000;

class ForwardBlocks : public ItemRowsTest {
 protected:
  void SetUp() override {
    SetUpItems(kItemRows);
    if (!db) return;
    conn.ExecuteDirect(
        "create table written (n serial, what text);"
        "create function write_row(i int) returns int language plpgsql as $$"
        " begin insert into written (what) values ('row ' || i); return i; end $$");
  }
  // The statement put off, block reading of 500 rows.
  void OpenPutOff(const char* sql) {
    q.SetSQLText(sql);
    q.SetFetchBlock(500);
    q.SetPutOffBlocks(true);
    q.Open();
  }
  // The rows from the current block on, through the blocks: their IDs in order?
  int WalkBlocks(bool& ordered) {
    int n = q.BlockStart();
    ordered = true;
    do {
      for (; !q.Eof(); q.Next())
        if (q.FieldByName("ID")->AsInteger() != ++n) ordered = false;
    } while (q.FetchNextBlock());
    return n;
  }
  // Seen from another thread: a statement of this one, on any connection, would first run
  // the select put off.
  QString Written() {
    QString out;
    std::thread([&] {
      out = Committed("select coalesce(string_agg(what, ',' order by n), '') from %1.written");
    }).join();
    return out;
  }
};

// Describing runs nothing; the server still checks the statement.
TEST(PgConnection, DescribeRunsNothing) {
  REQUIRE_PG();
  PgTestDb db;
  db.Exec(
      "create table t (v int); create function w() returns int language sql as "
      "'insert into t values (1) returning v'");
  const DbResult r = db.Conn().Describe("select w() as a, $1::text as b", {DbParam::Text("x")});
  ASSERT_TRUE(r.rows);
  EXPECT_EQ(r.rows->RowCount(), 0);
  ASSERT_EQ(r.rows->ColumnCount(), 2);
  EXPECT_EQ(r.rows->Columns()[1].name, QStringLiteral("b"));
  EXPECT_EQ(db.Scalar("select count(*) from t"), QStringLiteral("0"));
  EXPECT_THROW(db.Conn().Describe("select nope from t", {}), EDbError);
  EXPECT_EQ(db.Scalar("select 2"), QStringLiteral("2"));
}

// What was put off runs before the next statement, once; taken back, it does not run.
TEST(PgConnection, WhatIsPutOffRunsFirst) {
  REQUIRE_PG();
  PgTestDb db;
  db.Exec("create table log (n serial, what text)");
  DbConnection& c = db.Conn();
  const auto putOff = [&c](const char* what) {
    return c.PutOff([&c, what] {
      c.Execute(QByteArray("insert into log (what) values ('") + what + "')", {});
    });
  };
  const int first = putOff("first");
  c.Execute("insert into log (what) values ('next')", {});
  EXPECT_FALSE(c.TakeBack(first));
  putOff("second");
  putOff("third");  // runs the second first
  const int fourth = putOff("fourth");
  c.StartTransaction();
  c.Commit();
  const int fifth = putOff("fifth");
  EXPECT_TRUE(c.TakeBack(fifth));
  EXPECT_FALSE(c.TakeBack(fourth));
  c.Execute("insert into log (what) values ('last')", {});
  EXPECT_EQ(db.Scalar("select string_agg(what, ',' order by n) from log"),
            QStringLiteral("first,next,second,third,fourth,last"));
}

// A bounded stream holds the server back until the reader takes its blocks, until its time
// is over, or until another statement wants the connection or is sent ahead behind it (then
// the rest is read into memory): every row arrives, in order, each way.
TEST_F(ForwardBlocks, ABoundedStreamWaitsForItsReader) {
  PgTestDb watcher;
  DbConnection& c = conn.Driver();
  const QString pid = QString::fromUtf8(c.Execute("select pg_backend_pid()", {}).rows->Cell(0, 0));
  const QByteArray running =
      "select count(*) from pg_stat_activity where state = 'active' and pid = " + pid.toUtf8();
  // Whether the statement still runs after a while; at most 10 s for its end.
  const auto stillRuns = [&](bool ends) {
    for (int i = 0; i < (ends ? 100 : 4); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (watcher.Scalar(running.constData()) == QStringLiteral("0")) return false;
    }
    return true;
  };
  for (const char* way : {"reader", "time", "statement", "sent ahead"}) {
    SCOPED_TRACE(way);
    int stream = 0;
    std::unique_ptr<Rowset> rows =
        c.ExecuteStreamed("select id, name from item order by id", {}, 100, stream).rows;
    ASSERT_NE(stream, 0);
    c.BoundStreamed(stream, 1, std::string(way) == "time" ? 100 : 0);
    EXPECT_EQ(stillRuns(std::string(way) == "time"), std::string(way) != "time");
    if (std::string(way) == "statement") {
      EXPECT_EQ(QString::fromUtf8(c.Execute("select 7", {}).rows->Cell(0, 0)), "7");
    }
    if (std::string(way) == "sent ahead") {
      c.SendCopiedAhead("select 8");
      int other = 0;
      EXPECT_EQ(QString::fromUtf8(c.ExecuteCopied("select 8", 1, other).rows->Cell(0, 0)), "8");
    }
    while (c.TakeStreamed(stream, false, rows)) {
    }
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RowCount(), kItemRows);
    bool ordered = true;
    for (int i = 0; i < kItemRows; ++i) ordered = ordered && rows->Cell(i, 0).toInt() == i + 1;
    EXPECT_TRUE(ordered);
  }
}

// Read forward: the first block at once, the count at the end, no way back; the statement
// ran once.
TEST_F(ForwardBlocks, ReadsOnceFromStartToEnd) {
  OpenPutOff("select id, write_row(id) from item order by id");
  ASSERT_TRUE(q.BlocksPutOff());
  EXPECT_EQ(Written(), QString());
  q.ReadPutOff(true);
  ASSERT_TRUE(q.ReadsForward());
  EXPECT_EQ(q.CursorRowCount(), -1);
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);
  bool ordered = false;
  EXPECT_EQ(WalkBlocks(ordered), kItemRows);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(q.CursorRowCount(), kItemRows);
  EXPECT_THROW(q.SeekRow(0), EDatabaseError);
  q.Close();
  EXPECT_EQ(Committed("select count(distinct what) from %1.written"), QString::number(kItemRows));
}

// The count asked halfway reads the rest into memory; the walk goes on to the end.
TEST_F(ForwardBlocks, TheCountAskedEarlyReadsTheRest) {
  OpenPutOff("select id from item order by id");
  q.ReadPutOff(true);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.FetchNextBlock());
  EXPECT_EQ(q.CountBlockRows(), kItemRows);
  bool ordered = false;
  EXPECT_EQ(WalkBlocks(ordered), kItemRows);
  EXPECT_TRUE(ordered);
}

// Put off, the statement still runs before any later one of the thread, staged, on its
// connection or another; closed unread, it runs all the same; taken up by the reader, it runs
// once.
TEST_F(ForwardBlocks, APutOffStatementKeepsItsPlace) {
  const auto select = "select id, write_row(id) from item where id <= 3 order by id";
  const struct {
    const char* name;
    std::function<void()> then;
    const char* written;
  } ways[] = {
      {"another statement",
       [this] { conn.ExecuteDirect("insert into written (what) values ('other')"); },
       "row 1,row 2,row 3,other"},
      {"a statement on another connection",
       [this] { db->Exec("insert into written (what) values ('other')"); },
       "row 1,row 2,row 3,other"},
      {"closed unread", [this] { q.Close(); }, "row 1,row 2,row 3"},
      {"read as staged blocks",
       [this] {
         EXPECT_EQ(q.RecordCount(), 3);
         EXPECT_FALSE(q.ReadsForward());
       },
       "row 1,row 2,row 3"},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    conn.ExecuteDirect("truncate written");
    OpenPutOff(select);
    EXPECT_EQ(Written(), QString());
    w.then();
    q.Close();
    EXPECT_EQ(Written(), QString::fromUtf8(w.written));
  }
}

}  // namespace
