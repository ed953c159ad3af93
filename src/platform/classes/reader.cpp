/*
 * Builds a component tree from parsed component text and writes the text's values into published
 * and defined properties. ReadRootComponent uses the given root, or creates one from the text's
 * class, and then runs ReadComponentBody. That method reads each property through ReadProperty and
 * SetValue, then reads each child through ReadChild, which calls ReadComponentBody again.
 * References to components and interfaces are queued in fixups_ and looked up only after the whole
 * tree has been read, so a name may refer to a component that appears later in the text. On
 * success every read component leaves csReading and then gets Loaded; on failure the flags are
 * cleared and only components created by this read are freed.
 */
#include "reader.h"

#include "collection.h"
#include "filer.h"
#include "classregistry.h"
#include "intidents.h"

#include "platform/rtl/stringlist.h"

#include <algorithm>

// Reads one defined property: the filer answers whether a definition took it.
class TReader::Filer : public TFiler {
 public:
  // Keeps references, not copies, to the name and value it is given, so it must not outlive them.
  Filer(TComponent* root, const QString& name, const TTextValue& value)
      : name_(name), value_(value) {
    root_ = root;
  }
  void DefineProperty(const QString& name, const TReadProc& read, const TWriteProc&,
                      bool) override {
    // The name is compared with letter case ignored, and only the first definition that has a read
    // procedure takes the value; later definitions of the same name are skipped. A definition with
    // no read procedure leaves Handled false.
    if (!handled_ && name.compare(name_, Qt::CaseInsensitive) == 0 && read) {
      read(value_);
      handled_ = true;
    }
  }
  bool IsReader() const override { return true; }
  bool Handled() const { return handled_; }

 private:
  const QString& name_;
  const TTextValue& value_;
  bool handled_ = false;
};

void TReader::Fail(const QString& message, int line) {
  throw EReadError(QStringLiteral("%1 at line %2").arg(message).arg(line));
}

namespace {

// An error raised while reading, with the line added when it has none yet.
[[noreturn]] void Rethrow(const Exception& e, int line) {
  // A message that already has a line number is raised unchanged, so the innermost line, the one
  // closest to the fault, is the one reported.
  if (e.Message().contains(QLatin1String(" at line "))) e.Raise();
  std::unique_ptr<Exception> copy = e.Clone();
  copy->SetMessage(QStringLiteral("%1 at line %2").arg(e.Message()).arg(line));
  copy->Raise();
  throw;  // not reached
}

}  // namespace

TComponent* TReader::ReadRootComponent(const TTextObject& text, TComponent* root) {
  // created records whether the root was made here, because only a root made here may be freed
  // when reading fails.
  bool created = false;
  if (root == nullptr) {
    TClass cls = GetClass(text.ClassName);
    // A name the registry does not know and a class that is not a component both give the same
    // "not found" error.
    if (cls == nullptr || !cls->InheritsFrom(TComponent::StaticClass())) {
      Fail(QStringLiteral("Class %1 not found").arg(text.ClassName), text.Line);
    }
    // The root is created with no owner.
    root = dynamic_cast<TComponent*>(cls->Create(nullptr));
    created = true;
  }
  // The per-read state is reset here, so a reader can be used again. The unresolved names are kept
  // only until the next read.
  root_ = root;
  loaded_.clear();
  fixups_.clear();
  unresolved_.clear();
  try {
    // The comparison is case-sensitive, so "form1" in the text renames a root called "Form1". An
    // empty name in the text leaves the root's name alone.
    if (!text.Name.isEmpty() && text.Name != root->Name()) {
      try {
        root->SetName(text.Name);
      } catch (const Exception& e) {
        Rethrow(e, text.Line);
      }
    }
    if (text.kind == TTextObject::Inline) root->SetInline(true);
    ReadComponentBody(root, text, root);
    // This runs after the whole tree has been read, so a reference can name a component that is
    // created further down in the text.
    ResolveFixups();
  } catch (...) {
    // On failure, no component gets Loaded. Only its csReading and csLoading flags are cleared.
    // Children that were read without error under a root passed in by the caller stay in that
    // root.
    for (TComponent* c : loaded_) {
      c->SetComponentStateFlag(csReading, false);
      c->SetComponentStateFlag(csLoading, false);
    }
    loaded_.clear();
    fixups_.clear();
    if (created) root->Free();
    throw;
  }
  // The list is moved out before any Loaded runs, so loaded_ is already empty while the handlers
  // run. The clear gives the moved-from vector a defined empty state.
  const std::vector<TComponent*> loaded = std::move(loaded_);
  loaded_.clear();
  // Two passes: every component is out of csReading before the first Loaded is called. Loaded then
  // runs in read order, so a parent comes before its children. The base Loaded clears csLoading.
  for (TComponent* c : loaded) c->SetComponentStateFlag(csReading, false);
  for (TComponent* c : loaded) c->Loaded();
  return root;
}

void TReader::ReadComponentBody(TComponent* component, const TTextObject& text,
                                TComponent* lookupRoot) {
  // The flags are set and the component is listed before any property is read, which makes loaded_
  // a parent-first order of the whole tree.
  component->SetComponentStateFlag(csLoading, true);
  component->SetComponentStateFlag(csReading, true);
  loaded_.push_back(component);
  for (const TTextProperty& p : text.Props) ReadProperty(component, p, lookupRoot);
  // Inside an inline block the inline component owns and finds the children.
  TComponent* childRoot = component->ComponentState().Contains(csInline) ? component : lookupRoot;
  for (const TTextObject& child : text.Children) ReadChild(child, component, childRoot);
}

// An Inherited block reuses a component of that name already owned by lookupRoot and does not
// create one. Any other block creates a component, owned by lookupRoot, from the class named in
// the text.
TComponent* TReader::ReadChild(const TTextObject& text, TComponent* parent,
                               TComponent* lookupRoot) {
  TComponent* component = nullptr;
  bool created = false;
  if (text.kind == TTextObject::Inherited) {
    component = lookupRoot->FindComponent(text.Name);
    if (component == nullptr) {
      Fail(QStringLiteral("Ancestor for \"%1\" not found").arg(text.Name), text.Line);
    }
  } else {
    TClass cls = GetClass(text.ClassName);
    if (cls == nullptr) Fail(QStringLiteral("Class %1 not found").arg(text.ClassName), text.Line);
    if (!cls->InheritsFrom(TComponent::StaticClass())) {
      Fail(QStringLiteral("Class %1 is not a component class").arg(text.ClassName), text.Line);
    }
    try {
      // OnCreateComponent can supply the instance. If it returns nullptr, the class is created
      // with lookupRoot as owner.
      if (OnCreateComponent) component = OnCreateComponent(cls, lookupRoot);
      if (component == nullptr) component = dynamic_cast<TComponent*>(cls->Create(lookupRoot));
    } catch (const Exception& e) {
      Rethrow(e, text.Line);
    }
    created = true;
  }
  try {
    if (created) {
      if (text.kind == TTextObject::Inline) component->SetInline(true);
      try {
        // SetName raises on an invalid name or on a name another component of the same owner
        // already has, for example a second "Button1" under one form.
        component->SetName(text.Name);
        component->SetParentComponent(parent);  // a parent may refuse the child
      } catch (const Exception& e) {
        Rethrow(e, text.Line);
      }
    }
    // For an inherited component this reads the text's values over the values it already has.
    ReadComponentBody(component, text, lookupRoot);
  } catch (...) {
    // Only a component created in this call is freed; an inherited one stays with its owner.
    if (created) {
      // Forget it and everything read under it before it goes.
      auto keep = [component](TComponent* c) {
        for (TComponent* o = c; o != nullptr; o = o->Owner()) {
          if (o == component) return false;
        }
        return true;
      };
      loaded_.erase(
          std::remove_if(loaded_.begin(), loaded_.end(), [&](TComponent* c) { return !keep(c); }),
          loaded_.end());
      // Fixups whose instance is not a component, such as collection items or nested persistents,
      // fail the cast and are kept.
      fixups_.erase(std::remove_if(fixups_.begin(), fixups_.end(),
                                   [&](const Fixup& f) {
                                     auto* c = dynamic_cast<TComponent*>(f.instance);
                                     return c != nullptr && !keep(c);
                                   }),
                    fixups_.end());
      // Both lists are cleaned first, so they hold no pointer to what Free destroys here.
      component->Free();
    }
    throw;
  }
  return component;
}

void TReader::ReadProperty(TPersistent* instance, const TTextProperty& prop,
                           TComponent* lookupRoot) {
  try {
    // A dotted name walks class-typed properties. For "Font.Style", the object held by Font is
    // fetched and Style is then set on that object.
    const QStringList path = prop.Name.split(QLatin1Char('.'));
    TPersistent* target = instance;
    for (int i = 0; i + 1 < path.size(); ++i) {
      const TPropInfo* p = GetPropInfo(target, path[i]);
      if (p == nullptr || p->Kind() != tkClass) {
        Fail(QStringLiteral("Unknown property: \"%1\" of %2").arg(path[i], target->ClassName()),
             prop.Line);
      }
      auto* next = dynamic_cast<TPersistent*>(GetObjectProp(target, p));
      if (next == nullptr) {
        Fail(QStringLiteral("Property %1 of %2 holds no object").arg(path[i], target->ClassName()),
             prop.Line);
      }
      target = next;
    }
    const QString& name = path.last();
    // A published property is tried first. Only a name that is not published goes to the defined
    // properties of the target.
    if (const TPropInfo* p = GetPropInfo(target, name)) {
      SetValue(target, p, prop.Value, lookupRoot);
      return;
    }
    Filer filer(root_, name, prop.Value);
    DefineAllProperties(target, &filer);
    if (!filer.Handled()) {
      Fail(QStringLiteral("Unknown property: \"%1\" of %2").arg(name, target->ClassName()),
           prop.Line);
    }
  } catch (const Exception& e) {
    // The handler sees the message with its line. A true answer skips this property and reading
    // goes on; a false answer, or no handler, raises the error.
    if (OnPropertyError) {
      QString message = e.Message();
      if (!message.contains(QLatin1String(" at line ")))
        message += QStringLiteral(" at line %1").arg(prop.Line);
      if (OnPropertyError(message)) return;
    }
    Rethrow(e, prop.Line);
  }
}

void TReader::SetValue(TObject* instance, const TPropInfo* prop, const TTextValue& v,
                       TComponent* lookupRoot) {
  auto invalid = [&]() {
    Fail(QStringLiteral("Invalid value for property %1").arg(prop->Name), v.Line);
  };
  const TTypeInfo* type = prop->PropType;
  switch (prop->Kind()) {
    case tkInteger:
    case tkInt64:
    case tkQWord:
      // An identifier for an integer property is converted only through the converter registered
      // for the property's type. No converter, or a name it rejects, is an error.
      if (v.kind == TTextValue::vaIdent) {
        qint64 value = 0;
        TIdentToInt toInt = FindIdentToInt(type);
        if (toInt == nullptr || !toInt(v.Str, value)) {
          Fail(QStringLiteral("Invalid value \"%1\" for property %2").arg(v.Str, prop->Name),
               v.Line);
        }
        return SetOrdProp(instance, prop, value);
      }
      if (v.kind != TTextValue::vaInt) invalid();
      // Named here: the setter's own range error could not say which property it was.
      if (prop->Kind() == tkInteger && (v.Int < type->MinValue || v.Int > type->MaxValue)) {
        Fail(QStringLiteral("Value %1 is out of range for property %2 of %3 (%4..%5)")
                 .arg(v.Int)
                 .arg(prop->Name, instance->ClassName())
                 .arg(type->MinValue)
                 .arg(type->MaxValue),
             v.Line);
      }
      return SetOrdProp(instance, prop, v.Int);
    case tkChar:
    case tkWChar:
    case tkUChar:
      // A character comes from a one-character string or from an integer code; a longer string is
      // invalid.
      if (v.kind == TTextValue::vaString && v.Str.size() == 1)
        return SetOrdProp(instance, prop, v.Str.at(0).unicode());
      if (v.kind == TTextValue::vaInt) return SetOrdProp(instance, prop, v.Int);
      invalid();
      return;
    case tkEnumeration:
    case tkBool: {
      // An enumeration also takes an integer ordinal, which is not range-checked here. A Boolean
      // takes only an identifier.
      if (v.kind == TTextValue::vaInt && prop->Kind() == tkEnumeration)
        return SetOrdProp(instance, prop, v.Int);
      if (v.kind != TTextValue::vaIdent) invalid();
      const qint64 ord = type->EnumValue(v.Str);
      if (ord < 0)
        Fail(QStringLiteral("Invalid value \"%1\" for property %2").arg(v.Str, prop->Name), v.Line);
      return SetOrdProp(instance, prop, ord);
    }
    case tkSet:
      if (v.kind != TTextValue::vaSet) invalid();
      // The names are joined with commas, and SetSetProp parses them and rejects unknown elements.
      return SetSetProp(instance, prop, v.Set.join(QLatin1Char(',')));
    case tkFloat:
      if (v.kind == TTextValue::vaInt) return SetFloatProp(instance, prop, double(v.Int));
      if (v.kind != TTextValue::vaFloat) invalid();
      return SetFloatProp(instance, prop, v.Float);
    case tkSString:
    case tkLString:
    case tkAString:
    case tkWString:
    case tkUString:
      if (v.kind != TTextValue::vaString) invalid();
      return SetStrProp(instance, prop, v.Str);
    case tkVariant: {
      Variant value;
      switch (v.kind) {
        case TTextValue::vaInt:
          // An integer that fits in 32 bits becomes an int Variant; larger ones stay 64-bit.
          value = (v.Int >= INT32_MIN && v.Int <= INT32_MAX) ? Variant(int(v.Int)) : Variant(v.Int);
          break;
        case TTextValue::vaFloat:
          // The float's suffix selects the variant type: 'd' gives a date, 'c' gives currency, and
          // anything else gives a plain double.
          if (v.FloatSuffix == QLatin1Char('d'))
            value = Variant::FromDate(v.Float);
          else if (v.FloatSuffix == QLatin1Char('c'))
            value = Variant(Currency::FromDouble(v.Float));
          else
            value = Variant(v.Float);
          break;
        case TTextValue::vaString: value = Variant(v.Str); break;
        // Matched with letter case ignored. "Unassigned" leaves value as a default-constructed
        // Variant, and any other identifier is invalid.
        case TTextValue::vaIdent:
          if (v.Str.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            value = Variant(true);
          else if (v.Str.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            value = Variant(false);
          else if (v.Str.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
            value = Variant::Null();
          else if (v.Str.compare(QLatin1String("Unassigned"), Qt::CaseInsensitive) != 0)
            invalid();
          break;
        default: invalid();
      }
      return SetVariantProp(instance, prop, value);
    }
    case tkClass: {
      // Collections and lists fill the object the property already holds and do not replace it. A
      // list reaches the strings object through its defined property "Strings".
      if (v.kind == TTextValue::vaCollection || v.kind == TTextValue::vaList) {
        TObject* target = GetObjectProp(instance, prop);
        if (v.kind == TTextValue::vaCollection) return ReadCollection(target, v, lookupRoot);
        auto* strings = dynamic_cast<TStrings*>(target);
        if (strings == nullptr) invalid();
        Filer filer(root_, QStringLiteral("Strings"), v);
        DefineAllProperties(strings, &filer);
        return;
      }
      if (v.kind != TTextValue::vaIdent) invalid();
      // nil is set at once. Any other name is queued and looked up in ResolveFixups, after the
      // whole tree exists.
      if (v.Str.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        return SetObjectProp(instance, prop, nullptr);
      fixups_.push_back(Fixup{instance, prop, v.Str, lookupRoot});
      return;
    }
    case tkInterface:
      if (v.kind != TTextValue::vaIdent) invalid();
      if (v.Str.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        return SetInterfaceProp(instance, prop, nullptr);
      fixups_.push_back(Fixup{instance, prop, v.Str, lookupRoot});
      return;
    case tkMethod: {
      if (v.kind != TTextValue::vaIdent) invalid();
      if (v.Str.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        return SetMethodProp(instance, prop, TMethod{});
      TMethod m;
      // When OnFindMethod is set, it replaces the lookup in lookupRoot's class entirely. Otherwise
      // the method is bound to lookupRoot.
      if (OnFindMethod) {
        m = OnFindMethod(lookupRoot, v.Str);
      } else if (const TMethodInfo* code = lookupRoot->ClassType()->MethodAddress(v.Str)) {
        m = TMethod{code, lookupRoot};
      }
      // The line is part of this message, so Rethrow passes it on unchanged.
      if (m.Code == nullptr) {
        throw EMethodNotFound(QStringLiteral("Method \"%1\" not found in %2 at line %3")
                                  .arg(v.Str, lookupRoot->ClassName())
                                  .arg(v.Line));
      }
      return SetMethodProp(instance, prop, m);
    }
    default: Fail(QStringLiteral("Property %1 cannot be read from text").arg(prop->Name), v.Line);
  }
}

void TReader::ReadCollection(TObject* target, const TTextValue& value, TComponent* lookupRoot) {
  auto* collection = dynamic_cast<TCollection*>(target);
  if (collection == nullptr) Fail(QStringLiteral("Collection expected"), value.Line);
  // The update is ended on both the failure path and the normal path.
  collection->BeginUpdate();
  try {
    // The existing items are cleared first, so the text replaces the contents of the collection
    // and does not add to them.
    collection->Clear();
    for (const TTextValue::Item& item : value.Items) {
      TCollectionItem* made = collection->Add();
      for (const TTextProperty& p : item.Props) ReadProperty(made, p, lookupRoot);
    }
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

// A plain name is looked for among lookupRoot's components, then as lookupRoot itself, then among
// root_'s components, then globally. For a dotted name the first segment is tried globally first.
TComponent* TReader::FindReference(const QString& name, TComponent* lookupRoot) const {
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    if (TComponent* c = lookupRoot->FindComponent(name)) return c;
    if (lookupRoot->Name().compare(name, Qt::CaseInsensitive) == 0) return lookupRoot;
    if (root_ != lookupRoot) {
      if (TComponent* c = root_->FindComponent(name)) return c;
    }
    return FindGlobalComponent(name);
  }
  // "DataModule1.Table1": DataModule1 is found globally, or as lookupRoot, or among lookupRoot's
  // components. Table1 is then looked up among DataModule1's components.
  TComponent* start = FindGlobalComponent(name.left(dot));
  if (start == nullptr && lookupRoot->Name().compare(name.left(dot), Qt::CaseInsensitive) == 0)
    start = lookupRoot;
  if (start == nullptr) start = lookupRoot->FindComponent(name.left(dot));
  QString rest = name.mid(dot + 1);
  // Each further segment is looked up in the previous component's list. A missing segment ends the
  // walk with nullptr.
  while (start != nullptr && !rest.isEmpty()) {
    const int next = rest.indexOf(QLatin1Char('.'));
    start = start->FindComponent(next < 0 ? rest : rest.left(next));
    rest = next < 0 ? QString() : rest.mid(next + 1);
  }
  return start;
}

void TReader::ResolveFixups() {
  std::vector<Fixup> fixups = std::move(fixups_);
  fixups_.clear();
  for (const Fixup& f : fixups) {
    TComponent* c = FindReference(f.name, f.lookupRoot);
    // A name that is not found is recorded in unresolved_ and not raised, and the property keeps
    // its value.
    if (c == nullptr) {
      unresolved_ << f.name;
      continue;
    }
    // A component that lacks the interface leaves the property unchanged and is not recorded as
    // unresolved.
    if (f.prop->Kind() == tkInterface) {
      IInterface* intf = c->QueryInterface(f.prop->PropType->InterfaceIID);
      if (intf != nullptr) SetInterfaceProp(f.instance, f.prop, intf);
      continue;
    }
    TClass expected = f.prop->PropType->ClassType();
    // A component of the wrong class is treated the same as a missing one.
    if (expected != nullptr && !c->InheritsFrom(expected)) {
      unresolved_ << f.name;
      continue;
    }
    SetObjectProp(f.instance, f.prop, c);
  }
}

// A nullptr root makes the reader create the root from the class named in the text.
TComponent* ReadComponentText(const QString& text, TComponent* root,
                              const TReader::TFindMethod& findMethod) {
  const TTextObject parsed = ParseComponentText(text);
  TReader reader;
  reader.OnFindMethod = findMethod;
  return reader.ReadRootComponent(parsed, root);
}
