/*
 * Shared set-up for grid tests against the demo PostgreSQL database. It gives a second connection
 * that checks rows from outside the grid, and a helper that reads one cell of a query. DemoList
 * skips when no host is configured, makes a root environment, logs in, and builds a list, its data
 * source and a grid over them on a common owner. TearDown frees that owner before it finalizes
 * lookups and releases the environment.
 */
#include "dbgrid_fixture.h"

#include "core/root_environment.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/lookups.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "db/data_source.h"
#include "support/demo_db.h"
#include "support/demo_registry.h"
#include "support/test_support.h"

namespace dbgridtest {

std::unique_ptr<DbConnection> Observer() {
  return demoregistry::OpenObserver(testsupport::PgHost(), testsupport::DemoDatabase(),
                                    testsupport::PgUser());
}

QString Scalar(DbConnection& c, const QString& sql) {
  // A null cell comes back as "<null>", the same text the paste tests coalesce to.
  return demoregistry::FirstCell(c, sql, QStringLiteral("<null>"));
}

void DemoList::SetUp() {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
  env = std::make_unique<TRootEnvScope>();
  Login(QStringLiteral("orv"));
}

void DemoList::Login(const QString& user) {
  // The old owner is freed before the list descriptions and database state are reset, so that a
  // second login starts with no components built on the previous connection.
  owner.reset();
  orvdblists::FreeDescList();
  orvdb::ResetState();
  orvcls::DBKind = 0;
  const QString text =
      demoregistry::ConnectionText(testsupport::PgHost(), testsupport::DemoDatabase(), user,
                                   testsupport::DemoPassword(user));
  connection = orvzeosdb::GetConnection(text);
  demoregistry::LoadAliases(connection);
  demoregistry::LoadSetupTables(connection);
  demoregistry::SetAliasConnectionText(text);
  // Lookup columns (a key shown by the name of its linked row) as the client makes them.
  orvlookup::Initialize();
  owner = std::make_unique<TComponent>(nullptr);
}

void DemoList::TearDown() {
  owner.reset();
  orvlookup::Finalize();
  orvdblists::FreeDescList();
  orvdb::ResetState();
  orvcls::DBKind = 0;
  env.reset();
}

void DemoList::Open(const QString& listId) {
  list = new TOrvZeosSPList(owner.get());
  demoregistry::BindList(*list, connection, listId);
  source = new TOrvDataSource(owner.get());
  source->SetDataSet(list);
  list->Open();
  grid = GridOver<TReadingGrid>(owner.get(), source);
}

}  // namespace dbgridtest
