// Results read on demand against the test cluster: the first rows at once, the others as the
// records are reached, the count from the server, and the session left as a caller expects.
#include "item_rows_fixture.h"
#include "recording.h"

#include "platform/data/datasource.h"
#include "platform/data/fields.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

class ReadOnDemand : public ItemRowsTest {
 protected:
  void SetUp() override {
    SetUpItems(1000);
    q.SetReadOnDemand(true);
  }
  // Asked through the list's own session: cursors and transactions belong to it.
  QString Session() {
    TZQuery c(nullptr);
    c.SetConnection(&conn);
    c.SetSQLText(
        "select (select count(*) from pg_cursors) || ' ' || (now() = statement_timestamp())");
    c.Open();
    return c.Fields()[0]->AsString();
  }
};

// Waits until the statements sent ahead on the connection have run, then lets their
// call-backs run as the event loop would.
void AnswersIn(TZConnection& conn) {
  (void)conn.Driver().InTransactionBlock();  // every use of the session waits for the worker
  QCoreApplication::processEvents();
}

TEST_F(ReadOnDemand, ReadsTheFirstRowsThenTheRecordsReached) {
  q.SetSQLText("select id, name from item where id <= :last order by id");
  q.ParamByName("LAST")->SetAsInteger(1000);
  q.Open();
  ASSERT_TRUE(q.ReadsOnDemand());
  EXPECT_EQ(q.ViewCount(), 100);
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);
  // A move reads as far as it goes, not to the end.
  EXPECT_EQ(q.MoveBy(149), 149);
  EXPECT_EQ(q.FieldByName("NAME")->AsString(), "n150");
  EXPECT_EQ(q.RecNo(), 150);
  EXPECT_LT(q.ViewCount(), 1000);
  q.SetRecNo(400);
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 400);
  EXPECT_EQ(q.RecordCount(), 1000);  // the count waits for the server, then holds
  EXPECT_TRUE(q.IsSequenced());
  EXPECT_LT(q.ViewCount(), 1000);

  // A walk sees every record once, in order, and ends on the last.
  int n = 0, expected = 1;
  bool ordered = true;
  for (q.First(); !q.Eof(); q.Next(), ++n, ++expected)
    ordered = ordered && q.FieldByName("ID")->AsInteger() == expected;
  EXPECT_EQ(n, 1000);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1000);
  EXPECT_FALSE(q.ReadsOnDemand());  // every row read: the cursor is closed
  EXPECT_EQ(Session(), "0 true");
}

TEST_F(ReadOnDemand, LastLocateAndBookmarksReachUnreadRecords) {
  q.SetSQLText("select id, name from item order by id");
  q.Open();
  q.Last();
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1000);
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecNo(), 1000);
  q.Close();

  q.Open();
  EXPECT_TRUE(q.Locate("NAME", Variant("n300"), 0));
  EXPECT_EQ(q.RecNo(), 300);
  EXPECT_LT(q.ViewCount(), 1000);
  const TBookmark mark = q.GetBookmark();
  q.First();
  EXPECT_TRUE(q.BookmarkValid(mark));
  q.GotoBookmark(mark);
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 300);
  EXPECT_EQ(q.Lookup("ID", Variant(999), "NAME").ToString(), "n999");
  EXPECT_FALSE(q.Locate("NAME", Variant("none"), 0));  // read to the end, not found
  EXPECT_EQ(q.ViewCount(), 1000);
  EXPECT_EQ(q.RecNo(), 300);  // a failed search leaves the cursor where it stood
}

TEST_F(ReadOnDemand, TheCountArrivesOnTheEventLoopAndOnlyTheCountChanges) {
  TDataSource source(nullptr);
  TRecordingLink link;
  OpenIdsHeard(source, link);
  EXPECT_FALSE(q.IsSequenced());
  link.log.clear();
  AnswersIn(conn);
  ASSERT_TRUE(q.IsSequenced());
  EXPECT_EQ(link.log, QStringList{"RecordCountChanged"});
  EXPECT_EQ(q.RecordCount(), 1000);
  EXPECT_EQ(q.ViewCount(), 100);  // the count reads no rows
  link.SetDataSource(nullptr);
}

// A count asked for before the server's arrives is told to the links all the same: a caption
// that shows it would otherwise never hear of it.
TEST_F(ReadOnDemand, ACountAskedBeforeItArrivesIsHeard) {
  TDataSource source(nullptr);
  TRecordingLink link;
  OpenIdsHeard(source, link);
  link.log.clear();
  EXPECT_EQ(q.RecordCount(), 1000);
  AnswersIn(conn);
  EXPECT_EQ(link.log, QStringList{"RecordCountChanged"});
  EXPECT_EQ(q.RecordCount(), 1000);
  link.SetDataSource(nullptr);
}

// The link's window is the same as over a result read whole: a window grown at the last row
// read reaches past it, and the rows there are read.
TEST_F(ReadOnDemand, ALinkWindowReachesPastTheRowsRead) {
  TDataSource source(nullptr);
  source.SetDataSet(&q);
  TRecordingLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(30);
  q.SetSQLText("select id from item order by id");
  q.Open();
  ASSERT_EQ(q.ViewCount(), 100);
  q.SetRecNo(100);
  EXPECT_EQ(link.FirstRecord(), 70);
  link.SetBufferCount(50);  // a taller grid
  EXPECT_EQ(link.FirstRecord(), 70);
  EXPECT_EQ(link.RecordCount(), 50);
  EXPECT_EQ(link.ActiveRecord(), 29);
  link.SetDataSource(nullptr);
}

TEST_F(ReadOnDemand, ShortResultsAndTransactionsReadWhole) {
  q.SetSQLText("select id from item where id <= 99 order by id");
  q.Open();
  EXPECT_FALSE(q.ReadsOnDemand());
  EXPECT_TRUE(q.IsSequenced());
  EXPECT_EQ(q.RecordCount(), 99);
  EXPECT_EQ(Session(), "0 true");  // no cursor, no transaction left open
  q.Close();

  // Inside the caller's transaction the cursor's COMMIT would be the caller's: read whole.
  conn.StartTransaction();
  q.SetSQLText("select id from item order by id");
  q.Open();
  EXPECT_FALSE(q.ReadsOnDemand());
  EXPECT_EQ(q.RecordCount(), 1000);
  EXPECT_EQ(conn.Driver().TransactionLevel(), 1);
  conn.Rollback();
  q.Close();

  // Statements no cursor takes run once, read whole.
  for (const char* sql :
       {"with gone as (delete from item where id > 880 returning id) select id from gone",
        "select id from item where id <= 200 for update"}) {
    q.SetSQLText(sql);
    q.Open();
    EXPECT_FALSE(q.ReadsOnDemand()) << sql;
    EXPECT_GE(q.RecordCount(), 120) << sql;
    q.Close();
  }
  EXPECT_EQ(Committed("select count(*) from %1.item"), "880");
  EXPECT_EQ(Session(), "0 true");
}

// A save on the list's connection really commits while the list keeps its rows on the server,
// and the list reads on after it.
TEST_F(ReadOnDemand, SavesCommitWhileTheRestWaitsOnTheServer) {
  q.SetSQLText("select id, name from item order by id");
  q.Open();
  ASSERT_TRUE(q.ReadsOnDemand());
  q.SetRecNo(50);
  q.Edit();
  q.FieldByName("NAME")->SetAsString("changed");
  q.Post();
  EXPECT_EQ(Committed("select name from %1.item where id = 50"), "changed");
  EXPECT_FALSE(conn.InTransaction());

  TZQuery w(nullptr);
  w.SetConnection(&conn);
  w.SetSQLText("update item set name = 'late' where id = 900");
  w.ExecSQL();
  EXPECT_EQ(Committed("select name from %1.item where id = 900"), "late");

  // The list's result was fixed when it opened; a refresh reads anew and keeps the place.
  q.SetRecNo(900);
  EXPECT_EQ(q.FieldByName("NAME")->AsString(), "n900");
  q.Refresh();
  EXPECT_EQ(q.RecNo(), 900);
  EXPECT_EQ(q.FieldByName("NAME")->AsString(), "late");
  EXPECT_TRUE(q.ReadsOnDemand());
  EXPECT_EQ(q.RecordCount(), 1000);
}

TEST_F(ReadOnDemand, DeleteAtTheEndOfTheRowsReadStandsOnTheNextRecord) {
  q.SetSQLText("select id, name from item order by id");
  q.Open();
  const int read = q.ViewCount();
  q.SetRecNo(read);
  q.Delete();
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), read + 1);
  EXPECT_EQ(q.RecordCount(), 999);
  EXPECT_EQ(Committed("select count(*) from %1.item"), "999");
}

TEST_F(ReadOnDemand, LocalFilterAndOrderReadEveryRow) {
  q.SetSQLText("select id, name from item order by id");
  q.Open();
  q.SetIndexFieldNames("ID DESC");
  EXPECT_FALSE(q.ReadsOnDemand());
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);  // the current record stays
  q.First();
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1000);
  q.SetIndexFieldNames("");
  q.SetFilter("ID >= 995");
  q.SetFiltered(true);
  EXPECT_EQ(q.RecordCount(), 6);
  q.Close();
  // Opened with a filter: read whole from the start.
  q.Open();
  EXPECT_FALSE(q.ReadsOnDemand());
  EXPECT_EQ(q.RecordCount(), 6);
}

// An error in rows past the first ones comes when those rows are reached; the rows read stay,
// and the session is left idle, not inside a failed transaction.
TEST_F(ReadOnDemand, AnErrorPastTheFirstRowsComesWhenTheyAreReached) {
  // In the first rows: the opening fails, as a whole read would.
  q.SetSQLText("select id, 1 / (id - 50) as x from item order by id");
  EXPECT_THROW(q.Open(), EDatabaseError);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(Session(), "0 true");

  q.SetSQLText("select id, 1 / (id - 500) as x from item order by id");
  q.Open();
  ASSERT_TRUE(q.ReadsOnDemand());
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);
  try {
    q.SetRecNo(600);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("division by zero")) << e.what();
  }
  EXPECT_FALSE(q.ReadsOnDemand());
  EXPECT_EQ(q.RecordCount(), 100);
  EXPECT_EQ(Session(), "0 true");
  q.Close();

  // The same when the count's answer brings it.
  q.Open();
  AnswersIn(conn);
  EXPECT_FALSE(q.IsSequenced());
  EXPECT_THROW(q.RecordCount(), EDatabaseError);
  EXPECT_EQ(q.RecordCount(), 100);
  EXPECT_EQ(Session(), "0 true");
}

TEST_F(ReadOnDemand, ClosingLeavesNothingBehind) {
  q.SetSQLText("select id from item order by id");
  for (int round = 0; round < 3; ++round) {
    q.Open();
    q.SetRecNo(300 * round + 1);
    q.Close();
  }
  EXPECT_EQ(Session(), "0 true");

  // Closed while the server still sets the rest aside (20 s of it): that work is given up.
  q.SetSQLText(
      "select i, case when i > 100 then pg_sleep(0.01) end from generate_series(1, 2100) i");
  QElapsedTimer t;
  t.start();
  q.Open();
  q.Close();
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_EQ(Session(), "0 true");
}

// A select whose function writes, on every row or only on one row past the first ones (the rest
// then read behind the walk, or in hand at once): however the list is left, every write it
// made is committed, once, and the records and the count are those of the select. The writes
// take numbers from a sequence, which no rollback gives back: a write made and then lost shows
// as a number missing from the table.
TEST_F(ReadOnDemand, ASelectThatWritesKeepsEveryWrite) {
  conn.ExecuteDirect(
      "create table written (n bigint);"
      "create sequence tick;"
      "create function write_at(i int, at int) returns int language plpgsql as $$"
      " begin if at = 0 or i = at then insert into written values (nextval('tick')); end if;"
      // the rows after the write outlast any leaving
      " if at > 0 and i > at and i <= at + 500 then perform pg_sleep(0.002); end if;"
      " return i; end $$");
  const auto ticks = [this] {
    return Committed("select case when is_called then last_value else 0 end from %1.tick");
  };
  const auto inOrder = [this](int from) {
    bool ordered = true;
    for (q.SetRecNo(from); !q.Eof(); q.Next())
      ordered = ordered && q.FieldByName("N")->AsInteger() == q.RecNo();
    return ordered;
  };
  int rows = 0;
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"at once, once the select has written",
       [&] {
         QElapsedTimer t;
         t.start();
         while (ticks() == "0" && t.elapsed() < 10000) {
           QCoreApplication::processEvents();
           QThread::msleep(5);
         }
         EXPECT_NE(ticks(), "0");
       }},
      {"after scrolling",
       [&] {
         for (int recNo : {rows * 3 / 10, 100, 101, 50}) {
           q.SetRecNo(recNo);
           EXPECT_EQ(q.FieldByName("N")->AsInteger(), recNo);
         }
       }},
      {"after the count",
       [&] {
         EXPECT_EQ(q.RecordCount(), rows);
         EXPECT_TRUE(inOrder(1));
         EXPECT_EQ(q.RecNo(), rows);
         EXPECT_EQ(q.RecordCount(), rows);
       }},
  };
  struct Case {
    int at, rows, writes;
  };
  for (const Case& c : {Case{0, 20000, 20000}, Case{5000, 20000, 1}, Case{500, 1000, 1}}) {
    rows = c.rows;
    const int writes = c.writes;
    for (const auto& [way, leave] : ways) {
      SCOPED_TRACE(QStringLiteral("writes at %1 of %2, left %3")
                       .arg(c.at)
                       .arg(rows)
                       .arg(way)
                       .toStdString());
      conn.ExecuteDirect("truncate written; alter sequence tick restart");
      q.SetSQLText(QStringLiteral("select write_at(i, %1) as n from generate_series(1, %2) i")
                       .arg(c.at)
                       .arg(rows));
      q.Open();
      EXPECT_EQ(q.FieldByName("N")->AsInteger(), 1);
      leave();
      q.Close();
      EXPECT_EQ(Committed("select count(*) from %1.written").toInt(), writes);
      EXPECT_EQ(ticks().toInt(), writes);
      EXPECT_EQ(Session(), "0 true");
    }
  }
}

// A temporary table may be written in a read-only transaction: a select that fills one in its
// first rows is read whole, so each of its rows writes once (a held cursor's COMMIT runs the
// select again from its start).
TEST_F(ReadOnDemand, ASelectThatFillsATemporaryTableWritesEachRowOnce) {
  conn.ExecuteDirect(
      "create temp table scratch (i int);"
      "create function fill_scratch(i int) returns int language plpgsql as $$"
      " begin insert into scratch values (i); return i; end $$");
  q.SetSQLText("select fill_scratch(i) as n from generate_series(1, 3000) i");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3000);
  q.Close();
  TZQuery c(nullptr);
  c.SetConnection(&conn);
  c.SetSQLText("select count(*), count(distinct i) from scratch");
  c.Open();
  EXPECT_EQ(c.Fields()[0]->AsInteger(), 3000);
  EXPECT_EQ(c.Fields()[1]->AsInteger(), 3000);
}

}  // namespace
