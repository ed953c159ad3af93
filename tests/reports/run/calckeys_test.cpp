// Calculated-field and column layout keys: the fields, formulas and layout settings they
// leave in the run, and calculated columns in a written report.
#include "reports/run/report_steps.h"
#include "run_fixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// Each case runs one numbering or calculated-field key alone and checks the single field it leaves
// in rf.Calc. The formulas show how the keys compose: "-GP 1,2,3 LEADZERO 2" pads each of the
// three levels to 2 and joins them with '.', using GP for levels 1 and 2 and PP for the last. "-GP
// 1 LEADZERO \"3,4\"" gives each level its own width.
TEST_F(RunTest, NumberingKeysBuildTheirFormulas) {
  const struct {
    const char* keys;
    const char* name;
    const char* formula;
    TFieldType type;
    // Only the FORALLROW case expects stage 3; every other case expects 1.
    int stage;
  } cases[] = {
      {"-PP 0", "PP0", "ExistPP(0)", ftInteger, 1},
      {"-PP 1 FORROWS All", "PP1", "PP(1)", ftInteger, 1},
      {"-PP 1 LEADZERO 3", "PP1", "LeadZero(3,ExistPP(1))", ftString, 1},
      {"-GP 1", "GP1", "IntToStr(ExistGP(1))+'.'+IntToStr(ExistPP(1))", ftString, 1},
      {"-GP 1,2 FORROWS Visible", "GP12", "IntToStr(VisibleGP(1))+'.'+IntToStr(VisiblePP(2))",
       ftString, 1},
      {"-GP 1,2,3 LEADZERO 2", "GP123",
       "LeadZero(2,ExistGP(1))+'.'+LeadZero(2,ExistGP(2))+'.'+LeadZero(2,ExistPP(3))", ftString, 1},
      {"-GP 1 LEADZERO \"3,4\"", "GP1", "LeadZero(3,ExistGP(1))+'.'+LeadZero(4,ExistPP(1))",
       ftString, 1},
      {"-PP 2 NAME @.N FORMULA \"1+1\" TYPE Float", "N", "1+1", ftFloat, 1},
      {"-CALCFIELD S Integer \"A.Q*2\" FOREACHREC AFTERALL", "S", "A.Q*2", ftInteger, 1},
      {"-CALCFIELD S date x FORALLROW", "S", "x", ftDateTime, 3},
  };
  for (const auto& k : cases) {
    // onFinish is replaced before each Run and captures k by reference, which is valid because it
    // is called inside Run. A failed ASSERT here returns only from the lambda, so the loop still
    // goes on to the next case.
    onFinish = [&](TRF& rf) {
      ASSERT_EQ(rf.Calc.Fields.size(), 1u) << k.keys;
      const auto& f = rf.Calc.Fields[0];
      EXPECT_EQ(f.Name, k.name) << k.keys;
      EXPECT_EQ(f.Formula, k.formula) << k.keys;
      EXPECT_EQ(f.Type, k.type) << k.keys;
      EXPECT_EQ(f.Stage, k.stage) << k.keys;
    };
    EXPECT_TRUE(Run(QString::fromUtf8(k.keys))) << k.keys << messages.join('|').toStdString();
  }
  // A numbering column given a caption and three ALIGN words. NumberingList holds the field as
  // "@.PP1" followed by a comma.
  onFinish = [](TRF& rf) {
    ASSERT_EQ(rf.Calc.NumberingCols.size(), 1u);
    EXPECT_EQ(rf.Calc.NumberingList, "@.PP1,");
    EXPECT_EQ(rf.Calc.NumberingCols[0].Caption, "Номер");
    EXPECT_EQ(rf.Calc.NumberingCols[0].HAlign, 4);
    EXPECT_EQ(rf.Calc.NumberingCols[0].VAlign, 3);
  };
  EXPECT_TRUE(Run("-PP 1 CAP Номер ALIGN Right ALIGN Middle ALIGN Justify"));
  // Cleared so the failing runs below check nothing. An unknown type name (Money) or a non-numeric
  // LEADZERO must make Run return false.
  onFinish = nullptr;
  for (const char* bad : {"-CALCFIELD S Money x", "-PP 1 LEADZERO x"})
    EXPECT_FALSE(Run(QString::fromLatin1(bad))) << bad;
}

TEST_F(RunTest, LayoutKeysRecordWidthsRangesAndRules) {
  onFinish = [](TRF& rf) {
    const TReportPart& p = *rf.CurPart;
    // "20(3)" repeats 20 mm over three columns, the empty item stays -1, then 15 mm follows.
    // Worked: 20 mm * 1440 / 25.4 = 1133.86, kept as 1133; 15 mm gives 850.39, kept as 850.
    const int mm20 = 1133, mm15 = 850;  // twips, truncated
    EXPECT_EQ(p.ColKeys.MaskWidths, (std::vector<qint32>{mm20, mm20, mm20, -1, mm15}));
    ASSERT_TRUE(p.ColKeys.MaskVisible);
    const TValOnDiaps& v = *p.ColKeys.MaskVisible;
    ASSERT_EQ(v.Count(), 3);
    // Each row is From, To, Value. Value 0 comes from an Off key and 1 from an On key.
    const int want[3][3] = {{1, 3, 0}, {4, 5, 1}, {20, 30, 0}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(v.GetItem(i).From, want[i][0]);
      EXPECT_EQ(v.GetItem(i).To, want[i][1]);
      EXPECT_EQ(v.GetItem(i).Value, want[i][2]);
    }
    ASSERT_TRUE(p.ColKeys.MaskLevels);
    // Levels 1-10 at 1 and 6-8 at 2: column 7 lies in the newer range and reads 2, while column 2
    // lies only in the older one and reads 1. The -1 is what ValueAt returns for a column outside
    // every range.
    EXPECT_EQ(p.ColKeys.MaskLevels->ValueAt(7, -1), 2);
    EXPECT_EQ(p.ColKeys.MaskLevels->ValueAt(2, -1), 1);
    EXPECT_TRUE(p.ColKeys.AddWidthUsed);
    EXPECT_TRUE(p.ColKeys.ColsIfUsed);
    EXPECT_TRUE(rf.Prep.KeyFieldsGiven);
    // IFMORELINES records its column list and the line count 3.
    ASSERT_EQ(p.IfMoreLines.Count(), 1);
    EXPECT_EQ(p.IfMoreLines.GetItem(0).Cols, "NAME");
    EXPECT_EQ(p.IfMoreLines.GetItem(0).Count, 3);
  };
  EXPECT_TRUE(
      Run("-REPFORMAT HTML -MASKWIDTHES \"20(3),,15\" -MASKCOLS 1-10 Off -MASKCOLS 20-30 Off "
          "-MASKCOLS \"4-5,x\" On -MASKLEVELS 1-10 1 -MASKLEVELS 6-8 2 "
          "-ADDWIDTH * 1 -COLSIF * AllNull Hide -KEYFIELDS A "
          "-IFMORELINES NAME HORSEP 3 \"[\" \"]\""))
      << messages.join('|').toStdString();
  // A single range split by a newer one inside it.
  onFinish = [](TRF& rf) {
    // "4-5 On" inside "1-10 Off" leaves three ranges. The third is the remainder 6-10, still Off.
    const TValOnDiaps& v = *rf.CurPart->ColKeys.MaskVisible;
    ASSERT_EQ(v.Count(), 3);
    EXPECT_EQ(v.GetItem(2).From, 6);
    EXPECT_EQ(v.GetItem(2).To, 10);
    EXPECT_EQ(v.GetItem(2).Value, 0);
  };
  EXPECT_TRUE(Run("-MASKCOLS 1-10 Off -MASKCOLS 4-5 On"));
  onFinish = nullptr;
  // A non-numeric level and a non-numeric line count must both end the run with failure.
  for (const char* bad : {"-MASKLEVELS 1 x", "-IFMORELINES A VERSEP many a b"})
    EXPECT_FALSE(Run(QString::fromLatin1(bad))) << bad;
}

TEST_F(RunTest, AutoWidthStateAndCalculatedColumnsReachTheColumns) {
  // Real report steps make the run write calc.htm, which is read back after Run.
  TReportSteps steps;
  orvReps_Run::RunSetup().Steps = &steps;
  QTemporaryDir dir;
  const QString file = dir.filePath("calc.htm");
  onFinish = [](TRF& rf) {
    const TCols& cols = rf.CurPart->Cols;
    const TCol* name = cols.FindColByFieldAlias("A", "NAME");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->AutoWidth);
    EXPECT_TRUE(name->AutoWidthHead);  // toggled off and on again
    EXPECT_FALSE(name->AutoWidthTotal);
    EXPECT_TRUE(name->AutoMaskSpan);
    // K is a const calculated field under alias "@". It has no data column (DataIndex -1) and
    // carries its value 5 in ConstValue.
    const TCol* k = cols.FindColByFieldAlias("@", "K");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->CalcKind, 6);
    EXPECT_EQ(k->ConstValue.ToInt64(), 5);
    EXPECT_EQ(k->DataIndex, -1);
  };
  ASSERT_TRUE(Run(
      QStringLiteral("-REPFORMAT HTML -FILE \"%1\" -REPQ \"\" FIELDS \"NAME, Q i\" "
                     "VALS \"a,2\" VALS \"b,3\" -CALCFIELD D Integer \"Result := ColVal('Q')*10\" "
                     "-CALCFIELD K Integer const:5 "
                     "-AUTOWIDTH NAME 90 EXCLUDE \"Head,Total\" EXCLUDE Head "
                     "STYLE ChangeMaskSpan -REPBUILD")
          .arg(file)))
      << messages.join('|').toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray html = f.readAll();
  // D is ColVal('Q')*10, so the rows with Q 2 and 3 must show 20 and 30 as cell text.
  EXPECT_TRUE(html.contains(">20<")) << html.toStdString();
  EXPECT_TRUE(html.contains(">30<"));
  EXPECT_TRUE(html.contains(">5\r\n")) << html.toStdString();  // the last cell of its row
}

// Every kind of row numbering counts the rows of each group from 1 when every row exists and
// shows: a numbering of all rows once gave the first row of a group the last number of the
// group before it (0 for the very first).
TEST_F(ReportFileTest, NumberingsCountEachGroupFromOne) {
  // Two groups: a with 2 rows and b with 3 rows.
  const QString data = QStringLiteral(
      "-REPQ \"\" FIELDS \"GRP, NAME\" VALS \"a,x\" VALS \"a,y\" VALS \"b,z\" VALS \"b,w\" "
      "VALS \"b,v\" -GROUPBY GRP ");
  for (const char* kind : {"", "FORROWS All", "FORROWS Exist", "FORROWS Visible"}) {
    const QByteArray text =
        BuildReport(QStringLiteral("TEXT"), data + QStringLiteral("-PP 1 ") + kind);
    // Takes the first word of each non-empty text line as a number. Each group must restart at 1,
    // giving 1,2 then 1,2,3.
    QList<int> numbers;
    for (const QByteArray& line : text.split('\n'))
      if (!line.trimmed().isEmpty()) numbers << line.trimmed().split(' ').first().toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2, 1, 2, 3})) << kind << "\n" << text.toStdString();
  }
}

// A group numbering joins the group's number and the row's number within it.
TEST_F(ReportFileTest, GroupNumberingsJoinGroupAndRowNumbers) {
  const QByteArray text = BuildReport(
      QStringLiteral("TEXT"),
      QStringLiteral("-REPQ \"\" FIELDS \"GRP, NAME\" VALS \"a,x\" VALS \"a,y\" VALS \"b,z\" "
                     "VALS \"b,w\" -GROUPBY GRP -GP 1 -COLORDER \"@.GP1,NAME\""));
  // The numbering column is put first by COLORDER, so the first word of each line is "group.row".
  QStringList numbers;
  for (const QByteArray& line : text.split('\n'))
    if (!line.trimmed().isEmpty())
      numbers << QString::fromLatin1(line.trimmed().split(' ').first());
  EXPECT_EQ(numbers, (QStringList{"1.1", "1.2", "2.1", "2.2"})) << text.toStdString();
}

// MASKCOLS and MASKLEVELS reach the sheet's columns: hidden ones and outline levels. A later
// MASKCOLS inside an earlier range splits it: column 3 stays hidden.
TEST_F(ReportFileTest, MaskColumnsAreHiddenAndOutlinedInTheSheet) {
  // "1-3 Off" then "2 On" leaves columns 1 and 3 hidden. MASKLEVELS outlines column 3 at level 1.
  const QString keys = QStringLiteral(
      "-REPQ \"\" FIELDS \"A, B, C\" VALS \"1,2,3\" -MASKCOLS 1-3 Off -MASKCOLS 2 On "
      "-MASKLEVELS 3 1");
  const QByteArray xls = BuildWellFormed(QStringLiteral("HEXCEL"), keys);
  QList<QByteArray> cols;
  // Collects each "<col" element of the sheet up to its closing '>'.
  for (qsizetype at = xls.indexOf("<col"); at >= 0; at = xls.indexOf("<col", at + 1))
    cols << xls.mid(at, xls.indexOf('>', at) - at + 1);
  ASSERT_EQ(cols.size(), 3) << xls.toStdString();
  EXPECT_TRUE(cols[0].contains("display:none;")) << cols[0].toStdString();
  EXPECT_FALSE(cols[1].contains("display:none;")) << cols[1].toStdString();
  EXPECT_FALSE(cols[1].contains("outline")) << cols[1].toStdString();
  EXPECT_TRUE(cols[2].contains("display:none;mso-outline-level:1;")) << cols[2].toStdString();

  const QByteArray fods = BuildReport(QStringLiteral("FLATODS"), keys);
  // Splits the flat ODS text at '<' and notes, for each table-column element, whether it is
  // collapsed.
  QList<bool> collapsed;
  for (const QByteArray& e : fods.split('<'))
    if (e.startsWith("table:table-column ")) collapsed << e.contains("collapse");
  EXPECT_EQ(collapsed, (QList<bool>{true, false, true})) << fods.toStdString();
  // The outlined column opens a column group.
  EXPECT_TRUE(fods.contains("<table:table-column-group><table:table-column "
                            "table:visibility=\"collapse\" table:style-name=\"rco2\"/>"))
      << fods.toStdString();
}
