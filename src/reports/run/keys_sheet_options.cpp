// Spreadsheet options, the parameters of OPTIONS: how the sheet is shown and printed (grid,
// headings, outline, tabs, scroll bars, fit, scale, zoom, black and white), frozen columns
// and rows, print titles and protection.
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/run.h"
#include "reports/run/keys.h"

#include <bitset>

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;

// Upper-cases the next argument, so the word comparisons below ignore how the script cased the
// word.
QString UpperArg(TRepsRun& run) { return orvReps_Lib::UpperCase(Arg(run)); }
// Reads the next argument as an integer after trimming blanks; the fit, scale and zoom keys store
// it as given.
qint32 IntArg(TRepsRun& run) { return StrToInt(Arg(run).trimmed()); }
// These are the options of the whole output, unlike FREEZECOLS and THROUGHCOLS, which write to the
// options of the current part.
TSheetOptions& Sheet(TRepsRun& run) { return R(run).Output.SheetOptions; }

// Any word but HIDE counts as show, including an empty argument and words such as NO.
bool NotHide(TRepsRun& run) { return UpperArg(run) != QLatin1String("HIDE"); }

void KeyGrid(TRepsRun& run) { Sheet(run).ShowGrid = NotHide(run); }
void KeyHeadings(TRepsRun& run) { Sheet(run).ShowHeadings = NotHide(run); }

// One word changes one setting: SHOW or HIDE sets the outline, UP or DOWN sets SummaryAbove, and
// LEFT or RIGHT sets SummaryRight. Any other word leaves all three as they were.
void KeyLevels(TRepsRun& run) {
  TSheetOptions& s = Sheet(run);
  const QString w = UpperArg(run);
  if (w == QLatin1String("SHOW") || w == QLatin1String("HIDE"))
    s.ShowOutline = w == QLatin1String("SHOW");
  else if (w == QLatin1String("UP") || w == QLatin1String("DOWN"))
    s.SummaryAbove = w == QLatin1String("UP");
  else if (w == QLatin1String("LEFT") || w == QLatin1String("RIGHT"))
    s.SummaryRight = w == QLatin1String("RIGHT");
}

// TabsGiven is kept apart from ShowTabs, so the use of the key can be told from the value it set.
void KeyTabs(TRepsRun& run) {
  TSheetOptions& s = Sheet(run);
  s.TabsGiven = true;
  s.ShowTabs = NotHide(run);
}

// ALL or SHOW turns on both bars; otherwise each bar follows a substring, so "HOR" shows only the
// horizontal one, "HORVER" shows both, and HIDE or any other word hides both.
void KeyScroll(TRepsRun& run) {
  TSheetOptions& s = Sheet(run);
  const QString w = UpperArg(run);
  const bool both = w == QLatin1String("ALL") || w == QLatin1String("SHOW");
  s.ShowHorScroll = both || w.contains(QLatin1String("HOR"));
  s.ShowVerScroll = both || w.contains(QLatin1String("VER"));
}

// Width comes first and height second; each is a separate argument.
void KeyFit(TRepsRun& run) {
  TSheetOptions& s = Sheet(run);
  s.FitWidth = IntArg(run);
  s.FitHeight = IntArg(run);
}

void KeyPrintScale(TRepsRun& run) { Sheet(run).PrintScale = IntArg(run); }
void KeyZoom(TRepsRun& run) { Sheet(run).Zoom = IntArg(run); }

// TRUE does not count here.
void KeyBlackAndWhite(TRepsRun& run) {
  const QString w = UpperArg(run);
  Sheet(run).BlackAndWhite = w == QLatin1String("ON") || w == QLatin1String("YES");
}

// Empty text gives 0 and an integer gives that number. Any other text gives -1, with the text
// itself kept in FreezeColsText, so "3" gives 3 and "B" gives -1.
void KeyFreezeCols(TRepsRun& run) {
  TSheetCols& s = R(run).CurPart->SheetOptions;
  s.FreezeColsText = Arg(run);
  qint32 n = 0;
  s.FreezeColsCount = s.FreezeColsText.isEmpty()                   ? 0
                      : TryStrToInt(s.FreezeColsText.trimmed(), n) ? n
                                                                   : -1;
}

// "word,level": the level after the comma (which must be an integer), the area before it.
qint32 AreaWithLevel(const QString& text, qint32& level) {
  // Example: "HEAD,2" yields the area for HEAD with level 2; text with no comma leaves the level
  // at -1. The count that StyleAreaByName fills is not used.
  QString word = text;
  level = -1;
  const int comma = text.indexOf(QLatin1Char(','));
  if (comma >= 0) {
    level = StrToInt(text.mid(comma + 1).trimmed());
    word = text.left(comma);
  }
  int n = 0;
  return orvReps_Values::StyleAreaByName(orvReps_Lib::UpperCase(word.trimmed()), n);
}

// Rows freeze below an area of the head; any other area, or none, counts as the last one.
void KeyFreezeRows(TRepsRun& run) {
  // All three fields are reset on each call. Empty text sets area 1, and an integer such as "5"
  // sets FreezeRowCount 5 while the area stays 11. A name sets an area capped at 4, along with the
  // level after any comma.
  TSheetOptions& s = Sheet(run);
  const QString text = Arg(run).trimmed();
  s.FreezeLevel = -1;
  s.FreezeArea = 11;
  s.FreezeRowCount = 0;
  qint32 n = 0;
  if (text.isEmpty())
    s.FreezeArea = 1;
  else if (TryStrToInt(text, n))
    s.FreezeRowCount = n;
  else
    s.FreezeArea = qMin(AreaWithLevel(text, s.FreezeLevel), 4);
}

// Applies to the current part. Text that starts with "$" is kept whole; otherwise "A:C" gives
// first A and last C, and "B" gives B for both. Empty text clears PrintTitleColsGiven and leaves
// the first and last empty.
void KeyThroughCols(TRepsRun& run) {
  TSheetCols& s = R(run).CurPart->SheetOptions;
  const QString text = Arg(run);
  s.PrintTitleColsGiven = !text.isEmpty();
  s.PrintTitleColsText.clear();
  s.PrintTitleColsFirst.clear();
  s.PrintTitleColsLast.clear();
  if (text.startsWith(QLatin1Char('$'))) {
    s.PrintTitleColsText = text;
    return;
  }
  const int colon = text.indexOf(QLatin1Char(':'));
  s.PrintTitleColsFirst = colon < 0 ? text : text.left(colon);
  s.PrintTitleColsLast = colon < 0 ? text : text.mid(colon + 1);
}

// "$3" gives 3; text without the dollar, or with no integer after it, gives 0.
qint32 DollarRow(const QString& text) {
  return text.startsWith(QLatin1Char('$')) ? StrToIntDef(text.mid(1).trimmed(), 0) : 0;
}

// Each side of the colon gets its own area, level and row. The raw text survives only when the
// first area is 11. For example, "$2:$4" sets rows 2 and 4.
void KeyThroughRows(TRepsRun& run) {
  TSheetOptions& s = Sheet(run);
  s.PrintTitleRowsText = Arg(run);
  const int colon = s.PrintTitleRowsText.indexOf(QLatin1Char(':'));
  const QString first = colon < 0 ? s.PrintTitleRowsText : s.PrintTitleRowsText.left(colon);
  const QString last = colon < 0 ? s.PrintTitleRowsText : s.PrintTitleRowsText.mid(colon + 1);
  s.PrintTitleFirstArea = AreaWithLevel(first, s.PrintTitleFirstLevel);
  s.PrintTitleLastArea = AreaWithLevel(last, s.PrintTitleLastLevel);
  if (s.PrintTitleFirstArea != 11) s.PrintTitleRowsText.clear();
  s.PrintTitleFirstRow = DollarRow(first);
  s.PrintTitleLastRow = DollarRow(last);
}

// Codes outside the table are skipped.
void KeyProtect(TRepsRun& run) {
  // Only codes 0 to 31 reach Protect, each as the bit of its own number, so codes {0,3} give 9.
  std::bitset<256> codes;
  orvReps_KeyDefs::ArgCodeSet(run.Pars->CurKey, 0, Arg(run), codes);
  quint32 bits = 0;
  for (int i = 0; i < 32; ++i)
    if (codes.test(i)) bits |= 1u << i;
  Sheet(run).Protect = bits;
}

// Each OPTIONS parameter has one handler and no after step.
const TKeyBinding kBindings[] = {
    {"OPTIONS.GRID", KeyGrid, nullptr},
    {"OPTIONS.HEADINGS", KeyHeadings, nullptr},
    {"OPTIONS.LEVELS", KeyLevels, nullptr},
    {"OPTIONS.TABS", KeyTabs, nullptr},
    {"OPTIONS.SCROLL", KeyScroll, nullptr},
    {"OPTIONS.FIT", KeyFit, nullptr},
    {"OPTIONS.PRINTSCALE", KeyPrintScale, nullptr},
    {"OPTIONS.ZOOM", KeyZoom, nullptr},
    {"OPTIONS.BLACKANDWHITE", KeyBlackAndWhite, nullptr},
    {"OPTIONS.FREEZECOLS", KeyFreezeCols, nullptr},
    {"OPTIONS.FREEZEROWS", KeyFreezeRows, nullptr},
    {"OPTIONS.THROUGHCOLS", KeyThroughCols, nullptr},
    {"OPTIONS.THROUGHROWS", KeyThroughRows, nullptr},
    {"OPTIONS.PROTECT", KeyProtect, nullptr},
};

}  // namespace

namespace orvReps_KeyProcs {

// The span views the static table, so it stays valid for the whole program.
std::span<const TKeyBinding> SheetBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
