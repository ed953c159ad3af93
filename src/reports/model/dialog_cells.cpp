// Dialog cells: what the keys fill, the value of each kind, putting values in, and turning a
// value into script variables.
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"
#include "reports/lang/variables.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"
#include "reports/model/dialog.h"

namespace {

constexpr int kMayLimit = 256;

TDefs& Defs(TDlgRep& rep) { return rep.RunForm.Run().Pars->Defs; }

void SetVar(TDlgRep& rep, const QString& name, const QString& value) {
  Defs(rep).SetDef(name, value, dkScript, true);
}

// The first pair whose From equals the value; its To in to.
bool FindReplace(const std::vector<std::pair<QString, QString>>& pairs, const QString& value,
                 QString& to) {
  for (const auto& [from, t] : pairs)
    if (from == value) {
      to = t;
      return true;
    }
  return false;
}

// The item is checked by a value: its True part (unless that is also its False part), or "1"
// unless the False part is "1".
bool ChecksItem(const TDlgCheckItem& it, const QString& value) {
  // Example: with True part "Y" and False part "N", both "Y" and "1" check the item. With both
  // parts "X", "X" leaves it unchecked. When the False part is "1", the value "1" can no longer
  // check it.
  return (value == it.TruePart && value != it.FalsePart) ||
         (value == QLatin1String("1") && it.FalsePart != QLatin1String("1"));
}

}  // namespace

// IsInput follows the enum order, so only edits, radio groups, combo boxes and check lists are
// input cells. The style defaults are copied from owner.Mem when the cell is made, so Mem must be
// set before cells are added.
TDlgCell::TDlgCell(TDlgRep& owner, TDlgCellKind kind, qint32 keyPos)
    : Owner(owner),
      Kind(kind),
      IsInput(kind >= ckEdit && kind <= ckCheckListBox),
      KeyPos(keyPos),
      Align(owner.Mem->Style.Align),
      Alignment(owner.Mem->Style.Alignment),
      Relate(owner.Mem->Style.Relate),
      RelBase(owner.Mem->Style.RelBase),
      WordWrap(owner.Mem->Style.WordWrap),
      Space(owner.Mem->Style.Space),
      CapColor(owner.Mem->Style.CapColor),
      DefDate(Date()),
      DateHint(owner.Mem->Style.DateHint) {}

void TDlgCell::AddReplace(const QString& from, const QString& to) {
  Replaces.emplace_back(from, to);
}
void TDlgCell::AddInvReplace(const QString& from, const QString& to) {
  InvReplaces.emplace_back(from, to);
}
void TDlgCell::AddItem(const QString& value, const QString& name) {
  Items.emplace_back(value, name);
}
void TDlgCell::AddVarField(const QString& variable, const QString& field) {
  VarFields.emplace_back(variable, field);
}

void TDlgCell::SetMayList(const QString& text, bool negative) {
  QStringList list;
  orvReps_Lib::SplitList(list, text, QLatin1Char(','), kMayLimit);
  (negative ? NoMayValues : MayValues) = list;
}

bool TDlgCell::IsDateType() const {
  return DataType == ftDate || DataType == ftTime || DataType == ftDateTime;
}

TDlgCheckItem TDlgCell::CheckItem(int i) const {
  // An index outside Items splits an empty string, which gives an item whose four parts are all
  // empty.
  return orvReps_Dlg::SplitCheckItem(i >= 0 && i < int(Items.size()) ? Items[i].first : QString());
}

QString TDlgCell::ItemKey(int i) const {
  const TDlgCheckItem it = CheckItem(i);
  return it.Variable.isEmpty() ? it.TruePart : it.Variable;
}

void TDlgCell::ResetControls() {
  // Edits, combo boxes and text cells start with DefValue as their text. Radio groups and check
  // lists start with nothing chosen, every item enabled, and then ItemsEnableList applied with
  // invert set.
  Text = Kind == ckEdit || Kind == ckComboBox || Kind == ckText ? DefValue : QString();
  Selected = -1;
  Checked.assign(Items.size(), false);
  ItemEnabled.assign(Items.size(), true);
  FocusedItem = -1;
  Valid = true;
  TextColor = Color == kDlgNoColor ? 0 : Color;
  DateHintText.clear();
  Problem.clear();
  if (!ItemsEnableList.isEmpty() && (Kind == ckRadioGroup || Kind == ckCheckListBox))
    SetItemsEnabled(ItemsEnableList, ItemsEnableFlag, -1, true);
}

QString TDlgCell::Value() const {
  switch (Kind) {
    case ckEdit:
    case ckText: return Text;
    case ckRadioGroup:
      return Selected >= 0 && Selected < int(Items.size()) ? Items[Selected].first : QString();
    case ckComboBox:
      // A combo box with no selected item returns its typed text, while a radio group returns an
      // empty string.
      return Selected >= 0 && Selected < int(Items.size()) ? Items[Selected].first : Text;
    case ckCheckListBox: {
      QString v;
      // One character per entry of Checked, e.g. three items with only the middle one checked give
      // "010".
      for (bool c : Checked) v += c ? QLatin1Char('1') : QLatin1Char('0');
      return v;
    }
    default: return QString();
  }
}

void TDlgCell::PutValue(const QString& value, TPutKind kind, bool fromHistory, int item) {
  auto firstItemWithValue = [&] {
    for (int i = 0; i < int(Items.size()); ++i)
      if (Items[i].first == value) return i;
    return -1;
  };
  bool change = false;
  switch (Kind) {
    case ckEdit: Text = value; break;
    case ckText: Text = value; break;
    case ckRadioGroup:
      // A value that matches no item leaves the radio group's earlier selection as it was.
      if (const int i = firstItemWithValue(); i >= 0) Selected = i;
      break;
    case ckComboBox:
      // In edit mode 1, a value matching no item stays as typed text; a matching one shows that
      // item's name. In both cases the change rules run after the window is told.
      if (EditMode == 1) {
        Text = value;
        Selected = firstItemWithValue();
        if (Selected >= 0) Text = Items[Selected].second;
        change = true;
      } else {
        // Otherwise an unmatched value clears both the selection and the text.
        Selected = firstItemWithValue();
        Text = Selected >= 0 ? Items[Selected].second : QString();
      }
      break;
    case ckCheckListBox:
      Checked.resize(Items.size(), false);
      if (kind == pkSetVal && item >= 0) {
        // Only that item changes; the others keep their state.
        if (item < int(Items.size())) Checked[item] = ChecksItem(CheckItem(item), value);
        break;
      }
      // For the whole-list forms, every item is cleared first: a restored or start value is a
      // "1"/"0" string read by position, and a missing position counts as unchecked.
      Checked.assign(Items.size(), false);
      if (kind == pkRestored) {
        for (int i = 0; i < int(Items.size()) && i < value.size(); ++i)
          Checked[i] = value[i] == QLatin1Char('1');
      } else if (kind == pkStart) {
        for (int i = 0; i < int(Items.size()); ++i) {
          if (fromHistory) {
            Checked[i] = i < value.size() && value[i] == QLatin1Char('1');
          } else {
            const TDlgCheckItem it = CheckItem(i);
            // On a first visit without history, each item gets its own Default part.
            Checked[i] = ChecksItem(it, it.Default);
          }
        }
      } else if (value == QLatin1String("*")) {
        Checked.assign(Items.size(), true);
      } else if (!value.isEmpty()) {
        // The value is wrapped in ";" so a key "a" matches only a whole entry, not the start of
        // "ab".
        const QString list = QLatin1Char(';') + value + QLatin1Char(';');
        for (int i = 0; i < int(Items.size()); ++i)
          Checked[i] = list.contains(QLatin1Char(';') + ItemKey(i) + QLatin1Char(';'));
      }
      break;
    // Cells of other kinds take no value and the window is not told.
    default: return;
  }
  Owner.Changed(*this);
  if (change) ControlChange();
}

// Example: items "Y;N;v1" (checked) and "A;B" (unchecked) give "10". v1 is set to "Y", and "B" is
// passed to AssignVars as the joined list.
QString TDlgCell::GetCheckValue(bool assignVars) {
  QString value, joined;
  for (int i = 0; i < int(Items.size()); ++i) {
    const bool on = i < int(Checked.size()) && Checked[i];
    value += on ? QLatin1Char('1') : QLatin1Char('0');
    if (!assignVars) continue;
    const TDlgCheckItem it = CheckItem(i);
    const QString text = on ? it.TruePart : it.FalsePart;
    if (!it.Variable.isEmpty()) {
      SetVar(Owner, it.Variable, text);
    } else if (!text.isEmpty()) {
      if (!joined.isEmpty()) joined += QLatin1Char(';');
      joined += text;
    }
  }
  if (assignVars) AssignVars(joined);
  return value;
}

void TDlgCell::AssignVars(const QString& value) {
  QString plainTo, invTo;
  // The replace tables are tried first: a hit sets the variable directly and skips ResultFormula.
  const bool plainHit = !VarName.isEmpty() && FindReplace(Replaces, value, plainTo);
  if (plainHit) SetVar(Owner, VarName, plainTo);
  const bool invHit = !InvVarName.isEmpty() && FindReplace(InvReplaces, value, invTo);
  if (invHit) SetVar(Owner, InvVarName, invTo);
  bool invWanted = !InvVarName.isEmpty() && !invHit;
  QString inverse = value;
  // Without a replace hit, the inverse variable is set only for date and time cells. The value is
  // parsed with the run's format settings and written as "yyyy.mm.dd", "hh:nn:ss" or both; if
  // parsing fails, the raw value is used. For other types the inverse variable is left as it was.
  if (invWanted) {
    if (IsDateType()) {
      const TFormatSettings& fs = Owner.RunForm.Run().Format;
      TDateTime d = 0;
      const char* format = nullptr;
      bool ok = false;
      if (DataType == ftDate) {
        ok = TryStrToDate(value, d, fs);
        format = "yyyy.mm.dd";
      } else if (DataType == ftTime) {
        ok = TryStrToTime(value, d, fs);
        format = "hh:nn:ss";
      } else {
        ok = TryStrToDateTime(value, d, fs);
        format = "yyyy.mm.dd hh:nn:ss";
      }
      if (ok) inverse = FormatDateTime(QString::fromLatin1(format), d);
    } else {
      invWanted = false;
    }
  }
  const bool plainWanted = !VarName.isEmpty() && !plainHit;
  auto assign = [&](const QString& name, const QString& text) {
    if (ResultFormula.isEmpty()) {
      SetVar(Owner, name, text);
    } else {
      // Each "result" in the formula is replaced by the text, and the expression is evaluated; an
      // evaluation error ends the run as a report error.
      const QString expr = orvReps_Lib::ReplaceAll(ResultFormula, QStringLiteral("result"), text);
      SetVar(Owner, name, Owner.RunForm.EvalFormula(expr));
    }
  };
  if (plainWanted) assign(VarName, value);
  if (invWanted) assign(InvVarName, inverse);
}

QString TDlgCell::GetStartValue(bool& fromHistory) {
  fromHistory = false;
  QString history;
  auto loadHistory = [&] {
    if (!DefHistory) return false;
    QString problem;
    const bool ok = orvReps_Dlg::LoadHistory(Owner.Mem->KeyPos, Owner.GetReportId(), VarName,
                                             InvVarName, history, &problem);
    if (!problem.isEmpty())
      Owner.RunForm.Run().WriteMes(QStringLiteral("Запомненное значение пропущено: ") + problem);
    return ok;
  };
  // For radio groups and combo boxes with ItemIndex, the index is capped at the last item:
  // ItemIndex 5 with three items gives the third. A remembered value is used only when it equals
  // one of the item values.
  if (ItemIndex >= 0 && (Kind == ckRadioGroup || Kind == ckComboBox) && !Items.empty()) {
    const QString v = Items[qMin<int>(ItemIndex, int(Items.size()) - 1)].first;
    if (loadHistory())
      for (const auto& it : Items)
        if (it.first == history) {
          fromHistory = true;
          return history;
        }
    return v;
  }
  if (loadHistory()) {
    fromHistory = true;
    return history;
  }
  return DefValue;
}

// ---- Cells ------------------------------------------------------------------------------------

TDlgCell& TDlgCells::AddCell(TDlgCellKind kind, qint32 keyPos) {
  items_.push_back(std::make_unique<TDlgCell>(Owner, kind, keyPos));
  // The new cell becomes current, so the keys that follow fill it.
  Owner.CurCell = items_.back().get();
  Owner.CurCellKind = kind;
  return *items_.back();
}

TDlgCell* TDlgCells::FindByVar(const QString& name, int& itemIndex) const {
  itemIndex = -1;
  for (const auto& c : items_) {
    // A cell's own variable names are checked before its item variables, and the first cell in
    // order wins.
    if (c->VarName == name || c->InvVarName == name) return c.get();
    if (c->Kind == ckCheckListBox)
      for (int i = 0; i < int(c->Items.size()); ++i)
        if (c->CheckItem(i).Variable == name) {
          itemIndex = i;
          return c.get();
        }
  }
  return nullptr;
}

// ---- Remembered values of a screen ----------------------------------------------------------

void TDlgResVals::StoreValue(const QString& value, qint32 cellPos, qint32 formPos,
                             bool writeHistory, const QString& reportId, const QString& varName,
                             const QString& invVarName) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const TDlgResVal& v) { return v.KeyPos == cellPos; });
  // A screen keeps one value per cell key position; storing again overwrites it. History is
  // written on every call with writeHistory, whether or not the value changed.
  if (it == items_.end())
    items_.push_back({value, cellPos});
  else
    it->Value = value;
  if (writeHistory) orvReps_Dlg::SaveHistory(formPos, value, reportId, varName, invVarName);
}

QString TDlgResVals::FindValue(qint32 cellPos, const QString& def) const {
  for (const TDlgResVal& v : items_)
    if (v.KeyPos == cellPos) return v.Value;
  // A cell that was never stored yields def.
  return def;
}

bool TDlgResVals::Has(qint32 cellPos) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const TDlgResVal& v) { return v.KeyPos == cellPos; });
}

TDlgCheckItem orvReps_Dlg::SplitCheckItem(const QString& value) {
  QStringList parts;
  orvReps_Lib::SplitList(parts, value, QLatin1Char(';'), 4);
  while (parts.size() < 4) parts.append(QString());
  TDlgCheckItem it{parts[0], parts[1], parts[2], parts[3]};
  // An item without a Default starts from its False part, e.g. "Y;N" starts unchecked because "N"
  // is neither its True part nor "1".
  if (it.Default.isEmpty() && !it.TruePart.isEmpty()) it.Default = it.FalsePart;
  return it;
}
