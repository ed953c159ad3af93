// The dataset function components on list datasets of the demo: copies and continuations of
// the current record through the list control, and default values filled into the current
// record and saved.
#include "db/metadata_registry.h"
#include "db/list_controls.h"
#include "db/lookups.h"
#include "db/list_dataset.h"
#include "lists_fixture.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "script/lib/components_dataset.h"
#include "script/function_components.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace liststest;

namespace {

// Every test starts from a reset demo database with a freshly loaded description registry; the
// lookup layer is started after the registry and finished before the database is reset again.
class ListComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    ResetDatabaseState();
    connection = DemoConnection();
    registry = LoadRegistry(connection);
    orvlookup::Initialize();
    observer = Observer();
  }
  void TearDown() override {
    orvlookup::Finalize();
    ResetDatabaseState();
  }
  // The caller owns the returned dataset. Setting "ID" as the unique key makes the copy and
  // continuation components leave ID null in new records.
  std::unique_ptr<TOrvZeosSPList> Open(const char* id) {
    auto ds = std::make_unique<TOrvZeosSPList>(nullptr);
    BindList(*ds, connection, S(id));
    ds->SetUniqueKeyFields(QStringLiteral("ID"));
    ds->Open();
    return ds;
  }
  // Each component runs with an empty argument block; a result of 0 is what the tests expect for
  // success.
  int Run(TY& y) {
    TYA args;
    return y.Run(&args);
  }
  QString F(TDataSet& ds, const char* name) { return ds.FieldByName(S(name))->AsString(); }

  TRootEnvScope env;
  TZConnection* connection = nullptr;
  TOrvDescList* registry = nullptr;
  std::unique_ptr<DbConnection> observer;
};

TEST_F(ListComponents, CopiesCarryTheRecordAndContinuationsPointBackAtIt) {
  auto orgs = Open("справочник_организации");
  orgs->Last();
  const QString name = F(*orgs, "NAME");
  const int count = orgs->RecordCount();
  tyDS act(nullptr);
  act.SetDataSet(orgs.get());
  // Both copy actions start from the last organisation. Cancel returns the dataset to browse on
  // that same record, so the second action copies the same values.
  for (TDSActionType action : {nbInsertCopy, nbAppendCopy}) {
    SCOPED_TRACE(int(action));
    act.Action = action;
    EXPECT_EQ(Run(act), 0);
    EXPECT_EQ(orgs->State(), dsInsert);
    EXPECT_EQ(F(*orgs, "NAME"), name);
    EXPECT_TRUE(orgs->FieldByName(S("ID"))->IsNull());
    orgs->Cancel();
  }
  // Organisations have no BASEID: a continuation does nothing.
  act.Action = nbAppendCont;
  EXPECT_EQ(Run(act), 0);
  EXPECT_EQ(orgs->State(), dsBrowse);
  EXPECT_EQ(orgs->RecordCount(), count);

  auto docs = Open("документы");
  docs->First();
  const QString id = F(*docs, "ID");
  const QString num = F(*docs, "NUM");
  act.SetDataSet(docs.get());
  // A continuation of the first document opens a new record whose BASEID holds that document's ID,
  // whose TYPEID is "0", and whose NUM is carried over.
  for (TDSActionType action : {nbInsertCont, nbAppendCont}) {
    SCOPED_TRACE(int(action));
    act.Action = action;
    EXPECT_EQ(Run(act), 0);
    ASSERT_EQ(docs->State(), dsInsert);
    EXPECT_EQ(F(*docs, "BASEID"), id);
    EXPECT_EQ(F(*docs, "TYPEID"), S("0"));
    EXPECT_EQ(F(*docs, "NUM"), num);
    docs->Cancel();
  }
}

TEST_F(ListComponents, DefaultValuesAreFilledIntoTheCurrentRecordAndSaved) {
  // The NOTE default is put into the registry before the list is opened, so the fill component has
  // a default to write.
  registry->FindListDesc(S("справочник_организации"))
      ->Props()
      ->FindOrAdd(QStringLiteral("NOTE"))
      ->DefaultValue = S("по умолчанию");
  auto orgs = Open("справочник_организации");
  orgs->Insert();
  orgs->FieldByName(S("NAME"))->SetAsString(S("ООО «Значения»"));
  orgs->FieldByName(S("NOTE"))->SetAsString(S("своя"));
  // The row is saved with its own NOTE, so a passing check proves the fill overwrote a stored
  // value.
  orgs->Post();
  const QString id = F(*orgs, "ID");
  tyDSDefVal fill(nullptr);
  fill.SetDataSet(orgs.get());
  fill.FieldNames = S("NOTE");
  // The fill posts as well: the dataset is back in browse on the same ID, and the second
  // connection reads the new NOTE from the table.
  EXPECT_EQ(Run(fill), 0);
  EXPECT_EQ(orgs->State(), dsBrowse);
  EXPECT_EQ(F(*orgs, "ID"), id);
  EXPECT_EQ(Scalar(*observer, S("select note from orgs where id = ") + id), S("по умолчанию"));

  // A dataset without a list control is left as it is.
  TMemDataSet plain(nullptr);
  plain.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 20);
  plain.CreateDataSet();
  plain.AppendRecord({Variant(S("своя"))});
  fill.SetDataSet(&plain);
  EXPECT_EQ(Run(fill), 0);
  EXPECT_EQ(plain.State(), dsBrowse);
  EXPECT_EQ(F(plain, "NOTE"), S("своя"));
}

}  // namespace
