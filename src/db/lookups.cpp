/*
 * Gives list descriptions serial numbers and makes the program's datasets. The factory is
 * published in the root environment by Initialize and withdrawn by Finalize. It builds a dataset
 * class by kind, or, asked for a list description's component, gets that list's lookup dataset
 * from the current TOrvLookup holder, which it makes on demand. The holder names each lookup
 * dataset "LU_" plus the list's serial, so DoBeforeOpen can find the list again from the name
 * through ListOfSerial. Lookup sets procedure parameters from the leading key fields, remembers
 * which ones it set, and clears them again when a later lookup sets none.
 */
#include "db/lookups.h"

#include "core/root_environment.h"
#include "core/base_objects.h"
#include "core/environment_startup.h"
#include "core/toolbox.h"
#include "db/app_server_mode.h"
#include "db/metadata_registry.h"
#include "db/dataset_routines.h"
#include "db/list_links.h"
#include "platform/data/params.h"

#include <map>
#include <utility>

namespace orvlookup {
namespace {

// Two maps kept in step: byList gives an address its number, byNumber gives a number its address.
// next only counts up from 1, so no number is handed out twice.
struct TSerials {
  int next = 1;
  std::map<const TListDesc*, int> byList;
  std::map<int, TListDesc*> byNumber;
};

TSerials& Serials() {
  static TSerials s;
  return s;
}

// Returned by reference so that the TOrvLookup constructor and destructor can set and clear the
// one shared pointer.
TOrvLookup*& CurrentHolder() {
  static TOrvLookup* current = nullptr;
  return current;
}

}  // namespace

// Example: the first list asked for gets 1 and the second gets 2. If the first is freed and a new
// description takes its address, that address gets 3. byList then maps the address to 3, while
// byNumber still maps 1 to it.
int SerialOf(TListDesc* list) {
  TSerials& s = Serials();
  auto it = s.byList.find(list);
  // A freed description's address may come back: its number then belongs to the new one.
  if (it != s.byList.end() && orvco::IsLiveObject(list)) return it->second;
  orvco::RegisterLiveObject(list);
  const int n = s.next++;
  s.byList[list] = n;
  s.byNumber[n] = list;
  return n;
}

TListDesc* ListOfSerial(int serial) {
  auto it = Serials().byNumber.find(serial);
  if (it == Serials().byNumber.end() || !orvco::IsLiveObject(it->second)) return nullptr;
  // In the example above, serial 1 still finds a live address, but byList gives 3 for it, so the
  // stale number answers nullptr instead of the new description.
  return Serials().byList[it->second] == serial ? it->second : nullptr;
}

TDataSetFactory& Factory() {
  static TDataSetFactory factory;
  return factory;
}

void Initialize() {
  if (TRootEnv* env = orvenv::GetRootEnv()) env->SetDataSets(&Factory());
}

// Only a root environment that still holds this factory is cleared; a dataset factory set there by
// other code stays.
void Finalize() {
  TRootEnv* env = orvenv::GetRootEnv();
  if (env != nullptr && env->DataSets == &Factory()) env->SetDataSets(nullptr);
}

// Acts only in application-server mode and only on a TOrvZeosSelectProc that has a call. On Oracle
// the call becomes a table-function select, named by the list's TableName when a list of the
// call's name has one. Elsewhere it becomes EXEC followed by the call's data.
void PrepareAppServerSQL(TDataSet* dataSet) {
  if (!orvappserverintf::IsAppServerMode()) return;
  auto* proc = dynamic_cast<TOrvZeosSelectProc*>(dataSet);
  if (proc == nullptr || proc->SPExec() == nullptr) return;
  if (orvcls::IsOracle()) {
    QString name = proc->SPExec()->Name();
    if (TListDesc* list = orvdblists::GetDescList()->FindListDesc(name))
      if (!list->TableName().isEmpty()) name = list->TableName();
    proc->SetSQLText(QStringLiteral("SELECT * FROM TABLE(") + name + QLatin1Char('(') +
                     proc->SPExec()->Params() + QStringLiteral("))"));
  } else {
    proc->SetSQLText(QStringLiteral("EXEC ") + proc->SPExec()->Data());
  }
}

}  // namespace orvlookup

// ---- TDataSetFactory ----------------------------------------------------------------------

TDataSet* TDataSetFactory::CreateDataSet(int kind, TComponent* owner) {
  // Application-server mode answers nullptr before the owner or kind is looked at.
  if (orvappserverintf::IsAppServerMode()) return nullptr;
  // For a list description's component the kind is ignored. A component with no list gets nullptr.
  if (auto* component = dynamic_cast<TOrvDataListDesc*>(owner)) {
    TListDesc* list = component->ListDesc();
    if (list == nullptr) return nullptr;
    if (TOrvLookup::Current() == nullptr) {
      // The holder is owned by the registry. Its constructor makes it current because none is, so
      // Current() is set on the line below.
      auto* holder = new TOrvLookup(orvdblists::GetDescList());
      holder->AfterConstruction();
    }
    return TOrvLookup::Current()->LookupDataSet(list);
  }
  TDataSet* ds = nullptr;
  // Kinds 0 and 1 make the same class, as do 2 and 5.
  switch (kind) {
    case 0:
    case 1: ds = new TOrvZeosTLocation(owner); break;
    case 2:
    case 5: ds = new TOrvZeosSPList(owner); break;
    case 3: ds = new TOrvZeosQLocation(owner); break;
    case 4: ds = new TOrvZeosSelectProc(owner); break;
    default: return nullptr;  // no such kind: nothing to make
  }
  ds->AfterConstruction();
  return ds;
}

// ---- TOrvLookup ---------------------------------------------------------------------------

TOrvLookup::TOrvLookup(TComponent* owner) : TComponent(owner) {
  // Only the first holder alive becomes current; later ones never replace it.
  if (orvlookup::CurrentHolder() == nullptr) orvlookup::CurrentHolder() = this;
}

TOrvLookup::~TOrvLookup() {
  // Once the current holder is gone, Current() is nullptr until the factory makes another.
  if (orvlookup::CurrentHolder() == this) orvlookup::CurrentHolder() = nullptr;
}

TOrvLookup* TOrvLookup::Current() { return orvlookup::CurrentHolder(); }

TDataSet* TOrvLookup::LookupDataSet(TListDesc* list) {
  if (orvappserverintf::IsAppServerMode() || list == nullptr) return nullptr;
  // The link list asks the factory itself on its first read; its dataset is the one.
  if (TLinkList* links = list->LinksAsTheyStand(); links != nullptr && links->HasLookupDataSet())
    return links->LookupDataSet();
  // Each call without a link-list dataset makes a new dataset, owned by this holder.
  auto* ds = new TOrvLookupZeos(this);
  ds->AfterConstruction();
  // Example: a list with serial 7 gives "LU_7", the name DoBeforeOpen parses back.
  ds->SetName(QStringLiteral("LU_") + QString::number(orvlookup::SerialOf(list)));
  if (!list->GetName().isEmpty()) ds->SetLookupListID(list->GetName());
  return ds;
}

// ---- TOrvLookupZeos -----------------------------------------------------------------------

void TOrvLookupZeos::SetLookupListID(const QString& listId) {
  // Without a list control or a description, only the id is set: no parameters are typed and the
  // dataset is not made read-only.
  SetListIDText(listId);
  TDBListDesc* l = ListDesc();
  if (ListControl() == nullptr || l == nullptr) return;
  // The description's parameter text replaces the call's only when it is non-empty and differs.
  if (!l->Params.isEmpty() && SPExec() != nullptr && SPExec()->Params() != l->Params)
    SPExec()->SetParamsText(l->Params);
  ListControl()->PrepareConnection();
  // A non-empty statement is set again with a trailing space, so its text differs from what it
  // was.
  if (!SQLText().isEmpty()) SetSQLText(SQLText() + QLatin1Char(' '));
  // Parameters left with an unknown type become input parameters, but only for a list that has
  // parameters.
  if (!l->Params.isEmpty())
    for (int i = 0; i < Params().Count(); ++i)
      if (Params().Items(i)->ParamType() == ptUnknown) Params().Items(i)->SetParamType(ptInput);
  SetReadOnly(true);
}

void TOrvLookupZeos::DoBeforeOpen() {
  // Only a dataset whose list id is a single space and whose name starts with "LU_" is rebound.
  // "LU_12" parses to 12. A name such as "LU_x" fails to parse, and an unknown or stale serial
  // finds no list; either way the open goes on unchanged.
  if (ListID() == QLatin1String(" ") && Name().startsWith(QLatin1String("LU_"))) {
    bool ok = false;
    const int serial = Name().mid(3).toInt(&ok);
    if (TListDesc* list = ok ? orvlookup::ListOfSerial(serial) : nullptr) {
      SetListIDText(list->GetName());
      TDBListDesc* l = ListDesc();
      // Unlike SetLookupListID, the parameter text is copied even when it is empty, and unknown
      // parameter types are set whatever the description holds.
      if (l != nullptr && SPExec() != nullptr && SPExec()->Params() != l->Params)
        SPExec()->SetParamsText(l->Params);
      for (int i = 0; i < Params().Count(); ++i)
        if (Params().Items(i)->ParamType() == ptUnknown) Params().Items(i)->SetParamType(ptInput);
    }
  }
  TOrvZeosSPList::DoBeforeOpen();
}

namespace {

// Null or empty scalars count as null; an array is null only if every element, however nested, is.
// An array with no elements counts as null.
bool AllNull(const Variant& v) {
  if (!v.IsArray()) return v.IsNull() || v.IsEmpty();
  for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i)
    if (!AllNull(v.ArrayGet(i))) return false;
  return true;
}

// One value per result field, counted by semicolons. "A;B;C" gives an array of three nulls, while
// "A" or "" gives a single Null.
Variant Nulls(const QString& resultFields) {
  const int n = int(resultFields.count(QLatin1Char(';'))) + 1;
  if (n == 1) return Variant::Null();
  Variant a = VarArrayCreate(0, n - 1);
  for (int i = 0; i < n; ++i) a.ArrayPut(i, Variant::Null());
  return a;
}

}  // namespace

Variant TOrvLookupZeos::Lookup(const QString& keyFields, const Variant& keyValues,
                               const QString& resultFields) {
  // An absent key answers Null without touching the dataset.
  if (keyValues.IsNull() || keyValues.IsEmpty()) return Variant::Null();
  // Opened for its columns (a list that shows its fields asks for their types) it holds no
  // row, whatever key its parameters still carry from an earlier lookup.
  if (HoldsColumnsOnly()) Close();
  // SetParamValues takes names and values by reference. What it leaves in names are the key fields
  // that no parameter took, which the code below relies on.
  QString names = keyFields;
  // As an array, a single key too reopens the dataset when it differs from the key it was
  // opened for: the server is asked for that key's row, never for the whole list.
  const bool single = !keyValues.IsArray() && !keyFields.contains(QLatin1Char(';'));
  // A single key is wrapped in a one-element array, the form SetParamValues takes.
  Variant values = single ? VarArrayOf({keyValues}) : keyValues;
  TOrvZeosSPList::SetParamValues(names, values);
  // names unchanged means no parameter took a key field.
  if (names == keyFields) {
    // No parameter takes the key (a lookup by a result text): the rows answer, all of them,
    // so the key parameters of earlier lookups are cleared again.
    values = keyValues;
    if (!keyParams_.isEmpty()) {
      QString cleared = std::exchange(keyParams_, QString());
      // One null per cleared parameter. For "ID;CODE" that is indices 0 and 1.
      Variant nulls = VarArrayCreate(0, int(cleared.count(QLatin1Char(';'))));
      for (int i = nulls.ArrayLowBound(); i <= nulls.ArrayHighBound(); ++i)
        nulls.ArrayPut(i, Variant::Null());
      TOrvZeosSPList::SetParamValues(cleared, nulls);
    }
  } else {
    // Example: keyFields "ID;CODE" with the ID parameter taken leaves names "CODE". left(7 - 4)
    // gives "ID;", and the trailing ';' is chopped below to give "ID".
    keyParams_ = keyFields.left(keyFields.size() - names.size());
    if (keyParams_.endsWith(QLatin1Char(';'))) keyParams_.chop(1);
  }
  // Only a closed dataset is opened here.
  if (!Active()) Open();
  // Every key field went to parameters: the answer is the current row's result fields, or nulls
  // when there is no row.
  if (names.isEmpty()) return IsEmpty() ? Nulls(resultFields) : FieldValues(resultFields);
  // Remaining key values that are all null skip the row search.
  if (AllNull(values)) return Nulls(resultFields);
  return TOrvZeosSPList::Lookup(names, values, resultFields);
}

void TOrvLookupZeos::RefreshWhenParams() {
  // A dataset without parameters is left as it is.
  if (Params().Count() > 0) Refresh();
}

// ---- Reflection ---------------------------------------------------------------------------

ORV_DESCRIBE(TOrvLookup) {}

// Makes the three lookup interfaces answerable through the class's reflection.
ORV_DESCRIBE(TOrvLookupZeos) {
  c.Implements<ILookupDataSet>();
  c.Implements<ILookupMark>();
  c.Implements<ILookupControl>();
}
