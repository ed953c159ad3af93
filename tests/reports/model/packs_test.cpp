// Packing values into one text: separators, ranges, first and last, repeats, sums, and the
// range rule for numbers and texts.
#include "reports/model/packed_fields.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using namespace orvReps_Packs;

Variant V(int i) { return Variant(i); }
Variant S(const char* s) { return Variant(QString::fromUtf8(s)); }

// The glued text of the values, closed as a row's cell is.
QString Glue(TPackField pack, const std::vector<Variant>& values) {
  ResetPackField(pack);
  Variant acc;
  for (const Variant& v : values) {
    PackAccumulate(pack, acc, v);
    PackPutValue(pack, v, [](const Variant& x) { return x.IsNull() ? QString() : x.ToString(); });
  }
  if (pack.RangeOn) CloseRange(pack);
  return pack.Target;
}

TPackField Comma() {
  TPackField p;
  p.Betweens.push_back({1, QStringLiteral(", ")});
  p.BuildsText = true;
  return p;
}

TEST(Packs, GluedTextsFollowTheirRules) {
  TPackField inverse = Comma();
  inverse.Inverse = true;
  TPackField range = Comma();
  range.Range = 1, range.RangeOn = true;
  TPackField dots = range;
  dots.RangeSep = QStringLiteral("..");
  TPackField fl = Comma();
  fl.FirstAndLast = fl.RangeOn = true;
  TPackField near = Comma();
  near.EqualHide = ehNear;
  TPackField all = Comma();
  all.EqualHide = ehAll;
  TPackField semi = Comma();
  semi.Betweens.push_back({3, QStringLiteral("; ")});
  TPackField empty = Comma();
  empty.EmptyHide = true;
  TPackField texts = range;
  const struct {
    const char* name;
    TPackField pack;
    std::vector<Variant> values;
    const char* glued;
  } cases[] = {
      {"in order", Comma(), {V(3), V(1), V(2)}, "3, 1, 2"},
      {"inverse", inverse, {V(3), V(1), V(2)}, "2, 1, 3"},
      {"ranges", range, {V(1), V(2), V(3), V(5), V(6), V(9)}, "1-3, 5-6, 9"},
      {"range separator", dots, {V(1), V(2), V(3), V(5), V(6), V(9)}, "1..3, 5..6, 9"},
      {"two values make a range", range, {V(1), V(2)}, "1-2"},
      {"first and last", fl, {V(4), V(7), V(2)}, "4-2"},
      {"first and last of one", fl, {V(4)}, "4"},
      {"equal neighbours hidden", near, {S("A"), S("A"), S("B"), S("A")}, "A, B, A"},
      {"all equal hidden", all, {S("A"), S("A"), S("B"), S("A")}, "A, B"},
      {"every third a semicolon", semi, {V(1), V(2), V(3), V(4), V(5), V(6)}, "1, 2, 3; 4, 5, 6"},
      {"empty texts skipped", empty, {S(""), S("a"), S(""), S("b")}, "a, b"},
      {"texts in range", texts, {S("A1"), S("A2"), S("A3")}, "A1-A3"},
      {"texts of other lengths", texts, {S("A1"), S("A10")}, "A1, A10"},
      {"texts too far apart", texts, {S("A1"), S("A3")}, "A1, A3"},
      {"number texts", texts, {S("10"), S("11"), S("13")}, "10-11, 13"},
  };
  for (const auto& c : cases) EXPECT_EQ(Glue(c.pack, c.values), QString::fromUtf8(c.glued)) << c.name;
}

TEST(Packs, RangeRuleTable) {
  const struct {
    Variant prev, next;
    double range;
    bool in;
  } cases[] = {
      {V(1), V(2), 1, true},       {V(1), V(3), 1, false},     {V(3), V(2), 1, false},
      {V(3), V(2), -1, true},      {V(2), V(3), -1, false},    {V(5), V(5), 0, true},
      {Variant::Null(), V(1), 1, true}, {S("A1"), S("A2"), 1, true},
      {S("A2"), S("A1"), 1, true},  // texts only bound the step from above
      {S("A1"), S("C1"), 1, false}, {S("AB"), S("ABC"), 5, false},
      {S("A9"), S("B0"), 1, true},  // an earlier position counts 1/256 of the next
      {S("1"), S("x"), 1, false},   {S("1.5"), S("2"), 1, false}, {S("1.5"), S("2.5"), 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InRange(c.prev, c.next, c.range), c.in)
        << c.prev.ToString().toStdString() << " -> " << c.next.ToString().toStdString() << " r "
        << c.range;
}

// Doubles are summed exactly: the order of a row's records does not change the sum. A value
// the caller set in between is where the sum goes on from.
TEST(Packs, SumsOfDoublesDoNotDependOnTheOrder) {
  const auto sum = [](std::initializer_list<double> values, double setAfterFirst = 0) {
    TPackField pack;
    pack.Form = ftSum;
    Variant acc;
    bool first = true;
    for (double v : values) {
      PackAccumulate(pack, acc, Variant(v));
      if (first && setAfterFirst != 0) acc = Variant(setAfterFirst);
      first = false;
    }
    return acc.ToDouble();
  };
  EXPECT_EQ(sum({1e16, 1, -1e16}), 1);
  EXPECT_EQ(sum({1e16, -1e16, 1}), 1);
  EXPECT_EQ(sum({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), 1);
  EXPECT_EQ(sum({1e16, 1, -1e16}, 5), 5 + 1 - 1e16);
}

TEST(Packs, SumsAndFirstValues) {
  TPackField sum;
  sum.Form = ftSum;
  Variant acc;
  for (const Variant& v : {V(1), Variant::Null(), V(2)}) {
    PackAccumulate(sum, acc, v);
    PackPutValue(sum, v, nullptr);
  }
  EXPECT_EQ(acc.ToInt(), 3);
  // The first null of an empty sum is taken as it is.
  Variant first;
  TPackField s2;
  s2.Form = ftSum;
  PackAccumulate(s2, first, Variant::Null());
  EXPECT_TRUE(first.IsNull());
  TPackField f;
  Variant kept;
  for (const Variant& v : {V(7), V(8)}) {
    PackAccumulate(f, kept, v);
    PackPutValue(f, v, nullptr);
  }
  EXPECT_EQ(kept.ToInt(), 7);
  // Without a joining option nothing is glued.
  TPackField plain;
  plain.RangeOn = true;
  EXPECT_EQ(Glue(plain, {V(1), V(2)}), QString());
}

}  // namespace
