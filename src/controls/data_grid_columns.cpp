// The data grid's columns (bound to fields, answering from the field and its description),
// the column collection's field lists, and the bookmark list of selected records.
#include "controls/data_grid.h"

#include "controls/data_grid_dates.h"
#include "core/routines_fields.h"
#include "core/messages.h"
#include "db/metadata_registry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/zquery.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/editmask.h"

#include <algorithm>

namespace {

// Splits the list at each ';', trims every item and compares it without letter case, so "ID; Name"
// holds "name"; an empty list yields one empty item and matches only an empty name.
bool NameInList(const QString& list, const QString& name) {
  for (const QString& item : list.split(QLatin1Char(';')))
    if (item.trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A list counts as "all" when one of its items is "*", for example "ID;*".
bool ListIsAll(const QString& list) { return NameInList(list, QStringLiteral("*")); }

bool IsDateTimeType(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// Text that a column with no field shows and offers for editing.
const QString kNoField = QStringLiteral("(пусто)");

}  // namespace

// ---- TOrvDBVector --------------------------------------------------------------------

ORV_DESCRIBE(TOrvDBVector) {
  c.Prop("FieldName", &TOrvDBVector::FieldName, &TOrvDBVector::SetFieldName);
}

TOrvCustomDBGrid* TOrvDBVector::DBGrid() const { return dynamic_cast<TOrvCustomDBGrid*>(Grid()); }

TDataSet* TOrvDBVector::DataSet() const {
  TOrvCustomDBGrid* g = DBGrid();
  return g != nullptr ? g->DataSet() : nullptr;
}

// Resolves the field by name on first use and caches it, but only once the dataset is open or has
// persistent fields; a failed lookup leaves field_ null and is retried on the next call. The grid
// is registered for the field's free notification.
TField* TOrvDBVector::Field() const {
  if (field_ == nullptr && !FieldName().isEmpty()) {
    TDataSet* ds = DataSet();
    if (ds != nullptr && (ds->Active() || !ds->DefaultFields())) {
      field_ = ds->FindField(FieldName());
      if (field_ != nullptr) field_->FreeNotification(DBGrid());
    }
  }
  return field_;
}

// A new field drops the cached display field, so ShownField looks for it again. The column takes
// the field's name, and Changed(false) announces the change.
void TOrvDBVector::SetField(TField* field) {
  if (field == field_) return;
  field_ = field;
  displayField_ = nullptr;
  displayLooked_ = false;
  if (field != nullptr) {
    if (TOrvCustomDBGrid* g = DBGrid()) field->FreeNotification(g);
    SetName(field->FieldName());
  }
  Changed(false);
}

// While the grid is loading no field is looked up; Field() finds it later by name. Clearing field_
// first keeps SetField from returning early when the found field equals the old one. When nothing
// is found, both values are null, so SetField returns at once and Changed is not called.
void TOrvDBVector::SetFieldName(const QString& name) {
  TOrvCustomDBGrid* g = DBGrid();
  TField* found = nullptr;
  if (g != nullptr && g->DataSet() != nullptr && !g->ComponentState().Contains(csLoading))
    found = g->DataSet()->FindField(name);
  SetName(name);
  field_ = nullptr;
  SetField(found);
}

// A null field or the column's own field clears every cache. A field that is only the display
// field clears just that pointer and leaves displayLooked_ set, so it is not looked up again until
// SetField.
void TOrvDBVector::ForgetField(const TField* field) {
  if (field == nullptr || field_ == field) {
    field_ = nullptr;
    displayField_ = nullptr;
    displayLooked_ = false;
  }
  if (displayField_ == field) displayField_ = nullptr;
}

// The description's SelfFieldName "*NAME" makes NAME the display field: its value names the
// field actually shown in each record.
TField* TOrvDBVector::ShownField() const {
  // Example: SelfFieldName "*KIND" makes KIND the display field. In a record where KIND holds
  // "PRICE", the column shows field PRICE. If no field has that name, or the display field is the
  // column's own, the column's field is shown. The description is read once per field, and mid(1,
  // 99) keeps at most 99 characters after the '*'.
  TField* field = Field();
  if (field == nullptr) return nullptr;
  if (!displayLooked_) {
    displayLooked_ = true;
    TPropDesc* desc = orvdblists::FieldPropDesc(field);
    if (desc != nullptr && desc->SelfFieldName.startsWith(QLatin1Char('*')) && field->DataSet())
      displayField_ = field->DataSet()->FindField(desc->SelfFieldName.mid(1, 99));
    if (displayField_ != nullptr) displayField_->FreeNotification(DBGrid());
  }
  if (displayField_ == nullptr || displayField_ == field) return field;
  TField* shown = field->DataSet()->FindField(displayField_->AsString());
  return shown != nullptr ? shown : field;
}

// Without a field or a DB grid the caption is the bare field name; otherwise the grid's
// GetFieldCaption fills it.
QString TOrvDBVector::GetDefaultCaption() const {
  TField* field = Field();
  TOrvCustomDBGrid* g = DBGrid();
  if (field == nullptr || g == nullptr) return FieldName();
  QString caption;
  g->GetFieldCaption(caption, field);
  return caption;
}

// The field's alignment code maps 1 to right and 2 to centre; any other value is left.
// SetAlignment on pass-through columns writes the same codes.
TAlignment TOrvDBVector::GetDefaultAlignment() const {
  TField* field = Field();
  if (field == nullptr) return taLeftJustify;
  switch (field->Alignment()) {
    case 1: return taRightJustify;
    case 2: return taCenter;
    default: return taLeftJustify;
  }
}

bool TOrvDBVector::GetDefaultImageDisplay() const {
  TField* field = Field();
  if (field == nullptr) return false;
  // A field description decides on its own; the collection's ImageListFields is consulted only for
  // fields without one.
  if (TPropDesc* desc = orvdblists::FieldPropDesc(field)) return desc->ImageDisplay;
  auto* columns = dynamic_cast<TOrvDBGridVectors*>(Collection());
  return columns != nullptr && columns->InImageList(field->FieldName());
}

// Checks run in order: the field's own flag, its description, the collection's ReadOnly list, the
// grid's edit right, a dataset that cannot write back outside edit or insert, and finally a
// lookup's key field.
bool TOrvDBVector::FieldReadOnlyRule(TField* field) const {
  if (field->ReadOnly()) return true;
  // A field its list shows only (EDITFORMAT ";;") is written by no statement: an edit typed
  // into it would look saved and be lost at the next read.
  if (TPropDesc* desc = orvdblists::FieldPropDesc(field); desc != nullptr && desc->ReadOnly)
    return true;
  auto* columns = dynamic_cast<TOrvDBGridVectors*>(Collection());
  if (columns != nullptr && columns->NameReadOnly(field->FieldName())) return true;
  TOrvCustomDBGrid* g = DBGrid();
  if (g != nullptr && !g->CanEdit()) return true;
  // A list with nothing to write its rows back only shows them: typing there searches rather
  // than filling an editor that could keep nothing.
  if (auto* z = dynamic_cast<TZAbstractDataset*>(field->DataSet());
      z != nullptr && !InEditOrInsert(z->State()) && !z->CanWriteBack())
    return true;
  // A lookup field is edited through its key. The key is the text after the first ';' of KeyFields
  // (so "KIND;ID" gives "ID"), and a missing or read-only key makes the column read-only.
  if (field->Lookup()) {
    const QString keys = field->KeyFields();
    const int semi = keys.indexOf(QLatin1Char(';'));
    const QString keyName = (semi >= 0 ? keys.mid(semi + 1) : keys).trimmed();
    TField* key = field->DataSet() != nullptr ? field->DataSet()->FindField(keyName) : nullptr;
    return key == nullptr || key->ReadOnly();
  }
  return false;
}

// The column's own flag wins. A column with no field is not made read-only by the field rule.
bool TOrvDBVector::GetReadOnly() const {
  if (TOrvVector::GetReadOnly()) return true;
  TField* field = Field();
  return field != nullptr && FieldReadOnlyRule(field);
}

// Example: display width 10, caption "Name" (4 characters), and a '0' 7 pixels wide. Then
// charWidth is 8 and the width is max(10, 4) × 8 = 80. With titles shown, the caption's width in
// the title font plus 6 is used if it is larger. No grid or a zero display width gives 64.
int TOrvDBVector::GetDefaultWidth() const {
  TOrvCustomDBGrid* g = DBGrid();
  if (g == nullptr) return 64;
  TField* field = Field();
  if (field == nullptr) return g->DefaultColWidth();
  // The user's setup keeps its own width for the field.
  int displayWidth = field->DisplayWidth();
  if (g->View() != nullptr)
    if (TPropControl* control = orvdblists::FieldPropControl(field))
      displayWidth = control->GetDisplayWidth(g->View());
  if (displayWidth == 0) return 64;
  // The measuring canvas's font is saved and put back at the end, so measuring leaves it as it
  // was.
  TCanvas* canvas = g->MeasureCanvasForColumns();
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(g->Format()->Font());
  const QString caption = Title() != nullptr ? Title()->Caption() : GetDefaultCaption();
  const int charWidth = canvas->TextWidth(QStringLiteral("0")) + 1;
  int width = int(std::max<qsizetype>(displayWidth, caption.size())) * charWidth;
  if (g->Options().Contains(dgTitles)) {
    canvas->Font()->Assign(g->TitleFont());
    width = std::max(width, canvas->TextWidth(caption) + 6);
  }
  canvas->Font()->Assign(&saved);
  return width;
}

// Kinds 0 to 4 are looked up once each and cached in formats_. Other kinds, and kinds with no
// style found, fall back to the base format. Only kinds 0 to 3 are read from the description's
// style words.
TTextFormat* TOrvDBVector::GetKindFormat(int kind) {
  if (kind < 0 || kind > 4) return TOrvVector::GetKindFormat(kind);
  if (formatLooked_[kind]) return formats_[kind] != nullptr ? formats_[kind]
                                                              : TOrvVector::GetKindFormat(kind);
  formatLooked_[kind] = true;
  TField* field = Field();
  TPropDesc* desc = field != nullptr ? orvdblists::FieldPropDesc(field) : nullptr;
  if (desc != nullptr && kind < 4) {
    TOrvCustomDBGrid* g = DBGrid();
    // The style text's first word is for record grids, the second for ordinary ones.
    const QString name = desc->StyleWord(kind, g != nullptr && g->Flipped() ? 1 : 2).trimmed();
    if (!name.isEmpty())
      if (TTextStyle* style = TextStyles()->FindStyle(name)) formats_[kind] = style->Format();
  }
  return formats_[kind] != nullptr ? formats_[kind] : TOrvVector::GetKindFormat(kind);
}

bool TOrvDBVector::CanEdit() const {
  TField* field = Field();
  // A blob field is editable only when it has an OnSetText handler to take the typed text.
  return TOrvVector::CanEdit() && field != nullptr && field->CanModify() &&
         (!field->IsBlob() || field->OnSetText.Assigned());
}

int TOrvDBVector::GetStateFlags() const {
  TField* field = Field();
  // Adds bit 1 to the base state flags for lookup fields.
  return TOrvVector::GetStateFlags() | (field != nullptr && field->Lookup() ? 1 : 0);
}

// Only the string types ftString, ftWideString and ftFixedChar report their Size; every other type
// reports 0.
int TOrvDBVector::GetMaxLength() const {
  TField* field = Field();
  return field != nullptr && (field->DataType() == ftString || field->DataType() == ftWideString ||
                              field->DataType() == ftFixedChar)
             ? field->Size()
             : 0;
}

QString TOrvDBVector::GetEditMask() const {
  TField* field = Field();
  return field != nullptr ? field->EditMask() : QString();
}

// Reads from the shown field, which can differ from Field(). Mask length picks the form: 19 or
// more gives seconds, 16 to 18 gives minutes, less gives the date alone; so "99.99.9999 99:99"
// reads "dd.mm.yyyy hh:nn". Time fields and null values fall through to Text().
QString TOrvDBVector::GetEditText() const {
  TField* field = ShownField();
  if (field == nullptr) return kNoField;
  // A masked date is edited in the mask's own form, day, month and four-digit year (and the
  // time the mask has room for): the short date form would not fit the mask's positions.
  const QString mask = GetEditMask();
  if (!mask.isEmpty() && IsDateTimeType(field->DataType()) && field->DataType() != ftTime &&
      !field->IsNull()) {
    const int length = TEditMask(mask).Length();
    return FormatDateTime(length >= 19   ? QStringLiteral("dd.mm.yyyy hh:nn:ss")
                          : length >= 16 ? QStringLiteral("dd.mm.yyyy hh:nn")
                                         : QStringLiteral("dd.mm.yyyy"),
                          field->AsDateTime());
  }
  return field->Text();
}

QString TOrvDBVector::GetDisplayText() const {
  TField* field = ShownField();
  return field != nullptr ? field->DisplayText() : kNoField;
}

bool TOrvDBVector::IsValidChar(QChar key) const {
  TField* field = Field();
  return field != nullptr && field->IsValidChar(key);
}

// Only a column whose field name is PASSWORD, in any letter case, hides its text behind '*'.
QChar TOrvDBVector::GetPasswordChar() const {
  return FieldName().compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0 ? QChar('*')
                                                                                  : QChar();
}

// Writes to Field(), not to ShownField(). A masked date-time with no digits at all, such as an
// untouched mask, clears the field. A text that cannot be completed shows a message and leaves the
// field as it was.
void TOrvDBVector::SetEditText(const QString& text) {
  TField* field = Field();
  if (field == nullptr) return;
  if (IsDateTimeType(field->DataType()) && !field->EditMask().isEmpty()) {
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
      field->Clear();
      return;
    }
    QString completed;
    if (!orvdbgrid::CompleteDateText(text, Date(), completed)) {
      orvmsg::MsgBox(QStringLiteral("Такой даты не существует"), QString(), 16);
      return;
    }
    // A date field reads no time: it takes the date part of the completed text.
    if (field->DataType() == ftDate) completed = completed.section(QLatin1Char(' '), 0, 0);
    field->SetText(completed);
    return;
  }
  if (field->DataType() == ftBoolean) {
    // Only the first character of the text is passed on.
    orvlib::SetBooleanFieldText(field, text.left(1));
    return;
  }
  field->SetText(text);
}

TFieldType TOrvDBVector::GetDataType() const {
  TField* field = Field();
  return field != nullptr ? field->DataType() : ftUnknown;
}

bool TOrvDBVector::IsNull() const {
  TField* field = Field();
  // A column with no field counts as null.
  return field == nullptr || field->IsNull();
}

void TOrvDBVector::GetValue(Variant& value) const {
  TField* field = Field();
  value = field != nullptr ? field->Value() : Variant::Null();
}

void TOrvDBVector::AssignVector(TTextVector* source) {
  TOrvVector::AssignVector(source);
  // The source's field name becomes this column's name.
  if (auto* other = dynamic_cast<TOrvDBVector*>(source)) SetName(other->FieldName());
}

// ---- Pass-through columns: their settings are the field's ----------------------------

ORV_DESCRIBE(TOrvDBPassthroughVector) {}
ORV_DESCRIBE(TOrvDBPassthroughColumnTitle) {}

namespace {
// Pass-through setters write to the field only while the grid's data link is active; otherwise
// they store the value on the column as usual.
TField* WriteThroughField(TOrvDBVector* column) {
  TOrvCustomDBGrid* g = column->DBGrid();
  return g != nullptr && g->DataLink()->Active() ? column->Field() : nullptr;
}
}  // namespace

void TOrvDBPassthroughVector::SetField(TField* field) {
  TOrvDBVector::SetField(field);
  if (field == nullptr) SetName(QString());
  // Clearing these flags drops the column's own caption, indices, width, read-only and image
  // settings, so they come from the new field.
  ClearFlags(vfCaption | vfIndIndex | vfIndOffset | vfWidth | vfReadOnly | vfImageDisplay);
}

void TOrvDBPassthroughVector::SetAlignment(TAlignment value) {
  if (TField* field = WriteThroughField(this)) {
    // Encodes the alignment with the same 0/1/2 codes that GetDefaultAlignment reads.
    field->SetAlignment(value == taRightJustify ? 1 : value == taCenter ? 2 : 0);
    return;
  }
  TOrvDBVector::SetAlignment(value);
}

void TOrvDBPassthroughVector::SetReadOnly(bool v) {
  if (TField* field = WriteThroughField(this)) {
    field->SetReadOnly(v);
    // The column's own setter is skipped, so Changed is called here.
    Changed(false);
    return;
  }
  TOrvDBVector::SetReadOnly(v);
}

void TOrvDBPassthroughVector::SetWidth(int v) {
  TOrvCustomDBGrid* g = DBGrid();
  // While the grid changes its layout, a width is ignored unless the column already holds its own
  // width (vfWidth).
  if (g != nullptr && g->LayoutChanging() && (Flags() & vfWidth) == 0) return;
  TOrvDBVector::SetWidth(v);
}

TTextTitle* TOrvDBPassthroughVector::CreateTitle(TCollection* collection) {
  return new TOrvDBPassthroughColumnTitle(collection, this);
}

void TOrvDBPassthroughColumnTitle::SetCaption(const QString& v) {
  auto* column = dynamic_cast<TOrvDBVector*>(Vector());
  if (TField* field = column != nullptr ? WriteThroughField(column) : nullptr) {
    // While the link is active, the caption is stored as the field's display label instead of on
    // the title.
    field->SetDisplayLabel(v);
    return;
  }
  TPassthroughVectorTitle::SetCaption(v);
}

// ---- TOrvDBGridVectors ---------------------------------------------------------------

ORV_DESCRIBE(TOrvDBGridVectors) {
  c.Prop("Hidden", &TOrvDBGridVectors::Hidden, &TOrvDBGridVectors::SetHidden);
  c.Prop("ImageListFields", &TOrvDBGridVectors::ImageListFields,
         &TOrvDBGridVectors::SetImageListFields);
  c.Prop("ReadOnly", &TOrvDBGridVectors::ReadOnlyFields, &TOrvDBGridVectors::SetReadOnlyFields);
  c.Prop("Visible", &TOrvDBGridVectors::VisibleFields, &TOrvDBGridVectors::SetVisibleFields);
}

TOrvCustomDBGrid* TOrvDBGridVectors::DBGrid() const {
  return dynamic_cast<TOrvCustomDBGrid*>(Grid());
}

// Returns the field of the first column whose FieldName matches without letter case. This can be
// null when that column's field cannot be resolved yet.
TField* TOrvDBGridVectors::FieldOfColumn(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetVector(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
      return GetVector(i)->Field();
  return nullptr;
}

// Has no effect without a grid or while it loads. Columns are cleared only when the lists change
// which columns exist and the user has not customized them; the layout is redone in every case.
void TOrvDBGridVectors::ListChanged(bool clearColumns) {
  TOrvCustomDBGrid* g = DBGrid();
  if (g == nullptr || g->ComponentState().Contains(csLoading)) return;
  if (clearColumns && !customized_) Clear();
  g->RelayoutColumns();
}

void TOrvDBGridVectors::SetHidden(const QString& v) {
  if (v == hidden_) return;
  hidden_ = v;
  ListChanged(true);
}

void TOrvDBGridVectors::SetImageListFields(const QString& v) {
  if (v == imageFields_) return;
  imageFields_ = v;
  ListChanged(true);
}

void TOrvDBGridVectors::SetReadOnlyFields(const QString& v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  // The read-only list changes no column set, so columns are kept.
  ListChanged(false);
}

void TOrvDBGridVectors::SetVisibleFields(const QString& v) {
  if (v == visible_) return;
  visible_ = v;
  ListChanged(true);
}

// "*" flips the list's meaning: "ID;NAME" makes those two read-only, while "*;ID" makes every
// field except ID read-only. An empty list makes none read-only.
bool TOrvDBGridVectors::NameReadOnly(const QString& name) const {
  if (readOnly_.isEmpty()) return false;
  return NameInList(readOnly_, name) != ListIsAll(readOnly_);
}

bool TOrvDBGridVectors::InImageList(const QString& name) const {
  return NameInList(imageFields_, name);
}

// A hidden field, or any field when hidden is "*", appears only if the visible list names it or is
// "*". Other fields appear when listed as visible or when the grid calls them visible. Example:
// hidden "*" with visible "ID;NAME" admits only those two.
bool TOrvDBGridVectors::FieldAdmitted(TField* field) const {
  const QString& name = field->FieldName();
  const bool inVisible = ListIsAll(visible_) || NameInList(visible_, name);
  const bool inHidden = ListIsAll(hidden_) || NameInList(hidden_, name);
  if (inHidden) return inVisible;
  TOrvCustomDBGrid* g = DBGrid();
  return inVisible || (g != nullptr && g->IsFieldVisible(field));
}

// Without a view or list description, there is one column per dataset field, in dataset order.
// With both, there is one column per viewed field that has a description, bound by name. EndLayout
// runs on both the normal and the exception path.
void TOrvDBGridVectors::Rebuild() {
  TOrvCustomDBGrid* g = DBGrid();
  TDataSet* ds = g != nullptr ? g->DataSet() : nullptr;
  if (ds == nullptr) {
    Clear();
    return;
  }
  g->BeginLayout();
  try {
    Clear();
    TListDesc* list = orvdblists::ObjListDesc(ds);
    if (g->View() == nullptr || list == nullptr) {
      for (int i = 0; i < ds->FieldCount(); ++i) Add()->SetField(ds->Fields()[i]);
    } else {
      // Relies on the grid's view being a TListDescView whenever the dataset has a list
      // description.
      TViewFields* fields = static_cast<TListDescView*>(g->View())->ViewFields();
      for (int i = 0; i < fields->Count(); ++i)
        if (TViewedFieldDesc* desc = fields->Item(i)->Field())
          Add()->SetFieldName(desc->GetName());
    }
  } catch (...) {
    g->EndLayout();
    throw;
  }
  g->EndLayout();
}

// ---- TOrvDBBookmarkList --------------------------------------------------------------

TOrvDBBookmarkList::TOrvDBBookmarkList(TOrvCustomDBGrid* grid)
    : TOrvBookmarkList(grid), dbGrid_(grid) {}

// dbGrid_ is used without a check, so the list needs a non-null grid.
TDataSet* TOrvDBBookmarkList::DataSet() const { return dbGrid_->DataSet(); }

// Bookmarks are kept as text and turned back into bytes for the dataset.
bool TOrvDBBookmarkList::BookmarkValid(const QString& bookmark) {
  TDataSet* ds = DataSet();
  return ds != nullptr && ds->BookmarkValid(ToBytes(bookmark));
}

void TOrvDBBookmarkList::EnableControls() {
  if (TDataSet* ds = DataSet()) ds->EnableControls();
}

void TOrvDBBookmarkList::DisableControls() {
  if (TDataSet* ds = DataSet()) ds->DisableControls();
}

void TOrvDBBookmarkList::RefreshPosition() {
  TDataSet* ds = DataSet();
  // An empty dataset has no cursor position to refresh.
  if (ds != nullptr && !ds->IsEmpty()) ds->UpdateCursorPos();
}

void TOrvDBBookmarkList::CheckBrowseMode() {
  if (TDataSet* ds = DataSet()) ds->CheckBrowseMode();
}

// Moves the dataset to the bookmarked record before deleting, so the current record changes.
void TOrvDBBookmarkList::DeleteRecordAt(const QString& bookmark) {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  ds->GotoBookmark(ToBytes(bookmark));
  ds->Delete();
}

int TOrvDBBookmarkList::CompareBookmarks(const QString& a, const QString& b) {
  TDataSet* ds = DataSet();
  // Without a dataset, bookmarks are ordered by their text.
  return ds != nullptr ? ds->CompareBookmarks(ToBytes(a), ToBytes(b)) : QString::compare(a, b);
}

QString TOrvDBBookmarkList::CurrentBookmark() {
  // The base call runs first and its result is discarded; the answer is the dataset's current
  // bookmark as text, or empty without a dataset.
  TOrvBookmarkList::CurrentBookmark();
  TDataSet* ds = DataSet();
  return ds != nullptr ? ToText(ds->GetBookmark()) : QString();
}
