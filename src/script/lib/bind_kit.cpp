/*
 * Shared binding helpers: reading arguments by position, the class guards, and loading row tables
 * into the orvcls registry. Register turns each row into a procedure, function, property or
 * one-index array property, reads its kinds string and attaches its help text as the caption.
 * RegisterOverPublished handles rows one at a time. For each property row it first removes the
 * same-named reflected published member from the class and its mirrored descendants, then
 * registers the row, then links the new item to the published property it replaces. The creation
 * helpers pick the class with CreationClass and build the instance with the owner argument.
 */
#include "script/lib/bind_kit.h"

#include "core/toolbox.h"
#include "script/symbols.h"
#include "platform/classes/component.h"

namespace bindkit {

namespace {
const Variant kEmpty;
}  // namespace

// A position past the end yields a static Empty variant, so the returned reference stays valid
// after the call.
const Variant& Arg(const VariantArgs& args, size_t i) { return i < args.size() ? args[i] : kEmpty; }

void SetArg(VariantArgs& args, size_t i, const Variant& value) {
  // Grows the arguments so position i exists: with two arguments and i = 3 the vector becomes four
  // long, and the new slots are default Variants.
  if (i >= args.size()) args.resize(i + 1);
  args[i] = value;
}

TObject* CheckNil(TObject* slf) { return ::CheckNil(slf); }
TObject* CheckClass(TObject* slf, TClass cls) { return ::CheckClass(slf, cls); }

// Each character minus '0' becomes one kind: "003" gives 0, 0, 3, and an empty string gives no
// kinds.
TParamKinds Kinds(const char* digits) {
  TParamKinds kinds;
  for (const char* p = digits; *p != '\0'; ++p) kinds.push_back(quint8(*p - '0'));
  return kinds;
}

void Register(std::span<const TRow> rows) {
  for (const TRow& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    ICompItem* item = nullptr;
    switch (row.kind) {
      case TRow::Proc: item = orvcls::RegisterProc(name, row.handler, Kinds(row.kinds)); break;
      case TRow::Func: item = orvcls::RegisterFunc(name, row.handler, Kinds(row.kinds)); break;
      case TRow::Prop: item = orvcls::RegisterProp(name, row.handler, row.setter); break;
      case TRow::ArrayProp:
        // The 1 is the number of indexes the property takes.
        item = orvcls::RegisterArrayProp(name, 1, row.handler, row.setter);
        break;
    }
    // When the registry returns no item, the help text is skipped.
    if (item != nullptr && row.help != nullptr) item->SetCaption(QString::fromUtf8(row.help));
  }
}

namespace {

// Removes the reflected member of that property from the class and its mirrored descendants.
void DropPublished(TCls* cls, const TPropInfo* prop) {
  // Only the class's own item is removed, and only while it still reflects this very property; an
  // item that already stands in for it stays.
  auto* item = orvcodeh::As<TSysPropItem>(cls->FindOwnItem(prop->Name));
  if (item != nullptr && item->PropInfo() == prop) {
    cls->RemoveItem(prop->Name, item);
    item->Free();
  }
  // Iterates a copy of the component list, so the loop is not affected by changes the recursion
  // makes to the class.
  for (TComponent* c : std::vector<TComponent*>(cls->ComponentList()))
    if (auto* sub = orvcodeh::As<TCls>(c)) DropPublished(sub, prop);
}

}  // namespace

void RegisterOverPublished(std::span<const TRow> rows) {
  for (const TRow& row : rows) {
    // "CLASS.MEMBER[:RESULT]"
    const QString name = QString::fromLatin1(row.name);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // With no dot the whole name is looked up as a class, and the member path is empty.
    TCls* cls = orvcodeh::FindCls(dot >= 0 ? name.left(dot) : name);
    const bool property = row.kind == TRow::Prop || row.kind == TRow::ArrayProp;
    const QStringView path = dot >= 0 ? QStringView(name).mid(dot + 1) : QStringView();
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    // "TSCREEN.FORMS:TForm" gives class TSCREEN and member FORMS; the result suffix does not take
    // part in the lookup.
    const QString member = (colon >= 0 ? path.first(colon) : path).toString();
    auto* reflected =
        cls != nullptr && property ? orvcodeh::As<TSysPropItem>(cls->FindOwnItem(member)) : nullptr;
    const TPropInfo* published = reflected != nullptr ? reflected->PropInfo() : nullptr;
    if (published != nullptr) DropPublished(cls, published);
    // Registers one row at a time, so each row's published member is dropped before that row is
    // registered.
    Register(std::span<const TRow>(&row, 1));
    if (published == nullptr) continue;
    // The item just registered under the member name records the published property it replaces.
    if (auto* standIn = orvcodeh::As<TPropItem>(cls->FindOwnItem(member)))
      standIn->Replaces = published;
  }
}

void Register(std::span<const TConstRow> rows) {
  for (const TConstRow& row : rows) orvcls::RegisterConst(QString::fromLatin1(row.name), row.value);
}

}  // namespace bindkit

namespace bindkit {

TClass CreationClass(TObject* slf, TClass entryClass) {
  // The pending named class is taken on every path, including when a live Self decides the class.
  const TClass named = orvcodeh::TakeCreationClass();
  // An unrelated Self raises here, and a Self of a descendant class keeps its own class.
  if (slf != nullptr) return bindkit::CheckClass(slf, entryClass)->ClassType();
  return named != nullptr && named->InheritsFrom(entryClass) ? named : entryClass;
}

TObject* CreateInstance(TObject* slf, TClass entryClass, TObject* arg) {
  return CreationClass(slf, entryClass)->Create(arg);
}

TComponent* OwnerArg(const VariantArgs& a, size_t i) {
  TObject* o = ArgObj(a, i);
  // A non-nil owner must be a TComponent, or Self raises "is not".
  return o != nullptr ? Self<TComponent>(o) : nullptr;
}

Variant CreateOwned(TObject* slf, TClass entryClass, const VariantArgs& a) {
  return Obj(CreateInstance(slf, entryClass, OwnerArg(a, 0)));
}

}  // namespace bindkit
