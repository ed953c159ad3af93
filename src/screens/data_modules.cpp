/*
 * Implements the data-module layer of the screens. TOrvDataModule attaches to its script root
 * after construction and detaches in its destructor, and it forwards StatusText to one shared
 * string. TActionDM binds its fields and finds its hosts through TXOrvRefs, offers its ActionList
 * after construction and after loading, withdraws it before destruction, and passes component
 * notifications on. TXOrvRefs walks the owner chain for the form, action bar, client form and
 * selection handler, stores each by handle, and frees what the bar made when it is destroyed.
 * orvdm also keeps one registered picker per kind.
 */
#include "data_modules.h"

#include "core/messages.h"
#include "fields.h"
#include "platform/classes/intf.h"
#include "script/application.h"

ORV_DESCRIBE(TOrvDataModule) {
  c.Prop("StatusText", &TOrvDataModule::StatusText, &TOrvDataModule::SetStatusText).Stored(false);
}

ORV_DESCRIBE(TActionDM) {
  // IrRunner is exposed through the interface table, so ObjectInterface with IID_IrRunner finds a
  // TActionDM among another module's components.
  c.Info().AddInterface(TInterfaceEntry{IID_IrRunner, [](TObject* o) -> IInterface* {
                                          return static_cast<IrRunner*>(static_cast<TActionDM*>(o));
                                        }});
  c.Field("ActionList", &TActionDM::ActionList);
}

TXOrvRefs::~TXOrvRefs() {
  // What the bar made is freed only if its handle still resolves; components the host already
  // freed are skipped.
  for (qint64 h : created_)
    if (auto* c = dynamic_cast<TComponent*>(TObject::FromHandle(h))) c->Free();
}

void TXOrvRefs::SetOwner(TComponent* owner) {
  owner_ = owner;
  // All handles are cleared first, so a new owner never keeps hosts found for a previous one.
  form_ = bar_ = client_ = selection_ = 0;
  // The walk starts at the owner's owner; for each kind, the nearest owner that matches wins.
  for (TComponent* o = owner != nullptr ? owner->Owner() : nullptr; o != nullptr; o = o->Owner()) {
    if (form_ == 0 && dynamic_cast<TCustomForm*>(o) != nullptr) form_ = o->ObjectHandle();
    if (bar_ == 0 && Supports<IXOrvActionBar>(o) != nullptr) bar_ = o->ObjectHandle();
    if (client_ == 0 && Supports<IXOrvClientForm>(o) != nullptr) client_ = o->ObjectHandle();
    if (selection_ == 0 && Supports<IXOrvSelection>(o) != nullptr) selection_ = o->ObjectHandle();
  }
  // A module a script root owns has no form among its owners: it serves the window the root
  // was opened for, whose action lists then dispatch its shortcuts. A root opened from a
  // frame (a tree item opened on a new tab) serves that frame's window.
  if (form_ == 0 && owner != nullptr)
    if (IrRoot* root = Supports<IrRoot>(owner->Owner())) {
      TObject* sender = root->MasterSender();
      TCustomForm* form = dynamic_cast<TCustomForm*>(sender);
      // When the root's sender is a control rather than a form, its parent form is used; a sender
      // that is neither leaves form_ at 0.
      if (auto* control = dynamic_cast<TControl*>(sender); form == nullptr && control != nullptr)
        form = control->ParentForm();
      if (form != nullptr) form_ = form->ObjectHandle();
    }
}

TCustomForm* TXOrvRefs::Form() const {
  return dynamic_cast<TCustomForm*>(TObject::FromHandle(form_));
}

// The form is looked up again through its handle on each call, so a freed form yields nullptr.
IXOrvActionLists* TXOrvRefs::ActionLists() const { return Supports<IXOrvActionLists>(Form()); }

IXOrvActionBar* TXOrvRefs::ActionBar() const {
  return Supports<IXOrvActionBar>(TObject::FromHandle(bar_));
}

IXOrvClientForm* TXOrvRefs::ClientForm() const {
  return Supports<IXOrvClientForm>(TObject::FromHandle(client_));
}

IXOrvSelection* TXOrvRefs::Selection() const {
  return Supports<IXOrvSelection>(TObject::FromHandle(selection_));
}

void TXOrvRefs::RegisterActionLists(TCustomActionList* list) {
  if (list == nullptr) return;
  // The list goes to the form's action lists even when no action bar is found.
  if (IXOrvActionLists* lists = ActionLists()) lists->AddActionList(list);
  IXOrvActionBar* bar = ActionBar();
  if (bar == nullptr) return;
  for (int i = 0; i < list->ActionCount(); ++i)
    if (auto* a = dynamic_cast<TCustomAction*>(list->Actions(i))) {
      std::vector<TComponent*> made;
      bar->AddAction(a, made);
      // Things the bar made go with this owner's references.
      for (TComponent* c : made) created_.push_back(c->ObjectHandle());
    }
}

void TXOrvRefs::UnregisterActionLists(TCustomActionList* list) {
  if (IXOrvActionLists* lists = ActionLists(); lists != nullptr && list != nullptr)
    lists->RemoveActionList(list);
}

void TXOrvRefs::Notification(TComponent* component, TOperation operation) {
  auto* list = dynamic_cast<TCustomActionList*>(component);
  IXOrvActionLists* lists = ActionLists();
  if (list == nullptr || lists == nullptr) return;
  // Action lists inserted into or removed from the owner reach the form's action lists here; the
  // bar is not told of them.
  if (operation == opInsert) lists->AddActionList(list);
  else if (operation == opRemove) lists->RemoveActionList(list);
}

TOrvDataModule::TOrvDataModule(TComponent* owner) : TDataModule(owner) {}

void TOrvDataModule::AfterConstruction() {
  TDataModule::AfterConstruction();
  orvlib99::AttachToRoot(this);
}

TOrvDataModule::~TOrvDataModule() { orvlib99::DetachFromRoot(this); }

QString TOrvDataModule::StatusText() const { return orvdm::StatusText(); }
void TOrvDataModule::SetStatusText(const QString& text) { orvdm::SetStatusText(text); }

namespace orvdm {
namespace {
QString& Shared() {
  static QString text = QStringLiteral(" ");
  return text;
}
}  // namespace
QString StatusText() { return Shared(); }
void SetStatusText(const QString& text) { Shared() = text; }

namespace {
struct TPicker {
  TClass FormClass = nullptr;
  orvlib::TFormVar* Var = nullptr;
};
TPicker& Picker(TPickerKind kind) {
  // One slot per TPickerKind value, so registering a kind again replaces its previous class and
  // variable.
  static TPicker pickers[3];
  return pickers[int(kind)];
}
}  // namespace

void RegisterPicker(TPickerKind kind, TClass formClass, orvlib::TFormVar* var) {
  Picker(kind) = TPicker{formClass, var};
}
TClass PickerClass(TPickerKind kind) { return Picker(kind).FormClass; }
orvlib::TFormVar* PickerVar(TPickerKind kind) { return Picker(kind).Var; }
}  // namespace orvdm

TActionDM::TActionDM(TComponent* owner) : TOrvDataModule(owner) {}

void TActionDM::AfterConstruction() {
  TOrvDataModule::AfterConstruction();
  screens::BindFields(this);
  // SetOwner must run before RegisterActionLists, which needs the form and bar handles it finds.
  refs_.SetOwner(this);
  refs_.RegisterActionLists(ActionList);
}

void TActionDM::Loaded() {
  // After streaming, the fields are bound again and the list is offered again, before the base
  // Loaded runs.
  screens::BindFields(this);
  refs_.RegisterActionLists(ActionList);
  TOrvDataModule::Loaded();
}

// Before the module's own components go (unannounced, so the list field would dangle after).
void TActionDM::BeforeDestruction() {
  refs_.UnregisterActionLists(ActionList);
  TOrvDataModule::BeforeDestruction();
}

TActionDM::~TActionDM() = default;

void TActionDM::Notification(TComponent* component, TOperation operation) {
  // The base class handles the notification first, then the references.
  TOrvDataModule::Notification(component, operation);
  refs_.Notification(component, operation);
}

Variant TActionDM::RunObjScript(TObject* sender, const QString& scriptChain,
                                const QString& listChain, TObject* value) {
  orvmsg::DebugTrace(QStringLiteral("TActionDM.RunObjScript:1"));
  Variant result;
  // Components are asked in index order; the first non-empty result stops the loop, so a later
  // runner never overrides an earlier answer, and with no answer the result stays empty.
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* runner = dynamic_cast<IrRunner*>(ObjectInterface(Components(i), IID_IrRunner)))
      result = runner->RunObjScript(sender, scriptChain, listChain, value);
    if (!result.IsEmpty()) break;
  }
  return result;
}
