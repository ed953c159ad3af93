/*
 * Holds the root environment that the rest of the program reaches through orvenv::GetRootEnv. It
 * is a tree of TRootEnv nodes sharing one Root, together with the script registry (ClsRoot) and
 * its dispatch form, and the data-set factory. TRootEnvScope publishes an environment for a scope,
 * and orvcls::Initialize publishes one for the process when none is published yet. The orvcls
 * globals record the database kind found in a connection text, plus a few process flags. The
 * orvcls helpers convert between variants and objects, methods and argument lists, and forward
 * registration calls to the published registry, doing nothing when there is none.
 */
#include "root_environment.h"

#include "core/admin_mode.h"

#include "core/environment_startup.h"
#include "platform/classes/events.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/tobject.h"

#include <algorithm>

// ---- TRootEnv ----------------------------------------------------------------------------

TRootEnv* IXOrvRoot::RootEnvironment() { return orvenv::GetRootEnv(); }

// A fresh environment is its own root.
TRootEnv::TRootEnv() : Root(this) {}

TRootEnv::~TRootEnv() = default;

void TRootEnv::Attach(TRootEnv* child) {
  // A null child, a child already attached anywhere, or this node itself is ignored.
  if (child == nullptr || child->Parent != nullptr || child == this) return;
  Children.push_back(child);
  child->Parent = this;
  // The child takes this node's root.
  child->Root = Root;
}

TRootEnv* TRootEnv::GetChild(int index) const {
  // An out-of-range index gives nullptr.
  if (index < 0 || index >= ChildCount()) return nullptr;
  return Children[size_t(index)];
}

void TRootEnv::SetClsRoot(IClsRoot* registry) {
  // The first registry set stays until ClearClsRoot is called with that same registry; a later or
  // null one is ignored.
  if (ClsRoot != nullptr || registry == nullptr) return;
  ClsRoot = registry;
  ClsRootDispatch = static_cast<IDispatch*>(registry->QueryInterface(IID_IDispatch));
  // Without an IDispatch, the variant stays empty.
  ClsRootVariant = ClsRootDispatch != nullptr ? Variant::FromDispatch(ClsRootDispatch) : Variant();
}

void TRootEnv::ClearClsRoot(IClsRoot* registry) {
  // Only the registry currently held can clear the slot.
  if (registry == nullptr || ClsRoot != registry) return;
  ClsRoot = nullptr;
  ClsRootDispatch = nullptr;
  ClsRootVariant.Clear();
}

void TRootEnv::SetDataSets(IrDataSets* factory) {
  if (DataSets != factory) DataSets = factory;
}

// ---- Scope of a fresh environment ------------------------------------------------------

TRootEnvScope::TRootEnvScope()
    : env_(std::make_unique<TRootEnv>()), previous_(orvenv::GetRootEnv()) {
  // The new environment replaces the published one for the scope's lifetime.
  orvenv::SetRootEnv(env_.get());
}

// Restores the environment that was published at construction, so nested scopes must end in the
// reverse order of their start.
TRootEnvScope::~TRootEnvScope() { orvenv::SetRootEnv(previous_); }

namespace orvcls {

int DBKind = dbkUnknown;
bool SqlOleDbProvider = false;
bool DesignerAllowed = true;
bool SystemUser = false;
bool SkipMainFormShow = false;
bool AdminMode = false;

namespace {
TRootEnv* gOwnEnv = nullptr;  // the top environment this unit made
}

bool DetectDBKind(const QString& connectionText) {
  const bool wasOracle = DBKind == dbkOracle;
  // An empty text leaves DBKind and SqlOleDbProvider as they were and reports the earlier kind.
  if (connectionText.isEmpty()) return wasOracle;
  // ASCII letters only: the text is matched against ASCII words.
  QString upper = connectionText;
  // Only a..z are raised, by 32; every other character stays as it is.
  for (QChar& c : upper)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  bool oracle = false;
  if (upper.contains(QLatin1String("ORACLE"))) {
    DBKind = dbkOracle;
    oracle = true;
  } else if (upper.contains(QLatin1String("POSTGRES"))) {
    DBKind = dbkPostgres;
  } else {
    // Any text that names neither Oracle nor Postgres counts as dbkMSSQL.
    DBKind = dbkMSSQL;
  }
  // Set on every non-empty text, independently of the kind.
  SqlOleDbProvider = upper.contains(QLatin1String("SQLOLEDB"));
  return oracle;
}

bool IsOracle() { return DBKind == dbkOracle; }

TRootEnv& RootEnv() {
  TRootEnv* env = orvenv::GetRootEnv();
  if (env == nullptr) throw Exception(QStringLiteral("No root environment is published"));
  return *env;
}

void Initialize() {
  // An environment published by other code is left in place, and Finalize then has nothing to
  // delete.
  if (orvenv::GetRootEnv() != nullptr) return;
  gOwnEnv = new TRootEnv;
  orvenv::SetRootEnv(gOwnEnv);
}

void Finalize() {
  if (gOwnEnv == nullptr) return;
  // Unpublished only while it is still the published one; deleted in either case.
  if (orvenv::GetRootEnv() == gOwnEnv) orvenv::SetRootEnv(nullptr);
  delete gOwnEnv;
  gOwnEnv = nullptr;
}

Variant ObjToVar(const TObject* object) { return Variant::FromObject(object); }

TObject* VarToObj(const Variant& value) {
  if (value.IsEmpty() || value.IsNull()) return nullptr;
  // Only non-boolean ordinals are read as handles; strings, booleans and any other kinds throw.
  if (value.IsOrdinal() && value.VType() != varBoolean) {
    const qint64 handle = value.ToInt64();
    // Handle 0 means no object.
    if (handle == 0) return nullptr;
    // A handle that FromHandle does not resolve falls through to the throw.
    if (TObject* object = TObject::FromHandle(handle)) return object;
  }
  throw EInvalidPointer(QStringLiteral("VarToObj: %1 is not a live object").arg(VarToStr(value)));
}

Variant MethodToVar(const TMethod& method) { return MethodToVariant(method); }

TMethod VarToMethod(const Variant& value) { return VariantToMethod(value); }

TVarRecs VarArrayToArgs(const Variant& array, int capacity) {
  if (!array.IsArray()) throw EVariantError(QStringLiteral("VarArrayToArgs: not an array"));
  const int low = array.ArrayLowBound();
  const int high = array.ArrayHighBound();
  // Element 0 must exist, which needs a lower bound of at most 0 and an upper bound of at least 0.
  if (low > 0 || high < 0)
    throw EVariantBadIndexError(QStringLiteral("VarArrayToArgs: the array has no element 0"));
  const int count = array.ArrayGet(0).ToInt();
  // Element 0 holds the count, so at most high arguments can follow it, and never more than
  // capacity. Example: with bounds 0..3, a capacity of 5 allows a count of 0..3, while a capacity
  // of 2 limits it to 0..2.
  const int available = std::min(capacity, high);
  if (count < 0 || count > available)
    throw EVariantBadIndexError(QStringLiteral("VarArrayToArgs: argument count %1 outside 0..%2")
                                    .arg(count)
                                    .arg(available));
  return ::VarArrayToArgs(array);
}

void FreeVarArgs(TVarRecs& args) {
  // Removes the entries of kind vtVariant; all other entries stay in order.
  args.erase(std::remove_if(args.begin(), args.end(),
                            [](const TVarRec& a) { return a.VType == TVarRec::vtVariant; }),
             args.end());
}

}  // namespace orvcls

namespace orvcls {

namespace {
IClsRoot* Registry() {
  // nullptr when no environment is published or it has no registry; every wrapper below then
  // returns nullptr or does nothing.
  TRootEnv* env = orvenv::GetRootEnv();
  return env != nullptr ? env->ClsRoot : nullptr;
}
}  // namespace

ICls* GetClassCls(TClass nativeClass) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->ClassCls(nativeClass) : nullptr;
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  // ClassCls is called only for its registering effect, and its results are discarded.
  if (IClsRoot* r = Registry())
    for (TClass c : classes) r->ClassCls(c);
}

ICompItem* RegisterConst(const QString& name, const Variant& value) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->AddGlobalConst(name, value) : nullptr;
}

IEntryItem* RegisterProc(const QString& name, TNativeHandler handler, const TParamKinds& kinds) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->AddProc(name, handler, kinds) : nullptr;
}

IEntryItem* RegisterFunc(const QString& name, TNativeHandler handler, const TParamKinds& kinds) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->AddFunc(name, handler, kinds) : nullptr;
}

ICompItem* RegisterProp(const QString& name, TNativeHandler getter, TNativeHandler setter) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->AddProp(name, getter, setter) : nullptr;
}

ICompItem* RegisterArrayProp(const QString& name, int dimCount, TNativeHandler getter,
                             TNativeHandler setter) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->AddArrayProp(name, dimCount, getter, setter) : nullptr;
}

ICls* FindCls(const QString& name) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->FindCls(name) : nullptr;
}

ICls* RegisterTypeName(ICls* parent, const QString& name) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->RegisterTypeName(parent, name) : nullptr;
}

void RegisterEventPackage(TClass packageClass) {
  if (IClsRoot* r = Registry()) r->RegisterEventPackage(packageClass);
}

TClass FindNativeClass(const QString& name) {
  IClsRoot* r = Registry();
  return r != nullptr ? r->FindNativeClass(name) : nullptr;
}

}  // namespace orvcls
