/*
 * Loads the demo's metadata the way a login does and prepares connections around it: connection
 * texts, aliases, the setup lists and their fields read into the registry, binding a list dataset
 * to a registry list, and a plain driver session with a first-cell reader for looking at what the
 * client wrote.
 */
#include "support/demo_registry.h"

#include "db/metadata_registry.h"
#include "db/setup_tables.h"
#include "db/aliases_reader.h"
#include "db/list_dataset.h"
#include "platform/data/dbdriver.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"

namespace demoregistry {

QString ConnectionText(const QString& host, const QString& database, const QString& user,
                       const QString& password) {
  // E.g. host "h", database "d", user "u", password "p" gives
  // "Protocol=postgresql-8;HostName=h;Database=d;User ID=u;Password=p".
  return QStringLiteral("Protocol=postgresql-8;HostName=%1;Database=%2;User ID=%3;Password=%4")
      .arg(host, database, user, password);
}

void LoadAliases(TZConnection* connection) {
  TOrvAliasesTable aliases(nullptr);
  aliases.SetConnection(connection);
  aliases.Open();
}

TOrvDescList* LoadSetupTables(TZConnection* connection) {
  TOrvDescList* registry = orvdblists::GetDescList();
  TOrvListFieldsTable fields(nullptr);
  fields.SetConnection(connection);
  fields.SetListIDText(QStringLiteral("  SETUP  "));
  fields.SetTableName(QStringLiteral("LISTFLD"));
  fields.HandRowsOver = true;
  TOrvListsTable lists(nullptr);
  lists.SetConnection(connection);
  lists.SetListIDText(QStringLiteral("  SETUP  "));
  lists.SetTableName(QStringLiteral("LISTS"));
  // Lists are read first with fields chained as the next table, then fields are opened on their
  // own; title lines are aligned and links made only once both are in.
  lists.Next = &fields;  // as the login asks for the fields while it makes the lists
  lists.Open();
  lists.Close();
  fields.Open();
  fields.Close();
  registry->AlignAllTitleLines();
  registry->UpdateLinks();
  return registry;
}

void SetAliasConnectionText(const QString& text) {
  TOrvAliasList* all = orvdb::GetAliasList();
  // Only aliases whose CONNSTR is empty get the text; a connection text of their own is kept.
  for (int i = 0; i < all->Count(); ++i)
    if (all->Alias(i)->Param(QStringLiteral("CONNSTR")).isEmpty())
      all->Alias(i)->ParamValues()->SetValues(QStringLiteral("CONNSTR"), text);
}

void BindList(TOrvZeosSPList& ds, TZConnection* connection, const QString& listId) {
  TListDesc* list = orvdblists::GetDescList()->FindListDesc(listId);
  // An unknown list raises before the dataset is touched.
  if (list == nullptr) throw Exception(QStringLiteral("no list ") + listId);
  ds.SetConnection(connection);
  ds.SetListIDText(list->AliasID());
  // The call is the list's table name, a space, then its parameters.
  ds.SetProcExec(list->TableName() + QLatin1Char(' ') + list->Params);
  ds.ListControl()->SetDesc(list);
}

std::unique_ptr<DbConnection> OpenObserver(const QString& host, const QString& database,
                                           const QString& user) {
  auto c = CreatePgConnection();
  DbConnectParams p;
  p.host = host;
  p.database = database;
  p.user = user;
  c->Open(p);
  return c;
}

QString FirstCell(DbConnection& c, const QString& sql, const QString& nullText) {
  auto r = c.Execute(sql.toUtf8(), {}).rows;
  // No result, no rows or a Null first cell all give nullText.
  if (!r || r->RowCount() == 0 || r->IsNull(0, 0)) return nullText;
  const QByteArrayView v = r->Cell(0, 0);
  return QString::fromUtf8(v.data(), v.size());
}

}  // namespace demoregistry
