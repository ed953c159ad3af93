/*
 * Maps catalogue paths to row numbers and decodes coded key arguments against each argument's code
 * table. Every argument lookup goes through Table, which asserts that the key, the argument and
 * its table exist, and then matches words with SameText in table order. A word that matches
 * nothing falls back to the table's Default, which different lookups read as a position, an item
 * index or a value.
 */
#include "reports/lang/key_catalog.h"

#include "reports/lang/routines.h"

#include <QtCore/QHash>

namespace orvReps_KeyDefs {

extern const TArgCodeTable ArgCodesBool;

namespace {

const TArgCodeTable& Table(int key, int arg) {
  Q_ASSERT(key >= 0 && key < KeyCount && arg >= 0 && arg < KeyDefs[key].ArgDefCount);
  const TArgCodeTable* t = KeyDefs[key].Args[arg].Codes;
  Q_ASSERT(t);
  return *t;
}

bool Same(const TArgCodeItem& item, const QString& word) {
  return orvReps_Lib::SameText(QLatin1String(item.Code), word);
}

int Find(const TArgCodeTable& t, const QString& word) {
  for (int i = 0; i < t.Count; ++i)
    if (Same(t.Items[i], word)) return i;
  return -1;
}

}  // namespace

int KeyByPath(const QString& path) {
  // Built from KeyPaths on the first call. If two rows had the same path, the later one would
  // replace the earlier in the hash.
  static const QHash<QString, int> byPath = [] {
    QHash<QString, int> h;
    for (int k = 0; k < KeyCount; ++k) h.insert(QLatin1String(KeyPaths[k]), k);
    return h;
  }();
  return byPath.value(path, -1);
}

qint16 ArgCodeIndex(int key, int arg, const QString& word) {
  const TArgCodeTable& t = Table(key, arg);
  int i = Find(t, word);
  return static_cast<qint16>(i >= 0 ? i : t.Default);
}

bool ArgCodeValue(int key, int arg, const QString& word) {
  const TArgCodeTable& t = Table(key, arg);
  int i = Find(t, word);
  // Default is used here as an index into Items, so a word not in the table yields the default
  // item's Value.
  return t.Items[i >= 0 ? i : t.Default].Value != 0;
}

qint32 ArgCodeOrInt(int key, int arg, const QString& word) {
  const TArgCodeTable& t = Table(key, arg);
  int i = Find(t, word);
  if (i >= 0) return t.Items[i].Value;
  bool ok = false;
  int v = word.toInt(&ok, 10);
  // Unlike ArgCodeValue, Default is returned itself: "12" gives 12, while "x" gives Default.
  return ok ? v : t.Default;
}

bool ArgBool(const QString& word, bool def) {
  int i = Find(ArgCodesBool, word);
  return i >= 0 ? ArgCodesBool.Items[i].Value != 0 : def;
}

qint16 ArgCodeOrPrefix(int key, int arg, const QString& word, QString& rest) {
  const TArgCodeTable& t = Table(key, arg);
  // The first match in table order wins, so a prefix code listed before a longer code shadows it.
  for (int i = 0; i < t.Count; ++i) {
    const TArgCodeItem& it = t.Items[i];
    const QString code = QLatin1String(it.Code);
    if (it.IsPrefix ? orvReps_Lib::StartsText(code, word) : orvReps_Lib::SameText(code, word)) {
      // For a prefix code "W" and the word "W20", rest becomes "20", and a whole-word match leaves
      // rest empty.
      rest = it.IsPrefix ? word.mid(code.size()) : QString();
      return static_cast<qint16>(it.Value);
    }
  }
  // With no match, the whole word goes back to the caller as rest.
  rest = word;
  return static_cast<qint16>(t.Default);
}

bool ArgCodeSet(int key, int arg, const QString& word, std::bitset<256>& codes) {
  const TArgCodeTable& t = Table(key, arg);
  codes.reset();
  bool all = true;
  QString piece;
  int pos = 1;
  bool more = true;
  while (more) {
    more = orvReps_Lib::NextItem(piece, word, pos, QLatin1Char(','));
    int i = Find(t, piece);
    // A bit is set at the matched item's position, not at its Value. An unknown piece leaves the
    // others set but makes the result false.
    if (i >= 0)
      codes.set(i);
    else
      all = false;
  }
  return all;
}

}  // namespace orvReps_KeyDefs
