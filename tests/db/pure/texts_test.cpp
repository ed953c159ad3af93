// Connection texts, their resolution, application-server modes and server-kind texts: all
// without a server.
#include "core/root_environment.h"
#include "db/app_server_mode.h"
#include "db/counters.h"
#include "db/connections.h"
#include "db/live_connections.h"
#include "db/aliases_reader.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One expected outcome per connection text; an empty string means the property is expected to be
// empty.
struct TConnCase {
  const char* text;
  const char* host;
  const char* database;
  const char* user;
  const char* password;
  const char* protocol;
};

TEST(ConnectionText, KeysDefaultsAndTheSecondKeyWins) {
  // In each pair of keys the second one wins: Data Source over HostName, Initial Catalog over
  // Database, User ID over User. Missing keys get defaults, and key names match in any case. A
  // password opened with a double quote and never closed stops at the next ';', and quoted values
  // lose their quotes. An empty Data Source keeps the default host, and ' User ID', with its
  // leading space, is not recognised.
  const TConnCase cases[] = {
      {"HostName=h1;Data Source=h2", "h2", "orv", "postgres", "", "postgresql-8"},
      {"HostName=h1", "h1", "orv", "postgres", "", "postgresql-8"},
      {"", "127.0.0.1", "orv", "postgres", "", "postgresql-8"},
      {"Database=a;Initial Catalog=b;User=u;User ID=v", "127.0.0.1", "b", "v", "", "postgresql-8"},
      {"Password=\"s3cr;et", "127.0.0.1", "orv", "postgres", "s3cr", "postgresql-8"},
      {"Password='pw';;Protocol=postgresql", "127.0.0.1", "orv", "postgres", "pw", "postgresql"},
      {"Password=\"pw\"", "127.0.0.1", "orv", "postgres", "pw", "postgresql-8"},
      {"password=x; User ID=y;Data Source=", "127.0.0.1", "orv", "postgres", "x", "postgresql-8"},
  };
  for (const TConnCase& c : cases) {
    SCOPED_TRACE(c.text);
    TZConnection conn(nullptr);
    orvzeosdb::ApplyConnectionText(&conn, QString::fromUtf8(c.text));
    EXPECT_EQ(conn.HostName(), QString::fromUtf8(c.host));
    EXPECT_EQ(conn.Database(), QString::fromUtf8(c.database));
    EXPECT_EQ(conn.User(), QString::fromUtf8(c.user));
    EXPECT_EQ(conn.Password(), QString::fromUtf8(c.password));
    EXPECT_EQ(conn.Protocol(), QString::fromUtf8(c.protocol));
    // AutoEncodeStrings is expected to be on after every text.
    EXPECT_TRUE(conn.AutoEncodeStrings);
  }
}

TEST(ConnectionText, EmptyPasswordKeepsTheCurrentOneAndPortMustBeDecimal) {
  TZConnection conn(nullptr);
  conn.SetPassword("old");
  conn.SetPort(5433);
  // Empty values are not applied, so the old password and port stay.
  orvzeosdb::ApplyConnectionText(&conn, "Password=;Port=");
  EXPECT_EQ(conn.Password(), "old");
  EXPECT_EQ(conn.Port(), 5433);
  // The port is parsed as a decimal number, so '54x' raises EConvertError.
  EXPECT_THROW(orvzeosdb::ApplyConnectionText(&conn, "Port=54x"), EConvertError);
  orvzeosdb::ApplyConnectionText(nullptr, "Port=1");  // nothing to apply to
}

TEST(ConnectionText, MsSqlProtocolGetsItsDriverLines) {
  TZConnection pg(nullptr), ms(nullptr);
  orvzeosdb::ApplyConnectionText(&pg, "Protocol=postgresql-8");
  orvzeosdb::ApplyConnectionText(&ms, "Protocol=MSSQL");
  // Only the MSSQL protocol adds driver property lines; other protocols leave the list empty.
  EXPECT_EQ(pg.Properties()->Count(), 0);
  EXPECT_EQ(ms.Properties()->ToStringList(),
            QStringList({"controls_cp=CP_UTF16", "AutoEncodeStrings=ON"}));
}

TEST(ConnectionText, NewConnectionsPromptForAQuestionMarkAndReadUncommittedOnMsSql) {
  // A password of '?' turns on the login prompt and clears the password, and this protocol sets
  // read-uncommitted isolation. A quoted '?x', by contrast, is only a password.
  TZConnection* ms = orvzeosdb::NewConnection("Protocol=MsSql_2005;Password=?");
  EXPECT_TRUE(ms->LoginPrompt);
  EXPECT_EQ(ms->Password(), "");
  EXPECT_EQ(ms->TransactIsolationLevel, tiReadUncommitted);
  // Tag holds the connection's own address as an integer.
  EXPECT_EQ(ms->Tag(), qint64(qintptr(ms)));
  ms->Free();
  TZConnection* pg = orvzeosdb::NewConnection("Password=\"?x\"");
  EXPECT_FALSE(pg->LoginPrompt);
  EXPECT_EQ(pg->Password(), "?x");
  EXPECT_EQ(pg->TransactIsolationLevel, tiNone);
  pg->Free();
}

TEST(ConnectionText, SetConnectionTextOnlyTouchesAClosedConnectionWithAText) {
  TZConnection conn(nullptr);
  // A blank text leaves the connection untouched.
  orvzeosdb::SetConnectionText(&conn, " ");
  EXPECT_EQ(conn.HostName(), "");
  orvzeosdb::SetConnectionText(&conn, "HostName=x");
  EXPECT_EQ(conn.HostName(), "x");
}

// A connection's control lists the datasets bound to it and is found from the connection;
// without a connection its transaction operations do nothing.
TEST(ConnectionControl, ListsTheConnectionsDataSetsAndIsInertWithoutOne) {
  TZConnection conn(nullptr);
  TZQuery a(nullptr), b(nullptr);
  a.SetConnection(&conn);
  b.SetConnection(&conn);
  // ConnectionControl returns the same control on every call, and that control is also what
  // Supports finds for IConnectionTransaction on the connection.
  TZConnectionControl* control = orvzeosdb::ConnectionControl(&conn);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(orvzeosdb::ConnectionControl(&conn), control) << "one control per connection";
  EXPECT_EQ(Supports<IConnectionTransaction>(&conn), static_cast<IConnectionTransaction*>(control));
  // Datasets are listed in the order they were bound.
  EXPECT_EQ(control->DataSetCount(), 2);
  EXPECT_EQ(control->DataSets(0), &a);
  EXPECT_EQ(control->DataSets(1), &b);
  EXPECT_FALSE(control->Connected());
  EXPECT_FALSE(control->InTransaction());

  TZConnectionControl none(nullptr);
  // Without a connection the count is -1, not 0, and the transaction calls that follow do nothing.
  EXPECT_EQ(none.DataSetCount(), -1);
  EXPECT_EQ(none.DataSets(0), nullptr);
  EXPECT_EQ(none.Connection(), nullptr);
  none.StartTransaction();
  none.Commit();
  none.Rollback();
  EXPECT_FALSE(none.InTransaction());
}

// A list control with a fixed database never chooses a connection itself; without the
// option it connects through its alias's CONNSTR (here to no server).
TEST(ConnectionControl, AFixedDatabaseLeavesTheDataSetWithoutAConnection) {
  TRootEnvScope env;
  orvdb::ResetState();
  // The ORV alias's CONNSTR names a host and port where no server answers, so any real connection
  // attempt fails.
  orvdb::GetAliasList()->GetAlias("ORV")->ParamValues()->SetValues("CONNSTR",
                                                                   "HostName=/nowhere;Port=1");
  TZQuery q(nullptr);
  auto* control = new TOrvZeosControl(&q);
  control->SetDescByName("ORV");
  // With dcoFixedDatabaseName, PrepareConnection leaves q without a connection and adds nothing to
  // the cache.
  control->Options = TOrvDataSetControlOptions{dcoFixedDatabaseName};
  control->PrepareConnection();
  EXPECT_EQ(q.Connection(), nullptr);
  EXPECT_TRUE(orvdb::ConnectionCache().empty());
  control->Options = {};
  // Without the option it tries the alias's connection, which throws, and q still ends up with
  // none.
  EXPECT_THROW(control->PrepareConnection(), Exception);
  EXPECT_EQ(q.Connection(), nullptr);
  control->Free();
  orvdb::ResetState();
}

// Program parameters of the INI file for the resolution.
class TFakeParams : public IrParams {
 public:
  std::map<QString, QString> ini;
  // Keys are 'section/key', and a missing key returns the given default.
  QString ReadString(const QString& section, const QString& key, const QString& def) override {
    auto it = ini.find(section + "/" + key);
    return it != ini.end() ? it->second : def;
  }
  // Value always returns an empty string.
  QString Value(const QString&) override { return QString(); }
  int ReadInteger(const QString& section, const QString& key, int def) override {
    auto it = ini.find(section + "/" + key);
    return it != ini.end() ? it->second.toInt() : def;
  }
};

class Resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    orvdb::ResetState();
    // Program parameters are read from the map, where the INI connection string serves as the
    // fallback text.
    env.Env().Params = &params;
    params.ini["Connection/ConnectionString"] = "FromIni";
  }
  void TearDown() override {
    // The command line is cleared along with the state, so the next test starts with neither.
    orvdb::SetCommandLine(QString());
    orvdb::ResetState();
  }
  TRootEnvScope env;
  TFakeParams params;
};

TEST_F(Resolution, CommandLineTextNeedsAProviderAndIgnoreCmdLineZero) {
  // A quoted '@' argument is used only when it names a Provider. When IgnoreCmdLine is 1, when the
  // argument has no Provider, or when it has no closing quote, the INI text is used instead. A
  // non-empty text passed in is returned as given.
  orvdb::SetCommandLine("orv DEBUG=Y @'Provider=POSTGRES;Data Source=x' REG=A");
  EXPECT_EQ(orvdb::ResolveConnectionText(""), "Provider=POSTGRES;Data Source=x");
  params.ini["Connection/IgnoreCmdLine"] = "1";
  EXPECT_EQ(orvdb::ResolveConnectionText(""), "FromIni");
  params.ini["Connection/IgnoreCmdLine"] = "0";
  orvdb::SetCommandLine("orv @'Data Source=x'");
  EXPECT_EQ(orvdb::ResolveConnectionText(""), "FromIni");
  orvdb::SetCommandLine("orv @'PROVIDER=x");  // no closing quote
  EXPECT_EQ(orvdb::ResolveConnectionText(""), "FromIni");
  EXPECT_EQ(orvdb::ResolveConnectionText("Given"), "Given");
}

TEST_F(Resolution, ATextWithoutCredentialsReusesTheCachedTextThatExtendsIt) {
  // A text without credentials reuses a cached text that extends it. 'Data Source=x' finds the
  // cached entry; 'Data Source=y' matches none and comes back unchanged.
  orvdb::CacheEntry("Data Source=x;Persist Security Info=True;User ID=buh;Password=b");
  EXPECT_EQ(orvdb::ResolveConnectionText("Data Source=x"),
            "Data Source=x;Persist Security Info=True;User ID=buh;Password=b");
  EXPECT_EQ(orvdb::ResolveConnectionText("Data Source=y"), "Data Source=y");
  // Texts compare without regard to letter case in the cache.
  EXPECT_EQ(&orvdb::CacheEntry("DATA SOURCE=X;persist security info=true;user id=BUH;password=b"),
            &orvdb::ConnectionCache().front());
}

TEST_F(Resolution, TheModeComesFromTheEffectiveText) {
  params.ini["Connection/ConnectionString"] = "Data Source=x;APPSERVER=Local";
  orvappserverintf::InitAppServerMode();
  // APPSERVER=Local in the INI text gives mode 3.
  EXPECT_EQ(orvappserverintf::AppServerMode(), 3);
  orvappserverintf::Reset();
}

TEST_F(Resolution, ABadPortFailsBeforeConnectingAndIsForgotten) {
  const QString text = "Protocol=postgresql-8;HostName=/nowhere;Port=54x";
  // The bad port fails while the connection is set up, and the cache entry keeps no connection.
  EXPECT_THROW(orvzeosdb::GetConnection(text), EConvertError);
  EXPECT_EQ(orvdb::CacheEntry(text).Connection, nullptr);
  // An mssql text with no reachable server raises EDatabaseError and leaves no process counter
  // behind.
  EXPECT_THROW(orvzeosdb::GetConnection("Protocol=mssql;Data Source=x"), EDatabaseError);
  EXPECT_EQ(orvcounter::ProcessCounter(), nullptr);
}

TEST(AppServer, ModesFromTheConnectionText) {
  // Going by these cases, the first letter of the APPSERVER value decides the mode: S gives 1, D
  // gives 2 and L gives 3, in any letter case. An empty value, any other letter or a missing key
  // gives 0.
  const std::pair<const char*, int> cases[] = {
      {"Data Source=x;APPSERVER=Srv", 1},
      {"APPSERVER=d", 2},
      {"appserver=Local;x=1", 3},
      {"APPSERVER=;x=1", 0},
      {"APPSERVER=Q", 0},
      {"Data Source=x", 0},
      {"MYAPPSERVER=D;APPSERVER=S", 2},
  };
  for (const auto& [text, mode] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(orvappserverintf::AppServerModeOf(text), mode);
  }
  orvappserverintf::SetAppServerModeFrom("APPSERVER=L");
  // L sets local app-server mode, which is not remote, while S below is remote.
  EXPECT_TRUE(orvappserverintf::IsAppServerMode());
  EXPECT_FALSE(orvappserverintf::IsRemoteAppServer());
  EXPECT_TRUE(orvappserverintf::GetAppData()->IsAppServerMode());
  // GetAppData returns the same object on each call.
  EXPECT_EQ(orvappserverintf::GetAppData(), orvappserverintf::GetAppData());
  orvappserverintf::SetAppServerModeFrom("APPSERVER=S");
  EXPECT_TRUE(orvappserverintf::IsRemoteAppServer());
  orvappserverintf::Reset();
  EXPECT_FALSE(orvappserverintf::IsAppServerMode());
  // ConnectionTextValue returns the value stored under a key, or the given default when the key is
  // absent.
  EXPECT_EQ(orvappserverintf::ConnectionTextValue("A=1;B=two;C=3", "B", "d"), "two");
  EXPECT_EQ(orvappserverintf::ConnectionTextValue("a=1", "B", "d"), "d");
}

struct TKindCase {
  const char* database;
  const char* driver;
  int kindBefore;
  const char* driverAfter;
  int kindAfter;
  TSelectProcKind spk;
  const char* prefix;
};

TEST(ServerKinds, SetupDerivesDriverKindAndCallKind) {
  // A capitalised suffix after 'orv_' picks the driver and kind: PGS gives kind 3, ORA kind 2, MSS
  // kind 1. ADO gives kind 1 with exec calls and an '@' parameter prefix. A driver given
  // explicitly is kept, and the kind stays as it was. An empty database name leaves the call kind
  // unknown.
  const TKindCase cases[] = {
      {"orv_PGS", "", 0, "PGS", 3, spkSelect, ""},
      {"orv_ORA", "", 0, "ORACLE", 2, spkCursor, ""},
      {"orv_ADO", "", 3, "ADO", 1, spkExec, "@"},
      {"orv_MSS", "", 0, "MSSQL", 1, spkSelect, ""},
      {"orv_IB", "", 3, "INTERBASE", 3, spkSelect, ""},
      {"orv_pgs", "", 0, "", 0, spkSelect, ""},  // suffixes are matched in capitals
      {"orv_PGS", "ADO", 0, "ADO", 0, spkExec, "@"},
      {"", "", 0, "", 0, spkUnknown, ""},
  };
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(QString("%1/%2").arg(c.database, c.driver).toStdString());
    // DBKind is global, so each case sets it before Setup, and the test puts it back to 0 at the
    // end.
    orvcls::DBKind = c.kindBefore;
    TConnDescList list;
    TConnDesc* cd = list.FindOrAdd("x");
    cd->Setup(c.database, c.driver);
    EXPECT_EQ(cd->DriverName(), c.driverAfter);
    EXPECT_EQ(orvcls::DBKind, c.kindAfter);
    EXPECT_EQ(cd->SelectProcKind(), c.spk);
    EXPECT_EQ(cd->ParamPrefix(), c.prefix);
  }
  orvcls::DBKind = 0;
}

TEST(ServerKinds, ForceFlagAndCaseSensitiveName) {
  orvcls::DBKind = 3;
  TConnDescList list;
  TConnDesc* cd = list.FindOrAdd("a");
  // A leading space sets Force and is trimmed from the internal name.
  cd->Setup(" orv_PGS", "");
  EXPECT_TRUE(cd->Force());
  EXPECT_EQ(cd->InternalDatabaseName(), "orv_PGS");
  cd->Setup("orv_PGS", "");
  EXPECT_FALSE(cd->Force());
  // A name with lower-case letters marks the description case-sensitive, and GetName returns it
  // upper-cased either way.
  cd->SetName("Mixed");
  EXPECT_TRUE(cd->CaseSensitive);
  EXPECT_EQ(cd->GetName(), "MIXED");
  cd->SetName("UPPER");
  EXPECT_FALSE(cd->CaseSensitive);
  orvcls::DBKind = 0;
}

TEST(ServerKinds, PrefixRederivesTheCallKindByServer) {
  TRootEnvScope env;
  TAliasDescList list;
  // With the prefix 'P_' each kind gets its usual call form: 1 exec, 2 call, 3 and 0 select. A
  // 'dbo.SETUP_' prefix switches to exec whatever the kind.
  const std::pair<int, TSelectProcKind> kinds[] = {
      {1, spkExec}, {2, spkCall}, {3, spkSelect}, {0, spkSelect}};
  for (const auto& [kind, spk] : kinds) {
    SCOPED_TRACE(kind);
    orvdb::ResetState();
    orvcls::DBKind = kind;
    // A new alias name for each kind, so no alias set up under an earlier kind is reused.
    TAliasDesc* a = list.GetAlias(QString("A%1").arg(kind));
    a->Conn()->Setup("orv", "X");
    a->SetObjectPrefix("P_");
    EXPECT_EQ(a->Conn()->SelectProcKind(), spk);
    a->SetObjectPrefix("dbo.SETUP_");
    EXPECT_EQ(a->Conn()->SelectProcKind(), spkExec);
  }
  orvdb::ResetState();
  orvcls::DBKind = 0;
}

TEST(ServerKinds, BuiltInAliasesAndTextsPerKind) {
  TRootEnvScope env;
  for (int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    orvdb::ResetState();
    orvcls::DBKind = kind;
    TOrvAliasList* list = orvdb::GetAliasList();
    // Each kind starts with two built-in aliases, and GetAlias trims the padded name. Kind 1 gives
    // both SETUP and ORV a 'dbo.' prefix.
    EXPECT_EQ(list->Count(), 2);
    TAliasDesc* setup = list->GetAlias("  SETUP  ");
    EXPECT_EQ(setup->ObjectPrefix(), kind == 1 ? "dbo.SETUP_" : "SETUP_");
    EXPECT_EQ(setup->Caption(), S("Основные настройки"));
    EXPECT_EQ(list->GetAlias("ORV")->ObjectPrefix(), kind == 1 ? "dbo." : "");
    // The alias list also fills the environment's Aliases slot.
    EXPECT_EQ(env.Env().Aliases, static_cast<IrAliases*>(list));
    // The placeholders fill only empty slots.
    EXPECT_EQ(env.Env().TrnCtrl, static_cast<IrTrnCtrl*>(list));
    EXPECT_FALSE(env.Env().TrnCtrl->IsOn());
  }
  // Kinds 1 and 2 pass the counter as an :ID parameter, kind 3 writes the number into the text (17
  // here), and kind 0 gives no statement.
  EXPECT_EQ(orvzeosdb::CounterStatement(1), "EXEC dbo.SP_COUNTER :ID");
  EXPECT_EQ(orvzeosdb::CounterStatement(2), "SELECT * FROM TABLE(COUNTER.SP(:ID))");
  EXPECT_EQ(orvzeosdb::CounterStatement(3, 17), "SELECT * FROM sf_counter(17)");
  EXPECT_EQ(orvzeosdb::CounterStatement(0), "");
  orvdb::ResetState();
  // ResetState removes the alias list from the environment.
  EXPECT_EQ(env.Env().Aliases, nullptr);
  orvcls::DBKind = 0;
}

// The counter's statement as it goes to a server of each kind (none answers here: the
// call fails, the field stays empty, and the statement and its parameter are left to see).
TEST(ServerKinds, EachKindsCounterCallCarriesTheCounterNumber) {
  const struct {
    int kind;
    const char* sql;
    bool idParam;
  } cases[] = {
      {1, "EXEC dbo.SP_COUNTER :ID", true},
      {2, "SELECT * FROM TABLE(COUNTER.SP(:ID))", true},
      {3, "SELECT * FROM sf_counter(17)", false},
      {0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    orvcls::DBKind = c.kind;
    TZConnection conn(nullptr);
    // No server answers at this host and port, so AssignToField throws, and the statement and its
    // parameter are left to inspect.
    orvzeosdb::ApplyConnectionText(&conn, "HostName=/nowhere;Port=1");
    auto* counter = new TOrvZeosCounter(&conn);
    TMemDataSet ds(nullptr);
    ds.FieldDefs().Add("K", ftString, 10);
    ds.CreateDataSet();
    ds.Append();
    EXPECT_THROW(counter->AssignToField(17, ds.FieldByName("K")), Exception);
    EXPECT_TRUE(ds.FieldByName("K")->IsNull());
    EXPECT_EQ(counter->CounterQuery()->SQLText(), QString::fromLatin1(c.sql));
    TParam* id = counter->CounterQuery()->Params().FindParam("ID");
    // Kinds 1 and 2 must have an ID parameter holding 17; kinds 3 and 0 must have none.
    ASSERT_EQ(id != nullptr, c.idParam);
    if (id != nullptr) EXPECT_EQ(id->AsInteger(), 17);
    ds.Cancel();
  }
  orvcls::DBKind = 0;
}

TEST(ServerKinds, AliasesStatementPerKindAndSettings) {
  const QString plain = "select * from ALIASES";
  const QString quiet = "set nocount on; set dateformat ymd; set ansi_warnings off; " + plain;
  // Only kind 1 adds session settings. Of these, set nocount on is left out only when the second
  // argument is false and the third is 0.
  EXPECT_EQ(orvzeossetup::AliasesStatement(3, false, 1), plain);
  EXPECT_EQ(orvzeossetup::AliasesStatement(2, true, 1), plain);
  EXPECT_EQ(orvzeossetup::AliasesStatement(1, true, 0), quiet);
  EXPECT_EQ(orvzeossetup::AliasesStatement(1, false, 1), quiet);
  EXPECT_EQ(orvzeossetup::AliasesStatement(1, false, 0),
            "set dateformat ymd; set ansi_warnings off; " + plain);
  // Without a connection the choice waits for a later one.
  TOrvAliasesTable table(nullptr);
  // Without a connection the table has the plain statement and no choice made yet. It also has an
  // underscore-prefixed name and is read-only.
  EXPECT_EQ(table.SQLText(), plain);
  EXPECT_FALSE(table.StatementChosen());
  EXPECT_TRUE(table.Name().startsWith("_"));
  EXPECT_TRUE(table.ReadOnly());
}

}  // namespace
