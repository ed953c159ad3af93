/*
 * Exposes dataset parameters, the value store and list metadata to scripts, and registers the
 * classes and event packages they use. Each binding is a TRow in a constant table that pairs a
 * script name with an ORV_BIND body. The body receives Self as s and the arguments as a, and a
 * function writes its result to r. RegisterDataSetBindings hands the tables to Register in a fixed
 * sequence, between class and event-package registrations. The three event packages forward native
 * callbacks to script routines through CallVariant, wrapping objects with ObjToVar.
 */
#include "script/lib/bind_datasets.h"

#include "core/root_environment.h"
#include "db/interfaces.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/field_classes.h"
#include "db/lookups.h"
#include "db/list_dataset.h"
#include "db/value_store.h"
#include "db/query_datasets.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/zquery.h"
#include "script/lib/bind_app.h"
#include "script/lib/bind_kit.h"
#include "script/symbols.h"
#include "script/application.h"
#include "script/function_components.h"

using namespace bindkit;

namespace {

// Lets list-dataset events run script routines. Info goes whole: an object as an object
// Variant (its 64-bit handle), never cut to 32 bits.
class TOrvListEventPackage : public TEventPackage {
  ORV_CLASS(TOrvListEventPackage, TEventPackage)
  explicit TOrvListEventPackage(TComponent* owner) : TEventPackage(owner) {}
  // The script routine gets three arguments in this order: the dataset, the event code converted
  // from quint32 to int, and the info object.
  void MOrvListEventNotify(TDataSet* sender, quint32 event, TObject* info) {
    CallVariant({orvcls::ObjToVar(sender), int(event), orvcls::ObjToVar(info)});
  }
  // Field events pass the sender and the field name as text, not a field object.
  void MOrvListFieldEventNotify(TObject* sender, const QString& fieldName) {
    CallVariant({orvcls::ObjToVar(sender), fieldName});
  }
};

// Lets a data source's change and a dataset's notifications (AfterOpen, AfterScroll, ...)
// run script routines: a panel follows the record its list depends on through them.
class TDataEventPackage : public TEventPackage {
  ORV_CLASS(TDataEventPackage, TEventPackage)
  explicit TDataEventPackage(TComponent* owner) : TEventPackage(owner) {}
  // The routine receives the data source first and the field second.
  void MDataChangeEvent(TObject* sender, TField* field) {
    CallVariant({orvcls::ObjToVar(sender), orvcls::ObjToVar(field)});
  }
  // One signature serves every TDataSet notification, so the routine cannot tell AfterOpen from
  // AfterScroll by its arguments. Such a routine must be bound to each event separately.
  void MDataSetNotifyEvent(TDataSet* dataSet) { CallVariant({orvcls::ObjToVar(dataSet)}); }
};

// Lets the phases of function components run script routines.
class TYEventPackage : public TEventPackage {
  ORV_CLASS(TYEventPackage, TEventPackage)
  explicit TYEventPackage(TComponent* owner) : TEventPackage(owner) {}
  // The incoming result res goes to the routine as its third argument. Whatever the routine
  // returns, converted by ToInt, becomes the phase's result, so a routine that only observes
  // should return res unchanged.
  int MYNotifyEvent(TObject* sender, TObject* args, int res) {
    return CallVariant({orvcls::ObjToVar(sender), orvcls::ObjToVar(args), res}).ToInt();
  }
};

}  // namespace

// ORV_DESCRIBE publishes each handler method under its name to the script class system.
ORV_DESCRIBE(TOrvListEventPackage) {
  c.Method("MOrvListEventNotify", &TOrvListEventPackage::MOrvListEventNotify);
  c.Method("MOrvListFieldEventNotify", &TOrvListEventPackage::MOrvListFieldEventNotify);
}
ORV_DESCRIBE(TDataEventPackage) {
  c.Method("MDataChangeEvent", &TDataEventPackage::MDataChangeEvent);
  c.Method("MDataSetNotifyEvent", &TDataEventPackage::MDataSetNotifyEvent);
}
ORV_DESCRIBE(TYEventPackage) { c.Method("MYNotifyEvent", &TYEventPackage::MYNotifyEvent); }
// tyUpdateLinks publishes no members of its own; its behaviour lies in the DoAfterIt override.
ORV_DESCRIBE(tyUpdateLinks) {}

// The base phase runs first and its code is returned unchanged. The code is never inspected, so
// the links are updated whatever it reports.
int tyUpdateLinks::DoAfterIt(TYA* args) {
  const int code = TY::DoAfterIt(args);
  orvdblists::GetDescList()->UpdateLinks();
  return code;
}

namespace {

TDataSet* DS(TObject* s) { return Self<TDataSet>(s); }

// The dataset's own parameter list: Self is taken as that dataset.
TZAbstractRODataset* RO(TObject* s) { return Self<TZAbstractRODataset>(s); }

// A parameter by index when the Variant is a number or a Boolean, else by name.
bool ByIndex(const Variant& key) {
  // Only numeric and Boolean variant types count as an index. GetParVal(2) reads parameter index
  // 2, while GetParVal('2') looks for a parameter named 2.
  switch (key.VType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

// Serves both TDataSet.GetParVal and TDataSet.GetParam; ByIndex picks the kind of lookup from the
// key's variant type.
Variant GetParVal(TObject* s, const VariantArgs& a) {
  TDataSet* ds = DS(s);
  const Variant& key = Arg(a, 0);
  return ByIndex(key) ? orvdbutils::GetParamValue(ds, key.ToInt())
                      : orvdbutils::GetParamValueByName(ds, key.ToString());
}

// The second argument is written as given, whichever form the key takes.
void SetParVal(TObject* s, const VariantArgs& a) {
  TDataSet* ds = DS(s);
  const Variant& key = Arg(a, 0);
  if (ByIndex(key))
    orvdbutils::SetParamValue(ds, key.ToInt(), Arg(a, 1));
  else
    orvdbutils::SetParamValueByName(ds, key.ToString(), Arg(a, 1));
}

TField* F(TObject* s) { return Self<TField>(s); }

// Returns nullptr when the field has no property descriptor, instead of dereferencing it.
TOrvPropDesc* PropDescOwner(TField* field) {
  TPropDesc* desc = orvdblists::FieldPropDesc(field);
  return desc != nullptr ? desc->OwnerComponent() : nullptr;
}

// The help text's "c" after "У" is a Latin letter, as the vocabulary has it.
// Several parameters through the list dataset's IParamValues; others take none.
void SetParVals(TObject* s, const VariantArgs& a) {
  // The names stay one string and the values one Variant; splitting them into single parameters is
  // left to SetParamValues. A dataset without IParamValues ignores the call and raises no error.
  TDataSet* ds = DS(s);
  if (auto* target = Supports<IParamValues>(ds)) {
    QString names = ArgStr(a, 0);
    Variant values = Arg(a, 1);
    target->SetParamValues(names, values);
  }
}

const TRow kParRows[] = {
    {TRow::Proc, "TDataSet.SetParVal", ORV_BIND(SetParVal(s, a)), "00", nullptr,
     "\u0423c\u0442\u0430\u043d\u043e\u0432\u043a\u0430 параметра"},
    {TRow::Proc, "TDataSet.SetParVals", ORV_BIND(SetParVals(s, a)), "03", nullptr,
     "\u0423c\u0442\u0430\u043d\u043e\u0432\u043a\u0430 параметров"},
};

// GetParam and GetParVal share one body. SetParam, unlike SetParVal, always looks up by name, and
// it refreshes through RefreshDataSet when its third argument is true.
const TRow kDataSetRows[] = {
    {TRow::Func, "TDataSet.GetDataSource",
     ORV_BIND(r = orvcls::ObjToVar(orvdbintf::GetMasterDataSource(DS(s)))), "2", nullptr,
     "Получение DataSource/MasterSource"},
    {TRow::Func, "TDataSet.GetParVal", ORV_BIND(r = GetParVal(s, a)), "0", nullptr,
     "Получение параметра"},
    {TRow::Func, "TDataSet.GetParam", ORV_BIND(r = GetParVal(s, a)), "00"},
    {TRow::Proc, "TDataSet.SetParam", ORV_BIND({
       TDataSet* ds = DS(s);
       orvdbutils::SetParamValueByName(ds, ArgStr(a, 0), Arg(a, 1));
       if (ArgBool(a, 2)) orvdbutils::RefreshDataSet(ds);
     }),
     "000"},
};

// The component's root becomes the current one before the value store is read or written.
TComponent* Rooted(TObject* s) {
  auto* component = Self<TComponent>(s);
  orvlib99::SelectOrvRoot(component);
  return component;
}

// Dates cross into scripts as date-typed Variants built by FromDate.
Variant Date(TDateTime d) { return Variant::FromDate(d); }
TDateTime ArgDate(const VariantArgs& a, size_t i) { return Arg(a, i).ToDateTime(); }

// The writers, then the readers, each as text, number, integer, date, time, logical value.
const TRow kValueRows[] = {
    {TRow::Proc, "TComponent.SetValueA",
     ORV_BIND(Rooted(s); orvvalues::SetValueA(ArgStr(a, 0), ArgStr(a, 1))), "00"},
    {TRow::Proc, "TComponent.SetValueN",
     ORV_BIND(Rooted(s); orvvalues::SetValueN(ArgStr(a, 0), ArgDouble(a, 1))), "00"},
    {TRow::Proc, "TComponent.SetValueI",
     ORV_BIND(Rooted(s); orvvalues::SetValueI(ArgStr(a, 0), ArgInt(a, 1))), "00"},
    {TRow::Proc, "TComponent.SetValueD",
     ORV_BIND(Rooted(s); orvvalues::SetValueD(ArgStr(a, 0), ArgDate(a, 1))), "00"},
    {TRow::Proc, "TComponent.SetValueT",
     ORV_BIND(Rooted(s); orvvalues::SetValueT(ArgStr(a, 0), ArgDate(a, 1))), "00"},
    {TRow::Proc, "TComponent.SetValueL",
     ORV_BIND(Rooted(s); orvvalues::SetValueL(ArgStr(a, 0), ArgBool(a, 1))), "00"},
    {TRow::Func, "TComponent.GetValueA",
     ORV_BIND(Rooted(s); r = orvvalues::GetValueA(ArgStr(a, 0))), "0"},
    {TRow::Func, "TComponent.GetValueN",
     ORV_BIND(Rooted(s); r = orvvalues::GetValueN(ArgStr(a, 0))), "0"},
    {TRow::Func, "TComponent.GetValueI",
     ORV_BIND(Rooted(s); r = orvvalues::GetValueI(ArgStr(a, 0))), "0"},
    {TRow::Func, "TComponent.GetValueD",
     ORV_BIND(Rooted(s); r = Date(orvvalues::GetValueD(ArgStr(a, 0)))), "0"},
    {TRow::Func, "TComponent.GetValueT",
     ORV_BIND(Rooted(s); r = Date(orvvalues::GetValueT(ArgStr(a, 0)))), "0"},
    {TRow::Func, "TComponent.GetValueL",
     ORV_BIND(Rooted(s); r = orvvalues::GetValueL(ArgStr(a, 0))), "0"},
};

// FindListDesc looks up a list descriptor in the global description list by its code. The field
// rows map a field to its property control, its descriptor and the descriptor's owner, each
// returned as an object Variant.
const TRow kListRows[] = {
    {TRow::Proc, "RefreshTempLists", ORV_BIND(orvfields::RefreshTempLists())},
    {TRow::Func, "FindListDesc",
     ORV_BIND(r = orvcls::ObjToVar(orvdblists::GetDescList()->FindListDesc(ArgStr(a, 0)))), "0",
     nullptr, "Поиск описателя списка по его коду"},
    {TRow::Func, "TField.PropControl:TPropControl",
     ORV_BIND(r = orvcls::ObjToVar(orvdblists::FieldPropControl(F(s))))},
    {TRow::Func, "TField.PropDesc:TPropDesc",
     ORV_BIND(r = orvcls::ObjToVar(orvdblists::FieldPropDesc(F(s))))},
    {TRow::Func, "TField.PropDescOwner:TOrvPropDesc",
     ORV_BIND(r = orvcls::ObjToVar(PropDescOwner(F(s))))},
};

// These rows work on the dataset's own Params via ParamByName rather than through orvdbutils, and
// they apply only to TZAbstractRODataset descendants.
const TRow kOwnParamRows[] = {
    {TRow::Func, "TZAbstractRODataset.GetParam",
     ORV_BIND(r = RO(s)->ParamByName(ArgStr(a, 0))->Value()), "00"},
    {TRow::Proc, "TZAbstractRODataset.SetParam", ORV_BIND({
       TZAbstractRODataset* ds = RO(s);
       ds->ParamByName(ArgStr(a, 0))->SetValue(Arg(a, 1));
       if (ArgBool(a, 2)) {
         // Close then Open re-executes the dataset, so the new parameter value takes effect at
         // once.
         ds->Close();
         ds->Open();
       }
     }),
     "000"},
};

// Both arguments go to FindFieldByParam as text, and the field it finds comes back as an object
// Variant.
const TRow kFieldRows[] = {
    {TRow::Func, "TDataSet.FindFieldByParam:TField", ORV_BIND({
       TDataSet* ds = DS(s);
       r = orvcls::ObjToVar(orvdbintf::FindFieldByParam(ds, ArgStr(a, 0), ArgStr(a, 1)));
     }),
     "00"},
};

}  // namespace

namespace h_orvdsproc {

// Registration follows what each table needs. TOrvZeosSPList comes before kOwnParamRows.
// TOrvPropDesc and the other metadata classes come before kListRows, whose results are of those
// classes.
void RegisterDataSetBindings() {
  orvfields::RegisterFieldClasses();
  Register(kParRows);
  Register(kDataSetRows);
  // Mirroring the stored-procedure list makes its ancestor TZAbstractRODataset known.
  orvcls::RegisterClasses({TOrvZeosSPList::StaticClass()});
  Register(kOwnParamRows);
  orvlib99bind::RegisterAppBindings();
  orvlib99bind::RegisterRunBindings();
  Register(kValueRows);
  orvcls::RegisterClasses({TOrvListDesc::StaticClass(), TOrvPropDesc::StaticClass(),
                           TOrvDescList::StaticClass(), tyUpdateLinks::StaticClass()});
  Register(kListRows);
  Register(kFieldRows);
  orvcls::RegisterEventPackage(TOrvListEventPackage::StaticClass());
  orvcls::RegisterEventPackage(TDataEventPackage::StaticClass());
  // TY is registered before TYEventPackage, whose handler serves the phases of function
  // components.
  orvcls::RegisterClasses({TY::StaticClass()});
  orvcls::RegisterEventPackage(TYEventPackage::StaticClass());
  // The lookup classes are registered last and have no rows in this file.
  orvcls::RegisterClasses({TOrvLookup::StaticClass(), TOrvLookupZeos::StaticClass()});
}

}  // namespace h_orvdsproc
