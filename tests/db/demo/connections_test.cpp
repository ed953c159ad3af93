// The database layer against a copy of the demo installation, as the demo user buh.
#include "core/root_environment.h"
#include "db/counters.h"
#include "db/connections.h"
#include "db/live_connections.h"
#include "db/aliases_reader.h"
#include "platform/data/dbdriver.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a connection text of semicolon-separated key=value pairs; the tests pass such texts to
// orvzeosdb::GetConnection and look them up with orvdb::CacheEntry.
QString Text(const QString& user, const QString& password) {
  return QStringLiteral("Protocol=postgresql-8;HostName=%1;Database=%2;User ID=%3;Password=%4")
      .arg(testsupport::PgHost(), testsupport::DemoDatabase(), user, password);
}

// Opens a session as the cluster's test user outside the layer under test. Fixture setup and row
// counts therefore never go through the connection cache.
std::unique_ptr<DbConnection> Superuser() {
  auto c = CreatePgConnection();
  DbConnectParams p;
  p.host = testsupport::PgHost();
  p.database = testsupport::DemoDatabase();
  p.user = testsupport::PgUser();
  c->Open(p);
  return c;
}

QString Scalar(DbConnection& c, const QByteArray& sql) {
  auto r = c.Execute(sql, {}).rows;
  if (!r || r->RowCount() == 0 || r->IsNull(0, 0)) return QString();
  return QString::fromUtf8(r->Cell(0, 0));
}

// Runs through the TZConnection's own driver, so the query shares that connection's session and
// sees its uncommitted work.
QString Scalar(TZConnection* c, const QString& sql) { return Scalar(c->Driver(), sql.toUtf8()); }

// Records what the layer tells the main data module.
class TRecordingTrnCtrl : public IrTrnCtrl {
 public:
  // Tests set this directly. IsOn returns it, and when it is on the layer holds commits back until
  // CommitAll.
  bool manual = false;
  QStringList log;
  bool IsOn() override { return manual; }
  bool TurnOn() override { return true; }
  bool TurnOff() override { return true; }
  void SetManualCommit(bool m) override { manual = m; }
  bool Commit() override {
    log << "commit";
    return true;
  }
  bool Rollback() override { return true; }
  // The log gets "active" or "idle". Tests read its last entry to check that the layer told the
  // module a transaction had ended.
  void SetActive(bool active) override { log << (active ? "active" : "idle"); }
};

class DemoDb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
    // Resetting the layer's process-wide state and the server kind keeps one test's connections
    // and aliases from leaking into the next.
    orvdb::ResetState();
    orvcls::DBKind = 0;
    env.Env().TrnCtrl = &trn;
    admin = Superuser();
    // The deferred unique constraint on t_deferred lets duplicate rows in that table go in and
    // fail only at COMMIT; several tests depend on this to get a refused commit.
    admin->Execute(
        "CREATE TABLE IF NOT EXISTS t_probe (id int PRIMARY KEY, v text);"
        "CREATE TABLE IF NOT EXISTS t_deferred (id int, CONSTRAINT t_deferred_u UNIQUE (id)"
        " DEFERRABLE INITIALLY DEFERRED);"
        "TRUNCATE t_probe, t_deferred;"
        "GRANT ALL ON t_probe, t_deferred TO orv_writer;",
        {});
  }
  void TearDown() override {
    orvdb::ResetState();
    orvcls::DBKind = 0;
  }
  // A list dataset of alias ORV whose connection comes from the alias's CONNSTR.
  TZQuery* ListDataSet(const QString& sql) {
    TOrvAliasList* list = orvdb::GetAliasList();
    list->GetAlias("ORV")->ParamValues()->SetValues("CONNSTR", Text("buh", "buh"));
    // The query is created with the fixture's owner as its parent.
    auto* q = new TZQuery(&owner);
    q->SetSQLText(sql);
    auto* control = new TOrvZeosControl(q);
    control->SetDescByName("ORV");
    control->PrepareConnection();
    return q;
  }
  int Count(const char* table) {
    // Counts through the separate superuser session, so only committed rows are counted; this is
    // how the tests see what a commit or rollback actually did.
    return Scalar(*admin, QByteArray("SELECT count(*) FROM ") + table).toInt();
  }

  TRootEnvScope env;
  TRecordingTrnCtrl trn;
  std::unique_ptr<DbConnection> admin;
  TComponent owner{nullptr};
};

TEST_F(DemoDb, OneConnectionPerTextAndTheCredentialPrefixRule) {
  const QString full = Text("buh", "buh");
  TZConnection* a = orvzeosdb::GetConnection(full);
  // Upper-casing the whole text, with the password's case then restored, still finds the same
  // cached connection.
  EXPECT_EQ(orvzeosdb::GetConnection(full.toUpper().replace("PASSWORD=BUH", "Password=buh")), a);
  const QString bare = QStringLiteral("Protocol=postgresql-8;HostName=%1;Database=%2")
                           .arg(testsupport::PgHost(), testsupport::DemoDatabase());
  const QString withCredentials = bare + ";Persist Security Info=True;User ID=buh;Password=buh";
  TZConnection* b = orvzeosdb::GetConnection(withCredentials);
  EXPECT_NE(b, a);
  // The bare text is a prefix of both cached texts, and the test expects it to find b, the
  // connection opened later.
  EXPECT_EQ(orvzeosdb::GetConnection(bare), b);
  EXPECT_EQ(Scalar(b, "SELECT current_user"), "buh");
  EXPECT_EQ(orvcls::DBKind, orvcls::dbkPostgres);
  // The process counter is the newest connection's.
  ASSERT_NE(orvcounter::ProcessCounter(), nullptr);
  // After b is opened, the process counter belongs to b.
  EXPECT_EQ(orvcounter::ProcessCounter()->Owner(), b);
}

// The keys that win decide the server, database and user the session reaches; a quoted
// password logs in as the bare one, and the port is the one the text names.
TEST_F(DemoDb, TheWinningKeysDecideWhereTheSessionLogsIn) {
  const QString host = testsupport::PgHost(), db = testsupport::DemoDatabase();
  const QString sklad = testsupport::DemoPassword("sklad");
  const struct {
    QString text, who;
  } cases[] = {
      {QString("HostName=/nowhere;Data Source=%1;Database=nope;Initial Catalog=%2;User=nobody;"
               "User ID=buh;Password='buh'")
           .arg(host, db),
       "buh " + db},
      {QString("hostname=%1;DATABASE=%2;user=sklad;Password=\"%3\";Port=5432").arg(host, db, sklad),
       "sklad " + db},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(Scalar(orvzeosdb::GetConnection(c.text), "SELECT current_user || ' ' || current_database()"),
              c.who);
  }
  const QString elsewhere =
      QString("HostName=%1;Port=5433;Database=%2;User=buh;Password=buh").arg(host, db);
  // The test expects the connection on port 5433 to fail to open, and expects no cache entry to be
  // left for that text.
  EXPECT_THROW(orvzeosdb::GetConnection(elsewhere), Exception);
  EXPECT_EQ(orvdb::CacheEntry(elsewhere).Connection, nullptr);
}

TEST_F(DemoDb, PasswordPromptAndAFailedFirstOpening) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  int calls = 0;
  // The hook is process-wide, so it is cleared again at the end of the test.
  SetLoginPromptHook([&](TZConnection&, QString& user, QString& password) {
    return DialogService().Login("db", user, password);
  });
  // With "?" as the password in the text, each opening here is expected to go through the login
  // prompt.
  const QString text = Text("buh", "?");
  dialogs.SetResponder([&](const TDialogRequest& r) {
    TDialogAnswer a;
    EXPECT_EQ(r.Kind, TDialogKind::Login);
    EXPECT_EQ(r.Text, "buh");
    ++calls;
    // The first prompt is cancelled, the second is answered with a wrong password, and the third
    // with the right one.
    a.Button = calls == 1 ? idCancel : idOK;
    a.Password = calls == 2 ? "wrong" : "buh";
    return a;
  });
  // A cancelled prompt raises EDatabaseError, while a password the server refuses raises EDbError.
  EXPECT_THROW(orvzeosdb::GetConnection(text), EDatabaseError);  // cancelled
  EXPECT_THROW(orvzeosdb::GetConnection(text), EDbError);        // refused
  EXPECT_EQ(orvdb::CacheEntry(text).Connection, nullptr);
  TZConnection* c = orvzeosdb::GetConnection(text);  // a new connection object
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(c->LoginPrompt);
  // The connection keeps its login prompt on and does not keep the typed password.
  EXPECT_EQ(c->Password(), "");
  EXPECT_EQ(Scalar(c, "SELECT current_user"), "buh");
  SetLoginPromptHook(nullptr);
}

TEST_F(DemoDb, CountersIntoFieldsAndParameters) {
  orvzeosdb::GetConnection(Text("buh", "buh"));
  TOrvCounter* counter = orvcounter::ProcessCounter();
  ASSERT_NE(counter, nullptr);
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("K6", ftString, 6);
  ds.FieldDefs().Add("K20", ftString, 20);
  ds.FieldDefs().Add("K3", ftString, 3);
  ds.FieldDefs().Add("I", ftInteger);
  ds.FieldDefs().Add("F", ftFloat);
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("SET", ftString, 10);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("SET")->SetAsString("keep");
  EXPECT_TRUE(counter->AssignToField(1, ds.FieldByName("K6")));
  // n is whatever number the server hands out first. Each later assignment to counter 1 is
  // expected to be exactly one higher.
  const int n = ds.FieldByName("K6")->AsString().toInt();
  EXPECT_EQ(ds.FieldByName("K6")->AsString(), QString::number(n).rightJustified(6, '0'));
  EXPECT_TRUE(counter->AssignToField(1, ds.FieldByName("K20")));
  // The 20-character field is padded to 10 digits, not to its full width.
  EXPECT_EQ(ds.FieldByName("K20")->AsString(), QString::number(n + 1).rightJustified(10, '0'));
  EXPECT_TRUE(counter->AssignToField(1, ds.FieldByName("I")));
  EXPECT_EQ(ds.FieldByName("I")->AsInteger(), n + 2);
  EXPECT_TRUE(counter->AssignToField(1, ds.FieldByName("F")));
  EXPECT_EQ(ds.FieldByName("F")->AsFloat(), n + 3);
  EXPECT_FALSE(counter->AssignToField(1, ds.FieldByName("D")));
  // A field that already holds a value is left as it is, and the call returns false.
  EXPECT_FALSE(counter->AssignToField(1, ds.FieldByName("SET")));
  EXPECT_EQ(ds.FieldByName("SET")->AsString(), "keep");
  // Counter 0 starts at 1000000: seven digits never fit three characters.
  try {
    counter->AssignToField(0, ds.FieldByName("K3"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("K3"));
  }
  // The field that could not take the number is still Null after the error.
  EXPECT_TRUE(ds.FieldByName("K3")->IsNull());
  // The server advanced by exactly one number per assignment.
  TParams params;
  TParam* ps = params.CreateParam(ftString, "S", ptInput);
  TParam* pi = params.CreateParam(ftInteger, "N", ptInput);
  TParam* pd = params.CreateParam(ftDate, "D", ptInput);
  EXPECT_TRUE(counter->AssignToParam(1, ps));
  EXPECT_EQ(ps->AsString(), QString::number(n + 4).rightJustified(10, '0'));
  EXPECT_TRUE(counter->AssignToParam(1, pi));
  EXPECT_EQ(pi->AsInteger(), n + 5);
  EXPECT_FALSE(counter->AssignToParam(1, pd));
  // A counter the server lacks: its error, the field unchanged, no transaction left.
  try {
    // K20 still holds a value, so whether this call raises is not checked. The checked attempt is
    // on the cleared K6 below.
    counter->AssignToField(77, ds.FieldByName("K20"));
  } catch (const EDatabaseError&) {}
  ds.FieldByName("K6")->Clear();
  EXPECT_THROW(counter->AssignToField(77, ds.FieldByName("K6")), EDatabaseError);
  EXPECT_TRUE(ds.FieldByName("K6")->IsNull());
  auto* c = dynamic_cast<TZConnection*>(counter->Owner());
  // The failed counter call leaves no transaction open on the counter's connection.
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(Scalar(c, "SELECT 1"), "1");
  // A new record's empty key takes counter 0 through the location control.
  TOrvLocationControl control(nullptr, &ds);
  ds.FieldByName("I")->Clear();
  EXPECT_TRUE(control.AssignCounterValue(ds.FieldByName("I")));
  EXPECT_GE(ds.FieldByName("I")->AsInteger(), 1000000);
  // A second call on a field that is already filled assigns nothing.
  EXPECT_FALSE(control.AssignCounterValue(ds.FieldByName("I")));  // set already
  TOrvCounter plain(nullptr);
  // A counter created without an owner connection raises an error when it is asked for a number.
  EXPECT_THROW(plain.NextValue(0), Exception);
}

// A counter procedure that gives no number (no row, or a Null) is an error, not number 0:
// every new record would otherwise get the same key.
TEST_F(DemoDb, ACounterThatGivesNoNumberIsAnError) {
  // The quiet function returns no row for counter 1 and a Null for counter 2. Putting quiet first
  // in the search path lets this connection's counter reach it instead of public's.
  admin->Execute(
      "CREATE SCHEMA IF NOT EXISTS quiet;"
      "CREATE OR REPLACE FUNCTION quiet.sf_counter(n int) RETURNS TABLE(\"ID\" int) "
      "LANGUAGE sql AS $$ SELECT NULL::int WHERE n = 2 $$;"
      "GRANT USAGE ON SCHEMA quiet TO PUBLIC;",
      {});
  TZConnection* c = orvzeosdb::GetConnection(Text("buh", "buh"));
  c->ExecuteDirect("SET search_path = quiet, public");
  TOrvCounter* counter = orvcounter::ProcessCounter();
  ASSERT_NE(counter, nullptr);
  TMemDataSet ds(nullptr);
  ds.FieldDefs().Add("K", ftString, 10);
  ds.FieldDefs().Add("I", ftInteger);
  ds.CreateDataSet();
  ds.Append();
  for (int id : {1, 2}) {
    SCOPED_TRACE(id);
    try {
      counter->AssignToField(id, ds.FieldByName("K"));
      ADD_FAILURE() << "no error; the field holds " << ds.FieldByName("K")->AsString().toStdString();
    } catch (const EDatabaseError& e) {
      // The message names the counter that failed, for example "Счетчик 2".
      EXPECT_TRUE(e.Message().contains(S("Счетчик %1").arg(id))) << e.Message().toStdString();
    }
    EXPECT_TRUE(ds.FieldByName("K")->IsNull());
    EXPECT_THROW(counter->AssignToField(id, ds.FieldByName("I")), EDatabaseError);
    EXPECT_TRUE(ds.FieldByName("I")->IsNull());
  }
  // The appended record is dropped, and the search path is reset because the cached connection
  // outlives this test.
  ds.Cancel();
  c->ExecuteDirect("RESET search_path");
}

TEST_F(DemoDb, AliasesTableLoadsTheAliasListOnce) {
  admin->Execute(
      "INSERT INTO aliases (rootid, name, database, objectprefix, connstr) "
      "VALUES ('', 'Настройки', 'orv_PGS', 'SETUP_', 'marker')",
      {});
  TZConnection* c = orvzeosdb::GetConnection(Text("buh", "buh"));
  TOrvAliasList* list = orvdb::GetAliasList();
  TOrvAliasesTable table(nullptr);
  EXPECT_EQ(table.SQLText(), "select * from ALIASES");
  table.SetConnection(c);
  table.Open();
  // Opening the table loads the alias list and leaves the table closed.
  EXPECT_FALSE(table.Active());
  EXPECT_TRUE(list->IsLoaded());
  EXPECT_EQ(list->Count(), 3);
  TAliasDesc* setup = list->GetAlias("  SETUP  ");
  EXPECT_EQ(setup->ObjectPrefix(), "SETUP_");
  EXPECT_EQ(setup->Param("CONNSTR"), "marker");  // the row without ROOTID completed it
  EXPECT_EQ(list->GetAlias(" VAL V+ F- S-")->ObjectPrefix(), "VAL_");
  EXPECT_EQ(setup->Conn()->DriverName(), "PGS");
  EXPECT_EQ(setup->Conn()->SelectProcKind(), spkSelect);
  EXPECT_THROW(list->GetAlias("NOPE"), Exception);
  EXPECT_EQ(list->GetAlias("ORV")->Caption(), S("Основные данные"));
}

TEST_F(DemoDb, AFailedAliasesCursorIsShownAndEndsTheApplication) {
  THeadlessDialogs dialogs;
  TDialogServiceScope scope(&dialogs);
  int exitCode = 0;
  // The hook records the exit code instead of ending the test process.
  orvzeossetup::SetTerminateHook([&](int code) { exitCode = code; });
  TZConnection* c = orvzeosdb::GetConnection(Text("buh", "buh"));
  TOrvAliasesTable table(nullptr);
  table.SetConnection(c);
  table.SetSQLText("select * from no_such_aliases");
  // A cursor that cannot be created is shown in a dialog, ends the application with code 1 and
  // raises EAbort, with no transaction left open.
  EXPECT_THROW(table.Open(), EAbort);
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(exitCode, 1);
  ASSERT_FALSE(dialogs.Requests.empty());
  EXPECT_TRUE(dialogs.Requests.back().Text.contains(S("Ошибка создания курсора:")));
  EXPECT_EQ(c->TransactionLevel(), 0);
  orvzeossetup::SetTerminateHook(nullptr);
}

TEST_F(DemoDb, ASecondDataSetFindsTheFirstOnesConnection) {
  TZQuery* a = ListDataSet("SELECT 1");
  TZQuery* b = ListDataSet("SELECT 2");
  ASSERT_NE(a->Connection(), nullptr);
  EXPECT_EQ(b->Connection(), a->Connection());
  TConnDesc* cd = orvdb::GetAliasList()->GetAlias("ORV")->Conn();
  EXPECT_EQ(cd->ControlCount(), 1);
  EXPECT_TRUE(cd->HasConnection(a->Connection()));
  EXPECT_EQ(Supports<IConnectionTransaction>(a->Connection())->Connection(), a->Connection());
  b->Open();
  EXPECT_EQ(b->Fields().Fields(0)->AsInteger(), 2);
}

TEST_F(DemoDb, SwitchingToAnAliasBindsItsConnectionAndOpens) {
  orvdb::GetAliasList()->GetAlias("ORV")->ParamValues()->SetValues("CONNSTR", Text("buh", "buh"));
  auto* q = new TZQuery(&owner);
  q->SetSQLText("SELECT current_user");
  auto* control = new TOrvZeosControl(q);
  control->ActiveList = true;
  EXPECT_TRUE(control->SetListDesc("ORV"));
  ASSERT_TRUE(q->Active());
  EXPECT_EQ(q->Fields().Fields(0)->AsString(), "buh");
  // The switch to "" does nothing and returns false, because the query is already on one of the
  // alias's connections.
  EXPECT_FALSE(control->SwitchList("", false));  // already on one of the alias's connections
  EXPECT_TRUE(q->Active());
  q->Close();
  control->Options = TOrvDataSetControlOptions{dcoFixedObjectName, dcoFixedDatabaseName};
  // With the object and database names fixed, the switch to "other" returns false, yet the closed
  // query is expected to be open again.
  EXPECT_FALSE(control->SwitchList("other", true));
  EXPECT_TRUE(q->Active());
}

TEST_F(DemoDb, CommitAllAndRollbackAllAsAnotherConnectionSeesThem) {
  TZQuery* q = ListDataSet("SELECT 1");
  TZConnection* c = q->Connection();
  auto* trnControl = Supports<ITransactionControl>(q);
  ASSERT_NE(trnControl, nullptr);
  TOrvAliasList* list = orvdb::GetAliasList();
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    admin->Execute("TRUNCATE t_probe", {});
    trn.manual = manual;
    trnControl->StartTransaction();
    c->ExecuteDirect("INSERT INTO t_probe VALUES (1, 'a')");
    // In auto mode this commits at once. In manual mode the insert stays uncommitted, so the
    // separate session counts 0.
    trnControl->Commit();  // held back in manual mode
    EXPECT_EQ(Count("t_probe"), manual ? 0 : 1);
    trn.log.clear();
    // CommitAll commits whatever is pending in either mode, ends the transaction and reports
    // "idle" last.
    orvdb::CommitAll(list);
    EXPECT_EQ(Count("t_probe"), 1);
    EXPECT_EQ(c->TransactionLevel(), 0);
    EXPECT_EQ(trn.log.last(), "idle");
  }
  trn.manual = true;
  trnControl->StartTransaction();
  c->ExecuteDirect("INSERT INTO t_probe VALUES (2, 'b')");
  // The manual insert of id 2 is discarded, and the earlier committed row is still there.
  orvdb::RollbackAll(list);
  EXPECT_EQ(Count("t_probe"), 1);
  EXPECT_EQ(c->TransactionLevel(), 0);
}

TEST_F(DemoDb, ARefusedCommitIsRaisedAndNothingIsReportedSaved) {
  TZQuery* q = ListDataSet("SELECT 1");
  TZConnection* c = q->Connection();
  trn.manual = true;
  Supports<ITransactionControl>(q)->StartTransaction();
  // The duplicate in t_deferred goes in without error and only fails at COMMIT, taking the t_probe
  // row with it.
  c->ExecuteDirect("INSERT INTO t_deferred VALUES (1), (1)");
  c->ExecuteDirect("INSERT INTO t_probe VALUES (3, 'c')");
  trn.log.clear();
  EXPECT_THROW(orvdb::CommitAll(orvdb::GetAliasList()), EDbError);
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(Count("t_probe"), 0);
  // Only "idle" is logged: the refused commit is never reported as a commit.
  EXPECT_EQ(trn.log, QStringList({"idle"}));
  EXPECT_EQ(Scalar(c, "SELECT 1"), "1");  // the connection is usable again
}

TEST_F(DemoDb, ThreeNestedLevelsCommitAndRollBackWhole) {
  TZQuery* q = ListDataSet("SELECT 1");
  TZConnection* c = q->Connection();
  TConnDesc* cd = orvdb::GetAliasList()->GetAlias("ORV")->Conn();
  // With this setup every start opens a new level, so three starts give level 3.
  cd->Setup(" orv_PGS", "");  // forced: every start opens a level
  for (int i = 1; i <= 3; ++i) {
    cd->StartTransaction();
    c->ExecuteDirect(QString("INSERT INTO t_probe VALUES (%1, 'n')").arg(i));
  }
  EXPECT_EQ(c->TransactionLevel(), 3);
  // One RollbackAll undoes all three levels together, and one CommitAll later commits all three.
  orvdb::RollbackAll(orvdb::GetAliasList());
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(Count("t_probe"), 0);
  for (int i = 1; i <= 3; ++i) {
    cd->StartTransaction();
    c->ExecuteDirect(QString("INSERT INTO t_probe VALUES (%1, 'n')").arg(i));
  }
  orvdb::CommitAll(orvdb::GetAliasList());
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(Count("t_probe"), 3);
}

TEST_F(DemoDb, TheThirdOperationUndoesOnlyTheLevelItsStartOpened) {
  TZQuery* q = ListDataSet("SELECT 1");
  TZConnection* c = q->Connection();
  auto* t = Supports<ITransactionControl>(q);
  // A level the layer opened is undone, and a failed write leaves nothing aborted.
  t->StartTransaction();
  // The duplicate inside a single INSERT fails. The layer's Rollback then closes the level it
  // opened, so no aborted transaction is left.
  EXPECT_THROW(c->ExecuteDirect("INSERT INTO t_probe VALUES (1, 'a'), (1, 'a')"), EDbError);
  t->Rollback();
  EXPECT_EQ(c->TransactionLevel(), 0);
  // Inside a transaction someone else opened, it opens and undoes nothing.
  c->StartTransaction();
  c->ExecuteDirect("INSERT INTO t_probe VALUES (5, 'e')");
  // The layer does not open a level inside a transaction started directly on the connection, so
  // its Rollback leaves level 1 and the insert of id 5.
  t->StartTransaction();
  t->Rollback();
  EXPECT_EQ(c->TransactionLevel(), 1);
  c->Commit();
  EXPECT_EQ(Count("t_probe"), 1);
  // The auto-save guard rolls back what an exception interrupts.
  EXPECT_THROW(
      {
        auto guard = orvdbintf::AutoSaveTransaction(q);
        c->ExecuteDirect("INSERT INTO t_probe VALUES (6, 'f')");
        throw std::runtime_error("interrupted");
      },
      std::runtime_error);
  // The exception rolls back the guard's insert of id 6, while a normal end of scope commits id 7.
  EXPECT_EQ(c->TransactionLevel(), 0);
  EXPECT_EQ(Count("t_probe"), 1);
  {
    auto guard = orvdbintf::AutoSaveTransaction(q);
    c->ExecuteDirect("INSERT INTO t_probe VALUES (7, 'g')");
  }
  EXPECT_EQ(Count("t_probe"), 2);
}

TEST_F(DemoDb, ALevelOfItsOwnHoldsTheSavesInsideItUntilItEnds) {
  TZQuery* q = ListDataSet("SELECT 1");
  TZConnection* c = q->Connection();
  TOrvAliasList* list = orvdb::GetAliasList();
  TConnDesc* cd = list->GetAlias("ORV")->Conn();
  // A save as a list makes it: a start, the write, a commit.
  auto save = [&](int id) {
    cd->StartTransaction();
    c->ExecuteDirect(QString("INSERT INTO t_probe VALUES (%1, 's')").arg(id));
    cd->Commit();
  };
  auto saved = [&] { return Scalar(*admin, "SELECT string_agg(id::text, ',' ORDER BY id) FROM t_probe"); };
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    admin->Execute("TRUNCATE t_probe", {});
    trn.manual = manual;
    // In manual mode save 1 stays pending at level 1 and is committed only by the CommitAll below.
    save(1);  // pending in manual mode
    EXPECT_THROW(
        {
          auto own = orvdb::OwnTransaction(cd);
          save(2);
          save(3);
          EXPECT_EQ(saved(), manual ? "" : "1") << "the saves inside commit nothing";
          throw std::runtime_error("the next step fails");
        },
        std::runtime_error);
    // The exception undoes saves 2 and 3 but leaves the transaction level that held save 1 in
    // manual mode.
    EXPECT_EQ(c->TransactionLevel(), manual ? 1 : 0) << "the work saved before is kept";
    {
      auto own = orvdb::OwnTransaction(cd);
      save(4);
    }
    EXPECT_EQ(c->TransactionLevel(), manual ? 1 : 0);
    // In auto mode the own level's normal end commits save 4. In manual mode it stays pending with
    // save 1.
    EXPECT_EQ(saved(), manual ? "" : "1,4");
    // Outside a level of its own a save commits at once again.
    save(5);
    EXPECT_EQ(saved(), manual ? "" : "1,4,5");
    orvdb::CommitAll(list);
    EXPECT_EQ(saved(), "1,4,5");
  }
  // One the server refuses at COMMIT holds nothing back afterwards.
  trn.manual = false;
  // When the server refuses the own level at COMMIT, an EDbError is raised, no level is left, and
  // the next save commits at once.
  EXPECT_THROW(
      {
        auto own = orvdb::OwnTransaction(cd);
        c->ExecuteDirect("INSERT INTO t_deferred VALUES (1), (1)");
      },
      EDbError);
  EXPECT_EQ(c->TransactionLevel(), 0);
  save(6);
  EXPECT_EQ(saved(), "1,4,5,6");
}

// A list dataset that knows its keys.
class TKeyedQuery : public TZQuery, public IListKeys {
 public:
  // A query that also implements IListKeys with ID as its key, so that the layer can re-read it
  // and return to the same row.
  explicit TKeyedQuery(TComponent* owner) : TZQuery(owner) {}
  int reopens = 0;
  TDataSet* GetDataSet() override { return this; }
  void RefreshCurrentRows() override {}
  void Refresh() override {}
  void ResetFieldViews() override {}
  void ClearCaches() override {}
  QString KeyFieldNames() override { return "ID"; }
  Variant KeyValues() override { return FieldByName("ID")->Value(); }
  void Reload() override {}
  void ReopenWithoutMaster() override {
    // Reopens are counted so the test can check that a rollback re-read the list exactly once.
    ++reopens;
    Close();
    Open();
  }
  void ClearCache() override {}
  IInterface* QueryInterface(const TGUID& iid) override {
    // Handing out IListKeys here is how the layer discovers that the query knows its keys.
    if (iid == IListKeys::IID) return static_cast<IListKeys*>(this);
    return TZQuery::QueryInterface(iid);
  }
};

TEST_F(DemoDb, RollbackReReadsChangedListsAndKeepsTheirPosition) {
  admin->Execute("INSERT INTO t_probe SELECT g, 'v' FROM generate_series(1, 5) g", {});
  ListDataSet("SELECT 1");  // binds alias ORV to buh's connection
  auto* q = new TKeyedQuery(&owner);
  q->SetSQLText("SELECT id AS \"ID\", v FROM t_probe ORDER BY id");
  auto* control = new TOrvZeosControl(q);
  control->SetDescByName("ORV");
  control->PrepareConnection();
  TZConnection* c = q->Connection();
  Supports<ITransactionControl>(q)->StartTransaction();
  // The row with id 2 is deleted inside the open transaction, so the list opened afterwards shows
  // 4 rows.
  c->ExecuteDirect("DELETE FROM t_probe WHERE id = 2");
  q->Open();
  EXPECT_EQ(q->RecordCount(), 4);
  q->Locate("ID", Variant(4), 0);
  // The test sets Flag1 before the rollback and expects it to be cleared afterwards.
  control->SetFlag1(true);
  orvdb::RollbackAll(orvdb::GetAliasList());
  EXPECT_EQ(q->reopens, 1);
  // After the rollback the list has been re-read once, the deleted row is back, and the cursor is
  // again on ID 4.
  EXPECT_EQ(q->RecordCount(), 5);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 4);
  EXPECT_FALSE(control->TestFlag1());
}

}  // namespace
