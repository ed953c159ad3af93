/*
 * Keeps named Variant variables in scopes keyed by an owner object's handle written as decimal
 * text, with "0" for no owner. The single TGlobalVariables holds scopes_, a string list that maps
 * keys to TVariantCollection objects. Every lookup first purges scopes whose owner handle is dead,
 * and also purges variables that held an object that has since died. TGV stores its parent
 * component as a variable named after itself, or after the parent when it has no name, and moves
 * that variable when it is renamed or its scope changes.
 */
#include "script/lib/global_variables.h"

#include "core/root_environment.h"
#include "platform/classes/typinfo.h"

namespace {
// Handle 0 counts as live. Plain values, which carry object_ 0, and the no-owner scope "0" are
// therefore never purged.
bool Live(qint64 handle) { return handle == 0 || TObject::IsLiveHandle(handle); }
// Created lazily by Instance and deleted by orvglobals::Finalize.
TGlobalVariables* instance = nullptr;
}  // namespace

// ---- variables and scopes ----------------------------------------------------------------

ORV_DESCRIBE(TVariantCollectionItem) {
  c.Prop("Value", &TVariantCollectionItem::Value, &TVariantCollectionItem::SetValue);
}
ORV_DESCRIBE(TVariantCollection) {}

void TVariantCollectionItem::SetValue(const Variant& value) {
  value_ = value;
  // A plain value resets the handle to 0, so the variable can never become orphaned.
  object_ = 0;
}

void TVariantCollectionItem::SetObject(const TObject* object) {
  value_ = orvcls::ObjToVar(object);
  // The handle is kept so that Orphaned can notice when the object dies. A null object stores 0
  // and counts as live.
  object_ = object != nullptr ? object->ObjectHandle() : 0;
}

bool TVariantCollectionItem::Orphaned() const { return !Live(object_); }

TVariantCollection::TVariantCollection(TFastStringList* scopes, const QString& key)
    : TNamedCollection(TVariantCollectionItem::StaticClass()), scopes_(scopes), key_(key) {}

TVariantCollection::~TVariantCollection() {
  int index = -1;
  // The entry is deleted only when the key still maps to this very collection. Freeing a scope
  // therefore keeps scopes_ in step without harming a newer scope under the same key.
  if (scopes_ != nullptr && scopes_->Find(key_, index) && scopes_->GetObject(index) == this)
    scopes_->Delete(index);
}

TVariantCollectionItem* TVariantCollection::Find(const QString& name) const {
  // A non-empty name goes through the collection's name index.
  if (!name.isEmpty()) return static_cast<TVariantCollectionItem*>(FindItem(name));
  // The name index leaves out the empty name; one variable may still carry it.
  for (int i = 0; i < Count(); ++i)
    if (auto* item = static_cast<TVariantCollectionItem*>(Items(i)); item->GetName().isEmpty())
      return item;
  return nullptr;
}

TVariantCollectionItem* TVariantCollection::FindOrAdd(const QString& name) {
  if (TVariantCollectionItem* item = Find(name)) return item;
  auto* item = static_cast<TVariantCollectionItem*>(AddItem());
  item->SetName(name);
  return item;
}

// The key is parsed back to a handle. For example, "0" gives 0, which is always live.
bool TVariantCollection::OwnerLives() const { return Live(key_.toLongLong()); }

bool TVariantCollection::DropOrphans() {
  bool dropped = false;
  // The loop runs backwards because each Free removes an item and shifts the items after it.
  for (int i = Count() - 1; i >= 0; --i) {
    auto* item = static_cast<TVariantCollectionItem*>(Items(i));
    if (item->Orphaned()) {
      item->Free();
      dropped = true;
    }
  }
  return dropped;
}

// ---- the store ---------------------------------------------------------------------------

TGlobalVariables& TGlobalVariables::Instance() {
  if (instance == nullptr) instance = new TGlobalVariables();
  return *instance;
}

TGlobalVariables::~TGlobalVariables() { Clear(); }

QString TGlobalVariables::ScopeKey(const TObject* owner) {
  return owner == nullptr ? QStringLiteral("0") : QString::number(owner->ObjectHandle());
}

TObject* TGlobalVariables::ScopeOwner(const QString& key) {
  return TObject::FromHandle(key.toLongLong());
}

void TGlobalVariables::Clear() {
  // Each scope removes its own entry as it goes.
  while (scopes_.Count() > 0) scopes_.GetObject(scopes_.Count() - 1)->Free();
}

void TGlobalVariables::Purge() {
  for (int i = scopes_.Count() - 1; i >= 0; --i) {
    // Skips an index that the list has shrunk below while earlier scopes were freed.
    if (i >= scopes_.Count()) continue;
    auto* scope = static_cast<TVariantCollection*>(scopes_.GetObject(i));
    // A scope is freed when its owner is dead. It is also freed when dropping orphans left it
    // empty. A scope that was already empty and had no orphans is kept, because DropOrphans then
    // returns false.
    if (!scope->OwnerLives() || (scope->DropOrphans() && scope->Count() == 0)) scope->Free();
  }
}

TVariantCollection* TGlobalVariables::FindScope(const TObject* owner, bool create) {
  // Every lookup purges first, so a dead owner's scope is never returned.
  Purge();
  const QString key = ScopeKey(owner);
  if (auto* scope = static_cast<TVariantCollection*>(scopes_.ObjectByName(key))) return scope;
  if (!create) return nullptr;
  auto* scope = new TVariantCollection(&scopes_, key);
  // The key is added as a name first, and the scope is then attached to it as the entry's object.
  scopes_.PutObject(scopes_.AddName(key), scope);
  return scope;
}

Variant TGlobalVariables::GetValue(const QString& name, const TObject* owner) {
  TVariantCollection* scope = FindScope(owner, false);
  TVariantCollectionItem* var = scope != nullptr ? scope->Find(name) : nullptr;
  // A missing scope or variable answers Variant(1). A plain get never creates a scope.
  return var != nullptr ? var->Value() : Variant(1);
}

TObject* TGlobalVariables::GetObject(const QString& name, const TObject* owner) {
  TVariantCollection* scope = FindScope(owner, false);
  TVariantCollectionItem* var = scope != nullptr ? scope->Find(name) : nullptr;
  return var != nullptr ? orvcls::VarToObj(var->Value()) : nullptr;
}

TVariantCollectionItem* TGlobalVariables::SetValue(const QString& name, const Variant& value,
                                                   const TObject* owner) {
  // Creates the scope and the variable when they are missing. A variable with the same name is
  // overwritten.
  TVariantCollectionItem* var = FindScope(owner, true)->FindOrAdd(name);
  var->SetValue(value);
  return var;
}

TVariantCollectionItem* TGlobalVariables::SetObject(const QString& name, const TObject* object,
                                                    const TObject* owner) {
  TVariantCollectionItem* var = FindScope(owner, true)->FindOrAdd(name);
  var->SetObject(object);
  return var;
}

// Takes a stored key rather than an owner, so Rebind can find a former variable by its saved
// scopeKey_.
TVariantCollectionItem* TGlobalVariables::FindVariable(const QString& key, const QString& name) {
  Purge();
  auto* scope = static_cast<TVariantCollection*>(scopes_.ObjectByName(key));
  return scope != nullptr ? scope->Find(name) : nullptr;
}

void TGlobalVariables::Remove(const QString& name, const TObject* owner) {
  TVariantCollection* scope = FindScope(owner, false);
  // A missing scope or name is ignored.
  if (TVariantCollectionItem* var = scope != nullptr ? scope->Find(name) : nullptr) var->Free();
}

bool TGlobalVariables::HasScope(const TObject* owner) { return FindScope(owner, false) != nullptr; }

int TGlobalVariables::ScopeCount() {
  Purge();
  return scopes_.Count();
}

namespace orvglobals {
void Finalize() {
  delete instance;
  instance = nullptr;
}
}  // namespace orvglobals

// ---- TGV ---------------------------------------------------------------------------------

ORV_DESCRIBE(TGV) { c.Prop("Scope", &TGV::Scope, &TGV::SetScope); }

void TGV::Rebind(const QString& name, const TObject* scope) {
  TGlobalVariables& store = TGlobalVariables::Instance();
  const QString key = TGlobalVariables::ScopeKey(scope);
  // The new variable is written before the former one is freed. When neither the name nor the
  // scope changed, FindOrAdd returns the same item, former equals var, and the item is kept.
  TVariantCollectionItem* var = store.SetObject(name, parent_, scope);
  if (bound_) {
    TVariantCollectionItem* former = store.FindVariable(scopeKey_, varName_);
    if (former != nullptr && former != var) former->Free();
  }
  bound_ = true;
  varName_ = name;
  scopeKey_ = key;
}

void TGV::SetParentComponent(TComponent* parent) {
  if (parent_ != nullptr) RemoveFreeNotification(parent_);
  parent_ = parent;
  if (parent_ == nullptr) return;
  FreeNotification(parent_);
  // The name is the component's own Name, or the parent's name when it is empty. The scope is
  // always the no-owner scope.
  Rebind(Name().isEmpty() ? parent_->Name() : Name(), nullptr);
}

void TGV::ChangeName(const QString& name) {
  // Before a parent there is no variable to move: only the component is renamed.
  if (bound_ && parent_ != nullptr)
    Rebind(name.isEmpty() ? parent_->Name() : name, TGlobalVariables::ScopeOwner(scopeKey_));
  TComponent::ChangeName(name);
}

void TGV::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == parent_) {
    parent_ = nullptr;
    // Only the binding is dropped. The stored variable keeps the dead parent's handle, so it
    // becomes orphaned and is removed at the next purge.
    bound_ = false;
  }
}

TComponent* TGV::Scope() const {
  if (!bound_) return nullptr;
  // Returns nullptr while unbound, and also when the scope owner is not a TComponent.
  return dynamic_cast<TComponent*>(TGlobalVariables::ScopeOwner(scopeKey_));
}

void TGV::SetScope(TComponent* scope) {
  if (!bound_ || parent_ == nullptr) return;
  // Scopes are compared by key, so choosing the same scope again does nothing.
  if (TGlobalVariables::ScopeKey(scope) == scopeKey_) return;
  Rebind(Name().isEmpty() ? parent_->Name() : Name(), scope);
}
