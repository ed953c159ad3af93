#pragma once
// The demo installation's metadata as a login reads it, for the tests and benchmarks that
// start from a loaded registry: the connection text, the aliases, and the setup tables (lists,
// then their fields) read into the registry with its title lines aligned and links made.
// No test framework here: benchmarks link it too.
#include <QtCore/QString>

#include <memory>

class DbConnection;

class TZConnection;
class TOrvDescList;
class TOrvZeosSPList;

namespace demoregistry {

// "Protocol=postgresql-8;HostName=...;Database=...;User ID=...;Password=..."
QString ConnectionText(const QString& host, const QString& database, const QString& user,
                       const QString& password = QString());
// Opens the alias table, which makes the aliases known.
void LoadAliases(TZConnection* connection);
// Reads the setup tables into the registry, creating the registry when there is none.
TOrvDescList* LoadSetupTables(TZConnection* connection);
// Aliases without a connection text of their own reach the database by this one.
void SetAliasConnectionText(const QString& text);
// Binds a list dataset to a list of the registry with its call; raises for an unknown list.
void BindList(TOrvZeosSPList& ds, TZConnection* connection, const QString& listId);

// A plain driver session to the demo database, beside the registry's: tests look through it
// at what the client wrote, as a second user would.
std::unique_ptr<DbConnection> OpenObserver(const QString& host, const QString& database,
                                           const QString& user);
// The first cell of the first row as text; `nullText` when there is no row or the cell is Null.
QString FirstCell(DbConnection& c, const QString& sql, const QString& nullText);

}  // namespace demoregistry
