// Conditional-mark keys: MARK with its formula, FOR, FORLEVEL, the cases (CASE, ELSE) and the
// cell styles and row setting of a case.
#include "reports/lang/key_binding.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/model/grouping_levels.h"
#include "reports/output/cell_writers.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/part_preparation.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

#include "platform/rtl/sysutils.h"

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_MAINPrepare::TStyleKind;

// The four side bits. Shifted right by 3 and masked with 15, they become a 4-bit side mask: 8|32
// gives 1|4 = 5.
constexpr qint32 kSideFlags = 8 | 16 | 32 | 64;

// The same Flags word of the top history entry that the sided keys use to collect their sides.
qint32& HistoryFlags(TRepsRun& run) { return run.Pars->KeyHistory.at(run.Pars->TopEntry).Flags; }

// The key and its line, for messages.
QString Where(TRepsRun& run, const char* key) {
  QString w = QString::fromLatin1(key);
  // The line number is added only when key parameters exist to look it up from.
  if (run.Pars) w += QStringLiteral(" (строка %1)").arg(run.Pars->GetItemLine(run.Pars->PC));
  return w;
}

void KeyMark(TRepsRun& run) {
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  p.MarkSet.HasMarks = true;
  auto mark = std::make_unique<TMark>();
  // Without Pars, ItemIndex is -1.
  mark->ItemIndex = run.Pars ? run.Pars->PC : -1;
  const QString formula = Arg(run);
  mark->Cond = orvReps_CellWriters::CompileFormula(rf.Out(), formula, Where(run, "-Mark"));
  p.MarkSet.Marks.push_back(std::move(mark));
  // The new mark becomes current. Clearing the case cursors makes style keys before its first CASE
  // or ELSE change nothing.
  rf.Cursors.CurMark = p.MarkSet.Marks.back().get();
  rf.Cursors.CurCase = nullptr;
  rf.Cursors.CurCaseProp = nullptr;
}

void KeyMarkAfter(TRepsRun& run) {
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  const TMark* m = rf.Cursors.CurMark;
  if (!m) return;
  // A mark with no level counts as a row mark. With no FOR list, it is also global, at row or
  // level scope.
  if (m->Level < 0) {
    p.MarkSet.HasRowMarks = true;
    if (m->For.isEmpty()) p.MarkSet.HasGlobalMarks = true;
  } else if (m->For.isEmpty()) {
    p.MarkSet.HasGlobalLevelMarks = true;
  }
}

void KeyFor(TRepsRun& run) {
  TRF& rf = R(run);
  const QString list = Arg(run);
  // The argument is read before the check, so it is consumed even with no current mark.
  // KeyForLevel, KeyCase and KeyElse do the same.
  if (!rf.Cursors.CurMark) return;
  rf.CurPart->MarkSet.HasForMarks = true;
  rf.Cursors.CurMark->For = list;
}

void KeyForLevel(TRepsRun& run) {
  TRF& rf = R(run);
  const int level = StrToInt(Arg(run).trimmed());
  if (!rf.Cursors.CurMark) return;
  rf.CurPart->MarkSet.HasLevelMarks = true;
  rf.Cursors.CurMark->Level = level;
}

void KeyCase(TRepsRun& run) {
  TRF& rf = R(run);
  const QString values = Arg(run);
  const QString targets = Arg(run);
  TMark* m = rf.Cursors.CurMark;
  if (!m) return;
  TMarkCaseRec& c = m->Cases.emplace_back();
  orvReps_Marks::ParseCaseValues(values, c.Values);
  // The mark's Level is taken at CASE time, so FORLEVEL must come before the CASE keys to affect
  // them.
  orvReps_Marks::ParseCaseTargets(targets, m->Level, rf.CurPart->GroupBys.Count(), c);
  c.Level = m->Level;
  rf.Cursors.CurCase = &c;
  // Later style and ROW keys fill this case until the next CASE or ELSE.
  rf.Cursors.CurCaseProp = &c.CellProp;
}

void KeyElse(TRepsRun& run) {
  TRF& rf = R(run);
  const QString targets = Arg(run);
  TMark* m = rf.Cursors.CurMark;
  if (!m) return;
  m->HasElse = true;
  // A second ELSE replaces the first one's record entirely.
  m->ElseRec = TMarkCaseRec{};
  orvReps_Marks::ParseCaseTargets(targets, m->Level, rf.CurPart->GroupBys.Count(), m->ElseRec);
  m->ElseRec.Level = m->Level;
  // CurCase keeps its last CASE; KeyRow tells the else case apart by this pointer.
  rf.Cursors.CurCaseProp = &m->ElseRec.CellProp;
}

template <TStyleKind Kind>
void KeyStyle(TRepsRun& run) {
  TRF& rf = R(run);
  const QString text = Arg(run);
  if (rf.Cursors.CurCaseProp)
    orvReps_MAINPrepare::ApplyStyleValue(rf.Out(), *rf.Cursors.CurCaseProp, Kind, text, 15);
}

void KeyRotate(TRepsRun& run) {
  TRF& rf = R(run);
  bool ok = false;
  const int degrees = Arg(run).trimmed().toInt(&ok);
  if (rf.Cursors.CurCaseProp)
    rf.Cursors.CurCaseProp->Rotation = static_cast<qint16>(ok ? degrees : 0);
}

// The row setting of the case being filled: under ELSE the else case's own, never a CASE
// read before it (nor a case the mark does not have).
void KeyRow(TRepsRun& run) {
  TRF& rf = R(run);
  const QString word = Arg(run).trimmed();
  TMark* m = rf.Cursors.CurMark;
  if (!m || !rf.Cursors.CurCaseProp) return;
  TMarkCaseRec* target =
      rf.Cursors.CurCaseProp == &m->ElseRec.CellProp ? &m->ElseRec : rf.Cursors.CurCase;
  if (!target) return;
  target->RowHide = orvReps_Groups::ResolveHideType(orvReps_Values::HideKindByName(word),
                                                    rf.Out().Document().HidesRows());
}

// Border and margin values wait for their side words.
template <TStyleKind Kind>
void KeySided(TRepsRun& run) {
  TRF& rf = R(run);
  // The value is stored until the after handler runs. The side bits are cleared so that only the
  // side words given with this key count.
  rf.LevelKeys.PendingStyleKind = Kind;
  rf.LevelKeys.PendingStyleText = Arg(run);
  HistoryFlags(run) &= ~kSideFlags;
}

void KeySidedAfter(TRepsRun& run) {
  TRF& rf = R(run);
  qint32& f = HistoryFlags(run);
  // With no side word given, all four sides are taken.
  if ((f & kSideFlags) == 0) f |= kSideFlags;
  if (rf.Cursors.CurCaseProp)
    orvReps_MAINPrepare::ApplyStyleValue(rf.Out(), *rf.Cursors.CurCaseProp,
                                         rf.LevelKeys.PendingStyleKind,
                                         rf.LevelKeys.PendingStyleText, (f >> 3) & 15);
}

using K = TStyleKind;

const TKeyBinding kBindings[] = {
    {"MARK", KeyMark, KeyMarkAfter},
    {"MARK.FOR", KeyFor, nullptr},
    {"MARK.FORLEVEL", KeyForLevel, nullptr},
    {"MARK.CASE", KeyCase, nullptr},
    {"MARK.ELSE", KeyElse, nullptr},
    {"MARK.CASE.COLOR", KeyStyle<K::Color>, nullptr},
    {"MARK.CASE.BGCOLOR", KeyStyle<K::BgColor>, nullptr},
    {"MARK.CASE.FONT", KeyStyle<K::Font>, nullptr},
    {"MARK.CASE.SIZE", KeyStyle<K::Size>, nullptr},
    {"MARK.CASE.STYLE", KeyStyle<K::Style>, nullptr},
    {"MARK.CASE.ROTATE", KeyRotate, nullptr},
    {"MARK.CASE.ROW", KeyRow, nullptr},
    {"MARK.CASE.BORDER", KeySided<K::Border>, KeySidedAfter},
    {"MARK.CASE.BORDERCOLOR", KeySided<K::BorderColor>, KeySidedAfter},
    {"MARK.CASE.BORDERSTYLE", KeySided<K::BorderStyle>, KeySidedAfter},
    {"MARK.CASE.MARG", KeySided<K::Marg>, KeySidedAfter},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> MarkBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
