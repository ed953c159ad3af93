/*
 * Implements the arithmetic components declared in the header. Each after phase reads its operands
 * as tyrFloat entries from the top of the argument stack through FloatAt. The five two-operand
 * classes share Binary, which hands both values to a per-class lambda that writes the result or
 * refuses it. tyRound sends the top value, Limit and Mode to a routine called "RoundSum", found by
 * name through the dispatch interface of the root environment's class registry. Initialize
 * registers all eight classes.
 */
#include "script/lib/components_arithmetic.h"

#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "platform/rtl/exceptions.h"

#include <functional>

namespace {

// Yields nullptr when the entry is not a tyrFloat. The callers pass -1 for the top and -2 for the
// entry below it.
tyrFloat* FloatAt(TYA* args, int index) { return dynamic_cast<tyrFloat*>(args->GetItem(index)); }

// The two operands replaced by result(left, right); false (nothing changed) when either is
// not a float or the result refuses them.
int Binary(TYA* args, const std::function<bool(double, double, double&)>& result) {
  tyrFloat* right = FloatAt(args, -1);
  tyrFloat* left = FloatAt(args, -2);
  double value = 0;
  // Every check runs before the stack is touched, so a refusal leaves it as it was and answers 1.
  // For example, tyDiv with a right operand of 0 refuses, and [.., 6, 0] stays unchanged.
  if (left == nullptr || right == nullptr || !result(left->Value, right->Value, value)) return 1;
  // Both operands are replaced by one entry. For example, tyDiv turns [.., 6, 3] into [.., 2].
  args->DropAndPush(new tyrFloat(value), 2);
  return 0;
}

// Every link in the chain may be missing. Any gap throws instead of returning nullptr, so callers
// use the result without a check.
IOrvDispatch* RegistryDispatch() {
  TRootEnv* env = orvenv::GetRootEnv();
  auto* registry = env != nullptr ? dynamic_cast<IInterface*>(env->ClsRoot) : nullptr;
  auto* dispatch = registry != nullptr
                       ? dynamic_cast<IOrvDispatch*>(registry->QueryInterface(IID_IDispatch))
                       : nullptr;
  if (dispatch == nullptr) throw Exception(QStringLiteral("RoundSum: no script class registry"));
  return dispatch;
}

}  // namespace

ORV_DESCRIBE(tyRound) {
  c.Prop("Limit", &tyRound::Limit);
  c.Prop("Mode", &tyRound::Mode);
}
ORV_DESCRIBE(tyDiv) {}
ORV_DESCRIBE(tyMul) {}
ORV_DESCRIBE(tyAdd) {}
ORV_DESCRIBE(tySub) {}
ORV_DESCRIBE(tyMin) {}
ORV_DESCRIBE(tyMax) {}
ORV_DESCRIBE(tySign) {}

int tyRound::DoAfterIt(TYA* args) {
  tyrFloat* top = FloatAt(args, -1);
  if (top == nullptr) return 1;
  VariantArgs call{top->Value, Limit, Mode};
  // A throw from RegistryDispatch happens before DropAndPush, so the stack still holds the
  // unrounded value.
  const double rounded = RegistryDispatch()->Invoke(QStringLiteral("RoundSum"), call).ToDouble();
  args->DropAndPush(new tyrFloat(rounded), 1);
  return 0;
}

int tyDiv::DoAfterIt(TYA* args) {
  return Binary(args, [](double l, double r, double& v) {
    if (r == 0) return false;
    v = l / r;
    return true;
  });
}

int tyMul::DoAfterIt(TYA* args) {
  return Binary(args, [](double l, double r, double& v) { return v = l * r, true; });
}

int tyAdd::DoAfterIt(TYA* args) {
  return Binary(args, [](double l, double r, double& v) { return v = l + r, true; });
}

int tySub::DoAfterIt(TYA* args) {
  return Binary(args, [](double l, double r, double& v) { return v = l - r, true; });
}

int tyMin::DoAfterIt(TYA* args) {
  // When the operands are equal the left one is kept, and tyMax does the same.
  return Binary(args, [](double l, double r, double& v) { return v = r < l ? r : l, true; });
}

int tyMax::DoAfterIt(TYA* args) {
  return Binary(args, [](double l, double r, double& v) { return v = r > l ? r : l, true; });
}

int tySign::DoAfterIt(TYA* args) {
  tyrFloat* top = FloatAt(args, -1);
  if (top == nullptr) return 1;
  // Zero stays on the stack unchanged and still answers 0. A negative value such as -3.5 becomes
  // -1.0, and 2 becomes 1.0.
  if (top->Value != 0) args->DropAndPush(new tyrFloat(top->Value > 0 ? 1.0 : -1.0), 1);
  return 0;
}

namespace orvlib95 {
void Initialize() {
  orvcls::RegisterClasses({tyRound::StaticClass(), tyDiv::StaticClass(), tyMul::StaticClass(),
                           tyAdd::StaticClass(), tySub::StaticClass(), tyMin::StaticClass(),
                           tyMax::StaticClass(), tySign::StaticClass()});
}
}  // namespace orvlib95
