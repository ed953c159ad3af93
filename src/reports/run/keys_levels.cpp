// Grouping-level keys (GROUPBY, LEVEL, BREAK, MIN, MAX, NEWHEADBY), the head and tail switches
// and the small part and run options of the report output (NOCOL, UNDERLINE, SEPSTR, STICK,
// DEFFONT, DEFSIZE, DEFSTYLE, OPTIONS VIEW and TITLE, COPY).
#include "platform/rtl/stringfuncs.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/styles.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"
#include "reports/run/keys_arguments_p.h"

#include <cmath>

namespace {

using orvReps_KeyArgs::R;
using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::RawArg;

QString UpperArg(TRepsRun& run) { return orvReps_Lib::UpperCase(Arg(run)); }

// Parses the trimmed argument with StrToInt.
int IntArg(TRepsRun& run) { return StrToInt(Arg(run).trimmed()); }

bool InGroupBy(const TRepsRun& run) {
  // The GROUPBY key id is looked up once, on the first call.
  static const int groupBy = orvReps_KeyDefs::KeyByPath(QStringLiteral("GROUPBY"));
  const TRepsPars& pars = *run.Pars;
  // A TopEntry outside the history counts as not being inside GROUPBY.
  if (pars.TopEntry < 0 || pars.TopEntry >= static_cast<int>(pars.KeyHistory.size())) return false;
  // True only when the item recorded for the top history entry is the GROUPBY key.
  return pars.Item(pars.KeyHistory[pars.TopEntry].ItemIndex).Key == groupBy;
}

// BREAK, MIN, MAX, LEVEL, HEAD and TAIL act on the current level inside GROUPBY, on level 0
// otherwise (which then becomes current).
TGroupBy& KeyLevel(const TRepsRun& run, TLevelKeyDraft& keys, TGroupBys& levels) {
  // Resetting CurGroupIndex also moves later keys that call CurrentLevel directly, such as
  // LEVEL.ROWS, to level 0.
  if (!InGroupBy(run)) keys.CurGroupIndex = 0;
  return keys.CurrentLevel(levels);
}

// Maps the word to a hide kind, then lets ResolveHideType adjust it by whether the document can
// hide rows.
qint32 HideType(const TRepsOutput& out, const QString& word) {
  return orvReps_Groups::ResolveHideType(orvReps_Values::HideKindByName(word),
                                         out.Document().HidesRows());
}

// "On"/"True"/"Yes" true, "Off"/"False"/"No" false, any other word the default.
bool OnOffWord(const QString& word, bool def) { return orvReps_KeyDefs::ArgBool(word, def); }

std::shared_ptr<TFormatCommands> Compile(TRepsOutput& out, const QString& text) {
  // Compiles with every option flag off, unlike CompileAreaText below.
  return orvReps_FormatString::CompileFormatString(text, out, false, false, false, false, false);
}

// Head and tail texts as escaped markup in every markup: they carry data (an organisation's
// name, a document's number) that must not become markup in the file; a line break becomes
// the document's own (a browser joins lines broken by CR LF). Their blanks stay blanks, so a
// long title wraps as it did.
std::shared_ptr<TFormatCommands> CompileAreaText(TRepsOutput& out, const QString& text) {
  return orvReps_FormatString::CompileFormatString(text, out, out.Document().EscapesStoredText(),
                                                   false, false, false, false, true);
}

// ---- Levels -------------------------------------------------------------------------------

void KeyGroupBy(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBys& levels = rf.CurPart->GroupBys;
  // The new level is appended and becomes current before its defaults are set.
  TGroupBy& g = levels.Add();
  const QString fields = Arg(run);
  rf.LevelKeys.CurGroupIndex = levels.Count() - 1;
  // Only the first EACHROW level (any case) is recorded as ForcedLevel. A later EACHROW does not
  // move it.
  if (levels.ForcedLevel < 0 && orvReps_Lib::UpperCase(fields) == QLatin1String("EACHROW"))
    levels.ForcedLevel = rf.LevelKeys.CurGroupIndex;
  // Defaults are applied before GroupFields, so the raw field text, not upper-cased, is what
  // remains.
  g.InitDefaults();
  g.GroupFields = fields;
}

TRowGrpConstrMeasure MeasureByWord(const QString& word) {
  const QString w = orvReps_Lib::UpperCase(word);
  // Any word other than ROWS or SUBROWS gives rgmNotSet.
  return w == QLatin1String("ROWS")      ? rgmRows
         : w == QLatin1String("SUBROWS") ? rgmSubRows
                                         : rgmNotSet;
}

void NoteRowLimit(TReportPart& p, int level, TRowGrpConstrMeasure measure) {
  // CountsSubRows is only ever turned on here. LimitLevel takes the level of the latest MIN or
  // MAX, so the last one wins.
  if (measure == rgmSubRows) p.LevelRows.CountsSubRows = true;
  p.LevelRows.LimitLevel = level;
}

void KeyMin(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = KeyLevel(rf, rf.LevelKeys, rf.CurPart->GroupBys);
  // Arguments are read in order: the measure word, then the count.
  g.MinMeasure = MeasureByWord(Arg(run));
  g.MinCount = IntArg(run);
  NoteRowLimit(*rf.CurPart, rf.LevelKeys.CurGroupIndex, g.MinMeasure);
}

void KeyMax(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = KeyLevel(rf, rf.LevelKeys, rf.CurPart->GroupBys);
  g.MaxMeasure = MeasureByWord(Arg(run));
  g.MaxCount = IntArg(run);
  // A word's index in this list becomes the action value, so the order must follow
  // TRowGrpConstrAction.
  static const char* const actions[] = {"NEWGROUP", "HIDE", "DELIFCANTHIDE", "DEL", "SHOW"};
  const QString w = UpperArg(run);
  // An unknown or empty word leaves rgaNewGroup.
  g.MaxAction = rgaNewGroup;
  for (int i = 0; i < 5; ++i)
    if (w == QLatin1String(actions[i])) g.MaxAction = static_cast<TRowGrpConstrAction>(i);
  NoteRowLimit(*rf.CurPart, rf.LevelKeys.CurGroupIndex, g.MaxMeasure);
}

void KeyContinue(TRepsRun& run) {
  TRF& rf = R(run);
  // Uses CurrentLevel directly, so outside GROUPBY this acts on whatever level is current instead
  // of resetting to level 0.
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  g.ContinueNextPart = UpperArg(run) == QLatin1String("NEXTPART");
  // NEXTPART also marks the produced output as cyclic and continued. Another word clears only
  // ContinueNextPart and leaves those two flags.
  if (g.ContinueNextPart) rf.Produced.CyclicPart = rf.Produced.Continued = true;
}

void KeyLevelKey(TRepsRun& run) {
  // LEVEL on its own marks the chosen level as having an outline.
  KeyLevel(run, R(run).LevelKeys, R(run).CurPart->GroupBys).HasOutline = true;
}

void KeyLevelRows(TRepsRun& run) {
  TRF& rf = R(run);
  rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys).RowsType = HideType(rf.Out(), Arg(run));
}

void KeyLevelHide(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).RowsType = rhtHide;
}

void KeyRowsIf(TRepsRun& run) {
  TRF& rf = R(run);
  // The part-wide flag records that at least one ROWSIF rule exists.
  rf.CurPart->LevelRows.HasRowsIf = true;
  TLevelHideCond rule;
  rule.Condition = orvReps_CellWriters::CompileFormula(rf.Out(), Arg(run));
  // The rule goes to the current level. LEVEL.ROWSIF.INLEVEL then adds targets to this last rule.
  rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys).RowsIfRules.push_back(std::move(rule));
}

void KeyInLevel(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  const QString target = UpperArg(run).trimmed();
  // BODY gives -1, CURLEVEL gives the current level's index, a number gives itself, and anything
  // else gives -2.
  qint32 level = -2;
  if (target == QLatin1String("BODY"))
    level = -1;
  else if (target == QLatin1String("CURLEVEL"))
    level = rf.LevelKeys.CurGroupIndex;
  else if (!TryStrToInt(target, level))
    level = -2;
  const qint32 hide = HideType(rf.Out(), Arg(run));
  // Without a ROWSIF rule on the current level, the target is dropped. Both arguments are still
  // read.
  if (!g.RowsIfRules.empty()) g.RowsIfRules.back().Targets.emplace_back(level, hide);
}

void KeyLevelArea(TRepsRun& run, bool from) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  qint32 n = 0;
  // StyleAreaByName returns the area and fills n with the number that goes with it.
  const qint32 area = orvReps_Values::StyleAreaByName(UpperArg(run).trimmed(), n);
  (from ? g.FromArea : g.ToArea) = area;
  (from ? g.FromNum : g.ToNum) = n;
}
void KeyLevelFrom(TRepsRun& run) { KeyLevelArea(run, true); }
void KeyLevelTo(TRepsRun& run) { KeyLevelArea(run, false); }

// AfterAll[+n|-n] followed by Page, Sheet, Sheet:name or File; any other first word: no break.
void KeyBreak(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = KeyLevel(rf, rf.LevelKeys, rf.CurPart->GroupBys);
  // Any earlier sheet name is dropped, so only a BREAK of sheet kind carries one.
  g.SheetName.reset();
  const QString first = Arg(run);
  static const QLatin1String afterAll("AFTERALL");
  if (!first.startsWith(afterAll, Qt::CaseInsensitive)) {
    g.BreakKind = 0;
    // The kind argument is still consumed, so both forms of BREAK read two arguments.
    RawArg(run);
    return;
  }
  QString rest = first.mid(afterAll.size());
  int i = 0;
  while (i < rest.size() && rest[i] <= QLatin1Char(' ')) ++i;
  rest = rest.mid(i);
  g.BreakOffset = 0;
  if (!rest.isEmpty()) {
    const int sign = rest[0] == QLatin1Char('+') ? 1 : rest[0] == QLatin1Char('-') ? -1 : 0;
    // "AfterAll+2" gives 2 and "AfterAll - 1" gives -1. "AfterAll 3" has no sign, so its offset is
    // 0, as is "AfterAll+x".
    g.BreakOffset = sign * StrToIntDef(rest.mid(1).trimmed(), 0);
  }
  // The kind is matched upper-cased, but the sheet name is cut from the raw text to keep its case.
  const QString kind = RawArg(run);
  const QString upper = orvReps_Lib::UpperCase(kind);
  static const QLatin1String sheetColon("SHEET:");
  g.BreakKind = upper == QLatin1String("PAGE")    ? 1
                : upper == QLatin1String("SHEET") ? 2
                : upper.startsWith(sheetColon)    ? 2
                : upper == QLatin1String("FILE")  ? 3
                                                  : 0;
  if (g.BreakKind == 2) {
    QString name = upper.startsWith(sheetColon) ? kind.mid(sheetColon.size()) : QString();
    // SHEET or an empty "Sheet:" falls back to the built-in default name, which is compiled like a
    // given one.
    if (name.isEmpty()) name = QStringLiteral("Лист[?SheetNum]");
    g.SheetName = Compile(rf.Out(), name);
  }
}

void KeyBreakPage(TRepsRun& run) {
  // Only MAYBENEXT sets the flag; any other word clears it.
  R(run).LevelKeys.BreakPageMayFollow = UpperArg(run) == QLatin1String("MAYBENEXT");
}

void KeyNewHeadBy(TRepsRun& run) {
  R(run).LevelKeys.NewHeadBy = UpperArg(run);
  // The flag lets a NEWHEADBY with an empty value be told apart from no NEWHEADBY at all.
  R(run).LevelKeys.NewHeadByGiven = true;
}

// ---- Head and tail ------------------------------------------------------------------------

void KeyHead(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = KeyLevel(rf, rf.LevelKeys, rf.CurPart->GroupBys);
  // Selecting the head makes later HEAD.SEPS, HEAD.TEXTS and HEAD.ROWSLESS write into the head's
  // slots.
  rf.LevelKeys.HeadTailSel = 0;
  g.HeadStyleKeys.clear();
  g.HeadShowing = true;
  g.HeadShowTotal = false;
  // Each HEAD puts the head settings of its level back to these defaults before its sub-keys run.
  g.HeadSeps[0] = g.HeadSeps[1] = QStringLiteral("--");
  g.ShowGroup = true;
  g.NumCols = false;
  g.NumColsProps = EmptyCellProp();
  g.NumColsSeps[0].clear();
  g.NumColsSeps[1] = QStringLiteral("--");
}

void KeyTail(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = KeyLevel(rf, rf.LevelKeys, rf.CurPart->GroupBys);
  // Selecting the tail makes later TAIL.* keys that read HeadTailSel write into the tail's slots.
  rf.LevelKeys.HeadTailSel = 1;
  g.TailStyleKeys.clear();
  g.TailShowing = true;
  g.TailShowHead = false;
  g.TailSeps[0] = g.TailSeps[1] = QStringLiteral("--");
  g.LegendProps = EmptyCellProp();
  g.LegendProps.HAlign = 4;
  // The legend column range is reset, so TAIL.LEGEND.FROM and TO must follow this TAIL.
  g.LegendFrom = g.LegendTo = 0;
  g.HasTexts = false;
}

void LegendDefault(TGroupBy& g) {
  // A legend already set, for example by TAIL.LEGEND, is kept. Nothing here clears Legend.
  if (g.Legend) return;
  g.LegendText = QStringLiteral("Итого:");
  g.Legend = true;
}

void KeyTailAfter(TRepsRun& run) {
  // After every TAIL key the level has a legend: the given one, or the built-in default text.
  LegendDefault(R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys));
}

void KeyShowing(TRepsRun& run) {
  // An unknown word counts as on (true).
  R(run).LevelKeys.Showing(R(run).CurPart->GroupBys) = OnOffWord(Arg(run), true);
}
void KeyHide(TRepsRun& run) { R(run).LevelKeys.Showing(R(run).CurPart->GroupBys) = false; }

void KeyRowsLess(TRepsRun& run) {
  TRF& rf = R(run);
  // Kind 3 is the default until HEAD.ROWSLESS.FORROWS replaces it. The previous pending rule is
  // wiped first.
  rf.LevelKeys.PendingRowsLessKind = 3;
  rf.LevelKeys.PendingRowsLess = {};
  // Arguments are read in order: the threshold, then the hide word.
  rf.LevelKeys.PendingRowsLess.Threshold = IntArg(run);
  rf.LevelKeys.PendingRowsLess.Action = HideType(rf.Out(), Arg(run));
}

void KeyRowsLessForRows(TRepsRun& run) {
  R(run).LevelKeys.PendingRowsLessKind = orvReps_Values::RowKindByName(UpperArg(run));
}

void KeyRowsLessForParts(TRepsRun& run) {
  TRF& rf = R(run);
  QStringList items;
  orvReps_Lib::SplitList(items, UpperArg(run), QLatin1Char(','));
  for (const QString& item : items) {
    qint32 n = 0;
    const qint32 area = orvReps_Values::StyleAreaByName(item.trimmed(), n);
    // Areas 0 to 10 each set their own bit, so area 2 sets bit 4. Areas of 11 or more are ignored.
    if (area < 11) rf.LevelKeys.PendingRowsLess.Areas |= 1 << area;
  }
}

// The first free slot of the row kind, else the second one.
void KeyRowsLessAfter(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  // Picks the head or tail pair, then pair 0 for kind 3 and pair 1 for any other kind.
  auto& rules = (rf.LevelKeys.HeadTailSel == 0
                     ? g.HeadRowsLess
                     : g.TailRowsLess)[rf.LevelKeys.PendingRowsLessKind == 3 ? 0 : 1];
  (rules[0].Action == 0 ? rules[0] : rules[1]) = rf.LevelKeys.PendingRowsLess;
}

void KeyShowingTotal(TRepsRun& run) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  // An unknown word counts as off. Turning it on also supplies the default legend when none
  // exists.
  g.HeadShowTotal = OnOffWord(Arg(run), false);
  if (g.HeadShowTotal) LegendDefault(g);
}

void KeyShowTotal(TRepsRun& run) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  g.HeadShowTotal = true;
  LegendDefault(g);
}

void KeySeps(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  // Two separators are read in order into the head's or tail's pair, as HeadTailSel selects.
  QString* seps = rf.LevelKeys.HeadTailSel == 0 ? g.HeadSeps : g.TailSeps;
  seps[0] = Arg(run);
  seps[1] = Arg(run);
}

void KeyTexts(TRepsRun& run) {
  TRF& rf = R(run);
  // A page mask of 0 means all pages until HFIRST, HSEQUEL or HLAST add bits.
  rf.LevelKeys.PendingTextsPages = 0;
  rf.LevelKeys.PendingTexts[0] = RawArg(run);
  rf.LevelKeys.PendingTexts[1] = RawArg(run);
}

void KeyTextsFirst(TRepsRun& run) { R(run).LevelKeys.PendingTextsPages |= 1; }
void KeyTextsSequel(TRepsRun& run) { R(run).LevelKeys.PendingTextsPages |= 2; }
// Bits 1, 2 and 4 stand for pages 0, 1 and 2 in KeyTextsAfter.
void KeyTextsLast(TRepsRun& run) { R(run).LevelKeys.PendingTextsPages |= 4; }

// The first page kind taken compiles the texts; the later ones share them. An empty text
// leaves its slots as they were.
void KeyTextsAfter(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  // Head texts use slots 0 and 1 and tail texts use slots 2 and 3, so the tail's second text goes
  // to slot 3.
  const int base = rf.LevelKeys.HeadTailSel == 0 ? 0 : 2;
  for (int j = 0; j < 2; ++j) {
    if (rf.LevelKeys.PendingTexts[j].isEmpty()) continue;
    std::shared_ptr<TFormatCommands> text;
    for (int page = 0; page < 3; ++page) {
      // With mask 5 (HFIRST and HLAST), only pages 0 and 2 are filled.
      if (rf.LevelKeys.PendingTextsPages != 0 && !(rf.LevelKeys.PendingTextsPages & (1 << page)))
        continue;
      if (!text) text = CompileAreaText(rf.Out(), rf.LevelKeys.PendingTexts[j]);
      g.Texts[base + j][page] = text;
      // Clearing the frame name and flag lets the compiled text replace a frame set for this slot
      // earlier.
      g.TextFrames[base + j][page].clear();
      g.FrameTexts[base + j][page] = false;
    }
  }
  // Head texts hide the level's group line. Tail texts set HasTexts only when at least one text is
  // non-empty.
  if (rf.LevelKeys.HeadTailSel == 0)
    g.ShowGroup = false;
  else if (!rf.LevelKeys.PendingTexts[0].isEmpty() || !rf.LevelKeys.PendingTexts[1].isEmpty())
    g.HasTexts = true;
}

// FRAMES: the slots take the frame names; the frames are compiled when the part is prepared,
// once every frame key has run.
void KeyFramesAfter(TRepsRun& run) {
  TRF& rf = R(run);
  TGroupBy& g = rf.LevelKeys.CurrentLevel(rf.CurPart->GroupBys);
  const int base = rf.LevelKeys.HeadTailSel == 0 ? 0 : 2;
  for (int j = 0; j < 2; ++j) {
    if (rf.LevelKeys.PendingTexts[j].isEmpty()) continue;
    for (int page = 0; page < 3; ++page) {
      if (rf.LevelKeys.PendingTextsPages != 0 && !(rf.LevelKeys.PendingTextsPages & (1 << page)))
        continue;
      // The compiled text is dropped so that only the frame name stays in the slot.
      g.Texts[base + j][page].reset();
      g.TextFrames[base + j][page] = rf.LevelKeys.PendingTexts[j];
      g.FrameTexts[base + j][page] = false;
    }
  }
  // This has the same effect on ShowGroup and HasTexts as KeyTextsAfter.
  if (rf.LevelKeys.HeadTailSel == 0)
    g.ShowGroup = false;
  else if (!rf.LevelKeys.PendingTexts[0].isEmpty() || !rf.LevelKeys.PendingTexts[1].isEmpty())
    g.HasTexts = true;
}

void KeyShowingGroup(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).ShowGroup = OnOffWord(Arg(run), true);
}
void KeyShowGroup(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).ShowGroup = true;
}
void KeyHideGroup(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).ShowGroup = false;
}
void KeyUseTotal(TRepsRun& run) {
  // The word is upper-cased first; only a word IsTrueWord accepts turns UseTotal on.
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).UseTotal =
      orvReps_Values::IsTrueWord(UpperArg(run));
}
void KeyNumCols(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).NumCols = true;
}

void KeyNcSeps(TRepsRun& run) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  g.NumColsSeps[0] = Arg(run);
  g.NumColsSeps[1] = Arg(run);
}

void KeyTailLegend(TRepsRun& run) {
  TGroupBy& g = R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys);
  // Setting the legend resets its column range, so TAIL.LEGEND.FROM and TO must come after it.
  g.LegendText = RawArg(run);
  g.Legend = true;
  g.LegendFrom = g.LegendTo = 0;
}
void KeyLegendFrom(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).LegendFrom = IntArg(run);
}
void KeyLegendTo(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).LegendTo = IntArg(run);
}

void KeyShowingHead(TRepsRun& run) {
  // An unknown word counts as off.
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).TailShowHead = OnOffWord(Arg(run), false);
}
void KeyShowHead(TRepsRun& run) {
  R(run).LevelKeys.CurrentLevel(R(run).CurPart->GroupBys).TailShowHead = true;
}

// ---- Part and run options -----------------------------------------------------------------

void KeyNoCol(TRepsRun& run) { R(run).CurPart->Layout.ColumnsFormatting = false; }
void KeyAppend(TRepsRun& run) { R(run).Output.AppendMode = true; }

void KeyUnderline(TRepsRun& run) {
  TReportPart& p = *R(run).CurPart;
  // A non-number gives 0. The mask is the second argument, kept as given.
  p.Layout.UnderlineEvery = StrToIntDef(Arg(run).trimmed(), 0);
  p.Layout.UnderlineMask = Arg(run);
}

void KeySepStr(TRepsRun& run) { R(run).Output.SepStr = Arg(run); }

void KeyStick(TRepsRun& run) {
  TReportPart& p = *R(run).CurPart;
  const QString code = UpperArg(run);
  // Both ALL and TAIL turn LineBreaks off. Any other word turns it on and leaves StickTail as it
  // was.
  p.LineBreaks = code != QLatin1String("ALL") && code != QLatin1String("TAIL");
  if (code == QLatin1String("TAIL"))
    p.StickTail = true;
  else if (code == QLatin1String("ALL"))
    p.StickTail = false;
}

// Text sizes are measured with the default font first.
void KeyDefFont(TRepsRun& run) {
  TRF& rf = R(run);
  rf.Out().DefFontName = Arg(run);
  // Without a canvas, only the name is stored.
  if (rf.Out().Canvas) rf.Out().RegisterDefaultFont();
}

// Points with a point as the decimal separator, kept in half-points (halves to even).
void KeyDefSize(TRepsRun& run) {
  TRF& rf = R(run);
  TFormatSettings point = FormatSettings();
  point.DecimalSeparator = QLatin1Char('.');
  const double size = StrToFloat(Arg(run), point);
  // "10.5" gives 21. "10.25" doubles to 20.5 and becomes 20, while "10.75" doubles to 21.5 and
  // becomes 22.
  rf.Out().DefFontSize = static_cast<qint32>(std::nearbyint(size * 2));
}

void KeyDefStyle(TRepsRun& run) {
  TRF& rf = R(run);
  // The style is reset first, so styles from an earlier DEFSTYLE do not add to the new ones.
  rf.Out().DefFontStyle = 0;
  orvReps_Styles::ParseFontStyle(rf.Out().DefFontStyle, Arg(run));
}

void KeyView(TRepsRun& run) {
  const QString w = UpperArg(run);
  qint32& mode = R(run).Output.ViewMode;
  // An unknown word leaves the view mode unchanged.
  if (w == QLatin1String("PRINT"))
    mode = 1;
  else if (w == QLatin1String("MASTER"))
    mode = 2;
  else if (w == QLatin1String("NORMAL"))
    mode = 4;
  else if (w == QLatin1String("WEB"))
    mode = 5;
}

// The same window title as TAG TITLE sets: the one the writers put into the document.
void KeyTitle(TRepsRun& run) { R(run).Produced.Title = Arg(run); }

void KeyCopy(TRepsRun& run) {
  TReportPart& p = *R(run).CurPart;
  p.Layout.CopyOn = true;
  // Each COPY resets the count to 2 and clears all three texts. COPY.DOWN and the COPY.TEXT* keys
  // then override them.
  p.Layout.CopyCount = 2;
  for (auto& t : p.Layout.CopyTexts) t.reset();
  p.Layout.CopyLevel = IntArg(run);
}

void KeyCopyDown(TRepsRun& run) { R(run).CurPart->Layout.CopyCount = IntArg(run); }

void CopyText(TRepsRun& run, int slot) {
  TRF& rf = R(run);
  // Slots 0, 1 and 2 hold the first, between and last texts, as set by the three keys below.
  rf.CurPart->Layout.CopyTexts[slot] = Compile(rf.Out(), RawArg(run));
}
void KeyCopyFirst(TRepsRun& run) { CopyText(run, 0); }
void KeyCopyBetween(TRepsRun& run) { CopyText(run, 1); }
void KeyCopyLast(TRepsRun& run) { CopyText(run, 2); }

const TKeyBinding kBindings[] = {
    {"GROUPBY", KeyGroupBy, nullptr},
    {"GROUPBY.MAX", KeyMax, nullptr},
    {"GROUPBY.CONTINUE", KeyContinue, nullptr},
    {"MIN", KeyMin, nullptr},
    {"LEVEL", KeyLevelKey, nullptr},
    {"LEVEL.ROWS", KeyLevelRows, nullptr},
    {"LEVEL.ROWSIF", KeyRowsIf, nullptr},
    {"LEVEL.ROWSIF.INLEVEL", KeyInLevel, nullptr},
    {"LEVEL.HIDE", KeyLevelHide, nullptr},
    {"LEVEL.FROM", KeyLevelFrom, nullptr},
    {"LEVEL.TO", KeyLevelTo, nullptr},
    {"BREAK", KeyBreak, nullptr},
    {"BREAKPAGE", KeyBreakPage, nullptr},
    {"NEWHEADBY", KeyNewHeadBy, nullptr},
    {"HEAD", KeyHead, nullptr},
    {"HEAD.SHOWING", KeyShowing, nullptr},
    {"HEAD.HIDE", KeyHide, nullptr},
    {"HEAD.ROWSLESS", KeyRowsLess, KeyRowsLessAfter},
    {"HEAD.ROWSLESS.FORROWS", KeyRowsLessForRows, nullptr},
    {"HEAD.ROWSLESS.FORPARTS", KeyRowsLessForParts, nullptr},
    {"HEAD.SHOWINGTOTAL", KeyShowingTotal, nullptr},
    {"HEAD.SHOWTOTAL", KeyShowTotal, nullptr},
    {"HEAD.SEPS", KeySeps, nullptr},
    {"HEAD.TEXTS", KeyTexts, KeyTextsAfter},
    {"HEAD.TEXTS.HFIRST", KeyTextsFirst, nullptr},
    {"HEAD.TEXTS.HSEQUEL", KeyTextsSequel, nullptr},
    {"HEAD.TEXTS.HLAST", KeyTextsLast, nullptr},
    {"TAIL.TEXTS", KeyTexts, KeyTextsAfter},
    {"HEAD.FRAMES", KeyTexts, KeyFramesAfter},
    {"TAIL.FRAMES", KeyTexts, KeyFramesAfter},
    {"HEAD.SHOWINGGROUP", KeyShowingGroup, nullptr},
    {"HEAD.SHOWGROUP", KeyShowGroup, nullptr},
    {"HEAD.HIDEGROUP", KeyHideGroup, nullptr},
    {"HEAD.USETOTAL", KeyUseTotal, nullptr},
    {"HEAD.NUMCOLS", KeyNumCols, nullptr},
    {"HEAD.NUMCOLS.NCSEPS", KeyNcSeps, nullptr},
    {"TAIL", KeyTail, KeyTailAfter},
    {"TAIL.SHOWING", KeyShowing, nullptr},
    {"TAIL.ROWSLESS", KeyRowsLess, KeyRowsLessAfter},
    {"TAIL.HIDE", KeyHide, nullptr},
    {"TAIL.LEGEND", KeyTailLegend, nullptr},
    {"TAIL.LEGEND.FROM", KeyLegendFrom, nullptr},
    {"TAIL.LEGEND.TO", KeyLegendTo, nullptr},
    {"TAIL.SEPS", KeySeps, nullptr},
    {"TAIL.SHOWINGHEAD", KeyShowingHead, nullptr},
    {"TAIL.SHOWHEAD", KeyShowHead, nullptr},
    {"NOCOL", KeyNoCol, nullptr},
    {"APPEND", KeyAppend, nullptr},
    {"UNDERLINE", KeyUnderline, nullptr},
    {"SEPSTR", KeySepStr, nullptr},
    {"STICK", KeyStick, nullptr},
    {"DEFFONT", KeyDefFont, nullptr},
    {"DEFSIZE", KeyDefSize, nullptr},
    {"DEFSTYLE", KeyDefStyle, nullptr},
    {"OPTIONS.VIEW", KeyView, nullptr},
    {"OPTIONS.TITLE", KeyTitle, nullptr},
    {"COPY", KeyCopy, nullptr},
    {"COPY.DOWN", KeyCopyDown, nullptr},
    {"COPY.TEXTFIRST", KeyCopyFirst, nullptr},
    {"COPY.TEXTBETWEEN", KeyCopyBetween, nullptr},
    {"COPY.TEXTLAST", KeyCopyLast, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// The span views the static table, so it stays valid for the program's whole run.
std::span<const TKeyBinding> LevelBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
