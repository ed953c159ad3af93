/*
 * Reads the ALIASES table into the alias list. The statement is chosen once, from the detected
 * server kind and the CONNECTION/NOCOUNT setting. After opening, the rows are loaded into the
 * owner's alias list (or the global one), and outside design mode the query closes itself again. A
 * cursor failure shows the error, ends the application through a hook that can be replaced, and
 * aborts the open.
 */
#include "db/aliases_reader.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/messages.h"
#include "db/data_source.h"
#include "db/connections.h"
#include "db/live_connections.h"
#include "platform/data/zconnection.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"

#include <QtCore/QCoreApplication>

namespace orvzeossetup {

namespace {
TTerminateHook& Hook() {
  // A function-local static is created on first use, so setting the hook works at any point during
  // start-up.
  static TTerminateHook hook;
  return hook;
}
}  // namespace

void SetTerminateHook(TTerminateHook hook) { Hook() = std::move(hook); }

QString AliasesStatement(int dbKind, bool sqlOleDb, int noCount) {
  const QString select = QStringLiteral("select * from ALIASES");
  if (dbKind != orvcls::dbkMSSQL) return select;
  // Example: MS SQL with NOCOUNT 1 gives "set nocount on; set dateformat ymd; set ansi_warnings
  // off; select * from ALIASES". Every other server kind gets the bare select.
  if (sqlOleDb || noCount == 1)
    return QStringLiteral("set nocount on; set dateformat ymd; set ansi_warnings off; ") + select;
  return QStringLiteral("set dateformat ymd; set ansi_warnings off; ") + select;
}

void RegisterClasses() {
  ::RegisterClasses({TOrvAliasesTable::StaticClass(), TOrvDataSource::StaticClass()});
}

void Terminate(int exitCode) {
  // An installed hook replaces the default completely. With neither a hook nor an application
  // instance, nothing ends here, and the caller still throws EAbort.
  if (Hook()) {
    Hook()(exitCode);
    return;
  }
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(exitCode);
}

}  // namespace orvzeossetup

TOrvAliasesTable::TOrvAliasesTable(TComponent* owner) : TZQuery(owner) {
  ChooseStatement();
  // The name is built from the object's address, so it is unique among live instances. WritesState
  // compares against it to tell this generated name from one given later.
  generatedName_ = QStringLiteral("_") + QString::number(quintptr(this));
  SetName(generatedName_);
  SetReadOnly(true);
}

void TOrvAliasesTable::SetConnectionString(const QString& text) {
  connectionString_ = text;
  orvzeosdb::SetConnectionText(Connection(), text);
}

void TOrvAliasesTable::ChooseStatement() {
  if (statementChosen_) return;
  // Without a connection or a connection text, the plain select is set but statementChosen_ stays
  // false. Loaded or a later call then chooses again.
  if (Connection() == nullptr || connectionString_.isEmpty()) {
    SetSQLText(orvzeossetup::AliasesStatement(orvcls::dbkPostgres, false, 0));
    return;
  }
  orvcls::DetectDBKind(connectionString_);
  int noCount = 0;
  if (TRootEnv* env = orvenv::GetRootEnv(); env != nullptr && env->Params != nullptr)
    noCount = env->Params->ReadInteger(QStringLiteral("CONNECTION"), QStringLiteral("NOCOUNT"), 0);
  // The statement reads the global DBKind and SqlOleDbProvider, which DetectDBKind is called on
  // the connection text to update first.
  SetSQLText(orvzeossetup::AliasesStatement(orvcls::DBKind, orvcls::SqlOleDbProvider, noCount));
  statementChosen_ = true;
}

void TOrvAliasesTable::Loaded() {
  ChooseStatement();
  TZQuery::Loaded();
}

void TOrvAliasesTable::OpenCursor(bool infoQuery) {
  try {
    TZQuery::OpenCursor(infoQuery);
  } catch (const std::exception& e) {
    orvmsg::ShowException(QStringLiteral("Ошибка создания курсора:"), &e);
    orvzeossetup::Terminate(1);
    throw EAbort(QStringLiteral("Operation aborted"));
  }
}

void TOrvAliasesTable::DoAfterOpen() {
  TZQuery::DoAfterOpen();
  TOrvAliasList* list = nullptr;
  // An owner that supplies an alias list takes the rows; otherwise they go to the process-wide
  // list.
  if (auto* ref = Supports<IAliasListRef>(Owner())) list = ref->GetAliasList();
  if (list == nullptr) list = orvdb::GetAliasList();
  // With true, rows without ROOTID complete the first alias instead of being skipped.
  list->LoadFromDataSet(this, true);
  if (!ComponentState().Contains(csDesigning)) Close();
}

ORV_DESCRIBE(TOrvAliasesTable) {
  c.Prop("ConnectionString", &TOrvAliasesTable::ConnectionString,
         &TOrvAliasesTable::SetConnectionString);
}
