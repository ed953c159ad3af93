// Constants assigned to dataset fields and query parameters.
#include "symbols.h"

#include "platform/data/field.h"
#include "platform/data/params.h"

// Copies the constant's Value into a dataset field or query parameter: strings go through the text
// setters (SetText, SetAsString), other values through SetValue, and any other destination goes to
// the base TConstItem.
void TReservedConstItem::AssignTo(TPersistent* dest) {
  if (auto* field = dynamic_cast<TField*>(dest)) {
    if (Value.IsString()) {
      field->SetText(Value.ToString());
    } else {
      field->SetValue(Value);
    }
    return;
  }
  if (auto* param = dynamic_cast<TParam*>(dest)) {
    if (Value.IsString()) {
      param->SetAsString(Value.ToString());
    } else {
      param->SetValue(Value);
    }
    return;
  }
  TConstItem::AssignTo(dest);
}
