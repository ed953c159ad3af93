// Formula functions over the columns, levels and counters of a small hand-built part; their
// answers outside a run and without a current column; registration order and precedence.
#include "reports/lang/routines.h"
#include "script/lib/runtime_startup.h"

#include "run_fixture.h"

namespace {

// Nulls and Empties shown apart from the empty text.
QString Shown(const Variant& v) {
  // Null is checked before Empty, and both before the text conversion, so each gets its own marker
  // and the expected strings can tell them apart from an empty text such as ColString's answer for
  // a missing column.
  if (v.IsNull()) return QStringLiteral("<Null>");
  if (v.IsEmpty()) return QStringLiteral("<Empty>");
  return orvReps_Lib::VarToStrDef(v);
}

class RunFuncsTest : public RunTest {
 protected:
  RunFuncsTest() : rf(TRepsRunOptions{true}) {}

  // Appends a column to the current part. Alias "@" marks a calculated column with DataIndex -1.
  // Any other alias maps its first letter to a data index counted from 'A', so the alias must not
  // be empty.
  TCol& AddCol(const char* alias, const char* field, Variant value, qint32 kind = 0,
               qint32 recs = 1) {
    TCol& c = rf.CurPart->Cols.Add();
    c.Alias = QString::fromLatin1(alias);
    // For example "A" gives 0 and "B" gives 'B' - 'A' = 1, so B.X is read apart from A's columns:
    // Sum('X') is 12, not 112.
    c.DataIndex = c.Alias == "@" ? -1 : c.Alias[0].unicode() - 'A';
    c.FieldName = QString::fromLatin1(field);
    c.Value = std::move(value);
    c.Kind = kind;
    c.RecCount = recs;
    // Every column starts with ValueType 3; the NAME column overrides it with 0 after the call.
    c.ValueType = 3;
    return c;
  }

  // Columns: X of A (Null without a record, 5, 7), X of B, V of A (1, 1 hidden, 2, 2 with a
  // packed text), a calculated C that took no record, and NAME of A.
  void BuildPart() {
    // The first A.X column holds Null and took no record; it is the one Null counted by
    // NullCount('X').
    AddCol("A", "X", Variant::Null(), 0, 0);
    // Column 1 is the one the current-column cases use most: its prior and next values answer
    // CurColValPrior (4) and CurColValNext (6), and its sum total feeds CurColString(1).
    TCol& x5 = AddCol("A", "X", Variant(5), 3);
    x5.PrevValue = Variant(4);
    x5.SavedValue = Variant(6);
    x5.TotalKind = ttSum;
    AddCol("A", "X", Variant(7), 3);
    // This is the only B.X column, so Sum('B.X') is 100 and CheckEqualCols('B.X', ...) has a
    // single value to compare.
    AddCol("B", "X", Variant(100));
    AddCol("A", "V", Variant(1), 3);
    // The four V columns hold 1, 1, 2, 2. The second is hidden and the fourth carries a PackText,
    // which is what separates the cases run at column 4 from those run at column 7.
    AddCol("A", "V", Variant(1), 3).Visible = false;
    AddCol("A", "V", Variant(2), 3);
    AddCol("A", "V", Variant(2), 3).PackText = "p";
    // A calculated column with no record, reached only through the "@" alias, as in Sum('@.C') =
    // 3.
    AddCol("@", "C", Variant(3), 3, 0);
    AddCol("A", "Name", Variant(QStringLiteral("abc"))).ValueType = 0;
    TGroupBys& levels = rf.CurPart->GroupBys;
    TGroupBy& g = levels.Add();
    // One level. Its record, existing and visible counts answer CurRowCount, CurRowExistCount and
    // CurRowVisibleCount, and PP, ExistPP and VisiblePP for level 1. An unknown level such as
    // PP(7) answers 0.
    g.RecCount = 4, g.ExistRowCount = 3, g.VisibleRowCount = 2;
    g.GroupNo = 2, g.ExistGroupNo = 1, g.VisibleGroupNo = 1;
    // Must come after the levels are added and before any column's Totals is indexed. Totals[1]
    // then holds the 12 that CurColString(1) returns.
    rf.CurPart->Cols.SizeTotals(levels.Count());
    x5.Totals[1] = TTtlSum{12, 2, 2, 1};
    // Read by CurRowCount only while Row.PartTotals is set, as the last check of the first test
    // shows (10 instead of 4).
    rf.CurPart->LevelRows.PartRowCount = 10;
    rf.Row.CurLevel = 1;
    // RowRecCount is what QnRecs('') answers (3).
    rf.Row.RowRecCount = 3;
    // WdTab(3) reads 42 from these widths.
    rf.Out().PageTableWidths = {42, 10};
  }

  // The formula evaluated as one of run's formulas (none: outside any run).
  QString Calc(const QString& formula, TRF* run) {
    // Makes run the current run for the formula, or no run when it is null, only for the lifetime
    // of scope.
    TFormulaScope scope(run);
    // An exception becomes "<error> " plus its message, so a failing formula is checked like any
    // other answer instead of ending the test.
    try {
      return Shown(root->CalcFormula(formula));
    } catch (const Exception& e) {
      return QStringLiteral("<error> ") + e.Message();
    }
  }

  QString Calc(const QString& formula) { return Calc(formula, &rf); }

  // The run the formulas read. BuildPart fills its current part; without it the part stays empty.
  TRF rf;
};

}  // namespace

TEST_F(RunFuncsTest, FunctionsOverAHandBuiltPart) {
  BuildPart();
  struct Case {
    int cur;  // the current column, -1 none
    const char* formula;
    const char* result;
  } cases[] = {
      {-1, "Sum('X')", "12"},
      {-1, "Sum('a.x')", "12"},
      {-1, "Sum('B.X')", "100"},
      {-1, "Sum('@.C')", "3"},
      {-1, "Sum('nothing')", "0"},
      {-1, "NotNullCount('X')", "2"},
      {-1, "NullCount('X')", "1"},
      {-1, "EmptyCount('X')", "1"},
      {-1, "CheckEqualCols('X', True, False)", "False"},
      {-1, "CheckEqualCols('B.X', False, False)", "True"},
      {-1, "CheckEqualCols('nothing', False, False)", "True"},
      {-1, "ColVal('X')", "<Null>"},
      {-1, "ColVal('A.NAME')", "abc"},
      {-1, "ColVal('name')", "abc"},
      {-1, "ColVal('B.NAME')", "<Null>"},
      {-1, "ColString('B.X', -1)", "100"},
      {-1, "ColString('nothing', -1)", ""},
      {1, "CurColString(1)", "12"},
      {1, "CurColString(-1)", "5"},
      // Values 1, 1, 2, 2 of V: a tie is no largest group.
      {4, "CheckEqualCurCols(False, False)", "False"},
      {4, "GetEqualMassCurCols(False, False)", "0.5"},
      {4, "CheckMaxEqualCurCols(False, False)", "False"},
      {4, "CheckMaxEqualCurCols(False, True)", "True"},
      {7, "CheckMaxEqualCurCols(False, True)", "False"},
      {7, "GetEqualMassCurCols(False, True)", "0.25"},
      {0, "CheckEqualCurCols(True, False)", "False"},
      {0, "CheckMaxEqualCurCols(True, False)", "True"},
      {1, "CurColVal", "5"},
      {1, "CurColName", "X"},
      {0, "CurColIsNull", "True"},
      {1, "CurColIsNull", "False"},
      {8, "CurColIsEmpty", "True"},
      {0, "CurColIsEmpty", "False"},
      {1, "CurColValPrior", "4"},
      {1, "CurColValNext", "6"},
      {2, "CurColNum(0)", "3"},
      {6, "CurColNum(1)", "4"},
      {6, "CurColNum(2)", "0"},
      {6, "CurColNum(5)", "<Empty>"},
      {-1, "CurRowCount", "4"},
      {-1, "CurRowExistCount", "3"},
      {-1, "CurRowVisibleCount", "2"},
      {-1, "CurLevel", "1"},
      {-1, "PP(1)", "4"},
      {-1, "GP(1)", "2"},
      {-1, "ExistPP(1)", "3"},
      {-1, "ExistGP(1)", "1"},
      {-1, "VisiblePP(1)", "2"},
      {-1, "VisibleGP(1)", "1"},
      {-1, "PP(7)", "0"},
      {-1, "GP(-1)", "0"},
      {-1, "QnRecs('')", "3"},
      {-1, "QnRecs('X')", "0"},
      {-1, "QnRecs('B.X')", "1"},
      {-1, "QnRecs('nothing')", "0"},
      {1, "CurColQnRecs", "1"},
      {1, "CurColExistVals", "2"},
      {1, "CurColNotNullVals", "2"},
      {1, "CurColNotZeroVals", "1"},
      {-1, "ColExistVals('B.X')", "0"},
      {-1, "ColNotZeroVals('nothing')", "0"},
      {-1, "WdTab(3)", "42"},
      {-1, "SheetNum", "1"},
      {-1, "ReportNum", "1"},
      // No column has a cross case yet.
      {1, "BodyColVal('X')", "<Null>"},
      {1, "DisplaceBodyColVal(1, 'X')", "<Null>"},
      {1, "ColValByHeadVal(0, 'a', 'X')", "<Null>"},
      {1, "CurColHeadVal(0)", "<Null>"},
      {1, "BodyColExistVals('X')", "0"},
  };
  for (const Case& c : cases) {
    // The current column is set anew for every case, so a case with -1 never sees the column of
    // the case before it.
    rf.Row.CurCol = c.cur < 0 ? nullptr : &rf.CurPart->Cols.GetItem(c.cur);
    EXPECT_EQ(Calc(QString::fromUtf8(c.formula)), QString::fromUtf8(c.result))
        << c.formula << " at column " << c.cur;
  }
  // While part totals are written the part's counters stand for the group's.
  rf.Row.PartTotals = true;
  EXPECT_EQ(Calc("CurRowCount"), "10");
  // An unsuitable argument raises the conversion error.
  EXPECT_TRUE(Calc("PP('x')").startsWith("<error>"));
}

TEST_F(RunFuncsTest, NoRunAndNoCurrentColumnGiveEmptyAnswers) {
  struct Case {
    const char* formula;
    const char* noRun;     // no run at all
    const char* noColumn;  // a run with an empty part and no current column
  } cases[] = {
      {"Sum('X')", "0", "0"},
      {"NotNullCount('X')", "0", "0"},
      {"EmptyCount('X')", "0", "0"},
      {"CheckEqualCols('X', True, True)", "True", "True"},
      {"CheckEqualCurCols(False, False)", "False", "False"},
      {"GetEqualMassCurCols(False, False)", "0", "0"},
      {"CheckMaxEqualCurCols(False, False)", "False", "False"},
      {"FieldVal('A.X')", "<Empty>", "<Empty>"},
      {"ColVal('X')", "<Null>", "<Null>"},
      {"CurColVal", "<Null>", "<Null>"},
      {"ColString('X', -1)", "", ""},
      {"CurColString(0)", "", ""},
      {"CurRowCount", "0", "0"},
      {"CurRowVisibleCount", "0", "0"},
      {"CurLevel", "-1", "-1"},
      {"CurColName", "", ""},
      {"CurColIsNull", "False", "False"},
      {"CurColIsEmpty", "False", "False"},
      {"CurColValPrior", "<Null>", "<Null>"},
      {"CurColValNext", "<Null>", "<Null>"},
      {"CurColNum(0)", "0", "0"},
      {"PP(0)", "0", "0"},
      {"GP(0)", "0", "1"},
      {"VisibleGP(0)", "0", "0"},
      {"QnRecs('')", "0", "0"},
      {"CurColQnRecs", "0", "0"},
      {"RecordCount('A')", "-1", "-1"},
      {"TableEOF('A')", "True", "True"},
      {"WdTab(0)", "0", "0"},
      {"SheetNum", "0", "1"},
      {"ReportNum", "0", "1"},
      {"CurColExistVals", "0", "0"},
      {"ColNotNullVals('X')", "0", "0"},
      {"BodyColNotZeroVals('X')", "0", "0"},
      {"VarExist('A')", "False", "False"},
      {"VarVal('A')", "", ""},
      {"ChangedVar", "", ""},
  };
  for (const Case& c : cases) {
    // A null run stands for evaluation outside any run.
    EXPECT_EQ(Calc(QString::fromUtf8(c.formula), nullptr), QString::fromUtf8(c.noRun))
        << c.formula;
    EXPECT_EQ(Calc(QString::fromUtf8(c.formula)), QString::fromUtf8(c.noColumn)) << c.formula;
  }
}

TEST(RunFuncs, EveryNameResolvesToItsReportEntryInTheRegistrationOrder) {
  TRootEnvScope env;
  // A fresh registry, released by Free at the end of the test.
  TRootCls* root = orvcodeh::CreateRegistry();
  // As at start-up: the runtime library first, then the reports.
  orvopf::RegisterRuntimeLibrary();
  orvReps_Run::Initialize();
  const auto funcs = orvReps_Run::FormulaFuncs();
  // Pins the number of report functions and, below, the first two and the last by name, so any
  // addition or reordering shows here.
  ASSERT_EQ(funcs.size(), 76u);
  const char* const firstAndLast[] = {"Sum", "NotNullCount", "FileAccess"};
  EXPECT_STREQ(funcs.front().Name, firstAndLast[0]);
  EXPECT_STREQ(funcs[1].Name, firstAndLast[1]);
  EXPECT_STREQ(funcs.back().Name, firstAndLast[2]);
  for (const orvReps_Run::TFuncRow& f : funcs) {
    const QString name = QString::fromLatin1(f.Name);
    // The lookup gives null when the name is missing or names an item that is not an entry;
    // ASSERT_NE then stops the test on that function.
    auto* entry = dynamic_cast<TEntryItem*>(root->FindOwnItem(name));
    ASSERT_NE(entry, nullptr) << f.Name;
    EXPECT_EQ(entry->Handler, f.Handler) << f.Name << " is taken by another registration";
    const QString help = QString::fromUtf8(f.Help);
    EXPECT_TRUE(help.startsWith("Reps. (") || help.startsWith(S("Reps-источник. ("))) << f.Name;
  }
  // FunctionHelp finds the entry from the lower-case name "sum".
  EXPECT_EQ(orvReps_Run::FunctionHelp("sum"),
            S("Reps. ('<имя поля>'). Сумма всех полей в строке таблицы с именем <имя поля>"));
  root->Free();
}
