/*
 * Keeps the mask columns and value ranges of a horizontal page. One column list can be merged into
 * another, and a value can be set over a column range while the ranges keep their order without
 * overlaps.
 */
#include "reports/model/layout_types.h"

#include <algorithm>

// With copyWidths, shared positions take only source widths that are set and non-negative. Source
// columns past this list's end are appended with their width and set flag, while Visible and Level
// keep their defaults.
void TMaskSubCols::MergeFrom(const TMaskSubCols& source, bool copyWidths) {
  if (copyWidths) {
    for (int i = 0; i < std::min(Count(), source.Count()); ++i) {
      const TMaskSubCol& s = source.GetItem(i);
      if (s.WidthSet && s.Width >= 0) {
        items_[i].Width = s.Width;
        items_[i].WidthSet = true;
      }
    }
  }
  for (int i = Count(); i < source.Count(); ++i) {
    TMaskSubCol& c = Add();
    c.Width = source.GetItem(i).Width;
    c.WidthSet = source.GetItem(i).WidthSet;
  }
}

// The index is clamped to 0..Count, so an out-of-range index inserts at the nearest end.
void TValOnDiaps::Insert(int index, qint32 from, qint32 to, qint32 value) {
  items_.insert(items_.begin() + qBound(0, index, Count()), TValOnDiap{from, to, value});
}

void TValOnDiaps::InsertRange(qint32 from, qint32 to, qint32 value) {
  // i becomes the first range whose From is not below from; if there is none, the new range goes
  // after every range.
  int i = 0;
  while (i < Count() && items_[i].From < from) ++i;
  if (i < Count()) {
    items_.insert(items_.begin() + i, TValOnDiap{from, to, value});
    // The range before trims its end to from-1, and later ranges wholly inside from..to are
    // dropped. The first range that reaches past `to` now starts at to+1.
    if (i > 0 && items_[i - 1].To >= from) items_[i - 1].To = from - 1;
    for (int j = i + 1; j < Count();) {
      TValOnDiap& r = items_[j];
      if (r.From > to) break;
      if (r.To <= to) {
        items_.erase(items_.begin() + j);
        continue;
      }
      r.From = to + 1;
      break;
    }
    return;
  }
  // The last range covers from, so it is split. For example, with [1..10]=5, InsertRange(4,6,7)
  // gives [1..3]=5, [4..6]=7 and [7..10]=5.
  if (!items_.empty() && items_.back().To >= from) {
    TValOnDiap& last = items_.back();
    const TValOnDiap old = last;
    last.To = from - 1;
    items_.push_back({from, to, value});
    if (old.To > to) items_.push_back({to + 1, old.To, old.Value});
    return;
  }
  items_.push_back({from, to, value});
}

// Linear scan. The first range holding x gives its value, and def is returned when no range holds
// x.
qint32 TValOnDiaps::ValueAt(qint32 x, qint32 def) const {
  for (const TValOnDiap& d : items_)
    if (d.From <= x && x <= d.To) return d.Value;
  return def;
}
