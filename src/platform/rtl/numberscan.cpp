/*
 * Reads integers and decimal numbers from text with optional leading spaces, an optional sign and
 * nothing left over. Each scanner returns 0 on success. Otherwise it returns the 1-based position
 * of the first character it could not use, or the text's length plus one when the whole number
 * does not fit. ScanFloat builds on ScanDecimal, which cuts the text down to significant digits
 * and a power of ten before std::from_chars sees it.
 */
#include "numberscan_p.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace numberscan {

namespace {

int HexValue(QChar c) {
  ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Only the space character counts as a blank; a tab ends the skip.
int SkipBlanks(const QString& text, int i) {
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  return i;
}

}  // namespace

int ScanInteger(const QString& text, int bits, qint64& value) {
  const int n = int(text.size());
  int i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  // Hexadecimal after "$" or "0x"/"0X" only: a lone "x" would make words such as "x2" numbers.
  bool hex = false;
  if (i < n && text[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
             (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  // Empty text, or text that ends after the sign or prefix, fails just past its end: "0x" returns
  // 3.
  if (i >= n) return i + 1;
  quint64 magnitude = 0;
  if (hex) {
    const quint64 limit = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    for (; i < n; ++i) {
      int d = HexValue(text[i]);
      if (d < 0) return i + 1;
      // Checked before the shift: with 32 bits, "$123456789" fails at its ninth digit.
      if (magnitude > (limit >> 4)) return i + 1;
      magnitude = (magnitude << 4) | quint64(d);
    }
    // With 32 bits the hex digits are a bit pattern, so "$FFFFFFFF" reads as -1.
    qint64 v = bits == 32 ? qint64(qint32(quint32(magnitude))) : qint64(magnitude);
    value = negative ? qint64(0 - quint64(v)) : v;
    if (bits == 32) value = qint32(quint32(quint64(value)));
    return 0;
  }
  // A negative number may reach one past the positive maximum, so "-2147483648" fits in 32 bits
  // and "2147483648" does not.
  const quint64 limit = (bits == 32 ? quint64(std::numeric_limits<qint32>::max())
                                    : quint64(std::numeric_limits<qint64>::max())) +
                        (negative ? 1 : 0);
  for (; i < n; ++i) {
    if (!IsAsciiDigit(text[i])) return i + 1;
    quint64 d = text[i].unicode() - '0';
    // Tests magnitude * 10 + d <= limit without overflowing: limit 2147483648, magnitude 214748364
    // and d 8 pass.
    if (magnitude > (limit - d) / 10) return i + 1;
    magnitude = magnitude * 10 + d;
  }
  value = negative ? qint64(0 - magnitude) : qint64(magnitude);
  return 0;
}

int ScanDecimal(const QString& text, QChar decimalSeparator, bool trailingBlanks,
                DecimalText& out) {
  const int n = int(text.size());
  out = DecimalText{};
  int i = SkipBlanks(text, 0);
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    out.negative = text[i] == QLatin1Char('-');
    ++i;
  }
  bool anyDigit = false;
  bool seenPoint = false;
  int fractionDigits = 0;
  for (; i < n; ++i) {
    QChar c = text[i];
    if (IsAsciiDigit(c)) {
      anyDigit = true;
      // A dropped leading zero still counts toward fractionDigits, so "0.05" gives digits "5" with
      // exponent -2.
      if (!(out.digits.empty() && c == QLatin1Char('0'))) out.digits += char(c.unicode());
      if (seenPoint) ++fractionDigits;
    } else if (c == decimalSeparator && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return i + 1;
  qint64 exponent = 0;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
      negativeExponent = text[i] == QLatin1Char('-');
      ++i;
    }
    if (i >= n || !IsAsciiDigit(text[i])) return i + 1;
    for (; i < n && IsAsciiDigit(text[i]); ++i)
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i].unicode() - '0');
    if (negativeExponent) exponent = -exponent;
  }
  if (trailingBlanks) i = SkipBlanks(text, i);
  // Without trailingBlanks, a space after the number is an error at its position.
  if (i < n) return i + 1;
  // Trailing zeros move into the exponent so that long texts stay short.
  size_t keep = out.digits.find_last_not_of('0');
  qint64 shift = 0;
  if (keep == std::string::npos) {
    out.digits.clear();
  } else {
    // For "12.50", digits "1250" become "125" and the exponent becomes 0 - 2 + 1 = -1.
    shift = qint64(out.digits.size() - keep - 1);
    out.digits.resize(keep + 1);
  }
  qint64 e = exponent - fractionDigits + shift;
  const qint64 cap = 1000000000;
  out.exponent = int(e > cap ? cap : e < -cap ? -cap : e);
  return 0;
}

int ScanFloat(const QString& text, QChar decimalSeparator, bool trailingBlanks, double& value) {
  DecimalText d;
  if (int err = ScanDecimal(text, decimalSeparator, trailingBlanks, d)) return err;
  // All digits were zeros, so the value is 0 whatever the exponent.
  if (d.digits.empty()) {
    value = 0;
    return 0;
  }
  // Position of the leading digit as a power of ten decides overflow before parsing.
  qint64 magnitude = qint64(d.exponent) + qint64(d.digits.size());
  // The value lies in [10^(magnitude-1), 10^magnitude), and doubles end near 1.8e308 and 4.9e-324,
  // so clear cases are settled here.
  if (magnitude > 310) return int(text.size()) + 1;
  if (magnitude < -330) {
    value = 0;
    return 0;
  }
  std::string s = d.digits + "e" + std::to_string(d.exponent);
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // Near the limits a positive magnitude means overflow; otherwise the value underflowed to zero.
  if (res.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return int(text.size()) + 1;
    v = 0;
  } else if (res.ec != std::errc() || std::isinf(v)) {
    return int(text.size()) + 1;
  }
  value = d.negative ? -v : v;
  return 0;
}

}  // namespace numberscan
