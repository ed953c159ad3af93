// Cross-tab keys: what CROSS (and HORIZONTAL) and their sub-keys record.
#include "reports/model/cross_tabs.h"
#include "run_fixture.h"

namespace {

// Fixture whose Check runs one script and hands the finished run's current part to a check, so
// each test can inspect what the keys recorded.
class CrossKeysTest : public RunTest {
 protected:
  // The part's cross-tabs after the script.
  void Check(const QString& script, const std::function<void(TReportPart&)>& check) {
    SCOPED_TRACE(script.toStdString());
    // onFinish receives the run's TRF when the run ends, and the check looks only at rf.CurPart;
    // the lambda holds `check` by reference, so it relies on Run calling it inside this call.
    onFinish = [&](TRF& rf) { check(*rf.CurPart); };
    EXPECT_TRUE(Run(script)) << messages.join('|').toStdString();
  }
};

// Case definition i of the last cross-tab recorded; at() throws when i is past the end, so a
// missing case fails the test instead of reading out of range.
const TSaveDetermineCrossCase& Def(TReportPart& p, int i) {
  return p.Cross.Hors.back()->CaseDefs.at(size_t(i));
}

}  // namespace

TEST_F(CrossKeysTest, CaseConditionsAndHeadings) {
  // ";" splits one CASE into two conditions, each a sign before ":" and its text after; "[):1,5"
  // is an interval whose ends land in Text1 and Text2; the captions "A,B" stay one unsplit string.
  Check(R"(-CROSS A.KIND A.SUM CASE "=:1,2;>:10" "A,B" CASE "[):1,5" C)", [](TReportPart& p) {
    ASSERT_EQ(p.Cross.Hors.size(), 1u);
    const THors& h = *p.Cross.Hors[0];
    // Declared cases switch off AutoCross.
    EXPECT_FALSE(h.AutoCross);
    EXPECT_EQ(h.HeadFieldsText, "A.KIND");
    EXPECT_EQ(h.BodyFieldsText, "A.SUM");
    ASSERT_EQ(h.CaseDefs.size(), 2u);
    ASSERT_EQ(Def(p, 0).Conds.size(), 2u);
    EXPECT_EQ(Def(p, 0).Conds[0].Sign, hsEqual);
    EXPECT_EQ(Def(p, 0).Conds[0].Text1, "1,2");
    EXPECT_EQ(Def(p, 0).Conds[1].Sign, hsMore0);
    EXPECT_EQ(Def(p, 0).Conds[1].Text1, "10");
    EXPECT_EQ(Def(p, 0).Captions, "A,B");
    EXPECT_EQ(Def(p, 1).Conds[0].Sign, hsInt10);
    EXPECT_EQ(Def(p, 1).Conds[0].Text1, "1");
    EXPECT_EQ(Def(p, 1).Conds[0].Text2, "5");
  });
}

TEST_F(CrossKeysTest, ElseKinds) {
  // ELSE AutoCross declares no cases at all: the cross-tab finds them from the data, and the part
  // records that some cross-tab does.
  Check("-CROSS A.KIND A.SUM ELSE AutoCross", [](TReportPart& p) {
    EXPECT_TRUE(p.Cross.Hors[0]->AutoCross);
    EXPECT_TRUE(p.Cross.Hors[0]->CaseDefs.empty());
    EXPECT_TRUE(p.Cross.HasAutoCases);
  });
  // ELSE with a caption, with or without the AllInOne: prefix, adds one more case whose single
  // condition is hsElse, captioned without the prefix.
  for (const char* word : {"AllInOne:Прочее", "Прочее"}) {
    Check(QStringLiteral("-CROSS A.KIND A.SUM CASE =:1 Один ELSE %1").arg(QString::fromUtf8(word)),
          [](TReportPart& p) {
            ASSERT_EQ(p.Cross.Hors[0]->CaseDefs.size(), 2u);
            EXPECT_EQ(Def(p, 1).Conds.at(0).Sign, hsElse);
            EXPECT_EQ(Def(p, 1).Captions, QStringLiteral("Прочее"));
            EXPECT_FALSE(p.Cross.Hors[0]->AutoCross);
          });
  }
}

TEST_F(CrossKeysTest, GridLimitsAndOptions) {
  // FIXCOLSCOUNT 3 sets both MinCols and MaxCols to 3; DownRight makes Direction true, Desc makes
  // Ascending false, and XXYY clears ArrangeXYXY while ArrangeGiven records that an arrangement
  // was given.
  Check(
      "-CROSS A.M A.S FIXCOLSCOUNT 3 FILLEMPTY On DIRECTION DownRight ORDER Desc ARRANGE XXYY "
      "MAINHEADCOUNT 2 ORDERBY A.N",
      [](TReportPart& p) {
        const THors& h = *p.Cross.Hors[0];
        EXPECT_EQ(h.MinCols, 3);
        EXPECT_EQ(h.MaxCols, 3);
        EXPECT_FALSE(h.SingleRow);
        EXPECT_TRUE(h.FillEmpty);
        EXPECT_TRUE(h.Direction);
        EXPECT_FALSE(h.Ascending);
        EXPECT_FALSE(h.ArrangeXYXY);
        EXPECT_TRUE(h.ArrangeGiven);
        EXPECT_EQ(h.MainHeadCount, 2);
        EXPECT_EQ(h.OrderByText, "A.N");
        EXPECT_TRUE(p.Cross.HasRectCross);
        EXPECT_TRUE(p.Cross.HasFillEmptyCross);
      });
  // A MAXCOLSCOUNT that is not a number leaves MaxCols at -1, and without a limit FILLEMPTY On is
  // dropped and the part has no rectangular cross-tab.
  Check("-CROSS A.M A.S FILLEMPTY On MAXCOLSCOUNT x", [](TReportPart& p) {
    EXPECT_EQ(p.Cross.Hors[0]->MaxCols, -1);
    EXPECT_FALSE(p.Cross.Hors[0]->FillEmpty);  // no limit at all
    EXPECT_FALSE(p.Cross.HasRectCross);
  });
}

// The older name records the same cross-tab.
TEST_F(CrossKeysTest, HorizontalIsCross) {
  for (const char* key : {"CROSS", "HORIZONTAL"}) {
    // Two keys in one script give two cross-tabs; CrossIndex counts from 0, so the second has 1.
    Check(QStringLiteral("-%1 A.M A.S FILLEMPTY On -%1 A.K A.T CASE =:1 X").arg(key),
          [](TReportPart& p) {
            ASSERT_EQ(p.Cross.Hors.size(), 2u);
            EXPECT_EQ(p.Cross.Hors[0]->HeadFieldsText, "A.M");
            EXPECT_EQ(p.Cross.Hors[1]->CrossIndex, 1);
            EXPECT_FALSE(p.Cross.Hors[1]->AutoCross);
            EXPECT_TRUE(p.Cross.HasCross);
          });
  }
}

TEST_F(CrossKeysTest, ConditionWithoutSignStopsTheRun) {
  // A CASE condition without a sign and ":" stops the run at once, so the -LET after it never runs
  // and A stays empty.
  EXPECT_FALSE(Run(R"(-CROSS A.KIND A.SUM CASE "1,2" X -LET A 1)"));
  EXPECT_TRUE(Var("A").isEmpty());
  EXPECT_TRUE(messages.join('|').contains(
      QStringLiteral("В -Cross Case неверно задан знак попадания в строке \"1,2\"")))
      << messages.join('|').toStdString();
}

// A field that is no column of the part stops the build before anything is written.
TEST_F(ReportFileTest, CrossFieldsMustBeColumns) {
  // One record with fields K, M, N and S; the cross keys below must name these columns.
  const char* const data = R"(-REPQ "" FIELDS "K, M, N, S i" VALS "a,1,2,3" )";
  const std::pair<const char*, const char*> rows[] = {
      {"-CROSS A.X A.S", "Не найдено поле в ключе -Cross: A.X"},
      {"-HORIZONTAL A.M A.Y", "Не найдено поле в ключе -Cross: A.Y"},
      {R"(-CROSS "" A.S)", "Не найдено ни одно известное поле в ключе -Cross: "},
      {"-CROSS A.M A.S ORDERBY A.Z", "Не найдено поле A.Z в OrderBy в ключе -Cross"},
      {"-CROSS A.M A.S ORDERBY A.K",
       "Поле A.K, заданное в OrderBy в ключе -Cross, не явлется Head-полем"},
  };
  for (const auto& [keys, error] : rows) {
    SCOPED_TRACE(keys);
    const QString file = dir.filePath(QStringLiteral("cross.html"));
    EXPECT_FALSE(Run(QStringLiteral("-REPFORMAT HTML -FILE \"%1\" %2%3 -REPBUILD")
                         .arg(file, QString::fromLatin1(data), QString::fromUtf8(keys))));
    EXPECT_TRUE(messages.join('|').contains(QString::fromUtf8(error)))
        << messages.join('|').toStdString();
    // The file is checked after every failed run: an invalid cross key must stop the build before
    // the output file is created.
    EXPECT_FALSE(QFileInfo::exists(file));
  }
  // Head and ORDERBY fields that are columns build.
  const QByteArray ok = BuildReport(
      QStringLiteral("HTML"), QString::fromLatin1(data) + "-CROSS \"A.M,A.N\" A.S ORDERBY A.N");
  EXPECT_FALSE(ok.isEmpty());
}
