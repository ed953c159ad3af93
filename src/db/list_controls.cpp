/*
 * Binds a list dataset to a list description from the registry and reshapes its fields to match.
 * The description is chosen by key, by name, or from an object or a field's value.
 * BindFieldControls attaches a property control to each field and links the controls so that
 * changes are copied between fields. ApplyFieldProperties runs on a property change about the
 * dataset or the description and writes tags, order, formats, required flags, captions, widths and
 * visibility onto the fields. CreateDescFields adds calculated and lookup fields that the result
 * lacks. CalcFields fills those calculated fields with their default text.
 */
#include "db/list_controls.h"

#include "core/toolbox.h"
#include "db/metadata_registry.h"
#include "db/lookups.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/data/zquery.h"

namespace {

// Text types cover both fixed and memo kinds, so a memo field holding a list id also selects a
// description in SetDescByObject.
bool IsTextField(TFieldType t) {
  return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar ||
         t == ftMemo || t == ftWideMemo;
}

// Any of these integer kinds, auto-increment included, is read as a list key by SetDescByObject.
bool IsIntegerField(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}

// Writes a text into the first of two published properties the field has.
void SetTextProp(TField* field, const char* name, const char* fallback, const QString& value) {
  // Both names are tried in order and only the first one the field publishes is written; if the
  // field publishes neither, nothing happens.
  const QString first = QLatin1String(name);
  const QString second = QLatin1String(fallback);
  if (IsPublishedProp(field, first))
    SetStrProp(field, first, value);
  else if (IsPublishedProp(field, second))
    SetStrProp(field, second, value);
}

}  // namespace

// ---- TClsListControl ---------------------------------------------------------------------

TClsListControl::TClsListControl(TCollection* collection, TDataSet* dataSet)
    : TOrvLocationControl(collection, dataSet) {
  // The reference is captured once, from the dataset's owner at construction time; with no dataset
  // it stays null and Registry falls back to the process-wide list.
  if (dataSet != nullptr) registryRef_ = Supports<IDescListRef>(dataSet->Owner());
}

// Null both when no description is bound and when the bound one is not a TListDesc, so the three
// accessors below fall back to their defaults.
TListDesc* TClsListControl::ListDesc() const { return dynamic_cast<TListDesc*>(Desc()); }

QString TClsListControl::ListID() const {
  TListDesc* d = ListDesc();
  return d != nullptr ? d->GetName() : QStringLiteral(" ");
}

int TClsListControl::ListKey() const {
  TListDesc* d = ListDesc();
  return d != nullptr ? d->ListKey : 0;
}

QString TClsListControl::ListCaption() const {
  TListDesc* d = ListDesc();
  return d != nullptr ? d->DisplayName() : QStringLiteral(" ");
}

TOrvDescList* TClsListControl::Registry() const {
  // Asked on every call, so the registry a reference returns at that moment is the one used.
  return registryRef_ != nullptr ? registryRef_->GetDescList() : orvdblists::GetDescList();
}

// Linear scan in which the first description with a matching key wins; an unknown key, or key 0
// with no such list, clears the description by binding null.
void TClsListControl::SetDescByKey(int key) {
  TDescList* lists = Registry()->Lists();
  for (int i = 0; i < lists->Count(); ++i) {
    TListDesc* d = lists->GetItem(i);
    if (d != nullptr && d->ListKey == key) {
      SetDesc(d);
      return;
    }
  }
  SetDesc(nullptr);
}

// The setup tables bind aliases by name before any registry exists: only a registry that is
// already there is asked, and only its lists with a call take the name.
void TClsListControl::SetDescByName(const QString& name) {
  // ExistingDescList is used instead of Registry(), so a name bound before the process-wide list
  // exists falls through to the base class.
  TOrvDescList* registry =
      registryRef_ != nullptr ? registryRef_->GetDescList() : orvdblists::ExistingDescList();
  TListDesc* list = registry != nullptr ? registry->FindListDesc(name) : nullptr;
  if (list != nullptr && !list->TableName().isEmpty()) {
    SetDesc(list);
    return;
  }
  TOrvLocationControl::SetDescByName(name);
}

// A text field is trimmed before the lookup, e.g. " SALES " looks up "SALES". A field of any other
// type clears the description, while an object of an unlisted class leaves it unchanged.
void TClsListControl::SetDescByObject(TObject* object) {
  if (auto* list = dynamic_cast<TListDesc*>(object)) {
    SetDesc(list);
  } else if (auto* component = dynamic_cast<TOrvDataListDesc*>(object)) {
    SetDesc(component->ListDesc());
  } else if (auto* field = dynamic_cast<TField*>(object)) {
    if (IsTextField(field->DataType()))
      SetDesc(Registry()->FindListDesc(field->AsString().trimmed()));
    else if (IsIntegerField(field->DataType()))
      SetDescByKey(field->AsInteger());
    else
      SetDesc(nullptr);
  }
}

void TClsListControl::DataSetEvent(TDataEvent event, qintptr info) {
  if (event == dePropertyChange) {
    auto* about = reinterpret_cast<TObject*>(info);
    TDataSet* ds = DataSet();
    // EnterState fails while a property application is already running, so nested property changes
    // raised by ApplyFieldProperties do not recurse. The Leave object's destructor clears the flag
    // on every exit, including an exception.
    if (about != nullptr && (about == ds || about == Desc()) && EnterState(lsApplyingProps)) {
      struct Leave {
        TClsListControl* c;
        ~Leave() { c->LeaveState(lsApplyingProps); }
      } leave{this};
      ApplyFieldProperties();
    }
  } else if (event == deFieldListChange) {
    BindFieldControls();
  }
}

void TClsListControl::Notification(TComponent* component, TOperation operation) {
  TOrvLocationControl::Notification(component, operation);
  // Drops the pointer when the watched field is freed; SetSubListField registers for that notice.
  if (operation == opRemove && component == subListField_) subListField_ = nullptr;
}

void TClsListControl::SetSubListField(TField* field) {
  subListField_ = field;
  if (field != nullptr) orvco::LinkFreeNotify(this, field);
}

// An existing control attached to the field is reused before a new one is made.
TPropControl* TClsListControl::PropControlFor(TField* field) {
  if (TPropControl* c = orvdblists::FieldPropControl(field)) return c;
  return new TPropControl(this, field);
}

void TClsListControl::BindFieldControls() {
  TListDesc* list = ListDesc();
  TDataSet* ds = DataSet();
  // With no description or no dataset nothing is bound, and the layout-change event is not raised
  // either.
  if (list == nullptr || ds == nullptr) return;
  TPropDescList* props = list->Props();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields().Fields(i);
    // Fields with an empty name are skipped before any control is attached.
    if (field->FieldName().isEmpty()) continue;
    TPropControl* control = PropControlFor(field);
    TPropDesc* d = props->FindDesc(field->FieldName());
    // The description is set even when it is null, which clears a control left from an earlier
    // description.
    control->SetDesc(d);
    if (d == nullptr) continue;
    // Only the first field named -LISTID- (any case) becomes the sub-list field, and only when
    // none was set before.
    if (subListField_ == nullptr &&
        field->FieldName().compare(QLatin1String("-LISTID-"), Qt::CaseInsensitive) == 0)
      SetSubListField(field);
    const QString& self = d->SelfFieldName;
    if (!self.contains(QLatin1Char('.'))) {
      // Every change of the named field is copied into this one.
      if (!self.isEmpty() && control->CopyTarget() == nullptr) {
        TField* source = ds->FindField(self);
        TPropControl* from = source != nullptr ? PropControlFor(source) : nullptr;
        // The control is never linked to itself; an existing copy target keeps precedence.
        if (from != nullptr && from != control) control->LinkTo(from);
      }
    } else if (!d->ParentFieldName().isEmpty() && control->SourceControl() == nullptr) {
      // Every change of this field is copied into the parent field.
      TField* parent = ds->FindField(d->ParentFieldName());
      TPropControl* source = parent != nullptr ? PropControlFor(parent) : nullptr;
      if (source != nullptr && source != control) {
        // The source is recorded first, so a later pass sees SourceControl set and does not link
        // the pair twice.
        control->SetSourceControl(source);
        source->LinkTo(control);
      }
    }
  }
  // Sent through this control's own virtual handler, so overrides see the layout change.
  DataSetEvent(deLayoutChange, 0);
}

void TClsListControl::ApplyFieldProperties() {
  TListDesc* list = ListDesc();
  TDataSet* ds = DataSet();
  // Fields of a closed dataset are left untouched.
  if (list == nullptr || ds == nullptr || !ds->Active()) return;
  // The guard's lifetime covers both loops below.
  TAutoEnableControls guard = orvdbintf::AutoEnableControls(ds);
  TPropDescList* props = list->Props();
  for (int i = 0; i < props->Count(); ++i) {
    TPropDesc* d = props->GetItem(i);
    TField* field = d != nullptr ? ds->FindField(d->GetName()) : nullptr;
    if (field == nullptr) continue;
    if (TComponent* companion = d->Companion()) field->SetTag(companion->Tag());
    if (AssignTitles) {
      const int last = ds->FieldCount() - 1;
      // Clamped to the field range; with 5 fields a view index of 12 becomes 4 and -1 becomes 0.
      field->SetIndex(std::clamp(d->GetDefaultView()->GetIndex(), 0, last));
    }
  }
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields().Fields(i);
    TPropDesc* d = props->FindDesc(field->FieldName());
    if (TPropControl* control = orvdblists::FieldPropControl(field)) control->SetDesc(d);
    if (d != nullptr) {
      // A text comparison: an empty format or a lone space sorts at or before " " and is not
      // written.
      if (d->DisplayFormat > QLatin1String(" "))
        SetTextProp(field, "DisplayFormat", "DisplayValues", d->DisplayFormat);
      // The edit format is skipped only when the display format is exactly dd.mm.yyyy, in that
      // case.
      if (!d->EditFormat().isEmpty() && d->DisplayFormat != QLatin1String("dd.mm.yyyy"))
        SetTextProp(field, "EditFormat", "EditMask", d->EditFormat());
      field->SetRequired(d->Required);
    }
    if (AssignTitles) {
      TFieldView* view = d != nullptr ? d->GetDefaultView() : nullptr;
      // While AssignTitles is set, a field with no description or no default view is hidden.
      field->SetVisible(view != nullptr && view->Visible());
      if (view != nullptr) {
        field->SetDisplayWidth(view->DisplayWidth());
        field->SetDisplayLabel(d->DisplayName());
      }
    }
  }
  DataSetEvent(deLayoutChange, 0);
}

void TClsListControl::CreateDescFields() {
  TListDesc* list = ListDesc();
  TDataSet* ds = DataSet();
  if (list == nullptr || ds == nullptr) return;
  TAutoEnableControls guard = orvdbintf::AutoEnableControls(ds);
  // A dataset marked with ILookupMark gets no new fields from here; only the required flag is set
  // on its existing fields.
  const bool lookupDataSet = Supports<ILookupMark>(ds) != nullptr;
  TPropDescList* props = list->Props();
  for (int i = 0; i < props->Count(); ++i) {
    TPropDesc* d = props->GetItem(i);
    if (d == nullptr) continue;
    const QString name = d->GetName();
    TField* field = ds->FindField(name);
    if (d->Required && field != nullptr) field->SetRequired(true);
    if (d->FieldType != ftUnknown) {
      // The new field is calculated and sized from the description; an existing field of the same
      // name is kept as it is.
      if (field == nullptr && !lookupDataSet) {
        TFieldDef* def = ds->FieldDefs().Add(name, d->FieldType, d->DataSize, false);
        field = def->CreateField(ds, fkCalculated);
      }
      // Only a field made here shows the default: a column of the result shows its values.
      if (field != nullptr && field->Calculated() && !d->DefaultValue.isEmpty())
        field->OnGetText.Bind<&TDBPropDesc::DefaultValueFieldText>(d);
      // A description with a field type never goes on to the lookup branch below.
      continue;
    }
    const qsizetype dot = d->SelfFieldName.indexOf(QLatin1Char('.'));
    // A dot at position 0, or no dot at all (-1), is skipped; e.g. CLIENTID.NAME splits into key
    // CLIENTID and result NAME.
    if (lookupDataSet || field != nullptr || dot < 1) continue;
    const QString keyName = d->SelfFieldName.left(dot);
    const QString resultName = d->SelfFieldName.mid(dot + 1);
    // The key field must already be in the dataset, because the lookup field's KeyFields refer to
    // it.
    if (ds->FindField(keyName) == nullptr) continue;
    TPropDesc* key = props->FindDesc(keyName);
    TLinkDesc* link = key != nullptr ? key->Link() : nullptr;
    TDataSet* lookup =
        link != nullptr && link->ListDesc() != nullptr ? link->LookupDataSet() : nullptr;
    if (lookup == nullptr) continue;
    // The result field's type is all that is needed here: the rows come key by key when the
    // field looks a value up.
    if (auto* query = dynamic_cast<TZAbstractRODataset*>(lookup))
      query->OpenColumnsOnly();
    else if (!lookup->Active())
      lookup->Open();
    TField* result = lookup->FindField(resultName);
    if (result == nullptr) continue;
    // The new field copies the result column's type, size and required flag.
    TFieldDef* def =
        ds->FieldDefs().Add(name, result->DataType(), result->Size(), result->Required());
    TField* made = def->CreateField(ds, fkLookup);
    made->SetLookupResultField(resultName);
    made->SetLookupKeyFields(link->LookupKeyFields());
    made->SetKeyFields(link->KeyFields());
    made->SetLookupDataSet(lookup);
  }
}

void TClsListControl::CalcFields() {
  TDataSet* ds = DataSet();
  // Skipped in the internal calculation state; only calculated fields are touched.
  if (ds == nullptr || ds->State() == dsInternalCalc) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields().Fields(i);
    if (!field->Calculated()) continue;
    TPropDesc* d = orvdblists::FieldPropDesc(field);
    // Written only when the text differs, so an unchanged default causes no extra write.
    if (d != nullptr && field->AsString() != d->DefaultValue) field->SetAsString(d->DefaultValue);
  }
}

// ---- TDBParamsControl --------------------------------------------------------------------

namespace {
// Each primitive below goes through this cast of the collection item to TParam.
TParam* AsParam(TCollectionItem* item) { return CheckClass<TParam>(item); }
}  // namespace

TFieldType TDBParamsControl::GetParamDataType(TCollectionItem* p) const {
  return AsParam(p)->DataType();
}
QString TDBParamsControl::GetParamName(TCollectionItem* p) const { return AsParam(p)->Name(); }
TParamType TDBParamsControl::GetParamType(TCollectionItem* p) const {
  return AsParam(p)->ParamType();
}
Variant TDBParamsControl::GetParamValue(TCollectionItem* p) const { return AsParam(p)->Value(); }
void TDBParamsControl::LoadParamFromStream(TCollectionItem* p, TStream* stream) const {
  // The stream is always read as a blob, whatever the parameter's declared type.
  AsParam(p)->LoadFromStream(stream, ftBlob);
}
void TDBParamsControl::SetParamDataType(TCollectionItem* p, TFieldType type) const {
  AsParam(p)->SetDataType(type);
}
void TDBParamsControl::SetParamType(TCollectionItem* p, TParamType type) const {
  AsParam(p)->SetParamType(type);
}
void TDBParamsControl::SetParamName(TCollectionItem* p, const QString& name) const {
  AsParam(p)->SetName(name);
}
void TDBParamsControl::SetParamValue(TCollectionItem* p, const Variant& value) const {
  AsParam(p)->SetValue(value);
}

// ---- Reflection --------------------------------------------------------------------------

ORV_DESCRIBE(TClsListControl) {
  // The default of 1 matches the member's initial value of true.
  c.Prop("AssignTitles", &TClsListControl::AssignTitles).Default(1);
  c.Prop("ListID", &TClsListControl::ListID);
  c.Prop("ListKey", &TClsListControl::ListKey);
  c.Prop("SubList", &TClsListControl::SubList).Default(0);
  c.Prop("SubListField", &TClsListControl::SubListField);
}

ORV_DESCRIBE(TDBListControl) {
  // The getter goes through LinkBase(), which raises OnGetLinkBase, hence the const_cast in the
  // lambda.
  c.Prop(
       "LinkBase",
       [](const TDBListControl* l) { return const_cast<TDBListControl*>(l)->LinkBase(); },
       &TDBListControl::SetLinkBase)
      .Default(0);
  c.Prop("LinkID", &TDBListControl::LinkID, &TDBListControl::SetLinkID);
  // Not stored, since SwitchListForRow and FindLinkDesc set the tail at run time.
  c.Prop("LinkIDTail", &TDBListControl::LinkIDTail, &TDBListControl::SetLinkIDTail).Stored(false);
  c.Prop("OnGetLinkBase", &TDBListControl::OnGetLinkBase);
}

ORV_DESCRIBE(TListControl) {
  c.Implements<IListFields>();
  c.Implements<IListFilter>();
}

ORV_DESCRIBE(TDBParamsControl) {}
ORV_DESCRIBE(TListControls) {}
