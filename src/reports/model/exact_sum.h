#pragma once
// A sum of doubles kept exact and rounded once when read:
// the total of a group does not depend on the order its records arrive in, which a query
// ordered by the group alone leaves to the server.
#include <vector>

class TExactSum {
 public:
  TExactSum() = default;
  // A sum that starts from a total already made.
  TExactSum(double x) { Add(x); }  // NOLINT(google-explicit-constructor)
  void Add(double x) {
    // Amounts (from 2^-12 to 2^40 in size) are whole multiples of 2^-64: they add up as
    // integers, exactly and at once; any other term goes to the partial sums.
    const double a = x < 0 ? -x : x;
    if (a >= 0x1p-12 && a < 0x1p40) {
      fixed_ += static_cast<__int128>(x * 0x1p64);
      if (fixed_ > kFixedLimit || fixed_ < -kFixedLimit) FlushFixed();
    } else if (x != 0) {
      AddPartial(x);
    }
  }
  // The exact sum rounded to the nearest double (ties to even). An infinity or NaN among the
  // terms gives what plain addition would, and so does a sum that leaves the range of doubles
  // on the way.
  double Value() const;
  bool IsZero() const { return Value() == 0; }

 private:
  static constexpr __int128 kFixedLimit = static_cast<__int128>(1) << 125;
  void AddPartial(double x);
  void FlushFixed();
  __int128 fixed_ = 0;  // in units of 2^-64
  // Terms outside the integers above, as non-overlapping partial sums: a few stay here, more
  // go to more_ (all of them then).
  static constexpr int kInline = 4;
  double inline_[kInline] = {};
  int count_ = 0;
  std::vector<double> more_;  // increasing magnitude
  double special_ = 0;        // the infinities and NaNs added
};
