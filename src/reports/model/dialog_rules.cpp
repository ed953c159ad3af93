// Input checks, enabling, and the change handling of dialog cells with their ONCHANGE rules.
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/variables.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"
#include "reports/lang/argument_words.h"
#include "reports/model/dialog.h"

namespace {

bool IsIntegerType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }
bool IsDateCheckType(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// Each entry is upper-cased and compared with a text the caller has already upper-cased, so the
// match ignores case. An empty list never matches.
bool InUpperList(const QStringList& list, const QString& upper) {
  for (const QString& v : list)
    if (orvReps_Lib::UpperCase(v) == upper) return true;
  return false;
}

// Dates outside 1960-01-01 .. 2020-01-01 are shown red.
constexpr double kRedBefore = 21916, kRedFrom = 43831;

}  // namespace

// The date is formatted as dd.mm.yyyy followed by the lower-cased month name, then the week-day
// name from WeekDayName, all inside the parentheses.
QString TDlgCell::DateHintOf(TDateTime date) {
  return orvReps_Lib::LowerCase(FormatDateTime(QStringLiteral("dd.mm.yyyy (mmmm, "), date)) +
         orvReps_Lib::WeekDayName(date, true) + QLatin1Char(')');
}

// Rechecks an edit cell's text and sets its colour, Problem and validity. A MayValues hit wins
// over every other check, a NoMayValues hit makes the text invalid, and otherwise the data type
// decides. A type matched by none of the tests leaves the text valid.
void TDlgCell::ValidateEdit() {
  // kDlgNoColor becomes 0, and that is used as the text colour whenever no red is wanted.
  const qint32 normal = Color == kDlgNoColor ? 0 : Color;
  TDateTime d = 0;
  if (DateHint && IsDateType()) {
    if (orvReps_Lib::ParseDateInput(Text, DefDate, WithDays, false, d)) {
      DateHintText = DateHintOf(d);
    } else {
      // A text that does not parse clears the hint, so no stale date stays shown.
      DateHintText.clear();
    }
  }
  const QString upper = orvReps_Lib::UpperCase(Text);
  Problem.clear();
  bool valid = true;
  TextColor = normal;
  // An allowed value is accepted as it stands: a non-numeric entry listed in MayValues for an
  // integer cell stays valid and keeps the normal colour.
  if (InUpperList(MayValues, upper)) {
  } else if (InUpperList(NoMayValues, upper)) {
    valid = false;
    TextColor = kDlgRed;
    Problem = QStringLiteral("Недопустимое значение \"%1\"").arg(Text);
  } else if (IsIntegerType(DataType)) {
    int v = 0;
    // The text is trimmed before parsing, so surrounding spaces are accepted. Negative numbers
    // stay valid but are painted red.
    valid = TryStrToInt(Text.trimmed(), v);
    if (!valid)
      Problem = QStringLiteral("Неверное целое значение \"%1\"").arg(Text);
    else if (v < 0)
      TextColor = kDlgRed;
  } else if (IsFloatType(DataType)) {
    TFormatSettings fs;
    // Only '.' is the decimal separator, whatever the locale: "1.5" passes and "1,5" fails.
    fs.DecimalSeparator = QLatin1Char('.');
    double v = 0;
    valid = TryStrToFloat(Text.trimmed(), v, fs);
    if (!valid)
      Problem = QStringLiteral("Неверное числовое значение \"%1\"").arg(Text);
    else if (v < 0)
      TextColor = kDlgRed;
  } else if (IsDateCheckType(DataType)) {
    // Here the parser writes its own message into Problem. Valid dates on or beyond either bound
    // above turn red.
    valid = orvReps_Lib::ParseDateInput(Text, DefDate, WithDays, true, d, &Problem);
    if (valid && (d <= kRedBefore || d >= kRedFrom)) TextColor = kDlgRed;
  }
  // A successful parse may have left text in Problem; clearing it means a valid cell never carries
  // a message.
  if (valid) Problem.clear();
  SetValid(valid);
}

// Non-edit cells are checked only against the two value lists. Text and separator cells check an
// empty value, and check lists check their combined item value.
void TDlgCell::ValidateOther() {
  QString value;
  if (Kind == ckCheckListBox)
    value = GetCheckValue(true);
  else if (Kind != ckText && Kind != ckSeparator)
    value = Value();
  const QString upper = orvReps_Lib::UpperCase(value);
  // Invalid only when the value is in NoMayValues and not in MayValues. For example, "X" in both
  // lists stays valid.
  const bool valid = InUpperList(MayValues, upper) || !InUpperList(NoMayValues, upper);
  Problem = valid ? QString() : QStringLiteral("Недопустимое значение \"%1\"").arg(value);
  SetValid(valid);
}

// Every validity change is reported to the owner and refreshes the buttons, since Forward needs
// all cells valid while a dialog shows (see ButtonEnabled).
void TDlgCell::SetValid(bool valid) {
  Valid = valid;
  Owner.Changed(*this);
  if (Owner.Form) Owner.Form->ButtonsChanged();
}

void TDlgCell::LeaveEdit() {
  TDateTime d = 0;
  // A parsable date in an edit cell is rewritten in full dd.mm.yyyy before validation. Changed is
  // reported only when the text was rewritten.
  if (Kind == ckEdit && IsDateType() &&
      orvReps_Lib::ParseDateInput(Text, DefDate, WithDays, false, d)) {
    Text = FormatDateTime(QStringLiteral("dd.mm.yyyy"), d);
    Owner.Changed(*this);
  }
  ValidateEdit();
}

void TDlgCell::SetEnabled(bool on) {
  Enabled = on;
  Owner.Changed(*this);
}

void TDlgCell::SetItemsEnabled(const QString& list, bool on, int itemIndex, bool invert) {
  // Only radio groups and check lists have items; any other kind is left untouched and no change
  // is reported.
  if (Kind != ckRadioGroup && Kind != ckCheckListBox) return;
  // Keeps one flag per item. Flags added here start enabled.
  ItemEnabled.resize(Items.size(), true);
  // Wrapping both the list and each key in ';' matches whole keys only: list "A;B" matches key "A"
  // but not "AB".
  const QString all = QLatin1Char(';') + list + QLatin1Char(';');
  for (int i = 0; i < int(Items.size()); ++i) {
    // For a check list with an item index given, only that item is considered.
    if (Kind == ckCheckListBox && itemIndex >= 0 && i != itemIndex) continue;
    // A radio group matches on the item's first value, a check list on ItemKey.
    const QString key = Kind == ckRadioGroup ? Items[i].first : ItemKey(i);
    if (all.contains(QLatin1Char(';') + key + QLatin1Char(';')))
      ItemEnabled[i] = on;
    else if (invert)
      ItemEnabled[i] = !on;
  }
  Owner.Changed(*this);
}

void TDlgCell::ControlChange() {
  TDlgCells& cells = Owner.Cells;
  // ChangeDepth counts nested calls, and only the outermost call goes on. A change made while one
  // is being handled, such as by the rules, starts no second round. ScopeExit restores the count
  // on every return.
  ++cells.ChangeDepth;
  const ScopeExit restore([&] { --cells.ChangeDepth; });
  if (!IsInput || cells.ChangeDepth != 1) return;
  QString name = MainVar();
  // For a check list with a focused item, that item's own variable is updated when it has one,
  // instead of the cell's main variable.
  if (Kind == ckCheckListBox && FocusedItem >= 0) {
    const QString v = CheckItem(FocusedItem).Variable;
    if (!v.isEmpty()) name = v;
  }
  TDefs& defs = Owner.RunForm.Run().Pars->Defs;
  TDef* def = name.isEmpty() ? nullptr : defs.FindDef(name);
  // LastChanged is set even when no variable is found, and is then null.
  defs.LastChanged = def;
  if (def) {
    QString raw;
    switch (Kind) {
      case ckCheckListBox: raw = GetCheckValue(true); break;
      default: raw = Value(); break;
    }
    // The check list's item variables were assigned on the way; the variable may be one.
    if (TDef* again = defs.FindDef(name)) again->Value = raw;
  }
  // The rules run before revalidation so that values and enabled states they set are checked too.
  RunOnChange();
  Owner.ValidateAll();
}

void TDlgCell::RunOnChange() {
  // A cell without ONCHANGE rules does nothing.
  if (!Whens) return;
  TDlgMem& mem = *Owner.Mem;
  // While the screen is Ready, values are saved and assigned first, so the variables the formulas
  // may read hold the current values.
  if (mem.Ready) Owner.SaveResults(true);
  // All conditions are evaluated before any operation runs, so one branch's operations cannot
  // change which branches fire. A branch with no formula counts as false.
  for (TDlgWhen& w : *Whens) w.Result = !w.IsElse && w.Formula && w.Formula();
  bool fired = false;
  for (TDlgWhen& w : *Whens) {
    // An ELSE runs only when no branch before it has fired: [A true, ELSE] runs A only, while
    // [ELSE, A true] runs both.
    if (!(w.Result || (w.IsElse && !fired))) continue;
    fired = true;
    for (const TDlgWhenOper& op : w.Opers) {
      const QString target = Owner.RunForm.ExpandFormat(op.Target, false);
      int item = -1;
      // Targets are expanded first, and unknown targets are skipped. item is set when the name
      // points at one check-list item.
      TDlgCell* cell = Owner.Cells.FindByVar(target, item);
      if (!cell) continue;
      const QString value = Owner.RunForm.ExpandFormat(op.Value, cell->Kind == ckText);
      switch (op.Op) {
        case woSetVal:
          // Values are put only while Ready. Show clears Ready on a revisit, so then only the
          // enable operations act.
          if (mem.Ready) cell->PutValue(value, pkSetVal, false, item);
          break;
        case woSetEnable:
          if (item < 0)
            cell->SetEnabled(orvReps_Values::IsTrueWord(value));
          else
            cell->SetItemsEnabled(target, orvReps_Values::IsTrueWord(op.Value), item, false);
          break;
        case woSetEnables:
        case woSetDisables: cell->SetItemsEnabled(value, op.Op == woSetEnables, -1, false); break;
      }
    }
  }
}
