// Registration of native names, formulas and the registry's place in the root environment.
#include "script_calls.h"
#include "fixture.h"

#include "core/toolbox.h"
#include "platform/classes/classregistry.h"

#include <thread>

namespace {

// Native handler shape is (result, self, args); this one ignores self and answers twice its first
// argument, so tests use it wherever only the registration itself matters.
void Twice(Variant& result, TObject*, VariantArgs& args) { result = args.at(0).ToInt() * 2; }
// Writes the incremented first argument back into args, which lets tests see var-parameter
// write-back; the result is the gadget's Count, or an empty Variant when called without an object,
// and the cast assumes any non-null self is a TGadget.
void Bump(Variant& result, TObject* slf, VariantArgs& args) {
  args.at(0) = args.at(0).ToInt() + 1;  // a var parameter
  result = slf != nullptr ? Variant(static_cast<TGadget*>(slf)->Count) : Variant();
}

// The fixture's registry must be the environment's one class root: the root pointer, its dispatch
// wrapper and a varDispatch variant around that same wrapper must all agree.
TEST_F(RegistryTest, InstalledOnceInTheRootEnvironment) {
  TRootEnv& e = env.Env();
  EXPECT_EQ(e.ClsRoot, static_cast<IClsRoot*>(root));
  ASSERT_NE(e.ClsRootDispatch, nullptr);
  EXPECT_EQ(e.ClsRootVariant.VType(), varDispatch);
  EXPECT_EQ(e.ClsRootVariant.ToDispatch(), e.ClsRootDispatch);
  EXPECT_THROW(new TRootCls, Exception);  // a second one is refused
  // Passing nullptr to SetClsRoot leaves the installed root in place instead of clearing it.
  e.SetClsRoot(nullptr);
  EXPECT_EQ(e.ClsRoot, static_cast<IClsRoot*>(root));
}

// Nothing is registered by the test itself; every name checked here must already exist after
// startup.
TEST_F(RegistryTest, StartupRegistersTypeNamesPrototypesAndFunctions) {
  for (const char* name : {"String", "Integer", "Pointer", "Float", "Currency", "TCls", "TEntryCls",
                           "TSafeFunctionCls", "TEntryItem", "TValueItem", "TConstItem"})
    EXPECT_NE(orvcodeh::FindCls(QString::fromLatin1(name)), nullptr) << name;
  // Comp is registered as a child of Float rather than as a class of its own family.
  EXPECT_EQ(orvcodeh::FindCls(QStringLiteral("Comp"))->ClsParent(),
            orvcodeh::FindCls(QStringLiteral("Float")));
  TCls* program = orvcodeh::FindCls(QStringLiteral("TProgramCls"));
  EXPECT_EQ(program->Owner(), orvcodeh::FindCls(QStringLiteral("TEntryCls")));
  EXPECT_EQ(program->NativeClass, nullptr);  // the prototype, not the mirror

  // TGetValueNotify is the formula signature: a function returning Variant whose Slf parameter is
  // of class TObject.
  auto* formula = dynamic_cast<TFunctionCls*>(orvcodeh::FindCls(QStringLiteral("TGetValueNotify")));
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->ResultClsName(), QStringLiteral("Variant"));
  auto* slf = dynamic_cast<TParamItem*>(formula->FindOwnItem(QStringLiteral("Slf")));
  ASSERT_NE(slf, nullptr);
  EXPECT_EQ(slf->ClsName(), QStringLiteral("TObject"));

  // Root lookup takes the lowercase "calcformula" while the listing shows "CalcFormula", so item
  // names match case-insensitively; its class name follows the signature scheme tested below: one
  // plain parameter and a Variant result.
  auto* calc = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("calcformula")));
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->Caption, QStringLiteral("Вычиляет формулу, заданную строкой"));
  EXPECT_EQ(calc->Cls()->Name(), QStringLiteral("TFunctionCls_0_Variant"));
}

// Property paths take the form "Class.Name:Type"; the class part matches case-insensitively and
// must already be mirrored, otherwise AddProp answers nullptr.
TEST_F(RegistryTest, RegistrationNamesAndTheFirstRegistrationWins) {
  // Mirrors the native TGadget into the registry; the "TGADGET.Level" registration below resolves
  // only because this ran first.
  orvcodeh::GetClsOf(TGadget::StaticClass());
  TCls* gadget = orvcodeh::FindCls(QStringLiteral("TGadget"));
  ICompItem* level = root->AddProp(QStringLiteral("TGADGET.Level:TObject"), nullptr, nullptr);
  ASSERT_NE(level, nullptr);
  auto* levelItem = dynamic_cast<TPropItem*>(gadget->FindOwnItem(QStringLiteral("level")));
  EXPECT_EQ(static_cast<ICompItem*>(levelItem), level);
  EXPECT_EQ(levelItem->ClsName(), QStringLiteral("TObject"));
  // The same name again, differing only in case, is refused with nullptr, and the first item
  // stays.
  EXPECT_EQ(root->AddProp(QStringLiteral("tgadget.LEVEL"), nullptr, nullptr), nullptr);
  EXPECT_EQ(root->AddProp(QStringLiteral("TBigGadget.Level"), nullptr, nullptr),
            nullptr);  // not mirrored

  // Once TBigGadget is mirrored it accepts its own Level, and FindItem on it resolves to that new
  // item.
  orvcodeh::GetClsOf(TBigGadget::StaticClass());
  ICompItem* own = root->AddProp(QStringLiteral("TBigGadget.Level"), nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(static_cast<ICompItem*>(
                orvcodeh::FindCls(QStringLiteral("TBigGadget"))->FindItem(QStringLiteral("Level"))),
            own);

  // With no class part the function goes to the root itself; ":TGadget" only sets the result
  // class.
  IEntryItem* global = root->AddFunc(QStringLiteral("NewGadget:TGadget"), &Twice, {0});
  ASSERT_NE(global, nullptr);
  EXPECT_NE(root->FindOwnItem(QStringLiteral("NewGadget")), nullptr);

  // Registering "B" with no parent creates a class B, so "A.B.C" ends up as own item C of B.
  root->RegisterTypeName(nullptr, QStringLiteral("B"));
  EXPECT_NE(root->AddProc(QStringLiteral("A.B.C"), &Twice, {0}), nullptr);
  EXPECT_NE(orvcodeh::FindCls(QStringLiteral("B"))->FindOwnItem(QStringLiteral("C")), nullptr);
}

// Signature classes are named from the kinds list: the prefix TFunctionCls or TProcedureCls, then
// each kind as a digit, and for functions "_" plus the result class; entries with equal kinds
// share one class.
TEST_F(RegistryTest, SignatureClassesAreSharedAndMadeFromTheKinds) {
  auto entryCls = [](IEntryItem* e) { return dynamic_cast<TEntryItem*>(e)->Cls(); };
  TCls* a = entryCls(root->AddFunc(QStringLiteral("F1"), &Twice, {0, 0}));
  TCls* b = entryCls(root->AddFunc(QStringLiteral("F2"), &Twice, {0, 0}));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Name(), QStringLiteral("TFunctionCls_00_Variant"));
  EXPECT_EQ(a->Owner(), orvcodeh::FindCls(QStringLiteral("TFunctionCls")));

  // A procedure with kinds {2} yields TProcedureCls_2 with no parameter items at all.
  TCls* none = entryCls(root->AddProc(QStringLiteral("P0"), &Twice, {2}));
  EXPECT_EQ(none->Name(), QStringLiteral("TProcedureCls_2"));
  EXPECT_EQ(none->CompItemCount(), 0);

  // Traced through the table: five kinds give four parameters _0 to _3, flagged plain, var, array
  // and plain, and no _4.
  TCls* mixed = entryCls(root->AddProc(QStringLiteral("P1"), &Twice, {0, 1, 3, 4, 7}));
  EXPECT_EQ(mixed->Name(), QStringLiteral("TProcedureCls_01347"));
  const std::pair<const char*, int> params[] = {
      {"_0", 0}, {"_1", TParamItem::pfVar}, {"_2", TParamItem::pfArray}, {"_3", 0}};
  for (const auto& [name, flags] : params) {
    auto* p = dynamic_cast<TParamItem*>(mixed->FindOwnItem(QString::fromLatin1(name)));
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->Flags, flags) << name;
  }
  EXPECT_EQ(mixed->FindOwnItem(QStringLiteral("_4")), nullptr);
  EXPECT_EQ(mixed->CompItemCount(), 4);

  // With ":TGadget" the result class replaces the default Variant.
  auto* fn = dynamic_cast<TFunctionCls*>(
      entryCls(root->AddFunc(QStringLiteral("F3:TGadget"), &Twice, {0})));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->ResultClsName(), QStringLiteral("TGadget"));
}

// Call passes the args to the handler and returns what it puts in result.
TEST_F(RegistryTest, EntriesCallTheirHandlerAndWriteBackVarArguments) {
  orvcodeh::GetClsOf(TGadget::StaticClass());
  auto* twice = dynamic_cast<TEntryItem*>(root->AddFunc(QStringLiteral("Twice"), &Twice, {0}));
  VariantArgs args{21};
  EXPECT_EQ(twice->Call(nullptr, args).ToInt(), 42);

  // Bump is registered under TGadget with a var kind; calling it on g gives Count 5 as the result
  // and turns byRef's 1 into 2.
  auto* bump = dynamic_cast<TEntryItem*>(root->AddFunc(QStringLiteral("TGadget.Bump"), &Bump, {1}));
  TGadget g(nullptr);
  g.Count = 5;
  VariantArgs byRef{1};
  EXPECT_EQ(bump->Call(&g, byRef).ToInt(), 5);
  EXPECT_EQ(byRef[0].ToInt(), 2);

  // Neither handler nor method: the object itself.
  auto* bare = new TEntryItem(root);
  // An entry with neither handler nor method answers the object it was called on, wrapped in a
  // Variant.
  EXPECT_EQ(orvcls::VarToObj(bare->Call(&g, args)), &g);

  // AddObjFunc takes a handler that returns its Variant; args still holds 21 from above, so the
  // result is 21 + 100 = 121.
  IEntryItem* method = root->AddObjFunc(
      QStringLiteral("Plus"),
      [](TObject*, VariantArgs& a) { return Variant(a.at(0).ToInt() + 100); }, {0});
  EXPECT_EQ(method->Call(nullptr, args).ToInt(), 121);

  // Registered entries are native; the compiler refuses script routines of their names.
  EXPECT_TRUE(twice->IsNative());
  EXPECT_TRUE(dynamic_cast<TEntryItem*>(method)->IsNative());
  EXPECT_FALSE(bare->IsNative());
  // Builds the compiler's message for a routine whose name a native entry already holds, here
  // Trim.
  EXPECT_EQ(orvcodeh::RedefinedRoutineText(QStringLiteral("Trim")),
            QStringLiteral("Такой метод уже определен (Trim)"));
}

// Constant names match case-insensitively: the second AddGlobalConst under "PI" returns the
// existing item and the value stays 3.
TEST_F(RegistryTest, ConstantsPropertiesAndTypeNames) {
  ICompItem* pi = root->AddGlobalConst(QStringLiteral("Pi"), 3);
  EXPECT_EQ(root->AddGlobalConst(QStringLiteral("PI"), 4), pi);
  auto* item = dynamic_cast<TReservedConstItem*>(root->FindOwnItem(QStringLiteral("pi")));
  EXPECT_EQ(item->GetValue(nullptr).ToInt(), 3);

  // Static, so the capture-free handler lambdas below can reach it.
  static int stored = 0;
  // The setter receives the new value as its first argument; SetValue(9) stores it and GetValue
  // reads it back.
  root->AddProp(
      QStringLiteral("Stored:Integer"), [](Variant& r, TObject*, VariantArgs&) { r = stored; },
      [](Variant&, TObject*, VariantArgs& a) { stored = a.at(0).ToInt(); });
  auto* prop = dynamic_cast<TValueItem*>(root->FindOwnItem(QStringLiteral("Stored")));
  prop->SetValue(nullptr, 9);
  EXPECT_EQ(prop->GetValue(nullptr).ToInt(), 9);
  EXPECT_EQ(prop->ClsName(), QStringLiteral("Integer"));

  // An array property with 2 indices: the getter sees the indices and the setter sees the indices
  // followed by the value, so {3,4} reads 3*10+4 = 34, and {1,2} with 100 stores 1+2+100 = 103.
  root->AddArrayProp(
      QStringLiteral("Cell"), 2,
      [](Variant& r, TObject*, VariantArgs& a) { r = a.at(0).ToInt() * 10 + a.at(1).ToInt(); },
      [](Variant&, TObject*, VariantArgs& a) {
        stored = a.at(0).ToInt() + a.at(1).ToInt() + a.at(2).ToInt();
      });
  auto* cell = dynamic_cast<TArrayPropItem*>(root->FindOwnItem(QStringLiteral("Cell")));
  EXPECT_EQ(cell->GetValue(nullptr, {3, 4}).ToInt(), 34);
  cell->SetValue(nullptr, {1, 2}, 100);
  EXPECT_EQ(stored, 103);

  // A type name that names an existing class moves it under the parent.
  TCls* gadget = orvcodeh::GetClsOf(TGadget::StaticClass());
  // A type name that already names a mirrored class returns that class and reparents it under
  // Float instead of creating another.
  ICls* moved =
      root->RegisterTypeName(orvcodeh::FindCls(QStringLiteral("Float")), QStringLiteral("TGadget"));
  EXPECT_EQ(moved, static_cast<ICls*>(gadget));
  EXPECT_EQ(gadget->ClsParent(), orvcodeh::FindCls(QStringLiteral("Float")));
  // FindNativeClass matches case-insensitively and answers null both for a registry class without
  // a native class (Float) and for unknown names.
  EXPECT_EQ(root->FindNativeClass(QStringLiteral("tgadget")), TGadget::StaticClass());
  EXPECT_EQ(root->FindNativeClass(QStringLiteral("Float")), nullptr);
  EXPECT_EQ(root->FindNativeClass(QStringLiteral("unknown")), nullptr);
}

// CreateComponent takes a class name and builds an ownerless instance, so the test frees it
// itself.
TEST_F(RegistryTest, CreateComponent) {
  orvcodeh::GetClsOf(TGadget::StaticClass());
  // TPersistent is mirrored, so it reaches the "is not component class" case below instead of "not
  // found".
  orvcodeh::GetClsOf(TPersistent::StaticClass());
  auto* create = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("CreateComponent")));
  VariantArgs args{QStringLiteral("tgadget")};
  TObject* made = orvcls::VarToObj(create->Call(nullptr, args));
  ASSERT_NE(dynamic_cast<TGadget*>(made), nullptr);
  EXPECT_EQ(static_cast<TComponent*>(made)->Owner(), nullptr);
  made->Free();
  EXPECT_NE(GetClass(QStringLiteral("TGadget")), nullptr);  // mirroring registers it

  // Each failure gets its own message: an unknown name, a registry class that is not a native
  // class, and a native class that is not a component.
  const std::pair<const char*, const char*> failures[] = {
      {"TNothing", " ... \"CreateComponent\" ... \"TNothing\" ... \"not found\""},
      {"Float", " ... \"CreateComponent\" ... \"Float\" ... \"is not class\""},
      {"TPersistent",
       " ... \"CreateComponent\" ... \"TPersistent\" ... \"is not component class\""}};
  for (const auto& [name, text] : failures) {
    VariantArgs a{QString::fromLatin1(name)};
    try {
      create->Call(nullptr, a);
      ADD_FAILURE() << name;
    } catch (const TOrvError& e) {  // the program's own error, which hosts catch
      EXPECT_EQ(e.Message(), QString::fromLatin1(text));
    }
  }
}

// Compile reports failure as returned text rather than an exception; an empty string means
// success.
TEST_F(RegistryTest, CompileReportsErrorsAsText) {
  const QString text = QStringLiteral("procedure A; begin end; begin end.");
  EXPECT_EQ(root->Compile(text), QStringLiteral("No script compiler is installed"));
  InstallCompilerWithTrace(root);
  EXPECT_EQ(root->Compile(text), QString());
  EXPECT_NE(root->FindOwnItem(QStringLiteral("A")), nullptr);
  // A successful compile leaves a "Program" item of class TProgramCls beside the routines it
  // declared.
  TCompItem* program = root->FindOwnItem(QStringLiteral("Program"));
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->Cls(), orvcodeh::FindCls(QStringLiteral("TProgramCls")));
  // After this failing compile, the Program item found is no longer the earlier one.
  EXPECT_EQ(root->Compile(QStringLiteral("procedure B; x := 1; end; begin end.")),
            QStringLiteral("Syntax error in  (1): \r\nError in declaration block."));
  EXPECT_NE(root->FindOwnItem(QStringLiteral("Program")), program);
}

// RunFormula throws without a compiler; with one it compiles, runs and removes its temporary
// entry, so the component count comes back unchanged.
TEST_F(RegistryTest, FormulasRunInTheirScopeAndLeaveNothingBehind) {
  EXPECT_THROW(root->RunFormula(nullptr, QStringLiteral("Result := 1;")), Exception);
  InstallCompilerWithTrace(root);
  const int before = root->ComponentCount();
  EXPECT_EQ(root->RunFormula(nullptr, QStringLiteral("Result := 7;")).ToInt(), 7);
  EXPECT_EQ(root->ComponentCount(), before);

  // CompileFormula keeps its entry in the root under an empty name, typed TGetValueNotify, until
  // it is freed.
  IEntryItem* kept = root->CompileFormula(nullptr, QStringLiteral("Result := 2;"));
  EXPECT_EQ(root->FindOwnItem(QString()), dynamic_cast<TEntryItem*>(kept));
  EXPECT_EQ(dynamic_cast<TEntryItem*>(kept)->Cls(),
            orvcodeh::FindCls(QStringLiteral("TGetValueNotify")));
  // A failed CompileFormula throws ECompilerError and removes its own entry, leaving only the kept
  // one.
  EXPECT_THROW(root->CompileFormula(nullptr, QStringLiteral("Result := 1,2,3;")), ECompilerError);
  EXPECT_EQ(root->ComponentCount(), before + 1);  // the failed one is gone

  // The scope follows the context: a class of the model, else the object's mirror.
  TGadget g(nullptr);
  // With a gadget as context and no model class for it, the entry's Master is the gadget's mirror
  // class.
  IEntryItem* inMirror = root->CompileFormula(&g, QStringLiteral("Result := 3;"));
  EXPECT_EQ(dynamic_cast<TEntryItem*>(inMirror)->Master(),
            orvcodeh::FindCls(QStringLiteral("TGadget")));
}

// Report runs on two threads compile, run and free formulas in the one registry at once, and
// one of them runs formula texts through the shared cache meanwhile.
TEST_F(RegistryTest, TwoThreadsCompileRunAndFreeFormulasAtOnce) {
  InstallCompilerWithTrace(root);
  const int before = root->ComponentCount();
  constexpr int kRounds = 300;
  // Each call counts its own mismatches; every third round also evaluates a short text such as "2
  // + 1" for i = 9, expecting 3, and both threads produce the same small set of those texts.
  const auto compiles = [this](int from, int& wrong) {
    VariantArgs args(1);
    for (int i = from; i < from + kRounds; ++i) {
      IEntryItem* entry = root->CompileFormula(nullptr, QStringLiteral("Result := %1 * 2;").arg(i));
      if (entry->Call(nullptr, args).ToInt() != i * 2) ++wrong;
      if (i % 3 == 0 && root->CalcFormula(QStringLiteral("%1 + 1").arg(i % 7)).ToInt() != i % 7 + 1)
        ++wrong;
      root->FreeFormula(entry);
    }
  };
  int wrongA = 0, wrongB = 0;
  std::thread a([&] { compiles(0, wrongA); });
  std::thread b([&] { compiles(10000, wrongB); });
  a.join();
  b.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
  // Every compiled entry is freed, so the root must hold as many components as before the threads
  // ran.
  EXPECT_EQ(root->ComponentCount(), before);
}

TEST_F(RegistryTest, CalcFormulaRetriesOnlyACompileErrorWithTheSignsRewritten) {
  InstallCompilerWithTrace(root);
  // Resets the shared trace so that runs counts only this test's calls.
  Calls() = {};
  // Counted takes one parameter, so "Counted(1,5)" fails to compile; retried with the comma
  // rewritten, it gives 1.5, and Counted runs once.
  EXPECT_EQ(root->CalcFormula(QStringLiteral("Counted(1,5)")).ToDouble(), 1.5);
  EXPECT_EQ(Calls().runs, 1);
  try {
    // Boom compiles and throws at run time; the message starts with "boom\r\n", and runs grows by
    // one only, because nothing retries it.
    root->CalcFormula(QStringLiteral("Boom"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("boom\r\n"))) << e.Message().toStdString();
  }
  EXPECT_EQ(Calls().runs, 2);  // a failure at run time is not run again
  // The text fails to compile both as written and rewritten, so ECompilerError escapes.
  EXPECT_THROW(root->CalcFormula(QStringLiteral("1,2;3,4")),
               ECompilerError);  // rewritten, still bad
}

// Invoke on the root dispatch resolves names case-insensitively; an unknown name throws, and
// ParseExpression is found but refuses for lack of an external script language.
TEST_F(RegistryTest, LateBindingResolvesNames) {
  InstallCompilerWithTrace(root);
  auto* dsp = dynamic_cast<IOrvDispatch*>(static_cast<IDispatch*>(env.Env().ClsRootDispatch));
  ASSERT_NE(dsp, nullptr);
  VariantArgs args{QStringLiteral("40")};
  EXPECT_EQ(dsp->Invoke(QStringLiteral("CALCFORMULA"), args).ToInt(), 40);
  VariantArgs none;
  EXPECT_THROW(dsp->Invoke(QStringLiteral("NoSuchName"), none), Exception);
  try {
    dsp->Invoke(QStringLiteral("ParseExpression"), none);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("no external script language")));
  }

  orvcodeh::GetClsOf(TGadget::StaticClass());
  root->AddFunc(QStringLiteral("TGadget.Bump"), &Bump, {1});
  auto* g = new TGadget(nullptr);
  g->Caption = QStringLiteral("Окно");
  g->Count = 3;
  // The wrapper reads the published Caption by name and calls the registered Bump, which answers
  // Count 3 and writes 10 back as 11.
  IOrvDispatch* wrapped = root->GetDispatch(g);
  EXPECT_EQ(wrapped->Invoke(QStringLiteral("caption"), none).ToString(), QStringLiteral("Окно"));
  VariantArgs byRef{10};
  EXPECT_EQ(wrapped->Invoke(QStringLiteral("Bump"), byRef).ToInt(), 3);
  EXPECT_EQ(byRef[0].ToInt(), 11);
  g->Free();
  EXPECT_THROW(wrapped->Invoke(QStringLiteral("Caption"), none), Exception);  // the object is gone
}

}  // namespace

namespace {

// The orvcls functions forward to the registry of the current root environment; inside a bare
// TRootEnvScope there is none, so registration answers nullptr and lookups fail until the scope
// ends.
TEST_F(RegistryTest, RegistrationCallsGoToTheRegistryOfTheEnvironment) {
  orvcls::RegisterClasses({TGadget::StaticClass(), TBigGadget::StaticClass()});
  EXPECT_EQ(orvcls::FindNativeClass(QStringLiteral("TBigGadget")), TBigGadget::StaticClass());
  EXPECT_EQ(orvcls::GetClassCls(TGadget::StaticClass()),
            orvcls::FindCls(QStringLiteral("tgadget")));
  EXPECT_NE(orvcls::RegisterFunc(QStringLiteral("TGadget.Twice"), &Twice, {0}), nullptr);
  // A repeated registration under the same name answers nullptr.
  EXPECT_EQ(orvcls::RegisterFunc(QStringLiteral("TGadget.Twice"), &Twice, {0}), nullptr);
  EXPECT_NE(orvcls::RegisterConst(QStringLiteral("orvREG"), QStringLiteral("DEFAULT")), nullptr);
  EXPECT_NE(orvcls::RegisterTypeName(nullptr, QStringLiteral("TDateTime")), nullptr);
  {
    TRootEnvScope bare;  // no registry here
    EXPECT_EQ(orvcls::RegisterProc(QStringLiteral("P"), &Twice, {0}), nullptr);
    EXPECT_EQ(orvcls::FindCls(QStringLiteral("TGadget")), nullptr);
  }
  EXPECT_NE(orvcls::FindCls(QStringLiteral("TGadget")), nullptr);
}

}  // namespace

namespace {

// Listing lines are tab-separated: name, kind, signature class, result class, setter state,
// caption; a property registered without a setter shows "read-only".
TEST_F(RegistryTest, ListingNamesKindsSignaturesResultsAndSetters) {
  root->AddProp(
      QStringLiteral("Level:Integer"), [](Variant&, TObject*, VariantArgs&) {}, nullptr);
  const QStringList lines = orvcodeh::RegistryListing(root);
  for (const char* line : {"CalcFormula\tfunction\tTFunctionCls_0_Variant\tVariant\t\t"
                           "Вычиляет формулу, заданную строкой",
                           "Level\tproperty\t\tInteger\tread-only\t",
                           "TCompItem.Caption\tpublished property\t\tAnsiString\tsetter\t"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

}  // namespace
