/*
 * Keeps a list's saved searches in the per-user registry store. WriteSearch turns one search into
 * one subkey under SearchKey(), named by the time of saving, and ReadSearch turns a subkey back
 * into a search. TOrvSearchObjects builds on these two. LoadFromRegistry reads the list's subkeys
 * once. SaveSearch makes a search current and writes it only when its filter is new, and
 * SaveSearch and SetFixed maintain the value named by the list id that holds the fixed filter.
 * Store access runs inside Quietly, so a thrown store error is logged and the caller sees false or
 * an empty name.
 */
#include "db/saved_searches.h"

#include "core/messages.h"
#include "core/model_containers.h"
#include "platform/rtl/regstore.h"
#include "platform/rtl/sysutils.h"

#include <QtCore/QDateTime>

namespace {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");
const QString kCellPrefix = QStringLiteral("Cell_");

regstore::Path SearchKey() {
  return regstore::Path{kRoot} + TOrvSearchObjects::KeyPath().split(QLatin1Char('\\'));
}

// Empty both for a missing value and for one that is neither a string nor an expandable string, so
// callers cannot tell absence from empty text.
QString ReadText(const regstore::Path& key, const QString& name) {
  regstore::Value v;
  if (!regstore::GetValue(key, name, v)) return {};
  return v.type == regstore::kString || v.type == regstore::kExpandString ? v.text : QString();
}

regstore::Value Text(const QString& name, const QString& text) {
  regstore::Value v;
  v.name = name;
  v.type = regstore::kString;
  v.text = text;
  return v;
}

// Writes of single values are not reported to the user; the log keeps them.
template <class Fn>
bool Quietly(const char* what, Fn fn) {
  // Only Exception is caught; its message is logged under `what`, and false then stands for a
  // thrown write as well as a failed one.
  try {
    return fn();
  } catch (const Exception& e) {
    orvmsg::WriteLog(QString::fromUtf8(what) + QStringLiteral(": ") + e.Message(),
                     QStringLiteral("Search Keys"), 0, 0);
    return false;
  }
}

QDateTime SystemClock() { return QDateTime::currentDateTime(); }
// Read by WriteSearch on each save to name the subkey; SetSearchClock replaces it.
TSearchClock gClock = &SystemClock;

}  // namespace

void SetSearchClock(TSearchClock clock) { gClock = clock != nullptr ? clock : &SystemClock; }

// ---- one search --------------------------------------------------------------------------

TOrvSearchObject::TOrvSearchObject(TCollection* collection)
    : TCollectionItem(collection), cells_(new TOrvSearchObjectCells(this)) {}

TOrvSearchObject::~TOrvSearchObject() { delete cells_; }

QString WriteSearch(TOrvSearchObject* search, const QString& listId) {
  if (search == nullptr || search->Filter.isEmpty()) return {};
  std::vector<regstore::Value> values = {
      Text(QStringLiteral("ListId"), listId), Text(QStringLiteral("Filter"), search->Filter),
      Text(QStringLiteral("DisplayText"), search->DisplayText),
      Text(QStringLiteral("States"), search->States)};
  TOrvSearchObjectCells* cells = search->Cells();
  for (int i = 0; i < cells->Count(); ++i) {
    const TOrvSearchObjectCell* c = cells->GetItem(i);
    // A cell without a field name is keyed by its column number, e.g. column 3, row 2 gives
    // "Cell_3_2"; ReadSearch tells the two forms apart by the character after the prefix.
    const QString field = c->FieldName.isEmpty() ? QString::number(c->Col) : c->FieldName;
    values.push_back(
        Text(kCellPrefix + field + QLatin1Char('_') + QString::number(c->Row), c->Text));
  }
  // The subkey's name is the time of saving; a name another save took already moves on by a
  // millisecond, so that no search overwrites another.
  QDateTime at = gClock();
  QString written;
  Quietly("WriteSearch", [&] {
    // A false answer from CreateNewKey is taken as a name already in use, so the next attempt is
    // one millisecond later, for up to 10000 attempts; all values go in with the key in that one
    // call.
    for (int attempt = 0; attempt < 10000; ++attempt, at = at.addMSecs(1)) {
      const QString name = at.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
      if (regstore::CreateNewKey(SearchKey() << name, values)) {
        written = name;
        return true;
      }
    }
    return false;
  });
  return written;
}

void ReadSearch(TOrvSearchObject* search, const QString& subkey) {
  const regstore::Path key = SearchKey() << subkey;
  search->Filter = ReadText(key, QStringLiteral("Filter"));
  search->DisplayText = ReadText(key, QStringLiteral("DisplayText"));
  search->States = ReadText(key, QStringLiteral("States"));
  for (const QString& name : regstore::ValueNames(key)) {
    if (!name.startsWith(kCellPrefix)) continue;
    // The row is what follows the last underscore, so a field name may itself hold underscores:
    // "Cell_NAME_X_0" gives field NAME_X, row 0.
    const qsizetype p = name.lastIndexOf(QLatin1Char('_'));
    // 5 is the length of "Cell_"; middle is the text between the prefix and the last underscore.
    const QString middle = name.mid(5, p - 5);
    const QChar sixth = name.size() > 5 ? name[5] : QChar();
    int col = 0;
    int row = 0;
    QString field;
    bool ok = p > 4 && TryStrToInt(name.mid(p + 1, 100), row);
    // A digit 1 to 9 right after the prefix means a column number; anything else is a field name
    // and leaves col at 0.
    if (ok && sixth >= QLatin1Char('1') && sixth <= QLatin1Char('9')) {
      ok = TryStrToInt(middle, col);
    } else {
      field = middle;
    }
    if (!ok) {
      // A damaged cell costs only itself: the other cells and searches still load.
      orvmsg::WriteLog(QStringLiteral("Skipped the damaged value \"%1\" of search %2")
                           .arg(name, subkey),
                       QStringLiteral("Search Keys"), 0, 0);
      continue;
    }
    TOrvSearchObjectCell* cell = search->Cells()->Add();
    cell->Col = col;
    cell->Row = row;
    cell->FieldName = field;
    cell->Text = ReadText(key, name);
  }
}

// ---- the list's searches -----------------------------------------------------------------

TOrvSearchObjects::TOrvSearchObjects(TPersistent* owner, TClass itemClass)
    : TCollection(itemClass != nullptr ? itemClass : TOrvSearchObject::StaticClass(), owner) {}

const QString& TOrvSearchObjects::KeyPath() {
  static const QString path = QStringLiteral("Software\\Kestrand\\Kestrand\\Search Keys");
  return path;
}

QString TOrvSearchObjects::ListId() const {
  if (!listId_.isEmpty()) return listId_;
  auto* list = dynamic_cast<TNamedCollectionItem*>(Owner());
  return list != nullptr ? list->GetName() : QString();
}

void TOrvSearchObjects::LoadFromRegistry() {
  if (loaded_) return;
  loaded_ = true;
  // The store is read only while the collection holds at most FixedCount + 1 searches; with
  // exactly FixedCount, the no-filter search is added first.
  if (Count() <= FixedCount + 1) {
    if (Count() == FixedCount) Add();  // the search that stands for no filter
    const regstore::Path key = SearchKey();
    const QString id = ListId();
    Quietly("LoadFromRegistry", [&] {
      if (!regstore::KeyExists(key)) return false;
      QStringList names = regstore::KeyNames(key);
      // Deletes from the front of the name list until 100 remain, e.g. 103 subkeys lose the first
      // 3; this prunes the subkeys of every list, not only this one.
      while (names.size() > kMaxSavedSearches) {
        regstore::DeleteKey(regstore::Path(key) << names.takeFirst());
      }
      const QString fixedFilter = ReadText(key, id);
      // Walks the names from the back, adding later-named subkeys first; subkeys whose ListId
      // differs belong to other lists and are skipped.
      for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (ReadText(regstore::Path(key) << names[i], QStringLiteral("ListId")) != id) continue;
        TOrvSearchObject* search = Add();
        ReadSearch(search, names[i]);
        // If several searches match the fixed filter, each moves to index 1 in turn, and all of
        // them stay marked current.
        if (!fixedFilter.isEmpty() && fixedFilter == search->Filter) {
          fixed_ = true;
          search->Current = true;
          search->SetIndex(1);
        }
      }
      return true;
    });
  }
  // FixedCount is consumed by the first load. Position becomes the index of the first current
  // search, or -1 when there is none.
  FixedCount = 0;
  Position = -1;
  for (int i = 0; i < Count(); ++i) {
    if (Item(i)->Current) {
      Position = i;
      break;
    }
  }
  HasCurrent = Position >= 0;
}

TOrvSearchObject* TOrvSearchObjects::GetCurrent() const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Current) return Item(i);
  return nullptr;
}

TOrvSearchObject* TOrvSearchObjects::SelectByFilter(const QString& filter) {
  TOrvSearchObject* found = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TOrvSearchObject* s = Item(i);
    // Every search is re-marked, so an earlier current one is cleared; among equal filters, the
    // last one is answered.
    s->Current = s->Filter == filter;
    if (s->Current) found = s;
  }
  if (found != nullptr && Count() > 1) found->SetIndex(1);
  return found;
}

TOrvSearchObject* TOrvSearchObjects::SaveSearch(std::unique_ptr<TOrvSearchObject> search) {
  const regstore::Path key = SearchKey();
  const QString id = ListId();
  // Saving any search first removes the list's fixed-filter value. fixFilter writes it back with
  // the new current filter only while fixed_ is set and the key could be opened.
  const bool opened = Quietly("SaveSearch", [&] {
    if (!regstore::CreateKey(key)) return false;
    regstore::DeleteValue(key, id);
    return true;
  });
  auto fixFilter = [&](const QString& filter) {
    if (fixed_ && opened && !filter.isEmpty())
      Quietly("SaveSearch", [&] { return regstore::SetValue(key, Text(id, filter)); });
  };
  for (int i = 0; i < Count(); ++i) Item(i)->Current = false;
  for (int i = 0; i < Count(); ++i) {
    TOrvSearchObject* held = Item(i);
    // A held search with the same filter is reused, and the passed search is destroyed with its
    // unique_ptr on return; nothing is written to the store.
    if (held->Filter != search->Filter) continue;
    held->Current = true;
    fixFilter(held->Filter);
    return held;
  }
  // The collection takes ownership through SetCollection; index 0 stays in place and the new
  // search goes right behind it.
  TOrvSearchObject* added = search.release();
  added->Current = true;
  added->SetCollection(this);
  if (Count() > 1) added->SetIndex(1);
  fixFilter(added->Filter);
  WriteSearch(added, id);
  return added;
}

void TOrvSearchObjects::SetFixed(bool value) {
  fixed_ = value;
  const regstore::Path key = SearchKey();
  const QString id = ListId();
  // The list's value is removed and then rewritten only when fixing a current search that has a
  // filter; fixed_ changes even if the key cannot be opened.
  Quietly("SetFixed", [&] {
    if (!regstore::CreateKey(key)) return false;
    regstore::DeleteValue(key, id);
    TOrvSearchObject* current = GetCurrent();
    if (value && current != nullptr && !current->Filter.isEmpty())
      regstore::SetValue(key, Text(id, current->Filter));
    return true;
  });
}

ORV_DESCRIBE(TOrvSearchObjectCell) {
  c.Prop("Row", &TOrvSearchObjectCell::Row);
  c.Prop("Col", &TOrvSearchObjectCell::Col);
  c.Prop("Text", &TOrvSearchObjectCell::Text);
  c.Prop("FieldName", &TOrvSearchObjectCell::FieldName);
}

ORV_DESCRIBE(TOrvSearchObjectCells) {}

ORV_DESCRIBE(TOrvSearchObject) {
  c.Prop("DisplayText", &TOrvSearchObject::DisplayText);
  c.Prop("Filter", &TOrvSearchObject::Filter);
  c.Prop("States", &TOrvSearchObject::States);
  c.Prop("Current", &TOrvSearchObject::Current).Default(0);
}

ORV_DESCRIBE(TOrvSearchObjects) { c.Prop("FixedCount", &TOrvSearchObjects::FixedCount); }
