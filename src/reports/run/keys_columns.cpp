// Column property keys record which areas, sides and value types they apply to; column setup
// finds, per column, the newest key whose column list names it.
#include "reports/run/keys_columns.h"

#include "platform/rtl/sysutils.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/run/run.h"

namespace {

// Views the run as its TRF, the same way orvReps_KeyArgs::R does.
TRF& R(TRepsRun& run) { return static_cast<TRF&>(run); }

// The state bits of the history entry of the top-level key being run. Sub-keys set these bits and
// after-procedures complete them.
qint32& Flags(TRepsRun& run) { return run.Pars->KeyHistory.at(run.Pars->TopEntry).Flags; }

constexpr qint32 kAreas = 1 | 2 | 4;         // HEAD, TOTAL, BODY
constexpr qint32 kSides = 8 | 16 | 32 | 64;  // LEFT, TOP, RIGHT, BOTTOM
// Value-type bits share the values 8 to 64 with the side bits, so a key's flags use either sides
// or value types, never both in one meaning.
constexpr qint32 kCellTypes = 8 | 16 | 32 | 64 | 128;
// The NULL value types use the bit values of the areas, 1 to 4, which is why NULL takes no area
// defaults.
constexpr qint32 kNullTypes = 1 | 2 | 4 | 8 | 16;

// Asks the parameters for the key's argument count and discards the result.
void SkipArgs(TRepsRun& run) { run.Pars->KeyArgCount(); }

// Spec fields are read from the column list before the flags are cleared. Clearing means only this
// key's sub-keys set bits, and the after-procedure then fills in defaults.
void KeyProps(TRepsRun& run) {
  orvReps_KeyProcs::PrepareSpecFields(R(run));
  Flags(run) = 0;
  SkipArgs(run);
}

// Like KeyProps, but it also records the key's arguments among the prepared arguments that
// PreparedArgForColumn searches.
void KeyCellPrepArgs(TRepsRun& run) {
  orvReps_KeyProcs::PrepareSpecFields(R(run));
  orvReps_RepClasses::PrepKeyArgs(R(run), 0, true);
  Flags(run) = 0;
}

// Visibility keys only record spec fields. They neither clear nor default the flags.
void KeyColsVisibility(TRepsRun& run) {
  orvReps_KeyProcs::PrepareSpecFields(R(run));
  SkipArgs(run);
}

// Defaults for the bits a key left unset: areas, then sides or value types by the key.
template <qint32 Areas, qint32 Others>
void AfterDefaults(TRepsRun& run) {
  // Each group is filled only when none of its bits is set. COLOR with no sub-key gives 7, while
  // COLOR.BODY alone stays 4. BORDER.TOP alone gives 16 | 7 = 23.
  qint32& f = Flags(run);
  if ((f & kAreas) == 0) f |= Areas;
  if (Others && (f & Others) == 0) f |= Others;
}

template <qint32 Areas, qint32 Others>
void AfterProps(TRepsRun& run) {
  AfterDefaults<Areas, Others>(run);
  orvReps_KeyProcs::CopyFlagsToSpecFields(R(run));
}

template <qint32 Areas, qint32 Others>
void AfterCellPrepArgs(TRepsRun& run) {
  // Defaults come first so that SetPrepArgsFlagsFromKey and the spec fields see the final bits.
  AfterDefaults<Areas, Others>(run);
  orvReps_RepClasses::SetPrepArgsFlagsFromKey(run);
  orvReps_KeyProcs::CopyFlagsToSpecFields(R(run));
}

// NULL has no areas: only the value types.
void AfterNull(TRepsRun& run) {
  qint32& f = Flags(run);
  // With no NULL sub-key, all five value types apply (31).
  if ((f & kNullTypes) == 0) f |= kNullTypes;
  orvReps_KeyProcs::CopyFlagsToSpecFields(R(run));
}

template <qint32 Bit>
void SetBit(TRepsRun& run) {
  Flags(run) |= Bit;
}

// The limit falls back to 2147483647 when it is empty or not a number. The mode is upper-cased but
// not trimmed: BREAK gives 2, WRAP gives 3, and anything else, " WRAP" included, gives 1.
void KeyTextSplit(TRepsRun& run) {
  TReportPart& p = *R(run).CurPart;
  QString limit, mode;
  run.NextKeyArg(limit);
  run.NextKeyArg(mode);
  p.ColKeys.TextSplitLimit = StrToIntDef(limit.trimmed(), 2147483647);
  mode = orvReps_Lib::UpperCase(mode);
  p.ColKeys.TextSplitMode = mode == QLatin1String("BREAK")  ? 2
                            : mode == QLatin1String("WRAP") ? 3
                                                            : 1;
}

// CELLSPLIT records no spec fields. Its after-procedure only applies defaults and copies nothing
// to spec fields.
void KeyCellSplit(TRepsRun& run) {
  Flags(run) = 0;
  SkipArgs(run);
}

// Sub-keys shared through the catalogue's aliases: COLOR's HEAD/TOTAL/BODY serve every key
// with areas, BORDER's sides the border, margin and alignment keys, CELLFORMAT's value types
// CELLWRAP and CELLSPLIT.
const TKeyBinding kBindings[] = {
    {"ALIGN", KeyProps, AfterProps<kAreas, 0>},
    {"ALIGN.CENTER", SetBit<128>, nullptr},
    {"ALIGN.MIDDLE", SetBit<256>, nullptr},
    {"CELLFORMULA", KeyProps, AfterProps<4, 0>},
    {"CELLFORMAT", KeyCellPrepArgs, AfterCellPrepArgs<2 | 4, kCellTypes>},
    {"CELLFORMAT.STRING", SetBit<8>, nullptr},
    {"CELLFORMAT.FLOAT", SetBit<16>, nullptr},
    {"CELLFORMAT.INTEGER", SetBit<32>, nullptr},
    {"CELLFORMAT.BOOLEAN", SetBit<64>, nullptr},
    {"CELLFORMAT.DATETIME", SetBit<128>, nullptr},
    {"CELLWRAP", KeyCellPrepArgs, AfterCellPrepArgs<2 | 4, kCellTypes>},
    {"CELLSPLIT", KeyCellSplit, AfterDefaults<kAreas, kCellTypes>},
    {"TEXTSPLIT", KeyTextSplit, nullptr},
    {"FORMAT", KeyProps, AfterProps<kAreas, 0>},
    {"NULL", KeyProps, AfterNull},
    {"NULL.STRING", SetBit<1>, nullptr},
    {"NULL.FLOAT", SetBit<2>, nullptr},
    {"NULL.INTEGER", SetBit<4>, nullptr},
    {"NULL.BOOLEAN", SetBit<8>, nullptr},
    {"NULL.DATETIME", SetBit<16>, nullptr},
    {"HIDE", KeyColsVisibility, nullptr},
    {"COLS", KeyColsVisibility, nullptr},
    {"COLSLEVEL", KeyColsVisibility, nullptr},
    {"NOVISIBLE", KeyColsVisibility, nullptr},
    {"COLOR", KeyProps, AfterProps<kAreas, 0>},
    {"COLOR.HEAD", SetBit<1>, nullptr},
    {"COLOR.TOTAL", SetBit<2>, nullptr},
    {"COLOR.BODY", SetBit<4>, nullptr},
    {"BGCOLOR", KeyProps, AfterProps<kAreas, 0>},
    {"FONT", KeyProps, AfterProps<kAreas, 0>},
    {"SIZE", KeyProps, AfterProps<kAreas, 0>},
    {"STYLE", KeyProps, AfterProps<kAreas, 0>},
    {"ROTATE", KeyProps, AfterProps<kAreas, 0>},
    {"BORDERCOLOR", KeyProps, AfterProps<kAreas, kSides>},
    {"BORDERSTYLE", KeyProps, AfterProps<kAreas, kSides>},
    {"BORDER", KeyProps, AfterProps<kAreas, kSides>},
    {"BORDER.LEFT", SetBit<8>, nullptr},
    {"BORDER.TOP", SetBit<16>, nullptr},
    {"BORDER.RIGHT", SetBit<32>, nullptr},
    {"BORDER.BOTTOM", SetBit<64>, nullptr},
    {"MARG", KeyProps, AfterProps<kAreas, kSides>},
};

}  // namespace

namespace orvReps_MAINPrepare {

// Starts no later than the last history entry and stops at the report's first key. Filters apply
// in order: same key, all Required bits, at least one AnyOf bit; kAnyBits switches a filter off.
// With Skip 1 the newest qualifying entry is passed over. A selected entry that names the column
// as excluded ends the search with -1 instead of looking further back.
int FindKeyForColumn(TRF& rf, const TColumnKeyQuery& q) {
  const TRepsPars& pars = *rf.Pars;
  const int from = qMin(pars.TopEntry - 1, static_cast<int>(pars.KeyHistory.size()) - 1);
  int skip = q.Skip;
  for (int i = from; i >= qMax(0, rf.Script.FirstKeyOfReport); --i) {
    const TIndOfKeys& e = pars.KeyHistory[i];
    if (pars.Item(e.ItemIndex).Key != q.Key) continue;
    if (q.Required != kAnyBits && (e.Flags & q.Required) != q.Required) continue;
    if (q.AnyOf != kAnyBits && (e.Flags & q.AnyOf) == 0) continue;
    bool include = true;
    // The column list is the item right after the key, expanded before matching. A negative match
    // result means the list does not name the column.
    const QString list = rf.FormatArg(pars.GetItemText(e.ItemIndex + 1));
    if (orvReps_Values::MatchInList(0, 0, q.Alias, q.FieldName, list, include) < 0) continue;
    if (skip-- > 0) continue;
    if (!include) return -1;
    // FoundKeyFlags changes only when an entry is found; a -1 result leaves the previous value.
    rf.Prep.FoundKeyFlags = e.Flags;
    return i;
  }
  return -1;
}

// The values are the items two and three places after the key, each expanded.
bool KeyValuesForColumn(TRF& rf, const TColumnKeyQuery& q, QString& value1, QString& value2) {
  const int i = FindKeyForColumn(rf, q);
  if (i < 0) return false;
  const int item = rf.Pars->KeyHistory[i].ItemIndex;
  value1 = rf.FormatArg(rf.Pars->GetItemText(item + 2));
  value2 = rf.FormatArg(rf.Pars->GetItemText(item + 3));
  return true;
}

bool KeyValueForColumn(TRF& rf, const TColumnKeyQuery& q, QString& value) {
  const int i = FindKeyForColumn(rf, q);
  if (i < 0) return false;
  value = rf.FormatArg(rf.Pars->GetItemText(rf.Pars->KeyHistory[i].ItemIndex + 2));
  return true;
}

bool KeyListedColumn(TRF& rf, const TColumnKeyQuery& q) { return FindKeyForColumn(rf, q) >= 0; }

// Uses the same filters and Skip rule as FindKeyForColumn. The column list is Arg1 as stored,
// without expansion, and the values come from Arg2 and Arg3. value2 may be null when only one
// value is wanted.
int PreparedArgForColumn(TRunPrepKeys& prep, const TColumnKeyQuery& q, QString& value1,
                         QString* value2) {
  int skip = q.Skip;
  for (int k = prep.PrepArgsKeys.Count() - 1; k >= 0; --k) {
    const TprepArgsKey& e = prep.PrepArgsKeys.GetItem(k);
    if (e.Key != q.Key) continue;
    if (q.Required != kAnyBits && (e.Option & q.Required) != q.Required) continue;
    if (q.AnyOf != kAnyBits && (e.Option & q.AnyOf) == 0) continue;
    bool include = true;
    if (orvReps_Values::MatchInList(0, 0, q.Alias, q.FieldName, e.Arg1, include) < 0) continue;
    if (skip-- > 0) continue;
    if (!include) return -1;
    value1 = e.Arg2;
    if (value2) *value2 = e.Arg3;
    prep.FoundKeyFlags = e.Option;
    return k;
  }
  return -1;
}

}  // namespace orvReps_MAINPrepare

namespace orvReps_KeyProcs {

// Peeks the first argument without consuming it. The count is reset first, so a list without '~'
// adds no fields and CopyFlagsToSpecFields then copies nothing. Items without '~' become the base,
// and the first tilde item after a base starts a run. "A,B~1,B~2,C,D~x" adds B~1 (start, base A),
// B~2, and D~x (start, base C).
void PrepareSpecFields(TRF& rf) {
  rf.Prep.SpecFieldCount = 0;
  QString list;
  rf.PeekKeyArg(list, 1);
  if (!list.contains(QLatin1Char('~'))) return;
  TReportPart& p = *rf.CurPart;
  QString base, item;
  bool inRun = false;
  int pos = 1;
  for (bool more = !list.isEmpty(); more;) {
    more = orvReps_Lib::NextItem(item, list, pos, QLatin1Char(','));
    if (!item.contains(QLatin1Char('~'))) {
      base = item;
      inRun = false;
      continue;
    }
    TSpecField f;
    f.Text = item;
    f.Start = !inRun;
    f.Entry = rf.Pars->TopEntry;
    if (f.Start) f.BaseText = base;
    inRun = true;
    p.ColKeys.SpecFields.push_back(f);
    ++rf.Prep.SpecFieldCount;
  }
}

// The last SpecFieldCount fields are the ones this key appended, so they receive its final flags.
// The count is clipped to the list size.
void CopyFlagsToSpecFields(TRF& rf) {
  auto& fields = rf.CurPart->ColKeys.SpecFields;
  const qint32 flags = rf.Pars->KeyHistory.at(rf.Pars->TopEntry).Flags;
  const int n = qMin<int>(rf.Prep.SpecFieldCount, static_cast<int>(fields.size()));
  for (int i = static_cast<int>(fields.size()) - n; i < static_cast<int>(fields.size()); ++i)
    fields[i].Flags = flags;
}

// The span views a static table and stays valid for the whole program.
std::span<const TKeyBinding> ColumnBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
