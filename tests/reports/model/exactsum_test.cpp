// Sums of doubles that do not depend on the order of their terms.
#include "reports/model/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double Sum(const std::vector<double>& terms) {
  TExactSum s;
  for (double x : terms) s.Add(x);
  return s.Value();
}

TEST(ExactSum, EveryOrderGivesTheCorrectlyRoundedSum) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<double> terms;
    double sum;
  } cases[] = {
      {{}, 0},
      {{1e16, 1, -1e16}, 1},                    // added as they come: 0 or 1 by the order
      {std::vector<double>(10, 0.1), 1.0},      // added as they come: 0.9999999999999999
      {{1, 1e-16, 1e-16}, 1.0000000000000002},  // added as they come: 1
      {{1, 0x1p-53, 0x1p-106}, 1 + 0x1p-52},    // half-way, decided by the term below
      // Large amounts: a tie at the last place, as the sum converts from the integer.
      {{0x1p40 - 0x1p-12, 0x1p40 - 0x1p-12, 0x1p40 - 0x1p-12}, 3 * 0x1p40 - 0x1p-10},
      {{inf, 1, 2}, inf},
      {{-0.0, 0.0}, 0},
  };
  for (const auto& c : cases) {
    std::vector<double> terms = c.terms;
    std::sort(terms.begin(), terms.end());
    do {
      EXPECT_EQ(Sum(terms), c.sum) << terms.size();
    } while (std::next_permutation(terms.begin(), terms.end()));
  }
  EXPECT_TRUE(std::isnan(Sum({inf, -inf, 1})));
  EXPECT_TRUE(std::isnan(Sum({std::nan(""), 1})));
}

// Many amounts with two decimals, as a report's totals add them: the same sum in any order.
TEST(ExactSum, AmountsInAnotherOrderGiveTheSameSum) {
  std::vector<double> amounts;
  for (int i = 1; i <= 20000; ++i) amounts.push_back(((i * 37) % 100000 - 50000) / 100.0);
  const double forward = Sum(amounts);
  std::reverse(amounts.begin(), amounts.end());
  EXPECT_EQ(Sum(amounts), forward);
  std::rotate(amounts.begin(), amounts.begin() + 7777, amounts.end());
  EXPECT_EQ(Sum(amounts), forward);
}

// Large amounts: the integers they add up as are moved to the partial sums before they could
// overflow.
TEST(ExactSum, ManyLargeAmountsStayExact) {
  TExactSum s;
  for (int i = 0; i < (1 << 22); ++i) s.Add(0x1p39 + 0.5);
  EXPECT_EQ(s.Value(), 0x1p61 + 0x1p21);
}

}  // namespace
