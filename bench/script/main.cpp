// The interpreter beside Lua 5.4: the same programs in both languages, run in one go. Prints
// per program our time, Lua's time, the ratio (ours / Lua's) and both check values (they must
// agree: the exit status is 1 when one differs), and the memory before and after the formula
// loops. Fib and the loop shapes also run under LuaJIT's interpreter (`luajit -joff`, when
// installed) as the next anchor. Times are processor time on both sides (Lua's os.clock()).
// Formula rows compare like with like: one text compiled once and called N times on both
// sides, and N new texts compiled on both sides.
//   bench_script [--loops]    --loops: Fib and the loop shapes only
#include "core/environment_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "support/bench_env.h"

#include <QtCore/QFile>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>

namespace {

QString ReadText(const char* name) {
  QFile f(QStringLiteral(ORV_BENCH_PROGRAMS "/") + QString::fromLatin1(name));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// Seconds reported by a Lua program (its first output field), or -1. lua is the interpreter
// with its options, program the file under programs/ with its arguments.
double RunLua(const char* lua, const std::string& program, std::string* rest) {
  const std::string cmd = std::string(lua) + " " + ORV_BENCH_PROGRAMS "/" + program + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  char line[512] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  if (!got) return -1;
  char* end = nullptr;
  const double seconds = std::strtod(line, &end);
  if (end == line) {
    *rest = line;
    return -1;
  }
  *rest = end;
  return seconds;
}

long ResidentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long pages = 0, resident = 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident * 4;
}

// The processor time f takes, as Lua's os.clock() measures its side: on a shared machine the
// time on the wall counts the other processes too, and more for longer runs.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
double Seconds(F&& f) {
  const double t0 = CpuSeconds();
  f();
  return CpuSeconds() - t0;
}

// Our number or text as the Lua programs print theirs ("%.10g"), so the two check values can
// be compared as texts.
QString CheckValue(const Variant& v) {
  if (v.IsString()) return VarToStr(v);
  return QString::asprintf("%.10g", v.ToDouble());
}

int mismatches = 0;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\t' ||
                           text.back() == ' '))
    text.pop_back();
  return text;
}

// One row: our time, Lua's time for the same work, the ratio and both check values; with jit,
// also LuaJIT's interpreter (-joff) on that program and our ratio to it.
void Report(const char* what, double ours, const std::string& lua, const QString& ourCheck,
            const std::string& jit = std::string()) {
  std::string rest;
  const double theirs = RunLua("lua5.4", lua, &rest);
  rest = Trimmed(rest);
  if (theirs <= 0) {
    std::printf("%-28s ours %8.4f s   lua: not available (%s)\n", what, ours, rest.c_str());
    return;
  }
  const QString luaCheck = QString::fromStdString(rest).trimmed();
  const bool same = luaCheck == ourCheck;
  if (!same) ++mismatches;
  std::printf("%-28s ours %8.4f s   lua %8.4f s   ratio %5.2f   check %s %s %s", what, ours,
              theirs, ours / theirs, qPrintable(ourCheck), same ? "=" : "DIFFERS FROM",
              qPrintable(luaCheck));
  if (!jit.empty()) {
    std::string jitRest;
    const double jitTime = RunLua("luajit -joff", jit, &jitRest);
    if (jitTime > 0)
      std::printf("   luajit -joff %8.4f s ratio %5.2f", jitTime, ours / jitTime);
  }
  std::printf("\n");
}

// A loop shape of bench.pas and programs/shapes.lua: the formula and the Lua arguments.
struct TShape {
  const char* Name;
  const char* Formula;
  const char* LuaArgs;
};

// Loops as scripts write them, none shaped for a fast path: nested loops accumulating a
// modulo, a while with if/else (Collatz), a while on a comparison and a Boolean (trial
// division), repeat-until (Euclid), Double arithmetic with "/", and downto with or-ed tests
// and a sum past 32 bits.
const TShape kShapes[] = {
    {"nested 10000 x 1000 mod", "Nested(10000, 1000)", "Nested 10000 1000"},
    {"while/if Collatz 30000", "Collatz(30000)", "Collatz 30000"},
    {"while and Boolean primes", "Primes(100000)", "Primes 100000"},
    {"repeat Euclid 600 x 600", "Gcds(600)", "Gcds 600"},
    {"Double series 3000000", "Series(3000000)", "Series 3000000"},
    {"downto or-tests 2000000", "Picks(2000000)", "Picks 2000000"},
};

}  // namespace

int main(int argc, char** argv) {
  // "--loops": the run loop's rows only (Fib and the loop shapes), for runs taken in turn.
  const bool loopsOnly = argc > 1 && std::string(argv[1]) == "--loops";
  PrintBenchLoadAverage();
  TRootEnvScope env;
  TRootCls* root = orvcodeh::CreateRegistry();
  orvcode2::InstallCompiler(root);
  const QString error = root->Compile(ReadText("bench.pas"));
  if (!error.isEmpty()) {
    std::printf("compile error: %s\n", error.toUtf8().constData());
    return 1;
  }
  auto run = [root](const char* formula) {
    Variant v;
    const double s = Seconds([&] { v = root->CalcFormula(QString::fromLatin1(formula)); });
    return std::make_pair(s, v);
  };

  // The run loop's rows take the best of five runs on both sides: a run lasts 10-30 ms, and
  // one run moves by a third with the load of a shared machine.
  auto best = [&run](const char* formula, int runs = 5) {
    auto result = run(formula);
    for (int k = 1; k < runs; ++k) result.first = std::min(result.first, run(formula).first);
    return result;
  };
  auto [fibTime, fib] = best("Fib(27)");
  Report("recursive Fib(27)", fibTime, "fib.lua", CheckValue(fib), "fib.lua");
  // The shapes run for 30-120 ms a run: the best of three on both sides.
  for (const TShape& shape : kShapes) {
    auto [time, value] = best(shape.Formula, 3);
    Report(shape.Name, time, std::string("shapes.lua ") + shape.LuaArgs, CheckValue(value),
           std::string("shapes_jit.lua ") + shape.LuaArgs);
  }
  if (loopsOnly) {
    root->Free();
    if (mismatches > 0) std::printf("%d check value(s) differ from Lua's\n", mismatches);
    return mismatches > 0 ? 1 : 0;
  }
  auto [loopTime, loops] = best("Loops(1000)");
  Report("loops 1000 x 1000 with mod", loopTime, "loops.lua", CheckValue(loops));
  auto [appendTime, text] = run("Appends(1000000)");
  Report("1000000 one-char appends", appendTime, "appends.lua",
         QString::number(VarToStr(text).size()));
  auto [halfTime, half] = run("Appends(500000)");
  std::printf("%-28s ours %8.4f s   (half the appends: linear when about half the time)\n",
              "500000 one-char appends", halfTime);
  (void)half;

  // One text again and again: compiled once and kept, as a Lua function loaded once.
  const long before = ResidentKb();
  Variant last;
  const double formulaTime = Seconds([&] {
    for (int i = 0; i < 100000; ++i) last = root->CalcFormula(QStringLiteral("1 + 2 * 3 - 4 / 2"));
  });
  const long after = ResidentKb();
  Report("100000 calls of one formula", formulaTime, "formula_cached.lua", CheckValue(last));
  std::printf("%-28s memory before %ld KB, after %ld KB\n", "", before, after);

  // Every text new: each call compiles, on both sides.
  const long freshBefore = ResidentKb();
  const double freshCompiles = Seconds([&] {
    for (int i = 0; i < 100000; ++i)
      last = root->CalcFormula(QStringLiteral("1 + 2 * 3 - ") + QString::number(i + 10) +
                               QStringLiteral(" / 2"));
  });
  const long freshAfter = ResidentKb();
  Report("100000 new formula texts", freshCompiles, "formula_texts.lua", CheckValue(last));
  std::printf("%-28s memory before %ld KB, after %ld KB\n", "", freshBefore, freshAfter);

  // New texts that name a routine of the program: the names are looked up at each compile.
  const double namedTime = Seconds([&] {
    for (int i = 0; i < 20000; ++i)
      last = root->CalcFormula(QStringLiteral("Fib(2) + ") + QString::number(i + 1));
  });
  Report("20000 new texts naming Fib", namedTime, "fib_texts.lua", CheckValue(last));
  root->Free();
  if (mismatches > 0) std::printf("%d check value(s) differ from Lua's\n", mismatches);
  return mismatches > 0 ? 1 : 0;
}
