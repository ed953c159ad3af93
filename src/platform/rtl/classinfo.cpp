/*
 * Runtime type information for classes and types. A type answers whether it is ordinal and maps
 * between enumeration names and values, with booleans handled apart. A class answers lookups of
 * methods, fields and interfaces by walking from itself up its parent chain, so the most derived
 * match wins. Its property list merges the parent's list with its own and is cached until
 * AddProperty clears the cache. Every lookup by name ignores case.
 */
#include "classinfo.h"

#include "exceptions.h"
#include "tobject.h"

bool TTypeInfo::IsOrdinal() const {
  switch (Kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkBool:
    case tkUChar: return true;
    default: return false;
  }
}

QString TTypeInfo::EnumName(qint64 value) const {
  // Any nonzero value reads as "True", so EnumName(2) on a boolean gives "True".
  if (Kind == tkBool) return value == 0 ? QStringLiteral("False") : QStringLiteral("True");
  // Values outside EnumNames give an empty string rather than an error.
  if (value < 0 || value >= EnumNames.size()) return QString();
  return EnumNames.at(int(value));
}

qint64 TTypeInfo::EnumValue(const QString& name) const {
  if (Kind == tkBool) {
    if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0;
    if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return 1;
    // -1 marks an unknown name, the same as for an enumeration below.
    return -1;
  }
  // A name's position in EnumNames is its value; the first case-insensitive match wins.
  for (int i = 0; i < EnumNames.size(); ++i) {
    if (EnumNames.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

TMethodInfo::~TMethodInfo() {
  // The callback runs only for tokenized methods, before the object is gone, and receives the
  // method itself.
  if (Tokenized && OnForget != nullptr) OnForget(this);
}

bool TClassInfo::InheritsFrom(TClass ancestor) const {
  // The walk starts at this class, so every class inherits from itself.
  for (TClass c = this; c != nullptr; c = c->parent_) {
    if (c == ancestor) return true;
  }
  return false;
}

bool TClassInfo::ClassNameIs(const QString& name) const {
  return name_.compare(name, Qt::CaseInsensitive) == 0;
}

TObject* TClassInfo::Create(TObject* arg) const {
  if (!factory_) {
    throw EComponentError(
        QStringLiteral("Cannot create an instance of abstract class %1").arg(name_));
  }
  // AfterConstruction runs before the caller ever sees the object.
  TObject* object = factory_(arg);
  object->AfterConstruction();
  return object;
}

const std::vector<const TPropInfo*>& TClassInfo::Properties() const {
  if (!allPropsReady_) {
    std::vector<const TPropInfo*> list;
    // The parent's merged list is built, and cached, first. Each own property then either takes
    // the place of an inherited one of the same name, keeping its position, or is appended: parent
    // [A, B] with own [b, C] gives [A, b, C].
    if (parent_ != nullptr) list = parent_->Properties();
    for (const auto& p : props_) {
      bool replaced = false;
      for (auto& inherited : list) {
        // Folding keeps the length: most names are told apart without comparing them.
        if (inherited->Name.size() == p->Name.size() &&
            inherited->Name.compare(p->Name, Qt::CaseInsensitive) == 0) {
          inherited = p.get();
          replaced = true;
          break;
        }
      }
      if (!replaced) list.push_back(p.get());
    }
    allProps_ = std::move(list);
    allPropsReady_ = true;
  }
  return allProps_;
}

const TPropInfo* TClassInfo::FindProperty(const QString& name) const {
  for (const TPropInfo* p : Properties()) {
    // Searching the merged list finds an overriding property instead of the ancestor one it hides.
    if (p->Name.compare(name, Qt::CaseInsensitive) == 0) return p;
  }
  return nullptr;
}

const TMethodInfo* TClassInfo::MethodAddress(const QString& name) const {
  for (TClass c = this; c != nullptr; c = c->parent_) {
    for (const auto& m : c->methods_) {
      if (m->Name.compare(name, Qt::CaseInsensitive) == 0) return m.get();
    }
  }
  return nullptr;
}

QString TClassInfo::MethodName(const TMethodInfo* code) const {
  for (TClass c = this; c != nullptr; c = c->parent_) {
    for (const auto& m : c->methods_) {
      // Matched by pointer identity, so a method with a repeated name still resolves to the right
      // entry.
      if (m.get() == code) return m->Name;
    }
  }
  return QString();
}

const TFieldInfo* TClassInfo::FindField(const QString& name) const {
  for (TClass c = this; c != nullptr; c = c->parent_) {
    for (const auto& f : c->fields_) {
      if (f->Name.compare(name, Qt::CaseInsensitive) == 0) return f.get();
    }
  }
  return nullptr;
}

IInterface* TClassInfo::GetInterface(TObject* instance, const TGUID& iid) const {
  for (TClass c = this; c != nullptr; c = c->parent_) {
    for (const auto& e : c->interfaces_) {
      // Interface IDs are compared as text without case; the entry's Get turns the instance into
      // the interface pointer.
      if (e.IID.compare(iid, Qt::CaseInsensitive) == 0) return e.Get(instance);
    }
  }
  return nullptr;
}

TPropInfo& TClassInfo::AddProperty(std::unique_ptr<TPropInfo> prop) {
  prop->Declaring = this;
  props_.push_back(std::move(prop));
  // The next call to Properties rebuilds the merged list. The returned reference stays valid as
  // the vector grows, since each unique_ptr keeps its object in place.
  allPropsReady_ = false;
  return *props_.back();
}

TMethodInfo& TClassInfo::AddMethod(std::unique_ptr<TMethodInfo> method) {
  method->Declaring = this;
  methods_.push_back(std::move(method));
  return *methods_.back();
}

TFieldInfo& TClassInfo::AddField(std::unique_ptr<TFieldInfo> field) {
  field->Declaring = this;
  fields_.push_back(std::move(field));
  return *fields_.back();
}
