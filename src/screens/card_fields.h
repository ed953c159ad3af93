#pragma once
// Null-safe reads of a card list's current row: the card pages and the notice letters read
// fields that a list may lack or leave null, and a missing value reads as empty or 0.
#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QtCore/QString>

namespace orvcardfields {

inline TField* Field(TDataSet* ds, const char* name) {
  return ds != nullptr && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
}
inline QString FieldText(TDataSet* ds, const char* name) {
  TField* f = Field(ds, name);
  return f != nullptr && !f->IsNull() ? f->AsString() : QString();
}
inline qint64 Int(TDataSet* ds, const char* name) {
  TField* f = Field(ds, name);
  return f != nullptr && !f->IsNull() ? f->AsLargeInt() : 0;
}
// The field's value; empty when the field is missing or null.
inline Variant Value(TDataSet* ds, const char* name) {
  TField* f = Field(ds, name);
  return f != nullptr && !f->IsNull() ? f->Value() : Variant();
}

}  // namespace orvcardfields
