// Two reports in one process write the same files as each alone: one started from a formula
// of the other while that one writes its tails, and both on two threads at once, with and
// without formulas compiled, run and freed on both.
#include "platform/rtl/codepage.h"
#include "reports/run/report_steps.h"
#include "run_fixture.h"

#include <thread>

namespace {

// A grouped text report with the text of its level tails; a grouped HTML report.
QString ReportA(const QString& file, const QString& tail = QStringLiteral("Итого")) {
  return QStringLiteral(
             "-REPFORMAT TEXT -FILE \"%1\" -REPQ \"\" FIELDS \"GRP, NAME, AMOUNT f, QTY i\" "
             "VALS \"Север,Ёлка,10.5,1\" VALS \"Север,Б,-2,2\" VALS \"Юг,C,4,7\" "
             "-HEAD -TAIL LEGEND \"Всего:\" -GROUPBY GRP HEAD TAIL TEXTS \"%2\" \"\" -REPBUILD")
      .arg(file, tail);
}

QString ReportB(const QString& file) {
  return QStringLiteral(
             "-REPFORMAT HTML -FILE \"%1\" -REPQ \"\" FIELDS \"K, V i\" VALS \"x,1\" "
             "VALS \"y,2\" VALS \"x,3\" -GROUPBY K HEAD TAIL LEGEND \"Всего\" -REPBUILD")
      .arg(file);
}

// A with a calculated field and a formula in its level tails; with an inner script, each tail
// runs it first.
QString FormulasA(const QString& file, const QString& inner) {
  const QString tail =
      inner.isEmpty()
          ? S("Итого [?FieldVal('GRP') + ':' + IntToStr(Length(FieldVal('GRP')))]")
          : S("Итого [?if Reps('-PARAMFILE #034%1#034') then Result := FieldVal('GRP') + ':' + "
              "IntToStr(Length(FieldVal('GRP'))) else Result := 'сбой']")
                .arg(inner);
  return ReportA(file, tail)
      .replace(S("-HEAD"), S("-CALCFIELD TWICE Float \"Result := ColVal('AMOUNT') * 2\" -HEAD"));
}

// B with calculated fields.
QString FormulasB(const QString& file) {
  return ReportB(file).replace(
      S("-GROUPBY"), S("-CALCFIELD W Integer \"Result := ColVal('V') * 10\" -CALCFIELD T Float "
                       "\"Result := ColVal('V') / 4 + Length(ColVal('K'))\" -GROUPBY"));
}

class TwoRuns : public RunTest {
 protected:
  TwoRuns() {
    // Every run writes its own document, as in the client.
    orvReps_Run::RunSetup().NewSteps = [] { return std::make_unique<TReportSteps>(); };
  }
  QString File(const QString& name) const { return dir.filePath(name); }
  // The file a script writes when it runs alone.
  QByteArray Alone(const QString& script, const QString& file) {
    EXPECT_TRUE(Run(script)) << messages.join('|').toStdString();
    const QByteArray bytes = ReadBytes(file);
    EXPECT_FALSE(bytes.isEmpty());
    QFile::remove(file);
    return bytes;
  }
  static constexpr int kRounds = 20;
  struct Files {
    QStringList a, b;
  };
  // Runs report(file, round) kRounds times on each of two threads at once; the files written.
  template <class MakeA, class MakeB>
  Files OnTwoThreads(MakeA makeA, MakeB makeB) {
    // The fixture's finish hook keeps the variables of the last run: one run at a time.
    orvReps_Run::RunSetup().OnFinish = nullptr;
    Files files;
    for (int i = 0; i < kRounds; ++i) {
      files.a << File(S("a%1").arg(i));
      files.b << File(S("b%1").arg(i));
    }
    const auto runs = [](const QStringList& names, auto report, QStringList& failures) {
      for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<TReports> made;
        QStringList said;
        if (!orvReps_Run::RunRepsCore(report(names[i], i), made,
                                      [&](const QString& m) { said << m; }))
          failures << said.join('|');
      }
    };
    QStringList failedA, failedB;
    std::thread ta([&] { runs(files.a, makeA, failedA); });
    std::thread tb([&] { runs(files.b, makeB, failedB); });
    ta.join();
    tb.join();
    EXPECT_EQ(failedA, QStringList());
    EXPECT_EQ(failedB, QStringList());
    return files;
  }
  QTemporaryDir dir;
};

TEST_F(TwoRuns, OneInsideTheOther) {
  const QString a = File(S("a.txt")), b = File(S("b.htm"));
  const QByteArray aloneA = Alone(ReportA(a, S("Итого [?FieldVal('GRP')]")), a);
  const QByteArray aloneB = Alone(ReportB(b), b);
  // Each tail of A starts B while A's document is open and its groups are being closed.
  const QString inner = File(S("b.rep"));
  QFile f(inner);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ToAnsi(ReportB(b)));  // script files are in code page 1251
  f.close();
  int started = 0;
  orvReps_Run::RunSetup().OnCreate = [&](TRF&) { ++started; };
  // The tail's formula reads its own run again once B is over.
  ASSERT_TRUE(Run(
      ReportA(a, S("Итого [?if Reps('-PARAMFILE #034%1#034') then Result := FieldVal('GRP') else "
                   "Result := 'сбой']")
                     .arg(inner))))
      << messages.join('|').toStdString();
  EXPECT_GT(started, 2);
  EXPECT_EQ(ReadBytes(a), aloneA);
  EXPECT_EQ(ReadBytes(b), aloneB);
}

// Two threads run their own reports kRounds times at once; the files each round wrote.
TEST_F(TwoRuns, OnTwoThreads) {
  const QString a = File(S("a.txt")), b = File(S("b.htm"));
  const QByteArray aloneA = Alone(ReportA(a), a), aloneB = Alone(ReportB(b), b);
  const auto files = OnTwoThreads([](const QString& f, int) { return ReportA(f); },
                                  [](const QString& f, int) { return ReportB(f); });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(ReadBytes(files.a[i]), aloneA) << i;
    EXPECT_EQ(ReadBytes(files.b[i]), aloneB) << i;
  }
}

// The same with formulas everywhere: calculated fields, level texts and a run started from a
// tail's formula while the other thread compiles, runs and frees its own.
TEST_F(TwoRuns, WithFormulasOnTwoThreads) {
  const QString a = File(S("a.txt")), b = File(S("b.htm"));
  const QByteArray aloneA = Alone(FormulasA(a, QString()), a);
  const QByteArray aloneB = Alone(FormulasB(b), b);
  // The report each tail of A starts: B's formulas into a file of A's round.
  const auto inner = [this](int round) {
    const QString script = File(S("in%1.rep").arg(round));
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(FormulasB(File(S("in%1.htm").arg(round)))));
    return script;
  };
  QStringList scripts;
  for (int i = 0; i < kRounds; ++i) scripts << inner(i);
  const auto files =
      OnTwoThreads([&](const QString& f, int round) { return FormulasA(f, scripts[round]); },
                   [](const QString& f, int) { return FormulasB(f); });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(ReadBytes(files.a[i]), aloneA) << i;
    EXPECT_EQ(ReadBytes(files.b[i]), aloneB) << i;
    EXPECT_EQ(ReadBytes(File(S("in%1.htm").arg(i))), aloneB) << i;
  }
}

}  // namespace
