// The interpreter beside Lua 5.4: the same programs in both languages, run in one go. Prints
// per program our time, Lua's time, the ratio (ours / Lua's) and both check values (they must
// agree: the exit status is 1 when one differs), and the memory before and after the formula
// loops. Formula rows compare like with like: one text compiled once and called N times on
// both sides, and N new texts compiled on both sides.
#include "core/orvenv.h"
#include "script/orvcode2.h"
#include "script/orvcodeh.h"
#include "support/bench_env.h"

#include <QtCore/QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

QString ReadText(const char* name) {
  QFile f(QStringLiteral(ORV_BENCH_PROGRAMS "/") + QString::fromLatin1(name));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// Seconds reported by a Lua program (its first output field), or -1.
double RunLua(const char* name, std::string* rest) {
  const std::string cmd = std::string("lua5.4 ") + ORV_BENCH_PROGRAMS "/" + name + " 2>&1";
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

template <class F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Our number or text as the Lua programs print theirs ("%.10g"), so the two check values can
// be compared as texts.
QString CheckValue(const Variant& v) {
  if (v.IsString()) return VarToStr(v);
  return QString::asprintf("%.10g", v.ToDouble());
}

int mismatches = 0;

// One row: our time, Lua's time for the same work, the ratio and both check values.
void Report(const char* what, double ours, const char* lua, const QString& ourCheck) {
  std::string rest;
  const double theirs = RunLua(lua, &rest);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == '\t' ||
                           rest.back() == ' '))
    rest.pop_back();
  if (theirs <= 0) {
    std::printf("%-28s ours %8.4f s   lua: not available (%s)\n", what, ours, rest.c_str());
    return;
  }
  const QString luaCheck = QString::fromStdString(rest).trimmed();
  const bool same = luaCheck == ourCheck;
  if (!same) ++mismatches;
  std::printf("%-28s ours %8.4f s   lua %8.4f s   ratio %5.2f   check %s %s %s\n", what, ours,
              theirs, ours / theirs, qPrintable(ourCheck), same ? "=" : "DIFFERS FROM",
              qPrintable(luaCheck));
}

}  // namespace

int main() {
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
  auto best = [&run](const char* formula) {
    auto result = run(formula);
    for (int k = 1; k < 5; ++k) result.first = std::min(result.first, run(formula).first);
    return result;
  };
  auto [fibTime, fib] = best("Fib(27)");
  Report("recursive Fib(27)", fibTime, "fib.lua", CheckValue(fib));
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
