// The data grid's keyboard and mouse: navigation keys move the dataset (through the grid's
// move routine), Tab walks the columns and wraps to the next record, Down at the end appends,
// Ctrl commands select, copy, paste, delete and post, F9 reads the list again and comes back
// to the same record, and clicks select records when multi-selection is on.
#include "controls/data_grid.h"
#include "controls/grid_input.h"

#include "core/messages.h"
#include "db/metadata_registry.h"
#include "db/list_links.h"
#include "db/lookups.h"
#include "db/list_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/clipbrd.h"
#include "platform/ui/typedchars.h"

#include <algorithm>

namespace {

constexpr quint16 kF9 = VK_F1 + 8;
constexpr quint32 kLookupPauseMs = 2000;
constexpr int kLookupTextMax = 32;

// The tick of the last key typed into a lookup search, shared by every grid.
quint32 lastLookupKeyTick = 0;

bool IsStringType(TFieldType t) {
  return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar;
}

bool IsNavigationKey(quint16 key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
  }
}

// An insert the user has not typed into yet.
bool UnchangedInsert(TDataSet* ds, TOrvGridDataLink* link) {
  return ds->State() == dsInsert && !ds->Modified() && !link->Modified();
}

// A column a user can type into.
bool TakesInput(const TOrvDBVector* column) { return column != nullptr && !column->ReadOnly(); }

// The first column a user can type into (the first column when none can).
int FirstEditableIndex(const TOrvCustomDBGrid* grid) {
  const int count = grid->Columns()->Count();
  for (int i = 0; i < count; ++i)
    if (TakesInput(grid->Column(i))) return i;
  return 0;
}

// The new record stands after the last one.
bool AtEnd(TDataSet* ds) {
  return ds->Eof() || ds->RecNo() < 1 || ds->RecNo() >= ds->RecordCount();
}

}  // namespace

// ---- Selection -------------------------------------------------------------------------

void TOrvCustomDBGrid::ClearSelectionAndAnchor() {
  selectAnchorSet_ = false;
  selectAnchor_.clear();
  if (Options().Contains(dgMultiSelect)) ClearSelection();
}

void TOrvCustomDBGrid::MoveWithSelection(int distance, TShiftState shift) {
  TDataSet* ds = DataSet();
  if (!Options().Contains(dgMultiSelect) || !DataActive() || ds == nullptr) {
    MoveByDistance(distance);
    return;
  }
  if (!shift.Contains(ssShift)) {
    ClearSelectionAndAnchor();
    MoveByDistance(distance);
    return;
  }
  const QString current = TOrvDBBookmarkList::ToText(ds->GetBookmark());
  if (!selectAnchorSet_) {
    selectAnchorSet_ = true;
    selectAnchor_ = current;
    bookmarks_->SetCurrentRowSelected(true);
    MoveByDistance(distance);
    bookmarks_->SetCurrentRowSelected(true);
    return;
  }
  const int side = std::clamp(bookmarks_->CompareBookmarks(current, selectAnchor_), -1, 1);
  if (side != 0 && side == -std::clamp(distance, -1, 1)) {
    // Back toward the anchor: the record left behind is no longer selected.
    bookmarks_->SetCurrentRowSelected(false);
    MoveByDistance(distance);
    return;
  }
  MoveByDistance(distance);
  bookmarks_->SetCurrentRowSelected(true);
}

void TOrvCustomDBGrid::PriorRecord(bool withSelection, TShiftState shift) {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  if (UnchangedInsert(ds, dataLink_) && AtEnd(ds)) {
    ds->Cancel();
    return;
  }
  if (withSelection)
    MoveWithSelection(-1, shift);
  else
    MoveByDistance(-1);
}

void TOrvCustomDBGrid::NextRecord(bool withSelection, TShiftState shift) {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  if (UnchangedInsert(ds, dataLink_)) {
    if (AtEnd(ds))
      SetSelectedIndex(FirstEditableIndex(this));
    else
      ds->Cancel();
    return;
  }
  if (withSelection)
    MoveWithSelection(1, shift);
  else
    MoveByDistance(1);
  if (ds->Eof() && CanInsert()) {
    EndFastScroll();
    ds->Append();
    // The new line is typed where the cursor stands, or, on a column that takes no input,
    // from its first column that does.
    if (ds->State() == dsInsert && !TakesInput(GetSelectedColumn()))
      SetSelectedIndex(FirstEditableIndex(this));
  }
}

void TOrvCustomDBGrid::TabWalk(bool back) {
  const int count = Columns()->Count();
  if (count == 0) return;
  BeginUpdateLock();
  ScopeExit unlock([this] { EndUpdateLock(); });
  const int start = GetVectorIndex();
  int index = start + (back ? -1 : 1);
  if (index >= count) {
    NextRecord(false, {});
    TDataSet* ds = DataSet();
    index = ds != nullptr && UnchangedInsert(ds, dataLink_) ? FirstEditableIndex(this) : 0;
  } else if (index < 0) {
    PriorRecord(false, {});
    index = count - 1;
  }
  if (index != start) SetSelectedIndex(index);
}

// Ctrl+A (mode 0), Ctrl+I (1) and Ctrl+O (2) walk every record from the first.
void TOrvCustomDBGrid::MarkAllRecords(int mode) {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !Options().Contains(dgMultiSelect)) return;
  EndFastScroll();
  if (mode != 1) ClearSelectionAndAnchor();
  ds->First();
  ds->DisableControls();
  {
    ScopeExit enable([ds] { ds->EnableControls(); });
    for (; !ds->Eof(); ds->Next()) {
      if (mode == 0) bookmarks_->SetCurrentRowSelected(true);
      if (mode == 1) bookmarks_->SetCurrentRowSelected(!bookmarks_->CurrentRowSelected());
      if (mode == 2) bookmarks_->SetCurrentRowSelected(false);
    }
  }
  ds->First();
}

bool TOrvCustomDBGrid::DeleteRecords() {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !CanDelete()) return false;
  EndFastScroll();
  const int selected = Options().Contains(dgMultiSelect) ? bookmarks_->Count() : 0;
  if (Options().Contains(dgConfirmDelete)) {
    const QString question = selected < 2 ? QStringLiteral("Удалить элемент?")
                                          : QStringLiteral("Удалить элементы?");
    if (orvmsg::AskYesNo(question) == 7) return false;
  }
  if (selected == 0) {
    rememberedRow_ = GetRow() - GetFixedRows() + 1;
    ds->Delete();
    KeepRow();
  } else {
    bookmarks_->DeleteSelected();
  }
  return true;
}

// F9: the list read again, the same record current.
void TOrvCustomDBGrid::Reread(bool ctrl) {
  TDataSet* ds = DataSet();
  if (ds != nullptr && ds->State() != dsBrowse) return;
  auto* keys = Supports<IListKeys>(ds);
  if (keys == nullptr) return;
  EndFastScroll();
  if (ctrl && ds->Active()) keys->ClearCache();
  rememberedRow_ = 0;
  ds->DisableControls();
  ds->EnableControls();
  const QString names = keys->KeyFieldNames();
  const Variant values = names.isEmpty() || !ds->Active() ? Variant() : ds->FieldValues(names);
  ds->Close();
  ds->Open();
  if (!names.isEmpty() && !values.IsEmpty()) ds->Locate(names, values, {});
}

// ---- Keys ------------------------------------------------------------------------------

void TOrvCustomDBGrid::KeyDown(quint16& key, TShiftState shift) {
  TDataSet* ds = DataSet();
  if (!DataActive() || ds == nullptr || !ds->Active()) {
    // Nothing to move on a closed or missing dataset.
    if (IsNavigationKey(key) || key == VK_INSERT || key == VK_DELETE) key = 0;
    return;
  }
  if (IsNavigationKey(key)) keyLocateText_.clear();
  const bool ctrl = shift.Contains(ssCtrl);
  if ((key == VK_INSERT && shift.Contains(ssShift) && !ctrl) || (ctrl && key == 'V')) {
    // The editor shown pastes into its own text, as any edit line does: the grid's paste
    // into one cell would only open it.
    if (EditorMode() && PastesOneCell(shift)) return;
    if (!RefusedEdit() && !GetReadOnly()) PasteFromClipboard(shift);
    key = 0;
    return;
  }
  const int page = std::max(1, VisibleRowCount());
  if (ctrl) {
    if (IsNavigationKey(key)) ClearSelectionAndAnchor();
    switch (key) {
      case VK_PRIOR:
      case VK_UP: MoveByDistance(-dataLink_->ActiveRecord()); break;
      case VK_NEXT:
      case VK_DOWN:
        MoveByDistance(dataLink_->RecordCount() - dataLink_->ActiveRecord() - 1);
        break;
      case VK_END: EndFastScroll(); ds->Last(); break;
      case VK_HOME: EndFastScroll(); ds->First(); break;
      case VK_LEFT: SetSelectedIndex(0); break;
      case VK_RIGHT: SetSelectedIndex(Columns()->Count() - 1); break;
      case VK_INSERT:
      case 'C':
        // The editor shown copies its own selection, as it pastes its own.
        if (EditorMode()) return;
        CopyToClipboard(false, false, QLatin1Char('.'), false);
        break;
      case VK_DELETE:
        if (!CanDelete() && !ds->IsEmpty() && Options().Contains(dgEditing)) {
          TellRefused(TRefusal::Delete);
          break;
        }
        if (!DeleteRecords()) return;
        break;
      case 'A':
        // The editor shown selects all of its own text, as any edit line does; marking every
        // record under a cell being typed into would take the key from it unseen.
        if (EditorMode()) return;
        MarkAllRecords(0);
        break;
      case 'I': MarkAllRecords(1); break;
      case 'O': MarkAllRecords(2); break;
      case 'D':
        if (!RefusedEdit() && !GetReadOnly()) PasteFromClipboard(TShiftState{ssAlt, ssCtrl});
        break;
      case 'S': EditKeyPressed(); break;
      default: return;  // other Ctrl keys belong to the form
    }
    key = 0;
    return;
  }
  const bool rowSelect = Options().Contains(dgRowSelect);
  const int count = Columns()->Count();
  switch (key) {
    case VK_TAB:
      if (shift.Contains(ssAlt)) return;
      TabWalk(shift.Contains(ssShift));
      break;
    case VK_RETURN: {
      // A list only chosen from in a dialog (a picker): Enter is the dialog's OK.
      const TCustomForm* form = ParentForm();
      bool chosenOnly = true;
      if (!GetReadOnly() && Options().Contains(dgEditing))
        for (int i = 0; i < Columns()->Count() && chosenOnly; ++i)
          chosenOnly = Column(i)->ReadOnly();
      if (!EditorMode() && chosenOnly && form != nullptr && form->Modal()) return;
      if (!TabOnReturn() && !Options().Contains(dgTabOnReturn)) {
        TOrvCustomGrid::KeyDown(key, shift);
        return;
      }
      if (EditorMode()) {
        dataLink_->UpdateRecord();
        HideEditor();
      }
      TabWalk(shift.Contains(ssShift));
      break;
    }
    case VK_ESCAPE: {
      // With nothing typed to give up, Escape is the window's: a dialog (a picker) closes.
      const bool idle = !EditorMode() && ds->State() == dsBrowse;
      dataLink_->Reset();
      ClearSelectionAndAnchor();
      if (!Options().Contains(dgAlwaysShowEditor)) HideEditor();
      if (idle) return;
      break;
    }
    case VK_PRIOR:
      ClearSelectionAndAnchor();
      MoveByDistance(-page);
      break;
    case VK_NEXT:
      ClearSelectionAndAnchor();
      MoveByDistance(page);
      break;
    case VK_END:
      if (EditorMode()) return;  // the editor moves its caret
      if (GetVectorIndex() == count - 1 || rowSelect) {
        ClearSelectionAndAnchor();
        EndFastScroll();
        ds->Last();
      } else {
        SetSelectedIndex(count - 1);
      }
      break;
    case VK_HOME:
      if (EditorMode()) return;
      if (count == 1 || rowSelect) {
        ClearSelectionAndAnchor();
        EndFastScroll();
        ds->First();
      } else {
        SetSelectedIndex(0);
      }
      break;
    case VK_LEFT:
      if (EditorMode()) return;
      if (rowSelect)
        PriorRecord(false, {});
      else
        SetSelectedIndex(GetVectorIndex() - 1);
      break;
    case VK_RIGHT:
      if (EditorMode()) return;
      if (rowSelect)
        NextRecord(false, {});
      else
        SetSelectedIndex(GetVectorIndex() + 1);
      break;
    case VK_UP: PriorRecord(true, shift); break;
    case VK_DOWN:
      if (shift.Contains(ssAlt)) {
        if (SelectedCellEditable())
          ShowEditor();
        else
          RefusedEdit();
      } else {
        NextRecord(true, shift);
      }
      break;
    case VK_INSERT:
      if (!CanInsert()) {
        if (!Options().Contains(dgEditing)) return;
        TellRefused(TRefusal::Insert);
        break;
      }
      ClearSelectionAndAnchor();
      EndFastScroll();
      ds->Insert();
      break;
    case VK_F2:
      if (SelectedCellEditable())
        ShowEditor();
      else
        RefusedEdit();
      break;
    default: TOrvCustomGrid::KeyDown(key, shift); return;
  }
  key = 0;
}

bool TOrvCustomDBGrid::SelectedCellEditable() {
  TOrvDBVector* column = GetSelectedColumn();
  return column != nullptr && !column->ReadOnly() && CanEdit() && !GetReadOnly();
}

void TOrvCustomDBGrid::KeyPress(QChar& key) {
  TOrvDBVector* column = GetSelectedColumn();
  if (column != nullptr && column->ReadOnly()) {
    // A letter on a searched column is a search, found or not; elsewhere it was meant as
    // input, which a list that may not be changed here refuses.
    const bool searched = gridinput::SearchesColumn(this);
    if (!CharTyped(key) && !searched && IsTypedChar(key)) RefusedEdit();
    key = QChar();
    HideEditor();
    return;
  }
  TField* field = column != nullptr ? column->Field() : nullptr;
  if (field != nullptr && field->Lookup() && IsStringType(field->DataType()) && !notKeyLocate_ &&
      LookupSearch(key)) {
    key = QChar();
    return;
  }
  if (!CanEdit()) {
    if (IsTypedChar(key)) RefusedEdit();
    key = QChar();
    HideEditor();
    return;
  }
  if (key == QChar(13) && !Options().Contains(dgAlwaysShowEditor)) {
    dataLink_->UpdateRecord();
    if ((TabOnReturn() || Options().Contains(dgTabOnReturn)) && EditorMode()) {
      HideEditor();
      quint16 enter = VK_RETURN;
      KeyDown(enter, {});
    }
    return;
  }
  // A character typed into a cell opens the cell's editor with that character in it; the
  // column's rights decide here, not the platform grid's options.
  if (IsTypedChar(key) && !EditorMode()) {
    if (SelectedCellEditable() && CanAcceptKey(key)) {
      ShowEditor();
      if (EditorMode()) {
        EditorTypeOver(key);
        UpdateEditor();
      }
    }
    key = QChar();
    return;
  }
  TOrvCustomGrid::KeyPress(key);
}

namespace {

// Goes to the first row whose field holds the text (letter case aside); false when none does.
bool LocateContaining(TDataSet* rows, const QString& fieldName, const QString& text) {
  TField* field = rows->FindField(fieldName);
  if (field == nullptr || rows->IsEmpty()) return false;
  rows->DisableControls();
  ScopeExit enable([rows] { rows->EnableControls(); });
  const TBookmark start = rows->GetBookmark();
  for (rows->First(); !rows->Eof(); rows->Next())
    if (field->AsString().contains(text, Qt::CaseInsensitive)) return true;
  rows->GotoBookmark(start);
  return false;
}

}  // namespace

bool TOrvCustomDBGrid::LookupSearch(QChar key) {
  if (key == QChar(8) || key == QChar(27)) {
    keyLocateText_.clear();
    return false;
  }
  if (!IsTypedChar(key)) return false;
  // A pick writes the record: not where the cell may not be changed.
  if (!SelectedCellEditable()) return false;
  const quint32 now = GetTickCount();
  if (now - lastLookupKeyTick > kLookupPauseMs) keyLocateText_.clear();
  lastLookupKeyTick = now;
  if (keyLocateText_.size() >= kLookupTextMax) return false;
  const QString text = keyLocateText_ + key;

  TOrvDBVector* column = GetSelectedColumn();
  TField* field = column != nullptr ? column->Field() : nullptr;
  TDataSet* ds = DataSet();
  TDataSet* lookup = field != nullptr ? field->LookupDataSet() : nullptr;
  if (ds == nullptr || lookup == nullptr) return false;
  const QStringList keyFields = field->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QStringList lookupKeys =
      field->LookupKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (keyFields.isEmpty() || keyFields.size() != lookupKeys.size()) return false;

  auto* control = Supports<ILookupControl>(lookup);
  auto* params = Supports<IParamValues>(lookup);
  if (control != nullptr && params != nullptr) {
    // A lookup list with parameters answers for the record's leading keys (the rows of its
    // kind); its own key, the last, is left empty: given the record's current key the list
    // would hold that one row and the typed name could find no other. Showing a row's name
    // narrows the list again, so each key sets this anew (a list already wide stays open).
    const bool wasOpen = lookup->Active();
    const quint64 read = lookup->DataStamp();
    QString names = field->LookupKeyFields();
    Variant values = VarArrayCreate(0, int(keyFields.size()) - 1);
    for (int i = 0; i < keyFields.size(); ++i)
      values.ArrayPut(i, i + 1 < keyFields.size() ? ds->FieldByName(keyFields[i])->Value()
                                                  : Variant::Null());
    params->SetParamValues(names, values);
    // A new search reads the list afresh (once: new parameters have just read it).
    if (keyLocateText_.isEmpty() && wasOpen && lookup->DataStamp() == read)
      control->RefreshWhenParams();
    lookup->Open();
  }
  if (!lookup->Active()) return false;
  // A name that starts so, else one that holds the text (names often begin alike, with the
  // kind of a firm). With neither the key is spent and the link stays: the cell's editor
  // would take no text (a lookup field is written through its key), the picker is at hand.
  if (!lookup->Locate(field->LookupResultField(), Variant(text),
                      loCaseInsensitive | loPartialKey) &&
      !LocateContaining(lookup, field->LookupResultField(), text))
    return true;
  ds->Edit();
  for (int i = 0; i < keyFields.size(); ++i)
    ds->FieldByName(keyFields[i])->SetValue(lookup->FieldByName(lookupKeys[i])->Value());
  keyLocateText_ = text;
  return true;
}

void TOrvCustomDBGrid::KeyUp(quint16& key, TShiftState shift) {
  EndFastScroll();
  if (key == kF9) Reread(shift.Contains(ssCtrl));
  TOrvCustomGrid::KeyUp(key, shift);
}

// ---- Mouse -----------------------------------------------------------------------------

void TOrvCustomDBGrid::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  keyLocateText_.clear();
  if (!acquireFocus_ || !Enabled()) return;
  // A double click: the control layer has run the double-click handling already (it does for
  // every control before the press), so running it here again would run it twice.
  if (button == mbLeft && shift.Contains(ssDouble)) return;
  const TGridCoord cell = MouseCoord(x, y);
  const TGridCoord logical = cell.X >= 0 ? GridToLogical(cell.X, cell.Y) : TGridCoord{-1, -1};
  const bool inData = logical.X >= 0 && logical.Y >= 0;
  if (!inData || !DataActive()) {
    dataLink_->UpdateRecord();
    TOrvCustomGrid::DoMouseDown(button, shift, x, y);
    return;
  }
  BeginUpdateLock();
  ScopeExit unlock([this] { EndUpdateLock(); });
  HideEditor();
  // The release over the cell is its click (the cell-click handlers toggle flags on it).
  SetMouseDownFlag(true);
  if (logical.Y != GetCurrentRecord()) {
    MoveByDistance(logical.Y - GetCurrentRecord());
    EndFastScroll();
  }
  if (logical.X < Columns()->Count()) SetSelectedIndex(logical.X);
  // The in-cell button of the cell now current takes its press as every grid's does.
  if (logical.Y == GetCurrentRecord() && logical.X == GetVectorIndex() && HasEditButton(logical.X))
    TOrvCustomGrid::DoMouseDown(button, shift, x, y);
  if (CanEdit() && Options().Contains(dgMultiSelect)) {
    selectAnchorSet_ = false;
    if (shift.Contains(ssCtrl)) {
      bookmarks_->SetCurrentRowSelected(!bookmarks_->CurrentRowSelected());
    } else {
      ClearSelection();
      bookmarks_->SetCurrentRowSelected(true);
    }
  }
}

bool TOrvCustomDBGrid::DoMouseWheelDown(TShiftState, TPoint) {
  if (!dataLink_->Active()) return false;
  MoveByDistance(1);
  return true;
}

bool TOrvCustomDBGrid::DoMouseWheelUp(TShiftState, TPoint) {
  if (!dataLink_->Active()) return false;
  MoveByDistance(-1);
  return true;
}

// ---- In-cell buttons -------------------------------------------------------------------

bool TOrvCustomDBGrid::HasEditButton(int index) {
  TOrvDBVector* column = Columns()->GetVector(index);
  TField* field = column != nullptr ? column->Field() : nullptr;
  if (field == nullptr || column->ReadOnly() || GetReadOnly() || !Options().Contains(dgEditing))
    return false;
  return field->Lookup() ||
         (field->DataType() == ftString &&
          field->FieldName().left(8).compare(QLatin1String("FILEPATH"), Qt::CaseInsensitive) == 0);
}

bool TOrvCustomDBGrid::HasDropDownButton(int col, int row) {
  const TGridCoord logical = GridToLogical(col, row);
  TOrvDBVector* column = Columns()->GetVector(logical.X);
  TField* field = column != nullptr ? column->Field() : nullptr;
  if (field == nullptr) return true;
  // A lookup column's button opens the picker of its list (the ellipsis): no list drops down
  // inside the grid, so a drop-down arrow there would do nothing.
  if (field->Lookup()) return false;
  // A field linked to a list drops that list down; a file path opens a file dialog.
  if (TPropDesc* desc = orvdblists::FieldPropDesc(field))
    if (ILinkInfo* link = desc->GetLinkInfo(); link != nullptr && !link->GetListID().isEmpty())
      return true;
  return !(field->DataType() == ftString &&
           field->FieldName().left(8).compare(QLatin1String("FILEPATH"), Qt::CaseInsensitive) ==
               0);
}
