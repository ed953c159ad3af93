/*
 * Ties the base form to its form-reference object, which is created without a form and only given
 * this form once construction ends. Action updates, component notifications and the copy-record,
 * search and ellipsis commands are forwarded to it only while it exists. Showing the form sends
 * AM_DEFERREDSHOW to itself, and the registered handler refreshes the references' actions.
 */
#include "base_form.h"

#include "platform/rtl/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/ui/grids.h"
#include "platform/ui/messages.h"

ORV_DESCRIBE(TBaseForm) {
  c.Method("FormShow", &TBaseForm::FormShow);
  c.Method("WizBackMIClick", &TBaseForm::WizBackMIClick);
  c.Method("WizNextMIClick", &TBaseForm::WizNextMIClick);
  c.Method("WizCancelMIClick", &TBaseForm::WizCancelMIClick);
  c.Method("WizSelectedFieldMIClick", &TBaseForm::WizSelectedFieldMIClick);
  c.Method("WizCopyRecMIClick", &TBaseForm::WizCopyRecMIClick);
  c.Method("DBGridCopyRecClick", &TBaseForm::DBGridCopyRecClick);
  c.Method("WizSearchMIClick", &TBaseForm::WizSearchMIClick);
  c.Method("DBGridSearchClick", &TBaseForm::DBGridSearchClick);
  c.Method("DBGridEllipsisClick", &TBaseForm::DBGridEllipsisClick);
  c.Method("BuildExcelActionExecute", &TBaseForm::BuildExcelActionExecute);
}

void TBaseForm::RegisterMessages() {
  RegisterMessageHandler(TBaseForm::StaticClass(), AM_DEFERREDSHOW, [](TObject* self, TMessage&) {
    if (auto* refs = static_cast<TBaseForm*>(self)->FormRefs()) refs->UpdateActions();
  });
}

TBaseForm::TBaseForm(TComponent* owner)
    : TRootForm(owner), refs_(new TXOrvFormRefs(nullptr)), panels_(new TOrvPanelList) {}

// Resetting refs_ first frees it before the panel list, the opposite of the order members are
// destroyed in by default; from then on the guarded forwarders do nothing.
TBaseForm::~TBaseForm() {
  refs_.reset();
  panels_.reset();
}

IInterface* TBaseForm::QueryInterface(const TGUID& iid) {
  // Frames asking the form for IXOrvSelection get the references object; once refs_ is gone the
  // base class answers.
  if (iid == IXOrvSelection::IID && refs_) return static_cast<IXOrvSelection*>(refs_.get());
  return TRootForm::QueryInterface(iid);
}

void TBaseForm::AfterConstruction() {
  TRootForm::AfterConstruction();
  // Only here, after the base construction, do the references learn their form.
  refs_->SetForm(this);
}

void TBaseForm::UpdateActions() {
  TRootForm::UpdateActions();
  if (refs_) refs_->UpdateActions();
}

void TBaseForm::Notification(TComponent* component, TOperation operation) {
  TRootForm::Notification(component, operation);
  if (refs_) refs_->Notification(component, operation);
}

void TBaseForm::FormShow(TObject*) { SendMessageTo(this, AM_DEFERREDSHOW); }

void TBaseForm::WizCopyRecMIClick(TObject*) {
  if (refs_) refs_->CopyRecClick();
}
void TBaseForm::WizSearchMIClick(TObject*) {
  if (refs_) refs_->SearchClick();
}
void TBaseForm::DBGridEllipsisClick(TObject*) {
  if (refs_) refs_->ExecuteSelect();
}
