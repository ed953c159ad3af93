/*
 * Tests the root environment and its helpers: scoped and installable access to the published
 * environment, parent and child attachment, database kind detection from a connection text,
 * conversion of objects, methods and variant arrays to and from variants, and the ordered startup
 * and shutdown of registered units. Several tests change process-wide state such as the published
 * environment, DBKind and SqlOleDbProvider, and put it back before they end so later tests start
 * from the defaults.
 */
#include "core/root_environment.h"
#include "core/environment_startup.h"
#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/tobject.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>

namespace {

// A scope publishes a new environment for its lifetime; a fresh one is its own root with no parent
// or children, GetChild past the end gives null, and the status text is a single space.
TEST(RootEnv, FreshEnvironmentPointsToItself) {
  TRootEnvScope scope;
  TRootEnv& env = orvcls::RootEnv();
  EXPECT_EQ(&env, &scope.Env());
  EXPECT_EQ(env.Root, &env);
  EXPECT_EQ(env.Parent, nullptr);
  EXPECT_EQ(env.ChildCount(), 0);
  EXPECT_EQ(env.GetChild(0), nullptr);
  EXPECT_TRUE(env.ClsRootVariant.IsEmpty());
  EXPECT_EQ(env.GetStatusText(), QStringLiteral(" "));
}

// Scopes nest like a stack: leaving each restores whatever was published before it.
TEST(RootEnv, ScopeRestoresThePreviousEnvironment) {
  TRootEnv* before = orvenv::GetRootEnv();
  {
    TRootEnvScope outer;
    {
      TRootEnvScope inner;
      EXPECT_EQ(orvenv::GetRootEnv(), &inner.Env());
    }
    EXPECT_EQ(orvenv::GetRootEnv(), &outer.Env());
  }
  EXPECT_EQ(orvenv::GetRootEnv(), before);
}

// Attach ignores a child that already has a parent; a grandchild's Root is the topmost
// environment, not its direct parent.
TEST(RootEnv, AttachOnlyParentlessEnvironments) {
  TRootEnv top, other, child;
  top.Attach(&child);
  EXPECT_EQ(top.ChildCount(), 1);
  EXPECT_EQ(child.Parent, &top);
  EXPECT_EQ(child.Root, &top);
  other.Attach(&child);  // already has a parent
  EXPECT_EQ(other.ChildCount(), 0);
  EXPECT_EQ(child.Parent, &top);
  TRootEnv grandChild;
  child.Attach(&grandChild);
  EXPECT_EQ(grandChild.Root, &top);
}

// Initialize creates and publishes an environment only when none is published; Finalize frees that
// one and publishes null.
TEST(RootEnv, InitializePublishesOnlyWhenNothingIsPublished) {
  TRootEnv* before = orvenv::GetRootEnv();
  // Cleared first so that Initialize has to create one.
  orvenv::SetRootEnv(nullptr);
  orvcls::Initialize();
  TRootEnv* made = orvenv::GetRootEnv();
  ASSERT_NE(made, nullptr);
  orvcls::Initialize();
  EXPECT_EQ(orvenv::GetRootEnv(), made);
  orvcls::Finalize();
  EXPECT_EQ(orvenv::GetRootEnv(), nullptr);
  orvenv::SetRootEnv(before);  // Finalize freed the one it made
}

// InstallRootEnvAccess replaces both the getter and the setter; passing two nulls brings back the
// built-in pair.
TEST(RootEnv, ReplaceableAccessPair) {
  // Static so the capture-free lambda can return its address.
  static TRootEnv hostEnv;
  orvenv::InstallRootEnvAccess([] { return &hostEnv; }, [](TRootEnv*) {});
  EXPECT_EQ(orvenv::GetRootEnv(), &hostEnv);
  orvenv::SetRootEnv(nullptr);  // the host's setter ignores it
  EXPECT_EQ(orvenv::GetRootEnv(), &hostEnv);
  orvenv::InstallRootEnvAccess(nullptr, nullptr);
  EXPECT_NE(orvenv::GetRootEnv(), &hostEnv);
}

// DetectDBKind sets DBKind and SqlOleDbProvider from the text and returns whether the kind is
// Oracle, matching names without regard to ASCII case.
TEST(DBKind, DetectFromConnectionText) {
  struct Case {
    const char* text;
    int kind;
    bool oleDb;
    bool result;
  };
  // Oracle wins when Postgres is also named; a text naming neither, as in the first and last
  // cases, gives MSSQL; only the SQLOLEDB provider sets the flag.
  const Case cases[] = {
      {"Provider=SQLOLEDB.1;Data Source=srv", orvcls::dbkMSSQL, true, false},
      {"Protocol=OrAcLe;Database=x", orvcls::dbkOracle, false, true},
      {"Protocol=postgresql-8;Database=orv", orvcls::dbkPostgres, false, false},
      {"oracle via POSTGRES", orvcls::dbkOracle, false, true},
      {"Provider=MSDASQL.1", orvcls::dbkMSSQL, false, false},
  };
  for (const Case& c : cases) {
    // Reset before each case so a kind left by the previous case cannot pass for a detected one.
    orvcls::DBKind = 0;
    EXPECT_EQ(orvcls::DetectDBKind(QString::fromLatin1(c.text)), c.result) << c.text;
    EXPECT_EQ(orvcls::DBKind, c.kind) << c.text;
    EXPECT_EQ(orvcls::SqlOleDbProvider, c.oleDb) << c.text;
    EXPECT_EQ(orvcls::IsOracle(), c.kind == orvcls::dbkOracle);
  }
  // An empty text keeps kind and flag, and answers for the kind in force.
  orvcls::DetectDBKind(QStringLiteral("Provider=SQLOLEDB;ORACLE"));
  EXPECT_TRUE(orvcls::DetectDBKind(QString()));
  EXPECT_EQ(orvcls::DBKind, orvcls::dbkOracle);
  EXPECT_TRUE(orvcls::SqlOleDbProvider);
  orvcls::DetectDBKind(QStringLiteral("postgres"));
  EXPECT_FALSE(orvcls::DetectDBKind(QString()));
  // Only ASCII letters are folded: a dotless-i spelling is not "ORACLE".
  orvcls::DetectDBKind(QStringLiteral("oracle").replace(QLatin1Char('c'), QChar(0x0441)));
  // The non-ASCII letter stops the match, so the kind falls back to MSSQL.
  EXPECT_EQ(orvcls::DBKind, orvcls::dbkMSSQL);
  // Restores the globals for later tests.
  orvcls::DBKind = 0;
  orvcls::SqlOleDbProvider = false;
}

// ObjToVar packs an object pointer as a 64-bit integer; VarToObj gives null for empty, null and
// zero, and throws EInvalidPointer for a freed object or any value, like those below, that no live
// object produced.
TEST(ObjectVariants, HandlesAreChecked) {
  auto* object = new TObject;
  const Variant v = orvcls::ObjToVar(object);
  EXPECT_EQ(v.VType(), varInt64);
  EXPECT_EQ(orvcls::VarToObj(v), object);
  EXPECT_EQ(orvcls::ObjToVar(nullptr).ToInt64(), 0);
  EXPECT_EQ(orvcls::VarToObj(Variant()), nullptr);
  EXPECT_EQ(orvcls::VarToObj(Variant::Null()), nullptr);
  EXPECT_EQ(orvcls::VarToObj(Variant(0)), nullptr);
  delete object;
  EXPECT_THROW(orvcls::VarToObj(v), EInvalidPointer);  // stale
  for (const Variant& forged : {Variant(12345), Variant(QStringLiteral("abc")), Variant(true)})
    EXPECT_THROW(orvcls::VarToObj(forged), EInvalidPointer) << VarToStr(forged).toStdString();
}

// Null converts to zero, an empty string and false instead of throwing.
TEST(ObjectVariants, NullConvertsLeniently) {
  EXPECT_EQ(Variant::Null().ToInt(), 0);
  EXPECT_EQ(Variant::Null().ToString(), QString());
  EXPECT_FALSE(Variant::Null().ToBool());
}

// Element 0 of the array holds the count of arguments that follow it.
Variant ArgArray(std::initializer_list<Variant> items) { return VarArrayOf(items); }

TEST(VarArrayToArgs, CopiesTheCountedElements) {
  // A count of 0 gives no arguments; a count of 3 takes "a", 2 and 3.5 and leaves 99 out.
  TVarRecs none = orvcls::VarArrayToArgs(ArgArray({0, 7}));
  EXPECT_TRUE(none.empty());
  TVarRecs three = orvcls::VarArrayToArgs(ArgArray({3, QStringLiteral("a"), 2, 3.5, 99}));
  ASSERT_EQ(three.size(), 3u);
  for (const TVarRec& r : three) EXPECT_EQ(r.VType, TVarRec::vtVariant);
  EXPECT_EQ(three[0].VVariant.ToString(), QStringLiteral("a"));
  EXPECT_EQ(three[1].VVariant.ToInt(), 2);
  EXPECT_EQ(three[2].VVariant.ToDouble(), 3.5);
  // Appended by hand to show that FreeVarArgs removes only the entries VarArrayToArgs made.
  three.push_back(TVarRec(5));
  orvcls::FreeVarArgs(three);
  ASSERT_EQ(three.size(), 1u);  // the entry it did not make stays
  EXPECT_EQ(three[0].VType, TVarRec::vtInteger);
}

// The count must lie between 0 and the number of elements after it, and within the capacity when
// one is given; {3, 1, 2} fails since only two follow. A non-array throws EVariantError and an
// array without index 0 a bad-index error.
TEST(VarArrayToArgs, CountMustFitTheArrayAndTheCapacity) {
  EXPECT_THROW(orvcls::VarArrayToArgs(ArgArray({3, 1, 2})), EVariantBadIndexError);
  EXPECT_THROW(orvcls::VarArrayToArgs(ArgArray({-1, 1})), EVariantBadIndexError);
  EXPECT_THROW(orvcls::VarArrayToArgs(ArgArray({2, 1, 2}), 1), EVariantBadIndexError);
  EXPECT_EQ(orvcls::VarArrayToArgs(ArgArray({2, 1, 2}), 2).size(), 2u);
  EXPECT_THROW(orvcls::VarArrayToArgs(Variant(3)), EVariantError);
  Variant shifted = VarArrayCreate(1, 3);  // no element 0
  EXPECT_THROW(orvcls::VarArrayToArgs(shifted), EVariantBadIndexError);
}

// Initializers append lower-case letters and finalizers upper-case ones, so the trail records call
// order.
std::string gTrail;
void InitA() { gTrail += "a"; }
void InitB() { gTrail += "b"; }
void InitBad() { throw Exception(QStringLiteral("boom")); }
void FiniA() { gTrail += "A"; }
void FiniB() { gTrail += "B"; }

// A second Startup with the same list runs nothing again; Shutdown runs finalizers in reverse,
// giving ab then BA.
TEST(Startup, RunsInOrderOnceAndShutsDownInReverse) {
  gTrail.clear();
  const std::vector<orvenv::TStartEntry> list = {{"a", &InitA, &FiniA}, {"b", &InitB, &FiniB}};
  orvenv::Startup(list);
  orvenv::Startup(list);
  EXPECT_EQ(gTrail, "ab");
  orvenv::Shutdown();
  EXPECT_EQ(gTrail, "abBA");
}

// When an initializer throws, the message gains the unit's name and later units are skipped;
// Shutdown then finalizes only the unit that started, so B never runs.
TEST(Startup, FailureNamesTheUnitAndStopsTheRest) {
  gTrail.clear();
  const std::vector<orvenv::TStartEntry> list = {
      {"a", &InitA, &FiniA}, {"broken", &InitBad, &FiniB}, {"b", &InitB, &FiniB}};
  try {
    orvenv::Startup(list);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("boom\r\nbroken: initialization"));
  }
  orvenv::Shutdown();
  EXPECT_EQ(gTrail, "aA");
}

}  // namespace

namespace {

// A component with one registered method, used to turn a method into a variant and back.
class TBell : public TComponent {
  ORV_CLASS(TBell, TComponent)
  using TCreateArg = TComponent;
  explicit TBell(TComponent* owner) : TComponent(owner) {}
  void Ring(TObject*) { ++rings; }
  int rings = 0;
};

}  // namespace

// Registers Ring by name so MethodAddress can find it.
ORV_DESCRIBE(TBell) { c.Method("Ring", &TBell::Ring); }

namespace {

// MethodToVar gives a string; VarToMethod restores the same method, gives an unassigned one for
// empty, null or unknown strings, and null Data once the object is freed.
TEST(MethodVariants, RoundTripAndUnknownTokens) {
  auto* bell = new TBell(nullptr);
  // The method pairs the registered code address with the bell as its Data.
  const TMethod ring{TBell::StaticClass()->MethodAddress(QStringLiteral("Ring")), bell};
  const Variant v = orvcls::MethodToVar(ring);
  EXPECT_TRUE(v.IsString());
  EXPECT_EQ(orvcls::VarToMethod(v), ring);
  EXPECT_FALSE(orvcls::VarToMethod(Variant()).Assigned());
  EXPECT_FALSE(orvcls::VarToMethod(Variant::Null()).Assigned());
  EXPECT_FALSE(orvcls::VarToMethod(Variant(QStringLiteral("0123456789abcdef"))).Assigned());
  bell->Free();
  EXPECT_EQ(orvcls::VarToMethod(v).Data, nullptr);  // the object is gone
}

}  // namespace
