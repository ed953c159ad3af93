/*
 * Wraps list datasets behind interface queries, so each routine works on any dataset answering the
 * interface and otherwise does nothing or answers empty. New datasets come from the root
 * environment's DataSets factory, chosen by a kind number. The call-text helpers rewrite "EXEC
 * NAME ARGS" into dialect forms. ExecTranSQL applies them to a dataset's SQL for orvcls::DBKind,
 * then prepares and executes it. The blob helpers store files zlib-compressed and read them back,
 * taking bytes that do not inflate as they stand.
 */
#include "db/dataset_routines.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/toolbox.h"
#include "db/metadata_registry.h"
#include "db/query_datasets.h"
#include "platform/data/datasource.h"
#include "platform/data/fields.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/md5.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/zstream.h"

#include <QtCore/QFileInfo>

namespace orvdbutils {

namespace {
// Returns nullptr when there is no root environment or no factory; otherwise the kind goes to the
// factory unchanged.
TDataSet* Create(int kind, TComponent* owner) {
  TRootEnv* env = orvenv::GetRootEnv();
  return env != nullptr && env->DataSets != nullptr ? env->DataSets->CreateDataSet(kind, owner)
                                                    : nullptr;
}

IDBControl* ControlOf(TDataSet* dataSet) {
  auto* list = Supports<IListDataSet>(dataSet);
  return list != nullptr ? list->GetListControl() : nullptr;
}

// FieldTypeOfVariant picks the type from the value and the hint. The parameter's type changes only
// when that type is known and differs, and the value is then set either way.
void SetTyped(IDataParamRef param, const Variant& value, TFieldType dataType) {
  if (!param) return;
  const TFieldType type = orvdbintf::FieldTypeOfVariant(value, dataType);
  if (type != ftUnknown && type != param->GetDataType()) param->SetDataType(type);
  param->SetValue(value);
}

bool StartsWithExec(const QString& text) {
  // The match needs the trailing blank, so "EXECUTE" or "EXEC" followed by a tab does not count.
  return text.startsWith(QLatin1String("EXEC "), Qt::CaseInsensitive);
}
}  // namespace

TDataSet* CreateQuery(TComponent* owner) { return Create(3, owner); }
TDataSet* CreateSelectProc(TComponent* owner) { return Create(4, owner); }
TDataSet* CreateSPList(TComponent* owner) { return Create(5, owner); }

TDataSet* CreateOrvQuery(TComponent* owner, const QString& sql) {
  TDataSet* q = CreateQuery(owner);
  if (q == nullptr) throw EDatabaseError(QStringLiteral("Нет соединения с базой"));
  SetListID(q, QStringLiteral("ORV"));
  SetSQL(q, sql);
  return q;
}

TDataSet* CreateListDataSet(TComponent* owner, const QString& name, const QString& listID,
                            const QString& params, const QString& uniqueKeyFields,
                            TDataSource* masterSource) {
  if (owner == nullptr) return nullptr;
  TDataSet* ds = CreateSPList(owner);
  if (ds == nullptr) return nullptr;
  if (!name.isEmpty()) ds->SetName(name);
  SetListID(ds, listID);
  // Writes the master source to the "DataSource" property. Only when that write fails is
  // "MasterSource" tried.
  if (masterSource != nullptr &&
      !orvsys::SetObjectPropByName(QStringLiteral("DataSource"), ds, nullptr, masterSource))
    orvsys::SetObjectPropByName(QStringLiteral("MasterSource"), ds, nullptr, masterSource);
  // QString ordering skips the empty text, a single blank and texts beginning with a character
  // below the blank. Two blanks or " x" are still written.
  if (params > QLatin1String(" ")) SetSPParams(ds, params);
  if (uniqueKeyFields > QLatin1String(" "))
    orvsys::SetStrPropByName(QStringLiteral("UniqueKeyFields"), ds, uniqueKeyFields);
  return ds;
}

TDataSet* CreateListDataSetFor(TDataSource* dataSource, const QString& name, const QString& listID,
                               const QString& params, const QString& uniqueKeyFields,
                               TDataSource* masterSource) {
  if (dataSource == nullptr) return nullptr;
  TDataSet* ds =
      CreateListDataSet(dataSource->Owner(), name, listID, params, uniqueKeyFields, masterSource);
  // Assigned even when creation returned nullptr, which clears the data source's dataset.
  dataSource->SetDataSet(ds);
  return ds;
}

TDataSet* DataSetOf(TDataSource* dataSource) {
  return dataSource != nullptr ? dataSource->DataSet() : nullptr;
}

int ParamCount(TDataSet* dataSet) {
  IDBControl* c = ControlOf(dataSet);
  return c != nullptr ? c->ParamCount() : 0;
}

QString GetParamName(TDataSet* dataSet, int index) {
  IDBControl* c = ControlOf(dataSet);
  return c != nullptr ? c->GetParam(index)->GetName() : QString();
}

Variant GetParamValue(TDataSet* dataSet, int index) {
  IDBControl* c = ControlOf(dataSet);
  return c != nullptr ? c->GetParam(index)->GetValue() : Variant::Null();
}

Variant GetParamValueByName(TDataSet* dataSet, const QString& name) {
  IDBControl* c = ControlOf(dataSet);
  return c != nullptr ? c->ParamByNameIntf(name)->GetValue() : Variant::Null();
}

void SetParamValue(TDataSet* dataSet, int index, const Variant& value, TFieldType dataType) {
  if (IDBControl* c = ControlOf(dataSet)) SetTyped(c->GetParam(index), value, dataType);
}

void SetParamValueByName(TDataSet* dataSet, const QString& name, const Variant& value,
                         TFieldType dataType) {
  if (IDBControl* c = ControlOf(dataSet)) SetTyped(c->FindParamIntf(name), value, dataType);
}

void SetSPName(TDataSet* dataSet, const QString& name) {
  // Keeps only the first blank-separated word of the trimmed text: "  P_LIST 1, 2" sets "P_LIST".
  if (auto* e = Supports<ISPExec>(dataSet))
    e->SetName(name.trimmed().section(QLatin1Char(' '), 0, 0));
}
QString GetSPName(TDataSet* dataSet) {
  auto* e = Supports<ISPExec>(dataSet);
  return e != nullptr ? e->GetName() : QString();
}
QString GetSPData(TDataSet* dataSet) {
  auto* e = Supports<ISPExec>(dataSet);
  return e != nullptr ? e->GetData() : QString();
}
void SetSPData(TDataSet* dataSet, const QString& text) {
  if (auto* e = Supports<ISPExec>(dataSet)) e->SetData(text);
}
QString GetSPParams(TDataSet* dataSet) {
  auto* e = Supports<ISPExec>(dataSet);
  return e != nullptr ? e->GetParams() : QString();
}
void SetSPParams(TDataSet* dataSet, const QString& text) {
  if (auto* e = Supports<ISPExec>(dataSet)) e->SetParams(text);
}

QString GetListID(TDataSet* dataSet) {
  auto* l = Supports<IListID>(dataSet);
  return l != nullptr ? l->GetListID() : QString();
}
void SetListID(TDataSet* dataSet, const QString& listID) {
  if (auto* l = Supports<IListID>(dataSet)) l->SetListID(listID);
}

QString GetListCaption(TObject* object) {
  auto* info = Supports<IListDescInfo>(object);
  return info != nullptr ? info->GetObjectName() : QString();
}

void RefreshDataSet(TDataSet* dataSet) {
  if (dataSet == nullptr || !dataSet->Active()) return;
  if (auto* r = Supports<IDataSetRefresh>(dataSet)) r->Refresh();
}
void ResetFieldViews(TDataSet* dataSet) {
  if (auto* r = Supports<IDataSetRefresh>(dataSet)) r->ResetFieldViews();
}
void ClearDataSetCaches(TDataSet* dataSet) {
  if (auto* r = Supports<IDataSetRefresh>(dataSet)) r->ClearCaches();
}

QString GetSQL(TDataSet* dataSet) {
  auto* q = Supports<ISQLQuery>(dataSet);
  return q != nullptr ? q->GetSQL() : QString();
}
void SetSQL(TDataSet* dataSet, const QString& text) {
  if (auto* q = Supports<ISQLQuery>(dataSet)) q->SetSQL(text);
}

void CommitTransaction(TObject* object) {
  if (auto* t = Supports<ITransactionControl>(object)) t->Commit();
}

bool SplitCall(const QString& text, QString& name, QString& args) {
  QString rest = text;
  // Only CR-LF pairs become blanks, so a lone line feed stays inside the name or arguments.
  rest.replace(QLatin1String("\r\n"), QLatin1String(" "));
  rest = rest.trimmed();
  // Strips at most two leading "EXEC " prefixes, so "exec EXEC P_A 1" gives name "P_A".
  if (StartsWithExec(rest)) rest = rest.mid(5).trimmed();
  if (StartsWithExec(rest)) rest = rest.mid(5).trimmed();
  // The name ends at the first blank, and the arguments keep all the remaining text unchanged.
  // "EXEC P_GET 1, 'a'" gives "P_GET" and "1, 'a'" and returns true. "P_GET" alone gives empty
  // arguments and returns false.
  const qsizetype blank = rest.indexOf(QLatin1Char(' '));
  if (blank < 0) {
    name = rest;
    args.clear();
    return false;
  }
  name = rest.left(blank);
  args = rest.mid(blank + 1);
  return true;
}

namespace {
// "EXEC P_A 1, 2; EXEC P_B 3" becomes "select * from P_A(1, 2)", with the second call cut off.
// "EXEC P_A" becomes "select * from P_A()".
QString SelectForm(const QString& sql) {
  QString name, args;
  SplitCall(sql, name, args);
  const qsizetype next = args.indexOf(QLatin1String("; EXEC"), 0, Qt::CaseInsensitive);
  if (next >= 0) args.truncate(next);
  return QStringLiteral("select * from ") + name + QLatin1Char('(') + args + QLatin1Char(')');
}
}  // namespace

QString ToSelectCall(const QString& sql, int dbKind) {
  // The empty text and a single blank return unchanged, like texts for other servers.
  if (dbKind != orvcls::dbkPostgres || sql <= QLatin1String(" ")) return sql;
  if (!StartsWithExec(sql.trimmed())) return sql;
  return SelectForm(sql);
}

QString ExecTranText(const QString& sql, int dbKind) {
  if (dbKind == orvcls::dbkMSSQL) {
    // Only a text starting exactly with upper-case "BEGIN TRAN " is kept. "X" becomes "BEGIN TRAN
    // X COMMIT TRAN".
    if (sql.left(11) == QLatin1String("BEGIN TRAN ")) return sql;
    return QStringLiteral("BEGIN TRAN ") + sql + QStringLiteral(" COMMIT TRAN");
  }
  if (dbKind == orvcls::dbkPostgres) {
    if (sql.trimmed().startsWith(QLatin1String("select * from "), Qt::CaseInsensitive)) return sql;
    if (!StartsWithExec(sql.trimmed())) return sql;
    return SelectForm(sql);
  }
  return sql;
}

void ExecTranSQL(TDataSet* dataSet) {
  auto* q = Supports<ISQLQuery>(dataSet);
  if (q == nullptr) return;
  const QString sql = ExecTranText(q->GetSQL(), orvcls::DBKind);
  // The SQL is rewritten only when the dialect form differs, and is then prepared and run in
  // either case.
  if (sql != q->GetSQL()) q->SetSQL(sql);
  q->Prepare();
  q->ExecSQL();
}

bool LoadBlobFromFile(const QString& fileName, TBlobField* field, qint64 expectedSize) {
  if (field == nullptr) return false;
  // An expected size of -1 becomes the file's actual size, or 0 when the file does not exist.
  if (expectedSize == -1) expectedSize = FileExists(fileName) ? QFileInfo(fileName).size() : 0;
  const QByteArray content = ReadFileBytes(fileName);
  // A size mismatch returns false before the field is touched.
  if (content.size() != expectedSize) return false;
  TMemoryStream stream;
  const QByteArray packed = ZCompress(content);
  stream.Write(packed.constData(), packed.size());
  // Rewinds after writing, so LoadFromStream reads the compressed bytes from the start.
  stream.Seek(0, soBeginning);
  field->Clear();
  field->LoadFromStream(&stream);
  // Success compares the stored blob size with the compressed size, not with the file's size.
  return field->BlobSize() == stream.Size();
}

QString UncompressBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  QByteArray out;
  // Bytes that do not inflate are taken as they stand, so blobs stored uncompressed still read
  // back.
  if (!TryZDecompress(bytes, out)) out = bytes;
  return FromAnsi(out);
}

QString UncompressBlob(TBlobField* field) {
  return field != nullptr ? UncompressBytes(field->AsBytes()) : QString();
}

// Converts the text to code-page 866 bytes, then reads those bytes back as 8-bit characters
// through FromAnsi. FromOem runs the same steps in reverse.
QString ToOem(const QString& text) { return FromAnsi(ToCodePage(text, TCodePage::Cp866)); }

QString FromOem(const QString& text) { return FromCodePage(ToAnsi(text), TCodePage::Cp866); }

QString StrToMD5(const QString& text) { return MD5Hex(text); }

}  // namespace orvdbutils
