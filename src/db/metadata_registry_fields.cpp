// Field descriptions of the registry: the LISTFLD row reader, the companion component and
// the property control of a live field.
#include "core/root_environment.h"
#include "core/toolbox.h"
#include "db/metadata_registry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/sysutils.h"

// ---- TRowColumns -------------------------------------------------------------------------

TRowColumns::TRowColumns(TDataSet* dataSet) : dataSet_(dataSet) {
  // The names come from the same column macro as the column enumeration, so names[i] is the
  // dataset field for column i.
  static const char* const names[] = {
#define ORV_SETUP_COLUMN_NAME(name) #name,
      ORV_SETUP_COLUMNS(ORV_SETUP_COLUMN_NAME)
#undef ORV_SETUP_COLUMN_NAME
  };
  if (dataSet_ == nullptr) return;
  // A column the dataset lacks keeps what FindField returned for it; the readers below check for
  // null and treat such a column as null.
  for (int i = 0; i < scCount; ++i)
    fields_[size_t(i)] = dataSet_->FindField(QLatin1String(names[i]));
}

// An absent column counts as null, so callers need no separate existence check.
bool TRowColumns::IsNull(TSetupColumn column) const {
  TField* f = Field(column);
  return f == nullptr || f->IsNull();
}

QString TRowColumns::Text(TSetupColumn column) const {
  TField* f = Field(column);
  return f == nullptr || f->IsNull() ? QString() : f->AsString();
}

namespace {
bool IsTextField(const TField* f) {
  const TFieldType t = f->DataType();
  return t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo;
}
}  // namespace

// Setup columns typed as text by one installation and as numbers by another read alike: a
// text is a number when it reads as one, and true by its first character.
int TRowColumns::Int(TSetupColumn column, int def) const {
  TField* f = Field(column);
  if (f == nullptr || f->IsNull()) return def;
  // A text column is trimmed before parsing: " 42 " gives 42, while "abc" gives def.
  return IsTextField(f) ? StrToIntDef(f->AsString().trimmed(), def) : f->AsInteger();
}

bool TRowColumns::Bool(TSetupColumn column, bool def) const {
  TField* f = Field(column);
  if (f == nullptr || f->IsNull()) return def;
  if (!IsTextField(f)) return f->AsBoolean();
  // Only the first character decides: "Yes" and "1" are true, "No" and an empty text are false.
  static const QString trueChars = QStringLiteral("+1TYtyДд");
  const QString text = f->AsString();
  return !text.isEmpty() && trueChars.contains(text[0]);
}

// ---- TPropDesc ---------------------------------------------------------------------------

void TPropDesc::AfterConstruction() {
  // After the base construction, a companion with no owner yet is adopted by the list's companion,
  // so streaming finds it under the list component.
  TDisplayedFieldDesc::AfterConstruction();
  TListDesc* list = List();
  TComponent* owner = list != nullptr ? list->Companion() : nullptr;
  if (owner != nullptr && Companion() != nullptr && Companion()->Owner() == nullptr)
    owner->InsertComponent(Companion());
}

void TPropDesc::BeforeDestruction() {
  // Clears the list's ListIDProp when it points here, so the list does not keep a pointer to a
  // destroyed field.
  if (auto* props = dynamic_cast<TPropDescList*>(Collection()); props && props->ListIDProp == this)
    props->ListIDProp = nullptr;
  TDisplayedFieldDesc::BeforeDestruction();
}

TClass TPropDesc::ComponentClass() const { return TOrvPropDesc::StaticClass(); }

void TPropDesc::SetName(const QString& name) {
  TDisplayedFieldDesc::SetName(name);
  // The match ignores case, so "-listid-" also marks this field as the list's ListIDProp.
  if (name.compare(QLatin1String("-LISTID-"), Qt::CaseInsensitive) == 0)
    if (auto* props = dynamic_cast<TPropDescList*>(Collection())) props->ListIDProp = this;
}

TOrvPropDesc* TPropDesc::OwnerComponent() const { return dynamic_cast<TOrvPropDesc*>(Companion()); }

TListDesc* TPropDesc::List() const {
  // Returns null when the collection is not a field list or its owner is not a list description.
  auto* props = dynamic_cast<TFieldDescList*>(Collection());
  return props != nullptr ? dynamic_cast<TListDesc*>(props->OwnerDesc()) : nullptr;
}

void TPropDesc::SetEditFormat(const QString& format) {
  // The format ";;" marks the field read-only and leaves no edit format; any other text, empty
  // included, is stored and clears ReadOnly.
  if (format == QLatin1String(";;")) {
    editFormat_.clear();
    ReadOnly = true;
  } else {
    editFormat_ = format;
    ReadOnly = false;
  }
}

// ---- TOrvPropDesc ------------------------------------------------------------------------

void TOrvPropDesc::AfterConstruction() { TCoItemComponent::AfterConstruction(); }

TLinkDesc* TOrvPropDesc::Link() const {
  TPropDesc* d = ObjectDesc();
  return d != nullptr ? d->Link() : nullptr;
}

void TOrvPropDesc::SetLink(TLinkDesc* link) {
  // Copies into the description's own link; the given object is never adopted, and nothing happens
  // when either link is null.
  if (TLinkDesc* own = Link(); own != nullptr && link != nullptr) own->Assign(link);
}

namespace {
// Turns each "~'" pair into a carriage return: "A~'B" becomes A, CR, B.
QString WithLineBreaks(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("~'"), QLatin1String("\r"));
  return t;
}
}  // namespace

void TOrvPropDesc::LoadFromRow(TDataSet* row) {
  TRowColumns columns(row);
  LoadFromRow(columns);
}

void TOrvPropDesc::LoadFromRow(TRowColumns& row) {
  TPropDesc* d = ObjectDesc();
  if (d == nullptr) return;
  // The name is upper-cased; on servers other than Oracle one trailing underscore is dropped when
  // it is the only one, so "NAME_" becomes "NAME" while "A_B_" is kept.
  QString name = row.Text(scFIELDNAME).toUpper();
  if (!orvcls::IsOracle() && name.endsWith(QLatin1Char('_')) && name.count(QLatin1Char('_')) == 1)
    name.chop(1);
  if (d->GetName() != name) d->SetName(name);

  // LISTFIELDNAME wins whenever the column exists, even when its value is null.
  const QString lookupKeys =
      row.Has(scLISTFIELDNAME) ? row.Text(scLISTFIELDNAME) : row.Text(scLOOKUPKEYFIELDS);
  d->Link()->Setup(row.Text(scLINKLISTID), lookupKeys, row.Text(scKEYFIELDS),
                   row.Text(scLISTIDFIELDNAME), row.Text(scNEXTFIELDNAME), row.Text(scLINKID));
  d->Search = row.Bool(scSEARCH);
  d->DisplayFormat = row.Text(scDISPLAYFORMAT);
  d->SetEditFormat(row.Text(scEDITFORMAT));

  TFieldView* view = d->GetDefaultView();
  // Visible defaults to true, and PropertyVisible defaults to the visibility just read.
  view->SetVisible(row.Bool(scVISIBLE, true));
  d->ControlFlag = false;
  view->SetPropertyVisible(row.Bool(scPROPERTYVISIBLE, view->Visible()));

  // The position comes from the first non-null column of INDEX, AINDEX and FIELDINDEX, and is 0
  // when all three are null.
  int index = 0;
  for (TSetupColumn column : {scINDEX, scAINDEX, scFIELDINDEX}) {
    if (!row.IsNull(column)) {
      index = row.Int(column);
      break;
    }
  }
  SetTag(index);
  view->SetIndex(index);
  int tag = 0;
  for (TSetupColumn column : {scTAG, scATAG}) {
    if (!row.IsNull(column)) {
      tag = row.Int(column);
      break;
    }
  }
  // The tag ends up as TAG, else ATAG, else 0, replacing the index stored in it above.
  SetTag(tag);
  view->SetDisplayWidth(row.Int(scDISPLAYWIDTH));

  d->SetCaptions(WithLineBreaks(row.Text(scNAME)), WithLineBreaks(row.Text(scDISPLAYLABEL)),
                 row.Text(scHINT));

  // A self field name of "-N" plus text replaces the last N characters of the field name: with
  // name "PARENTID", "-2NAME" gives "PARENTNAME". Reading stops at 100000, and the text is kept
  // unchanged when N is 0 or nothing follows the digits.
  QString self = row.Text(scSELFFIELDNAME);
  if (self.startsWith(QLatin1Char('-'))) {
    qsizetype i = 1;
    int n = 0;
    while (i < self.size() && self[i].unicode() >= '0' && self[i].unicode() <= '9' && n < 100000)
      n = n * 10 + (self[i++].unicode() - '0');
    if (n > 0 && i < self.size())
      self = name.left(qMax<qsizetype>(0, name.size() - n)) + self.mid(i);
  }
  d->SelfFieldName = self;
  d->SetParentFieldName(row.Text(scPARENTFIELDNAME));
  d->SetParamName(row.Text(scPARAMNAME));
  d->DefaultValue = row.Text(scDEFAULTVALUE);

  // The ID and ROOTID fields count as custom fields when the CUSTOMFIELD column is null.
  const bool key = name.compare(QLatin1String("ROOTID"), Qt::CaseInsensitive) == 0 ||
                   name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
  d->CustomField = row.Bool(scCUSTOMFIELD, key);

  QString property = row.Text(scPROPERTYNAME);
  if (property.isEmpty()) property = d->GetName();
  d->SetPropertyName(property);
  // A link without an id takes the property name as its id.
  if (d->Link()->LinkID().isEmpty()) d->Link()->SetLinkID(property);

  d->Required = row.Bool(scREQUIRED);
  // ISIMAGEINDEX is preferred whenever that column exists.
  d->ImageDisplay = row.Has(scISIMAGEINDEX) ? row.Bool(scISIMAGEINDEX) : row.Bool(scIMAGEDISPLAY);
  static const TSetupColumn styles[] = {scTITLESTYLE, scSTANDARDSTYLE, scSELECTEDROWSTYLE,
                                        scSELECTEDCELLSTYLE};
  for (int i = 0; i < 4; ++i) d->StyleNames[i] = row.Text(styles[i]);
  d->Role = quint16(row.Int(scROLE));
  d->SetPropertyName(property);
  d->SelfFieldName = d->SelfFieldName.toUpper();

  TListDesc* list = d->List();
  // In lists with a sum title, each field at index i moves to 2i and gets a title field named
  // "-{2i}C" at 2i+1 carrying its captions: index 3 gives field 6 and title "-6C" at 7. Names
  // starting with '-' are such titles and are skipped.
  if (list != nullptr && list->HasSumTitle() && !name.startsWith(QLatin1Char('-'))) {
    const int i = view->GetIndex();
    TPropDesc* title = list->Props()->FindOrAdd(QStringLiteral("-%1C").arg(2 * i));
    title->SetCaptions(d->DisplayName(), d->DisplayLabel(), d->StoredHint());
    title->GetDefaultView()->SetIndex(2 * i + 1);
    view->SetIndex(2 * i);
  }
}

void TOrvPropDesc::SetDisplayWidth(int width) {
  if (TPropDesc* d = ObjectDesc()) d->GetDefaultView()->SetDisplayWidth(width);
}
void TOrvPropDesc::SetFieldCaption(const QString& caption) {
  if (TPropDesc* d = ObjectDesc()) d->SetFieldCaption(caption);
}
void TOrvPropDesc::SetDisplayLabel(const QString& label) {
  if (TPropDesc* d = ObjectDesc()) d->SetDisplayLabel(label);
}
void TOrvPropDesc::SetDisplayFormat(const QString& format) {
  if (TPropDesc* d = ObjectDesc()) d->DisplayFormat = format;
}
void TOrvPropDesc::SetEditFormat(const QString& format) {
  if (TPropDesc* d = ObjectDesc()) d->SetEditFormat(format);
}
void TOrvPropDesc::SetCustomField(bool on) {
  if (TPropDesc* d = ObjectDesc()) d->CustomField = on;
}
void TOrvPropDesc::SetVisible(bool on) {
  if (TPropDesc* d = ObjectDesc()) d->GetDefaultView()->SetVisible(on);
}
void TOrvPropDesc::SetPropertyVisible(bool on) {
  if (TPropDesc* d = ObjectDesc()) d->GetDefaultView()->SetPropertyVisible(on);
}
void TOrvPropDesc::SetSelfFieldName(const QString& name) {
  if (TPropDesc* d = ObjectDesc()) d->SelfFieldName = name;
}

void TOrvPropDesc::Loaded() {
  TCoItemComponent::Loaded();
  // Each loaded field component marks the registry's links as needing an update.
  orvdblists::GetDescList()->LinksUpdated = false;
}

// A collection is returned only for an owner that is a list component with a list description.
TCollection* TOrvPropDesc::OwnerCollection(TComponent* owner) const {
  auto* list = dynamic_cast<TOrvListDesc*>(owner);
  TListDesc* desc = list != nullptr ? list->ListDesc() : nullptr;
  return desc != nullptr ? desc->Props() : nullptr;
}

void TOrvPropDesc::AssignTo(TPersistent* dest) {
  if (TPropDesc* d = ObjectDesc()) {
    // TField and TParam targets are filled from the description; other targets, or any target when
    // there is no description, go to the base class.
    if (dynamic_cast<TField*>(dest) != nullptr || dynamic_cast<TParam*>(dest) != nullptr) {
      d->AssignTo(dest);
      return;
    }
  }
  TCoItemComponent::AssignTo(dest);
}

// ---- TPropControl ------------------------------------------------------------------------

TPropControl::~TPropControl() {
  // Unlinks in both directions: controls copying into this one lose their target, and this
  // control's target forgets it.
  for (TPropControl* c : linked_)
    if (c->copyTarget_ == this) c->copyTarget_ = nullptr;
  if (copyTarget_ != nullptr) copyTarget_->Forget(this);
}

void TPropControl::SetDesc(TObjectDesc* desc) {
  TFieldControl::SetDesc(dynamic_cast<TPropDesc*>(desc));
}

QString TPropControl::Caption() const {
  if (TPropDesc* d = PropDesc()) return d->DisplayName();
  if (TField* f = Field()) return f->DisplayName();
  // Placeholder shown when there is neither a description nor a field.
  return QStringLiteral("(Field = nil)");
}

QString TPropControl::ParentFieldName() const {
  TPropDesc* d = PropDesc();
  return d != nullptr ? d->ParentFieldName() : QString();
}

bool TPropControl::Search() const {
  TPropDesc* d = PropDesc();
  return d != nullptr && d->Search;
}

void TPropControl::SetSourceControl(TPropControl* control) { source_ = control; }

void TPropControl::LinkTo(TPropControl* target) {
  // Null and self are ignored; each call appends this control to the target's list, and Forget
  // removes every occurrence.
  if (target == nullptr || target == this) return;
  copyTarget_ = target;
  target->linked_.push_back(this);
}

void TPropControl::Forget(TPropControl* control) {
  linked_.erase(std::remove(linked_.begin(), linked_.end(), control), linked_.end());
  if (source_ == control) source_ = nullptr;
}

void TPropControl::Notification(TComponent* component, TOperation operation) {
  TFieldControl::Notification(component, operation);
}

QString TPropControl::GetFieldName() {
  TField* f = Field();
  return f != nullptr ? f->FieldName() : QStringLiteral("(Field = nil)");
}

IPropDescInfo* TPropControl::GetPropDescInfo() {
  TPropDesc* d = PropDesc();
  // The interfaces are offered only when the description has a companion component.
  return d != nullptr && d->Companion() != nullptr ? static_cast<IPropDescInfo*>(d) : nullptr;
}

IFieldDisplay* TPropControl::GetFieldDisplay() {
  TPropDesc* d = PropDesc();
  return d != nullptr && d->Companion() != nullptr ? static_cast<IFieldDisplay*>(d) : nullptr;
}

bool TPropControl::HasCompanion() {
  TPropDesc* d = PropDesc();
  return d != nullptr && d->Companion() != nullptr;
}

// The view's width wins when it is positive; otherwise the field's width is used, so view 0 with
// field 10 gives 10. Without a field the view's width is returned as it is.
int TPropControl::GetDisplayWidth(TListDescView* view) {
  TField* f = Field();
  if (TPropDesc* d = PropDesc()) {
    const int w = d->GetView(view)->DisplayWidth();
    if (w > 0 || f == nullptr) return w;
  }
  return f != nullptr ? f->DisplayWidth() : 0;
}

bool TPropControl::GetPropertyVisible(TListDescView* view) {
  // Without a description, the field's Visible serves for both visibility queries.
  if (TPropDesc* d = PropDesc()) return d->GetView(view)->PropertyVisible();
  TField* f = Field();
  return f != nullptr && f->Visible();
}

bool TPropControl::GetVisible(TListDescView* view) {
  if (TPropDesc* d = PropDesc()) return d->GetView(view)->Visible();
  TField* f = Field();
  return f != nullptr && f->Visible();
}

namespace orvdblists {

TPropControl* FieldPropControl(TField* field) {
  // A field leads to its control only when it supports IPropControl and that interface returns a
  // TPropControl.
  auto* control = Supports<IPropControl>(field);
  return control != nullptr ? dynamic_cast<TPropControl*>(control->GetPropControl()) : nullptr;
}

TPropDesc* FieldPropDesc(TField* field) {
  TPropControl* c = FieldPropControl(field);
  return c != nullptr ? c->PropDesc() : nullptr;
}

}  // namespace orvdblists

// Publishes the description's flags with their stored defaults: 1 for CustomField and 0 for
// Required, ReadOnly and Role.
ORV_DESCRIBE(TPropDesc) {
  c.Prop(
       "CustomField", [](const TPropDesc* d) { return d->CustomField; },
       [](TPropDesc* d, bool v) { d->CustomField = v; })
      .Default(1);
  c.Prop("EditFormat", &TPropDesc::EditFormat, &TPropDesc::SetEditFormat);
  // Typed as the base: the companion's class describes this one.
  c.Prop("Owner",
         [](const TPropDesc* d) { return static_cast<TCoItemComponent*>(d->OwnerComponent()); });
  c.Prop(
       "Required", [](const TPropDesc* d) { return d->Required; },
       [](TPropDesc* d, bool v) { d->Required = v; })
      .Default(0);
  c.Prop(
       "ReadOnly", [](const TPropDesc* d) { return d->ReadOnly; },
       [](TPropDesc* d, bool v) { d->ReadOnly = v; })
      .Default(0);
  c.Prop(
       "Role", [](const TPropDesc* d) { return int(d->Role); },
       [](TPropDesc* d, int v) { d->Role = quint16(v); })
      .Default(0);
  c.Implements<IPropDescInfo>();
}

ORV_DESCRIBE(TPropDescList) {}

ORV_DESCRIBE(TOrvPropDesc) {
  c.Prop("ObjectDesc", &TOrvPropDesc::ObjectDesc);
  c.Prop("Link", &TOrvPropDesc::Link, &TOrvPropDesc::SetLink);
  // The caption as component text names it; the description stores it.
  c.Prop(
       "FieldCaption",
       [](const TOrvPropDesc* p) {
         return p->ObjectDesc() ? p->ObjectDesc()->DisplayName() : QString();
       },
       &TOrvPropDesc::SetFieldCaption)
      .Stored(false);
}

ORV_DESCRIBE(TPropControl) {
  c.Prop("Caption", &TPropControl::Caption);
  c.Prop("ParentFieldName", &TPropControl::ParentFieldName);
  c.Prop("Search", &TPropControl::Search);
  c.Implements<IPropControl>();
  c.Implements<IPropControlRef>();
}
