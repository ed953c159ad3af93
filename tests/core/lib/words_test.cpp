// Amounts in words and the currency texts.
#include "core/routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvlib;

namespace {

// Singular, few and many forms of the unit, in that order. The cases below show which form each
// number takes: 1 and 21 take the first, 2 and 22 the second, and 0, 5, 11, 14 and 100 the third.
const TUnitForms kRoubles = {" рубль", " рубля", " рублей"};

// One table row holds the amount, the grammatical kind passed for the unit, and the expected text
// as UTF-8.
struct SumCase {
  double value;
  TGrammarKind kind;
  const char* expected;
};

}  // namespace

TEST(SumInWords, RoublesWithoutKopecks) {
  const SumCase cases[] = {
      {0, gkMale, "Рублей"},
      {1, gkMale, "Один рубль"},
      {2, gkMale, "Два рубля"},
      {5, gkMale, "Пять рублей"},
      {11, gkMale, "Одиннадцать рублей"},
      {14, gkMale, "Четырнадцать рублей"},
      {21, gkMale, "Двадцать один рубль"},
      {22, gkMale, "Двадцать два рубля"},
      {100, gkMale, "Сто рублей"},
      {112, gkMale, "Сто двенадцать рублей"},
      {999, gkMale, "Девятьсот девяносто девять рублей"},
      {1001, gkMale, "Одна тысяча один рубль"},
      {2000, gkMale, "Две тысячи рублей"},
      {5000, gkMale, "Пять тысяч рублей"},
      {12000, gkMale, "Двенадцать тысяч рублей"},
      {21000, gkMale, "Двадцать одна тысяча рублей"},
      // An empty middle group keeps its joining blank.
      {1000005, gkMale, "Один миллион  пять рублей"},
      {3000000, gkMale, "Три миллиона  рублей"},
      {2000000000, gkMale, "Два миллиарда   рублей"},
      {0.999, gkMale, "Один рубль"},
      {999999999999.99, gkMale,
       "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот "
       "девяносто девять тысяч девятьсот девяносто девять рублей"},
      // The unit's kind decides the last digit only.
      {1, gkFemale, "Одна рубль"},
      {2, gkFemale, "Две рубля"},
      {1, gkUnknown, "Одно рубль"},
      {2, gkUnknown, "Два рубля"},
  };
  // The prefix and suffix are empty and there are no kopecks, so each result is only the words and
  // the unit form. The value is streamed on failure so the broken row can be named.
  for (const SumCase& c : cases)
    EXPECT_EQ(SumInWords(c.value, "", "", kRoubles, false, c.kind), QString::fromUtf8(c.expected))
        << c.value;
}

// Negative amounts, amounts from 1e12 up (including 999999999999.995, just past the last row above
// that still has words), NaN and infinity all give an empty string, even with a prefix, a suffix
// and kopecks asked for.
TEST(SumInWords, NothingForAmountsWithoutWords) {
  const double values[] = {-0.01,
                           -5,
                           1e12,
                           999999999999.995,
                           5e15,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  for (double v : values) EXPECT_EQ(SumInWords(v, "x", "y", kRoubles, true, gkMale), "") << v;
}

TEST(SumInWords, PrefixSuffixAndKopecks) {
  // The prefix is joined with no blank. The suffix follows the unit after one blank, and the
  // kopeck digits follow the suffix with no blank.
  EXPECT_EQ(SumInWords(1234.56, "Итого:", "руб.", kRoubles, true, gkMale),
            "Итого:Одна тысяча двести тридцать четыре рубля руб.56");
  EXPECT_EQ(BuildCurrencyString(1234.56, true), "Руб. Одна тысяча двести тридцать четыре Коп. 56");
  EXPECT_EQ(BuildCurrencyString(0, true), "Руб.  Коп. 00");
  EXPECT_EQ(BuildCurrencyString(0, false), "Рублей");
  EXPECT_EQ(BuildCurrencyString(10.005, true), "Руб. Десять Коп. 01");
  // With the last argument false, two is written in the female form "Две". With it true, two is
  // written in the male form "Два".
  EXPECT_EQ(BuildSumString(2, "", "", " штука", " штуки", " штук", false, false), "Две штуки");
  EXPECT_EQ(BuildSumString(2, "", "", " рубль", " рубля", " рублей", false, true), "Два рубля");
}

TEST(SumInWords, Groups) {
  const TUnitForms thousands = {" тысяча", " тысячи", " тысяч"};
  // The digits go ones, tens, hundreds, so (4, 2, 3) reads 324. With all three zero, the last flag
  // decides whether the bare many-form of the unit is still written.
  EXPECT_EQ(GroupInWords(0, 0, 0, OnesWords(gkFemale), thousands, false), "");
  EXPECT_EQ(GroupInWords(0, 0, 0, OnesWords(gkFemale), thousands, true), "тысяч");
  EXPECT_EQ(GroupInWords(3, 1, 0, OnesWords(gkFemale), thousands, false), "тринадцать тысяч");
  EXPECT_EQ(GroupInWords(4, 2, 3, OnesWords(gkFemale), thousands, false),
            "триста двадцать четыре тысячи");
  EXPECT_EQ(TriadInWords(0, 4, 0, OnesWords(gkMale)), "сорок");
}

TEST(BuildCurrencyNumString, FixedWidths) {
  // The whole part is right-aligned in 12 characters. With kopecks it is followed by "-" and two
  // digits. Without kopecks the whole part is rounded and followed by "=".
  EXPECT_EQ(BuildCurrencyNumString(1234.7, true), "        1234-70");
  EXPECT_EQ(BuildCurrencyNumString(1234.7, false), "        1235=");
  EXPECT_EQ(BuildCurrencyNumString(2.5, false), "           3=");  // ties away from zero
  EXPECT_EQ(BuildCurrencyNumString(0, true), "           0-00");
  EXPECT_EQ(BuildCurrencyNumString(-12.345, true), "         -12-35");
  // Wider than the field: nothing is cut, the point still becomes the dash.
  EXPECT_EQ(BuildCurrencyNumString(1e13, true), "10000000000000-00");
}
