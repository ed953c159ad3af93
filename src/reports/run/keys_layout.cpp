// Column layout keys: automatic widths, width allowances, key fields, COLSIF, separators of
// texts taller than a line count, and the widths, levels and visibility of grid columns.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/cell_writers.h"
#include "reports/run/keys_columns.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;

qint32& Flags(TRepsRun& run) { return run.Pars->KeyHistory.at(run.Pars->TopEntry).Flags; }

void KeyAutoWidth(TRepsRun& run) {
  // Assigning rather than OR-ing turns bits 1 and 2 on and also clears bit 4. STYLE's setting
  // therefore survives only if STYLE runs after AUTOWIDTH.
  Flags(run) = 1 | 2;
  run.Pars->KeyArgCount();
}

void KeyAutoWidthExclude(TRepsRun& run) {
  // The list is upper-cased so HEAD and TOTAL match in any case.
  const QString list = orvReps_Lib::UpperCase(Arg(run));
  QString item;
  int pos = 1;
  // An empty list runs no pass. Otherwise NextItem fills item from the 1-based pos and reports
  // whether another item follows.
  for (bool more = !list.isEmpty(); more;) {
    more = orvReps_Lib::NextItem(item, list, pos, QLatin1Char(','));
    item = item.trimmed();
    // Each occurrence toggles its bit. "HEAD, TOTAL" after AUTOWIDTH turns 3 into 0, and "HEAD,
    // HEAD" leaves bit 1 set.
    if (item == QLatin1String("HEAD")) Flags(run) ^= 1;
    if (item == QLatin1String("TOTAL")) Flags(run) ^= 2;
  }
}

void KeyAutoWidthStyle(TRepsRun& run) {
  // Only CHANGEMASKSPAN, in any case and with blanks trimmed, sets bit 4. Any other word,
  // including an empty one, clears it.
  const bool span = orvReps_Lib::UpperCase(Arg(run).trimmed()) == QLatin1String("CHANGEMASKSPAN");
  Flags(run) = span ? (Flags(run) | 4) : (Flags(run) & ~4);
}

void KeyAddWidth(TRepsRun& run) {
  R(run).CurPart->ColKeys.AddWidthUsed = true;
  run.Pars->KeyArgCount();
}

template <bool No>
void KeyKeyFields(TRepsRun& run) {
  (No ? R(run).Prep.NoKeyFieldsGiven : R(run).Prep.KeyFieldsGiven) = true;
  run.Pars->KeyArgCount();
}

// The entry's state is its LEVEL, -1 until one is given.
void KeyColsIf(TRepsRun& run) {
  TRF& rf = R(run);
  orvReps_RepClasses::PrepKeyArgs(rf, -1, true);
  // This marks the part as using COLSIF. The level itself is filled in by COLSIF.LEVEL, whose
  // handler is bound in the table below.
  rf.CurPart->ColKeys.ColsIfUsed = true;
}

void KeyColOrder(TRepsRun& run) {
  orvReps_KeyProcs::PrepareSpecFields(R(run));
  // The order is stored as raw text and is not parsed here.
  R(run).Prep.ColOrder = Arg(run);
}

void KeyColOrderAddCols(TRepsRun& run) {
  // Only a word IsTrueWord accepts turns AddCols on. Any other word turns it off.
  R(run).CurPart->ColKeys.AddCols = orvReps_Values::IsTrueWord(Arg(run).trimmed());
}

// The fields are kept in Prep for the HORSEP and VERSEP sub-keys. A separator therefore binds to
// whatever IFMORELINES stored last.
void KeyIfMoreLines(TRepsRun& run) { R(run).Prep.IfMoreLinesFields = Arg(run); }

template <quint8 Direction>
void KeyMoreLinesSep(TRepsRun& run) {
  TRF& rf = R(run);
  // Arguments are read in order: the line count, then the first text, then the second text.
  const int count = StrToInt(Arg(run).trimmed());
  const QString first = Arg(run);
  const QString second = Arg(run);
  // Every call adds a new entry. Direction is 1 for HORSEP and 0 for VERSEP, as the binding table
  // shows.
  rf.CurPart->IfMoreLines.Add(rf.Prep.IfMoreLinesFields, Direction, count, first, second);
}

void KeyMaskWidthes(TRepsRun& run) {
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  const QString list = Arg(run).trimmed();
  // Line-writing documents measure widths in characters. Other documents use millimetre input
  // converted to twips.
  const bool text = rf.Out().Document().WritesLines();
  // Each MASKWIDTHES replaces the previous list rather than extending it.
  p.ColKeys.MaskWidths.clear();
  QString item;
  int pos = 1;
  for (bool more = !list.isEmpty(); more;) {
    more = orvReps_Lib::NextUnescapedItem(item, list, pos, QLatin1Char(','));
    int count = 1;
    const int open = item.indexOf(QLatin1Char('('));
    if (open >= 0) {
      const int close = item.indexOf(QLatin1Char(')'), open);
      // A missing ')' or a non-number count gives 1. A count of 0 or less pushes nothing, so
      // "10(0)" drops the item.
      count = close < 0 ? 1 : StrToIntDef(item.mid(open + 1, close - open - 1).trimmed(), 1);
      // Everything from '(' on is cut off, including any text after ')'.
      item = item.left(open);
    }
    item = item.trimmed();
    // An empty item becomes -1. For example, "10(3),,5" yields 10,10,10,-1,5, each number
    // converted by ParseMeasure.
    const int width = item.isEmpty() ? -1
                      : text         ? static_cast<int>(orvReps_CellWriters::ParseMeasure(
                                           item, muChar, muChar, rf.Out().CharWidth))
                                     : static_cast<int>(orvReps_CellWriters::ParseMeasure(
                                           item, muMM, muTwip, rf.Out().CharWidth));
    for (int i = 0; i < count; ++i) p.ColKeys.MaskWidths.push_back(width);
  }
}

// Numbers and ranges "a-b" of grid columns; other items are skipped.
void InsertMaskRanges(std::unique_ptr<TValOnDiaps>& ranges, const QString& list, qint32 value) {
  // The map is created on first use. Later MASKLEVELS or MASKCOLS keys add ranges to the same map.
  if (!ranges) ranges = std::make_unique<TValOnDiaps>();
  QString item;
  int pos = 1;
  for (bool more = !list.isEmpty(); more;) {
    more = orvReps_Lib::NextItem(item, list, pos, QLatin1Char(','));
    const QStringList ends = item.trimmed().split(QLatin1Char('-'));
    int from = 0, to = 0;
    // "1-2-3" has three ends and is skipped. "a-3", and "-2" (whose first end is empty), fail the
    // first parse and are skipped too.
    if (ends.size() > 2 || !TryStrToInt(ends.first().trimmed(), from)) continue;
    if (ends.size() == 1)
      to = from;
    else if (!TryStrToInt(ends.last().trimmed(), to))
      continue;
    // "3-5" inserts (3,5,value), and a single "7" inserts (7,7,value).
    ranges->InsertRange(from, to, value);
  }
}

void KeyMaskLevels(TRepsRun& run) {
  const QString list = Arg(run);
  // The column list comes first and the level second.
  const int level = StrToInt(Arg(run).trimmed());
  InsertMaskRanges(R(run).CurPart->ColKeys.MaskLevels, list, level);
}

void KeyMaskCols(TRepsRun& run) {
  const QString list = Arg(run);
  const QString word = orvReps_Lib::UpperCase(Arg(run).trimmed());
  // OFF, FALSE or NO hide the columns (value 0). Any other word, even an empty one, shows them
  // (value 1).
  const bool off =
      word == QLatin1String("OFF") || word == QLatin1String("FALSE") || word == QLatin1String("NO");
  InsertMaskRanges(R(run).CurPart->ColKeys.MaskVisible, list, off ? 0 : 1);
}

void KeyRowHeight(TRepsRun& run) {
  TRF& rf = R(run);
  // -1 means no type filter. ROWHEIGHT.FOR may replace it before AfterRowHeight reads it.
  rf.Output.PendingRowHeightType = -1;
  // Every slot of PendingRowHeight is filled from the arguments in order. AfterRowHeight reads
  // slot 0 as the codes, slot 1 as the condition and slot 2 as the height.
  for (QString& t : rf.Output.PendingRowHeight) t = Arg(run);
}

void KeyRowHeightFor(TRepsRun& run) {
  const int type = orvReps_Keys::RepTypeByName(Arg(run).trimmed());
  // A name RepTypeByName does not resolve to a positive type falls back to -1, which applies the
  // rule to every type.
  R(run).Output.PendingRowHeightType = type > 0 ? type : -1;
}

// The codes: "*" or an area word, "+n" its (n+1)-th row, a sheet row number otherwise; "-"
// excludes. Excluded codes are tried first.
void AfterRowHeight(TRepsRun& run) {
  TRF& rf = R(run);
  const int type = rf.Output.PendingRowHeightType;
  // A rule is built only with no filter or when the filter equals the output's RepType. The
  // pending texts are cleared either way.
  if (type < 0 || type == rf.Out().RepType) {
    TRowSizeRule rule;
    std::vector<TRowSizeTarget> included;
    const QString& codes = rf.Output.PendingRowHeight[0];
    QString item;
    int pos = 1;
    for (bool more = !codes.isEmpty(); more;) {
      more = orvReps_Lib::NextUnescapedItem(item, codes, pos, QLatin1Char(','));
      item = item.trimmed();
      TRowSizeTarget t;
      if (item.startsWith(QLatin1Char('-'))) {
        t.Excluded = true;
        item.remove(0, 1);
      }
      const int plus = item.indexOf(QLatin1Char('+'));
      const QString head = (plus >= 0 ? item.left(plus) : item).trimmed();
      int n = 0;
      // "*" gives area -1. Otherwise StyleAreaByName names the area; its n is not used here.
      const int area = head == QLatin1String("*") ? -1 : orvReps_Values::StyleAreaByName(head, n);
      if (area != 11) {
        t.Area = area;
        int k = -1;
        // "+n" gives Number n+1, so "+0" gives 1 and "+2" gives 3. No '+', a non-number or a
        // negative n gives 0.
        t.Number = plus >= 0 && TryStrToInt(item.mid(plus + 1).trimmed(), k) && k >= 0 ? k + 1 : 0;
      } else {
        t.Area = 11;
        // For area 11 the whole item is read as a number. "12" gives 12, and anything unparsable
        // gives 0.
        t.Number = StrToIntDef(item, 0);
      }
      // One positive Number anywhere marks the output's rules as numbered.
      if (t.Number > 0) rf.Output.RowSizeRulesNumbered = true;
      (t.Excluded ? rule.Targets : included).push_back(t);
    }
    rule.Targets.insert(rule.Targets.end(), included.begin(), included.end());
    const QString condition = rf.Output.PendingRowHeight[1].trimmed();
    // An empty condition leaves rule.Condition as default-constructed.
    if (!condition.isEmpty())
      rule.Condition = orvReps_CellWriters::CompileFormula(rf.Out(), condition);
    const QString height = rf.Output.PendingRowHeight[2].trimmed();
    // An empty height gives -1. Otherwise the value is read in millimetres and kept in
    // millimetres.
    rule.Height = height.isEmpty() ? -1
                                   : orvReps_CellWriters::ParseMeasure(height, muMM, muMM,
                                                                       rf.Out().CharWidth);
    rf.Output.RowSizeRules.push_back(std::move(rule));
    rf.Output.RowSizeRulesPresent = true;
  }
  // Clearing here means the next ROWHEIGHT starts from empty texts even if this one was filtered
  // out.
  for (QString& t : rf.Output.PendingRowHeight) t.clear();
}

// Each entry pairs a key path with its handler and an optional second handler. For ROWHEIGHT, the
// second handler builds the rule from what ROWHEIGHT and ROWHEIGHT.FOR stored.
const TKeyBinding kBindings[] = {
    {"AUTOWIDTH", KeyAutoWidth, nullptr},
    {"AUTOWIDTH.EXCLUDE", KeyAutoWidthExclude, nullptr},
    {"AUTOWIDTH.STYLE", KeyAutoWidthStyle, nullptr},
    {"ADDWIDTH", KeyAddWidth, nullptr},
    {"KEYFIELDS", KeyKeyFields<false>, nullptr},
    {"NOKEYFIELDS", KeyKeyFields<true>, nullptr},
    {"COLSIF", KeyColsIf, nullptr},
    {"COLORDER", KeyColOrder, nullptr},
    {"COLORDER.ADDCOLS", KeyColOrderAddCols, nullptr},
    {"COLSIF.LEVEL", orvReps_RepClasses::KeyColsIfLevel, nullptr},
    {"IFMORELINES", KeyIfMoreLines, nullptr},
    {"IFMORELINES.HORSEP", KeyMoreLinesSep<1>, nullptr},
    {"IFMORELINES.VERSEP", KeyMoreLinesSep<0>, nullptr},
    {"MASKWIDTHES", KeyMaskWidthes, nullptr},
    {"MASKLEVELS", KeyMaskLevels, nullptr},
    {"MASKCOLS", KeyMaskCols, nullptr},
    {"ROWHEIGHT", KeyRowHeight, AfterRowHeight},
    {"ROWHEIGHT.FOR", KeyRowHeightFor, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// The span views the static table, so it stays valid for the program's whole run.
std::span<const TKeyBinding> LayoutBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
