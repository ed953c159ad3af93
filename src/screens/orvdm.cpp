/*
 * TXOrvRefs finds the nearest owners that act as action bar and as selection handler, and keeps
 * them as handles. It offers each custom action of a list to that bar and frees what the bar made
 * when it is destroyed. TOrvDataModule attaches to and detaches from the script root, and it reads
 * and writes one status text shared by the whole process. TActionDM binds its fields, points its
 * references at itself and registers its ActionList. Its RunObjScript asks the module's components
 * that answer IID_IrRunner.
 */
#include "orvdm.h"

#include "core/orvmsg.h"
#include "fields.h"
#include "platform/classes/intf.h"
#include "script/orvlib99.h"

ORV_DESCRIBE(TOrvDataModule) {
  c.Prop("StatusText", &TOrvDataModule::StatusText, &TOrvDataModule::SetStatusText).Stored(false);
}

ORV_DESCRIBE(TActionDM) {
  // The IID_IrRunner entry answers the module's own IrRunner base.
  c.Info().AddInterface(TInterfaceEntry{IID_IrRunner, [](TObject* o) -> IInterface* {
                                          return static_cast<IrRunner*>(static_cast<TActionDM*>(o));
                                        }});
  c.Field("ActionList", &TActionDM::ActionList);
}

// Handles that no longer resolve to a component are skipped.
TXOrvRefs::~TXOrvRefs() {
  for (qint64 h : created_)
    if (auto* c = dynamic_cast<TComponent*>(TObject::FromHandle(h))) c->Free();
}

// The walk starts at the owner's owner, so the owner itself is never chosen. The first match up
// the chain wins for each interface.
void TXOrvRefs::SetOwner(TComponent* owner) {
  owner_ = owner;
  bar_ = selection_ = 0;
  for (TComponent* o = owner != nullptr ? owner->Owner() : nullptr; o != nullptr; o = o->Owner()) {
    if (bar_ == 0 && Supports<IXOrvActionBar>(o) != nullptr) bar_ = o->ObjectHandle();
    if (selection_ == 0 && Supports<IXOrvSelection>(o) != nullptr) selection_ = o->ObjectHandle();
  }
}

IXOrvActionBar* TXOrvRefs::ActionBar() const {
  return Supports<IXOrvActionBar>(TObject::FromHandle(bar_));
}

IXOrvSelection* TXOrvRefs::Selection() const {
  return Supports<IXOrvSelection>(TObject::FromHandle(selection_));
}

// Without a bar or a list nothing is registered. Only TCustomAction entries are offered to the
// bar.
void TXOrvRefs::RegisterActionLists(TCustomActionList* list) {
  IXOrvActionBar* bar = ActionBar();
  if (bar == nullptr || list == nullptr) return;
  for (int i = 0; i < list->ActionCount(); ++i)
    if (auto* a = dynamic_cast<TCustomAction*>(list->Actions(i))) {
      std::vector<TComponent*> made;
      bar->AddAction(a, made);
      // Things the bar made go with this owner's references.
      for (TComponent* c : made) created_.push_back(c->ObjectHandle());
    }
}

void TXOrvRefs::UnregisterActionLists(TCustomActionList*) {}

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
  // Starts as a single space and is shared by every data module.
  static QString text = QStringLiteral(" ");
  return text;
}
}  // namespace
QString StatusText() { return Shared(); }
void SetStatusText(const QString& text) { Shared() = text; }
}  // namespace orvdm

TActionDM::TActionDM(TComponent* owner) : TOrvDataModule(owner) {}

void TActionDM::AfterConstruction() {
  TOrvDataModule::AfterConstruction();
  screens::BindFields(this);
  // SetOwner has to come before registering, because the bar is found through the owner chain.
  refs_.SetOwner(this);
  refs_.RegisterActionLists(ActionList);
}

void TActionDM::Loaded() {
  // Loaded registers the ActionList again with the bar found in AfterConstruction, without
  // searching the owner chain anew.
  screens::BindFields(this);
  refs_.RegisterActionLists(ActionList);
  TOrvDataModule::Loaded();
}

TActionDM::~TActionDM() { refs_.UnregisterActionLists(ActionList); }

// Components are asked in order, and the first non-empty result ends the search. The result is
// empty when no component answers.
Variant TActionDM::RunObjScript(TObject* sender, const QString& scriptChain,
                                const QString& listChain, TObject* value) {
  orvmsg::DebugTrace(QStringLiteral("TActionDM.RunObjScript:1"));
  Variant result;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* runner = dynamic_cast<IrRunner*>(ObjectInterface(Components(i), IID_IrRunner)))
      result = runner->RunObjScript(sender, scriptChain, listChain, value);
    if (!result.IsEmpty()) break;
  }
  return result;
}
