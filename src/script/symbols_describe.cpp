// What the classes of the symbol model publish: scripts see these members on symbols, and
// mirroring the model's classes makes the event-type classes of its notification types
// ("TGetValueNotify" is the signature formulas are compiled on).
#include "symbols.h"

namespace {

// Event types of the model, as reflection reports them. The model keeps its notifications
// as plain callables; these properties only describe them (they read as unassigned).
#define ORV_MODEL_EVENT(CppName, ReflName, Sig, Declaration)                           \
  struct CppName : TEvent<Sig> {                                                       \
    static const TTypeInfo* StaticTypeInfo() {                                         \
      static const TTypeInfo* info = MakeMethodTypeInfo(                               \
          QStringLiteral(ReflName), QStringLiteral(Declaration), SignatureTag<Sig>()); \
      return info;                                                                     \
    }                                                                                  \
  };

// Each use defines an event struct whose StaticTypeInfo builds its method type info on the first
// call only, through a function-local static, from the reflected name, the declaration text and
// the C++ signature.
ORV_MODEL_EVENT(EvGetValue, "TGetValueNotify", Variant(TObject*), "function(Slf: TObject): Variant")
ORV_MODEL_EVENT(EvSetValue, "TSetValueNotify", void(TObject*, Variant),
                "procedure(Slf: TObject; Value: Variant)")
ORV_MODEL_EVENT(EvGetStored, "TGetStoredNotify", bool(TObject*), "function(Slf: TObject): Boolean")
ORV_MODEL_EVENT(EvGetArrayValue, "TGetArrayValueNotify", Variant(TObject*, const VariantArgs&),
                "function(Slf: TObject; Indexes: array of Variant): Variant")
ORV_MODEL_EVENT(EvCall, "TCallNotify", Variant(TObject*, VariantArgs&),
                "function(Slf: TObject; var S: array of Variant): Variant")
ORV_MODEL_EVENT(EvGetMethod, "TGetMethodNotify", bool(TObject*, QString, TMethod*),
                "function(Root: TObject; const AName: string; var Method: Pointer): Boolean")

template <class E, class C>
auto None() {
  // The object is ignored and a default-constructed event is returned, so every property described
  // with None reads as unassigned; only a getter is passed to Prop.
  return [](const C*) { return E(); };
}

}  // namespace

// References between the model's own classes are published as TComponent: a class-typed
// property names its class when the class's description is built, and these classes refer
// to each other.
template <class C>
TComponent* AsComponent(C* object) {
  // The upcast is implicit, so this compiles only for classes derived from TComponent; a null
  // pointer stays null.
  return object;
}

ORV_DESCRIBE(TCompItem) {
  c.Prop("Caption", &TCompItem::Caption);
  // Reads hand out the class as a TComponent; writes narrow the value back with As<TCls> before
  // SetCls. Master follows the same pattern with TComp.
  c.Prop(
      "Cls", [](const TCompItem* i) { return AsComponent(i->Cls()); },
      [](TCompItem* i, TComponent* v) { i->SetCls(orvcodeh::As<TCls>(v)); });
  c.Prop(
      "Master", [](const TCompItem* i) { return AsComponent(i->Master()); },
      [](TCompItem* i, TComponent* v) { i->SetMaster(orvcodeh::As<TComp>(v)); });
  c.Prop("ClsName", &TCompItem::ClsName, &TCompItem::SetClsName);
}

ORV_DESCRIBE(TComp) {
  c.Prop("CompItemCount", &TComp::CompItemCount);
  c.Prop("ItemCount", [](const TComp* comp) { return comp->ItemCount(); });
}

ORV_DESCRIBE(TCls) {
  // The parent class is published the same way as Cls, as a TComponent narrowed back to TCls on
  // write.
  c.Prop(
      "ClsParent", [](const TCls* cls) { return AsComponent(cls->ClsParent()); },
      [](TCls* cls, TComponent* parent) { cls->SetClsParent(orvcodeh::As<TCls>(parent)); });
}

ORV_DESCRIBE(TInstanceCls) {}
ORV_DESCRIBE(TSiteInstanceCls) {}

// The event type's method lookup is published as a TGetMethodNotify property that always reads as
// unassigned.
ORV_DESCRIBE(TEntryCls) { c.Prop("OnGetMethod", None<EvGetMethod, TEntryCls>()); }

ORV_DESCRIBE(TUnitCls) {}
ORV_DESCRIBE(TProgramCls) {}
ORV_DESCRIBE(TProcedureCls) {}
ORV_DESCRIBE(TSafeProcedureCls) {}

ORV_DESCRIBE(TFunctionCls) {
  c.Prop(
      "ResultCls", [](const TFunctionCls* f) { return AsComponent(f->ResultCls); },
      [](TFunctionCls* f, TComponent* v) {
        // The field is written directly, so SymbolsChanged is called right after it, as the Flags
        // and DimCount setters also do.
        f->ResultCls = orvcodeh::As<TCls>(v);
        orvcodeh::SymbolsChanged(f);
      });
  c.Prop("ResultClsName", &TFunctionCls::ResultClsName, &TFunctionCls::SetResultClsName);
}

ORV_DESCRIBE(TSafeFunctionCls) {}
ORV_DESCRIBE(TDataItem) {}

ORV_DESCRIBE(TConstItem) {
  // A constant publishes both notification forms: a plain getter signature and the call signature
  // with an argument list.
  c.Prop("OnGetValue", None<EvGetValue, TConstItem>());
  c.Prop("OnGetValueCall", None<EvCall, TConstItem>());
}

ORV_DESCRIBE(TValueItem) {
  // Value items add the setter side, in the same two forms as the constant's getter.
  c.Prop("OnSetValue", None<EvSetValue, TValueItem>());
  c.Prop("OnSetValueCall", None<EvCall, TValueItem>());
}

ORV_DESCRIBE(TFrameItem) {}
ORV_DESCRIBE(TVarItem) {}
ORV_DESCRIBE(TFieldItem) {}
ORV_DESCRIBE(TParamItem) {
  c.Prop(
      "Flags", [](const TParamItem* p) { return p->Flags; },
      [](TParamItem* p, int flags) {
        p->Flags = flags;
        orvcodeh::SymbolsChanged(p);  // calls compile differently
      });
}

ORV_DESCRIBE(TPropItem) {
  c.Prop("OnGetStored", None<EvGetStored, TPropItem>());
  c.Prop("OnGetStoredCall", None<EvCall, TPropItem>());
}

ORV_DESCRIBE(TReservedConstItem) {
  // Value is published with a getter only; it is the value AssignTo copies into fields and
  // parameters.
  c.Prop("Value", [](const TReservedConstItem* item) { return item->Value; });
}

// Component is published straight from the member, with no conversion.
ORV_DESCRIBE(TComponentFieldItem) { c.Prop("Component", &TComponentFieldItem::Component); }

ORV_DESCRIBE(TConstArrayItem) {
  c.Prop(
      "DimCount", [](const TConstArrayItem* a) { return a->DimCount; },
      [](TConstArrayItem* a, int count) {
        a->DimCount = count;
        orvcodeh::SymbolsChanged(a);
      });
  // Indexed constants use the array signature, which takes the object and a list of indexes, in
  // place of TConstItem's single-object getter.
  c.Prop("OnGetValue", None<EvGetArrayValue, TConstArrayItem>());
  c.Prop("OnGetValueCall", None<EvCall, TConstArrayItem>());
}

// Only the call form of the setter is published for array items.
ORV_DESCRIBE(TArrayItem) { c.Prop("OnSetValueCall", None<EvCall, TArrayItem>()); }
ORV_DESCRIBE(TArrayPropItem) {}

// The call notification of a callable member; BindEvent assigns a routine to OnCall on each event
// item it creates.
ORV_DESCRIBE(TEntryItem) { c.Prop("OnCall", None<EvCall, TEntryItem>()); }
ORV_DESCRIBE(TNamedCreationItem) {}
ORV_DESCRIBE(TEventItem) {}
ORV_DESCRIBE(TEventPackage) {}

ORV_DESCRIBE(TSysPropItem) {}
ORV_DESCRIBE(TOrdSysPropItem) {}
ORV_DESCRIBE(TFloatSysPropItem) {}
ORV_DESCRIBE(TStrSysPropItem) {}
ORV_DESCRIBE(TVariantSysPropItem) {}
ORV_DESCRIBE(TIntfSysPropItem) {}
ORV_DESCRIBE(TInt64SysPropItem) {}
ORV_DESCRIBE(TMethodSysPropItem) {}
ORV_DESCRIBE(TClassSysPropItem) {}
ORV_DESCRIBE(TSysFieldItem) {}
ORV_DESCRIBE(TRootCls) {}
