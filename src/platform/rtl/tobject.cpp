/*
 * Gives every object a lazily assigned 64-bit handle kept in one process-wide table, maps C++
 * types to class descriptors, and builds the TObject and TPersistent descriptors. FromHandle reads
 * the same table that ObjectHandle fills and the destructor clears, so a handle resolves only
 * while its object lives. TPersistent copying is double dispatch: Assign hands off to the source's
 * AssignTo, which by default raises through the target's AssignError.
 */
#include "tobject.h"

#include "exceptions.h"
#include "handlerange.h"

#include <QtCore/QHash>

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace {

// First handle: well above any counter, id or date a script is likely to hold as a number.
constexpr qint64 kFirstHandle = qint64(0x4F52) << 40;

// The mutex guards both the hash and the counter; next only grows, so no handle is ever given
// twice.
struct LiveTable {
  std::mutex lock;
  QHash<qint64, TObject*> objects;
  qint64 next = kFirstHandle;
};

LiveTable& Table() {
  static LiveTable* table = new LiveTable;  // never destroyed: objects may outlive statics
  return *table;
}

std::unordered_map<std::type_index, TClass>& TypeClasses() {
  static auto* map = new std::unordered_map<std::type_index, TClass>;
  return *map;
}

}  // namespace

// A second registration for the same type replaces the first.
void RegisterClassForType(const std::type_info& type, TClass cls) { TypeClasses()[type] = cls; }

TClass ClassForType(const std::type_info& type) {
  auto& map = TypeClasses();
  auto it = map.find(type);
  return it == map.end() ? nullptr : it->second;
}

// Removing the handle under the lock makes FromHandle answer nullptr from this point on.
TObject::~TObject() {
  if (handle_ != 0) {
    LiveTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.objects.remove(handle_);
  }
}

TClass TObject::StaticClass() {
  // Built once on first call; the factory ignores its argument and makes a plain object.
  static const TClassInfo* info = [] {
    auto* c = new TClassInfo(QStringLiteral("TObject"), nullptr);
    c->SetFactory([](TObject*) { return new TObject; });
    return c;
  }();
  return info;
}

// A descriptor registered for the dynamic type wins over this class's own.
TClass TObject::ClassType() const {
  TClass c = ClassForType(typeid(*this));
  return c != nullptr ? c : StaticClass();
}

QString TObject::ClassName() const { return ClassType()->ClassName(); }

bool TObject::InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }

bool TObject::ClassNameIs(const QString& name) const {
  return ClassName().compare(name, Qt::CaseInsensitive) == 0;
}

// The flag is set before BeforeDestruction, so code run from it already sees DestructionStarted
// true.
void TObject::Free() {
  if (!destructionStarted_) {
    destructionStarted_ = true;
    BeforeDestruction();
  }
  delete this;
}

IInterface* TObject::GetInterface(const TGUID& iid) { return ClassType()->GetInterface(this, iid); }

// Const and lazy: the first call takes the next number and registers the object, so objects never
// asked for a handle never enter the table.
qint64 TObject::ObjectHandle() const {
  if (handle_ == 0) {
    LiveTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    handle_ = t.next++;
    t.objects.insert(handle_, const_cast<TObject*>(this));
  }
  return handle_;
}

bool InHandleRange(qint64 value) { return value >= kFirstHandle; }

// Numbers below the first handle, 0 included, are rejected without taking the lock.
TObject* TObject::FromHandle(qint64 handle) {
  if (!InHandleRange(handle)) return nullptr;
  LiveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.objects.value(handle, nullptr);
}

TClass TPersistent::StaticClass() {
  static const TClassInfo* info = [] {
    auto* c = new TClassInfo(QStringLiteral("TPersistent"), TObject::StaticClass());
    c->SetFactory([](TObject*) { return new TPersistent; });
    return c;
  }();
  return info;
}

TClass TPersistent::ClassType() const {
  TClass c = ClassForType(typeid(*this));
  return c != nullptr ? c : StaticClass();
}

// With no overrides, assigning one TPersistent to another raises "Cannot assign a TPersistent to a
// TPersistent"; a null source gives "Cannot assign a nil to a TPersistent".
void TPersistent::Assign(TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  const QString sourceName = source != nullptr ? source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}
