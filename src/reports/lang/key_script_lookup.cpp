// Key lookup in the catalogue: top-level keys, sub-keys and aliases.
#include "reports/lang/key_script.h"

#include "reports/lang/routines.h"

namespace {

bool SameKeyword(int key, const QString& upperWord) {
  return QLatin1String(KeyDefs[key].Keyword) == upperWord;
}

}  // namespace

// A negative ArgCount marks an alias. A value of -k points at entry k, which is searched through
// its block. A value of -(10000 + k) points at entry k matched exactly: -10005 gives key 5 with
// exactOnly set. For an entry that is not an alias, the outputs are left untouched.
bool TRepsPars::ResolveKeyAlias(int& key, bool& exactOnly, int& level) {
  const int a = KeyDefs[key].ArgCount;
  if (a >= 0) return false;
  if (a <= -10000) {
    exactOnly = true;
    key = -(a + 10000);
  } else {
    exactOnly = false;
    key = -a;
  }
  level = KeyDefs[key].Level;
  return true;
}

// Entries deeper than level are skipped, and the first shallower one ends the block. So only the
// direct children of one parent are tried, in catalogue order.
int TRepsPars::FindSubKey(const QString& upperWord, int level, int first, bool exactOnly) {
  if (first < 0 || first >= KeyCount) return -1;
  if (exactOnly) return SameKeyword(first, upperWord) ? first : -1;
  for (int k = first; k < KeyCount; ++k) {
    const int l = KeyDefs[k].Level;
    if (l < level) return -1;
    if (l > level) continue;
    int target = k, targetLevel = l;
    bool exact = false;
    if (ResolveKeyAlias(target, exact, targetLevel)) {
      // The catalogue's aliases only ever point backwards or into another block, never at
      // themselves, so the recursion ends.
      if (target == k) continue;
      int r = FindSubKey(upperWord, targetLevel, target, exact);
      if (r >= 0) return r;
    } else if (SameKeyword(k, upperWord)) {
      return k;
    }
  }
  return -1;
}

// A top-level word needs a leading minus: "-paramfile" is upper-cased, and "PARAMFILE" is compared
// with the level-0 entries only.
int TRepsPars::FindKey(const QString& word, int parent) {
  const QString w = orvReps_Lib::UpperCase(word);
  if (parent < 0) {
    if (!w.startsWith(QLatin1Char('-'))) return -1;
    const QString rest = w.mid(1);
    for (int k = 0; k < KeyCount; ++k)
      if (KeyDefs[k].Level == 0 && SameKeyword(k, rest)) return k;
    return -1;
  }
  int key = parent, level = 0;
  bool exact = false;
  // For an alias parent, key becomes its target, so the children are searched in the target's
  // block. The exactness the alias carries is not used here.
  ResolveKeyAlias(key, exact, level);
  return FindSubKey(w, KeyDefs[key].Level + 1, key + 1, false);
}
