#include "classregistry.h"

#include "platform/rtl/exceptions.h"

#include <QtCore/QHash>

#include <iterator>

namespace {

QHash<QString, TClass>& Classes() {
  static auto* classes = new QHash<QString, TClass>;
  return *classes;
}

// The key of a class name: its case folding. Class names are ASCII, and a look-up folds
// those into a buffer of its own (no allocation; the key lives as long as the buffer);
// other names go through the Unicode tables.
class TKey {
 public:
  explicit TKey(const QString& name) {
    const qsizetype n = name.size();
    bool ascii = n <= qsizetype(std::size(buf_));
    for (qsizetype i = 0; ascii && i < n; ++i) {
      const char16_t u = name[i].unicode();
      ascii = u < 0x80;
      buf_[i] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    }
    key_ =
        ascii ? QString::fromRawData(reinterpret_cast<const QChar*>(buf_), n) : name.toCaseFolded();
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  const QString& Get() const { return key_; }
  // A copy that owns its characters, to be kept in the table.
  QString Owned() const { return QString(key_.constData(), key_.size()); }

 private:
  char16_t buf_[64];
  QString key_;
};

void (*gHook)() = nullptr;

void RunHook() {
  if (gHook != nullptr) gHook();
}

}  // namespace

void RegisterClass(TClass cls) {
  if (cls == nullptr) return;
  RunHook();
  const TKey key(cls->ClassName());
  TClass existing = Classes().value(key.Get(), nullptr);
  if (existing == cls) return;
  if (existing != nullptr) {
    throw EComponentError(QStringLiteral("A class named %1 already exists").arg(cls->ClassName()));
  }
  Classes().insert(key.Owned(), cls);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
  if (cls == nullptr) return;
  RunHook();
  const TKey key(cls->ClassName());
  if (Classes().value(key.Get(), nullptr) == cls) Classes().remove(key.Get());
}

TClass GetClass(const QString& name) {
  const TKey key(name);
  if (TClass found = Classes().value(key.Get(), nullptr)) return found;
  if (gHook == nullptr) return nullptr;
  gHook();
  return Classes().value(key.Get(), nullptr);
}

void SetClassRegistryHook(void (*hook)()) { gHook = hook; }

TClass FindClass(const QString& name) {
  TClass c = GetClass(name);
  if (c == nullptr) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
  return c;
}
