// Column-span and row-span keys: COLSPAN (a joint heading over a range of columns) and
// ROWSPAN (cells of repeating values joined or blanked), with their style parameters.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/format_strings.h"
#include "reports/output/styles.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/part_preparation.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

#include <climits>

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_KeyArgs::RawArg;
using orvReps_MAINPrepare::TStyleKind;

// Four flag bits of the top key; shifted right by 3 they form the side mask 0 to 15 that
// ApplyStyleValue takes, where 15 means all four.
constexpr qint32 kSideFlags = 8 | 16 | 32 | 64;

// Resolves a key path to its catalog id.
int KeyOf(const char* path) { return orvReps_KeyDefs::KeyByPath(QString::fromLatin1(path)); }

// ---- COLSPAN --------------------------------------------------------------------------------

void KeyColSpan(TRepsRun& run) {
  // Each COLSPAN appends a union and makes it current, so the COLSPAN parameters that follow apply
  // to it. ItemIndex keeps the script position, or -1 without Pars.
  TRF& rf = R(run);
  TReportPart& p = *rf.CurPart;
  TUnionCol& u = p.Unions.UnionCols.emplace_back();
  rf.Cursors.CurUnion = &u;
  u.ItemIndex = run.Pars ? run.Pars->PC : -1;
  u.Props = TCellProp{};
  // These defaults equal COLSPAN.CENTER and COLSPAN.WRAP.
  u.Props.HAlign = 3;
  u.Props.Wrap = 1;
  // The side bits are cleared so that a later BORDER parameter starts with no sides chosen.
  orvReps_KeyArgs::TopFlags(run) &= ~kSideFlags;
  // "first,last": the last reference ends at the next comma; one reference is both.
  const QString refs = Arg(run);
  // For example, "3,5" gives FromRef "3" and ToRef "5", and "B" gives B for both. A non-negative
  // ParseNumRef result for either end marks the part as having numeric unions.
  QStringList items;
  orvReps_Lib::SplitList(items, refs, QLatin1Char(','));
  u.FromRef = items.value(0).trimmed();
  u.ToRef = items.size() > 1 ? items.at(1).trimmed() : u.FromRef;
  u.FromNum = orvReps_Span::ParseNumRef(u.FromRef);
  u.ToNum = orvReps_Span::ParseNumRef(u.ToRef);
  if (u.FromNum >= 0 || u.ToNum >= 0) p.Unions.HasNumUnions = true;
  // The heading is read raw and compiled once; the UTF-8 flag follows the output document.
  const QString heading = RawArg(run);
  u.Text = std::shared_ptr<TFormatCommands>(orvReps_FormatString::CompileFormatString(
      heading, rf.Out(), false, false, false, false, rf.Out().Document().WritesUtf8()));
}

// The argument is read before the union check, so it is consumed even when no union is current. A
// zero or negative count becomes 1.
void KeySubRows(TRepsRun& run) {
  const int n = StrToInt(Arg(run).trimmed());
  if (TUnionCol* u = R(run).Cursors.CurUnion) u->SubRows = qMax(1, n);
}

void KeySep(TRepsRun& run) {
  const QString sep = Arg(run);
  if (TUnionCol* u = R(run).Cursors.CurUnion) u->Sep = sep;
}

// ---- ROWSPAN ----------------------------------------------------------------------------------

void KeyRowSpan(TRepsRun& run) {
  // The word picks the mode: SPAN gives 1, HIDETEXT and HIDETEXTANDBORDERS give 2, and anything
  // else gives 0. Only HIDETEXTANDBORDERS also sets HideBorders.
  TRF& rf = R(run);
  TRowSpanDef& d = rf.Cursors.RowSpanDefs.emplace_back();
  rf.Cursors.CurRowSpan = &d;
  d.Fields = Arg(run);
  const QString word = orvReps_Lib::UpperCase(Arg(run).trimmed());
  d.Mode = word == QLatin1String("SPAN")                 ? 1
           : word == QLatin1String("HIDETEXT")           ? 2
           : word == QLatin1String("HIDETEXTANDBORDERS") ? 2
                                                         : 0;
  d.HideBorders = word == QLatin1String("HIDETEXTANDBORDERS");
  orvReps_KeyArgs::TopFlags(run) &= ~kSideFlags;
}

// Runs after the ROWSPAN parameters and marks a hidden style as given when the parameters left the
// hidden props different from an empty prop.
void KeyRowSpanAfter(TRepsRun& run) {
  if (TRowSpanDef* d = R(run).Cursors.CurRowSpan)
    d->HiddenStyleGiven = !orvReps_Styles::SameCellProp(d->HiddenProps, EmptyCellProp());
}

// The hidden text is kept raw, as written.
void KeyHiddenText(TRepsRun& run) {
  const QString text = RawArg(run);
  if (TRowSpanDef* d = R(run).Cursors.CurRowSpan) d->HiddenText = text;
}

void KeyChangeText(TRepsRun& run) {
  const QString word = Arg(run).trimmed();
  if (TRowSpanDef* d = R(run).Cursors.CurRowSpan)
    d->ChangeText = orvReps_Values::IsNotFalseWord(word);
}

// LAST, compared by SameText, becomes INT_MAX and so stands above any numeric level; other text is
// read as an integer.
qint32 LevelWord(const QString& text) {
  const QString t = text.trimmed();
  return orvReps_Lib::SameText(t, QStringLiteral("LAST")) ? INT_MAX : StrToInt(t);
}

void KeyTerminate(TRepsRun& run) {
  const qint32 level = LevelWord(Arg(run));
  if (TRowSpanDef* d = R(run).Cursors.CurRowSpan) d->TerminateLevel = level;
}

void KeyEqual(TRepsRun& run) {
  const qint32 level = LevelWord(Arg(run));
  if (TRowSpanDef* d = R(run).Cursors.CurRowSpan) d->EqualLevel = level;
}

// Only the word NULL sets IncludeNull; any other word clears it.
void KeyInclude(TRepsRun& run) {
  const QString word = Arg(run).trimmed();
  if (TRowSpanDef* d = R(run).Cursors.CurRowSpan)
    d->IncludeNull = orvReps_Lib::SameText(word, QStringLiteral("NULL"));
}

// ---- Style parameters of unions and hidden texts ------------------------------------------

TCellProp* Target(TRepsRun& run) { return orvReps_KeyProcs::SpanStyleTarget(run); }

// The style applies with mask 15, which covers every side.
template <TStyleKind Kind>
void KeyStyle(TRepsRun& run) {
  const QString text = Arg(run);
  if (TCellProp* t = Target(run)) orvReps_MAINPrepare::ApplyStyleValue(R(run).Out(), *t, Kind, text, 15);
}

// A non-numeric angle becomes 0; the value is narrowed to qint16.
void KeyRotate(TRepsRun& run) {
  bool ok = false;
  const int degrees = Arg(run).trimmed().toInt(&ok);
  if (TCellProp* t = Target(run)) t->Rotation = static_cast<qint16>(ok ? degrees : 0);
}

// Stores a fixed value in one member; the table below gives the values for each word.
template <qint32 TCellProp::*Field, qint32 Value>
void KeySet(TRepsRun& run) {
  if (TCellProp* t = Target(run)) t->*Field = Value;
}

// TOP, MIDDLE and BOTTOM set VAlign; any other word goes to HAlignByName.
void KeyAlign(TRepsRun& run) {
  const QString w = orvReps_Lib::UpperCase(Arg(run).trimmed());
  TCellProp* t = Target(run);
  if (!t) return;
  if (w == QLatin1String("TOP") || w == QLatin1String("MIDDLE") || w == QLatin1String("BOTTOM"))
    t->VAlign = orvReps_Values::VAlignByName(w);
  else
    t->HAlign = orvReps_Values::HAlignByName(w);
}

// WRAP gives 1, and any other word gives 2, the same value as COLSPAN.CUT.
void KeyWrapWord(TRepsRun& run) {
  const QString w = orvReps_Lib::UpperCase(Arg(run).trimmed());
  if (TCellProp* t = Target(run)) t->Wrap = w == QLatin1String("WRAP") ? 1 : 2;
}

// The kind and text are held until KeySidedAfter, which reads the side bits of the top key's
// flags.
template <TStyleKind Kind>
void KeySided(TRepsRun& run) {
  TRF& rf = R(run);
  rf.LevelKeys.PendingStyleKind = Kind;
  rf.LevelKeys.PendingStyleText = Arg(run);
  orvReps_KeyArgs::TopFlags(run) &= ~kSideFlags;
}

// With no side bit set the mask becomes all four sides. Flags 8|32 give mask (40>>3)&15 = 5.
void KeySidedAfter(TRepsRun& run) {
  TRF& rf = R(run);
  qint32& f = orvReps_KeyArgs::TopFlags(run);
  if ((f & kSideFlags) == 0) f |= kSideFlags;
  if (TCellProp* t = Target(run))
    orvReps_MAINPrepare::ApplyStyleValue(rf.Out(), *t, rf.LevelKeys.PendingStyleKind,
                                         rf.LevelKeys.PendingStyleText, (f >> 3) & 15);
}

using K = TStyleKind;

// ROWSPAN and the three sided COLSPAN keys also name an after handler.
const TKeyBinding kBindings[] = {
    {"COLSPAN", KeyColSpan, nullptr},
    {"COLSPAN.SUBROWS", KeySubRows, nullptr},
    {"COLSPAN.SEP", KeySep, nullptr},
    {"COLSPAN.WRAP", KeySet<&TCellProp::Wrap, 1>, nullptr},
    {"COLSPAN.CUT", KeySet<&TCellProp::Wrap, 2>, nullptr},
    {"COLSPAN.LEFT", KeySet<&TCellProp::HAlign, 2>, nullptr},
    {"COLSPAN.CENTER", KeySet<&TCellProp::HAlign, 3>, nullptr},
    {"COLSPAN.RIGHT", KeySet<&TCellProp::HAlign, 4>, nullptr},
    {"COLSPAN.TOP", KeySet<&TCellProp::VAlign, 2>, nullptr},
    {"COLSPAN.MIDDLE", KeySet<&TCellProp::VAlign, 3>, nullptr},
    {"COLSPAN.BOTTOM", KeySet<&TCellProp::VAlign, 4>, nullptr},
    {"COLSPAN.COLOR", KeyStyle<K::Color>, nullptr},
    {"COLSPAN.BGCOLOR", KeyStyle<K::BgColor>, nullptr},
    {"COLSPAN.FONT", KeyStyle<K::Font>, nullptr},
    {"COLSPAN.SIZE", KeyStyle<K::Size>, nullptr},
    {"COLSPAN.STYLE", KeyStyle<K::Style>, nullptr},
    {"COLSPAN.ROTATE", KeyRotate, nullptr},
    {"COLSPAN.BORDER", KeySided<K::Border>, KeySidedAfter},
    {"COLSPAN.BORDERCOLOR", KeySided<K::BorderColor>, KeySidedAfter},
    {"COLSPAN.BORDERSTYLE", KeySided<K::BorderStyle>, KeySidedAfter},
    {"ROWSPAN", KeyRowSpan, KeyRowSpanAfter},
    {"ROWSPAN.HIDDENTEXT", KeyHiddenText, nullptr},
    {"ROWSPAN.HIDDENTEXT.CHANGETEXT", KeyChangeText, nullptr},
    {"ROWSPAN.HIDDENTEXT.ALIGN", KeyAlign, nullptr},
    {"ROWSPAN.HIDDENTEXT.WRAP", KeyWrapWord, nullptr},
    {"ROWSPAN.HIDDENTEXT.COLOR", KeyStyle<K::Color>, nullptr},
    {"ROWSPAN.HIDDENTEXT.BGCOLOR", KeyStyle<K::BgColor>, nullptr},
    {"ROWSPAN.HIDDENTEXT.FONT", KeyStyle<K::Font>, nullptr},
    {"ROWSPAN.HIDDENTEXT.SIZE", KeyStyle<K::Size>, nullptr},
    {"ROWSPAN.HIDDENTEXT.STYLE", KeyStyle<K::Style>, nullptr},
    {"ROWSPAN.HIDDENTEXT.ROTATE", KeyRotate, nullptr},
    {"ROWSPAN.TERMINATE", KeyTerminate, nullptr},
    {"ROWSPAN.EQUAL", KeyEqual, nullptr},
    {"ROWSPAN.INCLUDE", KeyInclude, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// The target is chosen by the top key, whose ids are resolved once. When the top key is neither,
// or it has no current union or row span, the result is null and style parameters are read but
// dropped.
TCellProp* SpanStyleTarget(TRepsRun& run) {
  static const int colSpan = KeyOf("COLSPAN"), rowSpan = KeyOf("ROWSPAN");
  TRF& rf = R(run);
  const int top = orvReps_KeyArgs::TopKey(run);
  if (top == colSpan) return rf.Cursors.CurUnion ? &rf.Cursors.CurUnion->Props : nullptr;
  if (top == rowSpan) return rf.Cursors.CurRowSpan ? &rf.Cursors.CurRowSpan->HiddenProps : nullptr;
  return nullptr;
}

// The span views the static table.
std::span<const TKeyBinding> SpanBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
