// The tools' start holds the runtime library's registration back until the registry is first
// used: the registry must come out exactly as an eager start leaves it.
#include "app/start_list.h"
#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "platform/classes/classregistry.h"
#include "script/lib/components_arithmetic.h"
#include "script/symbols.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

QString NameOf(const TComponent* c) { return c != nullptr ? c->Name() : QStringLiteral("-"); }

// One symbol and what it owns, in component order (a frame slot is a component index).
void DumpSymbol(const TComponent* c, const QString& indent, QStringList& out) {
  QStringList line{indent + c->ClassName(), c->Name()};
  if (auto* item = orvcodeh::As<TCompItem>(c)) {
    line << NameOf(item->Master()) << item->ClsName() << item->Caption;
    if (auto* cls = orvcodeh::As<TCls>(item))
      line << (cls->NativeClass != nullptr ? cls->NativeClass->ClassName() : QStringLiteral("-"))
           << NameOf(cls->ClsParent()) << QString::number(cls->CompItemCount());
    if (auto* fn = orvcodeh::As<TFunctionCls>(item)) line << fn->ResultClsName();
    if (auto* sys = orvcodeh::As<TSysPropItem>(item))
      line << sys->PropInfo()->Name
           << (sys->PropInfo()->Declaring != nullptr ? sys->PropInfo()->Declaring->ClassName()
                                                     : QStringLiteral("-"));
    if (auto* prop = orvcodeh::As<TPropItem>(item))
      line << (prop->Replaces != nullptr ? prop->Replaces->Name : QStringLiteral("-"));
    if (auto* param = orvcodeh::As<TParamItem>(item)) line << QString::number(param->Flags);
    if (auto* entry = orvcodeh::As<TEntryItem>(item)) line << (entry->IsNative() ? "native" : "");
  }
  out << line.join(QLatin1Char('|'));
  for (const TComponent* owned : c->ComponentList()) DumpSymbol(owned, indent + ' ', out);
}

// The whole registry: the class table by name, every symbol under the registry in component
// order, the listing, and the lookup of every listed member name on every class.
QStringList Dump(TRootCls* root) {
  QStringList out;
  QStringList table;
  for (TCls* cls : root->TableClasses()) table << cls->Name() + " -> " + NameOf(cls->Owner());
  table.sort();
  out << table;
  DumpSymbol(root, QString(), out);
  out << orvcodeh::RegistryListing(root);
  QStringList members;
  for (TCls* cls : root->TableClasses())
    for (TCompItem* item : cls->ItemList()) members << item->Name();
  members.removeDuplicates();
  members.sort();
  QStringList lookups;
  for (TCls* cls : root->TableClasses())
    for (const QString& m : members)
      if (TCompItem* found = cls->FindItem(m))
        lookups << cls->Name() + "." + m + " -> " + NameOf(found->Master());
  lookups.sort();
  out << lookups;
  // Names made from object handles differ from run to run.
  out.replaceInStrings(QRegularExpression(QStringLiteral("_\\d{6,}")), QStringLiteral("_#"));
  return out;
}

// The first use of the registry after the start: each reaches it another way, and the
// program's own symbol or compiled formula must take the place an eager start gives it.
struct TFirstUse {
  const char* Name;
  void (*Use)();
};
const TFirstUse kFirstUses[] = {
    {"class lookup", [] { EXPECT_NE(orvcls::FindCls(QStringLiteral("TDataSet")), nullptr); }},
    {"program",
     [] {
       EXPECT_EQ(orvcls::RootEnv().ClsRoot->Compile(QStringLiteral(
                     "function F(n: Integer): String; begin Result := IntToStr(n) end;\n"
                     "begin end.")),
                 QString());
     }},
    {"formula",
     [] { EXPECT_EQ(orvcls::RootEnv().ClsRoot->CalcFormula(QStringLiteral("Abs(-2)")).ToInt(), 2); }},
    {"constant", [] { orvcls::RegisterConst(QStringLiteral("AConst"), 7); }},
    {"native class by name", [] { EXPECT_NE(GetClass(QStringLiteral("TOrvLookup")), nullptr); }},
};

// Runs a start list in a fresh environment, then the first use; eager runs each held step at
// its place in the order, lazy leaves them held until the first use. Gives the dump.
QStringList StartAndDump(const std::vector<orvenv::TStartEntry>& list, bool eager,
                         const TFirstUse& use) {
  qputenv("ORV_REGISTRY_FILE", (testsupport::TempFolder() + "/registry").toUtf8());
  TRootEnvScope scope;
  for (const orvenv::TStartEntry& e : list) {
    e.Init();
    if (eager) orvcodeh::RunPendingRegistration();
  }
  use.Use();
  QStringList dump = Dump(orvcodeh::Registry());
  for (auto e = list.rbegin(); e != list.rend(); ++e)
    if (e->Fini != nullptr) e->Fini();
  orvcodeh::Registry()->Free();
  return dump;
}

// Compared line by line, so that a difference names itself.
void ExpectSameRegistry(const QStringList& eager, const QStringList& lazy) {
  ASSERT_GT(eager.size(), 5000);
  for (qsizetype i = 0; i < std::min(eager.size(), lazy.size()); ++i)
    ASSERT_EQ(lazy[i], eager[i]) << "line " << i;
  EXPECT_EQ(lazy.size(), eager.size());
}

TEST(HeldRegistration, RegistryEqualsTheEagerStart) {
  for (const TFirstUse& use : kFirstUses) {
    SCOPED_TRACE(use.Name);
    const QStringList eager = StartAndDump(orvapp::WindowlessStartList(), true, use);
    const QStringList lazy = StartAndDump(orvapp::WindowlessStartList(), false, use);
    ExpectSameRegistry(eager, lazy);
  }
}

// The client's list holds the steps it shares with the tools; its form and control steps run
// them at once.
TEST(HeldRegistration, ClientRegistryEqualsTheEagerStart) {
  const TFirstUse& lookup = kFirstUses[0];
  const QStringList eager = StartAndDump(orvapp::StartList(), true, lookup);
  const QStringList lazy = StartAndDump(orvapp::StartList(), false, lookup);
  ExpectSameRegistry(eager, lazy);
}

// A class the held steps register is found by name before anything else used the registry
// (component text creates classes by name).
TEST(HeldRegistration, ClassLookupByNameRunsTheHeldSteps) {
  qputenv("ORV_REGISTRY_FILE", (testsupport::TempFolder() + "/registry").toUtf8());
  TRootEnvScope scope;
  const TClass ty = tyAdd::StaticClass();
  UnRegisterClass(ty);
  const std::vector<orvenv::TStartEntry>& list = orvapp::WindowlessStartList();
  for (const orvenv::TStartEntry& e : list) e.Init();
  EXPECT_EQ(GetClass(QStringLiteral("tyAdd")), ty);
  EXPECT_NE(orvcodeh::FindCls(QStringLiteral("tyAdd")), nullptr);
  for (auto e = list.rbegin(); e != list.rend(); ++e)
    if (e->Fini != nullptr) e->Fini();
  orvcodeh::Registry()->Free();
}

}  // namespace
