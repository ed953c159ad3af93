// The compiler and interpreter from outside: golden programs with their results or compile
// errors (data/programs.txt), a table of formulas, and the faults the engine guards against.
#include "core/environment_startup.h"
#include "platform/classes/classregistry.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "script/compiled_routine.h"
#include "script/frames.h"
#include "script/operators.h"
#include "script/scanner.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Shared counter behind the script property Hits and the native Count. Each Engine constructor
// sets it back to 0, so a test can read it afterwards to count calls or to see a setter's effect.
int gHits = 0;

// Getter of Hits: it hands the script the counter's current value.
void GetHits(Variant& result, TObject*, VariantArgs&) { result = gHits; }
// Setter of Hits: only the first argument is used, converted to an integer.
void SetHits(Variant&, TObject*, VariantArgs& args) { gHits = args.at(0).ToInt(); }
// Writes its first argument plus one back into the argument slot, so the change only reaches the
// script when the script passed something that can take it back.
// NativeVarParametersTakeOnlyLocalsParametersAndResult pins which expressions are allowed.
void Bump(Variant&, TObject*, VariantArgs& args) { args.at(0) = args.at(0).ToInt() + 1; }
// Counts each call and returns its argument unchanged. A test can then tell how many times a call
// really ran, separately from the value it produced.
void CountCall(Variant& result, TObject*, VariantArgs& args) {
  ++gHits;
  result = args.at(0);
}

// A fresh environment and registry with the compiler and a few natives.
struct Engine {
  // The members are built in declaration order, so the environment scope in env exists before
  // CreateRegistry runs. The compiler is installed before any Compile or CalcFormula call is made
  // on root.
  Engine() : root(orvcodeh::CreateRegistry()) {
    orvcode2::InstallCompiler(root);
    gHits = 0;
    // The name carries the type after the colon. Reads and writes both go to gHits.
    root->AddProp(QStringLiteral("Hits:Integer"), &GetHits, &SetHits);
    root->AddProc(QStringLiteral("Bump"), &Bump, {1});
    root->AddFunc(QStringLiteral("Count"), &CountCall, {0});
  }
  // The destructor body runs before the members are destroyed, so the registry is freed while env
  // is still in place.
  ~Engine() { root->Free(); }

  // "<type> <text>" of the value, or "error <message>".
  QString Calc(const QString& formula) {
    // Errors are caught so one failing formula gives a comparable string instead of ending the
    // test. For example, "1 + 2 * 3" gives the type code, a space and "7".
    try {
      const Variant v = root->CalcFormula(formula);
      return QString::number(v.VType()) + QLatin1Char(' ') + VarToStr(v);
    } catch (const Exception& e) {
      // The whole message is kept, line breaks included, so the expected texts in Formulas contain
      // the breaks and location suffixes.
      return QStringLiteral("error ") + e.Message();
    }
  }

  // Must stay declared before root, because the initializer of root depends on the scope already
  // existing.
  TRootEnvScope env;
  TRootCls* root;
};

// Each TEST_F gets its own Engine, so every test compiles into a fresh registry and can use root
// and Calc directly.
class CompilerTest : public ::testing::Test, public Engine {};

// Turns the two-character sequences backslash-r and backslash-n into CR and LF. This lets an
// expected message that spans lines sit on one line of the data file.
QString Unescape(QString s) {
  return s.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
      .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

struct GoldenCase {
  QString name;
  QStringList program;
  // Stays empty when the program must compile, because Compile returns an empty string on success.
  QString compileError;                             // expected, when the case fails to compile
  std::vector<std::pair<QString, QString>> checks;  // formula, expected
};

// "### name" opens a case. Lines before the first case are skipped, and "#" lines are skipped only
// while the case has no program yet, so "#" lines inside a program are kept. "!!! text" sets the
// expected compile error and ">>> formula ==> expected" adds a check. Once either marker has been
// seen, later plain lines are dropped. For example, "### add", "begin end.", ">>> 1+1 ==> 3 2"
// gives case "add" with one program line and one check.
std::vector<GoldenCase> ReadGolden() {
  QFile f(testsupport::DataFile(QStringLiteral("programs.txt")));
  // An ASSERT cannot be used in a function that returns a value. A file that fails to open reads
  // as empty and yields no cases, and the size check in the test then fails.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  std::vector<GoldenCase> cases;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("### "))) {
      // The name is the rest of the line after the four-character marker.
      cases.push_back({line.mid(4), {}, {}, {}});
    } else if (cases.empty() ||
               (line.startsWith(QLatin1Char('#')) && cases.back().program.isEmpty())) {
      continue;
    } else if (line.startsWith(QLatin1String("!!! "))) {
      cases.back().compileError = Unescape(line.mid(4));
    } else if (line.startsWith(QLatin1String(">>> "))) {
      const QStringList parts = line.mid(4).split(QStringLiteral(" ==> "));
      // QStringList::value returns an empty string for a missing part, so a check line without "
      // ==> " expects an empty result.
      cases.back().checks.emplace_back(parts.value(0), Unescape(parts.value(1)));
    } else if (cases.back().checks.empty() && cases.back().compileError.isEmpty()) {
      cases.back().program << line;
    }
  }
  return cases;
}

TEST(GoldenPrograms, EachInAFreshRegistry) {
  const std::vector<GoldenCase> cases = ReadGolden();
  // Keeps a missing or truncated data file from passing with zero cases.
  ASSERT_GT(cases.size(), 10u);
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // A separate registry per case, because a routine name defined by an earlier case would
    // otherwise be rejected as already defined.
    Engine fixture;
    QStringList program = c.program;
    while (!program.isEmpty() && program.last().trimmed().isEmpty()) program.removeLast();
    // The blank lines trailing before the next case's marker have been cut off above. The joined
    // text is then compared with the expected error, which is empty for a case that compiles.
    const QString error = fixture.root->Compile(program.join(QLatin1Char('\n')));
    EXPECT_EQ(error, c.compileError);
    for (const auto& [formula, expected] : c.checks) {
      const QString result = fixture.Calc(formula);
      // An expected value ending in "..." checks only the prefix. For example, "error Division by
      // zero..." matches whatever location lines follow, and the failure output shows at most 300
      // characters of the result.
      if (expected.endsWith(QLatin1String("...")))
        EXPECT_TRUE(result.startsWith(expected.chopped(3)))
            << formula.toStdString() << ": " << result.left(300).toStdString();
      else
        EXPECT_EQ(result, expected) << formula.toStdString();
    }
  }
}

TEST_F(CompilerTest, Formulas) {
  struct Case {
    const char* formula;
    const char* expected;
  };
  // Each expected value is in the form Calc returns. "6 and 3" giving 2 shows that "and" works
  // bitwise on integers (110 and 011 is 010). "#321" yields the same character as "#65" because
  // 321 - 256 = 65. "1.00005 = 1" being True while "1.00005 > 1" is False pins how reals close to
  // each other compare.
  const Case cases[] = {
      {"1 + 2 * 3", "3 7"},
      {"(1 + 2) * 3", "3 9"},
      {"-2 * 3", "3 -6"},
      {"7 div 2", "3 3"},
      {"7 mod 2", "3 1"},
      {"5 / 0", "3 5"},
      {"5 div 0", "3 5"},
      {"5 / 2", "5 2.5"},
      {"1.00005 = 1", "11 True"},
      {"1.00005 > 1", "11 False"},
      {"1 >= 1", "11 True"},
      {"1 <> 2", "11 True"},
      {"not 1 = 1", "11 False"},
      {"True and False", "11 False"},
      {"6 and 3", "3 2"},
      {"1 shl 4", "3 16"},
      {"'ab'#13#10'cd'", "256 ab\r\ncd"},
      {"'it''s'", "256 its"},
      {"#65", "256 A"},
      {"#321", "256 A"},
      {"#233", "256 й"},
      {"$1F + 0x1F", "3 62"},
      {"3000000000", "20 3000000000"},
      {"Nil", "3 0"},
      {"1,5 + 1", "5 2.5"},     // decimal comma retried after the compile error
      {"Count(1,5)", "5 1.5"},  // ";"-lists and commas: one retry
      {"'a' < 'b'", "11 True"},
      {"$FF", "error Syntax error in  (1): \r\nHex constant declaration error."},
      {"1.x", "error Syntax error in  (1): \r\nReal constant declaration error."},
      {"Unknown", "error Syntax error in  (1): \r\nUnknown\n not found."},
      {"5 mod 0", "error Division by zero\r\n.2:tiTwo"},
      {"1 + ", "error Syntax error in  (1): \r\nОжидается выражение."},
      {"-)", "error Syntax error in  (1): \r\nОжидается выражение."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Calc(QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
}

// A bare instruction list over hand-made frames: what it leaves on the stack and the code
// the run loop returns (-1 after a conditional jump not taken at the end, else 0).
TEST(CodeWriter, RunsListsOverFrames) {
  TRootEnvScope env;
  // Builds the chain of frames the run loop expects: the parameter frame under the variable frame
  // under the stack frame. The caller's cells are the stack storage. The lambda returns Execute's
  // code and the number of values left on the stack.
  auto run = [](TCodeWriter& w, Variant* cells) {
    TExternalParamFrame params(nullptr, nullptr, nullptr, 0);
    TVarFrame vars(nullptr, &params, nullptr, 0);
    // The cells must hold at least StackSize values. The sum pushes two values before adding, so
    // it needs two.
    TStackFrame stack(nullptr, &vars, cells, w.StackSize);
    const int code = w.Execute(stack);
    return std::make_pair(code, stack.ValueCount);
  };

  TCodeWriter sum(nullptr);
  sum.EmitValue(Variant(2));
  sum.EmitValue(Variant(3));
  // The add pops both operands and pushes one result. The deepest the stack gets is 2, while one
  // value, 2 + 3 = 5, is left in the first cell.
  sum.EmitTwo(orvcodeops::OpAdd);
  EXPECT_EQ(sum.StackSize, 2);
  Variant two[2];
  EXPECT_EQ(run(sum, two), std::make_pair(0, 1));
  EXPECT_EQ(two[0].ToInt(), 5);

  for (const bool condition : {true, false}) {
    TCodeWriter w(nullptr);
    const int end = w.NewLabel();
    // Nothing else emitted here refers to the label, so it is marked as referenced by hand.
    w.Code.Labels[size_t(end)].Referenced = true;
    w.EmitValue(Variant(condition));
    w.EmitIf(end);
    // The label is placed right after the jump, so both outcomes end at the same point and only
    // the returned code differs. In both cases the condition has been consumed, which is why the
    // value count is 0.
    w.Code.PlaceLabel(end);
    // One cell is enough because only the condition is ever pushed.
    Variant cell[1];
    EXPECT_EQ(run(w, cell), std::make_pair(condition ? -1 : 0, 0)) << condition;
  }
}

TEST_F(CompilerTest, ArraysFromBrackets) {
  // An empty bracket pair still gives an array. Its high bound of -1 means it holds no elements.
  const Variant empty = root->CalcFormula(QStringLiteral("[]"));
  EXPECT_TRUE(empty.IsArray());
  EXPECT_EQ(empty.ArrayHighBound(), -1);
  // Elements of mixed types keep their order and their types, at indices 0 and 1.
  const Variant two = root->CalcFormula(QStringLiteral("[1, 'a']"));
  ASSERT_EQ(two.ArrayHighBound(), 1);
  EXPECT_EQ(two.ArrayGet(0).ToInt(), 1);
  EXPECT_EQ(two.ArrayGet(1).ToString(), QStringLiteral("a"));
}

TEST_F(CompilerTest, RunTimeErrorsAreNotRetried) {
  // A formula that fails while running has run once: its side effects are not repeated.
  EXPECT_TRUE(Calc(QStringLiteral("Count(1) + Count(2) mod 0"))
                  .startsWith(QLatin1String("error Division by zero")));
  // Both Count calls ran before the mod by zero failed. If the formula had been retried the way a
  // compile error is, the counter would read 4.
  EXPECT_EQ(gHits, 2);
}

TEST_F(CompilerTest, FormulaEntriesAreFreed) {
  // Fifty evaluations must leave the registry's child count unchanged, which shows that each
  // formula's temporary entry is removed.
  const int before = root->ComponentCount();
  for (int i = 0; i < 50; ++i) root->CalcFormula(QStringLiteral("1 + 1"));
  EXPECT_EQ(root->ComponentCount(), before);
  // CompileFormula hands back an entry that stays in the registry until its holder frees it, and
  // it can be called repeatedly meanwhile.
  IEntryItem* held = root->CompileFormula(nullptr, QStringLiteral("Result := 6 * 7;"));
  auto* entry = dynamic_cast<TEntryItem*>(held);
  ASSERT_NE(entry, nullptr);
  VariantArgs args(1);
  EXPECT_EQ(entry->Call(nullptr, args).ToInt(), 42);
  EXPECT_EQ(entry->Call(nullptr, args).ToInt(), 42);
  entry->Free();  // the holder's release
  EXPECT_EQ(root->ComponentCount(), before);
}

TEST_F(CompilerTest, NativeVarParametersTakeOnlyLocalsParametersAndResult) {
  // In F, x starts at 1 and Bump makes it 2, p goes from 4 to 5, and Result goes from 10 to 11.
  // The final Result is 11 + 2*100 + 5*1000 = 5211, which the next check expects.
  ASSERT_EQ(
      root->Compile(QStringLiteral("function F(p: Integer): Integer; var x: Integer;\n"
                                   "begin x := 1; Bump(x); Bump(p); Result := 10; Bump(Result);\n"
                                   "Result := Result + x * 100 + p * 1000; end; begin end.")),
      QString());
  EXPECT_EQ(root->CalcFormula(QStringLiteral("F(4)")).ToInt(), 11 + 200 + 5000);

  // A property reached through Self cannot take the change back.
  EXPECT_EQ(root->Compile(QStringLiteral("procedure G; begin Bump(Hits); end; begin end.")),
            QStringLiteral("Syntax error in  (1): \r\nVariable <Hits> not defined."));
  // A literal has no storage to take the change, so the compile stops at it.
  EXPECT_EQ(root->Compile(QStringLiteral("procedure G2; begin Bump(5); end; begin end.")),
            QStringLiteral("Syntax error in  (1): \r\nIdentifier expected (5)."));
}

// A class that component text creates by name, which nothing has mirrored yet.
class TLateDial : public TComponent {
  ORV_CLASS(TLateDial, TComponent)
  using TCreateArg = TComponent;
  explicit TLateDial(TComponent* owner) : TComponent(owner) {}
  // Starts at 0. The test sets it to 7 so that reading it through a script shows the real object
  // was reached.
  int Level = 0;
};

// The description gives Level a getter only.
ORV_DESCRIBE(TLateDial) {
  c.Prop("Level", [](const TLateDial* d) { return d->Level; });
}

// A script naming such a class as a type reaches its members whatever ran before, written as a
// parameter's type or as a variable's.
TEST_F(CompilerTest, ATypeNameMirrorsItsRegisteredClassWhenAMemberIsNeeded) {
  // The class is known to the native registry, but the check that follows confirms no script
  // mirror of it exists yet.
  RegisterClass(TLateDial::StaticClass());
  ASSERT_EQ(orvcodeh::FindCls(QStringLiteral("TLateDial")), nullptr);
  // A static local can be used inside a lambda without captures, which the native function needs.
  // It also outlives every call made during the test.
  static TLateDial dial(nullptr);
  dial.Level = 7;
  root->AddFunc(
      QStringLiteral("LateProbe"),
      [](Variant& result, TObject*, VariantArgs&) { result = orvcls::ObjToVar(&dial); }, {});
  ASSERT_EQ(root->Compile(QStringLiteral(
                "function ByParam(D: TLateDial): Integer; begin Result := D.Level; end;\n"
                "function ByVar: Integer; var D: TLateDial; begin D := LateProbe;\n"
                "  Result := D.Level; end; begin end.")),
            QString());
  EXPECT_EQ(root->CalcFormula(QStringLiteral("ByParam(LateProbe)")).ToInt(), 7);
  EXPECT_EQ(root->CalcFormula(QStringLiteral("ByVar")).ToInt(), 7);
  // After the compile and the calls, the mirror exists. It points at the native class and has the
  // mirror of TComponent as its parent.
  TCls* mirror = orvcodeh::FindCls(QStringLiteral("TLateDial"));
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->NativeClass, TLateDial::StaticClass());
  EXPECT_EQ(mirror->ClsParent()->Name(), QStringLiteral("TComponent"));
}

TEST_F(CompilerTest, NativeEntriesAreNotRedefined) {
  // A script routine may not take the name of a native one registered on the same root.
  EXPECT_EQ(root->Compile(QStringLiteral("procedure Bump(x: Integer); begin end; begin end.")),
            QStringLiteral("Syntax error in  (1): \r\nТакой метод уже определен (Bump)."));
}

TEST_F(CompilerTest, TooFewArgumentsRaiseRangeError) {
  ASSERT_EQ(root->Compile(
                QStringLiteral("function Two(a, b: Integer): Integer; begin Result := a + b; end;\n"
                               "begin end.")),
            QString());
  auto* entry = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("Two")));
  ASSERT_NE(entry, nullptr);
  VariantArgs one{Variant(1)};
  try {
    // Calling with one argument where two are declared fails when the second parameter is read.
    // The message names the parameter frame and the routine.
    entry->Call(nullptr, one);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TExternalParamFrame! Range Error\r\nTwo.1:tiGetParam"));
  }
  VariantArgs two{Variant(1), Variant(2)};
  EXPECT_EQ(entry->Call(nullptr, two).ToInt(), 3);
}

TEST_F(CompilerTest, ProgramMainBlockRunsWithItsName) {
  // The program's name becomes a callable entry that runs the main block. Here x is 2, so Hits
  // becomes 2 * 21 = 42.
  ASSERT_EQ(root->Compile(
                QStringLiteral("program Demo; var x: Integer; begin x := 2; Hits := x * 21; end.")),
            QString());
  auto* program = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("Demo")));
  ASSERT_NE(program, nullptr);
  VariantArgs none;
  program->Call(nullptr, none);
  EXPECT_EQ(gHits, 42);
}

TEST_F(CompilerTest, AppendsInPlaceKeepTheValue) {
  ASSERT_EQ(
      root->Compile(QStringLiteral(
          "function S(n: Integer): String; var i: Integer; s: String;\n"
          "begin s := 'a'; for i := 1 to n do s := s + 'b'; Result := s + s; end;\n"
          "function N: Integer; var i: Integer; begin i := 1; i := i + 2.5; Result := i; end;\n"
          "begin end.")),
      QString());
  // For S(3), s grows from 'a' to 'abbb' by appending in place. It still holds that value when
  // read twice for s + s.
  EXPECT_EQ(root->CalcFormula(QStringLiteral("S(3)")).ToString(), QStringLiteral("abbbabbb"));
  // Adding 2.5 to i leaves 3.5, even though i is declared Integer.
  EXPECT_EQ(root->CalcFormula(QStringLiteral("N")).ToDouble(), 3.5);
}

// The compiler's emitters, reached from outside.
class TEmitter : public TCodeCompiler {
 public:
  // The base class gets an empty string. The using declarations make the protected emitters
  // callable from the test.
  TEmitter() : TCodeCompiler(QString()) {}
  using TCodeCompiler::EmitGet;
  using TCodeCompiler::EmitSet;
};

TEST_F(CompilerTest, VariablesAndParametersOfAnotherRoutineFailWithTheirName) {
  ASSERT_EQ(root->Compile(QStringLiteral(
                "function A(p: Integer): Integer; var v: Integer; begin v := p; Result := v; end;\n"
                "begin end.")),
            QString());
  auto* a = dynamic_cast<TEntryItem*>(root->FindOwnItem(QStringLiteral("A")));
  ASSERT_NE(a, nullptr);
  TCodeItem* code = nullptr;
  // Keeps the last TCodeItem child of A as the routine's body.
  for (int i = 0; i < a->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TCodeItem*>(a->Components(i))) code = c;
  ASSERT_NE(code, nullptr);
  // The routine's signature is a class whose items are its parameters.
  auto* signature = orvcodeh::As<TComp>(a->Cls());
  ASSERT_NE(signature, nullptr);
  const struct {
    TCompItem* Item;
    QString Text;
  } cases[] = {
      {code->GetVars()->FindOwnItem(QStringLiteral("v")),
       QStringLiteral("Переменная другой процедуры или функции здесь недоступна (v): передайте "
                      "её значение параметром")},
      {signature->FindOwnItem(QStringLiteral("p")),
       QStringLiteral("Параметр другой процедуры или функции здесь недоступен (p): передайте его "
                      "значение параметром")},
  };
  TEmitter emitter;
  for (const auto& c : cases) {
    ASSERT_NE(c.Item, nullptr) << c.Text.toStdString();
    // A fresh code item per case stands for a routine that does not own v or p.
    TCodeItem other(nullptr);  // another routine
    emitter.EmitSet(&other, c.Item);
    // Emitting a write to another routine's variable or parameter does not fail at compile time.
    // Instead it leaves a failing instruction carrying the text.
    ASSERT_EQ(other.Code.Items.back().Kind, TIKind::tiFail);
    EXPECT_EQ(other.Code.Items.back().Value.ToString(), c.Text);
    // The read fails when it runs, with the same text.
    TCodeItem reader(nullptr);
    emitter.EmitGet(&reader, c.Item);
    TExternalParamFrame params(nullptr, nullptr, nullptr, 0);
    TVarFrame vars(nullptr, &params, nullptr, 0);
    Variant cells[1];
    // The stack frame is sized by what the read emitted. One cell is enough for it.
    TStackFrame stack(nullptr, &vars, cells, reader.StackSize);
    try {
      reader.Execute(stack);
      ADD_FAILURE() << "no failure for " << c.Text.toStdString();
    } catch (const Exception& e) {
      // Only the start of the message is checked, because the run loop may append location lines
      // after the text.
      EXPECT_TRUE(e.Message().startsWith(c.Text)) << e.Message().toStdString();
    }
  }
}

}  // namespace

namespace {

TEST_F(CompilerTest, ScriptClassesWithPropertiesAndInheritedCalls) {
  // Twice(10) calls the inherited Half to get 5, then multiplies by 4 to give 20. The getter of
  // Size returns 42, and its setter stores into Hits.
  ASSERT_EQ(root->Compile(QStringLiteral(
                "type\n"
                "  TBase = class\n"
                "    function Half(x: Integer): Integer;\n"
                "  end;\n"
                "  TChild = class(TBase)\n"
                "    function Twice(x: Integer): Integer;\n"
                "    function GetSize: Integer;\n"
                "    procedure SetSize(v: Integer);\n"
                "    property Size: Integer read GetSize write SetSize;\n"
                "  end;\n"
                "function TBase.Half(x: Integer): Integer; begin Result := x div 2; end;\n"
                "function TChild.Twice(x: Integer): Integer; begin Result := inherited Half(x) * "
                "4; end;\n"
                "function TChild.GetSize: Integer; begin Result := 42; end;\n"
                "procedure TChild.SetSize(v: Integer); begin Hits := v; end;\n"
                "begin end.")),
            QString());
  TCls* child = orvcodeh::FindCls(QStringLiteral("TChild"));
  ASSERT_NE(child, nullptr);
  auto* twice = dynamic_cast<TEntryItem*>(child->FindItem(QStringLiteral("Twice")));
  ASSERT_NE(twice, nullptr);
  VariantArgs args{Variant(10)};
  // The methods never touch Self, so a null instance is enough for the call.
  EXPECT_EQ(twice->Call(nullptr, args).ToInt(), 20);

  auto* size = dynamic_cast<TPropItem*>(child->FindItem(QStringLiteral("Size")));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetValue(nullptr).ToInt(), 42);
  size->SetValue(nullptr, Variant(7));
  EXPECT_EQ(gHits, 7);

  // A class body re-declared later extends the class; a method with code is not redefined.
  EXPECT_EQ(root->Compile(QStringLiteral(
                "function TChild.Twice(x: Integer): Integer; begin end; begin end.")),
            QStringLiteral("Syntax error in  (1): \r\nТакой метод уже определен (Twice)."));
}

}  // namespace

// The run loop's own arithmetic and comparisons against the operator routines: every operator
// over a table of values (Integers at their limits, Int64s small and large, Doubles, Booleans,
// a text, Empty, Null), reached through each form the run loop treats apart (arguments,
// locals, values on the stack, a condition, a local updated in place, a result added to a
// local), gives the routine's value and type, or its error.
namespace {

const Variant& TableValue(int i) {
  // The index into this array is the argument passed to V. Writing int(-2147483647 - 1) keeps the
  // smallest int from being written as the literal 2147483648, which does not fit an int.
  static const Variant values[] = {
      Variant(0),        Variant(7),           Variant(-7),
      Variant(2147483647), Variant(int(-2147483647 - 1)), Variant(qint64(5)),
      Variant(std::numeric_limits<qint64>::max()), Variant(std::numeric_limits<qint64>::min()),
      Variant(qint64(3000000000)), Variant(2.5), Variant(0.0),
      Variant(-1e308),   Variant(true),        Variant(false),
      Variant(QStringLiteral("12")), Variant(), Variant::Null(),
      Variant(1.00005),  Variant(1),           Variant(qint64(-1)),
      Variant(std::nan(""))};
  return values[i];
}
// Must equal the number of values in the array. The array holds 21; a larger count would index
// past its end.
constexpr int kTableValues = 21;

// Lets a script put a table value of any type into a variable declared Integer.
void ValueAt(Variant& result, TObject*, VariantArgs& args) { result = TableValue(args.at(0).ToInt()); }

QString Shown(const Variant& v) {
  // Doubles are printed with 17 significant digits, so results that differ only in their last bits
  // do not look equal. The type code comes first so a change of type shows up as well.
  const QString text = v.VType() == varDouble ? QString::number(v.ToDouble(), 'g', 17) : VarToStr(v);
  return QString::number(v.VType()) + QLatin1Char(' ') + text;
}

// The value or the error's first line.
template <class F>
QString Outcome(F&& f) {
  try {
    return Shown(f());
  } catch (const Exception& e) {
    // Only the first line of the message is kept, because errors raised inside a script carry
    // extra location lines that the direct routine call does not.
    return QStringLiteral("error ") + e.Message().section(QStringLiteral("\r\n"), 0, 0);
  }
}

// Pairs the operator as written in a script with the routine the test calls directly to get the
// expected result.
struct TOperator {
  const char* Text;
  TTwoOperation Op;
};

}  // namespace

TEST_F(CompilerTest, FastPathsAgreeWithTheOperatorRoutines) {
  using namespace orvcodeops;
  // Registers V, which every generated function uses to fetch its operands from the table.
  root->AddFunc(QStringLiteral("V"), &ValueAt, {0});
  const TOperator ops[] = {{"+", OpAdd},         {"-", OpSubtract},     {"*", OpMultiply},
                           {"/", OpDivide},      {"div", OpIntDivide},  {"mod", OpModulus},
                           {"and", OpAnd},       {"or", OpOr},          {"xor", OpXor},
                           {"shl", OpShiftLeft}, {"shr", OpShiftRight}, {"=", OpEqual},
                           {"<>", OpNotEqual},   {"<", OpLess},         {"<=", OpLessOrEqual},
                           {">", OpGreater},     {">=", OpGreaterOrEqual}};
  // Gives each operator's functions their own numeric suffix, since all of them compile into the
  // same root and a repeated name would be rejected.
  int routine = 0;
  for (const TOperator& op : ops) {
    const QString o = QString::fromLatin1(op.Text);
    const QString n = QString::number(++routine);
    // Here %1 is the suffix and %2 the operator, so each letter is one form of the same operation.
    // In E, a true condition enters the loop: k becomes 1 and Result 0, then k becomes 2, Result
    // becomes 1, and the goto leaves. A false condition sets Result to 0, so E yields 1 exactly
    // when the condition holds.
    const QString program =
        QStringLiteral(
            "function P%1(a, b: Integer): Integer; begin Result := a %2 b; end;\n"
            "function L%1(i, j: Integer): Integer; var x, y: Integer;\n"
            "begin x := V(i); y := V(j); Result := x %2 y; end;\n"
            "function S%1(i, j: Integer): Integer; begin Result := V(i) %2 V(j); end;\n"
            "function C%1(i, j: Integer): Integer; var x, y: Integer;\n"
            "begin x := V(i); y := V(j); if x %2 y then Result := 1 else Result := 0; end;\n"
            "function K%1(i, j: Integer): Integer; var x, y: Integer;\n"
            "begin x := V(i); y := V(j); if x %2 V(j) then Result := 1 else Result := 0; end;\n"
            "function U%1(i, j: Integer): Integer; var x, y: Integer;\n"
            "begin x := V(i); y := V(j); x := x %2 y; Result := x; end;\n"
            "function A%1(i, j: Integer): Integer; var x: Integer;\n"
            "begin x := V(i); x := x %2 V(j); Result := x; end;\n"
            "function T%1(i, j: Integer): Integer; var x, y: Integer;\n"
            "begin x := V(i); y := V(j); x := x + (y %2 y); Result := x; end;\n"
            "function I%1(v: Integer): Integer; begin Result := v; end;\n"
            "function W%1(i, j: Integer): Integer; var x, y: Integer;\n"
            "begin x := V(i); y := V(j); Result := I%1(x %2 y); end;\n"
            "function M%1(i, j: Integer): Integer; var y: Integer;\n"
            "begin y := V(j); Result := V(i) %2 y; end;\n"
            "function N%1(i, j: Integer): Integer; var y: Integer;\n"
            "begin y := V(j); Result := I%1(V(i) %2 y); end;\n"
            "function O%1(i, j: Integer): Integer; begin Result := I%1(V(i) %2 V(j)); end;\n"
            "function D%1(i, j: Integer): Integer; var y: Integer;\n"
            "begin y := V(j); if V(i) %2 y then Result := 1 else Result := 0; end;\n"
            "function E%1(i, j: Integer): Integer; label done; var x, y, k: Integer;\n"
            "begin x := V(i); y := V(j); k := 0;\n"
            "  while x %2 y do begin k := k + 1; Result := k div 2; if k = 2 then goto done; end;\n"
            "  Result := 0;\n"
            "done:\n"
            "end;\n"
            "begin end.")
            .arg(n, o);
    ASSERT_EQ(root->Compile(program), QString()) << op.Text;
    for (int i = 0; i < kTableValues; ++i) {
      for (int j = 0; j < kTableValues; ++j) {
        const Variant& a = TableValue(i);
        const Variant& b = TableValue(j);
        // The expected outcome comes from the operator routine applied directly to the two table
        // values.
        const QString expected = Outcome([&] {
          Variant r;
          op.Op(r, a, b);
          return r;
        });
        // The condition forms expect 1 or 0 from the routine's result taken as a Boolean. When the
        // routine raises an error, they must raise the same error. For example, 7 < 0 is False, so
        // they expect 0.
        const QString expectedIf = expected.startsWith(QLatin1String("error")) ? expected : Outcome([&] {
          Variant r;
          op.Op(r, a, b);
          return Variant(r.ToBool() ? 1 : 0);
        });
        const QString args = QStringLiteral("(%1, %2)").arg(i).arg(j);
        // Builds a call such as "L1(3, 9)", which runs form L of the first operator on table
        // values 3 and 9.
        auto calc = [&](const QString& name) {
          return Outcome([&] { return root->CalcFormula(name + n + args); });
        };
        // The operands and the operator are shown with each failure, so a mismatch can be traced
        // to its value pair.
        const QString pair = QStringLiteral("%1 %2 %3").arg(Shown(a), o, Shown(b));
        EXPECT_EQ(calc(QStringLiteral("L")), expected) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("S")), expected) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("U")), expected) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("A")), expected) << pair.toStdString();
        // The first operand on the stack, then both.
        EXPECT_EQ(calc(QStringLiteral("M")), expected) << pair.toStdString();
        // The result on the stack, as a call's argument, with none, one or both operands
        // from the stack.
        EXPECT_EQ(calc(QStringLiteral("W")), expected) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("N")), expected) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("O")), expected) << pair.toStdString();
        // x + (y op y): an operation whose result is added to a local in place.
        const QString added = Outcome([&] {
          Variant t;
          op.Op(t, b, b);
          Variant r;
          OpAdd(r, a, t);
          return r;
        });
        EXPECT_EQ(calc(QStringLiteral("T")), added) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("C")), expectedIf) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("K")), expectedIf) << pair.toStdString();
        EXPECT_EQ(calc(QStringLiteral("D")), expectedIf) << pair.toStdString();
        // A while loop: the test on the way in, then at the jump back.
        EXPECT_EQ(calc(QStringLiteral("E")), expectedIf) << pair.toStdString();
        // P takes V(i) and V(j) as arguments and applies the operator to its parameters.
        EXPECT_EQ(Outcome([&] {
                    return root->CalcFormula(QStringLiteral("P%1(V(%2), V(%3))").arg(n).arg(i).arg(j));
                  }),
                  expected)
            << pair.toStdString();
      }
    }
  }
  // The one-operand operators on a local, an argument and a value on the stack.
  ASSERT_EQ(root->Compile(QStringLiteral(
                "function NegL(i: Integer): Integer; var x: Integer; begin x := V(i); x := -x; Result := x; end;\n"
                "function NegP(a: Integer): Integer; begin Result := -a; end;\n"
                "function NotL(i: Integer): Integer; var x: Integer; begin x := V(i); Result := not x; end;\n"
                "function NotS(i: Integer): Integer; begin Result := not V(i); end;\n"
                "begin end.")),
            QString());
  // Each unary form is compared with the result of the matching operator routine on the same table
  // value, or with its error.
  for (int i = 0; i < kTableValues; ++i) {
    const Variant& a = TableValue(i);
    const QString neg = Outcome([&] {
      Variant r;
      OpNegate(r, a);
      return r;
    });
    const QString inverted = Outcome([&] {
      Variant r;
      OpNot(r, a);
      return r;
    });
    const QString at = QString::number(i);
    EXPECT_EQ(Outcome([&] { return root->CalcFormula(QStringLiteral("NegL(") + at + ')'); }), neg)
        << Shown(a).toStdString();
    EXPECT_EQ(Outcome([&] { return root->CalcFormula(QStringLiteral("NegP(V(") + at + "))"); }),
              neg)
        << Shown(a).toStdString();
    EXPECT_EQ(Outcome([&] { return root->CalcFormula(QStringLiteral("NotL(") + at + ')'); }),
              inverted)
        << Shown(a).toStdString();
    EXPECT_EQ(Outcome([&] { return root->CalcFormula(QStringLiteral("NotS(") + at + ')'); }),
              inverted)
        << Shown(a).toStdString();
  }
}
