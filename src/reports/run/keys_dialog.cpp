// The dialog keys: DIALOGSHOWING, DIALOG (and "?") with FORM, the item keys and their cell
// sub-keys, ONCHANGE rules, SHOW and CLOSE; and what the dialog model needs of the run.
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/key_binding.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/run/keys_arguments_p.h"
#include "reports/run/keys.h"

namespace {

using orvReps_KeyArgs::Arg;
using orvReps_KeyArgs::R;
using orvReps_KeyArgs::RawArg;

// ---- What the dialog model needs of the run ---------------------------------------------------

class TRunDialogs : public IDlgRun {
 public:
  // Adapts the run to the dialog model. It holds only a reference, so it must not outlive the run.
  // KeyDialog stores it in DlgHost.
  explicit TRunDialogs(TRF& rf) : rf_(rf) {}
  TRepsRun& Run() override { return rf_; }
  // An unattended run has no one to show a screen to.
  bool DialogShowing() const override {
    return rf_.Dialog.DialogShowing && !rf_.Options.NonInteractive;
  }
  // Evaluates the expression once through the condition compiler and returns the result as text.
  QString EvalFormula(const QString& expression) override {
    Variant v;
    orvReps_CellWriters::CompileCondition(v, rf_.Out(), expression);
    return orvReps_Lib::VarToStrDef(v);
  }
  // Compiles once. The returned closure shares ownership of the code and runs it again on every
  // call, so each check sees current values.
  TDlgCondition CompileCondition(const QString& formula) override {
    std::shared_ptr<TCompileCode> code =
        orvReps_CellWriters::CompileFormula(rf_.Out(), formula, QStringLiteral("WHEN"));
    return [code] {
      Variant v;
      code->Execute(v);
      return v.ToBool();
    };
  }
  // RTF expansion switches the report type for the duration, and ScopeExit restores it even when
  // FormatText throws. CRLF is replaced before a bare LF so a CRLF gives one paragraph mark:
  // "a\r\nb" becomes "a\par b".
  QString ExpandFormat(const QString& text, bool rtf) override {
    if (!rtf) return rf_.FormatArg(text);
    const TRepType saved = rf_.Out().RepType;
    const ScopeExit restore([&] { rf_.SetRepType(saved); });
    rf_.SetRepType(rtRTF);
    QString r;
    orvReps_FormatString::FormatText(r, text, rf_.Out(), false, -1, 10, -1, true, false);
    r.replace(QLatin1String("\r\n"), QLatin1String("\\par "));
    r.replace(QLatin1Char('\n'), QLatin1String("\\par "));
    return r;
  }
  const std::vector<std::pair<QString, QString>>& Presets() const override {
    return rf_.Dialog.DialogPresets;
  }
  // Each preset name is recorded once, however many times it is taken.
  void PresetTaken(const QString& name) override {
    if (!rf_.Dialog.DialogPresetsTaken.contains(name)) rf_.Dialog.DialogPresetsTaken.append(name);
  }
  // The message is stored before the raise so that it is still there after the error.
  void RejectInput(const QString& message) override {
    rf_.Dialog.DialogInputError = message;
    RaiseRepsError(rf_, recGeneralError, {message}, false);
  }
  // Pause time is added only while the run has parameters.
  void AddPauseTime(qint64 ms) override {
    if (rf_.Pars) rf_.Pars->PauseMs += ms;
  }

 private:
  TRF& rf_;
};

// ---- Targets of the keys ----------------------------------------------------------------------

TDlgRep* Rep(TRepsRun& run) { return R(run).Dialog.DlgRep.get(); }
// These give null while no dialog is open, and every key below then does nothing.
TDlgCell* Cell(TRepsRun& run) { return Rep(run) ? Rep(run)->CurCell : nullptr; }
TAStyle* Style(TRepsRun& run) { return Rep(run) ? &Rep(run)->Mem->Style : nullptr; }
TDlgMem* Mem(TRepsRun& run) { return Rep(run) ? Rep(run)->Mem : nullptr; }

// Upper-cased but not trimmed, so a word with surrounding spaces matches no keyword.
QString Word(TRepsRun& run) { return orvReps_Lib::UpperCase(Arg(run)); }
int IntArg(TRepsRun& run) { return StrToInt(Arg(run)); }
// LEFT gives 0, RIGHT gives 1, and any other word gives 2.
int AlignmentWord(const QString& w) {
  const QString u = orvReps_Lib::UpperCase(w);
  return u == QLatin1String("LEFT") ? 0 : u == QLatin1String("RIGHT") ? 1 : 2;
}

// ---- Top-level keys ---------------------------------------------------------------------------

void KeyDialogShowing(TRepsRun& run) {
  R(run).Dialog.DialogShowing = orvReps_Values::IsTrueWord(Arg(run));
}

// A dialog closed by SHOW is dropped here and a new one is built; an open one is reused, so later
// item keys add to it. The host and the memory store are created once and shared by every later
// dialog.
void KeyDialog(TRepsRun& run) {
  TRF& rf = R(run);
  TRunDialogState& d = rf.Dialog;
  if (d.DlgRep && d.DlgRep->Closed) d.DlgRep.reset();
  if (d.DlgRep) return;
  if (!d.DlgHost) d.DlgHost = std::make_unique<TRunDialogs>(rf);
  if (!d.DlgMems) d.DlgMems = std::make_unique<TDlgMems>();
  d.DlgRep = std::make_unique<TDlgRep>(*d.DlgHost, *d.DlgMems, run.Pars->PC);
}

void KeyClose(TRepsRun& run) { R(run).Dialog.DlgRep.reset(); }

template <TDlgCellKind Kind>
void KeyItem(TRepsRun& run) {
  // The new cell records the current program position. The cell sub-keys then act on the dialog's
  // CurCell.
  if (Rep(run)) Rep(run)->Cells.AddCell(Kind, run.Pars->PC);
}

// ---- FORM -------------------------------------------------------------------------------------

void KeyForm(TRepsRun& run) {
  // The collectors are cleared before the FORM sub-keys and applied by the after-procedure once
  // they have run.
  if (Rep(run)) Rep(run)->ResetFormCollectors();
}
void KeyFormAfter(TRepsRun& run) {
  if (Rep(run)) Rep(run)->ApplyFormCollectors();
}
void KeyFormStyle(TRepsRun& run) {
  // The argument is read before the dialog check so it is consumed even when no dialog is open;
  // the other handlers follow the same order.
  const QString w = Arg(run);
  if (Rep(run)) Rep(run)->SetStyle(w, false);
}
void KeyFormCap(TRepsRun& run) {
  const QString t = Arg(run);
  if (!Rep(run)) return;
  Rep(run)->FormCapSet = true;
  Rep(run)->FormCaption = t;
}
template <qint32 TDlgRep::*F>
void KeyFormColor(TRepsRun& run) {
  const qint32 c = orvReps_Values::ColorByName(Arg(run));
  if (Rep(run)) Rep(run)->*F = c;
}
void KeyFormSize(TRepsRun& run) {
  const int v = IntArg(run);
  if (Rep(run)) Rep(run)->FormSize = v;
}
void KeyFormFont(TRepsRun& run) {
  const QString t = Arg(run);
  if (Rep(run)) Rep(run)->FormFont = t;
}
template <bool On>
void KeyFormBold(TRepsRun& run) {
  TDlgRep* r = Rep(run);
  if (!r) return;
  r->FormFontStyleSet = true;
  // Sets or clears only the bold bit. FormFontStyleSet records that the style was given
  // explicitly.
  r->FormFontStyle = On ? r->FormFontStyle | kDlgBold : r->FormFontStyle & ~kDlgBold;
}
template <qint32 TAStyle::*F>
void KeyStyleInt(TRepsRun& run) {
  const int v = IntArg(run);
  if (Style(run)) Style(run)->*F = v;
}
template <bool On>
void KeyStyleDateHint(TRepsRun& run) {
  if (Style(run)) Style(run)->DateHint = On;
}
void KeyStyleAlign(TRepsRun& run) {
  const QString w = Arg(run);
  // One word fills the style's align, relative-align, relation and base fields.
  if (TAStyle* s = Style(run)) TDlgRep::ParseAlign(w, s->Align, s->RelAlign, s->Relate, s->RelBase);
}
void KeyStyleAlignment(TRepsRun& run) {
  const int a = AlignmentWord(Arg(run));
  if (Style(run)) Style(run)->Alignment = a;
}
void KeyStyleWrap(TRepsRun& run) {
  const bool on = orvReps_Values::IsTrueWord(Arg(run));
  if (Style(run)) Style(run)->WordWrap = on;
}

// ---- SHOW -------------------------------------------------------------------------------------

void KeyShow(TRepsRun& run) {
  // Resets the navigation state before the SHOW sub-keys run: not last, every mode 0, kind modal.
  if (TDlgMem* m = Mem(run)) {
    m->Last = false;
    m->BackMode = m->NoForward = m->NoExit = 0;
    m->ShowKind = skShowModal;
  }
}

// After showing, the kinds ShowAndGo and KeepAfterShow keep the dialog marked Closed, and the next
// DIALOG drops it. Every other kind destroys it at once.
void KeyShowAfter(TRepsRun& run) {
  std::unique_ptr<TDlgRep>& rep = R(run).Dialog.DlgRep;
  if (!rep) return;
  rep->Show();
  const TDlgShowKind k = rep->Mem->ShowKind;
  if (k == skShowAndGo || k == skKeepAfterShow)
    rep->Closed = true;
  else
    rep.reset();
}

void KeyShowLast(TRepsRun& run) {
  if (Mem(run)) Mem(run)->Last = true;
}
template <qint32 TDlgMem::*F, qint32 V>
void KeyShowMode(TRepsRun& run) {
  if (Mem(run)) Mem(run)->*F = V;
}
// The catalogue row is looked up once. A code outside skShowModal to skOkAndExit falls back to
// modal.
void KeyShowKind(TRepsRun& run) {
  const QString w = Arg(run);
  static const int key = orvReps_KeyDefs::KeyByPath(QStringLiteral("?.SHOW.KIND"));
  const int k = orvReps_KeyDefs::ArgCodeIndex(key, 0, w);
  if (Mem(run))
    Mem(run)->ShowKind = k >= skShowModal && k <= skOkAndExit ? TDlgShowKind(k) : skShowModal;
}

// ---- Cell sub-keys ----------------------------------------------------------------------------

template <QString TDlgCell::*F>
void KeyCellText(TRepsRun& run) {
  const QString t = Arg(run);
  if (Cell(run)) Cell(run)->*F = t;
}
template <qint32 TDlgCell::*F>
void KeyCellInt(TRepsRun& run) {
  const int v = IntArg(run);
  if (Cell(run)) Cell(run)->*F = v;
}
template <bool TDlgCell::*F>
void KeyCellYes(TRepsRun& run) {
  const bool v = orvReps_Values::IsTrueWord(Arg(run));
  if (Cell(run)) Cell(run)->*F = v;
}
template <bool TDlgCell::*F, bool V>
void KeyCellFlag(TRepsRun& run) {
  if (Cell(run)) Cell(run)->*F = V;
}
template <qint32 TDlgCell::*F>
void KeyCellColor(TRepsRun& run) {
  const qint32 c = orvReps_Values::ColorByName(Arg(run));
  if (Cell(run)) Cell(run)->*F = c;
}
template <bool TDlgCell::*SetF, bool TDlgCell::*F, bool V>
void KeyCellBold(TRepsRun& run) {
  if (TDlgCell* c = Cell(run)) {
    c->*SetF = true;
    c->*F = V;
  }
}
template <void (TDlgCell::*Add)(const QString&, const QString&)>
void KeyCellPair(TRepsRun& run) {
  const QString a = Arg(run);
  const QString b = Arg(run);
  if (Cell(run)) (Cell(run)->*Add)(a, b);
}

// CAP and DEF of a text cell are RTF: expanded once with RTF escapes and paragraph marks.
template <bool IsDef>
void KeyCellCapDef(TRepsRun& run) {
  // For a text cell, CAP and DEF both read the raw argument, expand it once as RTF, and set both
  // DefValue and Caption. Other cells take the substituted argument into the field that IsDef
  // picks. Either way exactly one argument is consumed.
  TDlgCell* c = Cell(run);
  if (c && c->Kind == ckText) {
    const QString raw = RawArg(run);
    c->DefValue = c->Owner.RunForm.ExpandFormat(raw, true);
    c->Caption = c->DefValue;
    return;
  }
  const QString t = Arg(run);
  if (c) (IsDef ? c->DefValue : c->Caption) = t;
}

void KeyCellCapPlace(TRepsRun& run) {
  const QString w = orvReps_Lib::UpperCase(Arg(run).trimmed());
  // Any word other than LEFT, TOP or RIGHT gives cpOther.
  const TDlgCapPlace p = w == QLatin1String("LEFT")    ? cpLeft
                         : w == QLatin1String("TOP")   ? cpTop
                         : w == QLatin1String("RIGHT") ? cpRight
                                                       : cpOther;
  if (Cell(run)) Cell(run)->CapPlace = p;
}

void KeyCellAlign(TRepsRun& run) {
  const QString w = Arg(run);
  // Cells keep no relative alignment, so ParseAlign writes it into a discarded local.
  qint32 scratch = 0;
  if (TDlgCell* c = Cell(run)) TDlgRep::ParseAlign(w, c->Align, scratch, c->Relate, c->RelBase);
}
void KeyCellAlignment(TRepsRun& run) {
  const int a = AlignmentWord(Arg(run));
  if (Cell(run)) Cell(run)->Alignment = a;
}
void KeyCellDefTest(TRepsRun& run) {
  const QString t = Arg(run);
  if (TDlgCell* c = Cell(run)) {
    // DefTestSet records that a test was given, even an empty one.
    c->DefTest = t;
    c->DefTestSet = true;
  }
}
void KeyCellDefHistoryClear(TRepsRun& run) {
  // Only ALL, FORM or CELL clears anything; any other word is ignored.
  const QString w = Word(run);
  TDlgRep* r = Rep(run);
  if (!r) return;
  if (w == QLatin1String("ALL")) orvReps_Dlg::ClearHistoryAll(*r);
  if (w == QLatin1String("FORM")) orvReps_Dlg::ClearHistoryForm(*r);
  if (w == QLatin1String("CELL")) orvReps_Dlg::ClearHistoryCell(*r);
}
void KeyCellType(TRepsRun& run) {
  const QString w = Word(run);
  static const std::pair<const char*, TFieldType> kTypes[] = {
      {"DATE", ftDate},       {"DATETIME", ftDateTime}, {"TIME", ftTime},    {"FLOAT", ftFloat},
      {"INTEGER", ftInteger}, {"BOOLEAN", ftBoolean},   {"STRING", ftString}};
  // An unknown word raises recBadFieldType. If the run continues, the type stays Float.
  TFieldType type = ftFloat;
  bool known = false;
  for (const auto& [name, t] : kTypes)
    if (w.trimmed() == QLatin1String(name)) {
      type = t;
      known = true;
    }
  if (!known) RaiseRepsError(run, recBadFieldType, {w}, true);
  if (Cell(run)) Cell(run)->DataType = type;
}
void KeyCellVar(TRepsRun& run) {
  const QString name = Arg(run);
  if (!Cell(run)) return;
  Cell(run)->VarName = name;
  // A non-empty variable name is also defined among the script definitions with an empty value.
  if (!name.isEmpty()) run.Pars->Defs.SetDef(name, QString(), dkScript, false);
}
template <bool Negative>
void KeyCellMay(TRepsRun& run) {
  const QString t = Arg(run);
  if (Cell(run)) Cell(run)->SetMayList(t, Negative);
}
// An unknown table skips its two format arguments so the arguments that follow stay in place.
// Otherwise both formats are read as written and expanded against each record in turn, from the
// first one, adding one item per record.
void KeyCellTable(TRepsRun& run) {
  TRF& rf = R(run);
  const QString name = Arg(run);
  TRepsData* data = rf.FindData(name);
  if (!data) {
    run.SkipKeyArgs(2);
    return;
  }
  const QString valueFormat = RawArg(run);
  const QString nameFormat = RawArg(run);
  TDlgCell* c = Cell(run);
  if (!c) return;
  data->First();
  while (!data->Eof()) {
    QString v, n;
    orvReps_FormatString::FormatText(v, valueFormat, rf.Out(), false, -1, 10, -1, false, false);
    orvReps_FormatString::FormatText(n, nameFormat, rf.Out(), false, -1, 10, -1, false, false);
    c->AddItem(v, n);
    data->Next();
  }
}
void KeyCellMode(TRepsRun& run) {
  const bool list = Word(run) == QLatin1String("LIST");
  // LIST gives mode 0; any other word gives 1.
  if (Cell(run)) Cell(run)->EditMode = list ? 0 : 1;
}
void KeyCellBorder(TRepsRun& run) {
  const bool single = Word(run) == QLatin1String("SINGLE");
  // SINGLE gives a single border; any other word gives none.
  if (Cell(run)) Cell(run)->Border = single ? dbSingle : dbNone;
}
void KeyCellDefDate(TRepsRun& run) {
  // The date is parsed with the run's format settings.
  const TDateTime d = StrToDate(Arg(run), run.Format);
  if (Cell(run)) Cell(run)->DefDate = d;
}
template <bool On>
void KeyCellEnables(TRepsRun& run) {
  const QString list = Arg(run);
  if (TDlgCell* c = Cell(run)) {
    c->ItemsEnableList = list;
    c->ItemsEnableFlag = On;
  }
}
void KeyCellRestoreVal(TRepsRun& run) {
  // The word is translated by the navigation-limit table and its number is cast to TDlgRestoreVal.
  const int v = orvReps_Values::NavLimitByName(Arg(run));
  if (Cell(run)) Cell(run)->RestoreVal = TDlgRestoreVal(v);
}
void KeyCellOnChange(TRepsRun& run) {
  // Creates the rule list only once. WHEN keys without a preceding ONCHANGE on the cell are
  // ignored.
  if (TDlgCell* c = Cell(run); c && !c->Whens) c->Whens = std::make_unique<TDlgWhens>();
}
void KeyWhen(TRepsRun& run) {
  const QString formula = Arg(run);
  TDlgCell* c = Cell(run);
  if (!c || !c->Whens) return;
  TDlgWhen w;
  // The formula is compiled now; the closure is evaluated each time the rule is checked.
  w.Formula = c->Owner.RunForm.CompileCondition(formula);
  c->Whens->push_back(std::move(w));
}
void KeyWhenElse(TRepsRun& run) {
  TDlgCell* c = Cell(run);
  if (!c || !c->Whens) return;
  TDlgWhen w;
  w.IsElse = true;
  c->Whens->push_back(std::move(w));
}
template <TDlgWhenOp Op>
void KeyWhenOper(TRepsRun& run) {
  const QString target = RawArg(run);
  const QString value = RawArg(run);
  TDlgCell* c = Cell(run);
  if (c && c->Whens && !c->Whens->empty()) c->Whens->back().Opers.push_back({Op, target, value});
}
void KeyCellLookup(TRepsRun& run) {
  const QString id = Arg(run);
  if (TDlgCell* c = Cell(run)) {
    c->LookupListId = id;
    // Giving a lookup list also turns the cell's file opening on.
    c->OpenFile = true;
  }
}
void KeyLookupParams(TRepsRun& run) {
  const QString t = Arg(run);
  // Every '@' becomes '%': "id=@1" is stored as "id=%1".
  if (Cell(run)) Cell(run)->LookupParams = QString(t).replace(QLatin1Char('@'), QLatin1Char('%'));
}
void KeyLookupFields(TRepsRun& run) {
  const QString key = Arg(run);
  const QString name = Arg(run);
  if (TDlgCell* c = Cell(run)) {
    c->LookupKeyField = key;
    c->LookupNameField = name;
  }
}
void KeyOpenType(TRepsRun& run) {
  const bool save = Word(run) == QLatin1String("SAVE");
  // SAVE makes a save dialog; any other word makes an open dialog.
  if (Cell(run)) Cell(run)->OpenForOpen = !save;
}
void KeyOpenResult(TRepsRun& run) {
  const QString w = Word(run);
  static const std::pair<const char*, TDlgOpenResult> kResults[] = {{"NAME", orName},
                                                                    {"NAMEEXT", orNameExt},
                                                                    {"DIR", orDir},
                                                                    {"DIRNAME", orDirName},
                                                                    {"FILETEXT", orFileText}};
  // An unknown word keeps the default result, orDirNameExt.
  TDlgOpenResult r = orDirNameExt;
  for (const auto& [name, v] : kResults)
    if (w == QLatin1String(name)) r = v;
  if (Cell(run)) Cell(run)->OpenResult = r;
}
void KeyOpenOption(TRepsRun& run) {
  static const char* const kOptions[] = {
      "ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
      "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
      "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
      "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
      "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
      "ofDontAddToRecent",  "ofForceShowHidden",    "ofViewDetail",          "ofAutoPreview"};
  // The word gets an "OF" prefix and is compared to each upper-cased option. The option's position
  // gives its bit: READONLY sets bit 0 (value 1), and ALLOWMULTISELECT sets bit 6 (value 64).
  // Several keys combine by OR, and an unknown word sets nothing.
  const QString w = QStringLiteral("OF") + Word(run);
  TDlgCell* c = Cell(run);
  if (!c) return;
  for (int i = 0; i < int(std::size(kOptions)); ++i)
    if (QString::fromLatin1(kOptions[i]).toUpper() == w) c->OpenOptions |= 1 << i;
}

// Joins string literals: CELL("CAP") is "?.EDIT.CAP". The macro is undefined right after the
// table.
#define CELL(path) "?.EDIT." path

// DIALOG and "?" share one procedure. Only FORM and SHOW have after-procedures, which run once
// their sub-keys have filled the dialog state.
const TKeyBinding kBindings[] = {
    {"DIALOGSHOWING", KeyDialogShowing, nullptr},
    {"DIALOG", KeyDialog, nullptr},
    {"?", KeyDialog, nullptr},
    {"?.FORM", KeyForm, KeyFormAfter},
    {"?.FORM.STYLE", KeyFormStyle, nullptr},
    {"?.FORM.CAP", KeyFormCap, nullptr},
    {"?.FORM.COLOR", KeyFormColor<&TDlgRep::FormColor>, nullptr},
    {"?.FORM.BGCOLOR", KeyFormColor<&TDlgRep::FormBgColor>, nullptr},
    {"?.FORM.CAPCOLOR", KeyFormColor<&TDlgRep::FormCapColor>, nullptr},
    {"?.FORM.SIZE", KeyFormSize, nullptr},
    {"?.FORM.FONT", KeyFormFont, nullptr},
    {"?.FORM.BOLD", KeyFormBold<true>, nullptr},
    {"?.FORM.NOBOLD", KeyFormBold<false>, nullptr},
    {"?.FORM.WIDTH", KeyStyleInt<&TAStyle::Width>, nullptr},
    {"?.FORM.MINWIDTH", KeyStyleInt<&TAStyle::MinWidth>, nullptr},
    {"?.FORM.MAXWIDTH", KeyStyleInt<&TAStyle::MaxWidth>, nullptr},
    {"?.FORM.MARGTOP", KeyStyleInt<&TAStyle::MargTop>, nullptr},
    {"?.FORM.MARGBOTTOM", KeyStyleInt<&TAStyle::MargBottom>, nullptr},
    {"?.FORM.MARGLEFT", KeyStyleInt<&TAStyle::MargLeft>, nullptr},
    {"?.FORM.MARGRIGHT", KeyStyleInt<&TAStyle::MargRight>, nullptr},
    {"?.FORM.SPACE", KeyStyleInt<&TAStyle::Space>, nullptr},
    {"?.FORM.DATEHINT", KeyStyleDateHint<true>, nullptr},
    {"?.FORM.NODATEHINT", KeyStyleDateHint<false>, nullptr},
    {"?.FORM.ALIGN", KeyStyleAlign, nullptr},
    {"?.FORM.ALIGNMENT", KeyStyleAlignment, nullptr},
    {"?.FORM.WRAP", KeyStyleWrap, nullptr},
    {"?.EDIT", KeyItem<ckEdit>, nullptr},
    {"?.RADIOGROUP", KeyItem<ckRadioGroup>, nullptr},
    {"?.COMBOBOX", KeyItem<ckComboBox>, nullptr},
    {"?.CHECKLISTBOX", KeyItem<ckCheckListBox>, nullptr},
    {"?.TEXT", KeyItem<ckText>, nullptr},
    {"?.SEPARATOR", KeyItem<ckSeparator>, nullptr},
    {"?.CLOSE", KeyClose, nullptr},
    {"?.SHOW", KeyShow, KeyShowAfter},
    {"?.SHOW.LAST", KeyShowLast, nullptr},
    {"?.SHOW.BACK", KeyShowMode<&TDlgMem::BackMode, 1>, nullptr},
    {"?.SHOW.NOBACK", KeyShowMode<&TDlgMem::BackMode, 2>, nullptr},
    {"?.SHOW.NOFORWARD", KeyShowMode<&TDlgMem::NoForward, 2>, nullptr},
    {"?.SHOW.NOEXIT", KeyShowMode<&TDlgMem::NoExit, 2>, nullptr},
    {"?.SHOW.KIND", KeyShowKind, nullptr},
    {CELL("CAP"), KeyCellCapDef<false>, nullptr},
    {CELL("CAPPLACE"), KeyCellCapPlace, nullptr},
    {CELL("SPACE"), KeyCellInt<&TDlgCell::Space>, nullptr},
    {CELL("ITEMSPACE"), KeyCellInt<&TDlgCell::ItemSpace>, nullptr},
    {CELL("ALIGN"), KeyCellAlign, nullptr},
    {CELL("ALIGNMENT"), KeyCellAlignment, nullptr},
    {CELL("WRAP"), KeyCellYes<&TDlgCell::WordWrap>, nullptr},
    {CELL("MASK"), KeyCellText<&TDlgCell::Mask>, nullptr},
    {CELL("DEF"), KeyCellCapDef<true>, nullptr},
    {CELL("DEFTEST"), KeyCellDefTest, nullptr},
    {CELL("DEFHISTORY"), KeyCellYes<&TDlgCell::DefHistory>, nullptr},
    {CELL("DEFHISTORYCLEAR"), KeyCellDefHistoryClear, nullptr},
    {CELL("ITEMINDEX"), KeyCellInt<&TDlgCell::ItemIndex>, nullptr},
    {CELL("TYPE"), KeyCellType, nullptr},
    {CELL("VAR"), KeyCellVar, nullptr},
    {CELL("INVVAR"), KeyCellText<&TDlgCell::InvVarName>, nullptr},
    {CELL("REPLACE"), KeyCellPair<&TDlgCell::AddReplace>, nullptr},
    {CELL("INVREPLACE"), KeyCellPair<&TDlgCell::AddInvReplace>, nullptr},
    {CELL("RESULT"), KeyCellText<&TDlgCell::ResultFormula>, nullptr},
    {CELL("MAY"), KeyCellMay<false>, nullptr},
    {CELL("NOMAY"), KeyCellMay<true>, nullptr},
    {CELL("COLS"), KeyCellInt<&TDlgCell::Columns>, nullptr},
    {CELL("ITEM"), KeyCellPair<&TDlgCell::AddItem>, nullptr},
    {CELL(">"), KeyCellPair<&TDlgCell::AddItem>, nullptr},
    {CELL("TABLE"), KeyCellTable, nullptr},
    {CELL("HINT"), KeyCellText<&TDlgCell::Hint>, nullptr},
    {CELL("MODE"), KeyCellMode, nullptr},
    {CELL("WIDTH"), KeyCellInt<&TDlgCell::Width>, nullptr},
    {CELL("HEIGHT"), KeyCellInt<&TDlgCell::Height>, nullptr},
    {CELL("MAXWIDTH"), KeyCellInt<&TDlgCell::MaxWidth>, nullptr},
    {CELL("MAXHEIGHT"), KeyCellInt<&TDlgCell::MaxHeight>, nullptr},
    {CELL("FONT"), KeyCellText<&TDlgCell::FontName>, nullptr},
    {CELL("BORDER"), KeyCellBorder, nullptr},
    {CELL("COLOR"), KeyCellColor<&TDlgCell::Color>, nullptr},
    {CELL("BGCOLOR"), KeyCellColor<&TDlgCell::BgColor>, nullptr},
    {CELL("CAPCOLOR"), KeyCellColor<&TDlgCell::CapColor>, nullptr},
    {CELL("SIZE"), KeyCellInt<&TDlgCell::FontSize>, nullptr},
    {CELL("BOLD"), KeyCellBold<&TDlgCell::BoldSet, &TDlgCell::Bold, true>, nullptr},
    {CELL("NOBOLD"), KeyCellBold<&TDlgCell::BoldSet, &TDlgCell::Bold, false>, nullptr},
    {CELL("CAPFONT"), KeyCellText<&TDlgCell::CapFontName>, nullptr},
    {CELL("CAPSIZE"), KeyCellInt<&TDlgCell::CapFontSize>, nullptr},
    {CELL("CAPBOLD"), KeyCellBold<&TDlgCell::CapBoldSet, &TDlgCell::CapBold, true>, nullptr},
    {CELL("CAPNOBOLD"), KeyCellBold<&TDlgCell::CapBoldSet, &TDlgCell::CapBold, false>, nullptr},
    {CELL("DEFDATE"), KeyCellDefDate, nullptr},
    {CELL("MONTH"), KeyCellFlag<&TDlgCell::WithDays, false>, nullptr},
    {CELL("DATEHINT"), KeyCellFlag<&TDlgCell::DateHint, true>, nullptr},
    {CELL("NODATEHINT"), KeyCellFlag<&TDlgCell::DateHint, false>, nullptr},
    {CELL("ENABLE"), KeyCellYes<&TDlgCell::Enabled>, nullptr},
    {CELL("ENABLES"), KeyCellEnables<true>, nullptr},
    {CELL("DISABLES"), KeyCellEnables<false>, nullptr},
    {CELL("RESTOREVAL"), KeyCellRestoreVal, nullptr},
    {CELL("ONCHANGE"), KeyCellOnChange, nullptr},
    {CELL("ONCHANGE.WHEN"), KeyWhen, nullptr},
    {CELL("ONCHANGE.WHENELSE"), KeyWhenElse, nullptr},
    {CELL("ONCHANGE.WHEN.SETVAL"), KeyWhenOper<woSetVal>, nullptr},
    {CELL("ONCHANGE.WHEN.SETENABLE"), KeyWhenOper<woSetEnable>, nullptr},
    {CELL("ONCHANGE.WHEN.SETENABLES"), KeyWhenOper<woSetEnables>, nullptr},
    {CELL("ONCHANGE.WHEN.SETDISABLES"), KeyWhenOper<woSetDisables>, nullptr},
    {CELL("OPENFILE"), KeyCellYes<&TDlgCell::OpenFile>, nullptr},
    {CELL("OPENFILE.OPENTYPE"), KeyOpenType, nullptr},
    {CELL("OPENFILE.OPENRESULT"), KeyOpenResult, nullptr},
    {CELL("OPENFILE.OPENWIDTH"), KeyCellInt<&TDlgCell::OpenWidth>, nullptr},
    {CELL("OPENFILE.OPENHEIGHT"), KeyCellInt<&TDlgCell::OpenHeight>, nullptr},
    {CELL("OPENFILE.OPENFLAT"), KeyCellYes<&TDlgCell::OpenFlat>, nullptr},
    {CELL("OPENFILE.OPENHINT"), KeyCellText<&TDlgCell::OpenHint>, nullptr},
    {CELL("OPENFILE.DEFAULTEXT"), KeyCellText<&TDlgCell::DefaultExt>, nullptr},
    {CELL("OPENFILE.FILENAME"), KeyCellText<&TDlgCell::FileName>, nullptr},
    {CELL("OPENFILE.FILTER"), KeyCellText<&TDlgCell::Filter>, nullptr},
    {CELL("OPENFILE.INITIALDIR"), KeyCellText<&TDlgCell::InitialDir>, nullptr},
    {CELL("OPENFILE.FILTERINDEX"), KeyCellInt<&TDlgCell::FilterIndex>, nullptr},
    {CELL("OPENFILE.OPTION"), KeyOpenOption, nullptr},
    {CELL("LOOKUPLISTID"), KeyCellLookup, nullptr},
    {CELL("LOOKUPLISTID.PARAMS"), KeyLookupParams, nullptr},
    {CELL("LOOKUPLISTID.CAPTION"), KeyCellText<&TDlgCell::LookupCaption>, nullptr},
    {CELL("LOOKUPLISTID.VARFIELD"), KeyCellPair<&TDlgCell::AddVarField>, nullptr},
    {CELL("LOOKUPLISTID.FIELDS"), KeyLookupFields, nullptr},
};

#undef CELL

}  // namespace

namespace orvReps_KeyProcs {

// The span views a static table and stays valid for the whole program.
std::span<const TKeyBinding> DialogBindings() { return kBindings; }

}  // namespace orvReps_KeyProcs
