// Dialog screens: style, screen memory and Back, collecting and restoring values, buttons and
// how a screen is shown (with a window when one is registered and wanted, else at once as if
// confirmed).
#include "platform/rtl/scopeexit.h"
#include "reports/lang/variables.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"
#include "reports/model/dialog.h"

#include <QtCore/QElapsedTimer>

namespace {

// One factory serves the whole process and is created on first use. While it is empty, Show never
// creates a window.
TDlgWindowFactory& WindowFactory() {
  static TDlgWindowFactory f;
  return f;
}

}  // namespace

// ---- Screen memory ----------------------------------------------------------------------------

TDlgMem& TDlgMems::NextMem(qint32 keyPos, bool shown) {
  // When the next slot holds the memory made for the same DIALOG key, the screen is a revisit and
  // its stored values are reused. Otherwise every memory from the cursor on is dropped, so a new
  // path taken after Back forgets the old forward screens, and a fresh memory is appended.
  ++Cursor;
  if (Cursor < Count() && items_[Cursor]->KeyPos == keyPos) {
    Revisit = true;
    return *items_[Cursor];
  }
  items_.resize(Cursor);
  items_.push_back(std::make_unique<TDlgMem>());
  Revisit = false;
  TDlgMem& m = *items_.back();
  m.KeyPos = keyPos;
  m.Shown = shown;
  return m;
}

bool TDlgMems::GoBack(TRepsRun& run) {
  // Looks back from the screen before the current one for the nearest screen that was shown and is
  // not skShowAndGo.
  for (int i = Cursor - 1; i >= 0; --i) {
    const TDlgMem& m = *items_[i];
    if (!m.Shown || m.ShowKind == skShowAndGo) continue;
    // The cursor lands one before the target because the interpreter reaches that screen's DIALOG
    // key again. NextMem then advances the cursor onto it and reuses it as a revisit.
    Cursor = i - 1;
    // The interpreter goes on from the program counter: at that screen's DIALOG key.
    run.Pars->PC = m.KeyPos;
    Forward = false;
    return true;
  }
  // When no earlier screen qualifies, nothing changes.
  return false;
}

// ---- The screen ------------------------------------------------------------------------------

TDlgRep::TDlgRep(IDlgRun& run, TDlgMems& mems, qint32 keyPos) : RunForm(run), Mems(mems) {
  // The memory list points at the newest screen. The destructor clears that pointer only if no
  // later screen has taken it over.
  Mems.Owner = this;
  Mem = &Mems.NextMem(keyPos, run.DialogShowing());
  // The first screen gets the ORV4 look with the defaults below; each later screen copies the
  // style of the screen before it.
  SetStyle(QStringLiteral("ORV4"), true);
}

TDlgRep::~TDlgRep() {
  if (Mems.Owner == this) Mems.Owner = nullptr;
  Form.reset();
}

void TDlgRep::SetWindowFactory(TDlgWindowFactory factory) { WindowFactory() = std::move(factory); }
bool TDlgRep::HasWindowFactory() { return bool(WindowFactory()); }

// ORV4 and DEFAULT set whole looks. Any other word is read as font letters, each style added when
// its letter is present and removed when absent: "BI" sets kDlgBold and kDlgItalic and clears
// kDlgStrike.
void TDlgRep::SetStyle(const QString& word, bool init) {
  TAStyle& s = Mem->Style;
  if (init && Mems.Cursor >= 1) {
    // A wizard keeps the look of its first screen.
    s = Mems.Item(Mems.Cursor - 1).Style;
    // Returning early skips the defaults below, so the copied margins, colours and caption stay.
    return;
  }
  const QString w = orvReps_Lib::UpperCase(word);
  if (w == QLatin1String("ORV4")) {
    s.BorderStyle = 0, s.TitleHeight = 49, s.BottomHeight = 49, s.Lines = true, s.Colored = true;
    s.TitleColor = 0xA88C39, s.TitleFontColor = 0xFFFFFF, s.FormColor = 0xF7F5C8;
    s.BottomColor = 0xA88C39;
  } else if (w == QLatin1String("DEFAULT")) {
    s.BorderStyle = 3, s.TitleHeight = 20, s.BottomHeight = 49, s.Lines = false, s.Colored = false;
  } else {
    // Letter words set the form collectors, not the style; they reach the style only through
    // ApplyFormCollectors.
    FormFontStyleSet = true;
    auto bit = [&](QChar letter, qint32 value) {
      if (w.contains(letter))
        FormFontStyle |= value;
      else
        FormFontStyle &= ~value;
    };
    bit(QLatin1Char('B'), kDlgBold);
    bit(QLatin1Char('I'), kDlgItalic);
    bit(QLatin1Char('U'), kDlgStrike);
  }
  // Only an initial style resets the per-form settings below; a later style word keeps them.
  if (!init) return;
  s.CapSet = false;
  s.Color = s.BgColor = s.CapColor = kDlgNoColor;
  s.FontSize = -1;
  s.FontStyleSet = false;
  // -1 for Width marks "not set", and MaxWidth is the largest qint32 value.
  s.Width = -1, s.MinWidth = 0, s.MaxWidth = 2147483647;
  s.MargTop = 20, s.MargBottom = 20, s.MargLeft = 30, s.MargRight = 30, s.Space = 10;
  s.DateHint = true;
  s.Align = 2, s.Alignment = 2, s.WordWrap = true, s.RelAlign = 2, s.Relate = true;
  s.RelBase = true;
}

// Sets only the output that matches the word and leaves the rest as passed, so words can be fed in
// one at a time; an unknown word changes nothing. LEFT, RIGHT and CENTER give 0, 1 and 2, and the
// REL words give the same numbers.
void TDlgRep::ParseAlign(const QString& word, qint32& align, qint32& relAlign, bool& relate,
                         bool& relBase) {
  static const char* const kAligns[] = {"LEFT", "RIGHT", "CENTER"};
  static const char* const kRels[] = {"RELLEFT", "RELRIGHT", "RELCENTER"};
  const QString w = orvReps_Lib::UpperCase(word);
  for (int i = 0; i < 3; ++i) {
    if (w == QLatin1String(kAligns[i])) align = i;
    if (w == QLatin1String(kRels[i])) relAlign = i;
  }
  if (w == QLatin1String("RELATE")) relate = true;
  if (w == QLatin1String("NORELATE")) relate = false;
  if (w == QLatin1String("RELBASE")) relBase = true;
  if (w == QLatin1String("NORELBASE")) relBase = false;
}

// kDlgNoColor, -1 and an empty font mark "not given", and ApplyFormCollectors checks for them
// before overriding the style.
void TDlgRep::ResetFormCollectors() {
  FormCapSet = FormFontStyleSet = false;
  FormFontStyle = 0;
  FormColor = FormBgColor = FormCapColor = kDlgNoColor;
  FormSize = -1;
  FormFont.clear();
}

void TDlgRep::ApplyFormCollectors() {
  TAStyle& s = Mem->Style;
  if (FormFontStyleSet) {
    s.FontStyleSet = true;
    s.FontStyle = FormFontStyle;
  }
  if (FormColor != kDlgNoColor) s.Color = FormColor;
  if (FormBgColor != kDlgNoColor) s.BgColor = FormBgColor;
  if (FormCapColor != kDlgNoColor) s.CapColor = FormCapColor;
  if (FormSize >= 0) s.FontSize = FormSize;
  if (!FormFont.isEmpty()) s.FontName = FormFont;
  if (FormCapSet) {
    s.CapSet = true;
    s.Caption = FormCaption;
  }
}

bool TDlgRep::CanGo(bool forward) const {
  // Forward is barred only by NoForward 2.
  if (forward) return Mem->NoForward != 2;
  if (Mem->BackMode == 2) return false;
  // The same screens Back goes to: one never shown is no target.
  for (int i = Mems.Cursor - 1; i >= 0; --i) {
    const TDlgMem& m = Mems.Item(i);
    if (!m.Shown || m.ShowKind == skShowAndGo) continue;
    // BackMode 2 bars Back outright. Otherwise Back needs an earlier target that is not the Last
    // screen, unless BackMode 1 allows the Last one too.
    return !m.Last || Mem->BackMode == 1;
  }
  return false;
}

QString TDlgRep::GetReportId() const {
  const TRepsRun& run = RunForm.Run();
  // Empty when the run has no parser state.
  return run.Pars ? run.Pars->GetItemFile(Mem->KeyPos) : QString();
}

void TDlgRep::SaveResults(bool assignVars) {
  const bool showing = RunForm.DialogShowing();
  Mem->FocusedCell = Cells.FocusedIndex;
  const QString reportId = GetReportId();
  for (int i = 0; i < Cells.Count(); ++i) {
    TDlgCell& c = Cells.Item(i);
    QString value;
    // With no dialog showing, a cell with a DefTest value and no preset stores DefTest instead of
    // its current value.
    if (c.DefTestSet && !showing && !c.Preset)
      value = c.DefTest;
    else
      value = c.Kind == ckCheckListBox ? c.GetCheckValue(assignVars) : c.Value();
    // Values being put in as start values are not the user's: they are not remembered.
    Mem->ResVals.StoreValue(value, c.KeyPos, Mem->KeyPos, c.DefHistory && showing && !loading_,
                            reportId, c.VarName, c.InvVarName);
    // Check lists get assignVars through GetCheckValue above instead of AssignVars.
    if (assignVars && c.Kind != ckCheckListBox) c.AssignVars(value);
  }
}

void TDlgRep::LoadValues() {
  Cells.FocusedIndex = Mem->FocusedCell;
  // On a first visit, or a revisit with nothing stored, the start values are put with loading_
  // set, so history is not written while they go in.
  if (!Mems.Revisit || Mem->ResVals.Count() == 0) {
    loading_ = true;
    const ScopeExit done([this] { loading_ = false; });
    for (int i = 0; i < Cells.Count(); ++i) {
      TDlgCell& c = Cells.Item(i);
      bool fromHistory = false;
      const QString v = c.GetStartValue(fromHistory);
      c.PutValue(v, TDlgCell::pkStart, fromHistory);
    }
    return;
  }
  // Ready stays false while stored values come back, so rules run meanwhile put no values.
  // ScopeExit sets Ready again at the end.
  Mem->Ready = false;
  const ScopeExit ready([this] { Mem->Ready = true; });
  for (int i = 0; i < Cells.Count(); ++i) {
    TDlgCell& c = Cells.Item(i);
    // The direction of travel decides per cell: rvOnlyBack restores only when arriving through
    // Back, where Forward is false. A cell not allowed gets no value here.
    const bool allowed = c.RestoreVal == rvAlways ||
                         (c.RestoreVal == rvOnlyForward && Mems.Forward) ||
                         (c.RestoreVal == rvOnlyBack && !Mems.Forward);
    if (allowed) c.PutValue(Mem->ResVals.FindValue(c.KeyPos, c.DefValue), TDlgCell::pkRestored);
  }
}

void TDlgRep::ValidateAll() {
  // Edit cells get the full text check, other cells only the list check.
  for (int i = 0; i < Cells.Count(); ++i) {
    TDlgCell& c = Cells.Item(i);
    if (c.Kind == ckEdit)
      c.ValidateEdit();
    else
      c.ValidateOther();
  }
  if (Form) Form->ButtonsChanged();
}

void TDlgRep::Changed(TDlgCell& cell) {
  if (Form) Form->CellChanged(cell);
}

bool TDlgRep::IsEnabledInput(int index) const {
  if (index < 0 || index >= Cells.Count()) return false;
  const TDlgCell& c = Cells.Item(index);
  return c.IsInput && c.Enabled;
}

std::vector<TDlgButton> TDlgRep::Buttons() const {
  const QString ok = QStringLiteral("Ok");
  // The two wizard kinds get Back, Forward and Exit, with Forward showing the done caption on the
  // Last screen. Each Ok kind gets one Ok button bound to one action, and skShowAndGo gets none.
  switch (Mem->ShowKind) {
    case skShowModal:
    case skKeepAfterShow:
      return {{buttBack, QStringLiteral("<< Назад")},
              {buttForward, Mem->Last ? QStringLiteral("Готово") : QStringLiteral("Далее >>")},
              {buttClose, QStringLiteral("Выход")}};
    case skOkAndBack: return {{buttBack, ok}};
    case skOkAndForward: return {{buttForward, ok}};
    case skOkAndExit: return {{buttClose, ok}};
    case skShowAndGo: return {};
  }
  return {};
}

bool TDlgRep::ButtonEnabled(TButType type) const {
  switch (type) {
    case buttBack: return CanGo(false);
    case buttForward: {
      if (!CanGo(true)) return false;
      // Cell validity gates Forward only while a dialog shows; unattended runs are checked by
      // CheckUnattended instead.
      if (!RunForm.DialogShowing()) return true;
      for (int i = 0; i < Cells.Count(); ++i)
        if (!Cells.Item(i).Valid) return false;
      return true;
    }
    case buttClose: return Mem->NoExit != 2;
    default: return false;
  }
}

bool TDlgRep::PressButton(TButType type) {
  const std::vector<TDlgButton> buttons = Buttons();
  const bool exists = std::any_of(buttons.begin(), buttons.end(),
                                  [&](const TDlgButton& b) { return b.ButType == type; });
  // A button the show kind does not offer, or one that is disabled, does nothing and returns
  // false.
  if (!exists || !ButtonEnabled(type)) return false;
  switch (type) {
    case buttForward:
      SaveResults(true);
      Mems.Forward = true;
      break;
    case buttBack:
      // Back moves the memory cursor and the program counter first, then saves without assigning
      // variables, so the values are remembered for the return but no variable changes.
      if (!Mems.GoBack(RunForm.Run())) return false;
      SaveResults(false);
      break;
    // Exit stops the run through BreakFlag.
    case buttClose: RunForm.Run().BreakFlag = true; break;
    default: return false;
  }
  closing_ = true;
  return true;
}

bool TDlgRep::CloseRequest() {
  // A skShowAndGo screen is not closed this way. Any other screen stops the run, as Exit does.
  if (Mem->ShowKind == skShowAndGo) return false;
  RunForm.Run().BreakFlag = true;
  closing_ = true;
  return true;
}

void TDlgRep::ApplyPresets() {
  for (const auto& preset : RunForm.Presets()) {
    // Named, not bound: a lambda below uses the value (C++20 lets it capture a binding,
    // clang 14 does not).
    const auto& name = preset.first;
    const auto& value = preset.second;
    int item = -1;
    TDlgCell* c = Cells.FindByVar(name, item);
    // Presets are matched to cells by variable name; unknown names and non-input cells are
    // skipped.
    if (!c || !c->IsInput) continue;
    // List-only cells are radio groups and combo boxes with EditMode 0.
    const bool listOnly = c->Kind == ckRadioGroup || (c->Kind == ckComboBox && c->EditMode == 0);
    if (listOnly && std::none_of(c->Items.begin(), c->Items.end(),
                                 [&](const auto& it) { return it.first == value; })) {
      // A list drawn from a table may hold thousands of values: a few show what is wanted.
      constexpr int kShown = 20;
      QStringList allowed;
      for (const auto& it : c->Items) {
        if (allowed.size() == kShown) break;
        allowed.append(it.first);
      }
      QString list = allowed.join(QStringLiteral(", "));
      // With 25 items, the first 20 are listed, followed by the count of all 25.
      if (int(c->Items.size()) > kShown)
        list += QStringLiteral(", ... (всего %1)").arg(c->Items.size());
      RunForm.RejectInput(
          QStringLiteral("Значение \"%1\" для %2 не из списка: %3").arg(value, name, list));
      // One rejected preset stops the remaining presets from being applied.
      return;
    }
    // Preset makes SaveResults keep this value instead of DefTest.
    c->Preset = true;
    RunForm.PresetTaken(name);
    c->PutValue(value, TDlgCell::pkSetVal, false, item);
    // As if typed and left: a short date is written out in full.
    if (c->Kind == ckEdit) c->LeaveEdit();
  }
}

// Only the first enabled input cell that is invalid is reported. It is named by its main variable,
// or by its caption when there is none. An empty value gets the "not set" message; otherwise the
// cell's Problem is used.
void TDlgRep::CheckUnattended() {
  for (int i = 0; i < Cells.Count(); ++i) {
    const TDlgCell& c = Cells.Item(i);
    if (!IsEnabledInput(i) || c.Valid) continue;
    const QString name = c.MainVar().isEmpty() ? c.Caption : c.MainVar();
    if (c.Value().trimmed().isEmpty())
      RunForm.RejectInput(QStringLiteral("Не задано значение %1").arg(name));
    else
      RunForm.RejectInput(name + QLatin1String(": ") + c.Problem);
    return;
  }
}

void TDlgRep::Show() {
  closing_ = false;
  // The order matters: controls are reset, values loaded, presets applied over them, then every
  // cell's rules run and all cells are validated.
  for (int i = 0; i < Cells.Count(); ++i) Cells.Item(i).ResetControls();
  const bool showing = RunForm.DialogShowing();
  if (showing && WindowFactory()) Form = WindowFactory()(*this);
  LoadValues();
  ApplyPresets();
  {
    // On a revisit the rules set enabled states only.
    const bool revisit = Mems.Revisit && Mem->ResVals.Count() > 0;
    // Without a revisit, Ready is set by ScopeExit before the rules run, so their set-value
    // operations take effect.
    if (revisit) Mem->Ready = false;
    const ScopeExit ready([this] { Mem->Ready = true; });
    for (int i = 0; i < Cells.Count(); ++i) Cells.Item(i).RunOnChange();
  }
  ValidateAll();
  // Time spent waiting on the screen is added to the run as pause time.
  QElapsedTimer t;
  t.start();
  if (Mem->ShowKind == skShowAndGo) {
    // skShowAndGo returns without pressing any button and without counting pause time, and its
    // window stays open.
    if (Form) Form->ShowModeless();
    return;
  }
  if (Form) {
    Form->ShowModal();
  } else {
    // No one to ask: an unattended run, or a screen to show with no window to show it in.
    // A confirmed screen must then hold values that pass its checks.
    const bool confirms = Mem->ShowKind != skOkAndExit && Mem->ShowKind != skOkAndBack;
    // The check runs only for non-interactive runs or when a window was wanted but none exists,
    // and only when the show kind confirms and Forward is allowed.
    if ((RunForm.Run().Options.NonInteractive || showing) && confirms && CanGo(true))
      CheckUnattended();
    // For the Ok-and-exit and Ok-and-back kinds Forward is not offered, so this press does nothing
    // and returns false.
    PressButton(buttForward);
  }
  RunForm.AddPauseTime(t.elapsed());
  // Only skKeepAfterShow keeps the window after the modal part; otherwise it is destroyed.
  if (Mem->ShowKind == skKeepAfterShow && Form)
    Form->ShowModeless();
  else
    Form.reset();
}

// ---- Remembered values ------------------------------------------------------------------------

namespace orvReps_Dlg {

namespace {
constexpr quint32 kCurrentUser = 0x80000001u;
const QString kPrefix = QStringLiteral("Val");
}  // namespace

QString HistoryReportKey(const QString& reportId) {
  // The name is the part after the last '/' or '\', cut to 100 characters. An empty name gives an
  // empty key, and every save, load and delete below then does nothing.
  QString name = reportId.mid(reportId.lastIndexOf(QLatin1Char('/')) + 1);
  name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1).left(100);
  if (name.isEmpty()) return QString();
  return QStringLiteral("Software\\Kestrand\\OrvReps\\DefHistory\\") + name;
}

QString HistoryFormKey(qint32 formPos, const QString& reportId) {
  const QString r = HistoryReportKey(reportId);
  return r.isEmpty() ? QString() : r + QLatin1Char('\\') + QString::number(formPos);
}

QString HistoryCellKey(qint32 formPos, const QString& reportId, const QString& varName,
                       const QString& invVarName) {
  const QString f = HistoryFormKey(formPos, reportId);
  // A cell is keyed by its variable name, or by InvVarName when the variable name is empty. Keys
  // nest report, then form position, then cell.
  const QString c = varName.isEmpty() ? invVarName : varName;
  return f.isEmpty() || c.isEmpty() ? QString() : f + QLatin1Char('\\') + c;
}

void SaveHistory(qint32 formPos, const QString& value, const QString& reportId,
                 const QString& varName, const QString& invVarName) {
  const QString key = HistoryCellKey(formPos, reportId, varName, invVarName);
  if (!key.isEmpty())
    orvReps_Lib::RegSaveHistory(kCurrentUser, key, kPrefix, 0, true, value, QString(), false);
}

bool LoadHistory(qint32 formPos, const QString& reportId, const QString& varName,
                 const QString& invVarName, QString& value, QString* problem) {
  const QString key = HistoryCellKey(formPos, reportId, varName, invVarName);
  if (key.isEmpty()) return false;
  QStringList problems;
  const QStringList list = orvReps_Lib::RegLoadHistory(kCurrentUser, key, kPrefix, 1, &problems);
  // Load problems are joined with "; " into problem even when a value is found.
  if (problem) *problem = problems.join(QStringLiteral("; "));
  // Returns false when nothing is stored, leaving value untouched.
  if (list.isEmpty()) return false;
  value = list.first();
  return true;
}

namespace {
void DeleteKey(const QString& key) {
  if (!key.isEmpty()) orvReps_Lib::RegDeleteKey(kCurrentUser, key);
}
}  // namespace

void ClearHistoryAll(TDlgRep& rep) { DeleteKey(HistoryReportKey(rep.GetReportId())); }

void ClearHistoryForm(TDlgRep& rep) {
  DeleteKey(HistoryFormKey(rep.Mem->KeyPos, rep.GetReportId()));
}

void ClearHistoryCell(TDlgRep& rep) {
  // Without a current cell nothing is deleted.
  if (!rep.CurCell) return;
  DeleteKey(HistoryCellKey(rep.Mem->KeyPos, rep.GetReportId(), rep.CurCell->VarName,
                           rep.CurCell->InvVarName));
}

}  // namespace orvReps_Dlg
