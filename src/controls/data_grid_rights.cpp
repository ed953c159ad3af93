// The data grid's edit rights (its data source's rights, the dataset's state, the grid's own
// options) and its part in the access walk over a form's controls.
#include "controls/data_grid.h"

#include "core/messages.h"
#include "db/access_registry.h"
#include "db/metadata_registry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/zquery.h"
#include "platform/rtl/scopeexit.h"

namespace {

// A list with nothing to write its rows back only shows them: a row typed, added or deleted
// there could only be lost when saved.
bool KeepsNothing(TDataSet* ds) {
  auto* z = dynamic_cast<TZAbstractDataset*>(ds);
  return z != nullptr && !InEditOrInsert(z->State()) && !z->CanWriteBack();
}

}  // namespace

bool TOrvCustomDBGrid::CanEdit() {
  return GetDataSource() != nullptr && orvdbintf::CanEdit(GetDataSource());
}

bool TOrvCustomDBGrid::CanInsert() {
  TDataSet* ds = DataSet();
  return ds != nullptr && orvdbintf::CanInsert(GetDataSource()) && ds->CanModify() &&
         !GetReadOnly() && Options().Contains(dgEditing) && !KeepsNothing(ds);
}

bool TOrvCustomDBGrid::CanDelete() {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !orvdbintf::CanDelete(GetDataSource())) return false;
  if (GetReadOnly() || ds->IsEmpty() || !ds->CanModify() || KeepsNothing(ds)) return false;
  IAccessObjects* access = orvaccessutils::AccessObjects();
  return access == nullptr || access->IsAllowed(this, accessIdent_, OpDeleteAccess);
}

bool TOrvCustomDBGrid::ChangesRefused() {
  TDataSet* ds = DataSet();
  if (!DataActive() || ds == nullptr || !ds->Active() || !Options().Contains(dgEditing))
    return false;
  return GetReadOnly() || !CanEdit() || KeepsNothing(ds);
}

void TOrvCustomDBGrid::TellRefused(TRefusal what) {
  switch (what) {
    case TRefusal::Edit: orvmsg::ShowAttention(QStringLiteral("Редактирование запрещено!")); break;
    case TRefusal::Insert: orvmsg::ShowAttention(QStringLiteral("Вставка запрещена!")); break;
    case TRefusal::Delete: orvmsg::ShowAttention(QStringLiteral("Удаление запрещено!")); break;
  }
}

bool TOrvCustomDBGrid::RefusedEdit() {
  if (!ChangesRefused()) return false;
  TellRefused(TRefusal::Edit);
  return true;
}

bool TOrvCustomDBGrid::CanEditCell() {
  if (!TOrvCustomGrid::CanEditCell() || dataLink_->ReadOnly()) return false;
  IAccessObjects* access = orvaccessutils::AccessObjects();
  if (access != nullptr && !access->IsAllowed(this, accessIdent_, OpEditAccess)) return false;
  if (KeepsNothing(DataSet())) return false;
  // Showing the editor only asks; the record goes into editing when the user types.
  if (editorShowing_) {
    TDataSet* ds = DataSet();
    return ds != nullptr && (InEditOrInsert(ds->State()) || ds->CanModify());
  }
  if (auto* fields = Supports<IListFields>(DataSet())) fields->SetChangedField(SelectedField());
  if (!dataLink_->Edit()) return false;
  dataLink_->SetModified();
  return true;
}

void TOrvCustomDBGrid::SetAccessIdent(const QString& v) {
  // Once named, the grid keeps its name in the registry.
  if (!accessIdent_.isEmpty() || v.isEmpty()) return;
  accessIdent_ = v;
  if (!ComponentState().Contains(csLoading)) ApplyAccess();
}

void TOrvCustomDBGrid::ApplyAccess() {
  IAccessObjects* access = orvaccessutils::AccessObjects();
  if (access == nullptr) return;
  ChooseView();
  if (accessApplying_) return;
  accessApplying_ = true;
  ScopeExit done([this] { accessApplying_ = false; });
  if (GetDataSource() == nullptr || DataSet() == nullptr) return;
  if (accessIdent_.isEmpty()) accessIdent_ = orvaccessutils::GetControlCaption(this);
  TOrvAccessEntry* entry = access->FindEntry(this, accessIdent_, OpViewAccess);
  if (entry == nullptr) {
    SetVisible(true);
    return;
  }
  for (int i = 0; i < Columns()->Count(); ++i) {
    TOrvDBVector* column = Columns()->GetVector(i);
    const QString name = column->GetDefaultCaption() + QLatin1Char('@') + column->FieldName();
    if (TOrvAccessEntry* e = access->FindChildEntry(entry, name, OpEditAccess))
      column->SetReadOnly(!e->Allowed);
    TOrvAccessEntry* e = access->FindChildEntry(entry, name, OpViewAccess);
    TField* field = column->Field();
    if (e == nullptr || field == nullptr) continue;
    // The mark lets the list show the field again when its views are reset.
    if (!e->Allowed)
      if (TPropDesc* desc = orvdblists::FieldPropDesc(field)) desc->SetControlFlag(true);
    const int before = Columns()->Count();
    field->SetVisible(e->Allowed);
    if (Columns()->Count() != before) --i;
  }
  Columns()->Clear();
  RelayoutColumns();
  SetVisible(entry->Allowed);
}

void TOrvCustomDBGrid::UpdateEditor() {
  const bool was = editorShowing_;
  editorShowing_ = true;
  ScopeExit restore([this, was] { editorShowing_ = was; });
  TOrvCustomGrid::UpdateEditor();
}
