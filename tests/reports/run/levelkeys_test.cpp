// Grouping-level, head/tail and output option keys: what each script leaves in the model.
#include "reports/output/format_strings.h"
#include "reports/output/formulas_colours_sheets.h"
#include "run_fixture.h"

namespace {}  // namespace

// Each case pairs a script with a check of the model it builds; the scripts differ only in the
// level keys, so any difference in the checks comes from those keys.
TEST_F(RunTest, LevelKeysSetTheLevels) {
  const KeyCase cases[] = {
      {"-BREAK AfterAll+2 Page",
       [](TRF& rf) {
         // With AfterAll and Page the break kind is 1, and the signed suffix "+2" becomes offset
         // 2.
         EXPECT_EQ(L(rf, 0).BreakKind, 1);
         EXPECT_EQ(L(rf, 0).BreakOffset, 2);
       }},
      {"-BREAK \"AfterAll -1\" Sheet",
       [](TRF& rf) {
         // With the quoted word "AfterAll -1", a signed offset after a blank still counts, giving
         // -1; Sheet gives kind 2 and sets a sheet name.
         EXPECT_EQ(L(rf, 0).BreakKind, 2);
         EXPECT_EQ(L(rf, 0).BreakOffset, -1);
         ASSERT_TRUE(L(rf, 0).SheetName);
       }},
      // A digit without a sign gives no offset; any first word but AfterAll gives no break.
      {"-BREAK AfterAll2 File -LET X 1",
       [](TRF& rf) {
         // File gives kind 3; the trailing -LET checks that the run goes on past the break key.
         EXPECT_EQ(L(rf, 0).BreakKind, 3);
         EXPECT_EQ(L(rf, 0).BreakOffset, 0);
       }},
      {"-BREAK AfterAll Sheet:Итоги -BREAK Before Page",
       [](TRF& rf) {
         // The later -BREAK Before replaces the earlier one: the kind falls to 0 and the sheet
         // name taken from "Sheet:Итоги" is cleared with it.
         EXPECT_EQ(L(rf, 0).BreakKind, 0);
         EXPECT_FALSE(L(rf, 0).SheetName);
       }},
      {"-GROUPBY EachRow -GROUPBY eachrow",
       [](TRF& rf) {
         // Both keys add a level, the lower-case word included, so with level 0 there are three;
         // the forced level is 1, the index of the first of them.
         EXPECT_EQ(rf.CurPart->GroupBys.Count(), 3);
         EXPECT_EQ(rf.CurPart->GroupBys.ForcedLevel, 1);
       }},
      {"-MIN Rows 3 -GROUPBY G MAX SubRows 10 Hide MIN SubRows 2",
       [](TRF& rf) {
         // The standalone -MIN lands on level 0, while MAX and MIN after GROUPBY G land on level
         // 1. SubRows on a level sets CountsSubRows for the part, and LimitLevel is 1 here.
         EXPECT_EQ(L(rf, 0).MinMeasure, rgmRows);
         EXPECT_EQ(L(rf, 0).MinCount, 3);
         EXPECT_EQ(L(rf, 1).MaxMeasure, rgmSubRows);
         EXPECT_EQ(L(rf, 1).MaxCount, 10);
         EXPECT_EQ(L(rf, 1).MaxAction, rgaHide);
         EXPECT_EQ(L(rf, 1).MinMeasure, rgmSubRows);
         EXPECT_EQ(L(rf, 1).MinCount, 2);
         EXPECT_TRUE(rf.CurPart->LevelRows.CountsSubRows);
         EXPECT_EQ(rf.CurPart->LevelRows.LimitLevel, 1);
       }},
      {"-GROUPBY G MAX Pages 4 Sometimes",
       [](TRF& rf) {
         // The unknown measure word Pages leaves the measure unset, and the unknown action
         // Sometimes yields rgaNewGroup; with no SubRows, sub-rows are not counted.
         EXPECT_EQ(L(rf, 1).MaxMeasure, rgmNotSet);
         EXPECT_EQ(L(rf, 1).MaxAction, rgaNewGroup);
         EXPECT_FALSE(rf.CurPart->LevelRows.CountsSubRows);
       }},
      {"-REPFORMAT HTML -LEVEL ROWS DelIfCantHide -GROUPBY G LEVEL HIDE",
       [](TRF& rf) {
         // For HTML, DelIfCantHide on level 0 gives rhtDel and level 0 gets an outline; the HEXCEL
         // case below gives rhtHide for the same key.
         EXPECT_TRUE(L(rf, 0).HasOutline);
         EXPECT_EQ(L(rf, 0).RowsType, rhtDel);
         EXPECT_EQ(L(rf, 1).RowsType, rhtHide);
       }},
      {"-REPFORMAT HEXCEL -LEVEL ROWS DelIfCantHide",
       [](TRF& rf) { EXPECT_EQ(L(rf, 0).RowsType, rhtHide); }},
      {"-GROUPBY G LEVEL FROM HHead+2 TO ttotal",
       [](TRF& rf) {
         // HHead+2 gives area 1 with number 2, and "ttotal" matches regardless of case as area 9;
         // level 0, which the key does not name, shows areas 5 and 10.
         EXPECT_EQ(L(rf, 1).FromArea, 1);
         EXPECT_EQ(L(rf, 1).FromNum, 2);
         EXPECT_EQ(L(rf, 1).ToArea, 9);
         EXPECT_EQ(L(rf, 0).FromArea, 5);
         EXPECT_EQ(L(rf, 0).ToArea, 10);
       }},
      {"-GROUPBY G LEVEL ROWSIF \"1 > 0\" INLEVEL CurLevel Hide INLEVEL x Show INLEVEL Body Del",
       [](TRF& rf) {
         // One rule holds all three INLEVEL targets in order: CurLevel becomes the level's own
         // index 1, the unknown word x becomes -2, and Body becomes -1, each with its action.
         EXPECT_TRUE(rf.CurPart->LevelRows.HasRowsIf);
         ASSERT_EQ(L(rf, 1).RowsIfRules.size(), 1u);
         const auto& r = L(rf, 1).RowsIfRules[0];
         EXPECT_TRUE(r.Condition);
         using P = std::pair<qint32, qint32>;
         EXPECT_EQ(r.Targets, (std::vector<P>{{1, rhtHide}, {-2, rhtShow}, {-1, rhtDel}}));
       }},
      {"-GROUPBY G CONTINUE NextPart -GROUPBY H CONTINUE Later",
       [](TRF& rf) {
         // Only NextPart sets ContinueNextPart, and Later leaves level 2 without it; one hand-over
         // in the part is enough to mark the produced report cyclic.
         EXPECT_TRUE(L(rf, 1).ContinueNextPart);
         EXPECT_FALSE(L(rf, 2).ContinueNextPart);
         EXPECT_TRUE(rf.Produced.CyclicPart);
       }},
      {"-NEWHEADBY grp -BREAKPAGE maybenext",
       [](TRF& rf) {
         // The NEWHEADBY field name is stored upper-cased, and "maybenext" sets
         // BreakPageMayFollow.
         EXPECT_EQ(rf.LevelKeys.NewHeadBy, "GRP");
         EXPECT_TRUE(rf.LevelKeys.BreakPageMayFollow);
       }},
  };
  // onFinish is replaced before each run, so every check sees only the model from its own script;
  // SCOPED_TRACE names that script in any failure.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.script);
    onFinish = c.check;
    EXPECT_TRUE(Run(QString::fromUtf8(c.script))) << messages.join('|').toStdString();
  }
}

TEST_F(RunTest, HeadAndTailKeys) {
  const KeyCase cases[] = {
      // A HEAD of its own acts on level 0; one inside GROUPBY on the new level.
      {"-HEAD -GROUPBY G HEAD SHOWING maybe SEPS a b HIDEGROUP USETOTAL yes",
       [](TRF& rf) {
         // A bare -HEAD still fills level 0's first separator with "--". On level 1, "maybe" after
         // SHOWING counts as on, HIDEGROUP clears ShowGroup and USETOTAL yes sets UseTotal.
         EXPECT_TRUE(L(rf, 0).HeadShowing);
         EXPECT_EQ(L(rf, 0).HeadSeps[0], "--");
         const TGroupBy& g = L(rf, 1);
         EXPECT_TRUE(g.HeadShowing);
         EXPECT_EQ(g.HeadSeps[0], "a");
         EXPECT_EQ(g.HeadSeps[1], "b");
         EXPECT_FALSE(g.ShowGroup);
         EXPECT_TRUE(g.UseTotal);
       }},
      // The third rule on visible rows overwrites the second; FORROWS Exist fills the others.
      {"-HEAD ROWSLESS 3 Del FORPARTS HText1,HHead+1,Nope ROWSLESS 2 Hide ROWSLESS 5 Show "
       "ROWSLESS 7 Del FORROWS Exist",
       [](TRF& rf) {
         const TGroupBy& g = L(rf, 0);
         // FORPARTS builds the area mask: HText1 and HHead+1 give bits 0 and 1, and the unknown
         // Nope adds nothing. The tail's rules remain empty.
         EXPECT_EQ(g.HeadRowsLess[0][0].Action, rhtDel);
         EXPECT_EQ(g.HeadRowsLess[0][0].Threshold, 3);
         EXPECT_EQ(g.HeadRowsLess[0][0].Areas, 0b11);
         EXPECT_EQ(g.HeadRowsLess[0][1].Action, rhtShow);
         EXPECT_EQ(g.HeadRowsLess[0][1].Threshold, 5);
         EXPECT_EQ(g.HeadRowsLess[1][0].Threshold, 7);
         EXPECT_EQ(g.TailRowsLess[0][0].Action, 0);
       }},
      {"-TAIL ROWSLESS 3 Del FORPARTS TText1,TTotal HIDE",
       [](TRF& rf) {
         const TGroupBy& g = L(rf, 0);
         EXPECT_FALSE(g.TailShowing);
         // TText1 sets bit 6 and TTotal bit 9; the trailing HIDE turns the tail off, and the
         // head's rules stay empty.
         EXPECT_EQ(g.TailRowsLess[0][0].Areas, (1 << 6) | (1 << 9));
         EXPECT_EQ(g.HeadRowsLess[0][0].Action, 0);
       }},
      {"-HEAD SHOWINGTOTAL maybe -GROUPBY G HEAD SHOWTOTAL NUMCOLS NCSEPS x y",
       [](TRF& rf) {
         // SHOWINGTOTAL maybe leaves level 0 without a head total, while SHOWTOTAL turns level 1's
         // on and brings a legend with the default text.
         EXPECT_FALSE(L(rf, 0).HeadShowTotal);
         EXPECT_TRUE(L(rf, 1).HeadShowTotal);
         EXPECT_TRUE(L(rf, 1).Legend);
         EXPECT_EQ(L(rf, 1).LegendText, "Итого:");
         EXPECT_TRUE(L(rf, 1).NumCols);
         EXPECT_EQ(L(rf, 1).NumColsSeps[1], "y");
       }},
      {"-TAIL -GROUPBY G TAIL SHOWINGHEAD maybe LEGEND Sum FROM 2 TO 3 SEPS = ==",
       [](TRF& rf) {
         // A bare -TAIL gives level 0 a legend with the default text. On level 1, SHOWINGHEAD
         // maybe turns TailShowHead off, and FROM, TO and SEPS set the legend span and the tail
         // separators.
         EXPECT_TRUE(L(rf, 0).Legend);
         EXPECT_EQ(L(rf, 0).LegendText, "Итого:");
         const TGroupBy& g = L(rf, 1);
         EXPECT_TRUE(g.TailShowing);
         EXPECT_FALSE(g.TailShowHead);
         EXPECT_EQ(g.LegendText, "Sum");
         EXPECT_EQ(g.LegendFrom, 2);
         EXPECT_EQ(g.LegendTo, 3);
         EXPECT_EQ(g.TailSeps[1], "==");
       }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.script);
    onFinish = c.check;
    EXPECT_TRUE(Run(QString::fromUtf8(c.script))) << messages.join('|').toStdString();
  }
}

TEST_F(RunTest, PartAndRunOptionKeys) {
  const KeyCase cases[] = {
      {"-NOCOL -UNDERLINE 5 = -SEPSTR \" | \" -STICK tail -APPEND",
       [](TRF& rf) {
         // STICK tail sets StickTail and also clears LineBreaks; -APPEND and -SEPSTR go to the
         // run's output settings rather than the part.
         const TReportPart& p = *rf.CurPart;
         EXPECT_FALSE(p.Layout.ColumnsFormatting);
         EXPECT_EQ(p.Layout.UnderlineEvery, 5);
         EXPECT_EQ(p.Layout.UnderlineMask, "=");
         EXPECT_EQ(rf.Output.SepStr, " | ");
         EXPECT_FALSE(p.LineBreaks);
         EXPECT_TRUE(p.StickTail);
         EXPECT_TRUE(rf.Output.AppendMode);
       }},
      {"-UNDERLINE x - -STICK ALL",
       [](TRF& rf) {
         // A count that is no number, "x", leaves UnderlineEvery at 0 without stopping the run;
         // STICK ALL clears both line breaks and stick-tail.
         EXPECT_EQ(rf.CurPart->Layout.UnderlineEvery, 0);
         EXPECT_FALSE(rf.CurPart->LineBreaks);
         EXPECT_FALSE(rf.CurPart->StickTail);
       }},
      // Any other word brings the line breaks back and leaves stick-tail as it was.
      {"-STICK TAIL -STICK Lines",
       [](TRF& rf) {
         EXPECT_TRUE(rf.CurPart->LineBreaks);
         EXPECT_TRUE(rf.CurPart->StickTail);
       }},
      {"-DEFFONT Arial -DEFSIZE 10.5 -DEFSTYLE BU",
       [](TRF& rf) {
         // The size is kept in half points, so 10.5 becomes 21; style letters B and U combine to 1
         // | 8. The next two cases expect halves to round to even: 20.5 to 20 and 21.5 to 22.
         EXPECT_EQ(rf.Out().DefFontName, "Arial");
         EXPECT_EQ(rf.Out().DefFontSize, 21);
         EXPECT_EQ(rf.Out().DefFontStyle, 1 | 8);
       }},
      {"-DEFSIZE 10.25", [](TRF& rf) { EXPECT_EQ(rf.Out().DefFontSize, 20); }},
      {"-DEFSIZE 10.75", [](TRF& rf) { EXPECT_EQ(rf.Out().DefFontSize, 22); }},
      {"-OPTIONS VIEW Print -OPTIONS VIEW Outline",
       [](TRF& rf) { EXPECT_EQ(rf.Output.ViewMode, 1); }},
      {"-OPTIONS VIEW web", [](TRF& rf) { EXPECT_EQ(rf.Output.ViewMode, 5); }},
      {"-COPY 1 DOWN 3 TEXTFIRST \"[?SheetNum]\" TEXTLAST end",
       [](TRF& rf) {
         const TReportPart& p = *rf.CurPart;
         // DOWN 3 sets the count and 1 sets the level; TEXTFIRST and TEXTLAST fill slots 0 and 2,
         // leaving slot 1 empty.
         EXPECT_TRUE(p.Layout.CopyOn);
         EXPECT_EQ(p.Layout.CopyLevel, 1);
         EXPECT_EQ(p.Layout.CopyCount, 3);
         EXPECT_TRUE(p.Layout.CopyTexts[0]);
         EXPECT_FALSE(p.Layout.CopyTexts[1]);
         EXPECT_TRUE(p.Layout.CopyTexts[2]);
       }},
      {"-COPY 1 TEXTFIRST a -COPY 2",
       [](TRF& rf) {
         // A second -COPY 2 sets both level and count to 2 and drops the TEXTFIRST given before
         // it.
         EXPECT_EQ(rf.CurPart->Layout.CopyCount, 2);
         EXPECT_EQ(rf.CurPart->Layout.CopyLevel, 2);
         EXPECT_FALSE(rf.CurPart->Layout.CopyTexts[0]);
       }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.script);
    onFinish = c.check;
    EXPECT_TRUE(Run(QString::fromUtf8(c.script))) << messages.join('|').toStdString();
  }
}

// A count or size that is no number stops the run with the conversion error.
TEST_F(RunTest, LevelAndOptionKeysRefuseBadNumbers) {
  // Each script ends with -LET A 1, so an empty A proves the run stopped at the bad number; "10,5"
  // with a comma counts as no number.
  for (const char* script :
       {"-MIN Rows x -LET A 1", "-GROUPBY G MAX Rows 1x Hide -LET A 1", "-DEFSIZE 10,5 -LET A 1",
        "-COPY one -LET A 1", "-HEAD ROWSLESS many Del -LET A 1",
        "-TAIL LEGEND s FROM a -LET A 1"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(Run(QString::fromUtf8(script)));
    EXPECT_TRUE(Var("A").isEmpty());
    EXPECT_TRUE(messages.join('|').contains("invalid")) << messages.join('|').toStdString();
  }
}

// A key of its own acts on level 0 wherever it stands; a parameter of GROUPBY on the new
// level, in any order of the parameters.
TEST_F(RunTest, LevelKeysWrittenTwoWaysAgree) {
  // From each run, this records level 0's break kind and minimum count and level 1's offset and
  // minimum count, so the two runs can be compared.
  std::vector<std::tuple<int, int, int, int>> seen;
  onFinish = [&](TRF& rf) {
    seen.emplace_back(L(rf, 0).BreakKind, L(rf, 0).MinCount, L(rf, 1).BreakOffset,
                      L(rf, 1).MinCount);
  };
  ASSERT_TRUE(Run("-BREAK AfterAll Page -MIN Rows 2 -GROUPBY G BREAK AfterAll+1 Page MIN Rows 4"));
  // These are the same keys with GROUPBY first and the level-0 keys after its parameters, in
  // swapped order.
  ASSERT_TRUE(Run("-GROUPBY G MIN Rows 4 BREAK AfterAll+1 Page -BREAK AfterAll Page -MIN Rows 2"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  // Level 0 gets kind 1 and minimum 2, and level 1 gets offset 1 and minimum 4.
  EXPECT_EQ(seen[0], std::make_tuple(1, 2, 1, 4));
}
