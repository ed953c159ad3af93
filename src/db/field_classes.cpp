/*
 * Gives the field classes their own text handling: string fields can show and accept yes/no texts,
 * float fields accept NaN and INF words, and date-time fields fall back to a date-only format.
 * FieldClassOf maps a field type to one of these classes, and RegisterFieldClasses registers them
 * with the class registry. The remaining routines work on datasets through optional interfaces.
 * SetParamByName finds a parameter through a list control or the dataset's own IDBControl and
 * adapts the value for an Oracle server. DescribeParamByTag runs a temporary dataset to build a
 * readable text for a tagged parameter.
 */
#include "db/field_classes.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "core/routines_fields.h"
#include "core/toolbox.h"
#include "db/interfaces.h"
#include "db/query_datasets.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"

#include <cmath>
#include <limits>

namespace {

// A character counts as true only when it is in this set; any other character, including a blank,
// counts as false.
bool IsTrueChar(QChar c) {
  static const QString trueChars = QStringLiteral("+1TYtyДд");
  return trueChars.contains(c);
}

// Only the first character decides, so "Yes" and "10" are true, "no" is false, and an empty text
// is false.
bool TextIsTrue(const QString& text) { return !text.isEmpty() && IsTrueChar(text[0]); }

// The text of the master grid for a calculated "SP_IDS" field.
QString MasterIDs(const TField* field) {
  // Each link (dataset, data source, the source's owner, and IMasterIDs on that owner) may be
  // missing. Any missing link gives an empty text rather than a failure.
  TDataSet* ds = field->DataSet();
  TDataSource* master = ds != nullptr ? ds->GetDataSource() : nullptr;
  auto* ids = master != nullptr ? Supports<IMasterIDs>(master->Owner()) : nullptr;
  return ids != nullptr ? ids->GetMasterIDs() : QString();
}

// The name match is exact and case-sensitive, and the field must be calculated; a data field named
// SP_IDS keeps its own value.
bool IsSpIds(const TField* f) {
  return f->FieldKind() == fkCalculated && f->FieldName() == QLatin1String("SP_IDS");
}

// A typed text of a lookup field: the key whose result is that text goes into the key
// fields of the field's own dataset.
void SetLookupText(TField* field, const QString& text) {
  // Looks up the LookupKeyFields values of the lookup record whose LookupResultField equals the
  // text. Without either dataset nothing is written.
  TDataSet* lookup = field->LookupDataSet();
  TDataSet* own = field->DataSet();
  if (lookup == nullptr || own == nullptr) return;
  const Variant keys =
      lookup->Lookup(field->LookupResultField(), Variant(text), field->LookupKeyFields());
  // Empty parts are dropped, so "A;;B" gives the same two key fields as "A;B".
  const QStringList names = field->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (int i = 0; i < names.size(); ++i) {
    // A Null or Empty lookup result writes Null into every key field, so text that matches no
    // record clears the keys. With one key field the whole result is written. With several, field
    // i gets array item i, e.g. "A;B" puts item 0 into A and item 1 into B.
    Variant v = Variant::Null();
    if (!keys.IsNull() && !keys.IsEmpty())
      v = names.size() == 1 ? keys : orvsys::VarArrayItem(keys, i);
    own->FieldByName(names[i])->SetValue(v);
  }
}

}  // namespace

void TYesNoTexts::Set(const QString& values) {
  DisplayValues = values;
  // An empty value only stores DisplayValues; the earlier TrueText and FalseText stay as they
  // were.
  if (values.isEmpty()) return;
  // The split is at the first semicolon, so "Yes;No" gives "Yes" and "No", while "A;B;C" gives "A"
  // and "B;C".
  const qsizetype semi = values.indexOf(QLatin1Char(';'));
  if (semi >= 0) {
    TrueText = values.left(semi);
    FalseText = values.mid(semi + 1);
  } else {
    // Without a semicolon the texts come from fixed positions: TrueText is at most the first 255
    // characters, and FalseText starts at index 256.
    TrueText = values.left(255);
    FalseText = values.mid(256);
  }
}

// The yes/no behaviour shared by both string classes.
#define ORV_STRING_FIELD_IMPL(Cls, Base)                                                   \
  void Cls::SetDisplayValues(const QString& values) {                                      \
    if (values == yesNo_.DisplayValues) return;                                            \
    yesNo_.Set(values);                                                                    \
    PropertyChanged(true);                                                                 \
  }                                                                                        \
  QString Cls::GetAsString() const {                                                       \
    return IsSpIds(this) ? MasterIDs(this) : Base::GetAsString();                          \
  }                                                                                        \
  bool Cls::GetAsBoolean() const { return !IsNull() && TextIsTrue(Base::GetAsString()); }  \
  int Cls::GetAsInteger() const { return IsNull() ? 0 : Base::GetAsInteger(); }            \
  double Cls::GetAsFloat() const { return IsNull() ? 0 : Base::GetAsFloat(); }             \
  void Cls::SetAsStringValue(const QString& value) {                                       \
    if (!yesNo_.On()) {                                                                    \
      Base::SetAsStringValue(value);                                                       \
      return;                                                                              \
    }                                                                                      \
    if (value.isEmpty()) {                                                                 \
      if (yesNo_.FalseText.isEmpty())                                                      \
        SetAsBooleanValue(false);                                                          \
      else if (yesNo_.TrueText.isEmpty())                                                  \
        SetAsBooleanValue(true);                                                           \
      else                                                                                 \
        Clear();                                                                           \
      return;                                                                              \
    }                                                                                      \
    const qsizetype n = value.size();                                                      \
    if (value.compare(yesNo_.FalseText.left(n), Qt::CaseInsensitive) == 0)                 \
      SetAsBooleanValue(false);                                                            \
    else if (value.compare(yesNo_.TrueText.left(n), Qt::CaseInsensitive) == 0)             \
      SetAsBooleanValue(true);                                                             \
    else                                                                                   \
      Base::SetAsStringValue(value);                                                       \
  }                                                                                        \
  void Cls::SetVarValue(const Variant& value) {                                            \
    if (value.IsNull() || value.IsEmpty()) {                                               \
      Clear();                                                                             \
    } else if (!yesNo_.On()) {                                                             \
      Base::SetAsStringValue(value.ToString());                                            \
    } else if (value.IsString()) {                                                         \
      orvlib::SetBooleanFieldText(this, value.ToString());                                 \
    } else {                                                                               \
      SetAsBooleanValue(value.ToBool());                                                   \
    }                                                                                      \
  }                                                                                        \
  void Cls::GetText(QString& text, bool displayText) const {                               \
    if (!yesNo_.On()) {                                                                    \
      Base::GetText(text, displayText);                                                    \
      return;                                                                              \
    }                                                                                      \
    text = IsNull() ? QString() : (GetAsBoolean() ? yesNo_.TrueText : yesNo_.FalseText);   \
  }                                                                                        \
  void Cls::SetTextValue(const QString& text) {                                            \
    if (Lookup())                                                                          \
      SetLookupText(this, text);                                                           \
    else /* a cleared text is NULL, as in the base */                                      \
      Base::SetTextValue(text);                                                            \
  }                                                                                        \
  int Cls::GetDefaultWidth() const {                                                       \
    if (!yesNo_.On()) return Base::GetDefaultWidth();                                      \
    return int(yesNo_.FalseText.size() > yesNo_.TrueText.size() ? yesNo_.FalseText.size()  \
                                                                : yesNo_.TrueText.size()); \
  }

// Both string classes get the same yes/no behaviour. When yesNo_.On() is false, values pass to the
// base class. When it is true, typed text matches a text by prefix, case-insensitively, with
// FalseText tried first. With "Yes;No", "n" or "NO" calls SetAsBooleanValue(false), "y" calls
// SetAsBooleanValue(true), and "x" is stored as typed. Empty input sets false when FalseText is
// empty, true when TrueText is empty, and clears the field otherwise. The shown text is chosen by
// the first stored character, and the default width is the longer text's length.
ORV_STRING_FIELD_IMPL(TOrvStringField, TStringField)
ORV_STRING_FIELD_IMPL(TOrvWideStringField, TWideStringField)
#undef ORV_STRING_FIELD_IMPL

// ---- Float and date-time fields ----------------------------------------------------------

void TOrvFloatField::SetAsStringValue(const QString& value) {
  // The trimmed text is used only to spot the special words, so " inf " gives infinity. Anything
  // else, including "+INF", reaches the base class untrimmed.
  const QString v = value.trimmed();
  if (v.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
    SetAsFloatValue(std::numeric_limits<double>::quiet_NaN());
  else if (v.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
    SetAsFloatValue(std::numeric_limits<double>::infinity());
  else if (v.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
    SetAsFloatValue(-std::numeric_limits<double>::infinity());
  else
    TFloatField::SetAsStringValue(value);
}

// A Null value shows as empty text.
void TOrvFloatField::GetText(QString& text, bool displayText) const {
  if (IsNull()) {
    text.clear();
    return;
  }
  const double value = GetAsFloat();
  // Editing text uses EditFormat when it is set and DisplayFormat otherwise. Display text always
  // uses DisplayFormat.
  const QString format = !displayText && !EditFormat().isEmpty() ? EditFormat() : DisplayFormat();
  if (!format.isEmpty()) {
    text = FormatFloat(format, value);
  } else if (Currency()) {
    text = FloatToStrF(value, displayText ? ffCurrency : ffFixed, Precision(),
                       FormatSettings().CurrencyDecimals);
  } else {
    // Other floats use general form at the field's Precision with 8 digits, e.g. no exponent for
    // ordinary amounts.
    text = FloatToStrF(value, ffGeneral, Precision(), 8);
  }
}

void TOrvDateTimeField::GetText(QString& text, bool displayText) const {
  (void)displayText;
  if (IsNull()) {
    text.clear();
    return;
  }
  // An ftDateTime field without DisplayFormat is shown as date only ("dd.mm.yyyy"), so its time
  // part is not visible. Other data types without a format go to the base class, which receives
  // displayText.
  QString format = DisplayFormat();
  if (format.isEmpty() && DataType() == ftDateTime) format = QStringLiteral("dd.mm.yyyy");
  if (format.isEmpty()) {
    TDateTimeField::GetText(text, displayText);
    return;
  }
  text = orvsys::FormatDateTimeLocal(format, GetAsDateTime());
}

// ---- Routines ----------------------------------------------------------------------------

namespace orvfields {

namespace {
// Holds the StaticClass function rather than a class, so each class is fetched only when its row
// matches.
struct TClassRow {
  TFieldType type;
  TClass (*cls)();
};
}  // namespace

// Several binary types share TOrvBlobField and ftFixedChar shares the string class.
TClass FieldClassOf(TFieldType type) {
  static const TClassRow rows[] = {
      {ftString, &TOrvStringField::StaticClass},
      {ftSmallint, &TOrvSmallintField::StaticClass},
      {ftInteger, &TOrvIntegerField::StaticClass},
      {ftWord, &TOrvWordField::StaticClass},
      {ftBoolean, &TOrvBooleanField::StaticClass},
      {ftFloat, &TOrvFloatField::StaticClass},
      {ftCurrency, &TOrvCurrencyField::StaticClass},
      {ftBCD, &TOrvBCDField::StaticClass},
      {ftDate, &TOrvDateField::StaticClass},
      {ftTime, &TOrvTimeField::StaticClass},
      {ftDateTime, &TOrvDateTimeField::StaticClass},
      {ftBytes, &TOrvBytesField::StaticClass},
      {ftVarBytes, &TOrvVarBytesField::StaticClass},
      {ftAutoInc, &TOrvAutoIncField::StaticClass},
      {ftBlob, &TOrvBlobField::StaticClass},
      {ftMemo, &TOrvMemoField::StaticClass},
      {ftGraphic, &TOrvGraphicField::StaticClass},
      {ftFmtMemo, &TOrvBlobField::StaticClass},
      {ftParadoxOle, &TOrvBlobField::StaticClass},
      {ftDBaseOle, &TOrvBlobField::StaticClass},
      {ftTypedBinary, &TOrvBlobField::StaticClass},
      {ftFixedChar, &TOrvStringField::StaticClass},
      {ftWideString, &TOrvWideStringField::StaticClass},
      {ftLargeint, &TOrvLargeIntField::StaticClass},
  };
  // The scan stops at the first row with the type. Types not in the table, e.g. ftUnknown, give
  // nullptr.
  for (const TClassRow& r : rows)
    if (r.type == type) return r.cls();
  return nullptr;
}

// Registers 19 classes, each distinct class that FieldClassOf can return exactly once.
void RegisterFieldClasses() {
  orvcls::RegisterClasses({
      TOrvStringField::StaticClass(),   TOrvSmallintField::StaticClass(),
      TOrvIntegerField::StaticClass(),  TOrvWordField::StaticClass(),
      TOrvBooleanField::StaticClass(),  TOrvFloatField::StaticClass(),
      TOrvCurrencyField::StaticClass(), TOrvBCDField::StaticClass(),
      TOrvDateField::StaticClass(),     TOrvTimeField::StaticClass(),
      TOrvDateTimeField::StaticClass(), TOrvBytesField::StaticClass(),
      TOrvVarBytesField::StaticClass(), TOrvAutoIncField::StaticClass(),
      TOrvBlobField::StaticClass(),     TOrvMemoField::StaticClass(),
      TOrvGraphicField::StaticClass(),  TOrvWideStringField::StaticClass(),
      TOrvLargeIntField::StaticClass(),
  });
  // Field types, as 64-bit integers like the other field-type constants.
  orvcls::RegisterConst(QStringLiteral("ftCursor"), Variant(qint64(22)));
  orvcls::RegisterConst(QStringLiteral("ftFixedChar"), Variant(qint64(23)));
  orvcls::RegisterConst(QStringLiteral("ftWideString"), Variant(qint64(24)));
  orvcls::RegisterConst(QStringLiteral("ftLargeint"), Variant(qint64(25)));
}

// Only an Oracle connection gets converted values; every other kind receives the value unchanged.
Variant ServerValue(const Variant& value, TFieldType paramType, int dbKind) {
  if (dbKind != orvcls::dbkOracle) return value;
  // Booleans become 1 or 0 as integers.
  if (value.VType() == varBoolean) return Variant(value.ToBool() ? 1 : 0);
  // A non-empty string for an ftDateTime parameter is parsed with StrToDateTime. An empty string
  // passes through unchanged.
  if (paramType == ftDateTime && value.IsString() && !value.ToString().isEmpty())
    return Variant::FromDate(StrToDateTime(value.ToString()));
  return value;
}

void SetParamByName(TDataSet* dataSet, const QString& name, const Variant& value,
                    TFieldType dataType) {
  IDataParamRef param;
  // A list control found through IListDataSet takes precedence over the dataset's own IDBControl.
  if (auto* list = Supports<IListDataSet>(dataSet); list != nullptr && list->GetListControl())
    param = list->GetListControl()->ParamByNameIntf(name);
  else if (auto* control = Supports<IDBControl>(dataSet))
    param = control->ParamByNameIntf(name);
  // The exception is raised when neither interface yields a parameter.
  if (!param) throw EDatabaseError(QStringLiteral("Parameter \"%1\" not found").arg(name));
  const TFieldType type = orvdbintf::FieldTypeOfVariant(value, dataType);
  // The type is changed only when the value gives a known type that differs, so a value whose type
  // cannot be derived keeps the parameter's type.
  if (type != ftUnknown && type != param->GetDataType()) param->SetDataType(type);
  // ServerValue reads the parameter's type after the change above, so a date string sent to an
  // ftDateTime parameter becomes a date for Oracle.
  param->SetValue(ServerValue(value, param->GetDataType(), orvcls::DBKind));
}

void SetMasterSource(TDataSet* dataSet, TDataSource* source, bool clearMasterFields) {
  // A null dataset is ignored.
  if (dataSet == nullptr) return;
  // MasterFields is cleared first, so links left from the previous master do not apply to the new
  // source.
  if (clearMasterFields)
    orvsys::SetStrPropByName(QStringLiteral("MasterFields"), dataSet, QString());
  // Sets the DataSource property, and tries MasterSource only when setting DataSource returns
  // false.
  if (!orvsys::SetObjectPropByName(QStringLiteral("DataSource"), dataSet, nullptr, source))
    orvsys::SetObjectPropByName(QStringLiteral("MasterSource"), dataSet, nullptr, source);
}

Variant GetKeyValues(TDataSet* dataSet) {
  auto* keys = Supports<IListKeys>(dataSet);
  // Datasets without IListKeys give Null here and an empty name list below.
  return keys != nullptr ? keys->KeyValues() : Variant::Null();
}

QString GetKeyFields(TDataSet* dataSet) {
  auto* keys = Supports<IListKeys>(dataSet);
  return keys != nullptr ? keys->KeyFieldNames() : QString();
}

// Returns the second blank-separated word. For "EXECUTE PROC_X :A" it returns "PROC_X", and for
// "CALL  P" (two blanks) the trim gives "P". A single word gives an empty text. Only spaces
// separate words; tabs do not.
QString ProcNameOfCall(const QString& text) {
  QString t = text.trimmed();
  const qsizetype blank = t.indexOf(QLatin1Char(' '));
  t = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
  const qsizetype next = t.indexOf(QLatin1Char(' '));
  return next < 0 ? t : t.left(next);
}

// Shows the tag twice, with the field name between and the parameter name last, or "?" when that
// is empty. For tag 7 and field "QTY" this starts ":7   QTY".
QString ParamByTagText(int tag, const QString& fieldName, const QString& paramName) {
  const QString n = QString::number(tag);
  return QLatin1Char(':') + n + QStringLiteral("   ") + fieldName +
         QStringLiteral(", параметр № ") + n + QStringLiteral(" - ") +
         (paramName.isEmpty() ? QStringLiteral("?") : paramName);
}

QString DescribeParamByTag(TField* field, const QString& rootID, int tag, int number) {
  TRootEnv* env = orvenv::GetRootEnv();
  // Without a root environment or its dataset factory there is no description, only an empty text.
  if (env == nullptr || env->DataSets == nullptr) return QString();
  TDataSet* ds = env->DataSets->CreateDataSet(5, nullptr);
  if (ds == nullptr) return QString();
  // The guard closes and frees the dataset on every return after this point, including when
  // SetParamByName or Open throws.
  struct Free {
    TDataSet* ds;
    ~Free() {
      ds->Close();
      ds->Free();
    }
  } freeLater{ds};
  // The list ID and the call parameters are set only when the dataset supports those interfaces.
  // Without ISPExec, the SetParamByName calls below may find no parameter and throw.
  if (auto* list = Supports<IListID>(ds)) list->SetListID(QStringLiteral("поле_по_тэгу"));
  if (auto* call = Supports<ISPExec>(ds))
    call->SetParams(QStringLiteral(":ROOTID, :TAG, :PROC, :NUMBER"));
  SetParamByName(ds, QStringLiteral("ROOTID"), Variant(rootID));
  // The query gets the tag's absolute value, while the text keeps the sign. For tag -3 the query
  // uses 3 and the result starts ":-3".
  SetParamByName(ds, QStringLiteral("TAG"), Variant(tag < 0 ? -tag : tag));
  // The procedure name is the second word of the field's text. A null field gives an empty name.
  SetParamByName(ds, QStringLiteral("PROC"),
                 Variant(ProcNameOfCall(field != nullptr ? field->AsString() : QString())));
  SetParamByName(ds, QStringLiteral("NUMBER"), Variant(number));
  ds->Open();
  // No matching row gives an empty text. Otherwise the first row's FIELDNAME and PARMNAME fill the
  // text.
  if (ds->IsEmpty()) return QString();
  return ParamByTagText(tag, ds->FieldByName(QStringLiteral("FIELDNAME"))->AsString(),
                        ds->FieldByName(QStringLiteral("PARMNAME"))->AsString());
}

void RefreshTempLists() {}

}  // namespace orvfields

// The property goes through SetDisplayValues, which ignores an unchanged value and otherwise
// re-splits the texts and calls PropertyChanged.
ORV_DESCRIBE(TOrvStringField) {
  c.Prop("DisplayValues", &TOrvStringField::DisplayValues, &TOrvStringField::SetDisplayValues);
}
ORV_DESCRIBE(TOrvWideStringField) {
  c.Prop("DisplayValues", &TOrvWideStringField::DisplayValues,
         &TOrvWideStringField::SetDisplayValues);
}
ORV_DESCRIBE(TOrvIntegerField) {}
ORV_DESCRIBE(TOrvLargeIntField) {}
ORV_DESCRIBE(TOrvFloatField) {}
ORV_DESCRIBE(TOrvDateTimeField) {}
ORV_DESCRIBE(TOrvSmallintField) {}
ORV_DESCRIBE(TOrvWordField) {}
ORV_DESCRIBE(TOrvBooleanField) {}
ORV_DESCRIBE(TOrvCurrencyField) {}
ORV_DESCRIBE(TOrvBCDField) {}
ORV_DESCRIBE(TOrvDateField) {}
ORV_DESCRIBE(TOrvTimeField) {}
ORV_DESCRIBE(TOrvBytesField) {}
ORV_DESCRIBE(TOrvVarBytesField) {}
ORV_DESCRIBE(TOrvAutoIncField) {}
ORV_DESCRIBE(TOrvBlobField) {}
ORV_DESCRIBE(TOrvMemoField) {}
ORV_DESCRIBE(TOrvGraphicField) {}
