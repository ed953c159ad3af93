// The dataset factory by kind, the lookup datasets of list descriptions and the behaviours of
// list datasets that callers lean on: parameters set by name, batch updates, the commented
// statement line.
#include "core/messages.h"
#include "db/metadata_registry.h"
#include "db/list_controls.h"
#include "db/lookups.h"
#include "db/app_server_mode.h"
#include "db/dataset_routines.h"
#include "db/query_datasets.h"
#include "core/root_environment.h"
#include "lists_fixture.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace liststest;

namespace {

// Filled by the debug trace hook that the fixture installs; the tests only count lines in it.
QStringList gLookupTrace;
void RecordLookup(const QString& text) { gLookupTrace << text; }
// Counts the before-open trace lines that carry a duration. Tests take a count before and after an
// action to tell whether the action opened a dataset.
int Opens() {
  int n = 0;
  for (const QString& t : gLookupTrace)
    if (t.contains(QLatin1String(".DoBeforeOpen: ")) && t.contains(QLatin1String("( duration")))
      ++n;
  return n;
}

class Lookups : public ::testing::Test {
 protected:
  // The trace is cleared last, after the hook is installed, so opens made while loading the
  // registry are not counted by a test.
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    ResetDatabaseState();
    connection = DemoConnection();
    LoadRegistry(connection);
    orvlookup::Initialize();
    orvmsg::EnableDebugTrace();
    orvmsg::SetDebugTraceHook(&RecordLookup);
    gLookupTrace.clear();
  }
  // Unhooks before the reset so nothing is recorded into the global trace once the test ends.
  void TearDown() override {
    orvmsg::SetDebugTraceHook(nullptr);
    ResetDatabaseState();
  }
  TZConnection* connection = nullptr;
};

// Kinds 0 to 5 give classes, with 0 and 1 sharing one class and 2 and 5 sharing another; -1, 6 and
// 1000 give null. Each dataset made is freed.
TEST(DataSetFactory, KindsGiveTheirClassesAndAnyOtherKindNothing) {
  TDataSetFactory f;
  struct Case {
    int kind;
    const char* cls;
  } cases[] = {{0, "TOrvZeosTLocation"},
               {1, "TOrvZeosTLocation"},
               {2, "TOrvZeosSPList"},
               {3, "TOrvZeosQLocation"},
               {4, "TOrvZeosSelectProc"},
               {5, "TOrvZeosSPList"},
               {-1, nullptr},
               {6, nullptr},
               {1000, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TDataSet* ds = f.CreateDataSet(c.kind, nullptr);
    if (c.cls == nullptr) {
      EXPECT_EQ(ds, nullptr);
      continue;
    }
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->ClassName(), QLatin1String(c.cls));
    ds->Free();
  }
}

// In application-server mode the client makes no dataset of its own, and the grid-settings
// reader's statement becomes the call the application server runs.
TEST(DataSetFactory, AnApplicationServerGetsNoDatasetsAndItsStatementText) {
  // Mode and database kind are global, so the test resets at its start and again at its end.
  ResetDatabaseState();
  TDataSetFactory f;
  TOrvZeosSelectProc proc(nullptr);
  orvdbutils::SetSPName(&proc, S("FP_GRIDSETUPS"));
  orvdbutils::SetSPParams(&proc, S(":UID, :ROOTID"));
  const QString before = proc.SQLText();
  orvlookup::PrepareAppServerSQL(&proc);
  EXPECT_EQ(proc.SQLText(), before) << "nothing changes outside that mode";

  // Once the mode is on, every kind from 0 to 5 gives null, even when the list's companion is
  // passed.
  orvappserverintf::SetAppServerModeFrom(S("APPSERVER=Local"));
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(f.CreateDataSet(kind, nullptr), nullptr) << kind;
  TListDesc* list = orvdblists::GetDescList()->AddListDesc(S("FP_GRIDSETUPS"));
  EXPECT_EQ(f.CreateDataSet(5, list->Companion()), nullptr);

  // On Postgres the statement becomes EXEC with the procedure name and its parameters. On Oracle,
  // after the list gets a table name, it becomes a select from the table function under that
  // schema-qualified name.
  orvcls::DBKind = orvcls::dbkPostgres;
  orvlookup::PrepareAppServerSQL(&proc);
  EXPECT_EQ(proc.SQLText(), S("EXEC FP_GRIDSETUPS :UID, :ROOTID"));
  orvcls::DBKind = orvcls::dbkOracle;
  list->SetTableName(S("GRIDS.FP_GRIDSETUPS"));
  orvlookup::PrepareAppServerSQL(&proc);
  EXPECT_EQ(proc.SQLText(), S("SELECT * FROM TABLE(GRIDS.FP_GRIDSETUPS(:UID, :ROOTID))"));
  orvappserverintf::Reset();
  orvcls::DBKind = 0;
  ResetDatabaseState();
}

// The dataset's name is "LU_" followed by a serial. ListOfSerial takes the digits after those
// three characters back to the list; for example, "LU_12" gives the list with serial 12.
TEST_F(Lookups, AListsComponentGetsItsLookupDatasetThatLooksUpByParameters) {
  TListDesc* orgs = orvdblists::GetDescList()->FindListDesc(S("справочник_организации"));
  ASSERT_NE(orgs, nullptr);
  TDataSet* ds = orvlookup::Factory().CreateDataSet(3, orgs->Companion());
  auto* lu = dynamic_cast<TOrvLookupZeos*>(ds);
  ASSERT_NE(lu, nullptr);
  EXPECT_TRUE(lu->Name().startsWith(QLatin1String("LU_")));
  EXPECT_EQ(lu->Owner(), TOrvLookup::Current());
  EXPECT_TRUE(lu->ReadOnly());
  EXPECT_EQ(orvlookup::ListOfSerial(lu->Name().mid(3).toInt()), orgs);

  // The observer reads the committed row, so the lookup is checked against what the server holds.
  // Asking for "ID;NAME" gives an array whose element 0 is the key, 7.
  auto observer = Observer();
  const QString name = Scalar(*observer, QStringLiteral("select name from orgs where id = 7"));
  EXPECT_EQ(lu->Lookup(QStringLiteral("ID"), Variant(7), QStringLiteral("NAME")).ToString(), name);
  const Variant two = lu->Lookup(QStringLiteral("ID"), Variant(7), QStringLiteral("ID;NAME"));
  ASSERT_TRUE(two.IsArray());
  EXPECT_EQ(two.ArrayGet(0).ToInt(), 7);

  // A Null key answers Null without asking the server.
  const int opens = Opens();
  EXPECT_TRUE(lu->Lookup(QStringLiteral("ID"), Variant::Null(), QStringLiteral("NAME")).IsNull());
  // An unchanged count shows that the Null key opened no dataset.
  EXPECT_EQ(Opens(), opens);
  // A key left after the parameters that is all Null: one Null per result field.
  const Variant nulls =
      lu->Lookup(QStringLiteral("ID;NAME"), VarArrayOf({Variant(7), Variant::Null()}),
                 QStringLiteral("ID;NAME"));
  ASSERT_TRUE(nulls.IsArray());
  EXPECT_TRUE(nulls.ArrayGet(0).IsNull() && nulls.ArrayGet(1).IsNull());
}

// A lookup dataset without its list (one read back from a form's text, or whose list went)
// finds the list by the number in its name when it opens.
TEST_F(Lookups, ALookupDatasetWithoutItsListBindsByItsNumberOnOpening) {
  TListDesc* orgs = orvdblists::GetDescList()->FindListDesc(S("справочник_организации"));
  ASSERT_NE(orgs, nullptr);
  TOrvLookup holder(nullptr);
  TOrvLookupZeos lu(&holder);
  lu.SetName(QStringLiteral("LU_") + QString::number(orvlookup::SerialOf(orgs)));
  lu.SetConnection(connection);
  // A single space is the list id of a dataset not yet bound to a list; after the lookup it
  // becomes the list's name.
  ASSERT_EQ(lu.ListID(), QStringLiteral(" "));
  auto observer = Observer();
  EXPECT_EQ(lu.Lookup(QStringLiteral("ID"), Variant(7), QStringLiteral("NAME")).ToString(),
            Scalar(*observer, QStringLiteral("select name from orgs where id = 7")));
  EXPECT_EQ(lu.ListID(), orgs->GetName());
}

// Serial 999999 names no list, so Open throws and the list id stays the single space.
TEST_F(Lookups, ALookupDatasetWhoseNumberNamesNoListStaysUnbound) {
  TOrvLookup holder(nullptr);
  TOrvLookupZeos lu(&holder);
  lu.SetName(QStringLiteral("LU_999999"));
  lu.SetConnection(connection);
  EXPECT_THROW(lu.Open(), Exception);
  EXPECT_EQ(lu.ListID(), QStringLiteral(" "));
}

// Names are taken from the front while they are parameters. With "DOCID;NOPARAM;ID" and 1, 2, 3,
// DOCID takes 1 and taking stops at NOPARAM. What is left is "NOPARAM;ID" with values re-based to
// 0..1, starting with 2, and the changed parameter reopens the dataset once.
TEST_F(Lookups, SetParamValuesTakesTheLeadingParametersAndReopensOnlyOnChange) {
  TOrvZeosSPList ds(nullptr);
  ds.SetListIDText(S("документ_строки"));
  ds.Open();
  const int opens = Opens();
  QString names = QStringLiteral("DOCID;NOPARAM;ID");
  Variant values = VarArrayOf({Variant(1), Variant(2), Variant(3)});
  ds.SetParamValues(names, values);
  EXPECT_EQ(names, QStringLiteral("NOPARAM;ID"));
  ASSERT_TRUE(values.IsArray());
  EXPECT_EQ(values.ArrayLowBound(), 0);
  EXPECT_EQ(values.ArrayHighBound(), 1);
  EXPECT_EQ(values.ArrayGet(0).ToInt(), 2);
  EXPECT_EQ(ds.Params().FindParam(QStringLiteral("DOCID"))->AsInteger(), 1);
  EXPECT_EQ(Opens(), opens + 1);
  for (ds.First(); !ds.Eof(); ds.Next())
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOCID"))->AsInteger(), 1);

  // DOCID is already 1, so nothing reopens, and with every name taken the values are left empty.
  names = QStringLiteral("DOCID");
  values = VarArrayOf({Variant(1)});
  ds.SetParamValues(names, values);
  EXPECT_EQ(Opens(), opens + 1);  // the same value: no reopening
  EXPECT_TRUE(values.IsEmpty());
}

// Turning batch update off refreshes on each call, two opens for two calls, but AfterBatchUpdate
// fires only for the call that ended the batch.
TEST_F(Lookups, BatchUpdateOffRefreshesEveryTimeAndNotifiesOnce) {
  struct TCounter : TObject {
    int n = 0;
    void Count(TDataSet*) { ++n; }
  } counter;
  TOrvZeosSPList ds(nullptr);
  ds.SetListIDText(S("справочник_склады"));
  ds.Open();
  ds.AfterBatchUpdate.Bind<&TCounter::Count>(&counter);
  const int opens = Opens();
  ds.SetBatchUpdate(true);
  EXPECT_TRUE(ds.InBatchUpdate());
  ds.SetBatchUpdate(false);
  ds.SetBatchUpdate(false);
  EXPECT_EQ(counter.n, 1);
  EXPECT_EQ(Opens(), opens + 2);
}

TEST_F(Lookups, ACommentedFirstLineRunsWholeWithItsSemicolon) {
  TOrvZeosSPList ds(nullptr);
  ds.SetConnection(connection);
  // A 1200-character literal makes a long first line, so the field proves the statement was run
  // whole and not cut.
  const QString longText(1200, QLatin1Char('x'));
  ds.SetSQLText(
      QStringLiteral("-- SELECT 1 AS \"A\", '%1' AS \"B\"\n-- the stored call").arg(longText));
  ds.Open();
  EXPECT_EQ(ds.FieldByName(QStringLiteral("B"))->AsString(), longText);
  ds.Close();
  // After closing, the statement starts with "SELECT 1", so the comment marker was taken off the
  // first line.
  EXPECT_TRUE(ds.SQLText().startsWith(QLatin1String("SELECT 1")));
}

// A reload clears ControlFlag on both fields. It shows NAME again because NAME was hidden at run
// time, while ADDRESS stays hidden by its setup.
TEST_F(Lookups, AReloadShowsAgainTheFieldsHiddenAtRunTime) {
  TOrvZeosSPList ds(nullptr);
  ds.SetListIDText(S("справочник_склады"));
  ds.SetUniqueKeyFields(S("ID"));
  ds.Open();
  TListDesc* list = ds.ListControl()->Desc() != nullptr
                        ? dynamic_cast<TListDesc*>(ds.ListControl()->Desc())
                        : nullptr;
  ASSERT_NE(list, nullptr);
  // NAME was hidden at run time, ADDRESS hidden by its setup.
  struct Case {
    const char* field;
    bool hiddenAtRunTime;
    bool visibleAfter;
  } cases[] = {{"NAME", true, true}, {"ADDRESS", false, false}};
  for (const Case& c : cases) {
    auto* d = dynamic_cast<TPropDesc*>(list->Props()->FindDesc(S(c.field)));
    ASSERT_NE(d, nullptr) << c.field;
    (new TPropControl(ds.ListControl(), ds.FieldByName(S(c.field))))->SetDesc(d);
    d->ControlFlag = c.hiddenAtRunTime;
    d->GetDefaultView()->SetPropertyVisible(false);
  }
  // The cursor is moved to the last record before the reload, and the test then checks that the
  // kept key values match the ID of the current record.
  ds.Last();
  ds.Reload();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto* d = orvdblists::FieldPropDesc(ds.FieldByName(S(c.field)));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->ControlFlag);
    EXPECT_EQ(d->GetDefaultView()->PropertyVisible(), c.visibleAfter);
  }
  EXPECT_EQ(ds.LastKeyValues().ToInt(), ds.FieldByName(S("ID"))->AsInteger());
}

// Editing a field records it as the list control's last changed field and sets the description's
// ChangedFlag. The edit is cancelled so that nothing is posted.
TEST_F(Lookups, AFieldChangeReachesTheListControlAndMarksItsDescription) {
  TOrvZeosSPList ds(nullptr);
  ds.SetListIDText(S("справочник_склады"));
  ds.Open();
  TField* name = ds.FieldByName(S("NAME"));
  TPropDesc* d = orvdblists::FieldPropDesc(name);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->ChangedFlag);
  ds.Edit();
  name->SetAsString(S("Склад на время"));
  EXPECT_EQ(ds.ListControl()->LastChangedField(), name);
  EXPECT_TRUE(d->ChangedFlag);
  ds.Cancel();
}

}  // namespace
