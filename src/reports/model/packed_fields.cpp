/*
 * Feeds values into packed fields. PackAccumulate builds the first value or a sum in acc, and
 * PackPutValue glues element texts into Target with separators, repeats skipped and runs of
 * neighbouring values folded to "first-last" by InRange and CloseRange. ResetPackField starts a
 * new row or group, and CloseRange must run before Target is read so an open range is finished.
 */
#include "reports/model/packed_fields.h"

#include <algorithm>

namespace orvReps_Packs {

namespace {

// A null or empty variant counts as no value.
bool Missing(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// The sign of r gives the direction: r=2 admits differences 0..2, and r=-2 admits -2..0.
bool NumericInRange(double d, double r) { return r > 0 ? d >= 0 && d <= r : d >= r && d <= 0; }

bool TextNumber(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok;
}

// The separator before the element that follows Count values: the last rule that divides.
QString Separator(const TPackField& pack) {
  // Every rule whose Every divides Count overwrites sep. With rules {1: ", "} and {3: "; "}, Count
  // 3 gives "; " and Count 4 gives ", ".
  QString sep;
  for (const TPackBetween& b : pack.Betweens)
    if (b.Every > 0 && pack.Count % b.Every == 0) sep = b.Text;
  return sep;
}

void Append(TPackField& pack, const Variant& v, const TElementText& text) {
  const QString element = text ? text(v) : v.ToString();
  pack.CurText = element;
  pack.Last = v;
  if (pack.EqualHide == ehAll) pack.SeenValues.push_back(v);
  // Once a FIRSTANDLAST range holds two values, only CurText and Last change; CloseRange adds the
  // last text.
  if (pack.FirstAndLast && pack.RangeLen >= 2) return;
  // With EMPTYHIDE an empty element is left out and the first non-empty one starts Target without
  // a separator. Without it, the first value fed starts Target.
  if (pack.EmptyHide) {
    if (element.isEmpty()) return;
    if (pack.Target.isEmpty()) {
      pack.Target = element;
      return;
    }
  } else if (pack.Count == 0) {
    pack.Target = element;
    return;
  }
  const QString sep = Separator(pack);
  // Inverse prepends, so the newest element comes first.
  pack.Target = pack.Inverse ? element + sep + pack.Target : pack.Target + sep + element;
}

bool Repeated(const TPackField& pack, const Variant& v) {
  if (pack.EqualHide == ehNear) return SameValue(v, pack.Last);
  if (pack.EqualHide == ehAll)
    return std::any_of(pack.SeenValues.begin(), pack.SeenValues.end(),
                       [&v](const Variant& seen) { return SameValue(seen, v); });
  return false;
}

}  // namespace

// Comparison exceptions are swallowed, so mixed types that cannot compare count as different.
bool SameValue(const Variant& a, const Variant& b) {
  try {
    return a == b;
  } catch (...) {
    return false;
  }
}

// Everything goes back to defaults except the field list and the key position.
void InitPackField(TPackField& pack) {
  const QString fields = pack.Fields;
  const qint32 item = pack.ItemIndex;
  pack = TPackField{};
  pack.Fields = fields;
  pack.ItemIndex = item;
}

// Only the running state is cleared; the definition (form, rules, separators) stays.
void ResetPackField(TPackField& pack) {
  pack.Target.clear();
  pack.CurText.clear();
  pack.Last = Variant::Null();
  pack.Count = 0;
  pack.RangeFirst = Variant::Null();
  pack.RangeLen = 0;
  pack.SeenValues.clear();
  pack.Acc = Variant();
  pack.Sum = TExactSum();
}

void PackAccumulate(TPackField& pack, Variant& acc, const Variant& value) {
  // ftFirst keeps just the value that arrives while Count is still 0.
  if (pack.Form == ftFirst) {
    if (pack.Count == 0) acc = value;
    return;
  }
  // The first present value is taken as is, and a double also starts a fresh exact sum.
  if (Missing(acc)) {
    acc = value;
    pack.Sum = TExactSum();
    if (value.VType() == varDouble) pack.Sum.Add(pack.SumGiven = value.ToDouble());
  } else if (acc.VType() == varDouble && value.VType() == varDouble) {
    // Doubles add up exactly and are rounded once: the sum does not depend on the order of
    // the records, which a query ordered by the row's key leaves open. A value set from
    // elsewhere since starts the sum afresh.
    if (acc.ToDouble() != pack.SumGiven) pack.Sum = TExactSum(acc.ToDouble());
    pack.Sum.Add(value.ToDouble());
    acc = Variant(pack.SumGiven = pack.Sum.Value());
  } else if (!Missing(value)) {
    try {
      // Other types use Variant addition; missing values are ignored.
      acc = acc + value;
    } catch (...) {
      // A value that cannot be added (a text among numbers) leaves the sum as it was.
    }
  }
}

bool InRange(const Variant& p, const Variant& v, double r) {
  // Texts compare by text: equal lengths are required, and numeric texts compare by their numeric
  // difference.
  if (p.IsString() || (Missing(p) && v.IsString())) {
    const QString a = Missing(p) ? QString() : p.ToString();
    const QString b = v.IsString() ? v.ToString() : Missing(v) ? QString() : v.ToString();
    if (a.size() != b.size()) return false;
    double x = 0, y = 0;
    if (TextNumber(a, x)) return TextNumber(b, y) && NumericInRange(y - x, r);
    qint32 d = 0;
    // Otherwise a running difference, carried down by eight bits at each character, must stay
    // within r. "A1" to "A3" gives 2, so r=2 accepts it and r=1 does not.
    for (qsizetype i = 0; i < a.size(); ++i) {
      d = static_cast<qint32>((static_cast<quint32>(d) >> 8) + quint32(b.at(i).unicode()) -
                              quint32(a.at(i).unicode()));
      if (r > 0 ? d > r : d < r) return false;
    }
    return true;
  }
  // Equal values are always in range. Otherwise the numeric difference v-p is tested, with missing
  // values as 0, and a failed conversion means not in range.
  if (SameValue(p, v)) return true;
  try {
    const double d = (Missing(v) ? 0.0 : v.ToDouble()) - (Missing(p) ? 0.0 : p.ToDouble());
    return NumericInRange(d, r);
  } catch (...) {
    return false;
  }
}

void CloseRange(TPackField& pack) {
  // A lone value is already in Target, so only runs of two or more get the separator and last
  // text.
  if (pack.RangeLen >= 2)
    pack.Target = pack.Inverse ? pack.CurText + pack.RangeSep + pack.Target
                               : pack.Target + pack.RangeSep + pack.CurText;
  pack.RangeLen = 0;
}

void PackPutValue(TPackField& pack, const Variant& v, const TElementText& text) {
  // Packs that build no text still count values and remember the last one.
  if (!pack.BuildsText) {
  } else if (pack.FirstAndLast) {
    // FIRSTANDLAST treats every value as one range: Target holds the first text, and CloseRange
    // adds the last.
    if (pack.Count == 0) {
      pack.RangeFirst = v;
      pack.RangeLen = 1;
    } else {
      ++pack.RangeLen;
    }
    Append(pack, v, text);
  } else if (pack.Count == 0) {
    if (pack.RangeOn) {
      pack.RangeFirst = v;
      pack.RangeLen = 1;
    }
    Append(pack, v, text);
  } else if (Repeated(pack, v)) {
  } else if (!pack.RangeOn) {
    Append(pack, v, text);
  } else if (InRange(pack.Last, v, pack.Range)) {
    pack.CurText = text ? text(v) : v.ToString();
    ++pack.RangeLen;
  } else {
    CloseRange(pack);
    pack.RangeFirst = v;
    pack.RangeLen = 1;
    Append(pack, v, text);
  }
  pack.Last = v;
  ++pack.Count;
}

}  // namespace orvReps_Packs
