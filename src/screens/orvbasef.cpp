/*
 * Registers the base form's described methods and the handler for its deferred show. The form owns
 * a reference object and a panel list. AfterConstruction lets the references find the form's four
 * named actions, and the form then answers the IXOrvSelection query with them. The form forwards
 * idle updates and component removals to the references. FormShow sends AM_DEFERREDSHOW to the
 * form itself, and the registered handler runs the references' UpdateActions.
 */
#include "orvbasef.h"

#include "platform/rtl/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/ui/grids.h"
#include "platform/ui/messages.h"

ORV_DESCRIBE(TXOrvFormRefs) { c.Implements<IXOrvSelection>(); }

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

// The first three names must be actions, or an exception names the form and the component. The
// fourth may be absent and is stored as nullptr. FreeNotification lets Notification clear a slot
// when its action is destroyed.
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

// On removal, every slot holding the component is cleared, and so is the grid handle if it
// matches.
void TXOrvFormRefs::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  for (TBasicAction*& a : actions_)
    if (a == component) a = nullptr;
  if (component != nullptr && component->ObjectHandle() == grid_) grid_ = 0;
}

TComponent* TXOrvFormRefs::Grid() const {
  return dynamic_cast<TComponent*>(TObject::FromHandle(grid_));
}

// The grid handle is reset first, so a sender that is not a grid leaves Grid answering nullptr.
// The select action is disabled on every call.
void TXOrvFormRefs::SelectionChanged(TObject* sender) {
  grid_ = 0;
  auto* grid = dynamic_cast<TCustomGrid*>(sender);
  if (grid != nullptr) {
    grid_ = grid->ObjectHandle();
    grid->FreeNotification(this);
  }
  // No picker is bound to the grid's field: nothing to select.
  if (auto* select = dynamic_cast<TCustomAction*>(actions_[2])) select->SetEnabled(false);
}

// An action that is missing or was removed is skipped.
void TXOrvFormRefs::Execute(int index) {
  if (TBasicAction* a = actions_[index]) a->Execute();
}

// The references get no owner, so the form's unique_ptr alone frees them.
TBaseForm::TBaseForm(TComponent* owner)
    : TRootForm(owner), refs_(new TXOrvFormRefs(nullptr)), panels_(new TOrvPanelList) {}

TBaseForm::~TBaseForm() {
  // The references go before the panel list, the reverse of the default member order, which would
  // free panels_ first.
  refs_.reset();
  panels_.reset();
}

IInterface* TBaseForm::QueryInterface(const TGUID& iid) {
  if (iid == IXOrvSelection::IID && refs_) return static_cast<IXOrvSelection*>(refs_.get());
  return TRootForm::QueryInterface(iid);
}

// SetForm runs only after the base construction, and it throws if a required action is missing.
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
  // Only removals reach the references.
  if (refs_ && operation == opRemove) refs_->Notification(component, operation);
}

void TBaseForm::FormShow(TObject*) { SendMessageTo(this, AM_DEFERREDSHOW); }
