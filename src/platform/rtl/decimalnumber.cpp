/*
 * Converts doubles, currency amounts and 64-bit integers into the exact decimal digit form of
 * DecimalNumber, and rounds that form to a number of significant digits.
 */
#include "decimalnumber_p.h"

#include <charconv>
#include <cmath>

DecimalNumber DecimalNumber::FromDouble(double value) {
  DecimalNumber n;
  n.Negative = std::signbit(value);
  if (std::isnan(value)) {
    n.Nan = true;
    n.Negative = false;
    return n;
  }
  if (std::isinf(value)) {
    n.Inf = true;
    return n;
  }
  if (value == 0) {
    n.Negative = false;
    return n;
  }
  // Shortest round-trip form, e.g. "-1.2345e+17".
  char buf[64];
  // Without a precision, scientific to_chars gives the shortest form that reads back to the same
  // double.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') n.Digits += *p;
  int exp10 = 0;
  // from_chars does not accept a leading '+', so it is skipped. "1.2345e+03" gives Digits "12345",
  // and exponent 3 + 1 = 4 turns d.ddd x 10^e into 0.dddd x 10^(e+1).
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
  n.Exponent = exp10 + 1;
  while (!n.Digits.empty() && n.Digits.back() == '0') n.Digits.pop_back();
  size_t lead = n.Digits.find_first_not_of('0');
  if (lead == std::string::npos) return DecimalNumber{};
  n.Digits.erase(0, lead);
  n.Exponent -= int(lead);
  return n;
}

DecimalNumber DecimalNumber::FromCurrency(Currency value) {
  DecimalNumber n = FromInt64(value.Raw);
  // A raw value of 12345 gives 0.12345 x 10^5, which becomes 0.12345 x 10^1, that is 1.2345.
  n.Exponent -= 4;  // the raw value counts ten-thousandths
  return n;
}

DecimalNumber DecimalNumber::FromInt64(qint64 value) {
  DecimalNumber n;
  if (value == 0) return n;
  n.Negative = value < 0;
  // Magnitude through unsigned arithmetic: the lowest value has no positive counterpart.
  const quint64 magnitude = n.Negative ? 0 - quint64(value) : quint64(value);
  n.Digits = std::to_string(magnitude);
  // For 1200, Digits "1200" and Exponent 4, then trimmed to "12": 0.12 x 10^4.
  n.Exponent = int(n.Digits.size());
  while (n.Digits.back() == '0') n.Digits.pop_back();
  return n;
}

void DecimalNumber::RoundToDigits(int count) {
  if (IsSpecial() || int(Digits.size()) <= count) return;
  if (count < 0) {
    *this = DecimalNumber{};
    return;
  }
  // Only the first dropped digit decides. Rounding "12951" to 3 digits gives "129" + 1 = "130",
  // which is trimmed to "13".
  bool up = Digits[size_t(count)] >= '5';
  Digits.resize(size_t(count));
  if (up) {
    int i = count - 1;
    for (; i >= 0 && Digits[size_t(i)] == '9'; --i) Digits[size_t(i)] = '0';
    if (i >= 0) {
      ++Digits[size_t(i)];
    } else {
      // All nines carry into a new leading digit: "999" rounded to 2 digits gives "100" with
      // Exponent one higher, then "1".
      Digits.insert(Digits.begin(), '1');
      ++Exponent;
    }
  }
  while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
  // With count 0 and no carry nothing remains, and the number becomes zero.
  if (Digits.empty()) *this = DecimalNumber{};
}
