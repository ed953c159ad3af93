/*
 * Tests the number and text conversions of sysutils: integer and float parsing and printing,
 * Currency as a count of ten-thousandths, booleans, and rounding to whole numbers. Most tests are
 * tables of input and expected result. For the Try forms the output is checked only when ok is
 * true, and the Def forms must return their default exactly where Try fails. Failed parses raise
 * EConvertError with the input quoted. Values out of range raise EOverflow or EInvalidOp.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// Readable QString values in failure messages.
TEST(IntegerText, IntToStrAndIntToHex) {
  // The lowest int64 is written as a negative literal minus one, because 9223372036854775808 does
  // not fit a signed literal.
  EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
  // IntToHex pads with zeros up to the digits asked; 0 digits gives the plain hex text.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 0), "ABCDEF");
  // -1 prints as its two's complement in the 8 digits asked.
  EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
  // -5000000000 needs more than 32 bits, so its two's complement takes 16 digits although 1 was
  // asked.
  EXPECT_EQ(IntToHex(-5000000000LL, 1), "FFFFFFFED5FA0E00");
}

TEST(IntegerText, StrToIntAcceptsAndRejects) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // '$' and '0x' or '0X' start hex, a bare 'x' does not. Hex that fits 32 bits wraps to a signed
  // value, so $FFFFFFFF is -1, and a sign may come before '$'. Leading blanks are skipped but
  // trailing ones fail. Anything beyond the int range fails and does not wrap.
  const Case cases[] = {
      {"42", true, 42},
      {"  -17", true, -17},
      {"+8", true, 8},
      {"$FF", true, 255},
      {"0x1f", true, 31},
      {"0X1F", true, 31},
      {"x10", false, 0},
      {"X2", false, 0},
      {"-x2", false, 0},
      {"$FFFFFFFF", true, -1},
      {"-$1", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"$", false, 0},
      {"1e3", false, 0},
      {"\xd9\xa3", false, 0},  // Arabic-Indic 3
      {"99999999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // v starts at -99, so its value is only compared when the call reports success.
    int v = -99;
    EXPECT_EQ(TryStrToInt(text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    // StrToIntDef must agree with TryStrToInt: the parsed value on success, the default -7 on
    // every failure.
    EXPECT_EQ(StrToIntDef(text, -7), c.ok ? c.value : -7) << c.text;
  }
}

TEST(IntegerText, ErrorsQuoteTheOriginalText) {
  try {
    // StrToInt throws; FAIL catches a call that returns instead.
    StrToInt(QStringLiteral("12a"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"12a\" is an invalid integer");
  }
  // 9223372036854775808 is one past the int64 maximum and fails, while its negative is exactly the
  // minimum.
  EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), EConvertError);
  EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
  // Hex wraps in 64 bits as it does in 32: sixteen F's give -1.
  EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
  EXPECT_EQ(StrToInt64(QStringLiteral("5000000000")), 5000000000LL);
  EXPECT_EQ(StrToInt64Def(QStringLiteral("x"), 3), 3);
  // The same prefixes as the 32-bit scan: "$" and "0x", never a lone "x".
  EXPECT_EQ(StrToInt64(QStringLiteral("0x10")), 16);
  EXPECT_EQ(StrToInt64(QStringLiteral(" -$10")), -16);
  EXPECT_THROW(StrToInt64(QStringLiteral("x2")), EConvertError);
  EXPECT_THROW(StrToInt64(QStringLiteral("X2")), EConvertError);
}

TEST(FloatText, StrToFloatAcceptsAndRejects) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Blanks around the number are allowed here, unlike StrToInt. A point may lack digits on one
  // side but not both. Underflow such as 1e-400 reads as 0, while overflow such as 1e400 fails,
  // and NAN or INF text is refused.
  const Case cases[] = {
      {"1.5", true, 1.5},      {" -2.25 ", true, -2.25}, {"1e3", true, 1000},
      {"1.5E-2", true, 0.015}, {".5", true, 0.5},        {"5.", true, 5},
      {"+7", true, 7},         {"1e-400", true, 0},      {"0e999999999999", true, 0},
      {"1,5", false, 0},       {"", false, 0},           {".", false, 0},
      {"1e", false, 0},        {"1e+", false, 0},        {"1e400", false, 0},
      {"NAN", false, 0},       {"INF", false, 0},        {"1.2.3", false, 0},
      {"--1", false, 0},       {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // A very long digit string still parses exactly.
  EXPECT_EQ(StrToFloat(QStringLiteral("0.") + QString(5000, QLatin1Char('0')) + "1e5000"), 0.1);
  // Four hundred nines times 10^-400 lies just below 1 and must round to exactly 1.0, so every
  // digit counts in the rounding.
  EXPECT_EQ(StrToFloat(QString(400, QLatin1Char('9')) + "e-400"), 1.0);
  try {
    StrToFloat(QStringLiteral("abc"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"abc\" is an invalid float");
  }
  EXPECT_EQ(StrToFloatDef(QStringLiteral("?"), 2.5), 2.5);
}

TEST(FloatText, DecimalSeparatorComesFromTheSettings) {
  // A copy of the default settings, with only the separator changed. Once ',' is set, '.' is no
  // longer accepted.
  TFormatSettings s = FormatSettings();
  s.DecimalSeparator = QLatin1Char(',');
  EXPECT_EQ(StrToFloat(QStringLiteral("1,25"), s), 1.25);
  EXPECT_THROW(StrToFloat(QStringLiteral("1.25"), s), EConvertError);
  EXPECT_EQ(FloatToStr(1.25, s), "1,25");
  s.DecimalSeparator = QChar();  // a record that leaves it unset still writes a point
  EXPECT_EQ(FloatToStr(1.25, s), "1.25");
}

TEST(FloatText, ValReportsThePositionOfTheFault) {
  struct Case {
    const char* text;
    int code;
  };
  // The code is the 1-based position of the first bad character, or 0 on success. '12a4' fails at
  // 3, the empty string at 1, and '-' at 2, where a digit was due. A leading blank is skipped, but
  // a trailing one fails at its own position.
  const Case intCases[] = {{"123", 0}, {"12a4", 3}, {"", 1}, {"-", 2}, {" 7", 0}, {"7 ", 2}};
  for (const Case& c : intCases) {
    int v = 0, code = -1;
    Val(QString::fromUtf8(c.text), v, code);
    EXPECT_EQ(code, c.code) << c.text;
  }
  double d = 0;
  int code = -1;
  Val(QStringLiteral("3.5e1"), d, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(d, 35);
  // 'x' is the fourth character of '3.5x', so the code is 4.
  Val(QStringLiteral("3.5x"), d, code);
  EXPECT_EQ(code, 4);
}

// Ties round half away from zero, decided on the decimal digits, never on printf.
TEST(FloatText, FloatToStrAndRoundingTies) {
  struct Case {
    double value;
    const char* general;
    const char* fixed2;
  };
  // 1.005 and 2.675 are stored slightly below their decimal text, yet two fixed decimals round
  // them up as their text reads. The general form turns to exponent notation at 1E15 and for
  // magnitudes below 0.0001. A fixed result that rounds to zero loses its minus sign, and 1E300,
  // NAN and INF keep their general form.
  const Case cases[] = {
      {0.5, "0.5", "0.50"},
      {1.5, "1.5", "1.50"},
      {2.5, "2.5", "2.50"},
      {-2.5, "-2.5", "-2.50"},
      {0.125, "0.125", "0.13"},
      {1.005, "1.005", "1.01"},
      {-1.005, "-1.005", "-1.01"},
      {2.675, "2.675", "2.68"},
      {0.1 + 0.2, "0.3", "0.30"},
      {1e15, "1E15", "1000000000000000.00"},
      {999999999999999.0, "999999999999999", "999999999999999.00"},
      {1e-5, "1E-5", "0.00"},
      {0.0001, "0.0001", "0.00"},
      {-0.001, "-0.001", "0.00"},
      {123456789012345678.0, "1.23456789012346E17", "123456789012345680.00"},
      {1.0 / 3, "0.333333333333333", "0.33"},
      {2.0 / 3, "0.666666666666667", "0.67"},
      {0, "0", "0.00"},
      {-0.0, "0", "0.00"},
      {1e300, "1E300", "1E300"},
      {5e-324, "5E-324", "0.00"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStr(c.value), c.general) << c.general;
    EXPECT_EQ(FloatToStrF(c.value, ffFixed, 18, 2), c.fixed2) << c.general;
  }
}

// FloatToStr prints from its own digit buffer: it must agree with the general format of
// FloatToStrF, digit for digit, on carries, both notations and either decimal separator.
TEST(FloatText, FloatToStrAgreesWithTheGeneralFormat) {
  // Hand-picked values where 15-digit rounding carries into a new leading digit, or sits at the
  // border between plain and exponent notation.
  std::vector<double> values = {0.9999999999999999, 99999999999999.99, 999999999999999.9,
                                9.9999999999999995, 0.00099999999999999999, 0.001, 1e-4,
                                123.45, -50000, 1e14, 1e15 - 1, 0.1 + 0.7, 4.35, -0.015};
  // A fixed seed makes the 20000 rounds the same on every run, so a failure repeats.
  std::mt19937_64 random(62);
  for (int i = 0; i < 20000; ++i) {
    // Raw 64-bit patterns reach every exponent. Only finite values are kept.
    const quint64 bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    // A whole number between minus and plus one billion, divided by a power of ten from 10^0 to
    // 10^11.
    values.push_back(double(qint64(random() % 2000000000) - 1000000000) /
                     std::pow(10.0, int(random() % 12)));
    // A whole number below a million, scaled by a power of two from 2^-40 to 2^39.
    values.push_back(std::ldexp(double(random() % 1000000), int(random() % 80) - 40));
  }
  TFormatSettings comma = FormatSettings();
  comma.DecimalSeparator = QLatin1Char(',');
  // ASSERT stops at the first mismatch, so a fault gives one message and not thousands.
  for (const TFormatSettings& s : {FormatSettings(), comma})
    for (double v : values)
      ASSERT_EQ(FloatToStr(v, s), FloatToStrF(v, ffGeneral, 15, 0, s)) << v;
}

TEST(FloatText, FloatToStrFFormats) {
  struct Case {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* text;
  };
  // ffNumber groups thousands with a blank and rounds 999.5 up to "1 000". ffExponent pads the
  // exponent to the digits asked, "E+03" for 2, and writes "E-4" unpadded for 0. ffGeneral pads
  // the exponent in the same way: "1E020".
  const Case cases[] = {
      {1234.5678, ffFixed, 6, 4, "1234.5700"},  // precision caps significant digits first
      {1234567.891, ffNumber, 15, 2, "1 234 567.89"},
      {-1234567.891, ffNumber, 15, 0, "-1 234 568"},
      {999.5, ffNumber, 15, 0, "1 000"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {-0.00012345, ffExponent, 3, 0, "-1.23E-4"},
      {0, ffExponent, 4, 2, "0.000E+00"},
      {1e20, ffGeneral, 15, 3, "1E020"},
      {12.5, ffCurrency, 15, 2, "12.50"},
      {-12.5, ffCurrency, 15, 2, "-12.50"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.text) << c.text;
  TFormatSettings s = FormatSettings();
  // NegCurrFormat 8 puts the minus sign first and the symbol after the number with a blank:
  // -1234.5 becomes "-1 234.50 р.".
  s.CurrencyString = QStringLiteral("р.");
  s.NegCurrFormat = 8;
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, s), "-1 234.50 р.");
  // CurrencyFormat 0 puts the symbol before the number with no blank, and NegCurrFormat 0 wraps
  // negatives in parentheses.
  s.CurrencyFormat = 0;
  s.NegCurrFormat = 0;
  EXPECT_EQ(FloatToStrF(5, ffCurrency, 15, 0, s), "р.5");
  EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 0, s), "(р.5)");
}

TEST(CurrencyValues, FromDoubleRoundsTiesToEvenAndChecksRange) {
  // 1/32 and 3/32 are exact binary ties at the fourth decimal.
  EXPECT_EQ(Currency::FromDouble(0.03125).Raw, 312);
  EXPECT_EQ(Currency::FromDouble(0.09375).Raw, 938);
  EXPECT_EQ(Currency::FromDouble(-0.03125).Raw, -312);
  EXPECT_EQ(Currency::FromDouble(0.00005).Raw, 1);  // the double lies just above the tie
  // 2.5 is exact in binary: 25000 ten-thousandths.
  EXPECT_EQ(Currency::FromDouble(2.5).Raw, 25000);
  // 1e15 is past the largest Currency, about 9.22e14, so it overflows. NaN is an invalid
  // operation, not an overflow.
  EXPECT_THROW(Currency::FromDouble(1e15), EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), EInvalidOp);
  // -922337203685477.0 is inside the range and is scaled by 10000 exactly.
  EXPECT_EQ(Currency::FromDouble(-922337203685477.0).Raw, -9223372036854770000LL);
}

TEST(CurrencyValues, TextRoundTripIsExact) {
  // Trailing zeros are dropped. Even the lowest raw value, which has no positive counterpart,
  // prints in full.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(15000)), "1.5");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), "-0.0001");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(std::numeric_limits<qint64>::min())),
            "-922337203685477.5808");
  // Raw 12345678 is 1234.5678, which two digits round to "1 234.57".
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), ffNumber, 2), "1 234.57");
  struct Case {
    const char* text;
    bool ok;
    qint64 raw;
  };
  // Text past four decimals rounds half to even on the decimal text: 0.00005 gives 0, 0.00015
  // gives 2, and 0.000051, above the tie, gives 1. Exponents are accepted, and the range limits
  // hold to the last raw unit.
  const Case cases[] = {
      {"1.5", true, 15000},
      {"-0.0001", true, -1},
      {"0.00005", true, 0},
      {"0.00015", true, 2},
      {"0.000051", true, 1},
      {"1e2", true, 1000000},
      {"922337203685477.5807", true, std::numeric_limits<qint64>::max()},
      {"922337203685477.5808", false, 0},
      {"-922337203685477.5808", true, std::numeric_limits<qint64>::min()},
      {"1e30", false, 0},
      {"abc", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    Currency v;
    EXPECT_EQ(TryStrToCurr(QString::fromUtf8(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v.Raw, c.raw) << c.text;
    }
  }
  // The default separator is '.', so "1,5" fails.
  EXPECT_THROW(StrToCurr(QStringLiteral("1,5")), EConvertError);
}

TEST(BooleanText, BoolToStrAndStrToBool) {
  // Without its second argument, BoolToStr writes -1 for true. StrToBool reads any nonzero number,
  // 2.5 included, as true, and reads true and false text in any case.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  EXPECT_TRUE(StrToBool(QStringLiteral("true")));
  EXPECT_FALSE(StrToBool(QStringLiteral("FALSE")));
  EXPECT_TRUE(StrToBool(QStringLiteral("-1")));
  EXPECT_TRUE(StrToBool(QStringLiteral("2.5")));
  EXPECT_FALSE(StrToBool(QStringLiteral("0")));
  // StrToBoolDef returns the default for text that is neither a number nor true or false.
  EXPECT_TRUE(StrToBoolDef(QStringLiteral("yes"), true));
  try {
    StrToBool(QStringLiteral("yes"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"yes\" is not a valid boolean value");
  }
}

TEST(WholeParts, RoundHalvesToEvenTruncTowardZero) {
  struct Case {
    double value;
    qint64 round, trunc;
    double frac;
  };
  // Round sends exact halves to the even neighbour for both signs, while Trunc drops the fraction
  // toward zero and Frac keeps the sign. 0.49999999999999994 is the largest double below 0.5 and
  // rounds to 0; adding 0.5 and flooring would give 1.
  const Case cases[] = {
      {2.5, 2, 2, 0.5},
      {3.5, 4, 3, 0.5},
      {-2.5, -2, -2, -0.5},
      {-3.5, -4, -3, -0.5},
      {0.49999999999999994, 0, 0, 0.49999999999999994},
      {1e18, 1000000000000000000LL, 1000000000000000000LL, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.round) << c.value;
    EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
    EXPECT_EQ(Frac(c.value), c.frac) << c.value;
    // Int returns the truncated value as a double.
    EXPECT_EQ(Int(c.value), double(c.trunc)) << c.value;
  }
  // Values beyond int64, NaN and infinity raise EInvalidOp.
  for (double bad : {1e19, -1e30, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(Round(bad), EInvalidOp) << bad;
    EXPECT_THROW(Trunc(bad), EInvalidOp) << bad;
  }
}
