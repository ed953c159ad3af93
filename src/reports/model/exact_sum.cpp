#include "reports/model/exact_sum.h"

#include <cmath>
#include <utility>

namespace {

// Adds x to the non-overlapping partials p[0..n) in place (two-sum: hi + lo is exactly x + y,
// lo kept when not 0); the new count, the largest partial last. False when the sum leaves the
// range of doubles.
bool AddTo(double* p, size_t n, double x, size_t& kept, double& top) {
  kept = 0;
  for (size_t i = 0; i < n; ++i) {
    double y = p[i];
    if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
    const double hi = x + y;
    const double lo = y - (hi - x);
    if (lo != 0) p[kept++] = lo;
    x = hi;
  }
  top = x;
  return std::isfinite(x);
}

// The partials rounded once to the nearest double, ties to even.
double Round(const double* p, size_t n) {
  if (n == 0) return 0;
  double hi = p[--n], lo = 0;
  while (n > 0) {
    const double x = hi, y = p[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0) break;
  }
  // Half-way cases: the partials below decide whether hi rounds away.
  if (n > 0 && ((lo < 0 && p[n - 1] < 0) || (lo > 0 && p[n - 1] > 0))) {
    const double y = lo * 2, x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

// The whole multiple of 2^-64 as at most three doubles, each exact.
template <typename F>
void FixedPieces(__int128 fixed, F&& take) {
  while (fixed != 0) {
    const double d = static_cast<double>(fixed);
    fixed -= static_cast<__int128>(d);
    take(std::ldexp(d, -64));
  }
}

}  // namespace

void TExactSum::AddPartial(double x) {
  if (!std::isfinite(x)) {
    special_ += x;
    return;
  }
  const bool spilled = !more_.empty();
  size_t kept;
  double top;
  if (!AddTo(spilled ? more_.data() : inline_, spilled ? more_.size() : size_t(count_), x, kept,
             top)) {
    // Beyond the range of doubles: the sum is that infinity from now on.
    special_ += top;
    count_ = 0;
    more_.clear();
    return;
  }
  if (!spilled) {
    if (kept < size_t(kInline)) {
      inline_[kept] = top;
      count_ = int(kept) + 1;
      return;
    }
    more_.assign(inline_, inline_ + kept);
  } else {
    more_.resize(kept);
  }
  more_.push_back(top);
}

void TExactSum::FlushFixed() {
  const __int128 fixed = fixed_;
  fixed_ = 0;
  FixedPieces(fixed, [this](double d) { AddPartial(d); });
}

double TExactSum::Value() const {
  if (special_ != 0 || std::isnan(special_)) return special_;
  if (fixed_ == 0)
    return more_.empty() ? Round(inline_, size_t(count_)) : Round(more_.data(), more_.size());
  // Sums of amounts alone: the integer converts rounded to the nearest, ties to even, and the
  // power of two scales it exactly.
  if (count_ == 0 && more_.empty()) return static_cast<double>(fixed_) * 0x1p-64;
  TExactSum all = *this;
  all.FlushFixed();
  return all.Value();
}
