// Times of day with a zone (timetz) read, compared and written against the test cluster.
#include "local_zone.h"
#include "pg_test_db.h"

#include "platform/data/fields.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/data/zupdatesql.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ZonedTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PG();
    db = std::make_unique<PgTestDb>();
    db->Exec(
        "create table tt (id int primary key, t timetz, note text);"
        "insert into tt values (1, '12:00+03', 'a'), (2, '09:00+00', 'b'), (3, '14:30+05:30', 'c'),"
        " (4, '04:00-05', 'd'), (5, '00:15:30.25+00', 'e'), (6, '23:45-01', 'f'), (7, null, 'g');"
        "create table nokey (t timetz, note text); insert into nokey values ('12:00+03', 'a')");
  }

  // A connection whose session works in the zone a property names (none: the client's own).
  std::unique_ptr<TZConnection> Connect(const QString& property) {
    auto conn = std::make_unique<TZConnection>(nullptr);
    ConnectInSchema(*conn, *db, property);
    return conn;
  }

  static std::unique_ptr<TZQuery> Query(TZConnection& conn, const QString& sql) {
    auto q = std::make_unique<TZQuery>(nullptr);
    q->SetConnection(&conn);
    q->SetSQLText(sql);
    return q;
  }

  std::unique_ptr<PgTestDb> db;
};

TEST_F(ZonedTimes, ReadAsTheSameMomentInTheSessionsZone) {
  // The server's own conversion of each value into the session's zone is what the field says.
  struct Case {
    const char* property;
    int hour, minute;  // 09:00 UTC in the session's zone; hour -1: it depends on the season
  };
  const Case cases[] = {
      {"TimeZone=UTC", 9, 0},         {"TimeZone=Asia/Kolkata", 14, 30},
      {"TimeZone=+3", 12, 0},         {"TimeZone=UTC+3", 6, 0},  // POSIX: west of UTC
      {"TimeZone=-04:30", 13, 30},    {"TimeZone=America/New_York", -1, 0},
      {"TimeZone=Etc/GMT-14", 23, 0}, {"TimeZone=-5.5", 3, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    auto conn = Connect(c.property);
    auto q =
        Query(*conn,
              "select id, t, (t at time zone current_setting('TimeZone'))::time as server from tt "
              "order by id");
    q->Open();
    TField* t = q->FieldByName("T");
    EXPECT_EQ(t->DataType(), ftTime);
    const TDateTime rowOne = t->AsDateTime();
    if (c.hour >= 0) {
      EXPECT_EQ(rowOne, EncodeTime(c.hour, c.minute, 0, 0));
    }
    for (; !q->Eof(); q->Next()) {
      SCOPED_TRACE(q->FieldByName("ID")->AsInteger());
      EXPECT_EQ(t->IsNull(), q->FieldByName("SERVER")->IsNull());
      EXPECT_EQ(t->AsDateTime(), q->FieldByName("SERVER")->AsDateTime());
      // Rows one to four are one moment written in four zones.
      if (q->FieldByName("ID")->AsInteger() <= 4) {
        EXPECT_EQ(t->AsDateTime(), rowOne);
      }
    }
  }
}

TEST_F(ZonedTimes, TheClientsZoneServesWithoutAProperty) {
  LocalZone tokyo("Asia/Tokyo");  // +09 all year
  auto conn = Connect(QString());
  auto q = Query(*conn, "select t from tt where id in (1, 4) order by id");
  q->Open();
  EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(18, 0, 0, 0));
  q->Next();
  EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(18, 0, 0, 0));
}

TEST_F(ZonedTimes, WrittenTimesKeepTheirMoment) {
  auto conn = Connect("TimeZone=Asia/Kolkata");
  auto serverSays = [&](const char* condition) {
    return db->Scalar(
        ("select count(*) from " + db->Schema() + ".tt where " + condition).toUtf8().constData());
  };
  // A parameter: a local time means that moment.
  auto ins = Query(*conn, "insert into tt values (8, :T, 'h')");
  ins->ParamByName("T")->SetAsTime(EncodeTime(10, 15, 0, 0));
  ins->ExecSQL();
  EXPECT_EQ(serverSays("id = 8 and t::text = '10:15:00+05:30'"), "1");

  // An edited field: the same, through the dataset's own statements; an untouched one keeps
  // the zone it was written in.
  auto q = Query(*conn, "select id, t, note from tt where id in (1, 8) order by id");
  q->Open();
  EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(14, 30, 0, 0));
  q->Edit();
  q->FieldByName("NOTE")->SetAsString("a2");
  q->Post();
  EXPECT_EQ(serverSays("id = 1 and t::text = '12:00:00+03' and note = 'a2'"), "1");
  q->Next();
  EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(10, 15, 0, 0));
  q->Edit();
  q->FieldByName("T")->SetAsDateTime(EncodeTime(23, 50, 0, 0));
  q->Post();
  EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(23, 50, 0, 0));
  EXPECT_EQ(serverSays("id = 8 and t::text = '23:50:00+05:30'"), "1");
  q->Refresh();
  q->Last();
  EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(23, 50, 0, 0));
}

TEST_F(ZonedTimes, StoredZoneFindsTheRecordToChange) {
  // The server tells times with a zone apart by their zone too: a record is found by the value
  // as stored, not by the same moment in the session's zone.
  auto conn = Connect("TimeZone=UTC");
  TZUpdateSQL upd(nullptr);
  upd.ModifySQL = "update nokey set note = :NOTE where t = :OLD_T";
  for (TZUpdateSQL* update : {static_cast<TZUpdateSQL*>(nullptr), &upd}) {
    SCOPED_TRACE(update ? "update object" : "own statements");
    auto q = Query(*conn, "select t, note from nokey");
    q->SetUpdateObject(update);
    q->Open();
    EXPECT_EQ(q->FieldByName("T")->AsDateTime(), EncodeTime(9, 0, 0, 0));
    q->Edit();
    q->FieldByName("NOTE")->SetAsString(update ? "by update" : "own");
    EXPECT_NO_THROW(q->Post());
    EXPECT_EQ(db->Scalar(("select note from " + db->Schema() + ".nokey").toUtf8().constData()),
              update ? "by update" : "own");
  }
  // A detail's parameter taken from a field keeps the zone as well.
  auto master = Query(*conn, "select t from tt where id = 1");
  master->Open();
  auto detail = Query(*conn, "select id from tt where t = :T order by id");
  detail->ParamByName("T")->AssignField(master->FieldByName("T"));
  detail->Open();
  EXPECT_EQ(detail->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(detail->RecordCount(), 1);
}

}  // namespace
