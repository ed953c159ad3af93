#include "db/setup_tables.h"

#include "core/root_environment.h"
#include "db/metadata_registry.h"
#include "platform/data/dbdriver.h"
#include "platform/data/sqlparams.h"
#include "platform/data/zconnection.h"

namespace {
// Rows asked for at a time while the registry keeps them as they come (a result read behind
// the opening gives what has arrived, at least a block).
constexpr int kKeptBlockRows = 4096;
}  // namespace

namespace orvlib04 {
QString ViewQueryText(const QString& tableName) {
  return QStringLiteral("EXEC SP_TABLES 'SETUP_") + tableName +
         QStringLiteral("_V','dbo',NULL,\"'VIEW'\"");
}
}  // namespace orvlib04

void TOrvDescTable::DoBeforeOpen() {
  TDescTable::DoBeforeOpen();
  UseView();
}

void TOrvDescTable::UseView() {
  if (ComponentState().Contains(csDesigning) || orvcls::DBKind == orvcls::dbkUnknown) return;
  const QString table = TableName();
  // A second open keeps the view it already reads.
  if (table.endsWith(QLatin1String("_V"), Qt::CaseInsensitive)) return;
  bool view = true;
  if (orvcls::DBKind == orvcls::dbkMSSQL) {
    TZQuery probe(nullptr);
    probe.SetConnection(Connection());
    probe.SetParamCheck(false);
    probe.SetSQLText(orvlib04::ViewQueryText(table));
    probe.Open();
    view = !probe.IsEmpty();
  }
  if (view) SetTableName(table + QStringLiteral("_V"));
}

void TOrvDescTable::SendAhead() {
  TZConnection* c = Connection();
  if (Active() || c == nullptr || !c->Connected() || !ReadThroughCopy() ||
      orvcls::DBKind != orvcls::dbkPostgres)
    return;
  UseView();
  // The text the opening sends: a statement with parameters is not sent ahead.
  const QString sql = SQLText();
  const sqlparams::Parsed parsed = sqlparams::Parse(sql);
  if (!parsed.names.isEmpty()) return;
  c->Driver().SendCopiedAhead(ParamCheck() ? sqlparams::ToServerText(sql, parsed).text
                                           : sql.toUtf8());
}

void TOrvDescTable::DoAfterOpen() {
  TDescTable::DoAfterOpen();
  if (Next != nullptr) Next->SendAhead();
  LoadDescs();
  orvdblists::GetDescList()->ResolveLinks();
}

void TOrvListsTable::LoadDescs() {
  if (Active()) orvdblists::GetDescList()->LoadListsFrom(this);
}

// The rows go to the registry as read, each list's fields made when first reached.
void TOrvListFieldsTable::LoadDescs() {
  if (!Active()) return;
  TOrvDescList* registry = orvdblists::GetDescList();
  // Rows still coming behind the opening (a long result) are handed over as they come: the
  // registry sorts those read by list while the rest is read.
  if (HandRowsOver && UnreadRows() != 0 && Rows() != nullptr &&
      TOrvDescList::CanKeepPropRows(*Rows())) {
    const std::vector<RowsetColumn> columns(Rows()->Columns());
    const int unread = UnreadRows();
    const std::shared_ptr<Rowset> rows = TakeRows();
    SetUnreadRows(unread);
    try {
      registry->KeepPropRows(rows, [this, &rows] {
        std::unique_ptr<Rowset> more = UnreadRows() != 0 ? ReadRows(kKeptBlockRows) : nullptr;
        if (!more || more->RowCount() == 0) {
          SetUnreadRows(0);
          return false;
        }
        rows->Absorb(*more);
        return true;
      });
    } catch (...) {
      SetRows(std::make_unique<Rowset>(columns));
      throw;
    }
    SetRows(std::make_unique<Rowset>(columns));
    First();
    return;
  }
  // Rows still coming behind the opening (a long result) are read first: the registry keeps
  // them all, or makes the fields of all of them.
  if (UnreadRows() != 0) {
    Last();
    First();
  }
  if (UnreadRows() != 0 || Rows() == nullptr || !TOrvDescList::CanKeepPropRows(*Rows())) {
    registry->LoadPropsFrom(this);
    return;
  }
  std::shared_ptr<const Rowset> rows;
  if (HandRowsOver) {
    rows = TakeRows();
    SetRows(std::make_unique<Rowset>(std::vector<RowsetColumn>(rows->Columns())));
    First();
  } else {
    rows = orvdblists::CopyRows(*Rows(), {{0, Rows()->RowCount()}});
  }
  registry->KeepPropRows(std::move(rows));
}

ORV_DESCRIBE(TOrvDescTable) {}
ORV_DESCRIBE(TOrvListsTable) {}
ORV_DESCRIBE(TOrvListFieldsTable) {}
