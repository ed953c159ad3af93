#pragma once
// Packed fields: the values a column takes over the records of one row (or a variable over a
// group) made into one cell: the first value, a sum or an average, or a text glued from the
// values with separators, ranges of neighbouring values, repeats and empty texts left out.
#include "platform/rtl/variant.h"
#include "reports/model/exact_sum.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class TCol;
class TFormatCommands;

enum TPackFormType : qint32 { ftFirst, ftSum, ftAverage };
enum TEqualHideType : qint32 { ehNone, ehNear, ehAll };

struct TPackBetween {
  qint32 Every = 1;
  QString Text;
};

struct TPackField {
  // The maximum of BETWEEN rules one pack holds.
  static constexpr int kMaxBetweens = 3;

  // PACK: the field list; PACKVAR: the CLEARBY level text (empty: level 0).
  QString Fields;
  TPackFormType Form = ftFirst;
  bool BuildsText = false, Inverse = false;
  std::shared_ptr<TFormatCommands> Start, Final, Format;
  std::vector<TPackBetween> Betweens;
  bool FirstAndLast = false;
  QString RangeSep = QStringLiteral("-");
  TEqualHideType EqualHide = ehNone;
  bool EmptyHide = false;
  double Range = 0;
  bool RangeOn = false;
  // PACKVAR: the variable, the column feeding it (COL) and the value accumulated by Form.
  QString VarName, ColName;
  TCol* Col = nullptr;
  Variant Acc;
  // Where the key stood, for errors found when the part is prepared.
  qint32 ItemIndex = -1;

  // State: the glued text, the latest element's text and value, the values fed since the
  // reset, the open range and the values glued so far (EQUALHIDE All).
  QString Target;
  QString CurText;
  Variant Last;
  qint32 Count = 0;
  Variant RangeFirst;
  qint32 RangeLen = 0;
  // A sum of doubles, kept exact while the accumulated value is the one it last gave.
  TExactSum Sum;
  double SumGiven = 0;
  std::vector<Variant> SeenValues;
};

namespace orvReps_Packs {

// The element text of a value: the pack's FORMAT or the column's own text.
using TElementText = std::function<QString(const Variant&)>;

void InitPackField(TPackField& pack);
// A new row or group: nothing fed yet.
void ResetPackField(TPackField& pack);
// The next value into what the pack accumulates in acc by its form (first, sum, average).
void PackAccumulate(TPackField& pack, Variant& acc, const Variant& value);
// v is in one range with the previous value p for the largest step r.
bool InRange(const Variant& p, const Variant& v, double r);
void PackPutValue(TPackField& pack, const Variant& value, const TElementText& text);
// Ends the open range of two or more values with the range separator and the last text.
void CloseRange(TPackField& pack);
// Variant equality that never raises: values that cannot be compared differ.
bool SameValue(const Variant& a, const Variant& b);

}  // namespace orvReps_Packs

// What the preview keeps of the packed variables at the close of a group of Level: the
// texts level by level from Level on.
struct TOneSavePackVar {
  qint32 Var = -1;  // index among the part's PACKVAR definitions
  QString Text;
};

struct TSavePackVar {
  qint32 Level = 0;
  std::vector<TOneSavePackVar> Entries;
};

class TSavePackVars {
 public:
  TSavePackVar& Add(qint32 level) {
    items_.push_back({level, {}});
    return items_.back();
  }
  int Count() const { return static_cast<int>(items_.size()); }
  const TSavePackVar& GetItem(int i) const { return items_.at(size_t(i)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<TSavePackVar> items_;
};
