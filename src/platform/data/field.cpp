/*
 * Implements the base column object, which reads and writes the owning dataset's current record
 * through dataSet_ and holds no value of its own. Structural setters (dataset, name, size, kind,
 * lookup source) call CheckInactive on the dataset, while display setters send DataEvent only
 * while it is open. Lookup fields resolve values through a second dataset and memoise them in two
 * tables: an optional cache that goes stale when the lookup dataset's DataStamp moves, and a
 * bounded record of recent answers used while a database statement is waiting. The base typed
 * getters and setters raise AccessError, and SetEmptyOrText gives every field class one way to
 * handle Null and text.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/data/dbdriver.h"
#include "platform/rtl/exceptions.h"

#include <QtCore/QHash>

TField::TField(TComponent* owner) : TComponent(owner) {}

// Memo of lookup results keyed by CacheKey text. stamp holds the lookup dataset's DataStamp when
// the cache table was started, so a different stamp means the table is stale; answered_ uses the
// same type and leaves stamp at 0.
struct TField::LookupList {
  quint64 stamp = 0;
  QHash<QString, Variant> results;
};

// Leaves the dataset's field list so the dataset keeps no pointer to a destroyed field.
TField::~TField() {
  if (dataSet_) dataSet_->Fields().Remove(this);
}

// Runs when a component registered through FreeNotification goes away. Dropping lookupDataSet_ and
// its cache means LookupValue returns Null from then on and never touches the freed dataset.
void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == lookupDataSet_) {
    lookupDataSet_ = nullptr;
    lookupList_.reset();
  }
}

// The new dataset and the old one are both checked before anything changes, so a throw from either
// CheckInactive leaves the field where it was. Each list that changes gets a deFieldListChange
// event.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet) dataSet->CheckInactive();
  if (dataSet_) {
    dataSet_->CheckInactive();
    dataSet_->Fields().Remove(this);
    dataSet_->DataEvent(deFieldListChange, 0);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->Fields().Add(this);
    dataSet_->DataEvent(deFieldListChange, 0);
  }
}

// Name and size set how the dataset maps the field to its record, so they change only while the
// dataset is closed, and no event is sent.
void TField::SetFieldName(const QString& name) {
  if (dataSet_) dataSet_->CheckInactive();
  fieldName_ = name;
}

void TField::SetSize(int size) {
  if (dataSet_) dataSet_->CheckInactive();
  size_ = size;
}

void TField::SetFieldKind(TFieldKind kind) {
  if (kind == fieldKind_) return;
  if (dataSet_) dataSet_->CheckInactive();
  fieldKind_ = kind;
}

// The position is not stored but asked from the dataset's list on each call.
int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }

// A target past the end is clamped, so index 10 in a 4-field list moves the field to 3, while a
// negative target is ignored. Only an actual move sends deLayoutChange.
void TField::SetIndex(int index) {
  if (!dataSet_) return;
  TFields& list = dataSet_->Fields();
  const int from = list.IndexOf(this);
  if (index < 0) return;
  if (index >= list.Count()) index = list.Count() - 1;
  if (from == index) return;
  list.Move(from, index);
  dataSet_->DataEvent(deLayoutChange, 0);
}

// A closed dataset gets no event. Layout changes make grids rebuild their columns, while
// value-only changes send deDataSetChange.
void TField::PropertyChanged(bool layoutAffected) {
  if (dataSet_ && dataSet_->Active())
    dataSet_->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetReadOnly(bool on) {
  if (readOnly_ == on) return;
  readOnly_ = on;
  PropertyChanged(true);
}

void TField::SetVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(int width) {
  if (displayWidth_ == width) return;
  displayWidth_ = width;
  PropertyChanged(true);
}

// A label equal to the field name is stored as empty, so DisplayLabel keeps following the name:
// setting "Qty" on field Qty stores "", and a later rename to Amount shows Amount.
void TField::SetDisplayLabel(const QString& label) {
  const QString value = label == fieldName_ ? QString() : label;
  if (displayLabel_ == value) return;
  displayLabel_ = value;
  PropertyChanged(true);
}

// Formats and alignment only change how values are drawn, so these setters pass false and no
// layout change is sent.
void TField::SetDisplayFormat(const QString& format) {
  if (displayFormat_ == format) return;
  displayFormat_ = format;
  PropertyChanged(false);
}

void TField::SetEditFormat(const QString& format) {
  if (editFormat_ == format) return;
  editFormat_ = format;
  PropertyChanged(false);
}

void TField::SetAlignment(int alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  PropertyChanged(false);
}

// FreeNotification lets Notification clear the pointer when the lookup dataset is destroyed. The
// refresh then drops results that came from the previous source.
void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (dataSet_) dataSet_->CheckInactive();
  lookupDataSet_ = dataSet;
  if (dataSet) dataSet->FreeNotification(this);
  RefreshLookupList();
}

void TField::SetLookupCache(bool on) {
  lookupCache_ = on;
  RefreshLookupList();
}

// Discards both memo tables. When an open dataset shows this lookup field, deDataSetChange makes
// bound controls ask LookupValue again.
void TField::RefreshLookupList() {
  lookupList_.reset();
  answered_.reset();
  if (dataSet_ && dataSet_->Active() && fieldKind_ == fkLookup)
    dataSet_->DataEvent(deDataSetChange, 0);
}

namespace {

// A hash key for key values: each value's type and text, so 1 and '1' stay apart.
QString CacheKey(const Variant& keys) {
  QString out;
  auto add = [&out](const Variant& v) {
    // Each part is the type code, a colon, the text and a 0x1F separator, so an integer 1 and a
    // text '1' differ by their code prefix. Null adds an empty text.
    out += QString::number(v.VType()) + QLatin1Char(':') + (v.IsNull() ? QString() : v.ToString()) +
           QChar(0x1F);
  };
  // A multi-field key arrives as a Variant array whose low bound need not be 0, so the loop uses
  // the array's own bounds.
  if (keys.IsArray()) {
    for (int i = keys.ArrayLowBound(); i <= keys.ArrayHighBound(); ++i) add(keys.ArrayGet(i));
  } else {
    add(keys);
  }
  return out;
}

}  // namespace

// With LookupCache on, the table is rebuilt whenever DataStamp differs from the one it was built
// for, so edits in the lookup dataset invalidate cached results without an explicit refresh.
Variant TField::LookupValue(const Variant& keys) {
  if (!lookupDataSet_) return Variant::Null();
  const QString key = CacheKey(keys);
  if (lookupCache_) {
    const quint64 stamp = lookupDataSet_->DataStamp();
    if (!lookupList_ || lookupList_->stamp != stamp) {
      lookupList_ = std::make_unique<LookupList>();
      lookupList_->stamp = stamp;
    }
    auto it = lookupList_->results.constFind(key);
    if (it != lookupList_->results.constEnd()) return *it;
  }
  // While a statement waits for the server, what runs meanwhile (a window's paint) may not ask
  // the lookup dataset, whose reading may need that very connection: the answers given before
  // serve until the statement is done.
  if (DbStatementWaiting()) {
    // If nothing has been answered yet, the field shows Null rather than query during the wait.
    if (!answered_) return Variant::Null();
    auto it = answered_->results.constFind(key);
    return it != answered_->results.constEnd() ? *it : Variant::Null();
  }
  // Every fresh answer, cached or not, also goes into answered_. Once that table holds
  // kAnswersKept (1024) entries it is replaced by an empty one rather than trimmed, so the next
  // answer starts a new table of one.
  Variant result = lookupDataSet_->Lookup(lookupKeyFields_, keys, lookupResultField_);
  if (lookupCache_) lookupList_->results.insert(key, result);
  if (!answered_ || answered_->results.size() >= kAnswersKept)
    answered_ = std::make_unique<LookupList>();
  answered_->results.insert(key, result);
  return result;
}

// Only the first blank-separated word of each part of IndexFieldNames is compared, without regard
// to case, so a part "Code 2" matches a field named code.
bool TField::IsIndexField() const {
  if (!dataSet_) return false;
  for (const QString& part : SplitFieldNames(dataSet_->IndexFieldNames())) {
    const QString name = part.section(QLatin1Char(' '), 0, 0);
    if (name.compare(fieldName_, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// The order of checks matters. In dsSetKey only index fields are writable, and that test comes
// before ReadOnly or lookup kind are looked at. The dataset's CanModify applies to fkData only, so
// a calculated field passes it, and outside key entry lookup fields are never writable.
bool TField::CanModify() const {
  if (!dataSet_) return false;
  if (dataSet_->State() == dsSetKey) return IsIndexField();  // only the key is typed in
  if (readOnly_) return false;
  if (fieldKind_ == fkData && !dataSet_->CanModify()) return false;
  return fieldKind_ != fkLookup;
}

// Without a dataset a field reads as Null, both for IsNull and for its value.
bool TField::IsNull() const { return dataSet_ ? dataSet_->FieldIsNull(this) : true; }

Variant TField::GetData() const { return dataSet_ ? dataSet_->FieldValue(this) : Variant::Null(); }

// An unattached field raises rather than silently drop the written value. The overload below
// passes the exact text to the dataset by address.
void TField::SetData(const Variant& value) {
  if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
  dataSet_->SetFieldValue(this, value);
}

void TField::SetData(const Variant& value, const QByteArray& exact) {
  if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
  dataSet_->SetFieldValue(this, value, &exact);
}

Variant TField::OldValue() const {
  return dataSet_ ? dataSet_->FieldOldValue(this) : Variant::Null();
}

// The field pointer travels in the event's integer argument, so a listener can find the control
// bound to this field.
void TField::FocusControl() {
  if (dataSet_ && dataSet_->Active())
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<qintptr>(this));
}

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError(QStringLiteral("Invalid type conversion to %1 in field '%2'")
                           .arg(QLatin1String(typeName), DisplayName()));
}

// An assigned OnGetText replaces GetText entirely. It starts from an empty string and receives
// false for the edit text here and true in DisplayText.
QString TField::Text() const {
  QString text;
  if (OnGetText.Assigned()) {
    OnGetText(const_cast<TField*>(this), text, false);
  } else {
    GetText(text, false);
  }
  return text;
}

QString TField::DisplayText() const {
  QString text;
  if (OnGetText.Assigned()) {
    OnGetText(const_cast<TField*>(this), text, true);
  } else {
    GetText(text, true);
  }
  return text;
}

// An assigned OnSetText does all the parsing. Otherwise SetTextValue decides, which by default is
// SetAsStringValue.
void TField::SetText(const QString& text) {
  if (OnSetText.Assigned()) {
    OnSetText(this, text);
  } else {
    SetTextValue(text);
  }
}

// The base ignores displayText, so edit and display texts match unless a field class overrides
// GetText.
void TField::GetText(QString& text, bool) const { text = GetAsString(); }

Variant TField::GetAsVariant() const { return GetData(); }

QString TField::GetAsString() const {
  const Variant v = GetData();
  return v.IsNull() ? QString() : v.ToString();
}

// Typed getters refuse by default. AccessError never returns, so these need no return statement.
int TField::GetAsInteger() const { AccessError("Integer"); }
qint64 TField::GetAsLargeInt() const { AccessError("LargeInt"); }
double TField::GetAsFloat() const { AccessError("Float"); }
// Currency is derived from AsFloat, so a class that reads floats also reads currency.
Currency TField::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }

// Null and Empty clear the field, and text goes through the class's string parser. Any other
// Variant returns false, so the caller's own typed path takes it.
bool TField::SetEmptyOrText(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) {
    Clear();
  } else if (value.IsString()) {
    SetAsStringValue(value.ToString());
  } else {
    return false;
  }
  return true;
}

// Base fallback: a non-text value is turned into text and parsed, so a number given to a string
// field is stored as its digits.
void TField::SetVarValue(const Variant& value) {
  if (!SetEmptyOrText(value)) SetAsStringValue(value.ToString());
}

// Typed setters also refuse by default. The currency setter routes through the float setter, so a
// class that takes floats takes currency too.
void TField::SetAsStringValue(const QString&) { AccessError("String"); }
void TField::SetAsIntegerValue(int) { AccessError("Integer"); }
void TField::SetAsLargeIntValue(qint64) { AccessError("LargeInt"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
void TField::SetAsCurrencyValue(Currency value) { SetAsFloatValue(value.ToDouble()); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }
