#include "orvbasef.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/messages.h"

ORV_DESCRIBE(TXOrvFormRefs) {}

ORV_DESCRIBE(TBaseForm) {
  c.Method("FormShow", &TBaseForm::FormShow);
  c.Method("WizBackMIClick", &TBaseForm::WizBackMIClick);
  c.Method("WizNextMIClick", &TBaseForm::WizNextMIClick);
  c.Method("WizCancelMIClick", &TBaseForm::WizCancelMIClick);
  c.Method("WizSelectedFieldMIClick", &TBaseForm::WizSelectedFieldMIClick);
  c.Method("BuildExcelActionExecute", &TBaseForm::BuildExcelActionExecute);
}

void TBaseForm::RegisterMessages() {
  RegisterMessageHandler(TBaseForm::StaticClass(), AM_DEFERREDSHOW, [](TObject* self, TMessage&) {
    if (auto* refs = static_cast<TBaseForm*>(self)->FormRefs()) refs->UpdateActions();
  });
}

void TXOrvFormRefs::SetForm(TComponent* form) {
  static const char* const names[] = {"SearchAction", "CopyRecAction", "SelectAction",
                                      "CopyContAction"};
  for (int i = 0; i < 4; ++i) {
    TComponent* c = form->FindComponent(QString::fromLatin1(names[i]));
    auto* action = dynamic_cast<TBasicAction*>(c);
    if (action == nullptr && i < 3)
      throw Exception(QStringLiteral("%1.%2 is not an action").arg(form->Name(), names[i]));
    actions_[i] = action;
    if (action != nullptr) action->FreeNotification(this);
  }
}

TBasicAction* TXOrvFormRefs::Action(int index) const {
  return index >= 0 && index < 4 ? actions_[index] : nullptr;
}

void TXOrvFormRefs::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  for (TBasicAction*& a : actions_)
    if (a == component) a = nullptr;
}

TBaseForm::TBaseForm(TComponent* owner)
    : TRootForm(owner), refs_(new TXOrvFormRefs(nullptr)), panels_(new TOrvPanelList) {}

TBaseForm::~TBaseForm() {
  refs_.reset();
  panels_.reset();
}

void TBaseForm::AfterConstruction() {
  TRootForm::AfterConstruction();
  refs_->SetForm(this);
}

void TBaseForm::UpdateActions() {
  TRootForm::UpdateActions();
  if (refs_) refs_->UpdateActions();
}

void TBaseForm::Notification(TComponent* component, TOperation operation) {
  TRootForm::Notification(component, operation);
  if (refs_ && operation == opRemove) refs_->Notification(component, operation);
}

void TBaseForm::FormShow(TObject*) { SendMessageTo(this, AM_DEFERREDSHOW); }
