/*
 * Implements cross-tab cases. A THor is one case: conditions over the cross fields' values and its
 * own body columns. THors keeps the cases in display order, chooses the case a record's values
 * belong to, finds where a new automatic case goes, sizes the case grid and, in NewCase, clones a
 * template case's columns into TCols. CmpBefore is shared state: Holds and Matches set it when
 * values fall before a case, and FindCase and Search read it after each failed match to choose or
 * stop at a position, so each search resets it first.
 */
#include "reports/model/cross_tabs.h"

#include "reports/model/columns.h"

#include <algorithm>

bool TCrossCaseCond::Holds(const Variant& v, bool* cmpBefore) const {
  switch (Sign) {
    case hsAutoEqual: {
      const bool eq = v == Value1;
      // Only a failed match sets cmpBefore, telling whether the value sorts before the case's
      // value.
      if (!eq && cmpBefore) *cmpBefore = v < Value1;
      return eq;
    }
    case hsEqual:
      return std::any_of(Values.begin(), Values.end(), [&](const Variant& x) { return v == x; });
    case hsNoEqual:
      return std::none_of(Values.begin(), Values.end(), [&](const Variant& x) { return v == x; });
    case hsMore1: return v >= Value1;
    case hsMore0: return v > Value1;
    case hsLess1: return v <= Value1;
    case hsLess0: return v < Value1;
    // In the interval signs the first digit is the end at Value1 and the second the end at Value2;
    // 1 includes that end and 0 excludes it.
    case hsInt11: return Value1 <= v && v <= Value2;
    case hsInt00: return Value1 < v && v < Value2;
    case hsInt10: return Value1 <= v && v < Value2;
    case hsInt01: return Value1 < v && v <= Value2;
    // Inverted intervals hold outside the range, with the ends chosen by the same digits.
    case hsInvInt11: return v <= Value1 || Value2 <= v;
    case hsInvInt00: return v < Value1 || Value2 < v;
    case hsInvInt10: return v <= Value1 || Value2 < v;
    case hsInvInt01: return v < Value1 || Value2 <= v;
    default: return false;
  }
}

void THor::Assign(const THor& source) {
  Conds = source.Conds;
  Active = source.Active;
  Declared = source.Declared;
  Marked = source.Marked;
}

void THor::RestoreColsVisible(bool restore) {
  for (TCol* c : Cols) {
    // Without restore every column is hidden and Hidden is left alone; with restore both saved
    // flags return.
    c->Visible = restore && c->SavedVisible;
    c->Hidden = restore ? c->SavedHidden : c->Hidden;
  }
}

// A case counts as shown once its first column is filled.
bool THor::Shown() const { return !Cols.empty() && Cols.front()->CaseFilled; }

THors::THors() = default;
THors::~THors() = default;

int THors::IndexOf(const THor* c) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].get() == c) return i;
  return -1;
}

THor& THors::Add() { return Insert(Count()); }

THor& THors::Insert(int index) {
  index = std::clamp(index, 0, Count());
  THor& c = **items_.insert(items_.begin() + index, std::make_unique<THor>());
  c.Owner = this;
  return c;
}

void THors::FinishKeys() {
  // When every case definition is ELSE AUTO, including when there are none, the cross becomes
  // automatic and the definitions are dropped.
  if (!AutoCross && std::all_of(CaseDefs.begin(), CaseDefs.end(), [](const auto& d) {
        return !d.Conds.empty() && d.Conds.front().Sign == hsElseAuto;
      })) {
    AutoCross = true;
    CaseDefs.clear();
  }
  SingleRow = MinRows < 2 && MaxRows < 2 && MinCols < 1 && MaxCols < 1;
  // With no row or column limit at all, there is no grid to fill.
  if (MinRows < 1 && MaxRows < 1 && MinCols < 1 && MaxCols < 1) FillEmpty = false;
  HasCasesAndElseAuto =
      CaseDefs.size() > 1 && std::any_of(CaseDefs.begin(), CaseDefs.end(), [](const auto& d) {
        return !d.Conds.empty() && d.Conds.front().Sign == hsElseAuto;
      });
}

bool THors::Matches(const THor& c, const std::vector<Variant>& values) {
  if (!c.Active) return false;
  // Only the first fields are compared, up to the shortest of the values, the conditions and
  // MatchCount; a negative MatchCount counts as 0.
  const size_t n = std::min({values.size(), c.Conds.size(), size_t(std::max(MatchCount, 0))});
  for (size_t i = 0; i < n; ++i) {
    const TCrossCaseCond& cond = c.Conds[i];
    // ELSE matches only when no other non-ELSE case matches. Its verdict ends the check, and the
    // recursive calls may change CmpBefore.
    if (cond.Sign == hsElse) {
      for (int k = 0; k < Count(); ++k) {
        const THor& other = GetItem(k);
        const bool otherElse = !other.Conds.empty() && other.Conds.front().Sign == hsElse;
        if (&other != &c && !otherElse && Matches(other, values)) return false;
      }
      return true;
    }
    if (cond.Holds(values[i], &CmpBefore)) continue;
    // For an undeclared case with ORDER BY, CmpBefore is recomputed from the first ordering field
    // whose auto-equal value differs.
    if (HasOrderBy() && !c.Declared) {
      CmpBefore = false;
      for (const qint32 k : OrderByIdx) {
        if (k < 0 || size_t(k) >= values.size() || size_t(k) >= c.Conds.size()) continue;
        const TCrossCaseCond& oc = c.Conds[size_t(k)];
        if (oc.Sign != hsAutoEqual || values[size_t(k)] == oc.Value1) continue;
        CmpBefore = values[size_t(k)] < oc.Value1;
        break;
      }
    }
    return false;
  }
  return true;
}

THor* THors::FindCase(const std::vector<Variant>& values) {
  CmpBefore = false;
  for (int i = 0; i < Count(); ++i) {
    THor& c = GetItem(i);
    if (Matches(c, values)) return &c;
    // In an automatic cross, values that sort before this case cannot match a later one, so the
    // search stops.
    if (AutoCross && CmpBefore) return nullptr;
  }
  return nullptr;
}

THors::TSearch THors::Search(const std::vector<Variant>& values) {
  TSearch r;
  CmpBefore = false;
  if (Ordered) {
    int lo = 0, hi = Count() - 1, probed = -1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      probed = mid;
      if (Matches(GetItem(mid), values)) {
        r.Found = &GetItem(mid);
        r.Taken.push_back(r.Found);
        return r;
      }
      // CmpBefore == Ascending means the values belong before mid in list order, for either
      // direction.
      if (CmpBefore == Ascending)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    // Example: with 3 ascending cases and values after all of them, the search probes 1 then 2,
    // CmpBefore is false, and NewAt becomes 3.
    r.NewAt = probed < 0 ? 0 : (Ascending != CmpBefore ? probed + 1 : probed);
    return r;
  }
  int later = -1, earlier = -1;
  for (int i = 0; i < Count(); ++i) {
    THor& c = GetItem(i);
    if (Matches(c, values)) {
      r.Found = &c;
      r.Taken.push_back(&c);
      // Without FirstMatchOnly every matching case is collected in Taken, and Found ends as the
      // last one.
      if (FirstMatchOnly) return r;
      continue;
    }
    // In the cross-tab's own order: descending cases see the comparison turned round.
    const bool before = CmpBefore == Ascending;
    // With ELSE and declared cases, only automatic cases place a new one: later is the first case
    // the values precede, and earlier is the last case they follow.
    if (HasElseWithCases) {
      if (c.Declared) continue;
      if (before && later < 0) later = i;
      if (!before) earlier = i;
    } else if (AutoCross && before && !r.Found) {
      // A plain automatic cross inserts before the first case the values precede.
      r.NewAt = i;
      return r;
    }
  }
  if (r.Found) return r;
  if (HasElseWithCases) {
    if (later >= 0)
      r.NewAt = later;
    else if (earlier >= 0)
      r.NewAt = earlier + 1;
    else
      r.NewAt = ElsePos >= 0 && ElsePos < Count() ? ElsePos : Count();
  } else if (AutoCross) {
    r.NewAt = Count();
  }
  return r;
}

void THors::GetGridSize(int n, int& cols, int& rows) const {
  const auto clamp = [](int v, int lo, int hi) {
    if (lo > 0 && v < lo) v = lo;
    if (hi > 0 && v > hi) v = hi;
    return v;
  };
  // Limits of 0 or less mean no limit; up rounds the division up.
  const auto up = [](int a, int b) { return b > 0 ? (a + b - 1) / b : a; };
  n = std::max(n, 0);
  if (MinCols > 0 && MinCols == MaxCols) {
    cols = MinCols;
    // Fixed columns: MinCols=MaxCols=3 with 7 cases gives 3 columns and 3 rows before the row
    // limits apply.
    rows = clamp(up(n, cols), MinRows, MaxRows);
  } else if (MinRows > 0 && MinRows == MaxRows) {
    rows = MinRows;
    cols = clamp(up(n, rows), MinCols, MaxCols);
  } else {
    // Rows grow until the grid holds n. Example: n=10 with MaxCols 4 tries 1×4, 2×4, 3×3 and 4×2,
    // then stops at 5 rows × 2 columns. Past MaxRows, both sides clamp n itself.
    rows = MinRows > 0 ? MinRows : 1;
    for (;;) {
      if (MaxRows > 0 && rows > MaxRows) {
        rows = clamp(n, MinRows, MaxRows);
        cols = clamp(n, MinCols, MaxCols);
        break;
      }
      cols = clamp(std::max(n / rows, 1), MinCols, MaxCols);
      if (qint64(cols) * rows >= n) break;
      ++rows;
    }
  }
  // The grid is never smaller than 1×1.
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
}

THor& THors::NewCase(TCols& cols, TCalcCols& calcCols, THor& tmpl, bool after,
                     const std::vector<Variant>& values, bool forFill, bool declared) {
  const int at = IndexOf(&tmpl) + (after ? 1 : 0);
  const std::vector<TCol*> sources = tmpl.Cols;
  THor& c = Insert(at);
  if (forFill) {
    c.Marked = tmpl.Marked;
    // A fill case keeps only Marked and, being inactive, never matches values.
    c.Active = false;
  } else {
    c.Assign(tmpl);
    if (!declared) {
      c.Conds.clear();
      // An undeclared case gets one auto-equal condition per value.
      for (const Variant& v : values) c.Conds.push_back({hsAutoEqual, v, {}, {}});
    }
  }
  c.Declared = declared;
  if (sources.empty()) return c;
  // Where the first new column goes; with a block the others follow it in body order.
  int first = cols.Count(), last = -1;
  // The span of the template's columns in TCols gives the block's bounds.
  for (const TCol* s : sources) {
    first = std::min(first, cols.IndexOf(s));
    last = std::max(last, cols.IndexOf(s));
  }
  int blockPos = after ? last + 1 : first;
  for (TCol* s : sources) {
    int pos;
    // Block placement keeps the new columns together beside the template's block; otherwise each
    // goes next to its own source.
    if (BlockPlacement)
      pos = blockPos++;
    else
      pos = cols.IndexOf(s) + (after ? 1 : 0);
    TCol& n = cols.Insert(pos);
    n.Assign(*s);
    n.Hor = &c;
    // New columns start empty, hidden and unfilled until the case takes a record.
    n.Value = n.PrevValue = n.SavedValue = n.CaseValue = Variant::Null();
    n.HasValue = n.CaseRead = false;
    n.RecCount = 0;
    n.PackText.clear();
    n.Visible = false;
    n.CaseFilled = false;
    for (TTtlSum& t : n.Totals) t = TTtlSum{};
    if (forFill) {
      // Fill columns become constant null columns with no source field or formula.
      n.CalcKind = 6;
      n.ConstValue = Variant::Null();
      n.Formula.reset();
      n.DataField = nullptr;
    } else if (n.CalcKind == 7) {
      c.CalcCols.push_back(&n);
    } else if (n.CalcKind > 0 && n.CalcKind != 5) {
      calcCols.InsertByOrder(&n);
    }
    c.Cols.push_back(&n);
  }
  return c;
}

namespace orvReps_Cross {

// A piece that starts with a sign and ':' returns the sign's table position plus one and sets len
// to the characters taken. Example: "<=:5" matches the fifth entry, returning 5 with len 3. With
// no sign, len is 0 and the result is auto-equal.
THorSigns SignOfPiece(const QString& piece, int& len) {
  static const char* const kSigns[] = {"=",  "<>", ">=", ">",  "<=", "<",  "[]",
                                       "()", "[)", "(]", "][", ")(", "](", ")["};
  for (int i = 0; i < int(std::size(kSigns)); ++i) {
    const QString sign = QString::fromLatin1(kSigns[i]) + QLatin1Char(':');
    if (piece.startsWith(sign)) {
      len = int(sign.size());
      return static_cast<THorSigns>(i + 1);
    }
  }
  len = 0;
  return hsAutoEqual;
}

}  // namespace orvReps_Cross
