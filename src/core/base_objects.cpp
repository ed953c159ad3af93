/*
 * Implements the proxy and companion components that let plain objects and collection items take
 * part in component ownership and free notification, plus the helpers that map between objects and
 * components and the live-object registry. A proxied object asks TCoProxy for its component, and
 * every notification that component receives is passed to the object's own Notification. A
 * collection item and its companion point at each other. Whichever side is destroyed first breaks
 * both links before freeing the other, and an owned companion takes its item along. TItemList
 * links each added object for free notification and drops it once its component reports opRemove.
 */
#include "base_objects.h"

#include "platform/classes/rtlclasses.h"

#include <QtCore/QHash>

ORV_DESCRIBE(TCoComponent) { c.Implements<ICoComponent>(); }
ORV_DESCRIBE(TCoObject) { c.Implements<ICoObject>(); }
ORV_DESCRIBE(TCoInterfacedObject) { c.Implements<ICoObject>(); }
ORV_DESCRIBE(TCoPersistent) { c.Implements<ICoObject>(); }
ORV_DESCRIBE_PARENT(TCoList, ListClass()) { c.Implements<ICoObject>(); }
ORV_DESCRIBE(TCoCollection) { c.Implements<ICoObject>(); }
ORV_DESCRIBE(TCoCollectionItem) { c.Implements<ICoObject>(); }
ORV_DESCRIBE(TCoItemComponent) { c.Implements<ICoComponent>(); }
ORV_DESCRIBE(TItemList) {}

// ---- proxy ---------------------------------------------------------------------------

void TCoComponent::SetCallback(TCoNotify callback, TObject* data) {
  // GetObject answers data_ only while a callback is set.
  callback_ = std::move(callback);
  data_ = data;
}

void TCoComponent::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (callback_) callback_(component, operation);
}

TCoProxy::~TCoProxy() {
  if (proxy_ != nullptr) {
    TCoComponent* p = proxy_;
    proxy_ = nullptr;
    // Subscribers still learn which object went; nothing reaches the dying object.
    p->SetCallback([](TComponent*, TOperation) {}, p->GetObject());
    p->Free();
  }
}

// Only the first call makes the proxy, and it is made without an owner, so only this holder's
// destructor frees it; later calls return that proxy and ignore both arguments.
TCoComponent* TCoProxy::Get(TObject* object, TCoNotify callback) {
  if (proxy_ == nullptr) {
    proxy_ = new TCoComponent(nullptr);
    proxy_->SetCallback(std::move(callback), object);
  }
  return proxy_;
}

// ---- collection items and their companions --------------------------------------------

TClass TCoCollectionItem::ComponentClass() const { return TCoItemComponent::StaticClass(); }

void TCoCollectionItem::AfterConstruction() {
  TCollectionItem::AfterConstruction();
  if (companion_ == nullptr) MakeCompanion();
}

void TCoCollectionItem::MakeCompanion() {
  TClass cls = ComponentClass();
  if (cls == nullptr) return;
  // Made without owner first, so that attaching does not make an item of its own.
  auto* companion = dynamic_cast<TCoItemComponent*>(cls->Create(nullptr));
  if (companion == nullptr) return;
  companion->item_ = this;
  companion_ = companion;
  // The collection's owner component takes the companion when there is one; otherwise it stays
  // unowned and the item's destructor frees it.
  if (auto* co = dynamic_cast<TCoCollection*>(Collection())) {
    if (TComponent* owner = co->OwnerComponent()) owner->InsertComponent(companion);
  }
}

TCoCollectionItem::~TCoCollectionItem() {
  // Both links are cleared first so that the companion's Unlink finds no item and does not free
  // this item a second time.
  if (companion_ != nullptr) {
    TCoItemComponent* c = companion_;
    companion_ = nullptr;
    c->item_ = nullptr;
    if (c->Owner() == nullptr) c->Free();  // an owned companion lives on without item
  }
}

IInterface* TCoCollectionItem::QueryInterface(const TGUID& iid) {
  if (IInterface* own = GetInterface(iid)) return own;
  return companion_ != nullptr ? companion_->QueryInterface(iid) : nullptr;
}

TComponent* TCoCollectionItem::GetComponent() {
  if (companion_ == nullptr) MakeCompanion();
  return companion_;
}

void TCoCollectionItem::SetCollection(TCollection* collection) {
  TCollectionItem::SetCollection(collection);
  // On a move to a TCoCollection whose owner component differs, the companion changes owner with
  // the item; any other collection leaves it where it is.
  if (companion_ == nullptr) return;
  if (auto* co = dynamic_cast<TCoCollection*>(collection)) {
    TComponent* owner = co->OwnerComponent();
    if (owner != nullptr && companion_->Owner() != owner) owner->InsertComponent(companion_);
  }
}

TCoItemComponent::~TCoItemComponent() { Unlink(); }

void TCoItemComponent::BeforeDestruction() {
  // Unlink runs here and again from the destructor; the second call returns at once because item_
  // is already nullptr.
  Unlink();
  TComponent::BeforeDestruction();
}

void TCoItemComponent::Unlink() {
  if (item_ == nullptr) return;
  TCoCollectionItem* item = item_;
  // The item's link is cleared before it is freed, so its destructor finds no companion and does
  // not free this component back.
  item_ = nullptr;
  item->companion_ = nullptr;
  if (Owner() != nullptr) item->Free();  // an owned companion takes its item along
}

void TCoItemComponent::AfterConstruction() {
  TComponent::AfterConstruction();
  // A companion created with an owner places itself in that owner's collection through Attach.
  if (Owner() != nullptr) Attach(Owner());
}

void TCoItemComponent::Attach(TComponent* owner) {
  TCollection* collection = OwnerCollection(owner);
  // No collection for this owner leaves the component unowned and unlinked.
  if (collection == nullptr) return;
  if (Owner() == nullptr) owner->InsertComponent(this);
  if (item_ == nullptr) {
    // Add constructs the item, and its AfterConstruction has already made a companion of its own;
    // that one is unlinked and freed so this component takes its place.
    auto* item = dynamic_cast<TCoCollectionItem*>(collection->Add());
    if (item == nullptr) return;
    if (item->companion_ != nullptr && item->companion_ != this) {
      TCoItemComponent* made = item->companion_;
      made->item_ = nullptr;
      made->Free();
    }
    item->companion_ = this;
    item_ = item;
  } else if (item_->Collection() != collection) {
    item_->SetCollection(collection);
  }
}

void TCoItemComponent::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (item_ != nullptr) item_->Notification(component, operation);
}

void TCoItemComponent::SetParentComponent(TComponent* parent) {
  // A nullptr parent leaves owner and item as they are.
  if (parent != nullptr) Attach(parent);
}

// ---- item list -------------------------------------------------------------------------

int TItemList::Add(TObject* item) {
  const int index = TList::Add(item);
  // The link joins the components of the list and of the item; the index is returned even when
  // either has no component.
  orvco::LinkFreeNotify(this, item);
  return index;
}

int TItemList::Remove(TObject* item) { return TList::Remove(item); }

TObject* TItemList::GetItem(int index) const {
  // With 5 items, -1 becomes 4 and -5 becomes 0.
  if (index < 0) index += Count();
  return static_cast<TObject*>(TList::Items(index));
}

// Each occurrence is removed, both of the component and of the object it stands for, since Add
// stores objects while notifications name their components.
void TItemList::Notification(TComponent* component, TOperation operation) {
  if (operation != opRemove) return;
  TObject* object = orvco::ObjectOf(component);
  while (TList::Remove(component) >= 0) {}
  if (object != component) {
    while (TList::Remove(object) >= 0) {}
  }
}

// ---- routines ---------------------------------------------------------------------------

namespace orvco {

void ForceComponentName(TComponent* component, const QString& name) {
  if (component != nullptr) component->ChangeName(name);
}

TClass CollectionItemClass(const TCollection* collection) {
  return collection != nullptr ? collection->ItemClass() : nullptr;
}

// The ICoObject answer may make the proxy or companion on this call.
TComponent* ComponentOf(TObject* object) {
  if (object == nullptr) return nullptr;
  if (auto* c = dynamic_cast<TComponent*>(object)) return c;
  auto* ref = dynamic_cast<ICoObject*>(object);
  return ref != nullptr ? ref->GetComponent() : nullptr;
}

TObject* ObjectOf(TComponent* component) {
  // The checks run in order: proxy, companion, any other ICoComponent, and otherwise the component
  // itself.
  if (component == nullptr) return nullptr;
  if (auto* proxy = dynamic_cast<TCoComponent*>(component)) return proxy->GetObject();
  if (auto* companion = dynamic_cast<TCoItemComponent*>(component)) return companion->Item();
  if (auto* co = QueryAs<ICoComponent>(component)) return co->GetObject();
  return component;
}

bool LinkFreeNotify(TObject* a, TObject* b) {
  TComponent* ca = ComponentOf(a);
  TComponent* cb = ComponentOf(b);
  // False, with nothing linked, when either side has no component.
  if (ca == nullptr || cb == nullptr) return false;
  ca->FreeNotification(cb);
  return true;
}

bool FreeNotifyObj(TObject* object, TComponent* component) {
  return LinkFreeNotify(object, component);
}
bool FreeNotifyComp(TComponent* component, TObject* object) {
  return LinkFreeNotify(component, object);
}

bool IsSameObject(TComponent* component, TObject* object) {
  if (component == nullptr || object == nullptr) return false;
  // True for the component itself or for the object it stands for.
  return static_cast<TObject*>(component) == object || ObjectOf(component) == object;
}

bool SameObject(TObject* a, TObject* b) {
  auto* c = dynamic_cast<TComponent*>(a);
  // Only a component in the first argument is resolved through ObjectOf; any other first argument
  // must equal b by address.
  return c != nullptr ? IsSameObject(c, b) : (a != nullptr && a == b);
}

bool IsSameRef(const void* a, const void* b) { return a == b; }

namespace {
// Live objects by address, each with the handle it had when registered: a destroyed
// object's handle no longer resolves, so neither it nor a newcomer at its address is live.
QHash<const TObject*, qint64>& LiveObjects() {
  // The hash is allocated once and never freed, so it stays valid until the process ends.
  static auto* live = new QHash<const TObject*, qint64>;
  return *live;
}
}  // namespace

TObject* RegisterLiveObject(TObject* object) {
  // Registering a live object again keeps its first handle; a stale entry at the same address is
  // erased by IsLiveObject and replaced.
  if (object != nullptr && !IsLiveObject(object))
    LiveObjects().insert(object, object->ObjectHandle());
  return object;
}

bool IsLiveObject(const TObject* object) {
  if (object == nullptr) return false;
  auto it = LiveObjects().find(object);
  if (it == LiveObjects().end()) return false;
  // The entry counts only if its handle still resolves to this address; otherwise it is stale and
  // gets erased here.
  if (TObject::FromHandle(it.value()) == object) return true;
  LiveObjects().erase(it);
  return false;
}

TObject* CheckLiveObject(TObject* object) { return IsLiveObject(object) ? object : nullptr; }

}  // namespace orvco
