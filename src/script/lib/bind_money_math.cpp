// Currency rounding and the Math group.
#include "platform/rtl/sysutils.h"
#include "script/lib/bind_kit.h"
#include "script/lib/bindings.h"
#include "script/lib/register_once.h"
#include "script/lib/money_rounding.h"

#include <cmath>
#include <limits>

using namespace bindkit;

namespace orvbindings {

namespace {

// Both amounts are read as Currency, and the rule number goes to RoundSum unchanged.
Variant Rounded(const VariantArgs& a, int rule) {
  return Variant(roundsum::RoundSum(ArgCurr(a, 0), ArgCurr(a, 1), rule));
}

// ROUNDSUM1 to ROUNDSUM4 fix the rule; ROUNDSUM takes it from the third argument.
const TRow kRoundRows[] = {
    {TRow::Func, "ROUNDSUM1", ORV_BIND(r = Rounded(a, 1)), "00"},
    {TRow::Func, "ROUNDSUM2", ORV_BIND(r = Rounded(a, 2)), "00"},
    {TRow::Func, "ROUNDSUM3", ORV_BIND(r = Rounded(a, 3)), "00"},
    {TRow::Func, "ROUNDSUM4", ORV_BIND(r = Rounded(a, 4)), "00"},
    {TRow::Func, "ROUNDSUM", ORV_BIND(r = Rounded(a, ArgInt(a, 2))), "000"},
};

// Logarithms of non-positive numbers and results beyond the double range are errors, never
// NaN or infinity carried on into amounts.
double Checked(double value, const char* routine) {
  // NaN raises EInvalidOp and infinity raises EOverflow; for example, Exp(1000) overflows the
  // double and raises "Overflow in Exp".
  if (std::isnan(value))
    throw EInvalidOp(QStringLiteral("Invalid argument of %1").arg(QLatin1String(routine)));
  if (std::isinf(value))
    throw EOverflow(QStringLiteral("Overflow in %1").arg(QLatin1String(routine)));
  return value;
}

double Ln(double x) {
  // Zero is refused before std::log, which would return negative infinity.
  if (x <= 0) throw EInvalidOp(QStringLiteral("Invalid argument of Ln: %1").arg(x));
  return std::log(x);
}

double LnXP1(double x) {
  // -1 is refused before std::log1p, which would return negative infinity.
  if (x <= -1) throw EInvalidOp(QStringLiteral("Invalid argument of LnXP1: %1").arg(x));
  return std::log1p(x);
}

int Ceil(double x) {
  const double c = std::ceil(x);
  // The negated range test also catches NaN, which fails both comparisons. For example,
  // Ceil(2147483647.5) gives c = 2147483648, which is above the int maximum and raises.
  if (!(c >= std::numeric_limits<int>::min() && c <= std::numeric_limits<int>::max()))
    throw EOverflow(QStringLiteral("Ceil: %1 is outside the 32-bit range").arg(x));
  return int(c);
}

// The smallest integer is its own absolute value, as negation wraps.
int Abs(int x) { return x < 0 ? int(0u - unsigned(x)) : x; }

// Frac and Int pass through with no range check, unlike Exp.
const TRow kMathRows[] = {
    {TRow::Func, "Abs", ORV_BIND(r = Abs(ArgInt(a, 0))), "0"},
    {TRow::Func, "Ln", ORV_BIND(r = Ln(ArgDouble(a, 0))), "0"},
    {TRow::Func, "Exp", ORV_BIND(r = Checked(std::exp(ArgDouble(a, 0)), "Exp")), "0"},
    {TRow::Func, "LnXP1", ORV_BIND(r = LnXP1(ArgDouble(a, 0))), "0"},
    {TRow::Func, "Frac", ORV_BIND(r = Frac(ArgDouble(a, 0))), "0"},
    {TRow::Func, "Int", ORV_BIND(r = Int(ArgDouble(a, 0))), "0"},
    {TRow::Func, "Ceil", ORV_BIND(r = Ceil(ArgDouble(a, 0))), "0"},
};

}  // namespace

// The rounding and math tables are registered by separate functions, so either can be loaded
// alone.
void RegisterRoundSumBindings() { Register(kRoundRows); }
void RegisterMathBindings() { Register(kMathRows); }

}  // namespace orvbindings
