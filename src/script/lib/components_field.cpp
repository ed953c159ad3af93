/*
 * Implements the field components. tyField holds only a dataset and a field name, and Field()
 * looks the field up again on every call. Its subclasses push, compare, assign or read that field
 * in their phases and answer 1 when it cannot be found. tyFieldNames and tyCheckField test the
 * bottom entry of the stack through BottomObject.
 */
#include "script/lib/components_field.h"

#include "core/root_environment.h"
#include "core/routines.h"
#include "core/routines_fields.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <memory>

namespace {

// The object of the bottom entry when it is a tyrObject.
TObject* BottomObject(TYA* args) {
  // Index 0 is the bottom of the stack. An entry of any other kind yields nullptr.
  auto* entry = dynamic_cast<tyrObject*>(args->GetItem(0));
  return entry != nullptr ? entry->Value() : nullptr;
}

}  // namespace

ORV_DESCRIBE(tyFieldNames) { c.Prop("FieldNames", &tyFieldNames::FieldNames); }
ORV_DESCRIBE(tyField) {
  c.Prop("DataSet", &tyField::DataSet, &tyField::SetDataSet);
  // Not stored, because it is derived from DataSet and FieldName, which are stored themselves.
  c.Prop("Field", &tyField::Field, &tyField::SetField).Stored(false);
  c.Prop("FieldName", &tyField::FieldName);
}
ORV_DESCRIBE(tyGetField) {}
ORV_DESCRIBE(tyCheckField) {}
ORV_DESCRIBE(tyAssignField) {}
ORV_DESCRIBE(tyFieldAsFloat) {}

int tyFieldNames::DoBeforeIt(TYA* args) {
  const auto* field = dynamic_cast<const TField*>(BottomObject(args));
  // A mismatch answers -1 rather than 1. A non-field bottom entry also answers -1.
  return field != nullptr && orvlib::NameInList(field->FieldName(), FieldNames) ? 0 : -1;
}

void tyField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->RemoveFreeNotification(this);
  dataSet_ = dataSet;
  if (dataSet != nullptr) dataSet->FreeNotification(this);
}

TField* tyField::Field() const {
  // Looking the field up by name on each call means only the dataset needs a free notification.
  return dataSet_ != nullptr ? dataSet_->FindField(FieldName) : nullptr;
}

void tyField::SetField(TField* field) {
  // A null field clears both the dataset and the name.
  SetDataSet(field != nullptr ? field->DataSet() : nullptr);
  FieldName = field != nullptr ? field->FieldName() : QString();
}

void tyField::Notification(TComponent* component, TOperation operation) {
  TY::Notification(component, operation);
  if (operation == opRemove && component == dataSet_) dataSet_ = nullptr;
}

int tyGetField::DoAfterIt(TYA* args) {
  // When the field is missing, a tyrObject of nullptr is still pushed, and the answer is 0.
  args->Push(new tyrObject(Field()));
  return 0;
}

int tyCheckField::DoBeforeIt(TYA* args) {
  TObject* bottom = BottomObject(args);
  // A null bottom never matches, even when Field() is also nullptr.
  return bottom != nullptr && bottom == Field() ? 0 : -1;
}

int tyAssignField::DoAfterIt(TYA* args) {
  TField* field = Field();
  if (field == nullptr) return 1;
  // With an empty stack the field is cleared. A field that is already null is left alone without
  // entering edit mode.
  if (args->Count() == 0) {
    if (!field->IsNull()) {
      orvlib::EditIfBrowsing(field->DataSet());
      field->Clear();
    }
    return 0;
  }
  field->Assign(args->Top());
  // The top entry is popped only after Assign has read it, and the unique_ptr deletes that entry.
  std::unique_ptr<TYR> top(args->Pop());
  return 0;
}

int tyFieldAsFloat::DoAfterIt(TYA* args) {
  TField* field = Field();
  if (field == nullptr) return 1;
  args->Push(new tyrFloat(field->AsFloat()));
  return 0;
}

namespace orvlib97 {
void Initialize() {
  orvcls::RegisterClasses({tyFieldNames::StaticClass(), tyField::StaticClass(),
                           tyGetField::StaticClass(), tyCheckField::StaticClass(),
                           tyAssignField::StaticClass(), tyFieldAsFloat::StaticClass()});
}
}  // namespace orvlib97
