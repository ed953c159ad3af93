// Searching a dataset: Locate, Lookup and FieldValues.
#include "platform/data/dataset.h"

#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"

namespace {

// A null or empty key matches only a null value. Strings compare as text when either option is set
// or both sides are strings; with loPartialKey the value only has to begin with the key, so
// "Smithson" matches "Smith".
bool KeyMatches(const Variant& value, const Variant& key, TLocateOptions options) {
  if (key.IsNull() || key.IsEmpty()) return value.IsNull();
  if (value.IsNull()) return false;
  if (value.IsString() || key.IsString()) {
    // With one side a string and no option set, the pair falls through to VarCompareValue, which
    // compares by kind rather than as text.
    if ((options & (loCaseInsensitive | loPartialKey)) != 0 ||
        (value.IsString() && key.IsString())) {
      const QString v = value.ToString();
      const QString k = key.ToString();
      const Qt::CaseSensitivity cs =
          options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
      if (options & loPartialKey) return v.startsWith(k, cs);
      return v.compare(k, cs) == 0;
    }
  }
  try {
    return VarCompareValue(value, key) == TVariantRelationship::vrEqual;
  } catch (const Exception&) {
    return false;  // a key that does not convert to the field's kind matches nothing
  }
}

}  // namespace

// Reads fields at another record by moving readPos_ for the duration of the call, invalidating
// calculated fields so they are worked out for that record. ScopeExit puts the position back even
// when FieldByName throws. One name gives the bare value; several give a zero-based array in name
// order.
Variant TDataSet::ValuesAt(int pos, const QString& names) const {
  const QStringList list = SplitFieldNames(names);
  auto* self = const_cast<TDataSet*>(this);
  const int saved = readPos_;
  const bool moved = pos != readPos_;
  if (moved) {
    self->readPos_ = pos;
    if (!calculating_) InvalidateCalc();
  }
  ScopeExit restore([&] {
    self->readPos_ = saved;
    if (moved && !calculating_) InvalidateCalc();
  });
  if (list.size() == 1) return FieldByName(list[0])->Value();
  Variant result = VarArrayCreate(0, int(list.size()) - 1);
  for (int i = 0; i < list.size(); ++i) result.ArrayPut(i, FieldByName(list[i])->Value());
  return result;
}

// Returns the first visible position where every key matches, or -1. Several fields need an array
// key, and missing trailing elements count as null: for two fields and a one-element array, the
// second field must be null.
int TDataSet::FindRecord(const QString& keyFields, const Variant& keyValues,
                         TLocateOptions options) const {
  const QStringList names = SplitFieldNames(keyFields);
  if (names.isEmpty()) return -1;
  std::vector<TField*> fields;
  for (const QString& n : names) fields.push_back(FieldByName(n));
  std::vector<Variant> keys;
  if (names.size() == 1) {
    // A single field takes the first element of an array key, or the key itself when it is not an
    // array or the array is empty.
    keys.push_back(keyValues.IsArray() && keyValues.ArrayHighBound() >= keyValues.ArrayLowBound()
                       ? keyValues.ArrayGet(keyValues.ArrayLowBound())
                       : keyValues);
  } else {
    if (!keyValues.IsArray()) return -1;
    for (int i = 0; i < names.size(); ++i) {
      const int idx = keyValues.ArrayLowBound() + i;
      keys.push_back(idx <= keyValues.ArrayHighBound() ? keyValues.ArrayGet(idx) : Variant::Null());
    }
  }
  return FindWhere([&] {
    for (size_t i = 0; i < fields.size(); ++i)
      if (!KeyMatches(fields[i]->Value(), keys[i], options)) return false;
    return true;
  });
}

// Scans positions from 0 while HasPos holds and skips those whose view_ entry is negative. The
// predicate runs with readPos_ on each record, so field values come from that record. The first
// match wins, and readPos_ is restored on every exit.
int TDataSet::FindWhere(const std::function<bool()>& matches) const {
  auto* self = const_cast<TDataSet*>(this);
  const int saved = readPos_;
  ScopeExit restore([&] {
    self->readPos_ = saved;
    InvalidateCalc();
  });
  for (int pos = 0; self->HasPos(pos); ++pos) {
    if (view_[size_t(pos)] < 0) continue;
    self->readPos_ = pos;
    InvalidateCalc();
    if (matches()) return pos;
  }
  return -1;
}

bool TDataSet::LocateWhere(const std::function<bool()>& matches) {
  CheckBrowseMode();
  return MoveToFound(FindWhere(matches));
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  return MoveToFound(FindRecord(keyFields, keyValues, options));
}

bool TDataSet::MoveToFound(int pos) {
  // found_ is set on failure too; scroll events and the dataset change fire only when a record was
  // found.
  found_ = pos >= 0;
  if (!found_) return false;
  DoBeforeScroll();
  MoveTo(pos, false);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
  return true;
}

// Matches exactly (options 0) and reads the result fields through ValuesAt, so the cursor does not
// move and no scroll events fire.
Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues,
                         const QString& resultFields) {
  if (!Active()) return Variant::Null();
  const int pos = FindRecord(keyFields, keyValues, 0);
  if (pos < 0) return Variant::Null();
  return ValuesAt(pos, resultFields);
}

Variant TDataSet::FieldValues(const QString& names) const { return ValuesAt(readPos_, names); }

void TDataSet::SetFieldValues(const QString& names, const Variant& value) {
  const QStringList list = SplitFieldNames(names);
  if (list.size() == 1) {
    FieldByName(list[0])->SetValue(value);
    return;
  }
  // Several names need an array. Elements go to the fields in order: missing trailing ones become
  // null, and extra ones are ignored.
  if (!value.IsArray()) throw EVariantError(QStringLiteral("Invalid variant type conversion"));
  for (int i = 0; i < list.size(); ++i) {
    const int idx = value.ArrayLowBound() + i;
    FieldByName(list[i])->SetValue(idx <= value.ArrayHighBound() ? value.ArrayGet(idx)
                                                                 : Variant::Null());
  }
}
