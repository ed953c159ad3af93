/*
 * Merges one mask column list into another. With copyWidths, shared positions take the source's
 * set, non-negative widths, and source columns past the end are appended with their width and set
 * flag.
 */
#include "reports/model/orvReps_Types.h"

#include <algorithm>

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
