/*
 * Parses the texts of conditional mark cases. It reads the comparison values, the target columns,
 * the grouping levels and the style-area bit set that a level case styles, and it finds CURCOL in
 * a column list.
 */
#include "reports/model/marks.h"

#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"

namespace orvReps_Marks {

namespace {

// One bit per style area; ParseLayers accepts areas 0 to 10 only.
constexpr quint32 Bit(int area) { return 1u << area; }

// HHEAD, HTOTAL, THEAD, TTOTAL; with "*" BODY too.
constexpr quint32 kGroupRows = Bit(1) | Bit(3) | Bit(7) | Bit(9);
// kGroupRows plus area 5, which the header names BODY.
constexpr quint32 kAllRows = kGroupRows | Bit(5);

// A "*" anywhere starts from all rows, and "*" alone returns at once. Each comma item then adds
// its area, or removes it when it starts with "-". Text from a "+" on is dropped, and unknown
// names are skipped.
quint32 ParseLayers(const QString& list) {
  const QString t = list.trimmed();
  quint32 set = t.contains(QLatin1Char('*')) ? kAllRows : 0;
  if (t == QLatin1String("*")) return set;
  QStringList items;
  orvReps_Lib::SplitList(items, t, QLatin1Char(','));
  for (QString item : items) {
    item = item.trimmed();
    const bool remove = item.startsWith(QLatin1Char('-'));
    if (remove) item.remove(0, 1);
    const int plus = item.indexOf(QLatin1Char('+'));
    if (plus >= 0) item.truncate(plus);
    int n = 0;
    const int area = orvReps_Values::StyleAreaByName(item.trimmed(), n);
    if (area < 0 || area > 10) continue;
    if (remove)
      set &= ~Bit(area);
    else
      set |= Bit(area);
  }
  return set;
}

}  // namespace

void ParseCaseValues(const QString& text, std::vector<Variant>& values) {
  values.clear();
  QStringList items;
  orvReps_Lib::SplitList(items, text, QLatin1Char(','), TMarkCaseRec::kMaxValues);
  // An empty text still yields one value (an empty literal), so each case has at least one.
  if (items.isEmpty()) items << QString();
  for (const QString& item : items) {
    Variant v;
    orvReps_Lib::LiteralToVariant(v, item);
    values.push_back(std::move(v));
  }
}

// Items are split at ";". The first seven characters, upper-cased, pick LEVELS: or LAYERS:, and
// any other item becomes the column list, the last such item winning.
void ParseCaseTargets(const QString& text, qint32 markLevel, int levelCount, TMarkCaseRec& rec) {
  QStringList items;
  orvReps_Lib::SplitList(items, text, QLatin1Char(';'));
  bool hasLevels = false, hasLayers = false;
  QString levels, layers;
  rec.Cols.clear();
  for (const QString& item : items) {
    const QString head = orvReps_Lib::UpperCase(item.trimmed().left(7));
    const QString rest = item.trimmed().mid(7);
    if (head == QLatin1String("LEVELS:")) {
      hasLevels = true;
      levels = rest;
    } else if (head == QLatin1String("LAYERS:")) {
      hasLayers = true;
      layers = rest;
    } else {
      rec.Cols = item.trimmed();
    }
  }
  rec.Levels.clear();
  // Without LEVELS: the case serves only the mark's own level. "*" takes levels 0..levelCount-1,
  // and a list keeps only the items that read as non-negative integers.
  if (!hasLevels) {
    rec.Levels.push_back(markLevel);
  } else if (levels.trimmed() == QLatin1String("*")) {
    for (int l = 0; l < levelCount; ++l) rec.Levels.push_back(l);
  } else {
    QStringList list;
    orvReps_Lib::SplitList(list, levels, QLatin1Char(','));
    for (const QString& l : list) {
      bool ok = false;
      const int n = l.trimmed().toInt(&ok);
      if (ok && n >= 0) rec.Levels.push_back(n);
    }
  }
  // Without LAYERS: a level case styles the group heads and totals but not body rows.
  rec.Layers = hasLayers ? ParseLayers(layers) : kGroupRows;
}

// Each item is trimmed and compared by SameText, so "CURCOLS" or "A CURCOL" do not match.
bool HasCurCol(const QString& cols) {
  QStringList items;
  orvReps_Lib::SplitList(items, cols, QLatin1Char(','));
  for (const QString& item : items)
    if (orvReps_Lib::SameText(item.trimmed(), QStringLiteral("CURCOL"))) return true;
  return false;
}

}  // namespace orvReps_Marks
