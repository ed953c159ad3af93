/*
 * Builds the statement a select-procedure dataset sends from a procedure name and a parameter
 * text, and keeps that name and text for one dataset. TCustomSPExec keeps Data, Name and Params in
 * step and reports which of them changed through Changed. TZSPExec gathers its dataset's list
 * description, alias, connection kind and filter into a TCallInput. It then lets BuildCallText
 * pick the dialect's form, and sets the text only when it differs.
 */
#include "db/call_texts.h"

#include "core/root_environment.h"
#include "db/metadata_registry.h"
#include "db/query_datasets.h"
#include "db/where_splice.h"
#include "platform/data/params.h"

namespace orvspexec {

std::optional<QString> BuildCallText(const TCallInput& in) {
  if (in.Name.isEmpty()) return std::nullopt;
  const auto qualify = [&](const QString& n) { return in.Qualify ? in.Qualify(n) : n; };
  // A string comparison: an ExecName of one blank, or an empty one, counts as none. Only
  // PostgreSQL uses an ExecName; on other kinds the statement stays as it is.
  if (in.ExecName > QLatin1String(" ")) {
    if (in.DBKind != orvcls::dbkPostgres) return std::nullopt;
    // p1 drops the :ORDER parameter, p2 also drops :FILTER.
    QString p1 = in.Params;
    p1.replace(QLatin1String(",:ORDER"), QString());
    p1.replace(QLatin1String(", :ORDER"), QString());
    QString p2 = p1;
    p2.replace(QLatin1String(",:FILTER"), QString());
    p2.replace(QLatin1String(", :FILTER"), QString());
    auto joined = [&](QChar mark, const QString& params) {
      QString e = in.ExecName;
      // Every mark is replaced. Example: ExecName "prep?list" and Params ":A,:ORDER" give "SELECT
      // prep(:A) ; SELECT * FROM list".
      e.replace(mark, QLatin1Char('(') + params + QStringLiteral(") ; SELECT * FROM "));
      return QStringLiteral("SELECT ") + e;
    };
    // '?' is checked first, so a name holding both marks uses p1 and replaces only the '?'.
    if (in.ExecName.contains(QLatin1Char('?'))) return joined(QLatin1Char('?'), p1);
    if (in.ExecName.contains(QLatin1Char('/'))) return joined(QLatin1Char('/'), p2);
    // Without a mark, the ExecName is not qualified and keeps the full parameter text, :ORDER
    // included.
    return QStringLiteral("SELECT * FROM ") + in.ExecName + QLatin1Char('(') + in.Params +
           QLatin1Char(')');
  }
  // A leading '*' forces a select from the function whatever the connection kind; the star is
  // dropped before qualifying.
  if (in.Name.startsWith(QLatin1Char('*')))
    return QStringLiteral("SELECT * FROM ") + qualify(in.Name.mid(1)) + QLatin1Char('(') +
           in.Params + QLatin1Char(')');
  QString n = qualify(in.Name);
  switch (in.Kind) {
    case spkExec: return QStringLiteral("EXEC ") + n + QLatin1Char(' ') + in.Params;
    case spkSelect:
      return QStringLiteral("SELECT * FROM ") + n + QLatin1Char('(') + in.Params + QLatin1Char(')');
    case spkCursor: {
      // The registry lookup gets the already qualified name and replaces it only when it returns a
      // table name.
      if (in.RegistryTableName) {
        const QString table = in.RegistryTableName(n);
        if (!table.isEmpty()) n = table;
      }
      // A list description with a first temporary table makes the call a CALL statement instead of
      // a table function.
      if (in.HasListDesc && !in.FirstTempTable.isEmpty())
        return QStringLiteral("CALL ") + n + QLatin1Char('(') + in.Params + QLatin1Char(')');
      const QString s = QStringLiteral("SELECT * FROM TABLE(") + n + QLatin1Char('(') +
                        in.Params + QStringLiteral("))");
      // The alias only comes with a filter, which may name the rows' columns through it.
      if (in.FilterText.isEmpty()) return s;
      // The rows get the alias RES before the filter is spliced in, keeping the statement's tail.
      return orvdb::SpliceWhere(s + QStringLiteral(" RES"), in.FilterText, orvdb::TWhereTail::Keep);
    }
    // Any other kind, spkUnknown included, leaves the statement unchanged.
    default: return std::nullopt;
  }
}

QString TableStatement(const QString& qualifiedTable, int dbKind, const QString& indexFieldNames) {
  QString t = QStringLiteral("SELECT * FROM ") + qualifiedTable;
  if (dbKind == orvcls::dbkMSSQL) t += QStringLiteral(" WITH (NOLOCK)");
  // Trimming and comparing with a blank means only non-blank text orders. Example: "NAME;CODE ASC"
  // gives " ORDER BY NAME,CODE". " DESC" stays.
  if (indexFieldNames.trimmed() > QLatin1String(" ")) {
    QString order = indexFieldNames;
    order.replace(QLatin1Char(';'), QLatin1Char(','));
    order.remove(QLatin1String(" ASC"), Qt::CaseInsensitive);
    t += QStringLiteral(" ORDER BY ") + order;
  }
  return t;
}

}  // namespace orvspexec

// ---- TCustomSPExec -----------------------------------------------------------------------

TPersistent* TCustomSPExec::GetOwner() const { return dataSet_; }

void TCustomSPExec::Assign(TPersistent* source) {
  // Only Data is copied, through SetDataText, so the name and parameters are split again and
  // Changed runs.
  if (auto* other = dynamic_cast<TCustomSPExec*>(source)) {
    SetDataText(other->Data());
    return;
  }
  TCoPersistent::Assign(source);
}

void TCustomSPExec::SetDataText(const QString& text) {
  data_ = text;
  // The split happens at the first blank: "proc :A, :B" gives name "proc" and params ":A, :B".
  // Changed runs even when neither part changed, with flags 0.
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  const QString name = (blank < 0 ? text : text.left(blank)).trimmed();
  const QString params = blank < 0 ? QString() : text.mid(blank).trimmed();
  const int flags = (name != name_ ? 1 : 0) | (params != params_ ? 2 : 0);
  name_ = name;
  params_ = params;
  Changed(flags);
}

void TCustomSPExec::SetNameText(const QString& name) {
  if (name == name_) return;
  name_ = name;
  // Data is rebuilt with the blank even when the parameters are empty, as in "proc ".
  data_ = name_ + QLatin1Char(' ') + params_;
  Changed(1);
}

void TCustomSPExec::SetParamsText(const QString& params) {
  if (params == params_) return;
  params_ = params;
  data_ = name_ + QLatin1Char(' ') + params_;
  Changed(2);
}

// ---- TZSPExec ----------------------------------------------------------------------------

void TZSPExec::Changed(int flags) {
  (void)flags;
  auto* ds = dynamic_cast<TOrvZeosSelectProc*>(DataSet());
  TOrvZeosControl* control = ds != nullptr ? ds->ListControl() : nullptr;
  TAliasDesc* alias = control != nullptr ? control->Alias() : nullptr;
  // Nothing happens unless the dataset is a select-procedure dataset with a list control and an
  // alias, has a name, and is closed. The flags are not read, so any change rebuilds the whole
  // text.
  if (ds == nullptr || control == nullptr || alias == nullptr || Name().isEmpty() || ds->Active())
    return;
  auto* list = dynamic_cast<TListDesc*>(control->Desc());
  orvspexec::TCallInput in;
  in.Name = Name();
  in.Params = Params();
  in.ExecName = list != nullptr ? list->ExecName : QString();
  in.DBKind = orvcls::DBKind;
  in.Kind = alias->Conn() != nullptr ? alias->Conn()->SelectProcKind() : spkUnknown;
  in.Qualify = [control](const QString& n) { return control->QualifiedObjectName(n); };
  // The list id is compared ignoring letter case, so "orv" counts too.
  const bool orvList = ds->ListID().compare(QLatin1String("ORV"), Qt::CaseInsensitive) == 0;
  in.RegistryTableName = [orvList](const QString& n) {
    TListDesc* d = orvList ? orvdblists::GetDescList()->FindListDesc(n) : nullptr;
    return d != nullptr ? d->TableName() : QString();
  };
  in.HasListDesc = list != nullptr;
  in.FirstTempTable = list != nullptr ? list->TempTableName(0) : QString();
  in.FilterText = control->Filter().ServerText();
  if (std::optional<QString> sql = orvspexec::BuildCallText(in)) {
    // FillParams below runs even when no text was built or the text was unchanged.
    if (*sql != ds->SQLText()) ds->SetSQLText(*sql);
  }
  ds->FillParams();
}

ORV_DESCRIBE(TCustomSPExec) {
  c.Prop("Data", &TCustomSPExec::Data, &TCustomSPExec::SetDataText).Stored(false);
  c.Prop("Name", &TCustomSPExec::Name, &TCustomSPExec::SetNameText).Stored(false);
  c.Prop("Params", &TCustomSPExec::Params, &TCustomSPExec::SetParamsText);
  c.Implements<ISPExec>();
}

ORV_DESCRIBE(TCustomSQLExec) {}
ORV_DESCRIBE(TZSPExec) {}
