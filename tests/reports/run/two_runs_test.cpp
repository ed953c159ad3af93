// Two reports in one process write the same files as each alone: one started from a formula
// of the other while that one writes its tails, and both on two threads at once.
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
  ASSERT_TRUE(Run(ReportA(
      a, S("Итого [?if Reps('-PARAMFILE %1') then Result := FieldVal('GRP') else "
           "Result := 'сбой']")
             .arg(inner))))
      << messages.join('|').toStdString();
  EXPECT_GT(started, 2);
  EXPECT_EQ(ReadBytes(a), aloneA);
  EXPECT_EQ(ReadBytes(b), aloneB);
}

TEST_F(TwoRuns, OnTwoThreads) {
  const QString a = File(S("a.txt")), b = File(S("b.htm"));
  const QByteArray aloneA = Alone(ReportA(a), a), aloneB = Alone(ReportB(b), b);
  // The fixture's finish hook keeps the variables of the last run: one run at a time. The
  // reports compile no formula: the script registry that formulas are compiled into and
  // freed from serves one thread.
  orvReps_Run::RunSetup().OnFinish = nullptr;

  constexpr int kRounds = 20;
  const auto runs = [&](const char* prefix, auto report, QStringList& failures) {
    for (int i = 0; i < kRounds; ++i) {
      const QString file = File(S("%1%2").arg(QLatin1String(prefix)).arg(i));
      std::unique_ptr<TReports> made;
      QStringList said;
      if (!orvReps_Run::RunRepsCore(report(file), made,
                                    [&](const QString& m) { said << m; }))
        failures << said.join('|');
    }
  };
  QStringList failedA, failedB;
  std::thread ta([&] { runs("a", [](const QString& f) { return ReportA(f); }, failedA); });
  std::thread tb([&] { runs("b", ReportB, failedB); });
  ta.join();
  tb.join();
  EXPECT_EQ(failedA, QStringList());
  EXPECT_EQ(failedB, QStringList());
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(ReadBytes(File(S("a%1").arg(i))), aloneA) << i;
    EXPECT_EQ(ReadBytes(File(S("b%1").arg(i))), aloneB) << i;
  }
}

}  // namespace
