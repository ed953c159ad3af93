#include "classregistry.h"

#include "platform/rtl/exceptions.h"

#include <QtCore/QHash>

namespace {

QHash<QString, TClass>& Classes() {
  static auto* classes = new QHash<QString, TClass>;
  return *classes;
}

// Class names are ASCII: their folding is the lower case, made without the Unicode tables.
QString Key(const QString& name) {
  bool upper = false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (u >= 0x80) return name.toCaseFolded();
    upper = upper || (u >= u'A' && u <= u'Z');
  }
  if (!upper) return name;
  QString key = name;
  for (QChar& c : key)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + 32));
  return key;
}

void (*gHook)() = nullptr;

void RunHook() {
  if (gHook != nullptr) gHook();
}

}  // namespace

void RegisterClass(TClass cls) {
  if (cls == nullptr) return;
  RunHook();
  const QString key = Key(cls->ClassName());
  TClass existing = Classes().value(key, nullptr);
  if (existing == cls) return;
  if (existing != nullptr) {
    throw EComponentError(QStringLiteral("A class named %1 already exists").arg(cls->ClassName()));
  }
  Classes().insert(key, cls);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
  if (cls == nullptr) return;
  RunHook();
  const QString key = Key(cls->ClassName());
  if (Classes().value(key, nullptr) == cls) Classes().remove(key);
}

TClass GetClass(const QString& name) {
  const QString key = Key(name);
  if (TClass found = Classes().value(key, nullptr)) return found;
  if (gHook == nullptr) return nullptr;
  gHook();
  return Classes().value(key, nullptr);
}

void SetClassRegistryHook(void (*hook)()) { gHook = hook; }

TClass FindClass(const QString& name) {
  TClass c = GetClass(name);
  if (c == nullptr) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
  return c;
}
