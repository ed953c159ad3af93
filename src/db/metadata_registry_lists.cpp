// List descriptions of the registry: the most derived description, its companion
// component with the setup from explicit values or from a LISTS row, the built-in field
// change reactions, and the grid setups of its views.
#include "core/routines.h"
#include "core/toolbox.h"
#include "db/dataset_routines.h"
#include "db/metadata_registry.h"
#include "db/list_controls.h"
#include "platform/data/dataset.h"
#include "platform/data/fields.h"
#include "platform/data/params.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"

namespace {
// Set while an item makes its own companion, so the companion does not make an item.
bool gMakingCompanion = false;
}  // namespace

// ---- TGridSetup --------------------------------------------------------------------------

void TGridSetup::SetItem(int typeID, const QString& value) {
  // The slots are searched by typeID first, so setting a type twice overwrites its value instead
  // of taking a second slot.
  for (int i = 0; i < itemCount_; ++i) {
    if (typeIDs_[size_t(i)] == typeID) {
      values_[size_t(i)] = value;
      return;
    }
  }
  // There are at most MaxItems slots. Once they are full, any new typeID raises, while existing
  // ones can still be overwritten.
  if (itemCount_ >= MaxItems)
    throw Exception(QStringLiteral("Превышено количество свойств пользовательских настроек"));
  typeIDs_[size_t(itemCount_)] = typeID;
  values_[size_t(itemCount_)] = value;
  ++itemCount_;
}

// ---- TListDesc ---------------------------------------------------------------------------

TListDesc::TListDesc(TCollection* collection) : TMovesListDesc(collection) {}

// The flag is raised around the base step, in which the companion is made, so the companion's
// AfterConstruction skips registering itself. The earlier value is restored on both the normal
// path and the exception path, so nested constructions keep the outer state.
void TListDesc::AfterConstruction() {
  entryDesc_ = new TOrvEntryDesc();
  userSetupObjects_ = new TOrvUserSetupObjects(this);
  const bool was = gMakingCompanion;
  gMakingCompanion = true;
  try {
    TMovesListDesc::AfterConstruction();
  } catch (...) {
    gMakingCompanion = was;
    throw;
  }
  gMakingCompanion = was;
}

void TListDesc::BeforeDestruction() {
  // Rows that wait are dropped, not read for fields about to go.
  pendingRows_.clear();
  // The pending flags are cleared together with the lists, so no later request tries to build from
  // the dropped entries.
  SetPropsPending(false);
  linkSources_.clear();
  SetLinksPending(false);
  TMovesListDesc::BeforeDestruction();
}

// Rows are grouped by rowset. A call with the same rowset as the last group, while that group is
// not aligned, extends it. Any other call opens a new group that carries joinBase. Consecutive row
// numbers merge into half-open ranges: rows 3, 4 and 5 give one range [3,6), and row 8 then adds
// [8,9).
void TListDesc::AddPendingRows(const std::shared_ptr<const Rowset>& rows, int row,
                               qint64 joinBase) {
  if (pendingRows_.empty() || pendingRows_.back().rows != rows || pendingRows_.back().align)
    pendingRows_.push_back(TPendingPropRows{rows, {}, false, joinBase});
  auto& ranges = pendingRows_.back().ranges;
  if (!ranges.empty() && ranges.back().second == row)
    ++ranges.back().second;
  else
    ranges.emplace_back(row, row + 1);
  SetPropsPending(true);
  // The companion is told its components are pending too. MakeProps clears both flags.
  if (TComponent* companion = Companion()) companion->SetComponentsPending(true);
}

void TListDesc::AlignPendingRows() {
  // An aligned group is closed, so the next row starts a new group even for the same rowset.
  if (!pendingRows_.empty()) pendingRows_.back().align = true;
}

void TListDesc::AddLinkSource(TListDesc* source) {
  const QString id = source->GetListID();
  // Only a repeat of the last ID is collapsed. An ID that comes back after another one is stored
  // again.
  if (linkSources_.isEmpty() || linkSources_.last() != id) linkSources_ << id;
  SetLinksPending(true);
}

void TListDesc::MakeLinks() {
  QStringList sources;
  // The swap empties the member before the loop. Sources added while other lists build their props
  // are kept for a later round rather than joining this one.
  sources.swap(linkSources_);
  TOrvDescList* registry = Registry();
  // Each source ID is resolved through the registry and has Props() called on it. IDs that aren't
  // found, or the lack of a registry, are skipped. The links are then sorted by join order.
  for (const QString& id : sources)
    if (TListDesc* source = registry != nullptr ? registry->FindListDesc(id) : nullptr)
      source->Props();
  LinksAsTheyStand()->SortByJoinOrder();
}

void TListDesc::MakeProps() {
  std::vector<TPendingPropRows> pending;
  // The groups are taken out first, so rows added while props are being built wait for another
  // pass. Without a registry the taken groups are simply dropped.
  pending.swap(pendingRows_);
  if (TComponent* companion = Companion()) companion->SetComponentsPending(false);
  TOrvDescList* registry = Registry();
  if (registry != nullptr && !pending.empty()) registry->MakeListProps(this, std::move(pending));
}

TListDesc::~TListDesc() {
  // The setup objects are deleted directly, while the entry description is released through Free.
  delete userSetupObjects_;
  if (entryDesc_ != nullptr) entryDesc_->Free();
}

TClass TListDesc::ComponentClass() const { return TOrvListDesc::StaticClass(); }

TOrvDescList* TListDesc::Registry() const {
  // The registry is the owner of the TDescList that holds this item. The answer is null for any
  // other collection or owner.
  auto* lists = dynamic_cast<TDescList*>(Collection());
  return lists != nullptr ? dynamic_cast<TOrvDescList*>(lists->Owner()) : nullptr;
}

int TListDesc::PropCount() { return Props() != nullptr ? Props()->Count() : 0; }

IInterface* TListDesc::GetPropInfo(int index) {
  TPropDesc* d = Props() != nullptr ? Props()->GetItem(index) : nullptr;
  return d != nullptr ? static_cast<IPropDescInfo*>(d) : nullptr;
}

// The list ID stands in for an unset object name. HasObjectName is true only for a name that is
// set and differs from that ID.
QString TListDesc::GetObjectName() { return objectName_.isEmpty() ? GetListID() : objectName_; }

bool TListDesc::HasObjectName() { return !objectName_.isEmpty() && objectName_ != GetListID(); }

TFieldDescList* TListDesc::CreateProps() {
  return new TPropDescList(TPropDesc::StaticClass(), this);
}

TListDescViews* TListDesc::CreateViews() {
  return new TGridSetups(this, TGridSetup::StaticClass());
}

TObjectControls* TListDesc::CreateControls() { return new TListControls(this); }

// ---- TOrvDataListDesc --------------------------------------------------------------------

void TOrvDataListDesc::AfterConstruction() {
  TCoItemComponent::AfterConstruction();
  // The method returns when the list item is building this companion, or when an item is already
  // attached. Only a component made on its own goes on to the registry.
  if (gMakingCompanion || Item() != nullptr) return;
  // Made by name (component text, scripts): whatever owner was asked for, the registry.
  TOrvDescList* registry = orvdblists::GetDescList();
  // Insertion happens only when the owner differs, so the component is not inserted twice. The
  // parent is set in either case.
  if (Owner() != registry) registry->InsertComponent(this);
  SetParentComponent(registry);
}

void TOrvDataListDesc::MakeComponents() {
  // The list description is asked for its Props().
  if (TListDesc* d = ListDesc()) d->Props();
}

void TOrvDataListDesc::DoCalcFields(TDataSet* dataSet) {
  if (OnCalcFields.Assigned()) OnCalcFields(dataSet);
}

void TOrvDataListDesc::DoLoadMasterKeys(TDataSet* sender, TList* keys) {
  if (OnLoadMasterKeys.Assigned()) OnLoadMasterKeys(sender, keys);
}

// Reactions run in a fixed order: the INC increment during a copy, then FILEPATH loading, then
// copying to linked controls, and last the user's OnFieldChange.
void TOrvDataListDesc::DoFieldChange(TField* field) {
  if (field == nullptr) return;
  TPropControl* control = orvdblists::FieldPropControl(field);
  TPropDesc* desc = control != nullptr ? control->PropDesc() : nullptr;
  TDataSet* ds = field->DataSet();
  // A non-zero CopyDataInProgress property on the dataset marks a copy. Only then is an INC field
  // bumped.
  if (desc != nullptr && desc->ParamName() == QLatin1String("INC") && ds != nullptr &&
      orvsys::GetOrdPropByName(QStringLiteral("CopyDataInProgress"), ds) != 0) {
    switch (field->DataType()) {
      case ftString:
      case ftWideString:
      case ftFixedChar: field->SetAsString(orvdblists::IncCopiedText(field->AsString())); break;
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftBCD:
      case ftLargeint:
        // For example, 41 becomes 42. A null number stays null. Types not listed are left alone.
        if (!field->IsNull()) field->SetAsLargeInt(field->AsLargeInt() + 1);
        break;
      default: break;
    }
  }
  // Data fields always go on. Non-data fields go on only when they hold a value.
  if (!(field->FieldKind() != fkData && field->IsNull())) {
    // A string field named FILEPATH… (in any case) with a parent field works as follows. An empty
    // path clears the parent. A path to an existing file loads it into the parent if it is a blob
    // field. A path to a missing file leaves the parent unchanged.
    if (control != nullptr && !control->ParentFieldName().isEmpty() && ds != nullptr &&
        (field->DataType() == ftString || field->DataType() == ftWideString) &&
        field->FieldName().startsWith(QLatin1String("FILEPATH"), Qt::CaseInsensitive)) {
      TField* parent = ds->FieldByName(control->ParentFieldName());
      const QString path = field->AsString();
      if (path.isEmpty()) {
        parent->Clear();
      } else if (FileExists(path)) {
        if (auto* blob = dynamic_cast<TBlobField*>(parent))
          orvdbutils::LoadBlobFromFile(path, blob, -1);
      }
    }
    if (control != nullptr)
      for (TPropControl* linked : control->LinkedControls())
        if (TField* target = linked->Field()) target->SetValue(field->Value());
  }
  if (OnFieldChange.Assigned()) OnFieldChange(field);
}

void TOrvDataListDesc::SetupList(const QString& caption, const QString& componentName,
                                 const QString& clsName, const QString& clsParentName,
                                 const QString& key, const QString& customFields, int parentID) {
  TListDesc* d = ListDesc();
  if (d == nullptr) return;
  // With no component name, the name is forced to "MD5_" plus the hash of the list name. Otherwise
  // the trimmed name is used.
  if (componentName.isEmpty())
    orvco::ForceComponentName(this, QStringLiteral("MD5_") + orvdbutils::StrToMD5(d->GetName()));
  else
    orvco::ForceComponentName(this, componentName.trimmed());
  // The template test looks at the untrimmed name: " Goods" marks a template, while the component
  // is named "Goods".
  d->IsTemplate = !componentName.isEmpty() && componentName[0] == QLatin1Char(' ');
  // An empty parent class name falls back to TDataSet before the classes are bound.
  d->ClsParentName = clsParentName.isEmpty() ? QStringLiteral("TDataSet") : clsParentName;
  d->ClsName = clsName;
  d->BindCls(d->ClsParentName, d->ClsName);
  d->SetCaption(caption);
  d->EntryDesc()->SetKey(key);
  d->CustomFields = customFields;
  d->ParentID = parentID;
}

void TOrvDataListDesc::SetupList(const QString& caption, const QString& componentName,
                                 const QString& clsName, const QString& clsParentName,
                                 const QString& key, const QString& customFields, int parentID,
                                 const QString& aliasID) {
  SetupList(caption, componentName, clsName, clsParentName, key, customFields, parentID);
  if (TListDesc* d = ListDesc()) d->SetAliasID(aliasID);
}

void TOrvDataListDesc::SetupList(const QString& caption, const QString& componentName,
                                 const QString& clsName, const QString& clsParentName,
                                 const QString& key, const QString& customFields, int parentID,
                                 const QString& aliasID, const QString& tableText,
                                 const QString& setupText, const QString& primaryFields,
                                 const QString& insertSQL, const QString& modifySQL,
                                 const QString& deleteSQL) {
  // Each overload builds on the previous one, adding the alias and then the table setup.
  SetupList(caption, componentName, clsName, clsParentName, key, customFields, parentID, aliasID);
  SetupTable(tableText, setupText, primaryFields, insertSQL, modifySQL, deleteSQL);
}

void TOrvDataListDesc::SetupTable(const QString& tableText, const QString& setupText,
                                  const QString& primaryFields, const QString& insertSQL,
                                  const QString& modifySQL, const QString& deleteSQL) {
  TListDesc* d = ListDesc();
  if (d == nullptr) return;
  // Setup runs before the primary fields are set.
  d->Setup(tableText, insertSQL, modifySQL, deleteSQL, setupText);
  d->SetPrimaryFields(primaryFields);
}

void TOrvDataListDesc::LoadFromRow(TDataSet* row) {
  TRowColumns columns(row);
  LoadFromRow(columns);
}

void TOrvDataListDesc::LoadFromRow(TRowColumns& row) {
  // Where two columns can supply a value, the first one present wins. The key comes from KEY, else
  // SCRIPTID. The alias comes from MOVESALIAS, else ALIASID.
  const QString key = row.Has(scKEY) ? row.Text(scKEY) : row.Text(scSCRIPTID);
  SetupList(row.Text(scNAME), row.Text(scCOMPONENTNAME), row.Text(scCLSNAME),
            row.Text(scCLSPARENTNAME), key, row.Text(scCUSTOMFIELDS), row.Int(scPARENTID));
  if (TListDesc* d = ListDesc()) {
    d->SetAliasID(row.Has(scMOVESALIAS) ? row.Text(scMOVESALIAS) : row.Text(scALIASID));
  }
  QString table;
  // The table comes from the first present of OBJECTNAME, TABLE, TABLENAME and MOVESTABLE. When
  // none is present it stays empty. The setup text comes from TTLALIASES.
  for (TSetupColumn column : {scOBJECTNAME, scTABLE, scTABLENAME, scMOVESTABLE}) {
    if (row.Has(column)) {
      table = row.Text(column);
      break;
    }
  }
  SetupTable(table, row.Text(scTTLALIASES), row.Text(scPRIMARYFIELDS), row.Text(scINSERTSQL),
             row.Text(scMODIFYSQL), row.Text(scDELETESQL));
}

void TOrvDataListDesc::Loaded() {
  TCoItemComponent::Loaded();
  // Each component loaded this way marks the registry's links as not updated.
  orvdblists::GetDescList()->LinksUpdated = false;
}

void TOrvDataListDesc::AssignTo(TPersistent* dest) {
  if (TListDesc* d = ListDesc()) {
    // Fields and parameters are filled by the list description. All other destinations, and any
    // destination when there is no list, go to the base.
    if (dynamic_cast<TField*>(dest) != nullptr || dynamic_cast<TParam*>(dest) != nullptr) {
      d->AssignTo(dest);
      return;
    }
  }
  TCoItemComponent::AssignTo(dest);
}

TCollection* TOrvListDesc::OwnerCollection(TComponent* owner) const {
  auto* registry = dynamic_cast<TOrvDescList*>(owner);
  // The answer is null unless the owner is a TOrvDescList.
  return registry != nullptr ? registry->Lists() : nullptr;
}

namespace orvdblists {

QString IncCopiedText(const QString& text) {
  // Decimals or an exponent pass the number test but are no whole number: left alone.
  if (!orvlib::IsNumberText(text)) return text;
  // Text that is not a number comes back unchanged. So do "1.5" and "1e3", and text whose
  // increment fails to convert.
  for (QChar c : text)
    if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('e') ||
        c == QLatin1Char('E'))
      return text;
  try {
    return orvlib::IncNumberText(text);
  } catch (const EConvertError&) {
    return text;
  }
}

}  // namespace orvdblists

ORV_DESCRIBE(TGridSetup) {}
ORV_DESCRIBE(TGridSetups) {}

ORV_DESCRIBE(TListDesc) {
  c.Prop(
      "CustomFields", [](const TListDesc* d) { return d->CustomFields; },
      [](TListDesc* d, const QString& v) { d->CustomFields = v; });
  c.Prop("HasSumTitle", &TListDesc::HasSumTitle);
  // IsTemplate is published read-only. ParentID is published with a default of 0.
  c.Prop("IsTemplate", [](const TListDesc* d) { return d->IsTemplate; });
  c.Prop(
       "ParentID", [](const TListDesc* d) { return d->ParentID; },
       [](TListDesc* d, int v) { d->ParentID = v; })
      .Default(0);
  c.Prop("Props", &TListDesc::Props);
  c.Prop("Views", &TListDesc::Views);
  c.Prop("RootPropDesc", &TListDesc::RootPropDesc);
  c.Implements<IListDescInfo>();
  c.Implements<IListDescObject>();
}

ORV_DESCRIBE(TDescList) {}

ORV_DESCRIBE(TOrvDataListDesc) {
  c.Prop("OnCalcFields", &TOrvDataListDesc::OnCalcFields);
  c.Prop("OnFieldChange", &TOrvDataListDesc::OnFieldChange);
  c.Prop("OnLoadMasterKeys", &TOrvDataListDesc::OnLoadMasterKeys);
}

ORV_DESCRIBE(TOrvDBListDesc) {}
ORV_DESCRIBE(TOrvListDesc) {}
