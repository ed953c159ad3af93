// A fresh process reads the demo installation's metadata through the setup tables, finds
// its lists by id and builds their calls in each dialect.
#include "core/root_environment.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/setup_tables.h"
#include "db/live_connections.h"
#include "db/aliases_reader.h"
#include "platform/data/dbdriver.h"
#include "platform/data/zconnection.h"
#include "platform/rtl/exceptions.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Connection text for the demo database as the orv login; Load checks that opening it leaves
// DBKind at dbkPostgres.
QString Text() {
  return QStringLiteral("Protocol=postgresql-8;HostName=%1;Database=%2;User ID=orv;Password=%3")
      .arg(testsupport::PgHost(), testsupport::DemoDatabase(), testsupport::DemoPassword("orv"));
}

// Opens a separate connection as the test support's PostgreSQL user and runs the statement without
// parameters, so rows inserted here are outside the orv login's session and a following Load reads
// them through the setup tables.
void Superuser(const QByteArray& sql) {
  auto c = CreatePgConnection();
  DbConnectParams p;
  p.host = testsupport::PgHost();
  p.database = testsupport::DemoDatabase();
  p.user = testsupport::PgUser();
  c->Open(p);
  c->Execute(sql, {});
}

// Same separate connection as Superuser, returning the first cell of the first row as an integer;
// a cell that is not a number yields 0 through QString::toInt.
int Count(const QByteArray& sql) {
  auto c = CreatePgConnection();
  DbConnectParams p;
  p.host = testsupport::PgHost();
  p.database = testsupport::DemoDatabase();
  p.user = testsupport::PgUser();
  c->Open(p);
  auto r = c->Execute(sql, {}).rows;
  return QString::fromUtf8(r->Cell(0, 0)).toInt();
}

class RegistryDemo : public ::testing::Test {
 protected:
  // Frees the registry and resets DBKind to unknown before each test, so lists read by an earlier
  // test do not add to the counts checked here.
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
  }
  void TearDown() override {
    orvdblists::FreeDescList();
    orvdb::ResetState();
    orvcls::DBKind = 0;
  }
  // What the settings load does: both setup tables, title lines, links.
  TOrvDescList* Load() {
    TZConnection* c = orvzeosdb::GetConnection(Text());
    EXPECT_EQ(orvcls::DBKind, orvcls::dbkPostgres);
    TOrvAliasesTable aliases(nullptr);
    aliases.SetConnection(c);
    aliases.Open();
    TOrvDescList* registry = orvdblists::GetDescList();
    TOrvListsTable lists(nullptr);
    lists.SetConnection(c);
    // The list id's surrounding blanks are dropped when the table name is prefixed, giving
    // SETUP_LISTS, read as the LISTS_V view once the server is known.
    lists.SetListIDText(QStringLiteral("  SETUP  "));
    lists.SetTableName(QStringLiteral("LISTS"));
    lists.Open();
    EXPECT_EQ(lists.TableName(), QStringLiteral("LISTS_V"));
    lists.Close();
    TOrvListFieldsTable fields(nullptr);
    fields.SetConnection(c);
    fields.SetListIDText(QStringLiteral("  SETUP  "));
    fields.SetTableName(QStringLiteral("LISTFLD"));
    fields.Open();
    fields.Close();
    registry->AlignAllTitleLines();
    registry->UpdateLinks();
    return registry;
  }
};

TEST_F(RegistryDemo, EveryListOfTheInstallationWithItsCallInEachDialect) {
  TOrvDescList* registry = Load();
  // For example, 50 rows in setup_lists give 57 lists in the registry.
  const int rows = Count("select count(*) from setup_lists");
  // The three aliases and the four built-in lists come first.
  EXPECT_EQ(registry->Lists()->Count(), rows + 3 + 4);
  EXPECT_NE(registry->FindListDesc(S(" VAL V+ F- S-")), nullptr);
  EXPECT_TRUE(registry->HasGridSetups);
  ASSERT_NE(registry->FindListDesc(S("SP_USER")), nullptr);

  TListDesc* docs = registry->FindListDesc(S("ДОКУМЕНТЫ"));
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->TableName(), S("документы"));
  const QString params = S(":ID, :FILTER, :ORDER, :TYPEID, :DATEFROM, :WAREHOUSEID");
  EXPECT_EQ(docs->Params, params);
  EXPECT_EQ(docs->AliasID(), S("ORV"));
  // The kind picks the call's form: 3 gives the PostgreSQL select from the function, 1 an EXEC
  // with the parameters after a blank, 2 a select from TABLE(...); the parameter text stays the
  // same in each.
  EXPECT_EQ(orvdblists::ListCallText(docs, 3), S("SELECT * FROM документы(") + params + ")");
  EXPECT_EQ(orvdblists::ListCallText(docs, 1), S("EXEC документы ") + params);
  EXPECT_EQ(orvdblists::ListCallText(docs, 2),
            S("SELECT * FROM TABLE(документы(") + params + "))");

  for (int i = 0; i < registry->Lists()->Count(); ++i) {
    TListDesc* d = registry->Lists()->GetItem(i);
    // Only lists with a table name have a call to build; the others are skipped.
    if (d->TableName().isEmpty()) continue;
    SCOPED_TRACE(d->GetName().toStdString());
    EXPECT_TRUE(orvdblists::ListCallText(d, 3).startsWith(S("SELECT * FROM ")));
    EXPECT_TRUE(orvdblists::ListCallText(d, 1).startsWith(S("EXEC ")));
  }

  // Fields, captions and links.
  TPropDesc* org = docs->Props()->FindDesc(S("ORGID"));
  ASSERT_NE(org, nullptr);
  EXPECT_EQ(org->Link()->ListID(), S("справочник_организации"));
  EXPECT_EQ(org->Link()->LookupKeyFields(), S("ID"));
  // The organisation's link goes on to the warehouse (its next field).
  EXPECT_EQ(org->Link()->LinkIDChain(), S("ORGID;WAREHOUSEID"));
  TListDesc* orgs = registry->FindListDesc(S("справочник_организации"));
  EXPECT_GE(orgs->Links()->Count(), 1);
  TPropDesc* summa = docs->Props()->FindDesc(S("SUMMA"));
  ASSERT_NE(summa, nullptr);
  EXPECT_EQ(summa->Caption(), S("Сумма\rс НДС"));
  EXPECT_EQ(org->DisplayLabel(), S("Организация\r"));
  TPropDesc* orgName = docs->Props()->FindDesc(S("ORGNAME"));
  ASSERT_NE(orgName, nullptr);
  EXPECT_TRUE(orgName->ReadOnly);
  // Companions chain upwards: a field's companion is owned by its list's companion, which is owned
  // by the registry.
  EXPECT_EQ(org->Companion()->Owner(), docs->Companion());
  EXPECT_EQ(docs->Companion()->Owner(), registry);
}

TEST_F(RegistryDemo, ACycleOfNextFieldsEndsTheChain) {
  // Two fields whose next-field names point at each other, A to B and B to A; the chain is
  // expected to stop at "LA;LB" instead of going round.
  Superuser(
      "insert into setup_lists (rootid, name, objectname) values ('цикл', 'Цикл', 'цикл :ID');"
      "insert into setup_listfld (rootid, fieldname, aindex, linklistid, nextfieldname, linkid) "
      "values ('цикл', 'A', 0, 'документы', 'B', 'LA'), ('цикл', 'B', 1, 'документы', 'A', 'LB')");
  TOrvDescList* registry = Load();
  TListDesc* cycle = registry->FindListDesc(S("цикл"));
  ASSERT_NE(cycle, nullptr);
  TPropDesc* a = cycle->Props()->FindDesc(S("A"));
  TPropDesc* b = cycle->Props()->FindDesc(S("B"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Link()->LinkIDChain(), S("LA;LB"));
  EXPECT_EQ(a->Link()->NextPropDesc(), b);
  EXPECT_EQ(b->Link()->PriorPropDesc(), a);
  EXPECT_FALSE(a->Link()->KeyFields().isEmpty());
}

// The setup tables read the SETUP_..._V views once the server is known: on PostgreSQL without
// asking whether the view is there (the server then names what is missing); while the kind is
// still unknown the table itself is read.
TEST_F(RegistryDemo, SetupTablesReadTheirViewOnceTheServerIsKnown) {
  TZConnection* c = orvzeosdb::GetConnection(Text());
  TOrvAliasesTable aliases(nullptr);
  aliases.SetConnection(c);
  aliases.Open();
  TOrvDescList* registry = orvdblists::GetDescList();
  TOrvListsTable missing(nullptr);
  missing.SetConnection(c);
  missing.SetListIDText(QStringLiteral("  SETUP  "));
  missing.SetTableName(QStringLiteral("NOSUCH"));
  // The open is expected to throw: with the kind known the view name is used without first asking
  // whether it exists, so the server's error names setup_nosuch_v.
  try {
    missing.Open();
    ADD_FAILURE() << "a view that is not there was read";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("setup_nosuch_v"))) << e.Message().toStdString();
  }
  // The view name stays set even though the open failed.
  EXPECT_EQ(missing.TableName(), QStringLiteral("NOSUCH_V"));

  // Kind 0 is unknown to the setup tables, so this table reads SETUP_LISTS itself.
  orvcls::DBKind = 0;
  TOrvListsTable table(nullptr);
  table.SetConnection(c);
  table.SetListIDText(QStringLiteral("  SETUP  "));
  table.SetTableName(QStringLiteral("LISTS"));
  const int before = registry->Lists()->Count();
  table.Open();
  EXPECT_EQ(table.TableName(), QStringLiteral("LISTS"));
  EXPECT_EQ(table.SQLText(), QStringLiteral("SELECT * FROM SETUP_LISTS"));
  // Reading the lists table adds one registry list per row to the registry taken before it was
  // opened.
  EXPECT_EQ(registry->Lists()->Count(), before + Count("select count(*) from setup_lists"));
  // A second opening reads the same.
  table.Close();
  // A reopening with the kind still unknown keeps the bare table name; no view suffix is added.
  table.Open();
  EXPECT_EQ(table.TableName(), QStringLiteral("LISTS"));
}

}  // namespace
