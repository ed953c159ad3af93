/*
 * Registers the property descriptions of the container classes and implements them. It has lists
 * that free the objects they own and a sorted name index that a root named collection shares with
 * its sub-collections. Named items keep their entries in that index in step with their names and
 * collections. An object description owns a controls collection, created when the description is
 * constructed. Each control places itself in front of its component's VCLComObject chain, answers
 * interface queries for it, and unlinks itself when it is destroyed or the component goes.
 */
#include "model_containers.h"

namespace orvclasses {
ORV_DESCRIBE(TObjectList) {}
}  // namespace orvclasses
ORV_DESCRIBE(TObjList) {}
ORV_DESCRIBE(TNamedSubCollection) {}
ORV_DESCRIBE(TNamedCollection) {}
ORV_DESCRIBE(TObjectDescList) {}
ORV_DESCRIBE(TNamedCollectionItem) {
  c.Prop("Name", &TNamedCollectionItem::GetName, &TNamedCollectionItem::SetName);
}
ORV_DESCRIBE(TObjectDesc) {}
ORV_DESCRIBE(TDisplayedObjectDesc) {
  // The cast holds because this description is registered only for TDisplayedObjectDesc.
  c.Prop("Caption", &TDisplayedObjectDesc::Caption, &TDisplayedObjectDesc::SetCaption)
      .StoredWhen([](const TObject* o) {
        return static_cast<const TDisplayedObjectDesc*>(o)->IsCaptionStored();
      });
}
ORV_DESCRIBE(TIndexedCollectionItem) {}
ORV_DESCRIBE(TObjectControls) {}
ORV_DESCRIBE(TObjectControl) { c.Implements<IVCLComObject>(); }

// ---- lists --------------------------------------------------------------------------------

TObjList::~TObjList() { Clear(); }

// Works from the last item back, taking each out of the list before freeing it, so the list never
// holds a pointer while Free runs. Nil slots are dropped without freeing.
void TObjList::Clear() {
  while (Count() > 0) {
    auto* item = static_cast<TObject*>(TList::Items(Count() - 1));
    TList::Delete(Count() - 1);
    if (item != nullptr) item->Free();
  }
  TList::Clear();
}

// A sorted list lets Find do a binary search, and dupIgnore keeps a repeated name from adding a
// second entry.
TFastStringList::TFastStringList() {
  SetSorted(true);
  SetDuplicates(dupIgnore);
}

// Inserting into the sorted list can shift the indexes of other names, so an index is only good
// until the next change.
int TFastStringList::AddName(const QString& name) {
  int index = -1;
  if (Find(name, index)) return index;
  return Add(name);
}

// nullptr both for an absent name and for a name whose object slot is nil.
TObject* TFastStringList::ObjectByName(const QString& name) const {
  int index = -1;
  return Find(name, index) ? GetObject(index) : nullptr;
}

bool TFastStringList::RemoveName(const QString& name) {
  int index = -1;
  if (!Find(name, index)) return false;
  Delete(index);
  return true;
}

TObjectStringList::~TObjectStringList() {
  if (OwnsObjects) ClearObjects();
}

// Writing nullptr to each slot goes through this class's PutObject, which frees the old object
// when the list owns it.
void TObjectStringList::ClearObjects() {
  for (int i = 0; i < Count(); ++i) PutObject(i, nullptr);
}

// The old object is freed only after the slot no longer holds it. Putting the same object back
// frees nothing.
void TObjectStringList::PutObject(int index, TObject* object) {
  TObject* old = GetObject(index);
  TFastStringList::PutObject(index, object);
  if (OwnsObjects && old != nullptr && old != object) old->Free();
}

void TObjectStringList::Delete(int index) {
  TObject* old = GetObject(index);
  TFastStringList::Delete(index);
  if (OwnsObjects && old != nullptr) old->Free();
}

void TObjectStringList::Clear() {
  if (OwnsObjects) ClearObjects();
  TFastStringList::Clear();
}

// ---- named collections -------------------------------------------------------------------

TNamedSubCollection::TNamedSubCollection(TClass itemClass, TNamedSubCollection* parent,
                                         TPersistent* owner)
    : TCoCollection(itemClass, owner) {
  // A sub-collection borrows its parent's index and does not own it, so the whole tree looks names
  // up in one index. Only the root creates and deletes it, so the parent's index must outlive the
  // sub-collection.
  if (parent != nullptr) {
    nameIndex_ = parent->GetNameIndex();
  } else {
    nameIndex_ = new TFastStringList;
    ownsIndex_ = true;
  }
}

TNamedSubCollection::~TNamedSubCollection() {
  // Items leave the index while the index still exists.
  Clear();
  if (ownsIndex_) delete nameIndex_;
}

// Gives nullptr for any index outside 0..Count()-1 instead of reaching Items.
TCollectionItem* TNamedSubCollection::ItemOrNil(int index) const {
  return index >= 0 && index < Count() ? Items(index) : nullptr;
}

TNamedCollectionItem* TNamedSubCollection::FindItem(const QString& name) const {
  // Only named items enter the index (SetNameIndexed): no cast to check.
  TFastStringList* index = GetNameIndex();
  // Because the index is shared across the tree, the item found may belong to a sibling or parent
  // collection rather than this one.
  return index != nullptr ? static_cast<TNamedCollectionItem*>(index->ObjectByName(name))
                          : nullptr;
}

TNamedCollection::TNamedCollection(TClass itemClass, TPersistent* owner)
    : TNamedSubCollection(itemClass, nullptr, owner) {}

// Gives nullptr when the added item is not a TNamedCollectionItem; that item still stays in the
// collection.
TNamedCollectionItem* TNamedCollection::AddItem() {
  return dynamic_cast<TNamedCollectionItem*>(Add());
}

// An empty name never enters the index, so FindOrAdd("") adds a new item on every call.
TNamedCollectionItem* TNamedCollection::FindOrAdd(const QString& name) {
  if (TNamedCollectionItem* item = FindItem(name)) return item;
  TNamedCollectionItem* item = AddItem();
  if (item != nullptr) item->SetName(name);
  return item;
}

// The message carries the runtime class name and the name asked for, e.g.
// TNamedCollection.ItemByName('X') = nil.
TNamedCollectionItem* TNamedCollection::ItemByName(const QString& name) const {
  TNamedCollectionItem* item = FindItem(name);
  if (item == nullptr)
    throw Exception(ClassName() + QStringLiteral(".ItemByName('") + name +
                    QStringLiteral("') = nil"));
  return item;
}

TObjectDesc* TObjectDescList::FindDesc(const QString& name) const {
  return dynamic_cast<TObjectDesc*>(FindItem(name));
}

// ---- named items -----------------------------------------------------------------------

TNamedCollectionItem::~TNamedCollectionItem() { LeaveIndex(); }

// LeaveIndex also runs in the destructor. The second call finds no entry naming this item and
// changes nothing.
void TNamedCollectionItem::BeforeDestruction() {
  LeaveIndex();
  TCoCollectionItem::BeforeDestruction();
}

// Removes this item's entry, but only while the entry names this item: a later item that
// took the name over keeps it, and no entry ever names a destroyed item.
void TNamedCollectionItem::LeaveIndex() {
  TNamedSubCollection* c = GetCollection();
  TFastStringList* index = c != nullptr ? c->GetNameIndex() : nullptr;
  if (index == nullptr || name_.isEmpty()) return;
  int at = -1;
  if (index->Find(name_, at) && index->GetObject(at) == this) index->Delete(at);
}

// Returns whether the index was touched. Putting a name another item holds overwrites that entry's
// object, so the last item to take a name owns it. Outside a collection only name_ changes and the
// result is false. Setting "" on an unnamed item in a collection still reports true.
bool TNamedCollectionItem::SetNameIndexed(const QString& name) {
  bool changed = false;
  TNamedSubCollection* c = GetCollection();
  TFastStringList* index = c != nullptr ? c->GetNameIndex() : nullptr;
  if (index != nullptr) {
    int at = -1;
    const bool indexed = !name_.isEmpty() && index->Find(name_, at) && index->GetObject(at) == this;
    if (!indexed || name_ != name) {
      if (indexed) index->Delete(at);
      if (!name.isEmpty()) index->PutObject(index->AddName(name), this);
      changed = true;
    }
  }
  name_ = name;
  return changed;
}

// Changed(false) is signalled only on a reported change, so an item outside a collection is
// renamed without it.
void TNamedCollectionItem::SetName(const QString& name) {
  if (SetNameIndexed(name)) Changed(false);
}

// Only the name is copied from another named item; any other source goes to the base Assign.
void TNamedCollectionItem::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TNamedCollectionItem*>(source)) {
    SetName(other->GetName());
    return;
  }
  TCoCollectionItem::Assign(source);
}

// Removes the entry from the old index, then enters the new one. name_ is cleared first so that
// SetNameIndexed treats the item as unindexed and adds its entry.
void TNamedCollectionItem::SetCollection(TCollection* collection) {
  if (collection == Collection()) return;
  LeaveIndex();
  TCoCollectionItem::SetCollection(collection);
  if (Collection() != nullptr && !name_.isEmpty()) {
    const QString name = name_;
    name_.clear();
    SetNameIndexed(name);
  }
}

// ---- descriptions --------------------------------------------------------------------------

TObjectDesc::~TObjectDesc() {
  // controls_ is nulled before Free, so the member never points at a collection that is being
  // freed.
  TObjectControls* controls = controls_;
  controls_ = nullptr;
  if (controls != nullptr) controls->Free();
}

// Every description gets its controls collection at construction. Controls() makes a new one only
// while controls_ is null.
void TObjectDesc::AfterConstruction() {
  TNamedCollectionItem::AfterConstruction();
  Controls();
}

TObjectControls* TObjectDesc::Controls() {
  if (controls_ == nullptr) controls_ = CreateControls();
  return controls_;
}

TObjectControls* TObjectDesc::CreateControls() {
  return new TObjectControls(this, TObjectControl::StaticClass());
}

// Returns whether the caption changed; Changed(false) fires only in that case.
bool TDisplayedObjectDesc::SetCaptionValue(const QString& caption) {
  if (caption_ == caption) return false;
  caption_ = caption;
  Changed(false);
  return true;
}

// The caption follows a rename only when it equalled the old name and that name was not empty.
// With name "A" and caption "A", SetName("B") makes the caption "B", while a caption "Title"
// stays. The caption is written directly, so no second Changed is signalled.
void TDisplayedObjectDesc::SetName(const QString& name) {
  const bool follow = caption_ == name_;
  const QString old = name_;
  TObjectDesc::SetName(name);
  if (follow && !old.isEmpty()) caption_ = name_;
}

TIndexedCollectionItem::TIndexedCollectionItem(TCollection* collection)
    : TCoCollectionItem(collection) {
  // Starts at the collection's last index, Count()-1, or at -1 without a collection.
  position_ = collection != nullptr ? collection->Count() - 1 : -1;
}

// Before leaving, each other indexed item behind this one moves up by one. Leaving from position 1
// of 0, 1, 2 turns the 2 into a 1. In the new collection the item takes the last slot.
void TIndexedCollectionItem::SetCollection(TCollection* collection) {
  if (collection == Collection()) return;
  if (TCollection* old = Collection()) {
    for (int i = 0; i < old->Count(); ++i) {
      auto* item = dynamic_cast<TIndexedCollectionItem*>(old->Items(i));
      if (item != nullptr && item != this && item->position_ > position_) --item->position_;
    }
  }
  TCoCollectionItem::SetCollection(collection);
  position_ = Collection() != nullptr ? Collection()->Count() - 1 : -1;
}

void TIndexedCollectionItem::SetIndex(int index) {
  TCoCollectionItem::SetIndex(index);
  // Other items' position_ fields are not shifted by a move within the collection.
  position_ = index;
}

// ---- controls ------------------------------------------------------------------------------

TObjectControls::TObjectControls(TObjectDesc* owner, TClass itemClass)
    : TCollection(itemClass, owner), desc_(owner) {}

// The static cast needs every item to be a TObjectControl, as the item class given in
// CreateControls provides.
TObjectControl* TObjectControls::GetItem(int index) const {
  return static_cast<TObjectControl*>(Items(index));
}

TObjectControl::TObjectControl(TCollection* collection, TComponent* object)
    : TCoCollectionItem(collection), object_(object) {
  // The control pushes itself to the head of the component's VCLComObject chain, keeps the
  // previous head in next_, and links for free notification of the component.
  if (object_ != nullptr) {
    orvco::LinkFreeNotify(this, object_);
    next_ = object_->VCLComObject();
    object_->SetVCLComObject(static_cast<IVCLComObject*>(this));
  }
}

TObjectControl::~TObjectControl() { LeaveChain(); }

// Safe to repeat: once LeaveChain has run, object_ is null and the destructor's call returns at
// once.
void TObjectControl::BeforeDestruction() {
  LeaveChain();
  TCoCollectionItem::BeforeDestruction();
}

void TObjectControl::LeaveChain() {
  if (object_ == nullptr) return;
  IInterface* self = static_cast<IVCLComObject*>(this);
  // At the head, the component gets next_ back. Otherwise the walk follows TObjectControl links to
  // the one pointing here and hands it next_; it stops at the first link that is not a
  // TObjectControl.
  if (object_->VCLComObject() == self) {
    object_->SetVCLComObject(next_);
  } else {
    // Somewhere further down the chain: unlink it there.
    for (auto* link = dynamic_cast<TObjectControl*>(object_->VCLComObject()); link != nullptr;
         link = dynamic_cast<TObjectControl*>(link->next_)) {
      if (link->next_ == self) {
        link->next_ = next_;
        break;
      }
    }
  }
  object_ = nullptr;
  next_ = nullptr;
}

void TObjectControl::SetDesc(TObjectDesc* desc) {
  if (desc == desc_) return;
  desc_ = desc;
  // Controls() creates the new description's collection if needed; nullptr takes the control out
  // of any collection.
  if (desc != nullptr) {
    orvco::LinkFreeNotify(this, desc);
    SetCollection(desc->Controls());
  } else {
    SetCollection(nullptr);
  }
}

void TObjectControl::Notification(TComponent* component, TOperation operation) {
  TCoCollectionItem::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == object_) LeaveChain();
  // A removed description only drops the pointer, compared with IsSameObject rather than by
  // address.
  if (desc_ != nullptr && orvco::IsSameObject(component, desc_)) desc_ = nullptr;
}

// Lookup order is the control's own interfaces, then its description's, then the rest of the
// chain; nullptr when none of them answers.
IInterface* TObjectControl::QueryInterface(const TGUID& iid) {
  if (IInterface* own = GetInterface(iid)) return own;
  if (desc_ != nullptr) {
    if (IInterface* d = desc_->QueryInterface(iid)) return d;
  }
  return next_ != nullptr ? next_->QueryInterface(iid) : nullptr;
}

// "TMainForm.Edit1" for an owned component, "Edit1" for one without an owner, and "" once the
// control has left its component.
QString TObjectControl::GetDisplayName() const {
  if (object_ == nullptr) return QString();
  if (object_->Owner() == nullptr) return object_->Name();
  return object_->Owner()->ClassName() + QLatin1Char('.') + object_->Name();
}
