/*
 * Covers named collections and related containers. A case-insensitive name index keeps the first
 * spelling of a name but points at the latest item to take it. Renames signal item-level updates
 * only, sub-collections share their parent's index, and moving an item out removes it from the old
 * index. Descriptions carry a caption that follows the name while the two are equal. Owning lists
 * free objects they replace or remove and forget objects freed elsewhere. Indexed items track
 * their position, and object controls chain on a component so it answers interfaces through the
 * bound description.
 */
#include "core/model_containers.h"

#include <gtest/gtest.h>

namespace {

// Counts item-level and collection-level changes.
class TCountingNames : public TNamedCollection {
 public:
  explicit TCountingNames(TClass itemClass = TNamedCollectionItem::StaticClass())
      : TNamedCollection(itemClass) {}
  int itemChanges = 0;
  int allChanges = 0;

 protected:
  // A non-null item counts as an item-level change, and null as a change of the whole collection.
  void Update(TCollectionItem* item) override { ++(item != nullptr ? itemChanges : allChanges); }
};

// Adds through AddItem, then names the item, so the index learns the name through SetName.
TNamedCollectionItem* Named(TNamedCollection& c, const QString& name) {
  TNamedCollectionItem* item = c.AddItem();
  item->SetName(name);
  return item;
}

TEST(NamedCollection, LaterItemTakesOverANameAndTheIndexNeverKeepsADestroyedItem) {
  TCountingNames names;
  TNamedCollectionItem* first = Named(names, "A");
  TNamedCollectionItem* second = Named(names, "a");
  TFastStringList* index = names.GetNameIndex();
  // "A" and "a" share one entry because lookup ignores case. The entry points to the later item.
  ASSERT_EQ(index->Count(), 1);
  EXPECT_EQ(index->Get(0), "A");  // the first spelling stays
  EXPECT_EQ(names.FindItem("A"), second);
  first->Free();  // the entry names the survivor: it stays
  EXPECT_EQ(names.FindItem("a"), second);
  second->Free();
  EXPECT_EQ(names.FindItem("a"), nullptr);
  EXPECT_EQ(index->Count(), 0);

  TNamedCollectionItem* x = Named(names, "X");
  TNamedCollectionItem* y = Named(names, "x");
  x->SetName("Z");  // renaming the overtaken item leaves y's entry alone
  EXPECT_EQ(names.FindItem("x"), y);
  EXPECT_EQ(names.FindItem("z"), x);
}

TEST(NamedCollection, RenamesSignalItemChangesOnly) {
  TCountingNames names;
  TNamedCollectionItem* item = names.AddItem();
  // Clears the counts left by AddItem, so only the renames below are counted.
  names.itemChanges = names.allChanges = 0;
  item->SetName("One");
  EXPECT_EQ(names.itemChanges, 1);
  item->SetName("One");  // unchanged: no signal
  EXPECT_EQ(names.itemChanges, 1);
  EXPECT_EQ(names.allChanges, 0);
  // The display name sets the name itself, so "one" is no longer found and "TWO" finds the item.
  item->SetDisplayName("Two");
  EXPECT_EQ(item->DisplayName(), "Two");
  EXPECT_EQ(names.FindItem("one"), nullptr);
  EXPECT_EQ(names.FindOrAdd("TWO"), item);
  // With no match, FindOrAdd adds an item named as asked.
  TNamedCollectionItem* made = names.FindOrAdd("Three");
  EXPECT_EQ(made->GetName(), "Three");
  // An index past the end gives null.
  EXPECT_EQ(names.ItemOrNil(5), nullptr);
  EXPECT_EQ(names.ItemOrNil(0), item);
}

TEST(NamedCollection, SubCollectionsShareTheParentsIndex) {
  TNamedCollection parent(TNamedCollectionItem::StaticClass());
  TNamedSubCollection child(TNamedCollectionItem::StaticClass(), &parent, nullptr);
  Named(parent, "P");
  auto* c = static_cast<TNamedCollectionItem*>(child.Add());
  c->SetName("C");
  // Lookups reach across both ways between parent and child.
  EXPECT_EQ(child.FindItem("p"), parent.FindItem("P"));
  EXPECT_EQ(parent.FindItem("c"), c);
  // An item moved to another named collection leaves the old index.
  TNamedCollection other(TNamedCollectionItem::StaticClass());
  c->SetCollection(&other);
  EXPECT_EQ(parent.FindItem("C"), nullptr);
  EXPECT_EQ(other.FindItem("C"), c);
}

TEST(NamedCollection, ItemByNameNamesTheClassAndTheName) {
  TObjectDescList descs(TObjectDesc::StaticClass());
  try {
    // The message reads "<class>.ItemByName('<name>') = nil".
    descs.ItemByName("Missing");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TObjectDescList.ItemByName('Missing') = nil");
  }
  auto* d = static_cast<TObjectDesc*>(descs.FindOrAdd("Found"));
  EXPECT_EQ(descs.FindDesc("found"), d);
  EXPECT_NE(d->Controls(), nullptr);
}

TEST(Descriptions, CaptionFollowsTheNameOnlyWhileEqual) {
  TObjectDescList descs(TDisplayedObjectDesc::StaticClass());
  auto* followed = static_cast<TDisplayedObjectDesc*>(descs.AddItem());
  // A caption set equal to the name follows later renames and is not stored. A different caption
  // stays, is stored, and is what DisplayName shows.
  followed->SetName("X");
  followed->SetCaption("X");
  followed->SetName("Y");
  EXPECT_EQ(followed->Caption(), "Y");
  EXPECT_FALSE(followed->IsCaptionStored());
  auto* own = static_cast<TDisplayedObjectDesc*>(descs.AddItem());
  own->SetName("X");
  own->SetCaption("Z");
  own->SetName("Y2");
  EXPECT_EQ(own->Caption(), "Z");
  EXPECT_EQ(own->DisplayName(), "Z");
  EXPECT_TRUE(own->IsCaptionStored());
  EXPECT_TRUE(IsStoredProp(own, "Caption"));
  EXPECT_FALSE(IsStoredProp(followed, "Caption"));
}

TEST(Lists, ObjectStringListOwnsItsObjects) {
  auto* list = new TObjectStringList;
  // The list owns its objects, so objects it replaces, removes or still holds when freed are freed
  // too.
  list->OwnsObjects = true;
  auto* a = new TCoObject;
  auto* b = new TCoObject;
  TComponent watcher(nullptr);
  orvco::LinkFreeNotify(a, &watcher);
  orvco::RegisterLiveObject(a);
  orvco::RegisterLiveObject(b);
  list->AddObject("k", a);
  list->PutObject(0, a);  // itself: kept
  EXPECT_TRUE(orvco::IsLiveObject(a));
  list->PutObject(0, b);  // replaced: the old one is freed
  EXPECT_FALSE(orvco::IsLiveObject(a));
  // Lookup by name ignores case.
  EXPECT_EQ(list->ObjectByName("K"), b);
  // True when the name was found and its object freed; false once it is gone.
  EXPECT_TRUE(list->RemoveName("k"));
  EXPECT_FALSE(orvco::IsLiveObject(b));
  EXPECT_FALSE(list->RemoveName("k"));
  auto* c = new TCoObject;
  orvco::RegisterLiveObject(c);
  list->AddObject("c", c);
  list->Free();
  EXPECT_FALSE(orvco::IsLiveObject(c));
}

TEST(Lists, ObjListOwnsAndForgets) {
  auto* list = new TObjList;
  auto* a = new TCoObject;
  auto* b = new TCoObject;
  orvco::RegisterLiveObject(a);
  orvco::RegisterLiveObject(b);
  list->Add(a);
  list->Add(b);
  a->Free();  // destroyed elsewhere: leaves the list
  EXPECT_EQ(list->Count(), 1);
  // Freeing the list frees the object that is left.
  list->Free();
  EXPECT_FALSE(orvco::IsLiveObject(b));
}

TEST(Indexed, PositionsFollowLeavingAndMoving) {
  TCollection items(TIndexedCollectionItem::StaticClass());
  auto* a = static_cast<TIndexedCollectionItem*>(items.Add());
  auto* b = static_cast<TIndexedCollectionItem*>(items.Add());
  auto* c = static_cast<TIndexedCollectionItem*>(items.Add());
  EXPECT_EQ(c->Position(), 2);
  // Leaving the collection gives -1, and the later items move down by one.
  a->SetCollection(nullptr);
  EXPECT_EQ(a->Position(), -1);
  EXPECT_EQ(b->Position(), 0);
  EXPECT_EQ(c->Position(), 1);
  // Moving c to the front makes its position 0.
  c->SetIndex(0);
  EXPECT_EQ(c->Position(), 0);
  // a is outside any collection, so it is freed here.
  a->Free();
}

class IDescribed : public IInterface {
 public:
  ORV_INTERFACE_ID(IDescribed, "{0A0B0C0D-1111-2222-3333-444455556666}")
  virtual QString What() = 0;
};

// Answers What with its name. ORV_DESCRIBE declares IDescribed for this class, and QueryInterface
// passes the request to TObjectDesc.
class TAnsweringDesc : public TObjectDesc, public IDescribed {
  ORV_CLASS(TAnsweringDesc, TObjectDesc)
  using TObjectDesc::TObjectDesc;
  IInterface* QueryInterface(const TGUID& iid) override { return TObjectDesc::QueryInterface(iid); }
  QString What() override { return GetName(); }
};
ORV_DESCRIBE(TAnsweringDesc) { c.Implements<IDescribed>(); }

TEST(Controls, ChainAnswersForTheComponentAndUnwindsOnDestruction) {
  TObjectDescList descs(TAnsweringDesc::StaticClass());
  auto* desc = static_cast<TAnsweringDesc*>(descs.FindOrAdd("Amount"));
  TComponent owner(nullptr);
  auto* edit = new TComponent(&owner);
  edit->SetName("Edit1");
  TCollection loose(TObjectControl::StaticClass());
  // Each new control goes to the front of the component's chain, so second is the head and first
  // comes after it.
  auto* first = new TObjectControl(&loose, edit);
  auto* second = new TObjectControl(&loose, edit);
  EXPECT_EQ(edit->VCLComObject(), static_cast<IVCLComObject*>(second));
  EXPECT_EQ(second->NextControl(), static_cast<IVCLComObject*>(first));
  // No description is bound yet, so nothing answers IDescribed.
  EXPECT_EQ(Supports<IDescribed>(edit), nullptr);
  // Binding a description moves the control into that description's Controls collection.
  first->SetDesc(desc);
  EXPECT_EQ(first->Collection(), desc->Controls());
  ASSERT_NE(Supports<IDescribed>(edit), nullptr);  // through the chain
  EXPECT_EQ(Supports<IDescribed>(edit)->What(), "Amount");
  // The display name is the component's class name, a dot, then its name.
  EXPECT_EQ(first->DisplayName(), "TComponent.Edit1");
  second->Free();
  // Freeing the head makes the next control the head again.
  EXPECT_EQ(edit->VCLComObject(), static_cast<IVCLComObject*>(first));
  edit->Free();  // the control forgets the object
  EXPECT_EQ(first->DescribedObject(), nullptr);
  // Once the object is gone, the display name is empty.
  EXPECT_EQ(first->DisplayName(), "");
  first->Unbind();
  // Unbind takes the control out of its collection.
  EXPECT_EQ(first->Collection(), nullptr);
  first->Free();
}

}  // namespace
