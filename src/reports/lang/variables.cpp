/*
 * Stores the run's named text variables in TDefs order (longest name first, then by name ignoring
 * case) and substitutes them into text. SetDef walks the list to the first entry that must follow
 * the new name, so the order holds without re-sorting. FindDef scans linearly but stops once names
 * get shorter. ExpandDefs walks the text right to left: it finds [%NAME] by bisection and plain
 * %NAME by trying names longest first. Entries are held by unique_ptr, so returned pointers stay
 * valid when the vector grows.
 */
#include "reports/lang/variables.h"

#include "reports/lang/routines.h"

using orvReps_Lib::CompareText;

TDef* TDefs::SetDef(const QString& name, const QString& value, qint32 kind, bool overwrite) {
  const int len = name.size();
  size_t i = 0;
  for (; i < items_.size(); ++i) {
    TDef& d = *items_[i];
    const int ld = d.Name.size();
    // A shorter entry means every entry of this length is passed. Example: adding "AB" to
    // "ABC","XY","A" stops at "XY" because "AB" sorts before it, giving index 1.
    if (len > ld) break;
    if (len == ld) {
      int c = CompareText(name, d.Name);
      if (c == 0) {
        // An existing name keeps its kind; its value changes only when overwrite is set.
        if (overwrite) d.Value = value;
        return &d;
      }
      if (c < 0) break;
    }
  }
  auto def = std::make_unique<TDef>(TDef{name, value, kind});
  TDef* p = def.get();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(def));
  return p;
}

TDef* TDefs::FindDef(const QString& name) const {
  for (const auto& d : items_) {
    // Names only get shorter from here, so no later entry can match.
    if (d->Name.size() < name.size()) return nullptr;
    if (d->Name.size() == name.size() && orvReps_Lib::SameText(d->Name, name)) return d.get();
  }
  return nullptr;
}

void TDefs::GetDefValue(QString& value, const QString& name) const {
  const TDef* d = FindDef(name);
  value = d ? d->Value : QString();
}

QString TDefs::DefValue(const QString& name) const {
  QString v;
  GetDefValue(v, name);
  return v;
}

void TDefs::ExpandDefs(QString& s) const {
  // Right to left, so an inserted value is never scanned again. An empty name never
  // matches: it would claim every "%" of the text.
  for (int n = s.size() - 1; n >= 1; --n) {  // 1-based position
    if (s[n - 1] != QLatin1Char('%')) continue;
    if (n > 1 && s[n - 2] == QLatin1Char('[')) {
      // The closing bracket is sought at most 100 characters past the '%', which limits bracketed
      // names to 99 characters.
      const int last = qMin(n + 100, static_cast<int>(s.size()));
      int close = 0;
      for (int k = n + 1; k <= last; ++k)
        if (s[k - 1] == QLatin1Char(']')) {
          close = k;
          break;
        }
      const int len = close - n - 1;
      if (close == 0 || len == 0) continue;
      const QString name = s.mid(n, len);
      int lo = 0, hi = Count() - 1;
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const TDef& d = *items_[mid];
        const int ld = d.Name.size();
        if (len == ld) {
          int c = CompareText(d.Name, name);
          if (c == 0) {
            // Replaces "[%", the name and "]". Example: in "x[%AB]" the '%' is at n=3, close=6,
            // len=2, so replace(1, 5, value) swaps characters 1 to 5.
            s.replace(n - 2, ld + 3, d.Value);
            // With the loop's own decrement, scanning resumes before the '[', so the inserted
            // value is not scanned.
            --n;  // go on at n - 2
            break;
          }
          if (c < 0)
            lo = mid + 1;
          else
            hi = mid - 1;
        } else if (len < ld) {
          // A longer entry sorts before the name, so the search moves right.
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      // Text with '[' before the '%' is never tried as plain %NAME, even when no bracketed name
      // matched.
      continue;
    }
    for (const auto& d : items_) {
      // Longest names come first, so with A and AB defined, "%ABC" takes AB; the '%' and the name
      // are replaced.
      if (!d->Name.isEmpty() && orvReps_Lib::TextAt(d->Name, s, n + 1)) {
        s.replace(n - 1, d->Name.size() + 1, d->Value);
        break;
      }
    }
  }
}
