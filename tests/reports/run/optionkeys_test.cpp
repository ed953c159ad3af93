// Run option keys: EXIT, TEST, FORM, INTERFACE and the run's separators.
#include "run_fixture.h"

TEST_F(RunTest, RunOptionKeys) {
  struct Seen {
    bool shown = false, hidden = false, repShowing = true, check = false;
    QChar dec, thou;
    QStringList params;
  } seen;
  onFinish = [&](TRF& rf) {
    seen = {rf.Log.LogShown,
            rf.FormHidden,
            rf.Produced.RepShowing,
            rf.Pars->SyntaxCheck,
            rf.Format.DecimalSeparator,
            rf.Format.ThousandSeparator,
            {}};
    for (int i = 0; rf.InputParams && i < rf.InputParams->Count(); ++i)
      seen.params << rf.InputParams->Item(i).Name + "=" + rf.InputParams->Item(i).Description;
  };

  EXPECT_TRUE(Run("-LET A 1 -EXIT -LET B 2")) << messages.join('|').toStdString();
  EXPECT_EQ(Var("A"), "1");
  EXPECT_TRUE(Var("B").isEmpty());

  // Syntax check: later keys are parsed, not run; the window shows unless Hidden.
  EXPECT_TRUE(Run("-TEST -LET A 1"));
  EXPECT_TRUE(Var("A").isEmpty());
  EXPECT_TRUE(seen.check && seen.shown);
  EXPECT_TRUE(Run("-TEST MODE Hidden -LET A 1"));
  EXPECT_TRUE(Var("A").isEmpty());
  EXPECT_TRUE(seen.check && !seen.shown);
  EXPECT_TRUE(Run("-TEST MODE other"));
  EXPECT_TRUE(seen.shown);

  ASSERT_TRUE(
      Run("-FORM hide -INTERFACE REPSHOWING Off PARAM P1 \"a=1|b=2\" PARAM P2 x "
          "-SEPARATORDECIMAL , -SEPARATORTHOUSAND \"\""));
  EXPECT_TRUE(seen.hidden);
  EXPECT_FALSE(seen.repShowing);
  EXPECT_EQ(seen.params, QStringList({"P1=a=1|b=2", "P2=x"}));
  EXPECT_EQ(seen.dec, QChar(','));
  EXPECT_EQ(seen.thou, QChar(' '));
  ASSERT_TRUE(Run("-FORM Show -INTERFACE REPSHOWING maybe"));
  EXPECT_FALSE(seen.hidden);
  EXPECT_TRUE(seen.repShowing);
  EXPECT_TRUE(seen.params.isEmpty());
  EXPECT_EQ(seen.dec, QChar('.'));
}

// The run's separators reach the numbers the report prints, its totals included, with and
// without a number format, and a field's format in a text; the flat-ODS value of a cell stays
// a number with ".".
TEST_F(ReportFileTest, SeparatorsShapeThePrintedNumbers) {
  const QString data = QStringLiteral(
      "-REPQ \"\" FIELDS \"NAME, AMOUNT f, PLAIN f\" VALS \"a,1234.5,0.25\" VALS \"b,2000,1\" "
      "-FLOAT AMOUNT \"#,##0.00\" -WIDTH AMOUNT 12 -WIDTH PLAIN 8 -TAIL -TOTAL AMOUNT Sum "
      "-TOTAL PLAIN Sum -HEAD HIDE TEXTS \"first [*0.000:A.PLAIN]\" \"\" ");
  const QByteArray text = BuildReport(
      QStringLiteral("TEXT"), QStringLiteral("-SEPARATORDECIMAL , -SEPARATORTHOUSAND _ ") + data);
  EXPECT_TRUE(text.contains("1_234,50")) << text.toStdString();
  EXPECT_TRUE(text.contains("3_234,50")) << text.toStdString();
  EXPECT_TRUE(text.contains("0,25")) << text.toStdString();
  EXPECT_TRUE(text.contains("1,25")) << text.toStdString();
  EXPECT_TRUE(text.contains("first 0,250")) << text.toStdString();  // a field's own format
  // The same report without the keys: the program's own separators.
  const QByteArray plain = BuildReport(QStringLiteral("TEXT"), data);
  EXPECT_TRUE(plain.contains("1 234.50")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("0.25")) << plain.toStdString();
  const QByteArray ods = BuildReport(
      QStringLiteral("FLATODS"), QStringLiteral("-SEPARATORDECIMAL , ") + data);
  EXPECT_TRUE(ods.contains("office:value=\"1234.5\"><text:p>1 234,50<")) << ods.toStdString();
}
