/*
 * A process-wide TNullField whose assignment clears a field or a parameter; NullField() makes the
 * single instance on its first call and never frees it.
 */
#include "db/null_field.h"

#include "platform/classes/typinfo.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

void TNullField::AssignTo(TPersistent* dest) {
  if (auto* field = dynamic_cast<TField*>(dest)) {
    field->Clear();
    return;
  }
  if (auto* param = dynamic_cast<TParam*>(dest)) {
    param->Clear();
    return;
  }
  TPersistent::AssignTo(dest);
}

namespace orvdblinks {
TNullField* NullField() {
  static TNullField* instance = new TNullField();
  return instance;
}
}  // namespace orvdblinks

ORV_DESCRIBE(TNullField) {}
