// What runs while a statement waits for the server (the wait hook: a window's events) may use
// other connections but not the waiting one, which libpq would otherwise hand to the newcomer
// by throwing the waiting statement's result away.
#include "pg_test_db.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <latch>
#include <thread>
#include <vector>

namespace {

struct HookScope {
  explicit HookScope(std::function<void()> hook) { DbSetWaitHook(std::move(hook)); }
  ~HookScope() { DbSetWaitHook(nullptr); }
};

TEST(WaitHook, TheWaitingConnectionRefusesUseAndKeepsItsResult) {
  REQUIRE_PG();
  PgTestDb db, other;
  DbConnection& conn = db.Conn();
  struct Use {
    const char* what;
    std::function<void()> call;
  };
  const Use uses[] = {
      {"execute", [&] { conn.Execute("select 1", {}); }},
      {"begin", [&] { conn.StartTransaction(); }},
      {"commit", [&] { conn.Commit(); }},
      {"rollback", [&] { conn.Rollback(); }},
      {"read ahead", [&] { conn.SendAhead("select 1"); }},
      {"close", [&] { conn.Close(); }},
  };
  bool tried = false, waitingSeen = false;
  QString otherAnswer;
  HookScope hook([&] {
    waitingSeen = DbStatementWaiting();
    if (tried) return;
    tried = true;
    for (const Use& u : uses) {
      SCOPED_TRACE(u.what);
      try {
        u.call();
        ADD_FAILURE() << "the busy connection was used";
      } catch (const EDbError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("busy"))) << e.what();
      }
    }
    otherAnswer = other.Scalar("select 7");
  });
  EXPECT_FALSE(DbStatementWaiting());
  EXPECT_EQ(db.Scalar("select 42 from pg_sleep(0.4)"), QStringLiteral("42"));
  EXPECT_TRUE(tried);
  EXPECT_TRUE(waitingSeen);
  EXPECT_EQ(otherAnswer, QStringLiteral("7"));
  EXPECT_FALSE(DbStatementWaiting());
  // Afterwards the connection serves as before.
  EXPECT_TRUE(conn.IsOpen());
  EXPECT_EQ(db.Scalar("select 2"), QStringLiteral("2"));
}

TEST(WaitHook, WorkPutOffDuringAWaitRunsOnceWhenNoWaitIsLeft) {
  REQUIRE_PG();
  PgTestDb db;
  std::vector<int> ran;
  bool ranWhileWaiting = false;
  const auto work = [&](int key) {
    return [&, key] {
      ran.push_back(key);
      ranWhileWaiting = ranWhileWaiting || DbStatementWaiting();
    };
  };
  EXPECT_FALSE(DbPutOffWhileWaiting(9, work(9)));  // no wait: the caller runs it itself
  bool putOff = false;
  HookScope hook([&] {
    QCoreApplication::processEvents();  // as a window's wait does
    if (putOff) return;
    putOff = true;
    for (int key : {1, 2, 1, 1}) EXPECT_TRUE(DbPutOffWhileWaiting(key, work(key)));
  });
  EXPECT_EQ(db.Scalar("select 1 from pg_sleep(0.3)"), QStringLiteral("1"));
  // Not at the wait's end: the statement still holds its connection then.
  EXPECT_TRUE(ran.empty());
  // The next statement's wait lets the queued work through; it waits for that one as well.
  EXPECT_EQ(db.Scalar("select 2 from pg_sleep(0.3)"), QStringLiteral("2"));
  EXPECT_TRUE(ran.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_FALSE(ranWhileWaiting);
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.size(), 2u);
}

// A report run on another thread sets its own hook and gives it back: the statements of both
// threads wait at once, each with its own hook, and this thread's hook is still there after.
TEST(WaitHook, EachThreadHasItsOwn) {
  REQUIRE_PG();
  PgTestDb db;
  const std::thread::id here = std::this_thread::get_id();
  int mine = 0, mineElsewhere = 0;
  HookScope hook([&] { ++(std::this_thread::get_id() == here ? mine : mineElsewhere); });
  std::latch bothWait(2);
  int theirs = 0;
  bool theirsHere = false, sawMine = true;
  std::thread other([&] {
    PgTestDb otherDb;
    sawMine = bool(DbWaitHook());
    HookScope own([&] {
      ++theirs;
      theirsHere = theirsHere || std::this_thread::get_id() == here;
    });
    bothWait.arrive_and_wait();
    EXPECT_EQ(otherDb.Scalar("select 1 from pg_sleep(0.4)"), QStringLiteral("1"));
  });
  bothWait.arrive_and_wait();
  EXPECT_EQ(db.Scalar("select 2 from pg_sleep(0.4)"), QStringLiteral("2"));
  other.join();
  EXPECT_FALSE(sawMine);
  EXPECT_GT(mine, 0);
  EXPECT_GT(theirs, 0);
  EXPECT_EQ(mineElsewhere, 0);
  EXPECT_FALSE(theirsHere);
  ASSERT_TRUE(DbWaitHook());
  mine = 0;
  EXPECT_EQ(db.Scalar("select 3 from pg_sleep(0.3)"), QStringLiteral("3"));
  EXPECT_GT(mine, 0);
}

// A COMMIT that waits for the server (here a deferred check that waits for a lock another
// session holds until the third call) and a statement's
// description that waits for a table another session holds let the hook run as a statement
// does, the connection refusing use meanwhile.
TEST(WaitHook, CommitAndDescribeWaitAsStatementsDo) {
  REQUIRE_PG();
  PgTestDb db, other;
  DbConnection& conn = db.Conn();
  db.Exec("create table slow_commit (n int)");
  db.Exec(
      "create function slow_check() returns trigger language plpgsql as "
      "$$ begin perform pg_advisory_xact_lock(4711); return null; end $$");
  db.Exec(
      "create constraint trigger slow_check after insert on slow_commit "
      "deferrable initially deferred for each row execute function slow_check()");
  int calls = 0;
  QString refused;
  std::function<void()> release;  // the other session's lock, given up from within the wait
  HookScope hook([&] {
    if (++calls == 1 && DbStatementWaiting()) {
      try {
        conn.Execute("select 1", {});
      } catch (const EDbError& e) {
        refused = e.Message();
      }
    }
    if (calls == 3 && release) std::exchange(release, nullptr)();
  });
  const QByteArray table = db.Schema().toUtf8() + ".slow_commit";
  const struct {
    const char* what;
    std::function<void()> run;
  } waits[] = {
      {"commit",
       [&] {
         conn.StartTransaction();
         conn.Execute("insert into slow_commit values (1)", {});
         other.Conn().StartTransaction();
         other.Exec("select pg_advisory_xact_lock(4711)");
         release = [&] { other.Conn().Rollback(); };
         calls = 0;
         conn.Commit();
       }},
      {"describe",
       [&] {
         other.Conn().StartTransaction();
         other.Exec(("lock table " + table + " in access exclusive mode").constData());
         release = [&] { other.Conn().Rollback(); };
         conn.Execute("set lock_timeout = '3s'", {});  // a wait that nothing ends fails
         calls = 0;
         const DbResult described = conn.Describe("select n from slow_commit", {});
         ASSERT_TRUE(described.rows);
         EXPECT_EQ(described.rows->ColumnCount(), 1);
       }},
  };
  for (const auto& w : waits) {
    SCOPED_TRACE(w.what);
    refused.clear();
    w.run();
    EXPECT_GE(calls, 3);
    EXPECT_TRUE(refused.contains(QLatin1String("busy"))) << refused.toStdString();
  }
  EXPECT_EQ(db.Scalar("select count(*) from slow_commit"), QStringLiteral("1"));
}

}  // namespace
