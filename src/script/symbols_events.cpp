// Events of components bound to script routines and native methods; event packages.
#include "symbols.h"

#include "script/symbols_p.h"

#include <QtCore/QDebug>

namespace orvcodeh {

namespace {
// The sink is a function-local static, so it exists on first use whatever the order of static
// initialization; SetMessageSink replaces it for every later ShowBox.
TMessageSink& Sink() {
  static TMessageSink sink;
  return sink;
}
}  // namespace

void SetMessageSink(TMessageSink sink) { Sink() = std::move(sink); }

void ShowBox(TBoxKind kind, const QString& text) {
  if (Sink()) {
    Sink()(kind, text);
  } else {
    // With no sink set, the message goes to the Qt warning log unquoted, and the kind is dropped.
    qWarning().noquote() << text;
  }
}

}  // namespace orvcodeh

namespace {

// "M" + the event type's name without its first letter.
QString PackageMethodName(const QString& typeName) { return QLatin1Char('M') + typeName.mid(1); }

// Maps reflected parameter flags onto the symbol model's flags: var and out both become pfVar, and
// other bits are dropped; for example pfOut|pfConst gives pfVar|pfConst.
int ParamFlags(int typeFlags) {
  int flags = 0;
  if ((typeFlags & (TParamInfo::pfVar | TParamInfo::pfOut)) != 0) flags |= TParamItem::pfVar;
  if ((typeFlags & TParamInfo::pfConst) != 0) flags |= TParamItem::pfConst;
  if ((typeFlags & TParamInfo::pfArray) != 0) flags |= TParamItem::pfArray;
  return flags;
}

// The callable member a component's own class (its site class, else its mirror) finds.
TEntryItem* MemberOf(TComponent* component, const QString& name) {
  // The component's site class is preferred; the class mirrored from its native type is used only
  // when the component has none.
  TCls* cls = orvcodeh::SiteCls(component);
  if (cls == nullptr) cls = orvcodeh::GetClsOf(component->ClassType());
  return orvcodeh::As<TEntryItem>(cls->FindItem(name));
}

// Walks from a component up its owners; the first whose class finds the name.
TEntryItem* FindMember(TComponent* start, const QString& name, TComponent** target) {
  // Starts at the component itself, then tries each owner in turn; target is set only on success,
  // to the component whose class had the name.
  for (TComponent* c = start; c != nullptr; c = c->Owner()) {
    if (TEntryItem* member = MemberOf(c, name)) {
      *target = c;
      return member;
    }
  }
  return nullptr;
}

}  // namespace

void TRootCls::BindPackage(TEntryCls* eventType) {
  // A type that already has a method code is left as it is; otherwise packages are searched in
  // registration order and the first with the method wins, e.g. "MGetValueNotify" for
  // "TGetValueNotify".
  if (eventType->MethodCode != nullptr) return;
  const QString method = PackageMethodName(eventType->Name());
  for (TClass package : packages_) {
    if (const TMethodInfo* code = package->MethodAddress(method)) {
      eventType->MethodCode = code;
      eventType->EventClass = package;
      return;
    }
  }
}

TEntryCls* TRootCls::EventTypeCls(const TTypeInfo* methodType) {
  // One class per reflected type name: a type already in the table is returned; otherwise a
  // function or procedure class is made according to the method kind.
  if (auto* known = orvcodeh::As<TEntryCls>(TableFind(methodType->Name))) return known;
  const bool function = methodType->MethodKind == mkFunction;
  TCls* owner =
      orvcodeh::GetClsOf(function ? TFunctionCls::StaticClass() : TProcedureCls::StaticClass());
  TEntryCls* cls = function ? static_cast<TEntryCls*>(new TFunctionCls(owner))
                            : static_cast<TEntryCls*>(new TProcedureCls(owner));
  cls->ChangeName(methodType->Name);
  BindPackage(cls);
  // Each reflected parameter becomes a TParamItem of the new class, in declaration order, with its
  // converted flags, name and type name.
  for (const TParamInfo& p : methodType->Params) {
    auto* param = new TParamItem(cls);
    param->Flags = ParamFlags(p.Flags);
    param->ChangeName(p.Name);
    param->SetClsName(p.TypeName);
  }
  if (function) static_cast<TFunctionCls*>(cls)->SetResultClsName(methodType->ResultType);
  return cls;
}

void TRootCls::RegisterEventPackage(TClass packageClass) {
  if (packageClass == nullptr) return;
  orvcodeh::RegistrationReady();
  // A package registered twice is kept once; every entry class already in the table is then
  // offered the package, and BindPackage skips those that are already bound.
  if (std::find(packages_.begin(), packages_.end(), packageClass) == packages_.end())
    packages_.push_back(packageClass);
  for (TCls* cls : TableClasses())
    if (auto* entryCls = orvcodeh::As<TEntryCls>(cls)) BindPackage(entryCls);
}

const TMethodInfo* TRootCls::AddMethodName(TComponent* instance, const QString& name) {
  orvcodeh::RegistrationReady();
  const TMethodInfo* native =
      instance != nullptr ? instance->ClassType()->MethodAddress(name) : nullptr;
  // The holder's own address is what the caller gets as method code; BindComponentEvents later
  // recognizes a pending event by comparing a property's code with the holder addresses.
  methodNames_.push_back(std::make_unique<TMethodNameHolder>(name, instance, native));
  return methodNames_.back().get();
}

void TRootCls::BindEvent(TComp* scope, TComponent* root, TComponent* component,
                         const TPropInfo* prop, TMethodNameHolder* holder) {
  // The native fallback carries the instance as data only when a native method of that name was
  // found, so a missing native method gives an empty method.
  const TMethod native{holder->Native, holder->Native != nullptr ? holder->Instance : nullptr};
  TEntryCls* eventType = EventTypeCls(prop->PropType);
  // Script routines can be bound only through an event class derived from TEntryItem; without one,
  // the native fallback is assigned.
  if (eventType->EventClass == nullptr ||
      !eventType->EventClass->InheritsFrom(TEntryItem::StaticClass())) {
    SetMethodProp(component, prop, native);
    return;
  }

  TComponent* target = nullptr;
  // Lookup order: the instance and its owners, then the scope (with the root as target), then the
  // native method, then a dotted path.
  TEntryItem* member = FindMember(holder->Instance, holder->Name, &target);
  if (member == nullptr && scope != nullptr) {
    if ((member = orvcodeh::As<TEntryItem>(scope->FindItem(holder->Name))) != nullptr)
      target = root;
  }
  if (member == nullptr && holder->Native != nullptr) {
    SetMethodProp(component, prop, native);
    return;
  }
  if (member == nullptr) {
    // "Component.Method": a component of the root's owner, then its method.
    QString name = holder->Name;
    // For example, with "Form2.Button1Click" the owner of the root finds the component "Form2",
    // the name becomes "Button1Click", and FindMember starts at Form2; a missing component ends
    // the walk with start null.
    TComponent* start = root != nullptr ? root->Owner() : nullptr;
    while (start != nullptr && name.contains(QLatin1Char('.'))) {
      const qsizetype dot = name.indexOf(QLatin1Char('.'));
      start = start->FindComponent(name.left(dot));
      name = name.mid(dot + 1);
    }
    if (start != nullptr) member = FindMember(start, name, &target);
  }
  // A name that is not found produces an attention box and clears the event to an empty method.
  if (member == nullptr || target == nullptr) {
    orvcodeh::ShowBox(
        orvcodeh::TBoxKind::Attention,
        QStringLiteral("Загрузка: Метод \"%1.%2\" не найден")
            .arg(holder->Instance != nullptr ? holder->Instance->ClassName() : QString(),
                 holder->Name));
    SetMethodProp(component, prop, TMethod{});
    return;
  }

  auto* item = orvcodeh::As<TEventItem>(eventType->EventClass->Create(target));
  if (item == nullptr) {
    SetMethodProp(component, prop, native);
    return;
  }
  // The item is given the target as its parent and the member's class, then OnCall runs the
  // member.
  item->SetParentComponent(target);
  item->SetCls(member->Cls());
  // The member is reached through its handle: a member that is gone makes the call fail
  // instead of running freed code.
  const qint64 memberHandle = member->ObjectHandle();
  const QString memberName = member->Name();
  item->OnCall = [memberHandle, memberName](TObject* slf, VariantArgs& args) -> Variant {
    auto* m = orvcodeh::As<TEntryItem>(TObject::FromHandle(memberHandle));
    if (m == nullptr)
      throw Exception(memberName + QStringLiteral(": the script routine no longer exists"));
    return m->Call(slf, args);
  };
  // The event gets the package's method code, with the new item as its data.
  SetMethodProp(component, prop, TMethod{eventType->MethodCode, item});
}

void TRootCls::BindComponentEvents(TComp* scope, TComponent* root, TComponent* component) {
  // With no pending names, no method property can match, so the whole tree walk is skipped.
  if (methodNames_.empty()) return;
  for (const TPropInfo* prop : component->ClassType()->Properties()) {
    if (prop->Kind() != tkMethod) continue;
    const TMethod value = GetMethodProp(component, prop);
    auto it = std::find_if(methodNames_.begin(), methodNames_.end(),
                           [&](const auto& h) { return h.get() == value.Code; });
    if (it == methodNames_.end()) continue;
    // The holder leaves the pending list before binding, so no other property can match it.
    std::unique_ptr<TMethodNameHolder> holder = std::move(*it);
    methodNames_.erase(it);
    BindEvent(scope, root, component, prop, holder.get());
    // The event no longer refers to the holder; one that still does (a copy of the event
    // elsewhere) keeps a pending name that never runs.
    if (GetMethodProp(component, prop).Code == holder.get()) retired_.push_back(std::move(holder));
  }
  // The owned components are walked through a copy of the list, recursing so that the whole
  // ownership tree gets its events bound.
  for (TComponent* owned : std::vector<TComponent*>(component->ComponentList()))
    BindComponentEvents(scope, root, owned);
}

void TRootCls::BindEvents(QString& errorText, const QStringList* lines, TComponent* instance,
                          bool bind, const QString& sourceName) {
  // errorText is cleared first, so an empty text after the call means that no compile error was
  // reported.
  errorText.clear();
  if (instance == nullptr) return;
  orvcodeh::RegistrationReady();
  TCls* site = orvcodeh::SiteCls(instance);
  if (lines != nullptr) {
    if (site == nullptr) {
      // A new site class gets the class mirrored from the instance's native type as its parent.
      site = new TSiteInstanceCls(nullptr);
      site->SetClsParent(orvcodeh::GetClsOf(instance->ClassType()));
    } else {
      // An existing site is taken out of the instance while it is rebuilt, and inserted again once
      // its fields are added.
      instance->RemoveComponent(site);
    }
  }
  // Whatever way the method ends, a compile exception included, the guard renames the site to
  // SiteName(instance); site is null when there are no lines and no site existed.
  struct SiteNameBack {
    TCls* site;
    TComponent* instance;
    ~SiteNameBack() {
      if (site != nullptr) site->ChangeName(orvcodeh::SiteName(instance));
    }
  } nameBack{site, instance};

  if (lines != nullptr) {
    site->ChangeName(QStringLiteral("T"));
    for (TComponent* owned : instance->ComponentList()) {
      const QString name = owned->Name();
      // Owned components with blank names, or with names the site already finds, are skipped, so
      // each name gives at most one component field.
      if (name.trimmed().isEmpty() || site->FindItem(name) != nullptr) continue;
      auto* item = new TComponentFieldItem(site);
      item->SetComponent(owned);
      item->SetCls(orvcodeh::GetClsOf(owned->ClassType()));
      item->ChangeName(name);
    }
    instance->InsertComponent(site);
    // Compiles only when there are lines, a compiler and a source name that is empty or starts
    // with ':'; the lines are joined with CRLF and a final CRLF is added.
    if (!lines->isEmpty() && compiler_ &&
        (sourceName.isEmpty() || sourceName.startsWith(QLatin1Char(':')))) {
      errorText = Compile(lines->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
  }
  if (bind) BindComponentEvents(site, instance, instance);

  // Names still pending after binding matched no event property; they move to retired_ instead of
  // being freed, and one plain box lists them, e.g. "Form1: TForm1 has 2 unknown event(s): A, B".
  if (bind && !methodNames_.empty()) {
    QStringList names;
    for (auto& holder : methodNames_) {
      names << holder->Name;
      retired_.push_back(std::move(holder));
    }
    methodNames_.clear();
    orvcodeh::ShowBox(orvcodeh::TBoxKind::Plain,
                      instance->Name() + QStringLiteral(": ") + instance->ClassName() +
                          QStringLiteral(" has ") + QString::number(names.size()) +
                          QStringLiteral(" unknown event(s): ") + names.join(QStringLiteral(", ")));
  }
}
