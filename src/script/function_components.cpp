/*
 * Typed argument values, the argument stack and the run of function components. Each TYRValue
 * instantiation picks its conversions and field rules at compile time through if constexpr on
 * Kind, and falls back to the TYR base, which raises. tyrObject forwards to whatever object its
 * handle still finds. TYA owns the values pushed on it and frees those dropped or left over, while
 * Pop hands ownership out. TY::Run chains the before, scan and after phases, each fed the previous
 * code, and turns an Exception into a shown message and code 1.
 */
#include "script/function_components.h"

#include "core/routines_fields.h"
#include "core/messages.h"
#include "platform/classes/actions.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/data/field.h"

#include <algorithm>
#include "platform/rtl/sysutils.h"

namespace {

// Set through orvty::SetProcessMessages; RunEvent calls it only when it holds a target.
std::function<void()> processMessages;

[[noreturn]] void NotConvertible(const TObject* value, const char* what) {
  throw Exception(value->ClassName() + QLatin1String(what));
}

// Indexed by Kind, so the order must match TYRKind; no TYRValue is instantiated with ykObject, and
// tyrObject names itself.
const char* const kNames[] = {"tyrBoolean", "tyrChar",    "tyrClass",   "tyrDateTime",
                              "tyrFloat",   "tyrObject",  "tyrInteger", "tyrPointer",
                              "tyrString",  "tyrVariant", "tyrInt64"};

}  // namespace

namespace orvty {
void SetProcessMessages(std::function<void()> process) { processMessages = std::move(process); }
}  // namespace orvty

// ---- Typed values ------------------------------------------------------------------------

double TYR::AsFloat() { NotConvertible(this, " Is Not Float"); }
Variant TYR::AsVariant() { NotConvertible(this, " Is Not Variant"); }

void TYR::AssignToField(TField* field) { CannotAssign(field); }
bool TYR::EqualsField(TField* field) { NotEqualField(field); }

void TYR::CannotAssign(const TField* field) const {
  throw Exception(QStringLiteral("Can Not Assign ") + ClassName() + QStringLiteral(" To Field (") +
                  field->FieldName() + QLatin1Char(')'));
}

void TYR::NotEqualField(const TField* field) const {
  throw Exception(ClassName() + QStringLiteral(" Is Not Equal Field (") + field->FieldName() +
                  QLatin1Char(')'));
}

// Field destinations pass through orvlib::EditIfBrowsing on their dataset before AssignToField;
// other destinations fall to TPersistent::AssignTo.
void TYR::AssignTo(TPersistent* dest) {
  if (auto* field = dynamic_cast<TField*>(dest)) {
    orvlib::EditIfBrowsing(field->DataSet());
    AssignToField(field);
    return;
  }
  TPersistent::AssignTo(dest);
}

// Objects that are not fields never answer false: a null comparand and any other object raise
// instead.
bool TYR::Equals(TObject* other) {
  if (auto* field = dynamic_cast<TField*>(other)) return EqualsField(field);
  if (other == nullptr) throw Exception(ClassName() + QStringLiteral(" Is Not Equal nil"));
  throw Exception(ClassName() + QStringLiteral(" Is Not Equal ") + other->ClassName());
}

template <class T, int Kind>
QString TYRValue<T, Kind>::ClassName() const {
  return QString::fromLatin1(kNames[Kind]);
}

template <class T, int Kind>
double TYRValue<T, Kind>::AsFloat() {
  // Dates, floats and integers widen straight to double, a string goes through StrToFloat, and the
  // kinds without a branch (boolean, char, class, pointer) raise " Is Not Float".
  if constexpr (Kind == ykDateTime || Kind == ykFloat || Kind == ykInteger || Kind == ykInt64)
    return double(Value);
  else if constexpr (Kind == ykString)
    return StrToFloat(Value);
  else if constexpr (Kind == ykVariant)
    return Value.ToDouble();
  else
    return TYR::AsFloat();
}

template <class T, int Kind>
Variant TYRValue<T, Kind>::AsVariant() {
  if constexpr (Kind == ykDateTime)
    return Variant::FromDate(Value);
  else if constexpr (Kind == ykFloat || Kind == ykInteger || Kind == ykInt64 || Kind == ykString ||
                     Kind == ykVariant)
    return Variant(Value);
  else
    return TYR::AsVariant();
}

namespace {
bool In(TFieldType t, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), int(t)) != codes.end();
}
// Numeric takes date and time types but not ftLargeint, and Whole takes ftLargeint and the date
// types but not ftTime; these sets decide which field types each Kind accepts.
bool Numeric(TFieldType t) {
  return In(
      t, {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime});
}
bool Whole(TFieldType t) {
  return In(t, {ftSmallint, ftInteger, ftWord, ftDate, ftDateTime, ftLargeint});
}
bool Fractional(TFieldType t) { return In(t, {ftFloat, ftCurrency, ftBCD}); }
}  // namespace

template <class T, int Kind>
void TYRValue<T, Kind>::AssignToField(TField* field) {
  const TFieldType t = field->DataType();
  if constexpr (Kind == ykBoolean) {
    if (t == ftBoolean) {
      orvlib::SetFieldBoolean(field, Value);
      return;
    }
  } else if constexpr (Kind == ykDateTime) {
    if (In(t, {ftDate, ftTime, ftDateTime})) {
      orvlib::SetFieldDateTime(field, Value);
      return;
    }
  } else if constexpr (Kind == ykFloat) {
    // A float goes into any Numeric type, date and time fields included, but not ftLargeint.
    if (Numeric(t)) {
      orvlib::SetFieldFloat(field, Value);
      return;
    }
  } else if constexpr (Kind == ykInteger) {
    // Integers are written even into float, currency or BCD fields, but never into ftTime, which
    // both Whole and Fractional leave out.
    if (Whole(t) || Fractional(t)) {
      orvlib::SetFieldInteger(field, Value);
      return;
    }
  } else if constexpr (Kind == ykInt64) {
    if (Whole(t) || Fractional(t)) {
      orvlib::SetFieldLargeInt(field, Value);
      return;
    }
  } else if constexpr (Kind == ykString) {
    if (t == ftString) {
      orvlib::SetFieldString(field, Value);
      return;
    }
  } else if constexpr (Kind == ykVariant) {
    // Relies on the enum order of TFieldType: every type from ftString through ftDateTime takes a
    // variant.
    if (t >= ftString && t <= ftDateTime) {
      orvlib::SetFieldVariant(field, Value);
      return;
    }
  }
  // Reached when the Kind has no branch (char, class, pointer) or the field type does not fit;
  // raises.
  CannotAssign(field);
}

template <class T, int Kind>
bool TYRValue<T, Kind>::EqualsField(TField* field) {
  const TFieldType t = field->DataType();
  if constexpr (Kind == ykBoolean) {
    if (t == ftBoolean) return orvlib::FieldBoolEquals(field, Value);
  } else if constexpr (Kind == ykDateTime) {
    if (In(t, {ftDate, ftTime, ftDateTime})) return orvlib::FieldDateTimeEquals(field, Value);
  } else if constexpr (Kind == ykFloat) {
    if (Numeric(t)) return orvlib::FieldFloatEquals(field, Value);
  } else if constexpr (Kind == ykInteger) {
    // Whole types compare as integers and fractional ones after widening Value to double; ftTime
    // matches neither and raises.
    if (Whole(t)) return orvlib::FieldIntEquals(field, Value);
    if (Fractional(t)) return orvlib::FieldFloatEquals(field, double(Value));
  } else if constexpr (Kind == ykInt64) {
    if (Whole(t)) return orvlib::FieldLargeIntEquals(field, Value);
    if (Fractional(t)) return orvlib::FieldFloatEquals(field, double(Value));
  } else if constexpr (Kind == ykString) {
    if (t == ftString) return orvlib::FieldStrEquals(field, Value);
  } else if constexpr (Kind == ykVariant) {
    if (t >= ftString && t <= ftDateTime) return orvlib::FieldVarEquals(field, Value);
  }
  NotEqualField(field);
}

template class TYRValue<bool, ykBoolean>;
template class TYRValue<QChar, ykChar>;
template class TYRValue<TClass, ykClass>;
template class TYRValue<double, ykDateTime>;
template class TYRValue<double, ykFloat>;
template class TYRValue<int, ykInteger>;
template class TYRValue<const void*, ykPointer>;
template class TYRValue<QString, ykString>;
template class TYRValue<Variant, ykVariant>;
template class TYRValue<qint64, ykInt64>;

tyrObject::tyrObject(TObject* target) : handle_(target != nullptr ? target->ObjectHandle() : 0) {}

TObject* tyrObject::Value() const { return TObject::FromHandle(handle_); }

// A target that is itself a typed value or a dataset field converts through it; anything else,
// including a freed target, raises.
double tyrObject::AsFloat() {
  TObject* target = Value();
  if (auto* value = dynamic_cast<TYR*>(target)) return value->AsFloat();
  if (auto* field = dynamic_cast<TField*>(target)) return field->AsFloat();
  return TYR::AsFloat();
}

void tyrObject::AssignToField(TField* field) {
  TObject* target = Value();
  // With no target the field is cleared unless it is required; a required field is then left
  // unchanged, without error.
  if (target == nullptr) {
    if (!field->Required()) orvlib::ClearField(field);
    return;
  }
  if (auto* persistent = dynamic_cast<TPersistent*>(target)) {
    field->Assign(persistent);
    return;
  }
  CannotAssign(field);
}

Variant tyrObject::AsVariant() {
  TObject* target = Value();
  if (auto* value = dynamic_cast<TYR*>(target)) return value->AsVariant();
  if (auto* field = dynamic_cast<TField*>(target)) return field->AsVariant();
  return TYR::AsVariant();
}

// ---- The argument stack ------------------------------------------------------------------

TYA::TYA(TObject* ref, const TVarRecs& args) : Ref(ref) {
  for (const TVarRec& arg : args) PushConst(arg);
}

TYA::~TYA() {
  while (!items_.empty()) {
    TYR* top = items_.back();
    items_.pop_back();
    top->Free();
  }
}

void TYA::PushConst(const TVarRec& v) {
  // Each tagged kind maps to one typed value; vtInt64 reads VInt, vtClass looks the class up by
  // name, and the three listed kinds raise.
  switch (v.VType) {
    case TVarRec::vtInteger: Push(new tyrInteger(int(v.VInt))); return;
    case TVarRec::vtBoolean: Push(new tyrBoolean(v.VInt != 0)); return;
    case TVarRec::vtChar:
      Push(new tyrChar(v.VString.isEmpty() ? QChar() : v.VString.at(0)));
      return;
    case TVarRec::vtExtended: Push(new tyrFloat(v.VExtended)); return;
    case TVarRec::vtString: Push(new tyrString(v.VString)); return;
    case TVarRec::vtPointer: Push(new tyrPointer(v.VPointer)); return;
    case TVarRec::vtObject: Push(new tyrObject(const_cast<TObject*>(v.VObject))); return;
    case TVarRec::vtClass: Push(new tyrClass(GetClass(v.VString))); return;
    case TVarRec::vtVariant: Push(new tyrVariant(v.VVariant)); return;
    case TVarRec::vtInt64: Push(new tyrInt64(v.VInt)); return;
    case TVarRec::vtWideChar:
      throw Exception(QStringLiteral("Параметр #%1 не поодерживается").arg(9));
    case TVarRec::vtCurrency:
      throw Exception(QStringLiteral("Параметр #%1 не поодерживается").arg(12));
    case TVarRec::vtQWord:
      throw Exception(QStringLiteral("Параметр #%1 не поодерживается").arg(17));
  }
}

void TYA::Push(TYR* value) {
  if (value != nullptr) items_.push_back(value);
}

TYR* TYA::GetItem(int index) const {
  // Negative indices count from the top: with 3 values, -1 gives index 2, and -4 gives -1, which
  // raises with -4 in the message.
  const int at = index < 0 ? Count() + index : index;
  if (at < 0 || at >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return items_[size_t(at)]->Resolve();
}

TYR* TYA::Top() const { return items_.empty() ? nullptr : items_.back()->Resolve(); }

TYR* TYA::Pop() {
  if (items_.empty()) return nullptr;
  TYR* top = items_.back();
  items_.pop_back();
  return top;
}

void TYA::Drop(int count) {
  // Stops early on an empty stack, so dropping more than Count is no error; each dropped value is
  // freed.
  for (int i = 0; i < count && !items_.empty(); ++i) Pop()->Free();
}

void TYA::DropAndPush(TYR* result, int count) {
  Drop(count);
  Push(result);
}

// ---- Function components -----------------------------------------------------------------

ORV_DESCRIBE(TY) {
  c.Prop("AfterIt", &TY::AfterIt);
  c.Prop("BeforeIt", &TY::BeforeIt);
  c.Prop("OnScanIt", &TY::OnScanIt);
  c.Prop("OnAccept", &TY::OnAccept);
  c.Prop("OnResult", &TY::OnResult).Default(0);
  c.Prop("AcceptAction", &TY::AcceptAction, &TY::SetAcceptAction);
}

// Worked run: BeforeIt answers -2, children with OnResult 0 are skipped, -2 becomes -1, the after
// phase is skipped and -1 goes up, where the parent turns it into 0.
int TY::Run(TYA* args) {
  try {
    int code = DoBeforeIt(args);
    code = DoScanIt(args, code);
    // One level of refusal is absorbed per run: -1 becomes 0 and lets the after phase run, while
    // positive codes skip it.
    if (code < 0) ++code;
    if (code == 0) code = DoAfterIt(args);
    return code;
  } catch (const Exception& e) {
    orvmsg::ShowException(QStringLiteral("Ошибка выполнения:"), &e);
    return 1;
  }
}

int TY::RunAndFree(TYA* args) {
  std::unique_ptr<TYA> owned(args);
  return Run(args);
}

int TY::RunIfResult(TYA* args, int code, TY* child) {
  // A child runs only when the running code equals its OnResult; otherwise the code passes on
  // unchanged, so children with OnResult 0 run only while their predecessors answer 0.
  return code == child->OnResult ? child->Run(args) : code;
}

int TY::DoBeforeIt(TYA* args) {
  const int code = BeforeIt.Assigned() ? BeforeIt(this, args, 0) : 0;
  // The action check comes after BeforeIt, and any refusal from it returns -1 at once, before
  // OnAccept is asked.
  if (acceptAction_ != nullptr) {
    acceptAction_->Update();
    // The update may free the action; the free notification has cleared it then.
    if (acceptAction_ == nullptr || !acceptAction_->Enabled() || !acceptAction_->Visible())
      return -1;
    if (!acceptAction_->Execute()) return -1;
  }
  if (OnAccept.Assigned()) {
    // OnAccept starts from whether the code so far is 0 and may overturn it; a positive BeforeIt
    // code becomes -1 unless the handler accepts.
    bool accept = code == 0;
    OnAccept(this, accept);
    return accept ? 0 : -1;
  }
  return code;
}

int TY::DoScanIt(TYA* args, int code) {
  const int count = ComponentCount();
  // Bounded by both the starting count and the live count, so the loop stops early when children
  // are removed during a run and never passes the count it started with.
  for (int i = 0; i < count && i < ComponentCount(); ++i)
    if (auto* child = dynamic_cast<TY*>(Components(i))) code = RunIfResult(args, code, child);
  return OnScanIt.Assigned() ? OnScanIt(this, args, code) : code;
}

int TY::DoAfterIt(TYA* args) { return AfterIt.Assigned() ? AfterIt(this, args, 0) : 0; }

TY* TY::FindY(const QString& name) const {
  for (TComponent* c : ComponentList())
    if (auto* y = dynamic_cast<TY*>(c); y != nullptr && y->Name() == name) return y;
  return nullptr;
}

int TY::RunY(const QString& name, TYA* args) {
  TY* y = FindY(name);
  return y != nullptr ? y->Run(args) : -1;
}

int TY::RunEvent(const QString& name, TYA* args) {
  std::unique_ptr<TYA> owned(args);
  const int code = RunY(name, args);
  // Runs whatever code the event answered; the stack is freed after this, when owned leaves scope.
  if (processMessages) processMessages();
  return code;
}

void TY::ChangeName(const QString& name) {
  if (name != Name()) TComponent::ChangeName(name);
}

bool TY::HasParent() const { return dynamic_cast<TY*>(Owner()) != nullptr; }

void TY::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  (void)root;
  // Iterates over a copy, so proc may insert or remove components without disturbing the walk.
  for (TComponent* c : std::vector<TComponent*>(ComponentList())) proc(c);
}

void TY::SetAcceptAction(TCustomAction* action) {
  if (action == acceptAction_) return;
  // The former action's link stays: a subclass may still refer to that action, and its
  // notification is ignored here once it is no longer the accept action.
  acceptAction_ = action;
  if (acceptAction_ != nullptr) acceptAction_->FreeNotification(this);
}

void TY::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == acceptAction_) acceptAction_ = nullptr;
}

void TY::SetParentComponent(TComponent* parent) {
  // A null parent or the current owner changes nothing; otherwise the component moves from its old
  // owner to the new parent.
  if (parent == nullptr || parent == Owner()) return;
  if (Owner() != nullptr) Owner()->RemoveComponent(this);
  parent->InsertComponent(this);
}
