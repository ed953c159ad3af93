/*
 * Checks the component ownership rules: an owner frees what it owns, subscribers registered with
 * FreeNotification hear a component's removal, names stay unique within an owner ignoring case,
 * pending components are made on first reach, and registered listeners hear insertions into their
 * owner. Small subclasses override Notification, the destructor or MakeComponents to record what
 * the base class does, and the tests compare these records with the expected order. Each test
 * builds its own owners, while the insert-listener registration and the global lookup procedure
 * are process-wide.
 */
#include "fixture.h"

#include "platform/classes/insertnotices.h"

#include <gtest/gtest.h>

namespace {

// Records what it hears, to check the order of events during destruction.
class TWitness : public TComponent {
  ORV_CLASS(TWitness, TComponent)
  using TComponent::TComponent;
  // Null means record nothing, so a test can attach the journal after setup and detach it before
  // teardown it does not check.
  QStringList* journal = nullptr;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (journal != nullptr && operation == opRemove) {
      // A component taken out of its owner has no list position, so -1 marks that case instead of
      // asking ComponentIndex.
      const int index = component->Owner() != nullptr ? component->ComponentIndex() : -1;
      *journal << QStringLiteral("%1 hears %2 removed (index %3)")
                      .arg(Name(), component->Name())
                      .arg(index);
    }
  }
  // Logged last in the object's life, so an entry after it in the journal would mean a
  // notification reached a destroyed object.
  ~TWitness() override {
    if (journal != nullptr) *journal << QStringLiteral("%1 destroyed").arg(Name());
  }
};
ORV_DESCRIBE(TWitness) {}

TEST(Component, OwnerFreesOwnedInOrderAndSubscribersHearItFirst) {
  QStringList journal;
  auto* form = new TWitness(nullptr);
  form->SetName("Form");
  auto* button = new TWitness(form);
  button->SetName("Button");
  auto* child = new TWitness(button);
  child->SetName("Child");
  auto* watcher = new TWitness(nullptr);
  watcher->SetName("Watcher");
  // The watcher is not Button's owner; this subscription alone makes it hear Button's removal.
  button->FreeNotification(watcher);
  // Attached only now, so the names set above leave no entries.
  for (TWitness* w : {form, button, child, watcher}) w->journal = &journal;

  // The expected journal shows the subscriber told first, Button still at index 0 in Form's list,
  // then the owned Child destroyed, then Button and its owner Form notified, and Button's
  // destructor last.
  button->Free();
  EXPECT_EQ(journal,
            QStringList(
                {"Watcher hears Button removed (index 0)",  // still in its owner's list
                 "Child destroyed",
                 "Button hears Button removed (index 0)",  // the owner passes it on to all it owns
                 "Form hears Button removed (index 0)", "Button destroyed"}));
  // Freeing Button also took it out of Form's list.
  EXPECT_EQ(form->ComponentCount(), 0);
  journal.clear();
  form->Free();
  EXPECT_EQ(journal, QStringList({"Form destroyed"}));
  // Detached so that the watcher's own destruction adds nothing once the checks are done.
  watcher->journal = nullptr;
  watcher->Free();
}

// Taking a component out of its owner is not a removal that free-notification subscribers hear;
// they hear only the later Free.
TEST(Component, PlainRemovalIsNotHeardBySubscribers) {
  QStringList journal;
  TWitness owner(nullptr);
  TWitness watcher(nullptr);
  watcher.SetName("Watcher");
  auto* c = new TWitness(&owner);
  c->SetName("C");
  c->FreeNotification(&watcher);
  watcher.journal = &journal;
  // RemoveComponent keeps C alive and keeps the watcher's subscription, which is why the Free
  // below still reaches it.
  owner.RemoveComponent(c);
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_EQ(c->Owner(), nullptr);
  c->Free();
  // Index -1 because C had no owner when it was freed.
  EXPECT_EQ(journal, QStringList({"Watcher hears C removed (index -1)"}));
}

TEST(Component, NotificationReachesOwnedComponents) {
  TSample form(nullptr);
  auto* holder = new TSample(&form);
  auto* target = new TSample(&form);
  holder->Link = target;
  // Holder is only a sibling of target here, so Link being cleared can only come from the owner
  // passing the removal on.
  target->Free();  // the owner tells its other components
  EXPECT_EQ(holder->Link, nullptr);
}

TEST(Component, NamesAreCheckedUniqueAndFoundIgnoringCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Alpha");
  EXPECT_THROW(b->SetName("ALPHA"), EComponentError);
  // Rejected in turn: a leading digit, a space, a hyphen and letters outside ASCII.
  for (const char* bad : {"1abc", "a b", "a-b", "Имя"}) {
    EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
  }
  b->SetName("Beta_2");
  a->SetName("alpha");  // a case change of its own name is allowed
  EXPECT_EQ(owner.FindComponent("BETA_2"), b);
  EXPECT_EQ(owner.FindComponent("ALPHA"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  b->ChangeName("alpha");  // the raw setter does not check
  EXPECT_EQ(b->Name(), "alpha");
  auto* c = new TComponent(nullptr);
  c->SetName("Beta_2");
  // Accepted because the unchecked rename above moved b off Beta_2, so the name is free in owner.
  owner.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &owner);
}

// Makes its owned components on first reach, counting how often.
class TLazyOwner : public TComponent {
  ORV_CLASS(TLazyOwner, TComponent)
  using TComponent::TComponent;
  int made = 0;
  // Points at its own count by default; a test that frees the object redirects it to a counter
  // that outlives it.
  int* counter = &made;

 protected:
  // Runs when pending components are first reached; the components are made ownerless and then
  // inserted, so they go through InsertComponent's checks.
  void MakeComponents() override {
    ++*counter;
    for (const char* name : {"First", "Second"}) {
      auto* c = new TComponent(nullptr);
      c->SetName(QString::fromLatin1(name));
      InsertComponent(c);
    }
  }
};
ORV_DESCRIBE(TLazyOwner) {}

// Each reach runs on a fresh pending owner: the first call makes First and Second, and the
// repeated call must not make them again.
TEST(Component, PendingComponentsAreMadeOnceByAnyReachAndNeverByTeardown) {
  using TReach = std::function<QString(TComponent&)>;
  const std::vector<std::pair<const char*, TReach>> reaches = {
      {"count", [](TComponent& o) { return QString::number(o.ComponentCount()); }},
      {"index", [](TComponent& o) { return o.Components(1)->Name(); }},
      {"list", [](TComponent& o) { return o.ComponentList().front()->Name(); }},
      {"find", [](TComponent& o) { return o.FindComponent("second")->Name(); }},
      {"insert", [](TComponent& o) {
         auto* c = new TComponent(nullptr);
         c->SetName("Third");
         o.InsertComponent(c);
         return QString::number(c->ComponentIndex());
       }}};
  // Worked values: count gives 2; Components(1) is Second; the list starts with First; find
  // matches second ignoring case; Third is inserted after the two made ones, at index 2.
  const QStringList expected = {"2", "Second", "First", "Second", "2"};
  for (size_t i = 0; i < reaches.size(); ++i) {
    SCOPED_TRACE(reaches[i].first);
    TLazyOwner owner(nullptr);
    owner.SetComponentsPending(true);
    EXPECT_EQ(reaches[i].second(owner), expected[int(i)]);
    reaches[i].second(owner);
    EXPECT_EQ(owner.made, 1);
    EXPECT_FALSE(owner.ComponentsPending());
  }
  // Free notification and destruction walk the components as they stand.
  int made = 0;
  // Never reached, so MakeComponents must not run even while the object is being torn down.
  auto* untouched = new TLazyOwner(nullptr);
  // Redirected because owner.made dies with the object before the check.
  untouched->counter = &made;
  untouched->SetComponentsPending(true);
  TComponent other(nullptr);
  // Untouched subscribes to other's free notification, so its Free has to walk its subscriptions
  // too.
  other.FreeNotification(untouched);
  untouched->Free();
  EXPECT_EQ(made, 0);
}

// Hears every insertion into its owner, like a frame that binds the grids its form gets.
class TInsertListener : public TComponent {
  ORV_CLASS(TInsertListener, TComponent)
  using TComponent::TComponent;
  QList<TComponent*> heard;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Keeps only insertions whose owner is not the listener itself, i.e. its siblings.
    if (operation == opInsert && component->Owner() != this) heard << component;
  }
};
ORV_DESCRIBE(TInsertListener) {}
// The comma expression registers the class during static initialization, before any test builds a
// listener.
const bool kListenerRegistered = (HearInsertsIntoOwner(TInsertListener::StaticClass()), true);

// An owner of a few components and one of many (which looks names up instead of passing over
// its list) answer the same: names unique ignoring case through renames, removals, moves and
// new owners, and listeners hear every insertion.
TEST(Component, SmallAndLargeOwnersFindNamesAndTellListenersAlike) {
  // Two owner sizes so that the small and the large way of finding names both meet the same
  // checks.
  for (const int fillers : {2, 200}) {
    SCOPED_TRACE(fillers);
    TComponent owner(nullptr);
    auto* listener = new TInsertListener(&owner);
    for (int i = 0; i < fillers; ++i) new TComponent(&owner);
    // Offset by one because the listener is at index 0; only every other filler is named, F0, F2
    // and so on.
    for (int i = 0; i < fillers; i += 2)
      owner.Components(i + 1)->SetName(QStringLiteral("F%1").arg(i));
    auto* a = new TComponent(&owner);
    auto* b = new TSample(&owner);
    a->SetName("Alpha");
    EXPECT_THROW(b->SetName("ALPHA"), EComponentError);
    b->SetName("Beta_2");
    a->SetName("alpha");
    EXPECT_EQ(owner.FindComponent("BETA_2"), b);
    EXPECT_EQ(owner.FindComponent("ALPHA"), a);
    EXPECT_EQ(owner.FindComponent("Gamma"), nullptr);
    b->SetName("Gamma");
    EXPECT_EQ(owner.FindComponent("beta_2"), nullptr);
    EXPECT_EQ(owner.FindComponent("GAMMA"), b);
    // Moving b must keep its name findable wherever it sits in the list.
    b->SetComponentIndex(0);
    EXPECT_EQ(owner.FindComponent("gamma"), b);
    a->Free();
    EXPECT_EQ(owner.FindComponent("alpha"), nullptr);
    auto* c = new TComponent(nullptr);
    c->SetName("Alpha");
    owner.InsertComponent(c);
    EXPECT_EQ(owner.FindComponent("ALPHA"), c);
    TComponent other(nullptr);
    // Moving c to another owner must drop its name from the first owner's lookup and add it to the
    // new one.
    other.InsertComponent(c);
    EXPECT_EQ(owner.FindComponent("ALPHA"), nullptr);
    EXPECT_EQ(other.FindComponent("alpha"), c);
    auto* last = new TSample(&owner);
    // Heard: every filler, a, b, c on its insertion into owner, and last; c's move to other is not
    // an insertion into owner.
    EXPECT_EQ(listener->heard.size(), fillers + 4);
    EXPECT_EQ(listener->heard.back(), last);
    // After b moved to the front the order is b, listener, first filler, so F0 sits at index 2.
    EXPECT_EQ(owner.FindComponent("F0"), owner.Components(2));
  }
}

TEST(Component, ComponentsKeepInsertionOrderAndIndexCanMove) {
  TComponent owner(nullptr);
  TComponent* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = new TComponent(&owner);
    c[i]->SetName(QStringLiteral("C%1").arg(i));
  }
  EXPECT_EQ(owner.Components(2), c[2]);
  EXPECT_EQ(c[1]->ComponentIndex(), 1);
  // C2 moves to the front and the others shift up: C2, C0, C1.
  c[2]->SetComponentIndex(0);
  EXPECT_EQ(owner.Components(0), c[2]);
  EXPECT_EQ(owner.Components(1), c[0]);
  // Only indexes 0 to 2 exist.
  EXPECT_THROW(owner.Components(3), EListError);
  TComponent other(nullptr);
  other.InsertComponent(c[0]);  // moves it
  EXPECT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(c[0]->Owner(), &other);
}

TEST(Component, DestroyingFlagAndDeleteWithoutFree) {
  TComponent owner(nullptr);
  auto* child = new TSample(&owner);
  bool sawDestroying = false;
  struct TProbe : TComponent {
    using TComponent::TComponent;
    bool* seen = nullptr;
    // Checked in the probe's destructor: by then it must already be out of its owner's list and
    // marked as being destroyed.
    ~TProbe() override { *seen = Owner() == nullptr && ComponentState().Contains(csDestroying); }
  };
  auto* probe = new TProbe(child);
  probe->seen = &sawDestroying;
  // Plain delete must still take child out of owner's list and destroy what child owns.
  delete child;  // works without Free too
  EXPECT_TRUE(sawDestroying);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TComponent* gGlobalRoot = nullptr;
// Matches the single root by name ignoring case; any other name gives null.
TComponent* FindTestGlobal(const QString& name) {
  return gGlobalRoot != nullptr && gGlobalRoot->Name().compare(name, Qt::CaseInsensitive) == 0
             ? gGlobalRoot
             : nullptr;
}

TEST(Component, GlobalLookupAsksRegisteredProcedures) {
  TComponent dm(nullptr);
  dm.SetName("MainDM");
  gGlobalRoot = &dm;
  // Nothing registered yet, so the lookup finds nothing.
  EXPECT_EQ(FindGlobalComponent("maindm"), nullptr);
  RegisterFindGlobalComponentProc(&FindTestGlobal);
  EXPECT_EQ(FindGlobalComponent("maindm"), &dm);
  UnregisterFindGlobalComponentProc(&FindTestGlobal);
  // After unregistering, the same name is no longer found.
  EXPECT_EQ(FindGlobalComponent("maindm"), nullptr);
  // Cleared because the global outlives dm.
  gGlobalRoot = nullptr;
}

}  // namespace
