// Native properties over the reflection tables, and component fields.
#include "symbols.h"

#include "platform/classes/classerrors.h"
#include "script/symbols_p.h"

namespace orvcodeh {

// Builds the message from ErrorText, so a member named Foo gives ' ... "CheckNil" ... "Slf = nil"
// ... "Foo"'.
void RaiseNilObject(const QString& member) {
  throw Exception(ErrorText({QStringLiteral("CheckNil"), QStringLiteral("Slf = nil"), member}));
}

namespace {

// The member of item's name on the object's own class when that one can write, and the
// object's class descends from the class the script was compiled against.
template <class Item>
Item* WritableOnClassOf(const Item* item, TObject* slf) {
  // The walk starts at the mirror of the object's own class and climbs through its parents. It
  // keeps the first, most derived item of that name, and it decides only on reaching the class the
  // script was compiled against. If the walk never meets that class, the object does not descend
  // from it and the result is nullptr.
  const TComp* compiledAgainst = item->Master();
  TCompItem* own = nullptr;
  for (TCls* cls = GetClsOf(slf->ClassType()); cls != nullptr; cls = cls->ClsParent()) {
    // Only the first hit counts: an item found closer to the object's own class shadows every one
    // found higher up.
    if (own == nullptr) own = cls->FindOwnItem(item->Name());
    if (cls != compiledAgainst) continue;
    Item* found = As<Item>(own);
    // The item must be of the same kind, must not be the unwritable item itself (found on
    // compiledAgainst), and must be able to write.
    return found != nullptr && found != item && found->CanWrite() ? found : nullptr;
  }
  return nullptr;
}

// The text the platform gives a published property written without a setter.
[[noreturn]] void RaiseReadOnly(const TCompItem* item) {
  throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(item->Name()));
}

}  // namespace

void WriteElsewhere(const TValueItem* item, TObject* slf, const Variant& value) {
  // A nil object cannot be redirected, so it ends in the read-only error rather than a nil-object
  // error.
  TValueItem* target = slf != nullptr ? WritableOnClassOf(item, slf) : nullptr;
  if (target == nullptr) RaiseReadOnly(item);
  target->SetValue(slf, value);
}

void WriteElsewhere(const TArrayItem* item, TObject* slf, const VariantArgs& indexes,
                    const Variant& value) {
  TArrayItem* target = slf != nullptr ? WritableOnClassOf(item, slf) : nullptr;
  if (target == nullptr || target->DimCount != item->DimCount) RaiseReadOnly(item);
  target->SetValue(slf, indexes, value);
}

}  // namespace orvcodeh

// ---- TSysPropItem ------------------------------------------------------------------------

void TSysPropItem::SetPropInfo(const TPropInfo* info) {
  // With no info, the item also drops its type class.
  propInfo_ = info;
  SetCls(info != nullptr ? TypeCls(info->PropType) : nullptr);
}

// Matches by the type's name alone: a property typed Integer gets whatever class is registered as
// Integer, or nullptr.
TCls* TSysPropItem::TypeCls(const TTypeInfo* type) { return orvcodeh::ClassByName(type->Name); }

TObject* TSysPropItem::Target(TObject* slf) const {
  // Checked before the class test, so a nil object raises the nil error naming this member.
  if (slf == nullptr) orvcodeh::RaiseNilObject(Name());
  // The access routines cast to the declaring class: another object must not reach them.
  if (propInfo_->Declaring != nullptr && !slf->InheritsFrom(propInfo_->Declaring))
    throw Exception(
        orvcodeh::ErrorText({QStringLiteral("CheckClass"), slf->ClassName(),
                             QStringLiteral("is not"), propInfo_->Declaring->ClassName(), Name()}));
  // Past both checks, the object may be handed to the typed access routines.
  return slf;
}

bool TSysPropItem::GetStored(TObject* slf) { return IsStoredProp(Target(slf), propInfo_); }

// False with no property info, so such an item always sends its writes to WriteElsewhere.
bool TSysPropItem::CanWrite() const { return propInfo_ != nullptr && propInfo_->CanWrite(); }

void TSysPropItem::SetValue(TObject* slf, const Variant& value) {
  TObject* target = Target(slf);
  // Target runs first, so a nil or foreign object fails before any redirect is tried.
  if (!CanWrite()) return orvcodeh::WriteElsewhere(this, target, value);
  Write(target, value);
}

void TSysPropItem::Write(TObject* slf, const Variant& value) {
  // The base item converts through a variant; each kind-specific item below replaces this with its
  // own typed setter.
  SetVariantProp(slf, propInfo_, value);
}

Variant TOrdSysPropItem::GetValue(TObject* slf) {
  return Variant(GetOrdProp(Target(slf), PropInfo()));
}
void TOrdSysPropItem::Write(TObject* slf, const Variant& v) {
  // The variant is narrowed through ToInt64 for every ordinal kind NewSysProp maps here: integers,
  // chars, enums, sets and booleans.
  SetOrdProp(slf, PropInfo(), v.ToInt64());
}

Variant TFloatSysPropItem::GetValue(TObject* slf) {
  return Variant(GetFloatProp(Target(slf), PropInfo()));
}
void TFloatSysPropItem::Write(TObject* slf, const Variant& v) {
  SetFloatProp(slf, PropInfo(), v.ToDouble());
}

Variant TStrSysPropItem::GetValue(TObject* slf) {
  return Variant(GetStrProp(Target(slf), PropInfo()));
}
void TStrSysPropItem::Write(TObject* slf, const Variant& v) {
  SetStrProp(slf, PropInfo(), v.ToString());
}

Variant TVariantSysPropItem::GetValue(TObject* slf) {
  return GetVariantProp(Target(slf), PropInfo());
}
void TVariantSysPropItem::Write(TObject* slf, const Variant& v) {
  SetVariantProp(slf, PropInfo(), v);
}

Variant TIntfSysPropItem::GetValue(TObject* slf) {
  return Variant::FromInterface(GetInterfaceProp(Target(slf), PropInfo()));
}
void TIntfSysPropItem::Write(TObject* slf, const Variant& v) {
  SetInterfaceProp(slf, PropInfo(), v.ToInterface());
}

Variant TInt64SysPropItem::GetValue(TObject* slf) {
  return Variant(GetInt64Prop(Target(slf), PropInfo()));
}
void TInt64SysPropItem::Write(TObject* slf, const Variant& v) {
  SetInt64Prop(slf, PropInfo(), v.ToInt64());
}

Variant TMethodSysPropItem::GetValue(TObject* slf) {
  // Events travel to scripts as variants through MethodToVar and come back through VarToMethod.
  return orvcls::MethodToVar(GetMethodProp(Target(slf), PropInfo()));
}
void TMethodSysPropItem::Write(TObject* slf, const Variant& v) {
  SetMethodProp(slf, PropInfo(), orvcls::VarToMethod(v));
}
TCls* TMethodSysPropItem::TypeCls(const TTypeInfo* type) {
  // Event types are resolved through the registry; with none in place, the property has no type
  // class.
  TRootCls* root = orvcodeh::Registry();
  return root != nullptr ? root->EventTypeCls(type) : nullptr;
}

Variant TClassSysPropItem::GetValue(TObject* slf) {
  return orvcls::ObjToVar(GetObjectProp(Target(slf), PropInfo()));
}
void TClassSysPropItem::Write(TObject* slf, const Variant& v) {
  SetObjectProp(slf, PropInfo(), orvcls::VarToObj(v));
}
TCls* TClassSysPropItem::TypeCls(const TTypeInfo* type) {
  // A class-typed property gets the mirror of its declared class.
  return orvcodeh::GetClsOf(type->ClassType());
}

// ---- TSysFieldItem -----------------------------------------------------------------------

const TFieldInfo* TSysFieldItem::FieldOf(TObject* slf) const {
  if (slf == nullptr) orvcodeh::RaiseNilObject(Name());
  // Looked up by name on the object's actual class at each access, so any object with a published
  // field of this name works.
  const TFieldInfo* field = slf->ClassType()->FindField(Name());
  if (field == nullptr)
    throw Exception(
        orvcodeh::ErrorText({slf->ClassName(), QStringLiteral("has no field"), Name()}));
  return field;
}

// Fields hold objects only: the value crosses as an object variant both ways.
Variant TSysFieldItem::GetValue(TObject* slf) { return orvcls::ObjToVar(FieldOf(slf)->Get(slf)); }

void TSysFieldItem::SetValue(TObject* slf, const Variant& value) {
  FieldOf(slf)->Set(slf, orvcls::VarToObj(value));
}

// ---- Mirroring ---------------------------------------------------------------------------

namespace {

// Kinds not listed here get no item, so properties of those types are simply not mirrored.
TSysPropItem* NewSysProp(TTypeKind kind, TCls* owner) {
  switch (kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkBool:
    case tkWChar:
    case tkUChar: return new TOrdSysPropItem(owner);
    case tkFloat: return new TFloatSysPropItem(owner);
    case tkMethod: return new TMethodSysPropItem(owner);
    case tkSString:
    case tkLString:
    case tkAString:
    case tkWString:
    case tkUString: return new TStrSysPropItem(owner);
    case tkVariant: return new TVariantSysPropItem(owner);
    case tkInterface: return new TIntfSysPropItem(owner);
    case tkClass: return new TClassSysPropItem(owner);
    case tkInt64:
    case tkQWord: return new TInt64SysPropItem(owner);
    default: return nullptr;
  }
}

void AddPropertyMember(TCls* cls, const TPropInfo* prop) {
  // FindItem also sees inherited members, so a property already served higher up is recognised
  // too.
  TCompItem* found = cls->FindItem(prop->Name);
  auto* served = orvcodeh::As<TSysPropItem>(found);
  // Already mirrored from this very property info: a repeated call changes nothing.
  if (served != nullptr && served->PropInfo() == prop) return;
  auto* standIn = orvcodeh::As<TPropItem>(found);
  // A registered property declares that it replaces this one, so the registered version is kept.
  if (standIn != nullptr && standIn->Replaces == prop) return;
  TSysPropItem* item = NewSysProp(prop->Kind(), cls);
  if (item == nullptr) return;
  item->SetPropInfo(prop);
  // An own member of that name is removed before the new item takes the name. An inherited one is
  // left alone and is only shadowed.
  if (TCompItem* listed = cls->FindOwnItem(prop->Name)) cls->RemoveItem(prop->Name, listed);
  item->ChangeName(prop->Name);
}

}  // namespace

bool TRootCls::SetNativeClass(TCls* cls, TClass native, bool inheritedServed) {
  // A class with no parent is the root of the native hierarchy and gets no mirror of its
  // properties.
  if (native == nullptr || native->ClassParent() == nullptr) return false;
  cls->NativeClass = native;
  for (const TPropInfo* prop : native->Properties()) {
    const bool inherited = prop->Declaring != nullptr && prop->Declaring != native;
    // With inheritedServed set, only properties this class declares itself are added. A property
    // whose declaring class is unknown counts as its own.
    if (!(inheritedServed && inherited)) AddPropertyMember(cls, prop);
  }
  return true;
}

void TRootCls::AddComponentFields(TComponent* component) {
  if (component == nullptr) return;
  // The owned components become named members of the mirror of the component's own class.
  TCls* mirror = orvcodeh::GetClsOf(component->ClassType());
  for (TComponent* owned : component->ComponentList()) {
    const QString name = owned->Name();
    // Unnamed components cannot be reached by name, and a name that already resolves keeps its
    // existing member.
    if (name.isEmpty() || mirror->FindItem(name) != nullptr) continue;
    TCompItem* item = nullptr;
    if (const TFieldInfo* field = component->ClassType()->FindField(name)) {
      // The field item goes into the mirror of the class that declares the field.
      item = new TSysFieldItem(orvcodeh::GetClsOf(
          field->Declaring != nullptr ? field->Declaring : component->ClassType()));
    } else {
      // With no published field behind the name, the member lives on the component's own mirror.
      item = new TComponentFieldItem(mirror);
    }
    item->ChangeName(name);
    // The member's type is the mirror of the owned component's class, so members of the owned
    // component resolve on it.
    item->SetCls(orvcodeh::GetClsOf(owned->ClassType()));
  }
}
