// Cell-style parameters of heads and tails: per-column ones recorded for preparation, the
// numbering row's and the legend's applied at once.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/cell_writers.h"
#include "reports/output/styles.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/part_preparation.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

#include <cmath>

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_MAINPrepare::TStyleKind;

// The flags of the key history's top entry. The sided keys below keep their side words in bits 8,
// 16, 32 and 64; shifted down by 3, they give a side mask from 1 to 15.
qint32& HistoryFlags(TRepsRun& run) { return run.Pars->KeyHistory.at(run.Pars->TopEntry).Flags; }

// ---- Per-column parameters of HEAD and TAIL ----------------------------------------------

template <bool Tail, TStyleKind Kind>
void KeyLevelStyle(TRepsRun& run) {
  // The value itself is not read here. The entry keeps the style kind, the item index just after
  // the key (PC + 1, where its argument starts) and a side mask of 0, for preparation to use.
  TRF& rf = R(run);
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  (Tail ? g.TailStyleKeys : g.HeadStyleKeys).push_back({Kind, run.Pars->PC + 1, 0});
  run.Pars->KeyArgCount();
}

// Adds one side bit to the last style recorded in the list that HeadTailSel picks; with no style
// recorded, the side word is dropped. LEFT then TOP, for example, leave Sides = 1 | 2 = 3.
template <quint8 Side>
void KeyLevelStyleSide(TRepsRun& run) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  auto& list = R(run).LevelKeys.HeadTailSel == 0 ? g.HeadStyleKeys : g.TailStyleKeys;
  if (!list.empty()) list.back().Sides |= Side;
}

// Runs after a border or margin key: when no side word set a bit, Sides 0 becomes 15, all four
// sides.
void KeyLevelStyleSidesAfter(TRepsRun& run) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  auto& list = R(run).LevelKeys.HeadTailSel == 0 ? g.HeadStyleKeys : g.TailStyleKeys;
  if (!list.empty() && list.back().Sides == 0) list.back().Sides = 15;
}

// ---- Immediate parameters: the numbering row and the legend ------------------------------

template <bool Legend>
TCellProp& Target(TLevelKeyDraft& keys, TGroupBys& levels) {
  // CurrentLevel puts an out-of-range level index back to 0, so a stale index lands on level 0.
  TGroupBy& g = keys.CurrentLevel(levels);
  return Legend ? g.LegendProps : g.NumColsProps;
}

// Applies the value at once to the numbering row's or the legend's properties, on all four sides
// (15).
template <bool Legend, TStyleKind Kind>
void KeyImmediate(TRepsRun& run) {
  TRF& rf = R(run);
  orvReps_MAINPrepare::ApplyStyleValue(rf.Out(), Target<Legend>(rf.LevelKeys, rf.CurPart->GroupBys),
                                       Kind, Arg(run), 15);
}

// Border and margin values wait for their side words.
template <TStyleKind Kind>
void KeyImmediateSided(TRepsRun& run) {
  TRF& rf = R(run);
  // There is only one pending kind and text, so each sided key overwrites the last. Clearing the
  // side bits lets the after-handler see just the side words given to this key.
  rf.LevelKeys.PendingStyleKind = Kind;
  rf.LevelKeys.PendingStyleText = Arg(run);
  HistoryFlags(run) &= ~(8 | 16 | 32 | 64);
}

template <bool Legend>
void KeyImmediateSidedAfter(TRepsRun& run) {
  TRF& rf = R(run);
  qint32& f = HistoryFlags(run);
  // No side word means all sides: 8 | 16 | 32 | 64 = 120, and (120 >> 3) & 15 = 15. With bits 8
  // and 32 alone, 40 >> 3 gives mask 5.
  if ((f & (8 | 16 | 32 | 64)) == 0) f |= 8 | 16 | 32 | 64;
  orvReps_MAINPrepare::ApplyStyleValue(rf.Out(), Target<Legend>(rf.LevelKeys, rf.CurPart->GroupBys),
                                       rf.LevelKeys.PendingStyleKind, rf.LevelKeys.PendingStyleText,
                                       (f >> 3) & 15);
}

void KeyLegAlign(TRepsRun& run) {
  TCellProp& p = Target<true>(R(run).LevelKeys, R(run).CurPart->GroupBys);
  // The word is trimmed and uppercased first, so " top " counts as TOP.
  const QString w = orvReps_Lib::UpperCase(Arg(run).trimmed());
  // TOP, MIDDLE and BOTTOM set the vertical alignment; any other word, an unknown one included,
  // goes to HAlignByName.
  if (w == QLatin1String("TOP") || w == QLatin1String("MIDDLE") || w == QLatin1String("BOTTOM"))
    p.VAlign = orvReps_Values::VAlignByName(w);
  else
    p.HAlign = orvReps_Values::HAlignByName(w);
}

void KeyLegWrap(TRepsRun& run) {
  // Wrap is 1 for WRAP and 2 for any other word, an empty argument included.
  Target<true>(R(run).LevelKeys, R(run).CurPart->GroupBys).Wrap =
      orvReps_Lib::UpperCase(Arg(run).trimmed()) == QLatin1String("WRAP") ? 1 : 2;
}

using K = TStyleKind;

// Each entry binds a key path to the handler run for that key. Border and margin keys also get a
// second handler that settles the side mask; the others have nullptr there.
const TKeyBinding kBindings[] = {
    {"HEAD.COLOR", KeyLevelStyle<false, K::Color>, nullptr},
    {"HEAD.BGCOLOR", KeyLevelStyle<false, K::BgColor>, nullptr},
    {"HEAD.FONT", KeyLevelStyle<false, K::Font>, nullptr},
    {"HEAD.SIZE", KeyLevelStyle<false, K::Size>, nullptr},
    {"HEAD.STYLE", KeyLevelStyle<false, K::Style>, nullptr},
    {"HEAD.ROTATE", KeyLevelStyle<false, K::Rotate>, nullptr},
    {"HEAD.BORDER", KeyLevelStyle<false, K::Border>, KeyLevelStyleSidesAfter},
    {"HEAD.BORDERCOLOR", KeyLevelStyle<false, K::BorderColor>, KeyLevelStyleSidesAfter},
    {"HEAD.BORDERSTYLE", KeyLevelStyle<false, K::BorderStyle>, KeyLevelStyleSidesAfter},
    {"HEAD.MARG", KeyLevelStyle<false, K::Marg>, KeyLevelStyleSidesAfter},
    {"HEAD.BORDER.LEFT", KeyLevelStyleSide<1>, nullptr},
    {"HEAD.BORDER.TOP", KeyLevelStyleSide<2>, nullptr},
    {"HEAD.BORDER.RIGHT", KeyLevelStyleSide<4>, nullptr},
    {"HEAD.BORDER.BOTTOM", KeyLevelStyleSide<8>, nullptr},
    {"TAIL.COLOR", KeyLevelStyle<true, K::Color>, nullptr},
    {"TAIL.BGCOLOR", KeyLevelStyle<true, K::BgColor>, nullptr},
    {"TAIL.FONT", KeyLevelStyle<true, K::Font>, nullptr},
    {"TAIL.SIZE", KeyLevelStyle<true, K::Size>, nullptr},
    {"TAIL.STYLE", KeyLevelStyle<true, K::Style>, nullptr},
    {"TAIL.ROTATE", KeyLevelStyle<true, K::Rotate>, nullptr},
    {"TAIL.BORDER", KeyLevelStyle<true, K::Border>, KeyLevelStyleSidesAfter},
    {"TAIL.BORDERCOLOR", KeyLevelStyle<true, K::BorderColor>, KeyLevelStyleSidesAfter},
    {"TAIL.BORDERSTYLE", KeyLevelStyle<true, K::BorderStyle>, KeyLevelStyleSidesAfter},
    {"TAIL.MARG", KeyLevelStyle<true, K::Marg>, KeyLevelStyleSidesAfter},
    {"HEAD.NUMCOLS.NCCOLOR", KeyImmediate<false, K::Color>, nullptr},
    {"HEAD.NUMCOLS.NCBGCOLOR", KeyImmediate<false, K::BgColor>, nullptr},
    {"HEAD.NUMCOLS.NCFONT", KeyImmediate<false, K::Font>, nullptr},
    {"HEAD.NUMCOLS.NCSIZE", KeyImmediate<false, K::Size>, nullptr},
    {"HEAD.NUMCOLS.NCSTYLE", KeyImmediate<false, K::Style>, nullptr},
    {"HEAD.NUMCOLS.NCROTATE", KeyImmediate<false, K::Rotate>, nullptr},
    {"HEAD.NUMCOLS.NCBORDER", KeyImmediateSided<K::Border>, KeyImmediateSidedAfter<false>},
    {"HEAD.NUMCOLS.NCBORDERCOLOR", KeyImmediateSided<K::BorderColor>,
     KeyImmediateSidedAfter<false>},
    {"HEAD.NUMCOLS.NCBORDERSTYLE", KeyImmediateSided<K::BorderStyle>,
     KeyImmediateSidedAfter<false>},
    {"HEAD.NUMCOLS.NCMARG", KeyImmediateSided<K::Marg>, KeyImmediateSidedAfter<false>},
    {"TAIL.LEGEND.LEGCOLOR", KeyImmediate<true, K::Color>, nullptr},
    {"TAIL.LEGEND.LEGBGCOLOR", KeyImmediate<true, K::BgColor>, nullptr},
    {"TAIL.LEGEND.LEGFONT", KeyImmediate<true, K::Font>, nullptr},
    {"TAIL.LEGEND.LEGSIZE", KeyImmediate<true, K::Size>, nullptr},
    {"TAIL.LEGEND.LEGSTYLE", KeyImmediate<true, K::Style>, nullptr},
    {"TAIL.LEGEND.LEGROTATE", KeyImmediate<true, K::Rotate>, nullptr},
    {"TAIL.LEGEND.LEGBORDER", KeyImmediateSided<K::Border>, KeyImmediateSidedAfter<true>},
    {"TAIL.LEGEND.LEGBORDERCOLOR", KeyImmediateSided<K::BorderColor>, KeyImmediateSidedAfter<true>},
    {"TAIL.LEGEND.LEGBORDERSTYLE", KeyImmediateSided<K::BorderStyle>, KeyImmediateSidedAfter<true>},
    {"TAIL.LEGEND.LEGMARG", KeyImmediateSided<K::Marg>, KeyImmediateSidedAfter<true>},
    {"TAIL.LEGEND.LEGALIGN", KeyLegAlign, nullptr},
    {"TAIL.LEGEND.LEGWRAP", KeyLegWrap, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const TKeyBinding> StyleBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
