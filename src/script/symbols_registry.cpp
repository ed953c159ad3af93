// The class registry: the class table, registration of native names, compile entry points
// and late binding.
#include "symbols.h"

#include "core/environment_startup.h"
#include "core/toolbox.h"
#include "platform/rtl/handlerange.h"
#include "platform/rtl/stringfuncs.h"
#include "script/scanner.h"
#include "script/symbols_formulas.h"
#include "script/symbols_p.h"

#include <QtCore/QVarLengthArray>

namespace {

// A registration name "[Class.]Member[:Result]" taken apart. The class name is only looked up:
// it refers to the characters of the name taken apart, which must outlive it.
struct TRegName {
  // Shares the characters of the name passed to SplitRegName: a view, not a copy.
  QString ClassName;  // empty: the registry itself
  QString Member;
  // The result class is kept by name only.
  QString ResultCls;  // "Variant" when not given
};

// "TForm.Show:Integer" gives ClassName TForm, Member Show and ResultCls Integer. "Pi" gives Member
// Pi and ResultCls Variant. With several dots, only the segment before the last one becomes the
// class: "A.B.C" gives ClassName B and Member C.
TRegName SplitRegName(const QString& name) {
  TRegName r;
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  r.ResultCls = colon >= 0 ? name.mid(colon + 1) : QStringLiteral("Variant");
  const QStringView path = colon >= 0 ? QStringView(name).first(colon) : QStringView(name);
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) {
    // Searching backwards from just before the last dot finds the start of the class segment; -1
    // means the class starts at the beginning.
    const qsizetype before = path.lastIndexOf(QLatin1Char('.'), dot - 1);
    const QStringView cls = path.mid(before + 1, dot - before - 1);
    r.ClassName = QString::fromRawData(cls.data(), cls.size());
    r.Member = path.mid(dot + 1).toString();
  } else {
    // Without a colon, the whole name is the member and shares name's data.
    r.Member = colon >= 0 ? path.toString() : name;
  }
  return r;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------

TRootCls::TRootCls() : TCls(nullptr) {
  TRootEnv& env = orvcls::RootEnv();
  env.SetClsRoot(this);
  // SetClsRoot keeps an existing registry, so a second construction is detected here and rejected.
  if (env.ClsRoot != this) throw Exception(QStringLiteral("A class registry is installed already"));
  orvcodeh::SetLiveRegistry(this);
  // The registry is the nameless root of every class.
  ChangeName(QString());
}

TRootCls::~TRootCls() {
  // Pending start-up registration is dropped first, so it can never run against a registry being
  // torn down.
  orvcodeh::DropPendingRegistration(this);
  // Cached formulas are freed before the components their entries are listed in.
  formulas_.reset();
  DestroyComponents();
  wrappers_.clear();
  dispatch_.reset();
  if (TRootEnv* env = orvenv::GetRootEnv()) env->ClearClsRoot(this);
  orvcodeh::SetLiveRegistry(nullptr);
}

void TRootCls::BeforeDestruction() {
  orvcodeh::DropPendingRegistration(this);
  // Cached formulas go first: their locals are listed in the model's signature classes.
  formulas_.reset();
  while (!ownerless_.empty()) ownerless_.back()->Free();  // each leaves the list as it goes
  TCls::BeforeDestruction();
}

void TRootCls::KeepOwnerless(TCls* cls) {
  ownerless_.push_back(cls);
  // The registry is notified when the class is freed, so the list never holds a dead pointer.
  cls->FreeNotification(this);
}

void TRootCls::Notification(TComponent* component, TOperation operation) {
  // Removal from ownerless_ happens before the base class sees the removal.
  if (operation == opRemove) std::erase(ownerless_, component);
  TCls::Notification(component, operation);
}

void TRootCls::SetCompilerFactory(TClsCompilerFactory factory) {
  compiler_ = std::move(factory);
  // A new compiler is reported as a symbol change of the registry.
  orvcodeh::SymbolsChanged(this);
}

int TRootCls::CachedFormulaCount() const { return formulas_ ? formulas_->Count() : 0; }

IInterface* TRootCls::QueryInterface(const TGUID& iid) {
  if (SameText(iid, IID_IClsRoot)) return static_cast<IClsRoot*>(this);
  if (SameText(iid, IID_IDispatch)) {
    // Made on first request and owned by the registry; later requests get the same object.
    if (!dispatch_) dispatch_ = std::make_unique<TClsDsp>(this, this);
    return dispatch_.get();
  }
  return TCls::QueryInterface(iid);
}

// ---- Class table -------------------------------------------------------------------------

TCls* TRootCls::TableFind(const QString& name) const {
  // The first lookup runs any deferred start-up registration, so callers never see a half-filled
  // table.
  orvcodeh::RegistrationReady();
  const auto it = table_.find(name);
  return it != table_.end() ? it->second : nullptr;
}

namespace {

// The handle at the end of a site name ("<class>_<handle>"), or 0. The signature classes'
// names end in small numbers ("TProcedureCls_01"): those are no handles.
qint64 TrailingHandle(const QString& name) {
  // "TForm1_4096" gives 4096 if that value lies in the handle range. A name with no underscore, or
  // one ending in it, gives 0, as does a tail that is not a number or is out of range.
  const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
  if (underscore < 0 || underscore + 1 >= name.size()) return 0;
  bool ok = false;
  const qint64 handle = QStringView(name).mid(underscore + 1).toLongLong(&ok);
  return ok && InHandleRange(handle) ? handle : 0;
}

}  // namespace

void TRootCls::TableEnter(const QString& name, TCls* cls) {
  orvcodeh::RegistrationReady();
  // Only a new name is counted; re-entering an existing name replaces its class without counting
  // the handle twice.
  if (table_.insert_or_assign(name, cls).second) {
    if (const qint64 handle = TrailingHandle(name)) ++siteHandles_[handle];
  }
  orvcodeh::SymbolsChanged(cls);
}

void TRootCls::TableRemove(const QString& name, TCls* cls) {
  orvcodeh::RegistrationReady();
  const auto it = table_.find(name);
  // A name now mapped to another class is left alone, so a stale removal cannot take out its
  // successor.
  if (it == table_.end() || it->second != cls) return;
  table_.erase(it);
  if (const qint64 handle = TrailingHandle(name)) {
    const auto site = siteHandles_.find(handle);
    // The handle stays counted until its last site name goes.
    if (site != siteHandles_.end() && --site->second <= 0) siteHandles_.erase(site);
  }
  orvcodeh::SymbolsChanged(cls);
}

std::vector<TCls*> TRootCls::TableClasses() const {
  orvcodeh::RegistrationReady();
  std::vector<TCls*> list;
  list.reserve(table_.size());
  // A copy: callers may change the table while they walk the list.
  for (const auto& [name, cls] : table_) list.push_back(cls);
  return list;
}

// ---- Registration ------------------------------------------------------------------------

ICls* TRootCls::ClassCls(TClass nativeClass) { return orvcodeh::GetClsOf(nativeClass); }

ICls* TRootCls::FindCls(const QString& name) { return TableFind(name); }

// nullptr both for an unknown name and for a class with no native class behind it.
TClass TRootCls::FindNativeClass(const QString& name) {
  TCls* cls = TableFind(name);
  return cls != nullptr ? cls->NativeClass : nullptr;
}

ICls* TRootCls::RegisterTypeName(ICls* parent, const QString& name) {
  auto* owner = dynamic_cast<TCls*>(parent);
  // A parent that is not a class model, nullptr included, makes the type a child of the registry.
  return orvcodeh::FindOrCreateCls(owner != nullptr ? owner : this, name);
}

template <class Item>
Item* TRootCls::NewMember(const QString& name, QString* resultCls, TCls** owner) {
  const TRegName parts = SplitRegName(name);
  TCls* cls = parts.ClassName.isEmpty() ? this : TableFind(parts.ClassName);
  // An unknown class, or one that already owns the member, yields nullptr: a repeated registration
  // is ignored, and every caller checks for it.
  if (cls == nullptr || cls->FindOwnItem(parts.Member) != nullptr) return nullptr;
  auto* item = new Item(cls);
  item->ChangeName(parts.Member);
  if (resultCls != nullptr) *resultCls = parts.ResultCls;
  // The out parameters are written only on success.
  if (owner != nullptr) *owner = cls;
  return item;
}

TCls* TRootCls::SignatureCls(const QString& ownerName, const TParamKinds& kinds, bool function,
                             const QString& resultCls) {
  // Made for every native routine, mostly to find the shared one: looked up from the stack,
  // kept only for a new class.
  QVarLengthArray<QChar, 64> chars;
  // Procedure kinds {0,1} on TProcedureCls give TProcedureCls_01. A function with result Integer
  // gives TFunctionCls_01_Integer.
  chars.append(ownerName.constData(), ownerName.size());
  chars.append(QLatin1Char('_'));
  for (quint8 k : kinds) {
    if (k < 10) {
      chars.append(QChar(char16_t(u'0' + k)));
    } else {
      // Values of ten or more are written out in full.
      const QString digits = QString::number(k);
      chars.append(digits.constData(), digits.size());
    }
  }
  if (function) {
    chars.append(QLatin1Char('_'));
    chars.append(resultCls.constData(), resultCls.size());
  }
  // A view over the stack buffer, used only for the lookup; no copy is made when the class already
  // exists.
  const QString lookup = QString::fromRawData(chars.constData(), chars.size());
  if (TCls* shared = TableFind(lookup)) return shared;
  // A deep copy: the new class's name must outlive the buffer.
  const QString name(lookup.constData(), lookup.size());

  TCls* owner = TableFind(ownerName);
  TEntryCls* sig = function ? static_cast<TEntryCls*>(new TFunctionCls(owner))
                            : static_cast<TEntryCls*>(new TProcedureCls(owner));
  sig->ChangeName(name);
  if (function) static_cast<TFunctionCls*>(sig)->SetResultClsName(resultCls);
  // A list made of the single kind 2 gets no parameter items.
  if (!(kinds.size() == 1 && kinds[0] == 2)) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      int flags = 0;
      switch (kinds[i]) {
        case 0:
        case 4: flags = 0; break;
        case 1: flags = TParamItem::pfVar; break;
        case 3: flags = TParamItem::pfArray; break;
        // Any other kind adds no parameter, but the index still advances, so the names after it
        // keep their positions.
        default: continue;
      }
      auto* param = new TParamItem(sig);
      param->Flags = flags;
      // Parameters are named by position: _0, _1 and so on.
      param->ChangeName(QLatin1Char('_') + QString::number(i));
    }
  }
  return sig;
}

TEntryItem* TRootCls::AddEntry(const QString& name, TNativeHandler handler, TCallNotify method,
                               const TParamKinds& kinds, bool function) {
  QString resultCls;
  auto* entry = NewMember<TEntryItem>(name, &resultCls, nullptr);
  if (entry == nullptr) return nullptr;
  entry->Handler = handler;
  entry->OnCall = std::move(method);
  entry->Native = true;
  // Creation entries are recognised by name alone, Create or CreateNew.
  entry->Creation = orvcodeh::IsCreationName(entry->Name());
  if (entry->Cls() == nullptr) {
    // An entry without a class gets the signature class shared by every native routine of the same
    // kinds and result.
    entry->SetCls(
        SignatureCls(function ? QStringLiteral("TFunctionCls") : QStringLiteral("TProcedureCls"),
                     kinds, function, resultCls));
  }
  return entry;
}

IEntryItem* TRootCls::AddProc(const QString& name, TNativeHandler handler,
                              const TParamKinds& kinds) {
  // A plain handler with no object method; the Obj variants below do the reverse.
  return AddEntry(name, handler, {}, kinds, false);
}

IEntryItem* TRootCls::AddFunc(const QString& name, TNativeHandler handler,
                              const TParamKinds& kinds) {
  return AddEntry(name, handler, {}, kinds, true);
}

IEntryItem* TRootCls::AddObjProc(const QString& name, TCallNotify method,
                                 const TParamKinds& kinds) {
  return AddEntry(name, nullptr, std::move(method), kinds, false);
}

IEntryItem* TRootCls::AddObjFunc(const QString& name, TCallNotify method,
                                 const TParamKinds& kinds) {
  return AddEntry(name, nullptr, std::move(method), kinds, true);
}

ICompItem* TRootCls::AddProp(const QString& name, TNativeHandler getter, TNativeHandler setter) {
  QString resultCls;
  auto* prop = NewMember<TPropItem>(name, &resultCls, nullptr);
  if (prop == nullptr) return nullptr;
  prop->GetHandler = getter;
  prop->SetHandler = setter;
  // The result class is set by name, resolved later.
  prop->SetClsName(resultCls);
  return prop;
}

ICompItem* TRootCls::AddObjProp(const QString& name, TCallNotify getter, TCallNotify setter) {
  QString resultCls;
  auto* prop = NewMember<TPropItem>(name, &resultCls, nullptr);
  if (prop == nullptr) return nullptr;
  prop->OnGetValueCall = std::move(getter);
  prop->OnSetValueCall = std::move(setter);
  prop->SetClsName(resultCls);
  return prop;
}

ICompItem* TRootCls::AddArrayProp(const QString& name, int dimCount, TNativeHandler getter,
                                  TNativeHandler setter) {
  QString resultCls;
  auto* prop = NewMember<TArrayPropItem>(name, &resultCls, nullptr);
  if (prop == nullptr) return nullptr;
  // Callers pass dimCount; it is stored on the item as given.
  prop->DimCount = dimCount;
  prop->GetHandler = getter;
  prop->SetHandler = setter;
  prop->SetClsName(resultCls);
  return prop;
}

ICompItem* TRootCls::AddObjArrayProp(const QString& name, int dimCount, TCallNotify getter,
                                     TCallNotify setter) {
  QString resultCls;
  auto* prop = NewMember<TArrayPropItem>(name, &resultCls, nullptr);
  if (prop == nullptr) return nullptr;
  prop->DimCount = dimCount;
  prop->OnGetValueCall = std::move(getter);
  prop->OnSetValueCall = std::move(setter);
  prop->SetClsName(resultCls);
  return prop;
}

ICompItem* TRootCls::AddConst(TComponent* owner, const QString& name, const Variant& value) {
  orvcodeh::RegistrationReady();
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  const QString member = colon >= 0 ? name.left(colon) : name;
  const QString resultCls = colon >= 0 ? name.mid(colon + 1) : QStringLiteral("Variant");
  // Without an owner, the constant belongs to the registry.
  if (owner == nullptr) owner = this;
  // A constant already found under this name is returned as it is: its value is not replaced.
  if (auto* existing = orvcodeh::As<TConstItem>(owner->FindComponent(name))) return existing;
  auto* item = new TReservedConstItem(owner);
  item->SetClsName(resultCls);
  item->ChangeName(member);
  item->Value = value;
  return item;
}

ICompItem* TRootCls::AddGlobalConst(const QString& name, const Variant& value) {
  return AddConst(this, name, value);
}

// ---- Compiling -------------------------------------------------------------------------------

QString TRootCls::Compile(const QString& text) {
  // Compiling touches the shared symbols, so it holds the registry lock.
  const std::lock_guard lock(orvcodeh::RegistryLock());
  auto* entry = new TEntryItem(this);
  entry->SetCls(orvcodeh::FindCls(QStringLiteral("TProgramCls")));
  // The new Program entry takes the name before the compiler check, so a failed or impossible
  // compile still leaves it in place.
  if (TCompItem* previous = FindOwnItem(QStringLiteral("Program")))
    RemoveItem(QStringLiteral("Program"), previous);
  entry->ChangeName(QStringLiteral("Program"));
  if (!compiler_) return QStringLiteral("No script compiler is installed");
  try {
    // Success returns an empty text; a compile error returns its message.
    compiler_(text)->CompileProgram(entry);
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

TComp* TRootCls::FormulaScope(TObject* context) {
  // The order matters: no context uses the registry, a model object scopes itself, and a component
  // with a site class uses that class. Any other object falls to the mirror of its class.
  if (context == nullptr) return this;
  if (auto* comp = orvcodeh::As<TComp>(context)) return comp;
  if (auto* component = dynamic_cast<TComponent*>(context)) {
    if (TCls* site = orvcodeh::SiteCls(component)) return site;
  }
  return orvcodeh::GetClsOf(context->ClassType());
}

template <class Entry>
Entry* TRootCls::NewFormula(TComponent* owner, TComp* scope, const QString& text) {
  if (!compiler_) throw Exception(QStringLiteral("No script compiler is installed"));
  auto* entry = new Entry(owner);
  // A scope has one nameless slot: an earlier formula there gives way to this one.
  if (TCompItem* previous = scope->FindOwnItem(QString())) scope->RemoveItem(QString(), previous);
  scope->AddItem(QString(), entry);
  static const QString kSignature = QStringLiteral("TGetValueNotify");
  entry->SetCls(orvcodeh::FindCls(kSignature));
  try {
    compiler_(text)->CompileFunction(entry);
  } catch (...) {
    if constexpr (std::is_same_v<Entry, TFormulaItem>)
      TFormulaCache::FreeQuietly(entry);
    else
      entry->Free();
    throw;
  }
  if constexpr (std::is_same_v<Entry, TFormulaItem>) {
    // Kept for reuse, it leaves the member list: no other text can reach it by name.
    scope->RemoveItem(QString(), entry);
  }
  return entry;
}

template TFormulaItem* TRootCls::NewFormula<TFormulaItem>(TComponent*, TComp*, const QString&);

TComponent* TRootCls::ClassOwner() {
  orvcodeh::RegistrationReady();
  return this;
}

IEntryItem* TRootCls::CompileFormula(TObject* context, const QString& text) {
  const std::lock_guard lock(orvcodeh::RegistryLock());
  orvcodeh::RegistrationReady();
  TComp* scope = FormulaScope(context);
  // The scope also owns the entry, so it goes with the scope unless FreeFormula frees it first.
  return NewFormula<TEntryItem>(scope, scope, text);
}

void TRootCls::FreeFormula(IEntryItem* entry) {
  const std::lock_guard lock(orvcodeh::RegistryLock());
  // Entries that are not objects are left alone.
  if (auto* object = dynamic_cast<TObject*>(entry)) object->Free();
}

// The cache's entries are shared by every caller: the call runs under the lock as well.
Variant TRootCls::RunFormula(TObject* context, const QString& text) {
  const std::lock_guard lock(orvcodeh::RegistryLock());
  orvcodeh::RegistrationReady();
  // Created on first use and kept until the registry goes.
  if (!formulas_) formulas_ = std::make_unique<TFormulaCache>(this);
  // Prepare is called with false here and with true in CalcFormula.
  return formulas_->Call(formulas_->Prepare(FormulaScope(context), text, false));
}

Variant TRootCls::CalcFormula(const QString& expression) {
  const std::lock_guard lock(orvcodeh::RegistryLock());
  orvcodeh::RegistrationReady();
  if (!formulas_) formulas_ = std::make_unique<TFormulaCache>(this);
  TFormulaItem* entry = nullptr;
  try {
    entry = formulas_->Prepare(this, expression, true);
  } catch (const ECompilerError&) {
    // A decimal comma, and ";" as the list separator: retried once with the usual signs. Only
    // a text that does not compile is retried; a compile error raised while it runs is not.
    QString rewritten = expression;
    // "1,5+2" becomes "1.5+2", and "Max(1,5;2)" becomes "Max(1.5,2)". Commas become dots before
    // semicolons become commas, so the two do not mix.
    rewritten.replace(QLatin1Char(','), QLatin1Char('.'))
        .replace(QLatin1Char(';'), QLatin1Char(','));
    // A text with nothing to rewrite would fail the same way, so the first error is rethrown.
    if (rewritten == expression) throw;
    // A second failure propagates as it is.
    entry = formulas_->Prepare(this, rewritten, true);
  }
  return formulas_->Call(entry);
}

// ---- Late binding ----------------------------------------------------------------------------

IOrvDispatch* TRootCls::GetDispatch(TObject* object) {
  orvcodeh::RegistrationReady();
  // Wrappers of objects that are gone are dropped as new ones are made.
  std::erase_if(wrappers_, [](const std::unique_ptr<TClsDsp>& w) { return w->Obj() == nullptr; });
  // Without an object, the wrapper late-binds against the registry's own members.
  TCls* cls = object != nullptr ? orvcodeh::GetClsOf(object->ClassType()) : this;
  wrappers_.push_back(std::make_unique<TClsDsp>(object, cls));
  return wrappers_.back().get();
}

IInterface* TClsDsp::QueryInterface(const TGUID& iid) {
  return SameText(iid, IID_IDispatch) ? this : nullptr;
}

// object_ is a handle: 0 means no object was given, and FromHandle resolves the rest.
TObject* TClsDsp::Obj() const { return object_ != 0 ? TObject::FromHandle(object_) : nullptr; }

Variant TClsDsp::Invoke(const QString& name, VariantArgs& args) {
  TObject* obj = Obj();
  // This tells a vanished object apart from a call made without one, which goes on with nullptr.
  if (object_ != 0 && obj == nullptr)
    throw Exception(QStringLiteral("Late binding: the object of %1 no longer exists").arg(name));
  // Entries are tried first, then constant arrays, then plain constants. A plain constant accepts
  // no arguments.
  TCompItem* item = cls_->FindItem(name);
  if (auto* entry = orvcodeh::As<TEntryItem>(item)) return entry->Call(obj, args);
  if (auto* array = orvcodeh::As<TConstArrayItem>(item)) return array->GetValue(obj, args);
  if (auto* value = orvcodeh::As<TConstItem>(item)) {
    if (args.empty()) return value->GetValue(obj);
    throw Exception(QStringLiteral("Late binding: %1 takes no arguments").arg(name));
  }
  if (orvcodeh::As<TRootCls>(cls_) != nullptr && SameText(name, QStringLiteral("ParseExpression")))
    throw Exception(QStringLiteral("ParseExpression: no external script language is available"));
  throw Exception(QStringLiteral("Late binding: unknown name %1").arg(name));
}

// ---- Start-up --------------------------------------------------------------------------------

namespace {

TRootCls* Root() { return orvcodeh::Registry(); }

void FnCompileFormula(Variant& result, TObject* slf, VariantArgs& args) {
  // The entry travels as its component's interface; holders cast it to IEntryItem.
  auto* entry = dynamic_cast<TEntryItem*>(Root()->CompileFormula(slf, args.at(0).ToString()));
  result = Variant::FromInterface(static_cast<IInterfaceComponentReference*>(entry));
}

void FnRunFormula(Variant& result, TObject* slf, VariantArgs& args) {
  result = Root()->RunFormula(slf, args.at(0).ToString());
}

void FnCalcFormula(Variant& result, TObject*, VariantArgs& args) {
  result = Root()->CalcFormula(args.at(0).ToString());
}

// The component is created with no owner, so whoever holds the result must free it.
void FnCreateComponent(Variant& result, TObject*, VariantArgs& args) {
  const QString name = args.at(0).ToString();
  auto fail = [&name](const char* why) {
    throw TOrvError(
        orvcodeh::ErrorText({QStringLiteral("CreateComponent"), name, QString::fromLatin1(why)}));
  };
  TCls* cls = orvcodeh::FindCls(name);
  if (cls == nullptr) fail("not found");
  // Each check names its failure: unknown name, no native class, or a native class that is not a
  // component.
  if (cls->NativeClass == nullptr) fail("is not class");
  if (!cls->NativeClass->InheritsFrom(TComponent::StaticClass())) fail("is not component class");
  result = orvcls::ObjToVar(cls->NativeClass->Create(nullptr));
}

}  // namespace

namespace orvcodeh {

// {"A", "B"} gives ' ... "A" ... "B"'; an empty list gives an empty text.
QString ErrorText(std::initializer_list<QString> texts) {
  QString out;
  for (const QString& t : texts) out += QStringLiteral(" ... \"") + t + QLatin1Char('"');
  return out;
}

QString RedefinedRoutineText(const QString& name) {
  return QStringLiteral("Такой метод уже определен (") + name + QLatin1Char(')');
}

namespace {

// Fetches the registry when the deferred step runs, not when it is scheduled.
void PopulateLiveRegistry() { PopulateRegistry(Registry()); }

}  // namespace

void Initialize() {
  // Calling it again is a no-op.
  if (Registry() != nullptr) return;
  // The constructor installs the registry, which is then reached through Registry().
  new TRootCls;
  // Population waits for the first RegistrationReady call from a lookup or change.
  DeferRegistration("orvcodeh", &PopulateLiveRegistry);
}

// nullptr is passed as the registry.
void Finalize() { DropPendingRegistration(nullptr); }

TRootCls* CreateRegistry() {
  auto* root = new TRootCls;
  // Filled at once, unlike Initialize; the constructor still refuses a second registry.
  PopulateRegistry(root);
  return root;
}

void PopulateRegistry(TRootCls* root) {
  for (const char* name : {"String", "Integer", "Pointer"})
    root->RegisterTypeName(nullptr, QString::fromLatin1(name));
  // The float type names become children of Float.
  TCls* flt = FindOrCreateCls(root, QStringLiteral("Float"));
  for (const char* name : {"Real", "Single", "Double", "Extended", "Comp", "Currency"})
    FindOrCreateCls(flt, QString::fromLatin1(name));

  // Mirrors are made for the model's own classes, so the lookups below find them.
  for (TClass c : {TCls::StaticClass(), TEntryCls::StaticClass(), TProcedureCls::StaticClass(),
                   TFunctionCls::StaticClass(), TSafeProcedureCls::StaticClass(),
                   TSafeFunctionCls::StaticClass(), TEntryItem::StaticClass(),
                   TUnitCls::StaticClass(), TProgramCls::StaticClass()})
    GetClsOf(c);

  TCls* entryMirror = FindCls(QStringLiteral("TEntryCls"));
  (new TUnitCls(entryMirror))->ChangeName(QStringLiteral("TUnitCls"));
  (new TProgramCls(entryMirror))->ChangeName(QStringLiteral("TProgramCls"));

  struct Fn {
    const char* name;
    TNativeHandler handler;
    const char* caption;
  };
  const Fn functions[] = {
      {"CompileFormula", &FnCompileFormula, "Компилирует формулу, заданную строкой"},
      {"RunFormula", &FnRunFormula, "Выполняет формулу, заданную строкой"},
      {"CalcFormula", &FnCalcFormula, "Вычиляет формулу, заданную строкой"},
      {"CreateComponent", &FnCreateComponent, "Создает компоненту указанного класса"},
  };
  for (const Fn& f : functions) {
    // Each is registered as a function of one argument of kind 0. A name already present gives
    // nullptr, and its caption is skipped.
    if (IEntryItem* entry = root->AddFunc(QString::fromLatin1(f.name), f.handler, {0}))
      entry->SetCaption(QString::fromUtf8(f.caption));
  }

  // Mirroring this class last also makes its mirror reachable by lookups.
  GetClsOf(TValueItem::StaticClass());
}

}  // namespace orvcodeh
