// Long results read behind the caller against the test cluster: the opening waits for the
// first rows, the worker reads the rest while the records are walked, and every use of the
// dataset and of its connection sees the whole result as if it had been read at the opening;
// leaving early never cancels the rest, and an error in it always reaches the caller.
#include "item_rows_fixture.h"
#include "recording.h"

#include "platform/data/datasource.h"
#include "platform/data/fields.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 5000;

class ReadBehind : public ItemRowsTest {
 protected:
  void SetUp() override { SetUpItems(kRows); }
  // Asked through the dataset's own session: whether it is inside a transaction.
  QString Session() {
    TZQuery c(nullptr);
    c.SetConnection(&conn);
    c.SetSQLText("select (now() = statement_timestamp())::text");
    c.Open();
    return c.Fields()[0]->AsString();
  }
  // Every record from the first on: its IDs in order, and whether they ran 1, 2, 3, ...
  static int Walk(TDataSet& ds, bool& ordered) {
    int n = 0;
    ordered = true;
    for (ds.First(); !ds.Eof(); ds.Next())
      if (ds.FieldByName("ID")->AsInteger() != ++n) ordered = false;
    return n;
  }
};

TEST_F(ReadBehind, OpensOnTheFirstRowsAndWalksTheWholeResultInOrder) {
  q.SetSQLText("select id, name from item where id <= :last order by id");
  q.ParamByName("LAST")->SetAsInteger(kRows);
  q.Open();
  EXPECT_LT(q.ViewCount(), kRows);
  EXPECT_EQ(q.FieldByName("NAME")->AsString(), "n1");
  bool ordered = false;
  EXPECT_EQ(Walk(q, ordered), kRows);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(q.RecordCount(), kRows);
  EXPECT_TRUE(q.IsSequenced());
  EXPECT_EQ(Session(), "true");

  // Short results come whole, as before.
  q.Close();
  q.ParamByName("LAST")->SetAsInteger(999);
  q.Open();
  EXPECT_TRUE(q.IsSequenced());
  EXPECT_EQ(q.ViewCount(), 999);
}

// The same statement read whole (inside a transaction) gives the same records.
TEST_F(ReadBehind, GivesWhatAWholeReadGives) {
  const auto values = [this] {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
      out << q.FieldByName("ID")->AsString() + q.FieldByName("NAME")->AsString();
    return out;
  };
  q.SetSQLText("select id, name from item order by name");
  q.Open();
  EXPECT_LT(q.ViewCount(), kRows);
  const QStringList behind = values();
  q.Close();
  conn.StartTransaction();
  q.Open();
  EXPECT_EQ(q.ViewCount(), kRows);
  EXPECT_EQ(values(), behind);
  conn.Rollback();
}

TEST_F(ReadBehind, CountLastLocateAndBookmarksReachTheRowsNotReadYet) {
  q.SetSQLText("select id, name from item order by id");
  q.Open();
  EXPECT_EQ(q.RecordCount(), kRows);  // waits for the worker's end
  q.Last();
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), kRows);
  EXPECT_EQ(q.RecNo(), kRows);
  q.Close();

  q.Open();
  EXPECT_TRUE(q.Locate("NAME", Variant("n4300"), 0));
  EXPECT_EQ(q.RecNo(), 4300);
  const TBookmark mark = q.GetBookmark();
  q.First();
  q.GotoBookmark(mark);
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 4300);
  EXPECT_EQ(q.Lookup("ID", Variant(4999), "NAME").ToString(), "n4999");
  EXPECT_FALSE(q.Locate("NAME", Variant("none"), 0));
  EXPECT_EQ(q.RecNo(), 4300);

  // Sorting by a field reads every row first.
  q.SetIndexFieldNames("ID DESC");
  q.First();
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), kRows);
  EXPECT_EQ(q.RecordCount(), kRows);
}

TEST_F(ReadBehind, TheCountArrivesOnTheEventLoop) {
  TDataSource source(nullptr);
  TRecordingLink link;
  OpenIdsHeard(source, link);
  (void)conn.Driver().InTransactionBlock();  // every use of the session waits for the worker
  link.log.clear();
  QCoreApplication::processEvents();
  ASSERT_TRUE(q.IsSequenced());
  EXPECT_EQ(link.log, QStringList{"RecordCountChanged"});
  EXPECT_EQ(q.RecordCount(), kRows);
  link.SetDataSource(nullptr);
}

// Other statements on the connection wait for the worker; the dataset's rows stay whole, and
// its saves commit.
TEST_F(ReadBehind, OtherStatementsAndSavesWaitForTheRest) {
  q.SetSQLText("select id, name from item order by id");
  q.Open();
  TZQuery other(nullptr);
  other.SetConnection(&conn);
  other.SetSQLText("select id from item order by id desc");
  other.Open();
  bool ordered = false;
  EXPECT_EQ(Walk(other, ordered), kRows);
  EXPECT_FALSE(ordered);

  q.SetRecNo(20);
  q.Edit();
  q.FieldByName("NAME")->SetAsString("changed");
  q.Post();
  EXPECT_EQ(Committed("select name from %1.item where id = 20"), "changed");
  EXPECT_EQ(Walk(q, ordered), kRows);
  EXPECT_TRUE(ordered);

  // A refresh reads anew and keeps the place.
  conn.ExecuteDirect("update item set name = 'late' where id = 3000");
  q.SetRecNo(3000);
  q.Refresh();
  EXPECT_EQ(q.RecNo(), 3000);
  EXPECT_EQ(q.FieldByName("NAME")->AsString(), "late");
  EXPECT_EQ(q.RecordCount(), kRows);
}

// An error in rows past the first ones comes when they are reached; the rows read stay and
// the session is left idle.
TEST_F(ReadBehind, AnErrorPastTheFirstRowsComesWhenTheyAreReached) {
  q.SetSQLText("select id, 1 / (id - 50) as x from item order by id");
  EXPECT_THROW(q.Open(), EDatabaseError);
  EXPECT_FALSE(q.Active());

  // No sort: the server computes each row as it sends it.
  q.SetSQLText("select id, 1 / (id - 4000) as x from generate_series(1, 5000) id");
  q.Open();
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);
  try {
    q.SetRecNo(4500);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("division by zero")) << e.what();
  }
  const int kept = q.RecordCount();
  EXPECT_GE(kept, 1000);
  EXPECT_LT(kept, 4000);
  EXPECT_EQ(Session(), "true");
  q.Close();

  // The same when the count asks first.
  q.Open();
  EXPECT_THROW(q.RecordCount(), EDatabaseError);
  EXPECT_LT(q.RecordCount(), 4000);
  EXPECT_EQ(Session(), "true");
}

// A select whose function writes: leaving the dataset before its last rows, whichever way,
// reads the rest to its end, so the writes of every row are committed, none cancelled.
TEST_F(ReadBehind, LeavingEarlyKeepsWhatTheSelectWrote) {
  conn.ExecuteDirect(
      "create table written (i int);"
      "create function write_row(i int) returns int language plpgsql as $$"
      " begin insert into written values (i);"
      " if i > 1000 then perform pg_sleep(0.0005); end if;"  // the rest outlasts any cancel
      " return i; end $$");
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"close", [this] { q.Close(); }},
      {"disconnect", [this] { conn.Disconnect(); }},
      {"destroy", [this] {
         TZQuery other(nullptr);
         other.SetConnection(&conn);
         other.SetSQLText("select write_row(i) from generate_series(1, 3000) i");
         other.Open();
         EXPECT_LT(other.ViewCount(), 3000);
       }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    if (!conn.Connected()) ConnectInSchema(conn, *db);
    conn.ExecuteDirect("truncate written");
    q.SetSQLText("select write_row(i) from generate_series(1, 3000) i");
    if (std::string(name) != "destroy") {
      q.Open();
      EXPECT_LT(q.ViewCount(), 3000);
    }
    leave();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(Committed("select count(*) from %1.written"), "3000");
  }
}

// An error in rows the worker reads after the opening is never lost: the next step, read or
// close raises it, though the walk has not reached those rows.
TEST_F(ReadBehind, AnErrorAfterTheOpeningReachesTheCaller) {
  const char* failing = "select id, 1 / (id - 4000) as x from generate_series(1, 5000) id";
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"close", [this] { q.Close(); }},
      {"next", [this] { q.Next(); }},
      {"count", [this] { (void)q.RecordCount(); }},
      {"last", [this] { q.Last(); }},
      {"refresh", [this] { q.Refresh(); }},
  };
  for (const auto& [name, step] : ways) {
    SCOPED_TRACE(name);
    q.SetSQLText(failing);
    q.Open();
    EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);
    (void)conn.Driver().InTransactionBlock();  // waits until the worker has met the error
    try {
      step();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains("division by zero")) << e.what();
    }
    // Told once: the dataset goes on with the records it has, the session idle.
    if (q.Active()) {
      EXPECT_LT(q.RecordCount(), 4000);
      q.Close();
    }
    EXPECT_EQ(Session(), "true");
  }
}

}  // namespace
