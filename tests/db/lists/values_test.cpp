// The value store over the demo's value table: typed readers with their defaults, writers
// that update or insert and really reach the server, the script root's values when there is
// no value table, and a write with nowhere to go reported instead of lost.
#include "core/toolbox.h"
#include "db/connections.h"
#include "db/value_store.h"
#include "db/query_datasets.h"
#include "lists_fixture.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/memdataset.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace liststest;

namespace {

// An in-memory table with the value columns.
std::unique_ptr<TMemDataSet> MemValues() {
  auto t = std::make_unique<TMemDataSet>(nullptr);
  t->FieldDefs().Add(QStringLiteral("ROOTID"), ftString, 60);
  t->FieldDefs().Add(QStringLiteral("VSTRING"), ftString, 255);
  t->FieldDefs().Add(QStringLiteral("VINTEGER"), ftInteger);
  t->FieldDefs().Add(QStringLiteral("VFLOAT"), ftFloat);
  t->FieldDefs().Add(QStringLiteral("VDATE"), ftDate);
  t->FieldDefs().Add(QStringLiteral("VTIME"), ftTime);
  t->FieldDefs().Add(QStringLiteral("VBOOLEAN"), ftBoolean);
  // ROOTID is the key column, 60 wide, and VSTRING is 255 wide; the typed columns take no size.
  // CreateDataSet turns the definitions into fields, so Append and FieldByName work only after it.
  t->CreateDataSet();
  return t;
}

// Each test starts with an empty value store and an unopened query over val_vallist on the demo
// connection. Tests decide whether and in what order to register it, and they read through it
// right after AddValueTable without opening it.
class ValueStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    // The store is emptied before each test, so no table registered by an earlier test, possibly
    // freed by now, is searched.
    orvvalues::ClearValueTables();
    table_ = std::make_unique<TZQuery>(nullptr);
    table_->SetConnection(DemoConnection());
    table_->SetSQLText(QStringLiteral("select * from val_vallist"));
  }
  // The store forgets its tables before table_ is destroyed, so it never keeps a pointer to a
  // freed query.
  void TearDown() override {
    orvvalues::ClearValueTables();
    table_.reset();
    orvdb::ResetState();
  }
  std::unique_ptr<TZQuery> table_;
};

// Keys match in any case: three spellings of the rate key find the same row, read once as an
// integer and once as a float.
TEST_F(ValueStore, TypedReadersFindKeysInAnyCaseAndAnswerDefaults) {
  orvvalues::AddValueTable(table_.get());
  EXPECT_EQ(orvvalues::GetValueA(S("названиеорганизации")), S("Демо-организация"));
  EXPECT_EQ(orvvalues::GetValueI(S("СтавкаНДС")), 20);
  EXPECT_DOUBLE_EQ(orvvalues::GetValueN(S("СТАВКАНДС")), 20.0);
  EXPECT_DOUBLE_EQ(orvvalues::GetValueD(S("НАЧАЛОГОДА")), EncodeDate(2024, 1, 1));
  EXPECT_DOUBLE_EQ(orvvalues::GetValueT(S("НАЧАЛОДНЯ")), EncodeTime(9, 0, 0, 0));
  EXPECT_TRUE(orvvalues::GetValueL(S("НАЧАЛОДНЯ")));
  // A present key with a null column reads the field's empty value, the integer 0.
  EXPECT_EQ(orvvalues::GetValueI(S("НАЧАЛОГОДА")), 0);

  // An absent key gives no row, empty text, 0, false and Date(). The time reader instead answers
  // Now(), which moves between the call and the check.
  const QString absent = QStringLiteral("NO SUCH KEY");
  EXPECT_EQ(orvvalues::FindValueRow(absent), nullptr);
  EXPECT_EQ(orvvalues::GetValueA(absent), QString());
  EXPECT_EQ(orvvalues::GetValueI(absent), 0);
  EXPECT_EQ(orvvalues::GetValueN(absent), 0.0);
  EXPECT_FALSE(orvvalues::GetValueL(absent));
  EXPECT_DOUBLE_EQ(orvvalues::GetValueD(absent), Date());
  // 1.0 / 24 / 60 is one minute in day units: one day, divided by 24 hours, divided by 60 minutes.
  EXPECT_LT(std::fabs(orvvalues::GetValueT(absent) - Now()), 1.0 / 24 / 60);
}

// GetValue answers the row's first non-null column, whatever its type: the string for the name
// key, the integer for the rate, the time for the start-of-day key. An absent key gives a null
// variant.
TEST_F(ValueStore, UntypedAndDefaultTextReadersTakeTheFirstNonNullColumn) {
  orvvalues::AddValueTable(table_.get());
  EXPECT_EQ(orvvalues::GetValue(S("названиеорганизации")).ToString(), S("Демо-организация"));
  EXPECT_EQ(orvvalues::GetValue(S("СТАВКАНДС")).ToInt(), 20);
  EXPECT_EQ(orvvalues::GetValue(S("НАЧАЛОДНЯ")).ToDateTime(), EncodeTime(9, 0, 0, 0));
  EXPECT_TRUE(orvvalues::GetValue(QStringLiteral("NO SUCH KEY")).IsNull());

  // With no dataset, only the value tables are searched, and the third argument comes back when
  // the key is absent.
  EXPECT_EQ(orvvalues::GetValueText(nullptr, S("ставкандс"), QStringLiteral("x")),
            QStringLiteral("20"));
  EXPECT_EQ(orvvalues::GetValueText(nullptr, QStringLiteral("NO SUCH KEY"), QStringLiteral("x")),
            QStringLiteral("x"));
  // A given dataset is searched first; a key it lacks falls back to the value tables.
  auto own = MemValues();
  // This row shares the rate key but stores "own" as text, so the given dataset wins over the
  // value table's 20. The name key, absent here, falls back to the value table.
  own->Append();
  own->FieldByName(QStringLiteral("ROOTID"))->SetAsString(S("СТАВКАНДС"));
  own->FieldByName(QStringLiteral("VSTRING"))->SetAsString(QStringLiteral("own"));
  own->Post();
  EXPECT_EQ(orvvalues::GetValueText(own.get(), S("ставкандс"), QString()), QStringLiteral("own"));
  EXPECT_EQ(orvvalues::GetValueText(own.get(), S("НАЗВАНИЕОРГАНИЗАЦИИ"), QString()),
            S("Демо-организация"));
}

// Two tables are registered: first the in-memory one holding INMEMORY, then the server table last.
TEST_F(ValueStore, WritersUpdateTheKeysTableAndInsertNewKeysIntoTheLastTable) {
  auto first = MemValues();
  first->Append();
  first->FieldByName(QStringLiteral("ROOTID"))->SetAsString(QStringLiteral("INMEMORY"));
  first->Post();
  orvvalues::AddValueTable(first.get());
  orvvalues::AddValueTable(table_.get());
  auto observer = Observer();

  // The writer answers the written value and updates the row whose key matches in any case. That
  // row is posted, so the table is back in browse.
  EXPECT_EQ(orvvalues::SetValueI(QStringLiteral("inmemory"), 7), 7);
  EXPECT_EQ(first->FieldByName(QStringLiteral("VINTEGER"))->AsInteger(), 7);
  EXPECT_EQ(first->State(), dsBrowse);

  // A key no table holds is inserted into the last registered table. The in-memory table keeps one
  // record, and a separate session sees 42 on the server.
  EXPECT_EQ(orvvalues::SetValueI(QStringLiteral("NEW KEY"), 42), 42);
  EXPECT_EQ(first->RecordCount(), 1);
  EXPECT_EQ(Scalar(*observer,
                   QStringLiteral("select vinteger from val_vallist where rootid = 'NEW KEY'")),
            QStringLiteral("42"));
  // The later writes, whatever the key's case, update the row just inserted. The server's
  // concatenation shows the string, the kept 42, the boolean and the date together.
  orvvalues::SetValueA(QStringLiteral("new key"), S("Ёлка"));
  orvvalues::SetValueL(QStringLiteral("NEW KEY"), true);
  orvvalues::SetValueD(QStringLiteral("NEW KEY"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(Scalar(*observer, QStringLiteral("select vstring || vinteger || vboolean || vdate "
                                             "from val_vallist where rootid = 'NEW KEY'")),
            S("Ёлка42true2024-02-29"));
  EXPECT_EQ(table_->State(), dsBrowse);
}

// The table dataset still reports ReadOnly after the write, yet 10.5 reaches the server, as a
// second session confirms.
TEST_F(ValueStore, TableDatasetsAreWrittenUnderTheirWritePermission) {
  TOrvZeosTLocation table(nullptr);
  table.SetConnection(DemoConnection());
  table.SetListIDText(QStringLiteral("ORV"));
  table.SetTableName(QStringLiteral("val_vallist"));
  orvvalues::AddValueTable(&table);
  EXPECT_DOUBLE_EQ(orvvalues::SetValueN(S("СТАВКАНДС"), 10.5), 10.5);
  EXPECT_TRUE(table.ReadOnly());
  auto observer = Observer();
  EXPECT_EQ(Scalar(*observer, S("select vfloat from val_vallist where rootid = 'СТАВКАНДС'")),
            QStringLiteral("10.5"));
}

TEST_F(ValueStore, WithoutValueTablesTheRootsValuesAreReadAndWritesRaise) {
  auto values = MemValues();
  values->Append();
  values->FieldByName(QStringLiteral("ROOTID"))->SetAsString(QStringLiteral("ROOTKEY"));
  values->FieldByName(QStringLiteral("VSTRING"))->SetAsString(QStringLiteral("from root"));
  values->Post();
  // values is declared before root and app, so it is destroyed after them and the raw pointer in
  // root.Values never outlives it.
  TRootEnvScope env;
  TTestRoot root;
  root.Values = values.get();
  TTestApp app;
  app.Root = &root;

  EXPECT_EQ(orvvalues::GetValueA(QStringLiteral("rootkey")), QStringLiteral("from root"));
  EXPECT_EQ(orvvalues::GetValueText(nullptr, QStringLiteral("ROOTKEY"), QString()),
            QStringLiteral("from root"));
  // The exception is caught by hand so its message can be checked for the key. The root's stored
  // text must stay unchanged afterwards.
  try {
    orvvalues::SetValueA(QStringLiteral("ROOTKEY"), QStringLiteral("lost"));
    FAIL() << "a write without value tables must raise";
  } catch (const TOrvError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("ROOTKEY"))) << e.Message().toStdString();
  }
  EXPECT_EQ(values->FieldByName(QStringLiteral("VSTRING"))->AsString(),
            QStringLiteral("from root"));
  // Once the application has no root, reads find no values and answer empty text.
  app.Root = nullptr;
  EXPECT_EQ(orvvalues::GetValueA(QStringLiteral("ROOTKEY")), QString());
}

// A user who may only read the value table: the refused write reaches the script, and the
// value read afterwards is the stored one, without the refusal coming back at every read.
TEST_F(ValueStore, ARefusedWriteIsRaisedAndNotKept) {
  // The "buh" login may only read this table, so both the update and the insert are refused by the
  // server.
  TZQuery table(nullptr);
  table.SetConnection(DemoConnection(QStringLiteral("buh")));
  table.SetSQLText(QStringLiteral("select * from val_vallist"));
  orvvalues::AddValueTable(&table);
  EXPECT_THROW(orvvalues::SetValueI(S("СтавкаНДС"), 22), Exception);
  // After the refusal the table is out of edit mode, and the next read gives the stored 20, not
  // the refused 22.
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(orvvalues::GetValueI(S("СтавкаНДС")), 20);
  EXPECT_THROW(orvvalues::SetValueA(QStringLiteral("REFUSED KEY"), QStringLiteral("x")), Exception);
  // The refused insert is not kept either: the new key still reads empty.
  EXPECT_EQ(orvvalues::GetValueA(QStringLiteral("REFUSED KEY")), QString());
  auto observer = Observer();
  EXPECT_EQ(Scalar(*observer, S("select vinteger from val_vallist where rootid = 'СТАВКАНДС'")),
            QStringLiteral("20"));
}

// The tables belong to the window that loaded the settings: one freed is no longer asked.
TEST_F(ValueStore, AFreedTableIsForgotten) {
  // gone is registered before table_ and then destroyed. The count drops from 2 to 1, so its key
  // is no longer found while the server table still answers.
  auto gone = MemValues();
  gone->Append();
  gone->FieldByName(QStringLiteral("ROOTID"))->SetAsString(QStringLiteral("GONE"));
  gone->Post();
  orvvalues::AddValueTable(gone.get());
  orvvalues::AddValueTable(table_.get());
  gone.reset();
  EXPECT_EQ(orvvalues::ValueTableCount(), 1);
  EXPECT_EQ(orvvalues::GetValueA(QStringLiteral("GONE")), QString());
  EXPECT_EQ(orvvalues::GetValueA(S("названиеорганизации")), S("Демо-организация"));
}

}  // namespace
