// Parameters of a list call filled from the master datasets' fields, from stored values and
// from script formulas.
#include "core/root_environment.h"
#include "core/routines_fields.h"
#include "db/connections.h"
#include "db/value_store.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/params.h"
#include "platform/rtl/streams.h"

namespace {

// Steps one level up the master chain: the dataset behind dataSet's data source. Gives nullptr
// when dataSet is null, has no data source, or the source holds no dataset.
TDataSet* MasterOf(TDataSet* dataSet) {
  TDataSource* source = dataSet != nullptr ? dataSet->GetDataSource() : nullptr;
  return source != nullptr ? source->DataSet() : nullptr;
}

// Dereferences dataSet without a check, so callers must pass a non-null dataset. FillParamFromName
// guarantees this before it reaches ExpressionValue.
bool DesignedOwner(TDataSet* dataSet) {
  TComponent* owner = dataSet->Owner();
  return owner != nullptr && owner->ComponentState().Contains(csDesigning);
}

// Wraps the expression as a script assignment: "A + B" runs as "Result := A + B;". Without a class
// root it returns an unassigned Variant, which FillParamFromName stores as Null.
Variant RunFormula(const QString& expression) {
  IClsRoot* registry = orvcls::RootEnv().ClsRoot;
  if (registry == nullptr) return Variant();
  return registry->RunFormula(nullptr,
                              QStringLiteral("Result := ") + expression + QLatin1Char(';'));
}

// "_expression": the stored value of that name, a formula when it is Null (always a formula
// while the owner is designed).
Variant ExpressionValue(TDataSet* dataSet, const QString& expression) {
  if (DesignedOwner(dataSet)) return RunFormula(expression);
  Variant v = orvvalues::GetValue(expression);
  if (v.IsNull()) v = RunFormula(expression);
  return v;
}

}  // namespace

namespace orvdb {

// Level 1 is the direct master and level 2 is the master's master. Any level of 1 or less searches
// the direct master, because the loop does not run. A chain that ends early gives nullptr.
TField* MasterFieldAtLevel(TDataSet* dataSet, const QString& name, int level) {
  TDataSet* master = MasterOf(dataSet);
  for (int i = 1; i < level && master != nullptr; ++i) master = MasterOf(master);
  return master != nullptr ? master->FindField(name) : nullptr;
}

// The search starts at the direct master, and each leading dot climbs one more level. "NAME"
// searches the master, ".NAME" its master, "..NAME" three levels up. A chain ending before the
// dots run out gives nullptr.
TField* FindMasterField(TDataSet* dataSet, const QString& reference) {
  TDataSet* master = MasterOf(dataSet);
  qsizetype at = 0;
  // Iterative, so a long run of dots cannot exhaust the stack.
  while (master != nullptr && at < reference.size() && reference[at] == QLatin1Char('.')) {
    master = MasterOf(master);
    ++at;
  }
  if (master == nullptr) return nullptr;
  const QString rest = reference.mid(at);
  // A rest beginning with a digit is a field reference, turned into a name against the master that
  // was reached. Anything else is taken as the field name itself. A reference made only of dots
  // searches for an empty name.
  const QString name = !rest.isEmpty() && rest[0] >= QLatin1Char('0') && rest[0] <= QLatin1Char('9')
                           ? orvlib::FieldRefToName(master, rest)
                           : rest;
  return master->FindField(name);
}

// Blob fields are copied through a memory stream. Other fields copy value, size and type, and a
// fixed-char string field gets ftFixedChar instead of its own type. BCD and FMTBcd fields also
// pass their Size as the numeric scale.
void AssignFieldToParam(TParam* param, TField* field) {
  if (param == nullptr || field == nullptr) return;
  if (auto* blob = dynamic_cast<TBlobField*>(field)) {
    param->SetDataType(ftBlob);
    TMemoryStream stream;
    blob->SaveToStream(&stream);
    // An empty blob sets the parameter to Null, but its type stays ftBlob, which was set above.
    if (stream.Size() > 0)
      param->LoadFromStream(&stream, field->DataType());
    else
      param->SetValue(Variant::Null());
    return;
  }
  auto* text = dynamic_cast<TStringField*>(field);
  param->SetDataType(text != nullptr && text->FixedChar() ? ftFixedChar : field->DataType());
  param->SetValue(field->Value());
  param->SetSize(field->DataSize());
  if (field->DataType() == ftBCD || field->DataType() == ftFMTBcd)
    param->SetNumericScale(field->Size());
}

// Dispatches on the first character of the parameter name. '_' fills from ExpressionValue and
// always returns true. '.' or a digit uses the whole name as a master reference, and '+' uses the
// text after it. Any other name is left untouched and returns false.
bool FillParamFromName(TDataSet* dataSet, TParam* param) {
  if (dataSet == nullptr || param == nullptr || param->Name().isEmpty()) return false;
  const QString name = param->Name();
  const QChar first = name[0];
  if (first == QLatin1Char('_')) {
    const Variant v = ExpressionValue(dataSet, name.mid(1));
    // Both an empty and a Null result reach the parameter as Null.
    param->SetValue(v.IsEmpty() || v.IsNull() ? Variant::Null() : v);
    return true;
  }
  QString reference;
  if (first == QLatin1Char('.') || (first >= QLatin1Char('0') && first <= QLatin1Char('9')))
    reference = name;
  else if (first == QLatin1Char('+'))
    reference = name.mid(1, 100);
  else
    return false;
  TField* field = FindMasterField(dataSet, reference);
  if (field == nullptr) return false;
  AssignFieldToParam(param, field);
  return true;
}

}  // namespace orvdb
