#pragma once
// Special fields: items "selector~alias.field" of column property keys that mean cross-tab
// case columns. The case columns exist only once the data is read, so the keys are applied
// to them again whenever the part's columns are laid out for a pass.
#include "platform/rtl/variant.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TRF;
class TRepsOutput;
class TCol;
class TCompileCode;
struct TSpecField;

namespace orvReps_Hot {

// Kinds of selector: a case value ("=value"), the n-th visible case column, the last one, a
// formula that each case's column is tested with.
enum TSpecKind : qint32 { skValue, skNumber, skLast, skFormula };

struct TSpecSelector {
  TSpecKind Kind = skValue;
  QString Alias, FieldName, Selector;
  Variant Value;
  qint32 Number = 0;
  std::shared_ptr<TCompileCode> Formula;
};

void ParseSpec(TRepsOutput& out, const QString& text, TSpecSelector& sel);
// The case columns the selector picks (in the order the selector meets them).
std::vector<TCol*> SelectSpec(TRF& rf, const TSpecSelector& sel);
// The property snapshot taken once, restored before every later layout, then every special
// field of the part applied to the case columns it selects.
void EvalSpecFields(TRF& rf);

}  // namespace orvReps_Hot
