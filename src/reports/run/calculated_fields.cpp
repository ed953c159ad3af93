/*
 * Finds numbering columns by field name and resets the report's calculated fields.
 */
#include "reports/run/calculated_fields.h"

#include "reports/lang/routines.h"

// Both sides are upper-cased, so the match ignores case; the first match wins.
const TRunCalcFields::TNumberingCol* TRunCalcFields::NumberingOf(const QString& fieldName) const {
  const QString ref = QStringLiteral("@.") + orvReps_Lib::UpperCase(fieldName);
  for (const auto& n : NumberingCols)
    if (orvReps_Lib::UpperCase(n.Ref) == ref) return &n;
  return nullptr;
}

void TRunCalcFields::Clear() {
  Fields.clear();
  NumberingCols.clear();
  NumberingList.clear();
}
