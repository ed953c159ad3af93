// Component text of list and field components: properties that a component does not
// publish itself are read into the object it stands for (the description, its entries,
// its link or its default view), so stored texts may carry them as the component's own.
#include "core/routines.h"
#include "core/toolbox.h"
#include "db/metadata_registry.h"
#include "db/query_datasets.h"
#include "platform/classes/filer.h"
#include "platform/classes/intidents.h"
#include "platform/rtl/exceptions.h"

namespace {

// Converts one parsed text value to the property's type and stores it. Integer kinds take a
// number, or an identifier mapped through the type's ident-to-int function. Enumerations and
// booleans try the identifier as a member name first and then a raw number. Floats also take an
// integer, and string kinds take quoted strings as well as bare identifiers.
void SetFromText(TPersistent* target, const TPropInfo* p, const TTextValue& v) {
  switch (p->Kind()) {
    case tkInteger:
    case tkInt64:
    case tkQWord:
      if (v.kind == TTextValue::vaInt) return SetOrdProp(target, p, v.Int);
      if (v.kind == TTextValue::vaIdent) {
        qint64 value = 0;
        TIdentToInt toInt = FindIdentToInt(p->PropType);
        if (toInt != nullptr && toInt(v.Str, value)) return SetOrdProp(target, p, value);
      }
      break;
    case tkEnumeration:
    case tkBool:
      if (v.kind == TTextValue::vaIdent) {
        const qint64 value = p->PropType->EnumValue(v.Str);
        // A negative result means the name is no member, so the raw-number branch below gets its
        // turn.
        if (value >= 0) return SetOrdProp(target, p, value);
      }
      if (v.kind == TTextValue::vaInt) return SetOrdProp(target, p, v.Int);
      break;
    case tkFloat:
      if (v.kind == TTextValue::vaFloat) return SetFloatProp(target, p, v.Float);
      if (v.kind == TTextValue::vaInt) return SetFloatProp(target, p, double(v.Int));
      break;
    case tkSString:
    case tkLString:
    case tkAString:
    case tkWString:
    case tkUString:
      if (v.kind == TTextValue::vaString || v.kind == TTextValue::vaIdent)
        return SetStrProp(target, p, v.Str);
      break;
    default: break;
  }
  // Every combination not handled above ends here, including an identifier with no mapping and any
  // property kind not listed, so such a value fails the read instead of being skipped.
  throw EReadError(QStringLiteral("Invalid value for property %1").arg(p->Name));
}

}  // namespace

namespace orvdblists {

// Registers a read-only handler for every writable published property of the target. A stored text
// that names that property under the component then delivers its value into the target. Nothing is
// registered while writing, or when the filer or the target is null.
void ReadPropertyInto(TFiler* filer, TPersistent* target) {
  if (filer == nullptr || target == nullptr || !filer->IsReader()) return;
  for (const TPropInfo* p : GetPropList(target->ClassType())) {
    // Properties without a setter are left out, because SetFromText could not store into them.
    if (!p->CanWrite()) continue;
    // Nothing is written back under this name: the target writes its own properties.
    filer->DefineProperty(
        p->Name, [target, p](const TTextValue& v) { SetFromText(target, p, v); }, {}, false);
  }
}

}  // namespace orvdblists

// Handlers for the list description and its entry description are added only when a list
// description exists; the inherited properties are defined first.
void TOrvListDesc::DefineProperties(TFiler* filer) {
  TOrvDBListDesc::DefineProperties(filer);
  if (TListDesc* d = ListDesc()) {
    orvdblists::ReadPropertyInto(filer, d);
    orvdblists::ReadPropertyInto(filer, d->EntryDesc());
  }
}

// The field description, its link and its default view each receive handlers, so one component
// text can carry properties of all three.
void TOrvPropDesc::DefineProperties(TFiler* filer) {
  TCoItemComponent::DefineProperties(filer);
  if (TPropDesc* d = ObjectDesc()) {
    orvdblists::ReadPropertyInto(filer, d);
    orvdblists::ReadPropertyInto(filer, d->Link());
    orvdblists::ReadPropertyInto(filer, d->GetDefaultView());
  }
}

void TOrvZeosQLocation::DefineProperties(TFiler* filer) {
  TInterfacedZQuery::DefineProperties(filer);
  orvdblists::ReadPropertyInto(filer, ListControl());
}

namespace {
// Moves a default view that sits first to the last position: with 5 fields, index 0 becomes 4.
// Nothing happens when the field belongs to no list, has no companion component, or the list has
// no fields.
void MoveToEndIfFirst(TPropDesc* d) {
  TListDesc* list = d->List();
  if (list == nullptr || d->Companion() == nullptr || list->Props()->Count() == 0) return;
  TFieldView* view = d->GetDefaultView();
  if (view->GetIndex() == 0) view->SetIndex(list->Props()->Count() - 1);
}
}  // namespace

void TOrvPropDesc::ChangeName(const QString& name) {
  TCoItemComponent::ChangeName(name);
  TPropDesc* d = ObjectDesc();
  // An unchanged name returns early, so renaming to the same name never repositions the view.
  if (d == nullptr || d->TFieldDesc::GetName() == name) return;
  d->SetName(name);
  MoveToEndIfFirst(d);
}

void TOrvPropDesc::SetParentComponent(TComponent* parent) {
  TCoItemComponent::SetParentComponent(parent);
  auto* list = dynamic_cast<TOrvListDesc*>(parent);
  TPropDesc* d = ObjectDesc();
  // Only a list component that has a list description is acted on.
  if (list == nullptr || d == nullptr || list->ListDesc() == nullptr) return;
  // A field component inside another field component belongs to the nearest list above.
  TComponent* above = Owner();
  while (above != nullptr && dynamic_cast<TOrvPropDesc*>(above) != nullptr) above = above->Owner();
  // The component is inserted into the list component only when no list component lies above its
  // chain of field-component owners.
  if (dynamic_cast<TOrvListDesc*>(above) == nullptr) list->InsertComponent(this);
  // Only sets CustomField; a name absent from CustomFields leaves the flag as it was.
  if (orvlib::NameInList(d->TFieldDesc::GetName(), list->ListDesc()->CustomFields))
    d->CustomField = true;
  MoveToEndIfFirst(d);
}

// Children are the companion components of the fields in list order; fields without a companion
// are skipped and root is not used.
void TOrvDataListDesc::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  (void)root;
  TListDesc* d = ListDesc();
  TPropDescList* props = d != nullptr ? d->Props() : nullptr;
  for (int i = 0; props != nullptr && i < props->Count(); ++i)
    if (TComponent* c = props->GetItem(i)->Companion()) proc(c);
}
