#include "component.h"

#include "filer.h"
#include "insertnotices.h"
#include "rtlclasses.h"

#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {
// The runtime's classes are described as soon as the object model is linked in.
const bool kRuntimeClassesDescribed = (DescribeRuntimeClasses(), true);

// What an owner of many components keeps so that filling it stays linear: its components by
// case-folded name (the first of each name) for the check of every new name, and those of
// them that hear insertions, found among components_[0, scanned).
struct TOwnerBook {
  QHash<QString, TComponent*> names;
  std::vector<TComponent*> listeners;
  size_t scanned = 0;
};
// Below this a pass over the list costs no more, and every owned component hears every
// insertion as it always did.
constexpr size_t kBookFrom = 32;

std::mutex gBooksLock;
std::unordered_map<const TComponent*, TOwnerBook>& Books() {
  static auto* books = new std::unordered_map<const TComponent*, TOwnerBook>;
  return *books;
}

TOwnerBook* FindBook(const TComponent* owner) {
  auto it = Books().find(owner);
  return it == Books().end() ? nullptr : &it->second;
}

std::vector<TClass>& InsertListenerClasses() {
  static std::vector<TClass> classes;
  return classes;
}

bool HearsInserts(TComponent* c) {
  for (TClass cls : InsertListenerClasses())
    if (c->ClassType()->InheritsFrom(cls)) return true;
  return false;
}

void AddName(TOwnerBook& book, TComponent* c, const QString& name) {
  if (name.isEmpty()) return;
  const QString key = name.toCaseFolded();
  if (!book.names.contains(key)) book.names.insert(key, c);
}

// Forgets c under name; another of the same name (only a rename without checks makes one)
// takes its place.
void DropName(TOwnerBook& book, const std::vector<TComponent*>& list, TComponent* c,
              const QString& name) {
  if (name.isEmpty()) return;
  const QString key = name.toCaseFolded();
  auto it = book.names.find(key);
  if (it == book.names.end() || *it != c) return;
  book.names.erase(it);
  for (TComponent* other : list)
    if (other != c && other->Name().size() == name.size() && other->Name().toCaseFolded() == key) {
      book.names.insert(key, other);
      return;
    }
}

}  // namespace

void HearInsertsIntoOwner(TClass cls) {
  std::lock_guard lock(gBooksLock);
  InsertListenerClasses().push_back(cls);
}

ORV_DESCRIBE(TComponent) {
  c.Prop("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  c.Prop("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
  c.Implements<IInterfaceComponentReference>();
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() { Teardown(); }

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  Teardown();
}

void TComponent::Teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  Destroying();
  // Subscribers hear of the removal while this component is still in its owner's list.
  while (!freeNotifies_.empty()) {
    TComponent* subscriber = freeNotifies_.back();
    freeNotifies_.pop_back();
    subscriber->RemoveNotification(this);
    subscriber->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

IInterface* TComponent::QueryInterface(const TGUID& iid) {
  if (IInterface* own = GetInterface(iid)) return own;
  return vclComObject_ != nullptr ? vclComObject_->QueryInterface(iid) : nullptr;
}

IInterface* ObjectInterface(TObject* object, const TGUID& iid) {
  if (object == nullptr) return nullptr;
  if (auto* c = dynamic_cast<TComponent*>(object)) return c->QueryInterface(iid);
  return object->GetInterface(iid);
}

bool IsValidIdent(const QString& name) {
  if (name.isEmpty()) return false;
  auto letter = [](QChar ch) {
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
           (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch == QLatin1Char('_');
  };
  if (!letter(name.at(0))) return false;
  for (QChar ch : name) {
    if (!letter(ch) && !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))) return false;
  }
  return true;
}

void TComponent::SetName(const QString& name) {
  if (name_ == name) return;
  if (!name.isEmpty() && !IsValidIdent(name)) {
    throw EComponentError(QStringLiteral("\"%1\" is not a valid component name").arg(name));
  }
  if (owner_ != nullptr) {
    owner_->ValidateRename(this, name_, name);
  } else {
    ValidateRename(nullptr, name_, name);
  }
  const QString old = name_;
  ChangeName(name);
  if (owner_ == nullptr) return;
  std::lock_guard lock(gBooksLock);
  if (TOwnerBook* book = FindBook(owner_)) {
    DropName(*book, owner_->components_, this, old);
    AddName(*book, this, name_);
  }
}

void TComponent::ValidateRename(TComponent* component, const QString& curName,
                                const QString& newName) {
  if (component != nullptr && curName.compare(newName, Qt::CaseInsensitive) != 0 &&
      component->owner_ == this) {
    TComponent* existing = FindComponent(newName);
    if (existing != nullptr && existing != component) {
      throw EComponentError(QStringLiteral("Duplicate component name: \"%1\"").arg(newName));
    }
  }
}

void TComponent::ReadyPendingComponents() {
  componentsPending_ = false;
  MakeComponents();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError(QStringLiteral("List index (%1) out of bounds").arg(index));
  }
  return components_[size_t(index)];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (owner_ == nullptr) return;
  auto& list = owner_->components_;
  const int current = ComponentIndex();
  if (current < 0) return;
  index = std::clamp(index, 0, int(list.size()) - 1);
  if (index == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
  // The listeners follow the list's order: found again on the next insertion.
  std::lock_guard lock(gBooksLock);
  if (TOwnerBook* book = FindBook(owner_)) {
    book->listeners.clear();
    book->scanned = 0;
  }
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  ReadyComponents();
  if (components_.size() >= kBookFrom) {
    std::lock_guard lock(gBooksLock);
    if (const TOwnerBook* book = FindBook(this)) {
      const QString key = name.toCaseFolded();
      TComponent* c = book->names.value(key, nullptr);
      if (c == nullptr || c->name_.toCaseFolded() == key) return c;
      // Renamed without SetName: a pass over the list below.
    }
  }
  for (TComponent* c : components_) {
    // Folding keeps the length: most names are told apart without comparing them.
    if (c->name_.size() == name.size() && c->name_.compare(name, Qt::CaseInsensitive) == 0)
      return c;
  }
  // Cyrillic and other letters fold beyond the simple comparison above; an ASCII name has
  // nothing more to find (and folding every name costs an allocation each).
  bool ascii = true;
  for (QChar ch : name) ascii = ascii && ch.unicode() < 0x80;
  if (ascii) return nullptr;
  const QString folded = name.toCaseFolded();
  for (TComponent* c : components_) {
    if (c->name_.toCaseFolded() == folded) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr) return;
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  ReadyComponents();
  ValidateRename(component, QString(), component->name_);
  components_.push_back(component);
  ++listChanges_;
  component->owner_ = this;
  {
    std::lock_guard lock(gBooksLock);
    if (TOwnerBook* book = FindBook(this)) {
      AddName(*book, component, component->name_);
    } else if (components_.size() >= kBookFrom) {
      book = &Books()[this];
      for (TComponent* c : components_) AddName(*book, c, c->name_);
    }
  }
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->owner_ != this) return;
  Notification(component, opRemove);
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) {
    const size_t index = size_t(it - components_.begin());
    components_.erase(it);
    std::lock_guard lock(gBooksLock);
    if (TOwnerBook* book = FindBook(this)) {
      DropName(*book, components_, component, component->name_);
      if (index < book->scanned) {
        --book->scanned;
        book->listeners.erase(
            std::remove(book->listeners.begin(), book->listeners.end(), component),
            book->listeners.end());
      }
    }
  }
  ++listChanges_;
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  Destroying();
  {
    // All of them go: nothing to keep in step one by one.
    std::lock_guard lock(gBooksLock);
    Books().erase(this);
  }
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    ++listChanges_;
    c->owner_ = nullptr;
    c->Free();
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (owner_ != nullptr && component == owner_) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    state_.Include(csFreeNotification);
    component->FreeNotification(this);
  }
}

void TComponent::RemoveNotification(TComponent* component) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
  if (it != freeNotifies_.end()) freeNotifies_.erase(it);
  if (freeNotifies_.empty()) state_.Exclude(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  RemoveNotification(component);
  component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) RemoveNotification(component);
  if (components_.empty()) return;
  if (operation == opInsert && components_.size() >= kBookFrom) {
    // Those before the last are complete, so their class answers for them; the last may
    // still be in its constructor (inserting helpers beside itself): it is asked each time.
    QVarLengthArray<TComponent*, 16> told;
    {
      std::lock_guard lock(gBooksLock);
      TOwnerBook* book = FindBook(this);
      if (book != nullptr) {
        for (; book->scanned + 1 < components_.size(); ++book->scanned) {
          TComponent* c = components_[book->scanned];
          if (c != component && HearsInserts(c)) book->listeners.push_back(c);
        }
        told.append(book->listeners.data(), qsizetype(book->listeners.size()));
      }
    }
    TComponent* last = components_.back();
    if (last != component && HearsInserts(last)) told.push_back(last);
    const quint64 stamp = listChanges_;
    for (TComponent* c : told) {
      if (listChanges_ == stamp ||
          std::find(components_.begin(), components_.end(), c) != components_.end())
        c->Notification(component, opInsert);
    }
    return;
  }
  // A copy: a handler may free or move components while the notification runs. Only
  // after the list changed is each one looked up again (the look-up makes a pass O(n^2)).
  // Kept on the stack for most lists: a removal notifies every component under the owner.
  const QVarLengthArray<TComponent*, 64> owned(components_.begin(), components_.end());
  const quint64 stamp = listChanges_;
  for (TComponent* c : owned) {
    if (listChanges_ == stamp ||
        std::find(components_.begin(), components_.end(), c) != components_.end()) {
      c->Notification(component, operation);
    }
  }
}

void TComponent::SetComponentStateFlag(TComponentStateItem flag, bool on) {
  if (on) {
    state_.Include(flag);
  } else {
    state_.Exclude(flag);
  }
}

void TComponent::SetDesigning(bool on, bool children) {
  SetComponentStateFlag(csDesigning, on);
  if (children) {
    for (TComponent* c : components_) c->SetDesigning(on, true);
  }
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  (void)root;
  for (TComponent* c : components_) {
    if (!c->HasParent()) proc(c);
  }
}

namespace {
std::vector<TFindGlobalComponent>& GlobalProcs() {
  static auto* procs = new std::vector<TFindGlobalComponent>;
  return *procs;
}
}  // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  auto& procs = GlobalProcs();
  if (std::find(procs.begin(), procs.end(), proc) == procs.end()) procs.push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  auto& procs = GlobalProcs();
  procs.erase(std::remove(procs.begin(), procs.end(), proc), procs.end());
}

TComponent* FindGlobalComponent(const QString& name) {
  for (TFindGlobalComponent proc : GlobalProcs()) {
    if (TComponent* c = proc(name)) return c;
  }
  return nullptr;
}

void TComponent::DefineProperties(TFiler* filer) {
  auto word = [this](int shift) -> TTextValue {
    return TTextValue::MakeInt(qint16((quint32(designInfo_) >> shift) & 0xFFFF));
  };
  auto set = [this](int shift, const TTextValue& v) {
    const quint32 mask = 0xFFFFu << shift;
    designInfo_ = qint32((quint32(designInfo_) & ~mask) | ((quint32(v.Int) & 0xFFFF) << shift));
  };
  filer->DefineProperty(
      QStringLiteral("Left"), [set](const TTextValue& v) { set(0, v); }, [word] { return word(0); },
      designInfo_ != 0);
  filer->DefineProperty(
      QStringLiteral("Top"), [set](const TTextValue& v) { set(16, v); },
      [word] { return word(16); }, designInfo_ != 0);
}
