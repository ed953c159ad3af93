// Packed-field keys: PACK (columns) and PACKVAR (variables) and the sub-keys that give their
// joining rules; PACK reaches PACKVAR's sub-keys through the catalogue.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/output/format_strings.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

#include <climits>

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_KeyArgs::RawArg;

// Sub-keys met without a PACK or PACKVAR before them fill a scratch definition.
TPackField& Cur(TRepsRun& run) {
  // The scratch object is thread_local and never reset, so stray sub-keys on the same thread see
  // each other's earlier settings.
  static thread_local TPackField scratch;
  TRF& rf = R(run);
  return rf.Cursors.CurPack ? *rf.Cursors.CurPack : scratch;
}

// Start and final texts are plain: the packed cell is escaped as a whole when written.
std::shared_ptr<TFormatCommands> Compile(TRepsOutput& out, const QString& text) {
  // The shared_ptr takes ownership of the compiled commands; a null compile result gives an empty
  // pointer.
  return std::shared_ptr<TFormatCommands>(orvReps_FormatString::CompileFormatString(
      text, out, false, false, false, false, out.Document().WritesUtf8()));
}

// A text expanded once, now, as a format string.
QString ExpandOnce(TRepsOutput& output, const QString& text) {
  // Runs the compiled text once with INT_MAX limits; a text that does not compile yields an empty
  // string.
  QString out;
  if (auto f = Compile(output, text))
    f->Execute(out, INT_MAX, INT_MAX, INT_MAX, false, nullptr, -1);
  return out;
}

// The parser's current position, recorded as the definition's item index, or -1 when there is no
// parser.
qint32 Item(TRepsRun& run) { return run.Pars ? run.Pars->PC : -1; }

// PACKVAR marks the part as using packs and appends a definition that becomes current, so the
// PACKVAR.* sub-keys that follow fill it.
void KeyPackVar(TRepsRun& run) {
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  p.Packs.HasPackVars = p.Packs.PacksOn = true;
  TPackField& v = p.Packs.PackVars.emplace_back();
  v.ItemIndex = Item(run);
  v.VarName = Arg(run).trimmed();
  rf.Cursors.CurPack = &v;
  // A variable of that name starts empty, whatever it held.
  rf.Pars->Defs.SetDef(v.VarName, QString(), dkScript, true);
}

// PACK definitions are kept in the cursors' PackDefs, not in the part; Fields starts as the
// argument's column list.
void KeyPack(TRepsRun& run) {
  TRF& rf = R(run);
  TPackField& pack = rf.Cursors.PackDefs.emplace_back();
  pack.ItemIndex = Item(run);
  pack.Fields = Arg(run);
  rf.Cursors.CurPack = &pack;
}

void KeySum(TRepsRun& run) { Cur(run).Form = ftSum; }

// AVERAGE flags the part as well, even when the sub-key only fills the scratch definition.
void KeyAverage(TRepsRun& run) {
  Cur(run).Form = ftAverage;
  R(run).CurPart->Packs.AveragePacks = true;
}

// INVERSE, START, FINAL and BETWEEN all set BuildsText.
void KeyInverse(TRepsRun& run) {
  TPackField& p = Cur(run);
  p.Inverse = p.BuildsText = true;
}

// The raw argument is compiled and kept for later execution, unlike the BETWEEN and INRANGEBETWEEN
// texts, which are expanded once now.
void KeyStart(TRepsRun& run) {
  TPackField& p = Cur(run);
  p.Start = Compile(R(run).Out(), RawArg(run));
  p.BuildsText = true;
}

void KeyFinal(TRepsRun& run) {
  TPackField& p = Cur(run);
  p.Final = Compile(R(run).Out(), RawArg(run));
  p.BuildsText = true;
}

// The step count comes from the first argument; the joining text is expanded at key time, not per
// row.
void KeyBetween(TRepsRun& run) {
  TPackField& p = Cur(run);
  const int every = StrToInt(Arg(run).trimmed());
  const QString text = ExpandOnce(R(run).Out(), RawArg(run));
  // The definition holds three rules; a fourth would have nowhere to go.
  if (static_cast<int>(p.Betweens.size()) >= TPackField::kMaxBetweens)
    RaiseRepsError(run, recGeneralError,
                   {QStringLiteral("-Between: не более %1 правил у одного -Pack или -PackVar")
                        .arg(TPackField::kMaxBetweens)},
                   false);
  p.Betweens.push_back({every, text});
  p.BuildsText = true;
}

void KeyEqualHide(TRepsRun& run) {
  // The key number is looked up once; the word's code index picks the mode: 1 gives ehNear, 2
  // gives ehAll, and anything else gives ehNone.
  static const int key = orvReps_KeyDefs::KeyByPath(QStringLiteral("PACKVAR.EQUALHIDE"));
  const qint16 i = orvReps_KeyDefs::ArgCodeIndex(key, 0, Arg(run).trimmed());
  Cur(run).EqualHide = i == 1 ? ehNear : i == 2 ? ehAll : ehNone;
}

void KeyEmptyHide(TRepsRun& run) { Cur(run).EmptyHide = true; }

void KeyFirstAndLast(TRepsRun& run) {
  TPackField& p = Cur(run);
  // FIRSTANDLAST switches ranges on, as RANGE does.
  p.FirstAndLast = p.RangeOn = true;
}

void KeyRange(TRepsRun& run) {
  TPackField& p = Cur(run);
  // The range is read with "." as decimal separator.
  p.Range = orvReps_Lib::StrToFloatDot(Arg(run).trimmed());
  p.RangeOn = true;
}

void KeyInRangeBetween(TRepsRun& run) { Cur(run).RangeSep = ExpandOnce(R(run).Out(), RawArg(run)); }

void KeyFormat(TRepsRun& run) { Cur(run).Format = Compile(R(run).Out(), RawArg(run)); }

// CLEARBY overwrites Fields; for a PACK definition that replaces the column list PACK gave.
void KeyClearBy(TRepsRun& run) { Cur(run).Fields = Arg(run); }

void KeyCol(TRepsRun& run) { Cur(run).ColName = Arg(run); }

const TKeyBinding kBindings[] = {
    {"PACKVAR", KeyPackVar, nullptr},
    {"PACK", KeyPack, nullptr},
    {"PACKVAR.SUM", KeySum, nullptr},
    {"PACKVAR.AVERAGE", KeyAverage, nullptr},
    {"PACKVAR.INVERSE", KeyInverse, nullptr},
    {"PACKVAR.START", KeyStart, nullptr},
    {"PACKVAR.BETWEEN", KeyBetween, nullptr},
    {"PACKVAR.FINAL", KeyFinal, nullptr},
    {"PACKVAR.EQUALHIDE", KeyEqualHide, nullptr},
    {"PACKVAR.EMPTYHIDE", KeyEmptyHide, nullptr},
    {"PACKVAR.FIRSTANDLAST", KeyFirstAndLast, nullptr},
    {"PACKVAR.RANGE", KeyRange, nullptr},
    {"PACKVAR.INRANGEBETWEEN", KeyInRangeBetween, nullptr},
    {"PACKVAR.FORMAT", KeyFormat, nullptr},
    {"PACKVAR.CLEARBY", KeyClearBy, nullptr},
    {"PACKVAR.COL", KeyCol, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

std::span<const TKeyBinding> PackBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
