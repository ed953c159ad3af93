/*
 * Moves a dataset between browse and edit states only when needed, reads field values with
 * fallbacks, compares fields with typed values, and writes a value only when it differs. Every
 * setter goes through WriteWhenDifferent: it asks the matching Field*Equals, asks MustWriteField
 * so that a required null field is still written, and calls EditIfBrowsing before the assignment.
 * The dataset is then left in edit state, so the caller posts it, for example with PostIfEditing.
 * A null field pointer makes the readers return their default and the writers return false.
 */
#include "core/routines_fields.h"

#include "core/routines.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/sysutils.h"

#include <cstdlib>

namespace orvlib {

namespace {

// dsSetKey and dsCalcFields count as editing, so EditIfBrowsing does not call Edit in those states
// and PostIfEditing does call Post in them.
bool IsEditing(TDataSetState state) {
  return InEditOrInsert(state) || state == dsSetKey || state == dsCalcFields;
}

// The common rule of the writers: write when the value differs or the field must be written.
template <class TEquals, class TSet>
bool WriteWhenDifferent(TField* field, TEquals equals, TSet set) {
  // A matching value is skipped unless MustWriteField holds: a required field that is null is
  // written even when the comparison reports equal.
  if (field == nullptr) return false;
  if (equals(field) && !MustWriteField(field)) return false;
  // Edit comes before the assignment, and the dataset is not posted here.
  EditIfBrowsing(field->DataSet());
  set(field);
  return true;
}

}  // namespace

void CloseIfActive(TDataSet* dataSet) {
  // Besides an inactive dataset, one that is still opening is also left alone.
  if (dataSet->State() != dsInactive && dataSet->State() != dsOpening) dataSet->Close();
}

void EditIfBrowsing(TDataSet* dataSet) {
  if (!IsEditing(dataSet->State())) dataSet->Edit();
}

void PostIfEditing(TDataSet* dataSet) {
  if (IsEditing(dataSet->State())) dataSet->Post();
}

// A dataset with no fields gives true.
bool AllFieldsNull(const TDataSet* dataSet) {
  for (const TField* f : dataSet->Fields().List())
    if (!f->IsNull()) return false;
  return true;
}

TField* FirstAssigned(TField* a, TField* b) { return a != nullptr ? a : b; }

// The key fields are a ";" list matched without regard to case through NameInList. A field with no
// dataset refreshes nothing.
void RefreshLookups(TField* field) {
  TDataSet* dataSet = field->DataSet();
  if (dataSet == nullptr) return;
  for (TField* f : dataSet->Fields().List())
    if (f->Lookup() && NameInList(field->FieldName(), f->KeyFields())) f->RefreshLookupList();
}

// Text that is not an integer comes back unchanged, and "0" gives an empty name. For "-5", key
// becomes 5 with the "OLD_" prefix: a field tagged -5 returns its bare name and a field tagged 5
// returns "OLD_" plus its name, whichever comes first. For "5", a field tagged -5 also matches and
// gives its bare name. With no match, only the prefix ("OLD_" or empty) is returned.
QString FieldRefToName(const TDataSet* dataSet, const QString& reference) {
  int n = 0;
  if (!TryStrToInt(reference, n)) return reference;
  if (n == 0) return QString();
  QString result;
  // The value is widened before negation, so negating the smallest int cannot overflow.
  qint64 key = n;
  if (key < 0) {
    result = QStringLiteral("OLD_");
    key = -key;
  }
  for (const TField* f : dataSet->Fields().List()) {
    const qint64 tag = f->Tag();
    if (tag < 0 && -tag == key) return f->FieldName();
    if (tag != 0 && tag == key) return result + f->FieldName();
  }
  return result;
}

bool MustWriteField(const TField* field) {
  return field != nullptr && field->Required() && field->IsNull();
}

// Unlike the numeric readers, a null field still answers with its AsString; def is used only when
// there is no field.
QString FieldAsStringDef(const TField* field, const QString& def) {
  return field != nullptr ? field->AsString() : def;
}

double FieldAsFloatDef(const TField* field, double def) {
  return field != nullptr && !field->IsNull() ? field->AsFloat() : def;
}

int FieldAsIntegerDef(const TField* field, int def) {
  return field != nullptr && !field->IsNull() ? field->AsInteger() : def;
}

// A float field is true when its AsInteger is nonzero. Null is not tested, so def applies only to
// a missing field.
bool FieldAsBooleanDef(const TField* field, bool def) {
  if (field == nullptr) return def;
  return field->DataType() == ftFloat ? field->AsInteger() != 0 : field->AsBoolean();
}

// Integer and large-integer fields give the absolute value of their number as the TDateTime, so
// -45000 and 45000 read alike.
TDateTime FieldAsDateTimeDef(const TField* field, TDateTime def) {
  if (field == nullptr) return def;
  if (field->DataType() == ftInteger || field->DataType() == ftLargeint)
    return TDateTime(std::llabs(field->AsLargeInt()));
  return field->AsDateTime();
}

bool FieldStrEquals(const TField* field, const QString& value) {
  return field != nullptr && field->AsString() == value;
}
bool FieldIntEquals(const TField* field, int value) {
  return field != nullptr && field->AsInteger() == value;
}
bool FieldLargeIntEquals(const TField* field, qint64 value) {
  return field != nullptr && field->AsLargeInt() == value;
}
// Values within 0.0001 of each other count as equal, through CompareFloat.
bool FieldFloatEquals(const TField* field, double value) {
  return field != nullptr && CompareFloat(field->AsFloat(), value) == 0;
}
bool FieldBoolEquals(const TField* field, bool value) {
  return field != nullptr && field->AsBoolean() == value;
}
bool FieldDateTimeEquals(const TField* field, TDateTime value) {
  return field != nullptr && field->AsDateTime() == value;
}
bool FieldVarEquals(const TField* field, const Variant& value) {
  return field != nullptr && field->Value() == value;
}

bool SetFieldString(TField* field, const QString& value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldStrEquals(f, value); },
      [&](TField* f) { f->SetAsString(value); });
}
bool SetFieldInteger(TField* field, int value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldIntEquals(f, value); },
      [&](TField* f) { f->SetAsInteger(value); });
}
bool SetFieldLargeInt(TField* field, qint64 value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldLargeIntEquals(f, value); },
      [&](TField* f) { f->SetAsLargeInt(value); });
}
bool SetFieldFloat(TField* field, double value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldFloatEquals(f, value); },
      [&](TField* f) {
        // A value within 0.0001 of zero clears a field that is not required; a required field gets
        // the value itself.
        if (CompareFloat(0, value) == 0 && !f->Required())
          f->Clear();
        else
          f->SetAsFloat(value);
      });
}
bool SetFieldBoolean(TField* field, bool value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldBoolEquals(f, value); },
      [&](TField* f) { f->SetAsBoolean(value); });
}
bool SetFieldDateTime(TField* field, TDateTime value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldDateTimeEquals(f, value); },
      [&](TField* f) { f->SetAsDateTime(value); });
}
bool SetFieldVariant(TField* field, const Variant& value) {
  return WriteWhenDifferent(
      field, [&](TField* f) { return FieldVarEquals(f, value); },
      [&](TField* f) { f->SetValue(value); });
}

// Returns false when there is nothing to clear; a required field is never cleared.
bool ClearField(TField* field) {
  if (field == nullptr || field->IsNull() || field->Required()) return false;
  EditIfBrowsing(field->DataSet());
  field->Clear();
  return true;
}

// Date kinds go through AsDateTime, and float, currency and BCD go through AsFloat, so the zero
// clearing and the 0.0001 tolerance of SetFieldFloat apply. Every other kind is copied as text. A
// null target makes the chosen setter return false.
bool CopyFieldValue(TField* target, const TField* source) {
  if (source == nullptr) return false;
  switch (source->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: return SetFieldDateTime(target, source->AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD: return SetFieldFloat(target, source->AsFloat());
    default: return SetFieldString(target, source->AsString());
  }
}

// Unlike the Set* writers, this writes without comparing and without calling EditIfBrowsing, so
// the dataset must already be in edit state.
bool SetBooleanFieldText(TField* field, const QString& text) {
  if (field == nullptr) return false;
  // For empty text, a required field is set to false rather than cleared, and the call reports
  // success.
  if (text.isEmpty()) {
    if (field->Required())
      field->SetAsBoolean(false);
    else
      field->Clear();
    return true;
  }
  static const QString yes = QStringLiteral("+1TYtyДд");
  static const QString no = QStringLiteral("-0FNfnНн");
  // Only the first character decides, so "Yes" and "Y" both set true.
  if (yes.contains(text[0])) {
    field->SetAsBoolean(true);
    return true;
  }
  if (no.contains(text[0])) {
    field->SetAsBoolean(false);
    return true;
  }
  // Text starting with any other character leaves the field unchanged.
  return false;
}

}  // namespace orvlib
