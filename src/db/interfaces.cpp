/*
 * Implements the two move-only scope guards and the helpers that reach rights, fields and
 * parameters through interfaces, falling back to the dataset model. TTrnAutoSave stores how many
 * exceptions were in flight when it was made, and at release compares that with the current count
 * to choose Rollback or Commit. TAutoEnableControls re-enables controls through SafeEntry. A move
 * hands the pointer to the target and nulls the source, so exactly one object releases. Rights
 * come from the data source's IEditRights first, then its dataset's; a dataset without that
 * interface permits everything.
 */
#include "db/interfaces.h"

#include "core/model_containers.h"
#include "core/toolbox.h"
#include "db/description_model.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/rtl/safeentry.h"
#include "platform/rtl/stringlist.h"

#include <exception>

// ---- Guards ------------------------------------------------------------------------------

TTrnAutoSave::TTrnAutoSave(ITransactionControl* control)
    : control_(control), uncaught_(std::uncaught_exceptions()) {}

// The exception count travels with the control, so the target still compares against the level of
// the scope that started the transaction.
TTrnAutoSave::TTrnAutoSave(TTrnAutoSave&& other) noexcept
    : control_(other.control_), uncaught_(other.uncaught_) {
  other.control_ = nullptr;
}

TTrnAutoSave& TTrnAutoSave::operator=(TTrnAutoSave&& other) noexcept(false) {
  if (this != &other) {
    // Assigning over a live guard ends its transaction first, and a failing Commit raises from
    // here.
    Release();
    control_ = other.control_;
    uncaught_ = other.uncaught_;
    other.control_ = nullptr;
  }
  return *this;
}

// Declared throwing so that a failed Commit reaches the caller when no other exception is
// unwinding.
TTrnAutoSave::~TTrnAutoSave() noexcept(false) { Release(); }

void TTrnAutoSave::Release() {
  ITransactionControl* control = control_;
  if (control == nullptr) return;
  // Cleared before Commit or Rollback, so a second Release, for example from the destructor after
  // a throwing assignment, does nothing.
  control_ = nullptr;
  // A guard made inside a handler while one exception unwinds stores 1. When it is released with 1
  // in flight it commits; with 2 in flight it rolls back. A plain test for any uncaught exception
  // would roll back in the first case too.
  if (std::uncaught_exceptions() > uncaught_) {
    try {
      control->Rollback();
    } catch (...) {
      // The exception already unwinding is the one the caller must see.
    }
    return;
  }
  control->Commit();
}

TAutoEnableControls::TAutoEnableControls(TAutoEnableControls&& other) noexcept
    : dataSet_(other.dataSet_) {
  other.dataSet_ = nullptr;
}

TAutoEnableControls& TAutoEnableControls::operator=(TAutoEnableControls&& other) noexcept {
  if (this != &other) {
    Release();
    dataSet_ = other.dataSet_;
    other.dataSet_ = nullptr;
  }
  return *this;
}

TAutoEnableControls::~TAutoEnableControls() { Release(); }

void TAutoEnableControls::Release() noexcept {
  TDataSet* ds = dataSet_;
  // Cleared before the call, so the dataset is enabled at most once per guard.
  dataSet_ = nullptr;
  if (ds == nullptr) return;
  // Controls that fail to redraw (a handler of theirs failing) must not hide the caller's
  // result or error: the failure is shown apart.
  SafeEntry(ds, [ds] { ds->EnableControls(); });
}

namespace orvdbintf {

namespace {

enum class TRight { Delete, Edit, Insert };

bool Ask(IEditRights* rights, TRight right) {
  switch (right) {
    case TRight::Delete: return rights->CanDelete();
    case TRight::Edit: return rights->CanEdit();
    case TRight::Insert: return rights->CanInsert();
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

bool DataSetRight(TDataSet* ds, TRight right) {
  if (ds == nullptr) return false;
  IEditRights* rights = Supports<IEditRights>(ds);
  // A null dataset denies the right; a dataset without IEditRights grants it.
  return rights == nullptr || Ask(rights, right);
}

bool SourceRight(TDataSource* source, TRight right) {
  if (source == nullptr) return false;
  // The source's own answer is final; its dataset is not asked.
  if (IEditRights* rights = Supports<IEditRights>(source)) return Ask(rights, right);
  return DataSetRight(source->DataSet(), right);
}

}  // namespace

bool CanDelete(TDataSource* source) { return SourceRight(source, TRight::Delete); }

bool CanEdit(TDataSource* source) {
  if (!SourceRight(source, TRight::Edit)) return false;
  TDataSet* ds = source->DataSet();
  // The source is non-null here, since SourceRight returned true. An empty dataset has no record
  // to edit, so editing means creating one and the insert right decides.
  if (ds != nullptr && ds->IsEmpty()) return CanInsert(source);
  return true;
}

bool CanInsert(TDataSource* source) { return SourceRight(source, TRight::Insert); }

bool DataSetCanDelete(TDataSet* dataSet) { return DataSetRight(dataSet, TRight::Delete); }
bool DataSetCanEdit(TDataSet* dataSet) { return DataSetRight(dataSet, TRight::Edit); }
bool DataSetCanInsert(TDataSet* dataSet) { return DataSetRight(dataSet, TRight::Insert); }

TFieldType FieldTypeOfVariant(const Variant& value, TFieldType given) {
  if (given != ftUnknown) return given;
  switch (value.VType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord: return ftInteger;
    case varSingle:
    case varDouble:
    case varCurrency: return ftFloat;
    case varDate: return ftDateTime;
    case varOleStr:
    case varString: return ftString;
    case varBoolean: return ftBoolean;
    case varInt64: return ftLargeint;
    // Null, empty and every other Variant type give ftUnknown, so ParamEquals then matches only a
    // parameter of type ftUnknown.
    default: return ftUnknown;
  }
}

bool ParamEquals(IDataParam* param, const Variant& value, TFieldType given) {
  if (param == nullptr) return false;
  // The type is checked before the value, so an equal value stored under another type is not
  // equal.
  return param->GetDataType() == FieldTypeOfVariant(value, given) &&
         orvsys::VarEquals(param->GetValue(), value);
}

void DataSetEvent(TDataSet* dataSet, TDataEvent event, qintptr info) {
  if (dataSet != nullptr) dataSet->DataEvent(event, info);
}

TDataSource* GetMasterDataSource(TDataSet* dataSet) {
  return dataSet != nullptr ? dataSet->GetDataSource() : nullptr;
}

TField* FindField(TDataSet* dataSet, const QString& name) {
  if (dataSet == nullptr) return nullptr;
  if (IListFields* fields = Supports<IListFields>(dataSet)) return fields->FindField(name);
  return dataSet->FindField(name);
}

TField* FieldByName(TDataSet* dataSet, const QString& name) {
  CheckNil(dataSet);
  if (IListFields* fields = Supports<IListFields>(dataSet)) return fields->FieldByName(name);
  return dataSet->FieldByName(name);
}

TField* FindFieldByParam(TDataSet* dataSet, const QString& key, const QString& value) {
  if (dataSet == nullptr) return nullptr;
  // Each field goes from its control reference to a TObjectControl to a TParametrizedObjectDesc. A
  // missing link, or a description without parameter values, skips the field; the first match in
  // field order wins.
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* field = dataSet->Fields().Fields(i);
    auto* ref = Supports<IFieldControlRef>(field);
    auto* control = ref != nullptr ? dynamic_cast<TObjectControl*>(ref->GetControl()) : nullptr;
    auto* desc =
        control != nullptr ? dynamic_cast<TParametrizedObjectDesc*>(control->Desc()) : nullptr;
    if (desc == nullptr || !desc->HasParamValues()) continue;
    if (desc->ParamValues()->Values(key).compare(value, Qt::CaseInsensitive) == 0) return field;
  }
  return nullptr;
}

IDataParamRef FindParam(TDataSet* dataSet, const QString& name) {
  auto* list = Supports<IListDataSet>(dataSet);
  IDBControl* control = list != nullptr ? list->GetListControl() : nullptr;
  return control != nullptr ? control->FindParamIntf(name) : nullptr;
}

bool AssignParamToField(TField* field, TDataSet* dataSet, const QString& name) {
  if (field == nullptr) return false;
  IDataParamRef param = FindParam(dataSet, name);
  if (!param) return false;
  field->SetValue(param->GetValue());
  return true;
}

TTrnAutoSave AutoSaveTransaction(TObject* object) {
  auto* control = Supports<ITransactionControl>(object);
  // StartTransaction runs only when a guard will exist to end it.
  if (control == nullptr) return {};
  control->StartTransaction();
  return TTrnAutoSave(control);
}

TAutoEnableControls AutoEnableControls(TDataSet* dataSet, bool flag) {
  if (!flag || dataSet == nullptr || dataSet->ControlsDisabled()) return {};
  // Disabled only after the checks, so the guard never enables what this call did not disable.
  dataSet->DisableControls();
  return TAutoEnableControls(dataSet);
}

}  // namespace orvdbintf
