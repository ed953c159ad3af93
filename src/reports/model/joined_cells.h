#pragma once
// Joined cells: a column union is a head cell over a range of columns with a text and style
// of its own (COLSPAN); a row span joins, or blanks out, the cells of a column over the body
// rows that repeat its value (ROWSPAN).
#include "platform/rtl/variant.h"
#include "reports/model/layout_types.h"

#include <QtCore/QString>

#include <climits>
#include <list>
#include <memory>
#include <vector>

class TCol;
class TFormatCommands;

// A span the preview recorded: its sheet lines, its rows, started by a group change.
struct TSaveRowSpan {
  qint32 Lines = 0, Count = 0;
  bool Forced = false;
};

class TSaveRowSpans {
 public:
  TSaveRowSpan& Add(bool forced, qint32 lines);
  int Count() const { return static_cast<int>(items_.size()); }
  TSaveRowSpan& GetItem(int i) { return items_.at(size_t(i)); }
  TSaveRowSpan* Last() { return items_.empty() ? nullptr : &items_.back(); }

 private:
  std::vector<TSaveRowSpan> items_;
};

struct TUnionCol {
  TCol* FirstCol = nullptr;
  TCol* LastCol = nullptr;
  bool Valid = false;
  // The references as written ("NUM:n", a field, "selector~field") and the numbers of
  // "NUM:" references (-1 for others).
  QString FromRef, ToRef;
  qint32 FromNum = -1, ToNum = -1;
  std::shared_ptr<TFormatCommands> Text;
  // The text as the head shows it, escaped for the output.
  QString CellText;
  // Text output: the rule under the union ("--"; empty none).
  QString Sep = QStringLiteral("--");
  qint32 SubRows = 1;
  TCellProp Props, EffProps;
  // What the union's head cell reads its properties through (set once the unions are final).
  const TCellProp* EffPropsRef = nullptr;
  // Where the key stood, for errors.
  qint32 ItemIndex = -1;
  // Both references name body fields of one cross-tab (its index; -1 otherwise): the union
  // is then repeated over every case, each copy over that case's columns with the text read
  // for the case. The first CaseCount copies are in use; a copy keeps its address for the
  // run, since the heads laid out point at it.
  qint32 CaseLevel = -1;
  std::list<TUnionCol> CaseCopies;
  qint32 CaseCount = 0;
  bool IsSpecial() const {
    return FromNum < 0 && ToNum < 0 &&
           (FromRef.contains(QLatin1Char('~')) || ToRef.contains(QLatin1Char('~')));
  }
};

// A ROWSPAN as its key left it.
struct TRowSpanDef {
  qint32 Mode = 0;  // 1 span, 2 hide the text, 0 none
  bool HideBorders = false;
  bool ChangeText = true;
  QString Fields;
  QString HiddenText;
  bool HiddenStyleGiven = false;
  TCellProp HiddenProps;
  qint32 TerminateLevel = -1, EqualLevel = -1;
  bool IncludeNull = false;
};

// A column's row span: its settings from the newest ROWSPAN naming it, and the state of the
// span it is in during a pass.
struct TColRowSpan {
  qint32 Mode = 3;  // 0 none, 1 span, 2 hide, 3 not set yet
  bool HideBorders = false, ChangeText = true;
  std::shared_ptr<TFormatCommands> HiddenText;
  bool HiddenStyleGiven = false;
  TCellProp HiddenProps;
  // A group change at the terminate level or above ends the span; one at the break level
  // (when nothing else started a span) starts a forced one; within the equal level the
  // values are known to repeat.
  qint32 TerminateLevel = -1, BreakLevel = -1, EqualLevel = -1;
  bool IncludeNull = false;

  QString SpanText;
  bool TextShown = true, NewSpan = true, Forced = false;
  qint32 RowsLeft = 0, Current = -1;
  TSaveRowSpans Saved;
  TCellProp OwnProps;
  bool Spans() const { return Mode == 1 || Mode == 2; }
};

namespace orvReps_Span {

// "NUM:n" (any case) gives n; anything else -1.
qint32 ParseNumRef(const QString& ref);

// The unions a head places, in the order given: a union repeated over cross-tab cases
// stands for its copies.
template <class Unions, class F>
void ForEachPlacedUnion(Unions& unions, F f) {
  for (auto& u : unions) {
    if (u.CaseLevel < 0) {
      f(u);
      continue;
    }
    int k = 0;
    for (auto it = u.CaseCopies.begin(); it != u.CaseCopies.end() && k < u.CaseCount; ++it, ++k)
      f(*it);
  }
}

}  // namespace orvReps_Span
