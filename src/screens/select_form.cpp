/*
 * Lets the user pick one record of a list and hands back its key. TSelectForm builds its own list
 * dataset at construction and opens it on show, positioned at the master field's current value. On
 * OK or a double click it either leaves the key value in PendingArgs or, when a TSelectFormStartDM
 * owns it, just records a positive result. keyNames_ is set by FormShow and read by
 * DBGridDblClick, and keepOpen_ carries a failed post from OkBtnClick to FormClose.
 * TSelectFormStartDM defers showing the form to a one-shot timer, hides the main window during the
 * modal run and frees the form afterwards.
 */
#include "select_form.h"

#include "controls/data_grid.h"
#include "core/root_environment.h"
#include "core/messages.h"
#include "core/toolbox.h"
#include "db/data_source.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/list_links.h"
#include "platform/classes/classregistry.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/timers.h"
#include "script/application.h"
#include "script/function_components.h"

ORV_DESCRIBE(TSelectForm) {
  c.Prop("ObjTable", &TSelectForm::ObjTable).Stored(false);
  c.Field("ObjDS", &TSelectForm::ObjDS);
  c.Field("DBGrid", &TSelectForm::DBGrid);
  c.Method("FormShow", &TSelectForm::FormShow);
  c.Method("OkBtnClick", &TSelectForm::OkBtnClick);
  c.Method("DBGridDblClick", &TSelectForm::DBGridDblClick);
  c.Method("FormClose", &TSelectForm::FormClose);
}

ORV_DESCRIBE(TSelectFormStartDM) {
  c.Field("Timer", &TSelectFormStartDM::Timer);
  c.Method("DataModuleCreate", &TSelectFormStartDM::DataModuleCreate);
  c.Method("TimerTimer", &TSelectFormStartDM::TimerTimer);
}

namespace {

// The root's master field, only when it is a property control; null otherwise.
TPropControl* MasterControl(TComponent* form) {
  TOrvRoot* root = orvlib99::GetOrvRoot(form);
  return root != nullptr ? dynamic_cast<TPropControl*>(root->MasterField()) : nullptr;
}

// The link of the owning property description behind the control; null at any missing step.
TLinkDesc* LinkOf(TPropControl* control) {
  TPropDesc* desc = control != nullptr ? control->PropDesc() : nullptr;
  TOrvPropDesc* owner = desc != nullptr ? desc->OwnerComponent() : nullptr;
  return owner != nullptr ? owner->Link() : nullptr;
}

}  // namespace

void TSelectForm::AfterConstruction() {
  TResultForm::AfterConstruction();
  // Nothing is built in the designer or when the form has no data source to carry the list.
  if (ObjDS == nullptr || ComponentState().Contains(csDesigning)) return;
  TDataSet* table = orvdbutils::CreateSPList(this);
  if (table == nullptr) return;
  table->SetTag(-1);
  table->SetName(QStringLiteral("ObjTable"));
  ObjDS->SetDataSet(table);
  // The list shown is the one the script root names as its master list.
  if (TOrvRoot* root = orvlib99::GetOrvRoot(this)) orvdbutils::SetListID(table, root->MasterListID());
  // The grid's double click picks the current record.
  if (DBGrid != nullptr) DBGrid->OnDblClick.Bind<&TSelectForm::DBGridDblClick>(this);
}

TDataSet* TSelectForm::ObjTable() const { return ObjDS != nullptr ? ObjDS->DataSet() : nullptr; }

void TSelectForm::FormShow(TObject* sender) {
  TUtilForm::FormShow(sender);
  // The list has the keys: its first letters typed find a value (a blank among them would
  // press the button that had the focus otherwise), the arrows move in it.
  if (DBGrid != nullptr) SetActiveControl(DBGrid);
  // Cleared first, so a show without a link leaves DBGridDblClick nothing to return.
  keyNames_.clear();
  TPropControl* master = MasterControl(this);
  TDataSet* table = ObjTable();
  auto* list = table != nullptr ? orvdblists::ObjListDesc(table) : nullptr;
  // Without a field being edited the list still opens, on no record in particular, when the
  // grid shows it (a start module hands the grid a source of its own).
  if (list == nullptr) return;
  // Without a master control, the list is only opened when the grid shows this form's own source.
  if (master == nullptr && (DBGrid == nullptr || DBGrid->GetDataSource() != ObjDS)) return;
  table->DisableControls();
  // Controls are enabled again on every return below, including on exceptions.
  auto enable = ScopeExit([table] { table->EnableControls(); });
  const QString params = list->Params.trimmed();
  // The list description's trimmed parameters are set only when the dataset's current ones differ.
  if (orvdbutils::GetSPParams(table) != params) orvdbutils::SetSPParams(table, params);
  Variant values;
  if (TLinkDesc* link = master != nullptr ? LinkOf(master) : nullptr) {
    keyNames_ = link->LookupKeyFields();
    // The record's fields that hold the reference, one for each key name (the last ones when
    // the link's key text names more).
    QStringList keys = link->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Key fields "A;B;C" with lookup names "X;Y" keep "B;C", whose values are read from the
    // master's dataset in that order.
    const qsizetype names = keyNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts).size();
    if (keys.size() > names) keys = keys.mid(keys.size() - names);
    if (TDataSet* ds = master->GetDataSet(); ds != nullptr && !keys.isEmpty())
      values = ds->FieldValues(keys.join(QLatin1Char(';')));
  }
  orvsys::SetStrPropByName(QStringLiteral("UniqueKeyFields"), table, QString());
  SetResultCaption(list->DisplayName());
  table->Open();
  // Positioned on the current value; the whole list stays to choose from.
  if (!keyNames_.isEmpty() && !values.IsEmpty() && !values.IsNull()) {
    // A failed locate is ignored, so the list still opens, just not positioned.
    try {
      table->Locate(keyNames_, values, loCaseInsensitive | loPartialKey);
    } catch (const Exception&) {
    }
  }
}

void TSelectForm::OkBtnClick(TObject* sender) {
  TUtilForm::OkBtnClick(sender);
  if (TDataSet* table = ObjTable();
      table != nullptr && InEditOrInsert(table->State())) {
    try {
      // A pending edit of the list is posted before the pick. If the post fails, the message is
      // shown and keepOpen_ makes the next FormClose refuse the close, so the record can be
      // corrected.
      table->Post();
    } catch (const Exception& e) {
      orvmsg::ShowAttention(QStringLiteral("Ошибка обновления данных !\n") + e.Message());
      keepOpen_ = true;
      return;
    }
  }
  DBGridDblClick(sender);
}

void TSelectForm::DBGridDblClick(TObject* sender) {
  // When a start module owns the form, a pick only records success; nothing goes to PendingArgs.
  if (auto* start = dynamic_cast<TSelectFormStartDM*>(Owner())) {
    start->SetResult(true);
    SetModalResult(mrOk);
    return;
  }
  TDataSet* table = ObjTable();
  if (MasterControl(this) == nullptr || table == nullptr || !table->Active() || keyNames_.isEmpty())
    return;
  // The value comes from the last key name: "X;Y" reads field Y.
  const QString name = keyNames_.section(QLatin1Char(';'), -1).trimmed();
  TField* field = table->FindField(name);
  if (field == nullptr || table->IsEmpty()) return;
  // Any earlier pending argument set is freed and replaced. The new one holds this form and the
  // sender, then the chosen field's value.
  TYA*& pending = orvlib99::PendingArgs();
  delete pending;
  pending = new TYA(nullptr, TVarRecs{TVarRec(static_cast<const TObject*>(this)),
                                      TVarRec(static_cast<const TObject*>(sender))});
  pending->Push(new tyrVariant(field->AsVariant()));
  SetModalResult(mrOk);
}

void TSelectForm::FormClose(TObject*, TCloseAction& action) {
  if (auto* start = dynamic_cast<TSelectFormStartDM*>(Owner())) start->FormClosed();
  // Refuses one close only; the flag resets, so the next attempt succeeds.
  if (keepOpen_) {
    action = caNone;
    keepOpen_ = false;
  }
}

void TSelectForm::WizNextMIClick(TObject* sender) {
  TResultForm::WizNextMIClick(sender);
  if (OkBtn != nullptr) OkBtn->Click();
}

void TSelectForm::WizCancelMIClick(TObject* sender) {
  TResultForm::WizCancelMIClick(sender);
  if (CancelBtn != nullptr) CancelBtn->Click();
}

// The timer starts disabled with a 1 ms interval. Start enables it and TimerTimer disables it on
// its first tick, so each Start shows one form.
TSelectFormStartDM::TSelectFormStartDM(TComponent* owner) : TDataModule(owner) {
  Timer = new TTimer(this);
  Timer->SetName(QStringLiteral("Timer"));
  Timer->SetEnabled(false);
  Timer->SetInterval(1);
  Timer->OnTimer.Bind<&TSelectFormStartDM::TimerTimer>(this);
  DataModuleCreate(this);
}

void TSelectFormStartDM::DataModuleCreate(TObject*) {
  form_ = 0;
  result_ = false;
}

TSelectForm* TSelectFormStartDM::Form() const {
  // The form is found from the stored handle, which is 0 while no form is being shown.
  return dynamic_cast<TSelectForm*>(TObject::FromHandle(form_));
}

void TSelectFormStartDM::Start(TDataSource* source, const QString& caption, bool keepMainWindow) {
  source_ = source;
  caption_ = caption;
  keepMainWindow_ = keepMainWindow;
  // Start returns at once; the form is shown later, from the timer.
  Timer->SetEnabled(true);
}

void TSelectFormStartDM::TimerTimer(TObject*) {
  Timer->SetEnabled(false);
  // Owned by this module, so the form's Owner() checks see the start module.
  auto* form = static_cast<TSelectForm*>(CreateComponentOfClass(TSelectForm::StaticClass(), this));
  form_ = form->ObjectHandle();
  form->SetCaption(caption_);
  if (form->DBGrid != nullptr && source_ != nullptr) form->DBGrid->SetDataSource(source_);
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  // Unless asked to keep it, the main window is hidden for the modal run and shown again
  // afterwards.
  if (!keepMainWindow_ && main != nullptr) {
    main->Hide();
    main->SetWindowState(wsMinimized);
    main->SetWindowState(wsNormal);
  }
  // Reset before the modal run; only a pick through DBGridDblClick sets it.
  result_ = false;
  {
    auto done = ScopeExit([&] {
      // The form is freed only if it still exists, also when ShowModal throws; form_ is cleared
      // either way.
      if (TObject::FromHandle(form->ObjectHandle()) != nullptr) form->Free();
      form_ = 0;
    });
    form->ShowModal();
  }
  if (!keepMainWindow_ && main != nullptr) {
    const bool skip = orvcls::SkipMainFormShow;
    // SkipMainFormShow is raised just for the Show call and put back to its earlier value
    // afterwards, also on exceptions.
    orvcls::SkipMainFormShow = true;
    auto restore = ScopeExit([skip] { orvcls::SkipMainFormShow = skip; });
    main->Show();
  }
}

namespace orvselectf {

void RegisterSelectForms() {
  const std::initializer_list<TClass> classes = {TSelectForm::StaticClass(),
                                                 TSelectFormStartDM::StaticClass()};
  // Both classes are registered with the platform's class registry and with the script one.
  RegisterClasses(classes);
  orvcls::RegisterClasses(classes);
}

}  // namespace orvselectf
