#pragma once
// The saved searches of one list: the searches a list definition brings (at the head), and
// the searches its user applied, kept in the per-user registry store so that the search form
// can offer them again and one can be fixed as the list's standing filter.
//
// Store layout, under HKEY_CURRENT_USER\Software\Kestrand\Kestrand\Search Keys (every value a
// string; other programs of the user read it, so the names stay as they are):
//   value <list id>      the fixed filter of that list, present only while it is fixed
//   subkey yyyymmddhhnnsszzz (one per search of every list, the time of saving, so that name
//   order is time order) with "ListId", "Filter", "DisplayText", "States" and
//   "Cell_<field name or column>_<row>" = the criterion text.
// At most 100 subkeys are kept; loading deletes the oldest beyond that. A search is written
// as one new subkey in one change of the store: two clients saving at once never share a
// subkey (a taken name moves on by a millisecond) and never see half a search.
#include "platform/classes/collection.h"

#include <QtCore/QDateTime>

#include <memory>

class TOrvSearchObjectCell : public TCollectionItem {
  ORV_CLASS(TOrvSearchObjectCell, TCollectionItem)
  using TCreateArg = TCollection;
  explicit TOrvSearchObjectCell(TCollection* collection) : TCollectionItem(collection) {}

  int Row = 0;  // the criterion column of the search grid
  int Col = 0;  // the grid row (property) at the time of saving; FieldName decides first
  QString Text;
  QString FieldName;
};

class TOrvSearchObjectCells : public TCollection {
  ORV_CLASS(TOrvSearchObjectCells, TCollection)
  explicit TOrvSearchObjectCells(TPersistent* owner)
      : TCollection(TOrvSearchObjectCell::StaticClass(), owner) {}
  TOrvSearchObjectCell* GetItem(int index) const {
    return static_cast<TOrvSearchObjectCell*>(Items(index));
  }
  TOrvSearchObjectCell* Add() { return static_cast<TOrvSearchObjectCell*>(TCollection::Add()); }
};

class TOrvSearchObject : public TCollectionItem {
  ORV_CLASS(TOrvSearchObject, TCollectionItem)
  using TCreateArg = TCollection;
  // nullptr makes an unowned search (for SaveSearch).
  explicit TOrvSearchObject(TCollection* collection);
  ~TOrvSearchObject() override;

  bool Current = false;
  bool Predefined = false;  // made by the list definition: a filter and no cells
  QString DisplayText;
  QString Filter;  // equal filters (compared exactly) are the same search
  QString States;  // "1" at n + 1 when state n was chosen
  TOrvSearchObjectCells* Cells() const { return cells_; }

 private:
  TOrvSearchObjectCells* cells_;
};

class TOrvSearchObjects : public TCollection {
  ORV_CLASS(TOrvSearchObjects, TCollection)
  // The owner (the list description) is kept, not owned.
  TOrvSearchObjects(TPersistent* owner, TClass itemClass);

  static constexpr int kMaxSavedSearches = 100;
  static const QString& KeyPath();  // below HKEY_CURRENT_USER

  TOrvSearchObject* Add() { return static_cast<TOrvSearchObject*>(TCollection::Add()); }
  TOrvSearchObject* Item(int index) const { return static_cast<TOrvSearchObject*>(Items(index)); }
  TOrvSearchObject* GetItem(int index) const { return Item(index); }
  // The list identifier in the store: SetListId's text, else the owner's name.
  QString ListId() const;
  void SetListId(const QString& id) { listId_ = id; }

  // Reads the list's searches once: newest first after the searches already held, the fixed
  // one current at index 1. Also settles HasCurrent and Position for the list's next open.
  void LoadFromRegistry();
  bool Loaded() const { return loaded_; }
  // The first search marked current; nullptr when none.
  TOrvSearchObject* GetCurrent() const;
  // Marks the searches whose filter equals `filter`; the last equal one moves to index 1
  // and is answered (nullptr when none).
  TOrvSearchObject* SelectByFilter(const QString& filter);
  // Records an applied search and makes it current: an equal filter already held is reused
  // (search is dropped), a new one joins at index 1 and is written to the store.
  TOrvSearchObject* SaveSearch(std::unique_ptr<TOrvSearchObject> search);
  // Fixes (or unfixes) the current search's filter as the list's standing filter.
  void SetFixed(bool value);
  bool Fixed() const { return fixed_; }

  int FixedCount = 0;  // the predefined mark: searches at the head from the list definition
  bool HasCurrent = false;
  int Position = -1;

 private:
  bool loaded_ = false;
  bool fixed_ = false;
  QString listId_;
};

// The time that names a new search's subkey (local time); nullptr restores the system clock.
using TSearchClock = QDateTime (*)();
void SetSearchClock(TSearchClock clock);

// One search as a new subkey of the store (nothing for an empty filter); answers the subkey's
// name, empty when nothing was written.
QString WriteSearch(TOrvSearchObject* search, const QString& listId);
// One subkey into a search; a "Cell_" value whose numbers do not read is logged and skipped.
void ReadSearch(TOrvSearchObject* search, const QString& subkey);
