// The interpreter loop with a small test run: sub-keys, aliases, jumps, unknown words,
// stopping errors, exceptions, breaks and the run's own format settings.
#include "reports/lang/key_script.h"
#include "reports/lang/run_interface.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using orvReps_KeyDefs::KeyByPath;

namespace {

// What the key procedures did, in order.
QStringList g_calls;

// Turns a key's ordinal into its dotted catalogue path, such as "HEAD.SHOWING", which is the form
// every line of g_calls starts with.
QString Path(int key) { return QString::fromLatin1(KeyPaths[key]); }

// Reads exactly the key's arguments and records them.
void Record(TRepsRun& run) {
  // The key being run is read from Pars->CurKey, so the same procedure can stand in for any key.
  const int key = run.Pars->CurKey;
  QString line = Path(key);
  // Exactly ArgCount arguments are read. A missing one comes back as an empty text, which is why
  // "-REPLACEINVAR v" logs two trailing blanks. Reading fewer would leave words for the
  // interpreter to treat as sub-keys or unknown words.
  for (int i = 0; i < KeyDefs[key].ArgCount; ++i) {
    QString a;
    run.NextKeyArg(a);
    line += QLatin1Char(' ') + a;
  }
  g_calls << line;
}
// After procedure: logged once the key's sub-keys are done, before the next key at the key's own
// level runs.
void RecordAfter(TRepsRun& run) { g_calls << QStringLiteral("after ") + Path(run.Pars->CurKey); }
// Leaves every argument unread, so the interpreter meets those words as the next items.
void ReadNothing(TRepsRun& run) {
  g_calls << Path(run.Pars->CurKey) + QStringLiteral(" (no read)");
}
// GOTO n: jumps to item n (0-based), at most twice a run.
int g_jumps = 0;
// Every call logs, but only the first two jump; from the third on g_jumps is 2 and the run goes
// on. PC is set one before the target, and the expectations show the run then lands on item n:
// GOTO 0 sets PC to -1 and MES a runs again.
void JumpTo(TRepsRun& run) {
  QString a;
  run.NextKeyArg(a);
  g_calls << QStringLiteral("GOTO ") + a;
  if (g_jumps++ < 2) run.Pars->PC = a.toInt() - 1;
}
// Reads its one argument and raises recNoLabel with it, which the tests expect to end the run as a
// stopping error.
void Stop(TRepsRun& run) {
  QString a;
  run.NextKeyArg(a);
  RaiseRepsError(run, recNoLabel, {a}, false);
}
// Passes over its one argument before throwing, so the exception leaves the item counter past the
// key word.
void Throw(TRepsRun& run) {
  run.SkipKeyArgs(1);
  throw EConvertError(QStringLiteral("boom"));
}
// Sets BreakFlag. BreakStopsAfterTheKeyInProgress expects the run to end with ok false and the
// Break hook called once.
void SetBreak(TRepsRun& run) {
  g_calls << QStringLiteral("break");
  run.BreakFlag = true;
}
// Once set, later keys are passed over without their procedures being called, as
// SyntaxCheckPassesKeysOverButStillReportsUnknownWords shows.
void SyntaxCheck(TRepsRun& run) { run.Pars->SyntaxCheck = true; }
// Writes the first character of the argument into both separators of the run's Format, which
// RunFormatIsTheRunsOwnCopy checks is apart from the global FormatSettings.
void ChangeSeparators(TRepsRun& run) {
  QString a;
  run.NextKeyArg(a);
  run.Format.DecimalSeparator = a.at(0);
  run.Format.ThousandSeparator = a.at(0);
}
// Marks that on-exit actions exist. The stopping-error test then expects DoOnExitActions to log
// "on-exit".
void OnExit(TRepsRun& run) {
  run.SkipKeyArgs(1);
  run.OnExitSet = true;
}

// The table is built once, in a function-local static shared by every test. Each non-alias row
// gets Record. Alias rows keep empty slots, and the alias test shows them running their target's
// procedures.
const TKeyProcs& Procs() {
  static const TKeyProcs procs = [] {
    TKeyProcs p{};
    for (int k = 0; k < KeyCount; ++k)
      if (!orvReps_KeyDefs::IsAlias(k)) p[k].OnKey = Record;
    // Replaces both slots of the row at path. EXPECT_GE flags a misspelt path as a test failure.
    auto set = [&](const char* path, TKeyProc on, TKeyProc after = nullptr) {
      const int k = KeyByPath(QString::fromLatin1(path));
      EXPECT_GE(k, 0) << path;
      p[k] = TKeyProcPair{on, after};
    };
    set("HEAD", Record, RecordAfter);
    set("GROUPBY", Record, RecordAfter);
    set("LABEL", nullptr);  // a marker: arguments passed over
    set("WHATVER", ReadNothing);
    set("SET", ReadNothing);
    set("MARK", ReadNothing);
    set("GOTO", JumpTo);
    set("SUB", Stop);
    set("SLEEP", Throw);
    set("PAUSE", SetBreak);
    set("TEST", SyntaxCheck, RecordAfter);
    set("SEPARATORDECIMAL", ChangeSeparators);
    set("ONEXIT", OnExit);
    // Any key not listed above keeps the Record set for it in the loop.
    return p;
  }();
  return procs;
}

// Counts WaitForKey calls instead of waiting, so tests can check whether a stopping error pauses.
// DoOnExitActions only logs.
class TestRun : public TRepsRun {
 public:
  using TRepsRun::TRepsRun;
  void WaitForKey() override { ++waits; }
  void DoOnExitActions() override { g_calls << QStringLiteral("on-exit"); }
  int waits = 0;
};

// Collects what one ExecuteReps call produced. ok is its return value, pars the parsed script
// handed back through the out parameter, and the rest are filled by the callbacks.
struct Result {
  bool ok = false;
  orvReps_Keys::TExecuteState state;
  std::unique_ptr<TRepsPars> pars;
  QStringList exceptions;
  int parseErrors = 0, breaks = 0;
};

// g_calls and g_jumps are globals shared by all tests, so they are reset before each run.
// Otherwise a previous test's log or jump budget would leak into the next.
Result RunScript(TestRun& run, const QString& script) {
  g_calls.clear();
  g_jumps = 0;
  Result r;
  orvReps_Keys::TExecuteCallbacks cb;
  cb.Exception = [&](TRepsRun&, const QString& m) { r.exceptions << m; };
  cb.ParseError = [&](TRepsRun&, TRepsPars&) { ++r.parseErrors; };
  cb.Break = [&](TRepsRun&) { ++r.breaks; };
  r.ok =
      orvReps_Keys::ExecuteReps(script, Procs(), run, true, r.pars, cb, false, r.state, S("test"));
  return r;
}

// The tests show that a run built with TRepsRunOptions{true} does not wait for a key after a
// stopping error, while a default-built TestRun waits once.
Result RunScript(const QString& script) {
  TestRun run(TRepsRunOptions{true});
  return RunScript(run, script);
}

}  // namespace

// HEAD's sub-keys SHOWING and COLOR run under HEAD's path, and HEAD's after procedure runs before
// the next top-level MES.
TEST(Interpreter, KeysSubKeysAndAfterProcedures) {
  Result r = RunScript(S("-MES hi -HEAD SHOWING On COLOR a b -MES bye"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(g_calls, (QStringList{S("MES hi"), S("HEAD"), S("HEAD.SHOWING On"), S("HEAD.COLOR a b"),
                                  S("after HEAD"), S("MES bye")}));
  // KeyHistory holds the three top-level keys. HEAD is entry 1, at item 2, because every word
  // counts as an item: 0 is -MES, 1 is hi, 2 is -HEAD.
  ASSERT_EQ(r.pars->KeyHistory.size(), 3u);
  EXPECT_EQ(r.pars->KeyHistory[1].ItemIndex, 2);
  EXPECT_FALSE(r.state.UnknownKeysMet);
}

TEST(Interpreter, AliasesLendTheirTargetsProcedures) {
  Result r =
      RunScript(S("-HEAD BORDERCOLOR c d LEFT BOTTOM NUMCOLS -GROUPBY f HEAD SHOWING Off NOCOL"));
  // Aliases are logged under their target's path, so LEFT after BORDERCOLOR is recorded as
  // HEAD.BORDER.LEFT. HEAD under GROUPBY runs HEAD's own procedures, and its after procedure fires
  // before NOCOL.
  EXPECT_EQ(g_calls, (QStringList{S("HEAD"), S("HEAD.BORDERCOLOR c d"), S("HEAD.BORDER.LEFT"),
                                  S("HEAD.BORDER.BOTTOM"), S("HEAD.NUMCOLS"), S("after HEAD"),
                                  S("GROUPBY f"), S("HEAD"), S("HEAD.SHOWING Off"), S("after HEAD"),
                                  S("NOCOL"), S("after GROUPBY")}));
  // A word before LEVEL in the catalogue is no sub-key of GROUPBY.
  Result u = RunScript(S("-GROUPBY f DEF"));
  EXPECT_TRUE(u.state.UnknownKeysMet);
}

// The unknown word is logged as an error and marks the run as failed, yet ok stays true and the
// MES after it still runs.
TEST(Interpreter, UnknownWordsAreReportedAndTheRunGoesOn) {
  TestRun run(TRepsRunOptions{true});
  Result r = RunScript(run, S("-MES a -FOO -MES b"));
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.state.UnknownKeysMet);
  EXPECT_TRUE(run.Failed);
  EXPECT_EQ(g_calls, (QStringList{S("MES a"), S("MES b")}));
  ASSERT_EQ(r.pars->Errs.Count(), 1);
  EXPECT_EQ(r.pars->Errs.Last()->Code, recNoKnowKey);
  // -FOO is item 2: -MES is 0 and a is 1.
  EXPECT_EQ(r.pars->Errs.Last()->ItemNo, 2);
  EXPECT_EQ(run.Messages.last(), S("Неизвестный ключ \"-FOO\""));
  // The message colour is expected to be 255 after the unknown-key report.
  EXPECT_EQ(run.LastMesColor, 255);
}

TEST(Interpreter, UnreadArgumentsAreNeverRunAsTheFirstKey) {
  // WHATVER reads nothing, SET leaves both its arguments: they are reported as unknown words
  // and DB (the key with ordinal 0) never runs.
  Result r = RunScript(S("-WHATVER -SET x y -MES z"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(g_calls, (QStringList{S("WHATVER (no read)"), S("SET (no read)"), S("MES z")}));
  ASSERT_EQ(r.pars->Errs.Count(), 2);
  // The first error names x, the first of SET's unread arguments; y gives the second.
  EXPECT_EQ(r.pars->Errs.Item(0).Message, S("Неизвестный ключ \"x\""));
}

TEST(Interpreter, AnArgumentRunAsASubKeyStaysThatKeyAfterAJump) {
  // MARK leaves its argument FOR unread, so FOR runs as MARK's sub-key; jumping back onto it
  // runs FOR again, never the key of ordinal 0.
  Result r = RunScript(S("-MARK FOR x -GOTO 1"));
  EXPECT_TRUE(r.ok);
  // GOTO 1 puts PC at 0 and the run lands on item 1, FOR, so FOR runs as MARK's sub-key each time.
  // The third GOTO falls through because the jump budget of two is spent, and the run ends.
  EXPECT_EQ(g_calls, (QStringList{S("MARK (no read)"), S("MARK.FOR x"), S("GOTO 1"),
                                  S("MARK.FOR x"), S("GOTO 1"), S("MARK.FOR x"), S("GOTO 1")}));
}

// REPLACEINVAR is given one argument; Record still reads its full count, and each missing one
// reads empty.
TEST(Interpreter, MissingArgumentsReadEmpty) {
  Result r = RunScript(S("-MES a -REPLACEINVAR v"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(g_calls, (QStringList{S("MES a"), S("REPLACEINVAR v  ")}));
}

TEST(Interpreter, JumpsSkipSubKeysAndAfterProcedures) {
  // GOTO 0 goes back to the first item twice; HEAD's sub-key after GOTO is never reached by it.
  Result r = RunScript(S("-MES a -LABEL l -GOTO 0 -HEAD SHOWING x"));
  EXPECT_TRUE(r.ok);
  // The third GOTO does not jump, so the run reaches HEAD with its sub-key and its after
  // procedure.
  EXPECT_EQ(g_calls, (QStringList{S("MES a"), S("GOTO 0"), S("MES a"), S("GOTO 0"), S("MES a"),
                                  S("GOTO 0"), S("HEAD"), S("HEAD.SHOWING x"), S("after HEAD")}));
}

// SUB's stopping error ends the run: MES never is skipped, on-exit actions run, and ok is false.
// The error is counted at item 5: -ONEXIT 0, x 1, -MES 2, a 3, -SUB 4, here 5.
TEST(Interpreter, StoppingErrorEndsTheRunWithoutWaitingWhenUnattended) {
  TestRun run(TRepsRunOptions{true});
  Result r = RunScript(run, S("-ONEXIT x -MES a -SUB here -MES never"));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(run.Failed);
  EXPECT_EQ(g_calls, (QStringList{S("MES a"), S("on-exit")}));
  ASSERT_EQ(r.pars->Errs.Count(), 1);
  EXPECT_EQ(r.pars->Errs.Last()->Code, recNoLabel);
  EXPECT_EQ(r.pars->Errs.Last()->Message, S("Не найдена метка для перехода по -GoTo: here"));
  EXPECT_EQ(r.pars->Errs.Last()->ItemNo, 5);  // the counter stands on the argument read
  EXPECT_EQ(run.waits, 0);
  EXPECT_TRUE(r.exceptions.isEmpty());  // reported once, not again as an exception

  // A default-built run waits once for a key after the stopping error. Turning PauseOnError off
  // removes that wait.
  TestRun interactive;
  RunScript(interactive, S("-SUB x"));
  EXPECT_EQ(interactive.waits, 1);
  TestRun noPause;
  noPause.PauseOnError = false;
  RunScript(noPause, S("-SUB x"));
  EXPECT_EQ(noPause.waits, 0);
}

// With OnError set, both the unknown key and the stopping error reach the hook in order, and
// nothing is written to Messages.
TEST(Interpreter, ErrorHookTakesTheErrorInsteadOfTheLog) {
  TestRun run(TRepsRunOptions{true});
  QList<TRepsErrCode> seen;
  run.OnError = [&](const TRepsErr& e) { seen << e.Code; };
  RunScript(run, S("-FOO -SUB x"));
  EXPECT_EQ(seen, (QList<TRepsErrCode>{recNoKnowKey, recNoLabel}));
  EXPECT_TRUE(run.Messages.isEmpty());
}

TEST(Interpreter, ExceptionsNameTheItemBeforeTheCounter) {
  Result r = RunScript(S("-MES a -SLEEP 5 -MES never"));
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.exceptions.size(), 1);
  // The exception text is "boom", a line break, and the item that failed. Item 2 is -SLEEP itself,
  // not its argument 5, on which the counter stands after SkipKeyArgs.
  EXPECT_EQ(r.exceptions[0], S("boom\r\nПараметр: 2 -SLEEP"));
}

TEST(Interpreter, BreakStopsAfterTheKeyInProgress) {
  Result r = RunScript(S("-HEAD -PAUSE SHOWINGTOTAL -MES never"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.breaks, 1);
  // HEAD's after procedure runs before PAUSE starts. The break then stops the run, so the final
  // MES is never logged.
  EXPECT_EQ(g_calls, (QStringList{S("HEAD"), S("after HEAD"), S("break")}));
}

// In step mode, Step is called before each top-level item with the PC of that item.
TEST(Interpreter, StepModeCallsTheStepHookBeforeEveryTopLevelItem) {
  TestRun run(TRepsRunOptions{true});
  std::unique_ptr<TRepsPars> pars;
  orvReps_Keys::TExecuteCallbacks cb;
  QList<int> steps;
  cb.Step = [&](TRepsRun& r) { steps << r.Pars->PC; };
  cb.UnknownKey = [&](TRepsRun&, int itemNo, const QString& text) {
    steps << -itemNo, g_calls << text;
  };
  orvReps_Keys::TExecuteState state;
  const bool stepMode = true;
  // Step mode is read through a pointer to a bool held by the caller.
  state.StepMode = &stepMode;
  g_calls.clear();
  EXPECT_TRUE(orvReps_Keys::ExecuteReps(S("-MES a -HEAD SHOWING On x -MES b"), Procs(), run, true,
                                        pars, cb, false, state, S("t")));
  // Items are 0 -MES, 1 a, 2 -HEAD, 3 SHOWING, 4 On, 5 x, 6 -MES, 7 b. x is not a sub-key of HEAD,
  // so Step sees it at 5, the unknown-key hook receives item number 6, and -MES b is stepped at 6.
  EXPECT_EQ(steps, (QList<int>{0, 2, 5, -6, 6}));
  EXPECT_TRUE(g_calls.contains(S("x")));
  EXPECT_EQ(pars->Errs.Count(), 0);  // the unknown-key hook reports instead
}

// After TEST sets SyntaxCheck, no procedure runs, not even TEST's after procedure, but FOO still
// marks UnknownKeysMet.
TEST(Interpreter, SyntaxCheckPassesKeysOverButStillReportsUnknownWords) {
  Result r = RunScript(S("-MES a -TEST MODE Hidden -MES b -FOO -HEAD SHOWING x"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(g_calls, (QStringList{S("MES a")}));
  EXPECT_TRUE(r.state.UnknownKeysMet);
  // The four recorded keys are MES, TEST, MES and HEAD; FOO is not recorded.
  EXPECT_EQ(r.pars->KeyHistory.size(), 4u);  // keys passed over are still recorded
}

// The run changes only run.Format; the global FormatSettings keep their separators.
TEST(Interpreter, RunFormatIsTheRunsOwnCopy) {
  const QChar before = FormatSettings().DecimalSeparator;
  const QChar thousandBefore = FormatSettings().ThousandSeparator;
  TestRun run(TRepsRunOptions{true});
  RunScript(run, S("-SEPARATORDECIMAL ,"));
  EXPECT_EQ(run.Format.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(FormatSettings().DecimalSeparator, before);
  EXPECT_EQ(FormatSettings().ThousandSeparator, thousandBefore);
}

// A missing PARAMFILE fails parsing before anything runs, so even the MES a before it never logs.
TEST(Interpreter, ParseErrorRunsNothing) {
  Result r = RunScript(S("-MES a -PARAMFILE /no/such/file.txt -MES b"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.parseErrors, 1);
  EXPECT_TRUE(g_calls.isEmpty());
}

// ReportParseError logs the parse error's message in colour 255 and marks the run as failed.
TEST(Interpreter, ParseErrorReport) {
  TestRun run(TRepsRunOptions{true});
  std::unique_ptr<TRepsPars> pars;
  orvReps_Keys::TExecuteCallbacks cb;
  cb.ParseError = ReportParseError;
  orvReps_Keys::TExecuteState state;
  EXPECT_FALSE(orvReps_Keys::ExecuteReps(S("-PARAMFILE /no/such.txt"), Procs(), run, true, pars, cb,
                                         false, state, S("t")));
  EXPECT_EQ(run.Messages, QStringList{S("Не найден файл: /no/such.txt")});
  EXPECT_EQ(run.LastMesColor, 255);
  EXPECT_TRUE(run.Failed);
  // With an empty TRepsPars a generic message is logged, and the default-built run waits once for
  // a key.
  TRepsPars empty;
  TestRun other;
  ReportParseError(other, empty);
  EXPECT_EQ(other.Messages, QStringList{S("Ошибка подготовки скрипта!")});
  EXPECT_EQ(other.waits, 1);
  // With the seventh argument true, the same parse failure comes out as an ERepsAbort exception.
  EXPECT_THROW(orvReps_Keys::ExecuteReps(S("-PARAMFILE /no/such.txt"), Procs(), other, true, pars,
                                         cb, true, state, S("t")),
               ERepsAbort);
}

// Parses a text whose one definition cannot be expanded once the process's address space is
// capped just above what it uses: 0 when the allocation failure reached the caller untouched.
namespace {

// Return codes are 0 for bad_alloc with no parse error reported, 2 for bad_alloc after a parse
// error, 1 for no bad_alloc, and 3 when the cap could not be set. BIG holds 64 << 20 QChars, about
// 128 MiB, before the cap is set. The cap leaves only 32 MiB of headroom, so a copy of BIG cannot
// fit.
int ParseUnderMemoryCap() {
  std::unique_ptr<TRepsPars> pars = std::make_unique<TRepsPars>();
  pars->Defs.SetDef(S("BIG"), QString(64 << 20, QLatin1Char('x')), dkScript, true);
  TestRun run(TRepsRunOptions{true});
  orvReps_Keys::TExecuteCallbacks cb;
  int parseErrors = 0;
  cb.ParseError = [&](TRepsRun&, TRepsPars&) { ++parseErrors; };
  orvReps_Keys::TExecuteState state;
  long pages = 0;
  // The first field of /proc/self/statm is the process's total size in pages; it is multiplied by
  // the page size below.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (32 << 20);
  const rlimit limit{cap, cap};
  // Without a size reading or a cap the test could not fail the way it means to, so it returns 3
  // instead.
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 3;
  try {
    orvReps_Keys::ExecuteReps(S("-MES %BIG"), Procs(), run, true, pars, cb, false, state, S("t"));
  } catch (const std::bad_alloc&) {
    return parseErrors == 0 ? 0 : 2;
  }
  return 1;
}

}  // namespace

// Running out of memory while parsing is no fault of the text: it reaches the caller instead of
// being reported as a script that failed to parse.
TEST(Interpreter, AnAllocationFailureWhileParsingIsNoParseError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any cap allows";
#else
  // EXPECT_EXIT runs the body in a child process, so the address-space cap never limits the test
  // process itself. std::_Exit passes the code out without running exit handlers.
  EXPECT_EXIT(std::_Exit(ParseUnderMemoryCap()), testing::ExitedWithCode(0), "");
#endif
}

// The script has items 0 -SET, 1 a#032b and 2 %V.
TEST(Interpreter, ArgumentReaders) {
  TestRun run(TRepsRunOptions{true});
  std::unique_ptr<TRepsPars> pars;
  ASSERT_TRUE(orvReps_Keys::ParseReps(S("-SET a#032b %V"), pars, S("t")));
  pars->Defs.SetDef(S("V"), S("val"), dkScript, true);
  run.Pars = pars.get();
  QString t;
  // PeekKeyArg reads argument 2 with %V replaced by its definition, without moving PC.
  run.PeekKeyArg(t, 2);
  EXPECT_EQ(t, S("val"));
  EXPECT_EQ(pars->PC, 0);
  // NextRawArg reads argument 1 and moves PC onto it; the expectation gives "a b".
  run.NextRawArg(t);
  EXPECT_EQ(t, S("a b"));
  run.SkipKeyArgs(1);
  // Skipping one argument moves PC from 1 to 2.
  EXPECT_EQ(pars->PC, 2);
  run.GetItemText(0, t);
  // Item text includes the leading dash.
  EXPECT_EQ(t, S("-SET"));
  pars->PC = 0;
  pars->CurKey = keySet;
  EXPECT_EQ(pars->KeyArgCount(), 2);
  // PC was reset to 0 just before, yet stands at 2 after KeyArgCount returns SET's two arguments.
  EXPECT_EQ(pars->PC, 2);
}
