/*
 * Answers access questions by scanning a flat list of entries in the order they were added. A
 * control is placed by two things: the nearest owner that is a client form, and the control's own
 * IAccessObject id. A name matches when an entry's name is a prefix of it. The direct lookups
 * compare these keys on each entry. The queries for entries below first pick a base entry, then
 * collect every id reachable from it through ParentID, and take the first entry in list order
 * whose parent is in that set. The list owns its entries and frees them in ClearEntries, which the
 * destructor calls.
 */
#include "db/access_registry.h"

#include "core/root_environment.h"
#include "db/access_controls.h"
#include "platform/classes/component.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

ORV_DESCRIBE(TOrvAccessEntry) {}
ORV_DESCRIBE(TOrvAccessObjects) { c.Implements<IAccessObjects>(); }

namespace orvaccessobj {

bool OwningFormID(TComponent* control, int& formID) {
  // The walk starts at the control's owner, so a control that is itself a client form is never its
  // own form. A null control, or one with no such owner, gives false and leaves formID untouched.
  for (TComponent* o = control != nullptr ? control->Owner() : nullptr; o != nullptr;
       o = o->Owner()) {
    if (auto* form = Supports<IXOrvClientForm>(o)) {
      formID = form->GetItemID();
      return true;
    }
  }
  return false;
}

int ObjectIDOf(TComponent* control) {
  auto* object = Supports<IAccessObject>(control);
  // 0 also matches entries stored with ObjectID 0, so a control without IAccessObject is looked up
  // against the entries kept for the form itself.
  return object != nullptr ? object->GetAccessID() : 0;
}

}  // namespace orvaccessobj

TOrvAccessObjects::~TOrvAccessObjects() { ClearEntries(); }

TOrvAccessEntry* TOrvAccessObjects::AddEntry(int formID, int operation, bool allowed, int entryID,
                                             int parentID, int objectID, const QString& name) {
  auto* e = new TOrvAccessEntry;
  e->FormID = formID;
  e->Operation = operation;
  e->Allowed = allowed;
  e->EntryID = entryID;
  e->ParentID = parentID;
  e->ObjectID = objectID;
  e->Name = name;
  Add(e);
  return e;
}

void TOrvAccessObjects::ClearEntries() {
  // Going from the back keeps the indices of the items not yet visited stable. Each pointer leaves
  // the list before its object is freed.
  for (int i = Count() - 1; i >= 0; --i) {
    TOrvAccessEntry* e = Entry(i);
    Delete(i);
    delete e;
  }
}

TOrvAccessEntry* TOrvAccessObjects::FindEntry(TComponent* control, const QString& name,
                                              int operation) {
  int formID = 0;
  if (!orvaccessobj::OwningFormID(control, formID)) return nullptr;
  const int objectID = orvaccessobj::ObjectIDOf(control);
  for (int i = 0; i < Count(); ++i) {
    TOrvAccessEntry* e = Entry(i);
    // The first match in list order wins, not the longest prefix. With entries "Grid" and
    // "GridCol" both beginning "GridColumn1", whichever was added first is returned.
    if (e->FormID == formID && e->ObjectID == objectID && e->Operation == operation &&
        e->MatchesName(name))
      return e;
  }
  return nullptr;
}

bool TOrvAccessObjects::IsAllowed(TComponent* control, const QString& name, int operation) {
  const TOrvAccessEntry* e = FindEntry(control, name, operation);
  // Only an existing entry with Allowed false denies; a missing entry allows.
  return e == nullptr || e->Allowed;
}

TOrvAccessEntry* TOrvAccessObjects::FindChildEntry(TOrvAccessEntry* entry, const QString& name,
                                                   int operation) {
  if (entry == nullptr) return nullptr;
  for (int i = 0; i < Count(); ++i) {
    TOrvAccessEntry* e = Entry(i);
    // Only direct children count here, and unlike FindBelow the form id is never compared.
    if (e->ParentID == entry->EntryID && e->Operation == operation && e->MatchesName(name))
      return e;
  }
  return nullptr;
}

bool TOrvAccessObjects::IsAllowedBelow(TComponent* control, const QString& name, int operation) {
  int formID = 0;
  if (!orvaccessobj::OwningFormID(control, formID)) return true;
  // The control's caption path chooses the base entry: the first of that form and access id whose
  // name is a prefix of the path.
  const QString path = orvaccessutils::ComponentCaption(control);
  if (path.isEmpty()) return true;
  const int objectID = orvaccessobj::ObjectIDOf(control);
  for (int i = 0; i < Count(); ++i) {
    const TOrvAccessEntry* base = Entry(i);
    if (base->FormID == formID && base->ObjectID == objectID && base->MatchesName(path)) {
      // The first base that matches decides, even when nothing below it matches; later bases are
      // never tried. Passing formID keeps the descendants to the same form.
      const TOrvAccessEntry* e = FindBelow(base, name, operation, &formID);
      return e == nullptr || e->Allowed;
    }
  }
  return true;
}

bool TOrvAccessObjects::IsAllowedByName(const QString& formName, const QString& name,
                                        int formObjectID, int operation) {
  if (formName.isEmpty()) return true;
  for (int i = 0; i < Count(); ++i) {
    const TOrvAccessEntry* base = Entry(i);
    // The base is chosen by access id and name prefix alone, with no form id.
    if (base->ObjectID == formObjectID && base->MatchesName(formName)) {
      // With no form id given, descendants of any form count.
      const TOrvAccessEntry* e = FindBelow(base, name, operation, nullptr);
      return e == nullptr || e->Allowed;
    }
  }
  return true;
}

namespace {

// The entry ids whose children lie below base: base's own id and, transitively, the ids of
// those children. Each id is taken once, so a cycle in the stored parent ids ends here.
QSet<int> ParentsBelow(const TOrvAccessObjects& list, const TOrvAccessEntry* base) {
  // The parent-to-children map is rebuilt on every call. Each query therefore costs a pass over
  // the whole list and sees entries added since the last query.
  QMultiHash<int, int> children;
  for (int i = 0; i < list.Count(); ++i)
    children.insert(list.Entry(i)->ParentID, list.Entry(i)->EntryID);
  QSet<int> reached{base->EntryID};
  QList<int> todo{base->EntryID};
  while (!todo.isEmpty()) {
    // takeLast makes the walk depth-first; the order does not change the resulting set.
    const int id = todo.takeLast();
    for (auto it = children.constFind(id); it != children.cend() && it.key() == id; ++it) {
      if (!reached.contains(it.value())) {
        reached.insert(it.value());
        todo.append(it.value());
      }
    }
  }
  return reached;
}

}  // namespace

bool TOrvAccessObjects::LiesBelow(const TOrvAccessEntry* entry, const TOrvAccessEntry* base) const {
  if (entry == nullptr || base == nullptr) return false;
  // Example: base has EntryID 5, entry A has EntryID 7 and ParentID 5, entry B has ParentID 7. The
  // set is {5, 7}, so both A and B lie below. The base itself lies below only when its own
  // ParentID is in the set.
  return ParentsBelow(*this, base).contains(entry->ParentID);
}

TOrvAccessEntry* TOrvAccessObjects::FindBelow(const TOrvAccessEntry* base, const QString& name,
                                              int operation, const int* formID) const {
  const QSet<int> parents = ParentsBelow(*this, base);
  for (int i = 0; i < Count(); ++i) {
    TOrvAccessEntry* e = Entry(i);
    // Depth is not considered: a deeper descendant added earlier wins over a direct child added
    // later.
    if (e->Operation == operation && (formID == nullptr || e->FormID == *formID) &&
        e->MatchesName(name) && parents.contains(e->ParentID))
      return e;
  }
  return nullptr;
}
