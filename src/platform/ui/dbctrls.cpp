/*
 * Binds edit, memo, label and grid controls to a dataset field through a TFieldDataLink. Each
 * constructor wires the link's callbacks: DataChange shows the field's value, EditingChange sets
 * the inner read-only state, and UpdateData writes the control's text into the field. Focus drives
 * the cycle. DoEnter sets focused_ and resets the link so the editable text shows; DoExit writes
 * through WriteOnExit and, only when that succeeds, clears focused_ and resets again. The shared
 * helpers filter keys so that a change either puts the dataset into editing or is dropped, and
 * each destructor clears the link's callbacks.
 */
#include "dbctrls_p.h"

#include "dbchoice.h"
#include "dbimage.h"
#include "dblookup.h"
#include "dbnavigator.h"

#include "forms.h"
#include "typedchars.h"

#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

#include <QtGui/QPainter>

using namespace dbctrls_detail;

namespace {

// Posted when writing a control's value failed: the focus goes back once the focus change
// that caused the write is over.
constexpr quint32 CM_DBREFOCUS = CM_BASE + 70;

// The static initializer registers the CM_DBREFOCUS handler on the first call; later calls do
// nothing. The handler focuses the control when it can and selects all of an edit's text, so the
// rejected value is ready to retype.
void EnsureRefocusHandler() {
  static const bool registered = [] {
    RegisterMessageHandler(TWinControl::StaticClass(), CM_DBREFOCUS, [](TObject* self, TMessage&) {
      auto* c = static_cast<TWinControl*>(self);
      if (c->CanFocus()) c->SetFocus();
      if (auto* e = dynamic_cast<TCustomEdit*>(c)) e->SelectAll();
    });
    return true;
  }();
  (void)registered;
}

}  // namespace

namespace {
// Keys that change the text without typing a character. Example: Ctrl+X or Shift+Insert give true;
// Ctrl+C gives false, since copying leaves the text as it is.
bool IsEditingKey(quint16 key, TShiftState shift) {
  const bool ctrl = shift.Contains(ssCtrl);
  return key == VK_DELETE || key == VK_BACK || (ctrl && (key == 'V' || key == 'X')) ||
         (key == VK_INSERT && shift.Contains(ssShift));
}

}  // namespace

namespace dbctrls_detail {

// Escape drops the changes; a key that would change the text starts editing or is swallowed.
void EditKeyDown(TFieldDataLink& link, TCustomEdit* edit, quint16& key, TShiftState shift) {
  // Only a bare Escape over a modified link restores the field's value; key becomes 0 so the base
  // edit does nothing more with it. Over an unmodified link, Escape passes on.
  if (key == VK_ESCAPE && shift.Ord() == 0 && link.IsModified()) {
    link.Reset();
    edit->SelectAll();
    key = 0;
    return;
  }
  // When the dataset cannot enter editing, the key is swallowed so the text stays equal to the
  // field.
  if (IsEditingKey(key, shift) && !link.Edit()) key = 0;
}

// A character the field refuses, or any character while the field cannot be edited, is lost.
void EditKeyPress(TFieldDataLink& link, QChar& key, bool controlCharsEdit) {
  if (key.isNull()) return;
  const bool printable = IsTypedChar(key);
  // A character the field refuses is dropped even when editing would be allowed.
  if (printable && link.Field() != nullptr && !link.Field()->IsValidChar(key)) {
    key = QChar();
    return;
  }
  // controlCharsEdit lets the caller count its own control characters as edits; Backspace (8)
  // always counts.
  if ((printable || controlCharsEdit || key == QChar(8)) && !link.Edit()) key = QChar();
}

// Writes the control's changes; on failure the error is shown and the focus comes back.
bool WriteOnExit(TFieldDataLink& link, TWinControl* control) {
  try {
    link.UpdateRecord();
    return true;
  } catch (...) {
    // The handler is registered before posting so the message has a receiver. The focus is
    // restored by a posted message, not at once, because the focus change that triggered this
    // write is still running.
    EnsureRefocusHandler();
    PostMessageTo(control, CM_DBREFOCUS);
    HandleControlException(control);
    return false;
  }
}

// These lambdas capture the control's this; each destructor clears them so the link no longer
// calls back into the control.
void ClearLink(TFieldDataLink& link) {
  link.OnDataChange = nullptr;
  link.OnEditingChange = nullptr;
  link.OnUpdateData = nullptr;
  link.OnActiveChange = nullptr;
}

}  // namespace dbctrls_detail

// ---- TDBEdit ------------------------------------------------------------------------------------

ORV_DESCRIBE(TDBEdit) {
  ORV_DESCRIBE_DB_LINK(TDBEdit);
  c.Prop("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly).Default(0);
  c.Prop("Text", &TDBEdit::GetText, &TDBEdit::SetText).Stored(false);
}
ORV_DB_CONTROL_LINK_IMPL(TDBEdit, TCustomMaskEdit)

TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  link_.SetControl(this);
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] { UpdateData(); };
  // Starts read-only; EditingChange lifts this only while the link is editing.
  TCustomMaskEdit::SetReadOnly(true);
}
TDBEdit::~TDBEdit() { ClearLink(link_); }

// The ReadOnly property goes to the link; the edit's own read-only state follows Editing through
// EditingChange.
void TDBEdit::SetReadOnly(bool v) { link_.SetReadOnly(v); }

void TDBEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  // After loading, an active link shows its field at once.
  if (link_.Active()) link_.Reset();
}

void TDBEdit::DataChange() {
  TField* f = link_.Field();
  if (f == nullptr) {
    TCustomMaskEdit::SetText(QString());
    return;
  }
  // Example: a string field of Size 30 and MaxLength 0 gives MaxLength 30; an explicit MaxLength
  // is kept. A masked line shows the field's Text even at rest, because the display text has no
  // mask.
  SetEditMask(f->EditMask());
  if (MaxLength() == 0 && (f->DataType() == ftString || f->DataType() == ftWideString))
    SetMaxLength(f->Size());
  // A masked line shows the edit text at rest too: the display text has no mask.
  if ((focused_ && link_.CanModify()) || IsMasked())
    TCustomMaskEdit::SetText(f->Text());
  else
    SetEditText(f->DisplayText());
}

void TDBEdit::EditingChange() { TCustomMaskEdit::SetReadOnly(!link_.Editing()); }

void TDBEdit::UpdateData() {
  // The mask is checked before the text reaches the field.
  ValidateEdit();
  link_.Field()->SetText(GetText());
}

void TDBEdit::Change() {
  // The link is marked modified before the base Change runs, so Escape can restore the value.
  link_.Modified();
  TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(quint16& key, TShiftState shift) {
  EditKeyDown(link_, this, key, shift);
  // A key that was swallowed (0) goes no further.
  if (key != 0) TCustomMaskEdit::KeyDown(key, shift);
}

void TDBEdit::KeyPress(QChar& key) {
  // The refused character is cleared before the masked line places it itself; EditKeyPress
  // afterwards decides whether a kept character may start editing.
  if (IsTypedChar(key) && Field() != nullptr && !Field()->IsValidChar(key)) key = QChar();
  TCustomMaskEdit::KeyPress(key);  // a masked line places the character itself
  EditKeyPress(link_, key, false);
}

// Coming back after a failed write keeps what was typed.
void TDBEdit::DoEnter() {
  // After a failed write, focused_ is still true, so the refocus skips the Reset and keeps what
  // was typed.
  if (!focused_) {
    focused_ = true;
    link_.Reset();
  }
  TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
  // On failure the base DoExit is skipped and focused_ stays set.
  if (!WriteOnExit(link_, this)) return;
  focused_ = false;
  // With focused_ cleared, Reset shows the display text again.
  link_.Reset();
  TCustomMaskEdit::DoExit();
}

// ---- TDBMemo ------------------------------------------------------------------------------------

ORV_DESCRIBE(TDBMemo) {
  ORV_DESCRIBE_DB_LINK(TDBMemo);
  c.Prop("ReadOnly", &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly).Default(0);
  c.Prop("Lines", &TDBMemo::Lines, &TDBMemo::SetLines).Stored(false);
}
ORV_DB_CONTROL_LINK_IMPL(TDBMemo, TCustomMemo)

TDBMemo::TDBMemo(TComponent* owner) : TCustomMemo(owner) {
  link_.SetControl(this);
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] { UpdateData(); };
  TCustomMemo::SetReadOnly(true);
}
TDBMemo::~TDBMemo() { ClearLink(link_); }

void TDBMemo::SetReadOnly(bool v) { link_.SetReadOnly(v); }

void TDBMemo::Loaded() {
  TCustomMemo::Loaded();
  if (link_.Active()) link_.Reset();
}

void TDBMemo::DataChange() {
  TField* f = link_.Field();
  if (f == nullptr)
    TCustomMemo::SetText(QString());
  else if (f->IsBlob() || (focused_ && link_.CanModify()))
    TCustomMemo::SetText(f->AsString());
  else
    TCustomMemo::SetText(f->DisplayText());
}

void TDBMemo::EditingChange() { TCustomMemo::SetReadOnly(!link_.Editing()); }

// The lines end every line with a break; the field gets the text without the last one, as
// text the user typed: cleared, it holds no value, as a cleared edit's field does.
void TDBMemo::UpdateData() {
  QString text = GetText();
  // Example: "a\r\nb\r\n" becomes "a\r\nb"; a cleared memo's "\r\n" becomes "", as in a cleared
  // edit.
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  link_.Field()->SetText(text);
}

void TDBMemo::Change() {
  link_.Modified();
  TCustomMemo::Change();
}

void TDBMemo::KeyDown(quint16& key, TShiftState shift) {
  // A key the base memo handling consumed (0) stops here.
  TCustomMemo::KeyDown(key, shift);
  if (key == 0) return;
  // Return and Tab that the memo inserts change the text, so they must start editing. Ctrl+Tab is
  // excluded from the Tab case and reaches EditKeyDown, which does not treat it as an editing key.
  if ((key == VK_RETURN && WantReturns()) ||
      (key == VK_TAB && WantTabs() && !shift.Contains(ssCtrl))) {
    if (!link_.Edit()) key = 0;
    return;
  }
  EditKeyDown(link_, this, key, shift);
}

void TDBMemo::KeyPress(QChar& key) {
  TCustomMemo::KeyPress(key);
  // In a memo, CR, LF and Tab count as edits.
  EditKeyPress(link_, key, key == QChar(13) || key == QChar(10) || key == QChar(9));
}

// Coming back after a failed write keeps what was typed.
void TDBMemo::DoEnter() {
  if (!focused_) {
    focused_ = true;
    link_.Reset();
  }
  TCustomMemo::DoEnter();
}

void TDBMemo::DoExit() {
  if (!WriteOnExit(link_, this)) return;
  focused_ = false;
  link_.Reset();
  TCustomMemo::DoExit();
}

// ---- TDBText ------------------------------------------------------------------------------------

ORV_DESCRIBE(TDBText) { ORV_DESCRIBE_DB_LINK(TDBText); }
ORV_DB_CONTROL_LINK_IMPL(TDBText, TCustomLabel)

TDBText::TDBText(TComponent* owner) : TCustomLabel(owner) {
  // The caption follows the field, so the size stays as set instead of fitting each value.
  SetAutoSize(false);
  link_.SetControl(this);
  link_.OnDataChange = [this] { DataChange(); };
}
TDBText::~TDBText() { ClearLink(link_); }

void TDBText::Loaded() {
  TCustomLabel::Loaded();
  if (link_.Active()) link_.Reset();
}

void TDBText::DataChange() {
  TField* f = link_.Field();
  SetCaption(f != nullptr ? f->DisplayText() : QString());
}

// ---- TDBGrid (stand-in) -------------------------------------------------------------------------

ORV_DESCRIBE(TDBGrid) { c.Prop("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource); }
ORV_DB_CONTROL_LINK_IMPL(TDBGrid, TCustomControl)

TDBGrid::TDBGrid(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 320, 120);
  SetColor(clWindow);
  SetTabStop(true);
  link_.SetControl(this);
  // Any data or activation change repaints the whole grid.
  link_.OnDataChange = [this] { Invalidate(); };
  link_.OnActiveChange = [this] { Invalidate(); };
}
TDBGrid::~TDBGrid() { ClearLink(link_); }

// A frame with the titles of the dataset's visible fields.
void TDBGrid::Paint() {
  TCanvas& c = *Canvas();
  const TRect r = ClientRect();
  c.Brush()->SetColor(Color());
  c.FillRect(r);
  c.Pen()->SetColor(clBtnShadow);
  c.Brush()->SetStyle(bsClear);
  c.Rectangle(r);
  c.Brush()->SetStyle(bsSolid);
  TDataSet* ds = link_.DataSet();
  // Without an active dataset only the frame is drawn.
  if (ds == nullptr || !ds->Active()) return;
  // The title row is the text height plus 4 pixels.
  const int h = c.TextHeight(QStringLiteral("Ag")) + 4;
  c.Brush()->SetColor(clBtnFace);
  c.FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 1 + h));
  int x = r.Left + 1;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()[i];
    // Hidden fields get no column.
    if (!f->Visible()) continue;
    // Example: a label 30 pixels wide gives 38, raised to 64; one 100 wide gives 108.
    const int w = std::max(c.TextWidth(f->DisplayLabel()) + 8, 64);
    c.TextRect(Rect(x, r.Top + 1, x + w - 1, r.Top + 1 + h), x + 3, r.Top + 3, f->DisplayLabel());
    c.Pen()->SetColor(clBtnShadow);
    c.MoveTo(x + w - 1, r.Top + 1);
    c.LineTo(x + w - 1, r.Bottom - 1);
    x += w;
  }
}

// Makes the data-aware controls and the mask edits known to the class registry.
void RegisterDBControlClasses() {
  RegisterClasses({TCustomMaskEdit::StaticClass(), TMaskEdit::StaticClass(), TDBEdit::StaticClass(),
                   TDBText::StaticClass(), TDBCheckBox::StaticClass(), TDBComboBox::StaticClass(),
                   TDBListBox::StaticClass(), TDBRadioGroup::StaticClass(), TDBMemo::StaticClass(),
                   TDBImage::StaticClass(), TDBNavigator::StaticClass(),
                   TDBLookupListBox::StaticClass(), TDBLookupComboBox::StaticClass(),
                   TDBGrid::StaticClass()});
}
