#pragma once
// Conditional marks: a formula per body row (or per column of a FOR list, or per group of a
// level) whose value picks cases; a case styles chosen columns or changes the row's
// visibility. Level cases style group heads and totals, and the body rows of the group.
#include "platform/rtl/variant.h"
#include "reports/model/layout_types.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TCompileCode;

struct TMarkCaseRec {
  static constexpr int kMaxValues = 20;
  std::vector<Variant> Values;
  // Columns styled (a column list, "CURCOL" the column a FOR mark examines), the grouping
  // levels and the style areas (bit n: area n) a level case styles.
  QString Cols;
  std::vector<qint32> Levels;
  quint32 Layers = 0;
  TCellProp CellProp;
  qint32 RowHide = 0;
  qint32 Level = -1;
  bool HasLayer(int area) const { return area >= 0 && area < 32 && (Layers >> area & 1u); }
  bool HasLevel(int level) const {
    for (const qint32 l : Levels)
      if (l == level) return true;
    return false;
  }
};

struct TMark {
  qint32 Level = -1;  // FORLEVEL; -1 a row mark
  std::shared_ptr<TCompileCode> Cond;
  QString For;
  std::vector<TMarkCaseRec> Cases;
  bool HasElse = false;
  TMarkCaseRec ElseRec;
  // Where the key stood, for errors.
  qint32 ItemIndex = -1;
};

// A case bound to a column: through CURCOL it styles only the column its mark examines; a
// level case keeps the properties in force for the current group.
struct TColMarkCase {
  const TMarkCaseRec* Case = nullptr;
  bool OnlyCurCol = false;
  const TCellProp* Props = nullptr;
};

struct TColMarks {
  std::vector<const TMark*> Row, Level;
  std::vector<TColMarkCase> RowCases, LevelCases;
  TCellProp MarkProps, LevelMarkProps;
  bool Empty() const {
    return Row.empty() && Level.empty() && RowCases.empty() && LevelCases.empty();
  }
  void Clear() {
    Row.clear();
    Level.clear();
    RowCases.clear();
    LevelCases.clear();
  }
};

namespace orvReps_Marks {

// Comparison values of CASE: split at commas (backslash escapes), at most 20, each a literal.
void ParseCaseValues(const QString& text, std::vector<Variant>& values);
// Targets of CASE and ELSE: "LEVELS:" and "LAYERS:" items and the column list; levelCount is
// the part's number of grouping levels ("*" levels).
void ParseCaseTargets(const QString& text, qint32 markLevel, int levelCount, TMarkCaseRec& rec);
// "CURCOL" as a whole item of the list.
bool HasCurCol(const QString& cols);

}  // namespace orvReps_Marks
