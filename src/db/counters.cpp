/*
 * Provides a counter base class and a process-wide pointer to the current counter. AssignToField
 * and AssignToParam take a number from NextValue, write it in the form the target's type needs,
 * and then call AfterAssign. The base NextValue raises, so a counter that works overrides it. A
 * hidden component holds the process pointer and subscribes to the counter's free notification, so
 * the pointer clears itself when the counter is freed.
 */
#include "db/counters.h"

#include "core/routines.h"
#include "platform/classes/typinfo.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/exceptions.h"

namespace {

// Cleared when the counter's connection frees it.
class TCounterRef : public TComponent {
 public:
  // Has no owner. Ref creates a single instance on first use and never frees it.
  TCounterRef() : TComponent(nullptr) {}
  TOrvCounter* Counter = nullptr;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == Counter) Counter = nullptr;
  }
};

TCounterRef& Ref() {
  static TCounterRef* ref = new TCounterRef();
  return *ref;
}

}  // namespace

namespace orvcounter {

TOrvCounter* ProcessCounter() { return Ref().Counter; }

void SetProcessCounter(TOrvCounter* counter) {
  TCounterRef& ref = Ref();
  // The old counter is unsubscribed before the pointer moves, so its later freeing no longer
  // reaches this holder.
  if (ref.Counter != nullptr) ref.Counter->RemoveFreeNotification(&ref);
  ref.Counter = counter;
  if (counter != nullptr) counter->FreeNotification(&ref);
}

}  // namespace orvcounter

bool TOrvCounter::AssignToField(int counterId, TField* field) {
  // A field that already holds a value is left alone and no number is taken.
  if (field == nullptr || !field->IsNull()) return false;
  switch (field->DataType()) {
    case ftString: {
      // The pad width is the field size capped at 10. A number with more characters than the field
      // size raises before the field is written; a size of 0 skips that check.
      const int width = qMin(field->Size(), 10);
      const QString text = orvlib::IntToZeroPadded(NextValue(counterId), width);
      if (field->Size() > 0 && text.size() > field->Size())
        throw EDatabaseError(QStringLiteral("Номер счетчика %1 не помещается в поле %2 (%3 симв.)")
                                 .arg(text, field->FieldName())
                                 .arg(field->Size()));
      field->SetAsString(text);
      break;
    }
    case ftInteger: field->SetAsInteger(NextValue(counterId)); break;
    case ftFloat: field->SetAsFloat(NextValue(counterId)); break;
    default: return false;
  }
  // Runs only after a successful write; unsupported types return before any number is taken.
  AfterAssign(counterId);
  return true;
}

bool TOrvCounter::AssignToParam(int counterId, TParam* param) {
  if (param == nullptr) return false;
  switch (param->DataType()) {
    case ftString: param->SetAsString(orvlib::IntToZeroPadded(NextValue(counterId), 10)); break;
    case ftInteger: param->SetAsInteger(NextValue(counterId)); break;
    default: return false;
  }
  AfterAssign(counterId);
  return true;
}

int TOrvCounter::NextValue(int counterId) {
  (void)counterId;
  throw Exception(QStringLiteral("Счетчик не определен"));
}

ORV_DESCRIBE(TOrvCounter) {}
