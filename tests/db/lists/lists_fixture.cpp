/*
 * Helpers shared by the list tests: they build the connection text for a demo user from the test
 * host, database and that user's password, open a client connection by it, or open a separate
 * observer session as the test user to read and run statements. LoadRegistry reads the aliases
 * before the setup tables and then points the aliases at the default login's text, and
 * ResetDatabaseState undoes all of it between tests. The two test classes install themselves in
 * the root environment when built and put back what was there when destroyed, so nested instances
 * must be destroyed in reverse order.
 */
#include "lists_fixture.h"

#include "db/connections.h"
#include "platform/rtl/stringlist.h"
#include "db/metadata_registry.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "support/demo_db.h"
#include "support/demo_registry.h"
#include "support/test_support.h"

namespace liststest {

QString DemoText(const QString& user) {
  return demoregistry::ConnectionText(testsupport::PgHost(), testsupport::DemoDatabase(), user,
                                      testsupport::DemoPassword(user));
}

TZConnection* DemoConnection(const QString& user) {
  return orvzeosdb::GetConnection(DemoText(user));
}

std::unique_ptr<DbConnection> Observer() {
  return demoregistry::OpenObserver(testsupport::PgHost(), testsupport::DemoDatabase(),
                                    testsupport::PgUser());
}

QString Scalar(DbConnection& c, const QString& sql) {
  return demoregistry::FirstCell(c, sql, QStringLiteral("<none>"));
}

void Exec(DbConnection& c, const QString& sql) { c.Execute(sql.toUtf8(), {}); }

TOrvDescList* LoadRegistry(TZConnection* connection) {
  demoregistry::LoadAliases(connection);
  TOrvDescList* registry = demoregistry::LoadSetupTables(connection);
  // The aliases reach the database by the login's text, as an installation's rows may say.
  demoregistry::SetAliasConnectionText(DemoText());
  return registry;
}

void BindList(TOrvZeosSPList& ds, TZConnection* connection, const QString& listId) {
  demoregistry::BindList(ds, connection, listId);
}

void ResetDatabaseState() {
  // The registry is freed before the connections and aliases, and the database kind goes back to 0
  // so a test that changed it does not carry it into the next.
  orvdblists::FreeDescList();
  orvdb::ResetState();
  orvcls::DBKind = 0;
}

// Keeps the controller that was installed and puts it back in the destructor.
TTestTrnCtrl::TTestTrnCtrl() : previous_(orvcls::RootEnv().TrnCtrl) {
  orvcls::RootEnv().TrnCtrl = this;
}
TTestTrnCtrl::~TTestTrnCtrl() { orvcls::RootEnv().TrnCtrl = previous_; }

TTestApp::TTestApp() : previous_(orvcls::RootEnv().App) { orvcls::RootEnv().App = this; }
TTestApp::~TTestApp() { orvcls::RootEnv().App = previous_; }

}  // namespace liststest
