// Page keys and spreadsheet options: what each script records.
#include "run_fixture.h"

#include <array>

namespace {

// Gives the checks a short path to the paper part of the page settings that the keys fill in.
const TPaperListProp& P(TRF& rf) { return rf.Output.PageSettings.Paper; }

using Sides16 = std::array<qint16, 4>;

// Runs report scripts through the fixture and checks what their keys recorded, either through a
// callback that inspects the report state or through the messages of a refused run.
class KeysTest : public RunTest {
 protected:
  // Each case is traced by its script, so a failing expectation inside a check names the script
  // that produced it.
  void RunCases(std::initializer_list<KeyCase> cases) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(c.script);
      // The check is installed before its script runs, so every callback sees only the state of
      // its own run; a failed run also prints the joined messages.
      onFinish = c.check;
      EXPECT_TRUE(Run(QString::fromUtf8(c.script))) << messages.join('|').toStdString();
    }
  }
  // The run stops at the key with the error text; the key after it never runs.
  void ExpectRefused(const char* script, const QString& error) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(Run(QString::fromUtf8(script) + " -LET A 1"));
    EXPECT_TRUE(Var("A").isEmpty());
    // The error only has to appear somewhere in the joined messages, so the expected text may be a
    // fragment of a longer line.
    EXPECT_TRUE(messages.join('|').contains(error)) << messages.join('|').toStdString();
  }
};

}  // namespace

// Page sizes and margins are kept in twips, and the usable width in characters is the paper width
// minus both side margins divided by the character width, with integer division.
TEST_F(KeysTest, PageKeysSetPaperMarginsAndWidths) {
  RunCases({
      // A4 portrait, margins 30, 20, 15, 20 mm; 165 mm between them, in characters here.
      {"-PAGE",
       [](TRF& rf) {
         EXPECT_EQ(P(rf).PaperWidth, 11905);
         EXPECT_EQ(P(rf).PaperHeight, 16837);
         // 30 mm on the left comes out as 1700 twips, 20 mm as 1133 and 15 mm as 850.
         EXPECT_EQ(P(rf).MarginLeft, 1700);
         EXPECT_EQ(P(rf).MarginTop, 1133);
         EXPECT_EQ(P(rf).MarginRight, 850);
         EXPECT_EQ(P(rf).MarginBottom, 1133);
         EXPECT_FALSE(P(rf).Landscape);
         // With the default 120 twips a character this is 9355 / 120, which truncates to 77.
         EXPECT_EQ(rf.Output.PageSettings.UsableWidth, (11905 - 1700 - 850) / 120);
       }},
      {"-CHARWIDTH Normal -PAGE MARG 10mm LEFT",
       [](TRF& rf) {
         // MARG followed by LEFT changes only the left margin, 10 mm as 566 twips, and the other
         // three keep their defaults.
         EXPECT_EQ(P(rf).MarginLeft, 566);
         EXPECT_EQ(P(rf).MarginTop, 1133);
         EXPECT_EQ(P(rf).MarginRight, 850);
         // The Normal character width of 148 twips gives 10489 / 148, truncated to 70.
         EXPECT_EQ(rf.Output.PageSettings.UsableWidth, (11905 - 566 - 850) / 148);
       }},
      {"-PAGE MARG 1in WIDTH 100",
       [](TRF& rf) {
         // MARG without a side sets all four margins; one inch is 1440 twips.
         EXPECT_EQ(P(rf).MarginLeft, 1440);
         EXPECT_EQ(P(rf).MarginBottom, 1440);
         // An explicit WIDTH replaces the usable width computed from paper and margins.
         EXPECT_EQ(rf.Output.PageSettings.UsableWidth, 100);
       }},
      {"-PAGE PAPER A3 LANDSCAPE On",
       [](TRF& rf) {
         // The expected sizes are exact: A3's 297 mm side is 16838, one twip more than A4's 16837
         // for the same length.
         EXPECT_EQ(P(rf).PaperWidth, 23811);  // 420 mm
         EXPECT_EQ(P(rf).PaperHeight, 16838);
         EXPECT_EQ(P(rf).PaperSizeIndex, 8);
         EXPECT_TRUE(P(rf).Landscape);
       }},
      // Without a paper the default A4 lies on its side, and the usable width follows it.
      {"-PAGE LANDSCAPE On",
       [](TRF& rf) {
         // LANDSCAPE swaps width and height, and the 77-character width above becomes (16837 -
         // 1700 - 850) / 120, which is 119.
         EXPECT_EQ(P(rf).PaperWidth, 16837);
         EXPECT_EQ(P(rf).PaperHeight, 11905);
         EXPECT_TRUE(P(rf).Landscape);
         EXPECT_EQ(rf.Output.PageSettings.UsableWidth, (16837 - 1700 - 850) / 120);
       }},
      {"-PAGE LANDSCAPE On PAPER a3",
       [](TRF& rf) {
         // The order of LANDSCAPE and PAPER does not matter: a paper named after LANDSCAPE still
         // lies on its side.
         EXPECT_EQ(P(rf).PaperWidth, 16838);
         EXPECT_EQ(P(rf).PaperHeight, 23811);
         EXPECT_TRUE(P(rf).Landscape);
       }},
      {"-PAGE PAPER Folio",
       [](TRF& rf) {
         // A paper name that gets no size code keeps the A4 width and records -1 as its code.
         EXPECT_EQ(P(rf).PaperWidth, 11905);
         EXPECT_EQ(P(rf).PaperSizeIndex, -1);
       }},
      {"-PAGE PAPER A5 PAPERWIDTH 210 PAPERHEIGHT 297",
       [](TRF& rf) {
         // Explicit sizes replace those of the named paper, and the code follows them to the value
         // of the paper they describe.
         EXPECT_EQ(P(rf).PaperWidth, 11905);
         EXPECT_EQ(P(rf).PaperHeight, 16837);
         EXPECT_EQ(P(rf).PaperSizeIndex, 9);
         EXPECT_FALSE(P(rf).Landscape);
       }},
      // Swapped sizes name no paper: code and orientation stay.
      {"-PAGE PAPER A5 LANDSCAPE Yes PAPERWIDTH 297 PAPERHEIGHT 21cm",
       [](TRF& rf) {
         EXPECT_EQ(P(rf).PaperWidth, 16837);
         EXPECT_EQ(P(rf).PaperHeight, 11905);
         EXPECT_EQ(P(rf).PaperSizeIndex, 11);
         EXPECT_TRUE(P(rf).Landscape);
       }},
      {"-CONSTRAINT MAXWIDTH 180mm Wrap MAXCOLS 5 wrap MAXMASKCOLS 12 WRAP",
       [](TRF& rf) {
         // 180 mm is 10204 twips, which gives 85 characters after integer division by 120.
         EXPECT_EQ(rf.Output.PageSettings.MaxWidth, 85);  // 10204 twips at 120 a character
         EXPECT_EQ(rf.Output.PageSettings.MaxCols, 5);
         EXPECT_EQ(rf.Output.PageSettings.MaxMaskCols, 12);
       }},
      {"-CONSTRAINT MAXWIDTH 180mm Cut MAXCOLS 5 No MAXMASKCOLS 12 \"\"",
       [](TRF& rf) {
         // Only Wrap stores a limit; Cut, No and an empty word leave each limit at -1.
         EXPECT_EQ(rf.Output.PageSettings.MaxWidth, -1);
         EXPECT_EQ(rf.Output.PageSettings.MaxCols, -1);
         EXPECT_EQ(rf.Output.PageSettings.MaxMaskCols, -1);
       }},
      {"-CONSTRAINT MAXWIDTH 40 Wrap -PAGE CONSTRAINT Off",
       [](TRF& rf) { EXPECT_EQ(rf.Output.PageSettings.MaxWidth, 40); }},
      {"-PAGE CONSTRAINT True", [](TRF& rf) { EXPECT_EQ(rf.Output.PageSettings.MaxWidth, -2); }},
      {"-CHARWIDTH Condensed", [](TRF& rf) { EXPECT_EQ(rf.CurPart->CharWidth, 89); }},
      {"-CHARWIDTH 2.5",
       [](TRF& rf) {
         // A number is a width in millimetres: 2.5 mm is 141 twips with the fraction dropped, and
         // the current part and the output get the same value.
         EXPECT_EQ(rf.CurPart->CharWidth, 141);
         EXPECT_EQ(rf.Out().CharWidth, 141);
       }},
  });
}

// Checks the column lists of the page key and the page header and footer, together with the output
// type each of them is meant for.
TEST_F(KeysTest, PageColumnListsAndHeaders) {
  RunCases({
      {R"(-PAGE THROUGH "A.ID,A.NAME\,X" THROUGH "A.K,B.L" TOGETHER "A.F1, A.F3" TOGETHER A.F5 )"
       R"(EMPTY "A.S,A.T" "0,0" EMPTY A.U "" MIRROR)",
       [](TRF& rf) {
         const TRepsPageSettings& s = rf.Output.PageSettings;
         // A repeated THROUGH replaces the earlier list, and a backslash before a comma keeps it
         // from splitting, so the first list held two masks.
         EXPECT_EQ(s.ThroughMasks, QStringList({"A.K", "B.L"}));
         ASSERT_EQ(s.TogetherCols.size(), 2u);
         // A TOGETHER pair gives a first and a last column; a single column is both at once.
         EXPECT_EQ(s.TogetherCols[0].First, "A.F1");
         EXPECT_EQ(s.TogetherCols[0].Last, "A.F3");
         EXPECT_EQ(s.TogetherCols[1].First, "A.F5");
         EXPECT_EQ(s.TogetherCols[1].Last, "A.F5");
         // EMPTY takes field lists and their values in pairs, each list stored whole as one entry.
         EXPECT_EQ(s.EmptyFields, QStringList({"A.S,A.T", "A.U"}));
         EXPECT_EQ(s.EmptyValues, QStringList({"0,0", ""}));
         // The current part is marked as having empty-row rules only when EMPTY is given, as the
         // next case shows.
         EXPECT_TRUE(rf.CurPart->HasEmptyRowRules);
         EXPECT_TRUE(s.MirrorMargins);
       }},
      {R"(-PAGE THROUGH "A.ID,A.NAME\,X")",
       [](TRF& rf) {
         EXPECT_EQ(rf.Output.PageSettings.ThroughMasks.size(), 2);
         EXPECT_FALSE(rf.CurPart->HasEmptyRowRules);
       }},
      {"-PAGE HEADER Шапка SPACE 10 FOOTER Подвал",
       [](TRF& rf) {
         EXPECT_EQ(P(rf).Header, "Шапка");
         // SPACE belongs to the header before it: 10 mm becomes 566 twips, and the footer, which
         // has no SPACE, keeps -1.
         EXPECT_EQ(P(rf).HeaderSpace, 566);
         EXPECT_EQ(P(rf).Footer, "Подвал");
         EXPECT_EQ(P(rf).FooterSpace, -1);
       }},
      // For another output type nothing is stored; a word that names none means every type.
      {"-REPFORMAT HTML -PAGE HEADER a FOR RTF SPACE 5 FOOTER b FOR Nothing",
       [](TRF& rf) {
         // The header is meant for RTF while the format is HTML, so neither it nor the SPACE that
         // follows it is stored.
         EXPECT_TRUE(P(rf).Header.isEmpty());
         EXPECT_EQ(P(rf).HeaderSpace, -1);
         EXPECT_EQ(P(rf).Footer, "b");
       }},
      {"-REPFORMAT HEXCEL -PAGE HEADER a FOR Excel FOOTER b FOR HTML",
       [](TRF& rf) {
         // For HEXCEL a header marked for Excel is kept, and a footer marked for HTML is dropped.
         EXPECT_EQ(P(rf).Header, "a");
         EXPECT_TRUE(P(rf).Footer.isEmpty());
       }},
  });
}

// Checks how each sheet option word is recorded; LEVELS given several times adds its settings
// together instead of keeping only the last.
TEST_F(KeysTest, SheetOptions) {
  RunCases({
      {"-OPTIONS GRID Off HEADINGS Hide LEVELS Up TABS Show SCROLL Hor FIT 1 2 PRINTSCALE 80 "
       "ZOOM 120 BLACKANDWHITE Yes PROTECT \"Contents,Bogus,AllowSort\"",
       [](TRF& rf) {
         const TSheetOptions& s = rf.Output.SheetOptions;
         EXPECT_TRUE(s.ShowGrid);
         EXPECT_FALSE(s.ShowHeadings);
         EXPECT_TRUE(s.ShowOutline);
         EXPECT_TRUE(s.SummaryAbove);
         // TabsGiven records that TABS appeared at all, whether it shows or hides the tabs.
         EXPECT_TRUE(s.TabsGiven && s.ShowTabs);
         EXPECT_TRUE(s.ShowHorScroll);
         EXPECT_FALSE(s.ShowVerScroll);
         EXPECT_EQ(s.FitWidth, 1);
         EXPECT_EQ(s.FitHeight, 2);
         EXPECT_EQ(s.PrintScale, 80);
         EXPECT_EQ(s.Zoom, 120);
         EXPECT_TRUE(s.BlackAndWhite);
         // Each known protection word sets one bit, and an unknown word such as Bogus adds none.
         EXPECT_EQ(s.Protect, (1u << 0) | (1u << 16));
       }},
      {"-OPTIONS GRID hide LEVELS Hide LEVELS Down LEVELS Right LEVELS Sideways TABS Hide "
       "SCROLL HorVer BLACKANDWHITE True",
       [](TRF& rf) {
         const TSheetOptions& s = rf.Output.SheetOptions;
         EXPECT_FALSE(s.ShowGrid);
         EXPECT_FALSE(s.ShowOutline);
         EXPECT_FALSE(s.SummaryAbove);
         EXPECT_TRUE(s.SummaryRight);
         EXPECT_TRUE(s.TabsGiven);
         EXPECT_FALSE(s.ShowTabs);
         EXPECT_TRUE(s.ShowHorScroll && s.ShowVerScroll);
         EXPECT_FALSE(s.BlackAndWhite);
       }},
      {"-OPTIONS SCROLL Hide",
       [](TRF& rf) {
         // SCROLL Hide clears both scroll bars and leaves the tabs untouched, since no TABS was
         // given.
         EXPECT_FALSE(rf.Output.SheetOptions.ShowHorScroll || rf.Output.SheetOptions.ShowVerScroll);
         EXPECT_FALSE(rf.Output.SheetOptions.TabsGiven);
       }},
      {"-OPTIONS SCROLL All",
       [](TRF& rf) {
         EXPECT_TRUE(rf.Output.SheetOptions.ShowHorScroll && rf.Output.SheetOptions.ShowVerScroll);
       }},
  });
}

// A number after FREEZEROWS gives a row count, while a name, with an optional level after a comma,
// gives an area and a level.
TEST_F(KeysTest, FrozenPanesAndPrintTitles) {
  struct Rows {
    const char* arg;
    // The expected row count, area code and level; -1 means no level was given.
    qint32 count, area, level;
  };
  for (const Rows& r : std::initializer_list<Rows>{{"3", 3, 11, -1},
                                                   {"\"\"", 0, 1, -1},
                                                   {"HHead,1", 0, 1, 1},
                                                   {"htext1", 0, 0, -1},
                                                   {"TTotal", 0, 4, -1},
                                                   {"Body,2", 0, 4, 2},
                                                   {"Nowhere", 0, 4, -1}}) {
    SCOPED_TRACE(r.arg);
    // The callback is built anew on every pass, so it compares against the current row of the
    // table.
    onFinish = [&](TRF& rf) {
      EXPECT_EQ(rf.Output.SheetOptions.FreezeRowCount, r.count);
      EXPECT_EQ(rf.Output.SheetOptions.FreezeArea, r.area);
      EXPECT_EQ(rf.Output.SheetOptions.FreezeLevel, r.level);
    };
    EXPECT_TRUE(Run(QStringLiteral("-OPTIONS FREEZEROWS %1").arg(r.arg)));
  }
  RunCases({
      {"-OPTIONS THROUGHROWS $1:$3 FREEZECOLS 2 THROUGHCOLS $A:$D",
       [](TRF& rf) {
         const TSheetOptions& s = rf.Output.SheetOptions;
         // Rows given as $1:$3 keep their text and also their first and last row numbers.
         EXPECT_EQ(s.PrintTitleRowsText, "$1:$3");
         EXPECT_EQ(s.PrintTitleFirstRow, 1);
         EXPECT_EQ(s.PrintTitleLastRow, 3);
         EXPECT_EQ(s.PrintTitleFirstArea, 11);
         const TSheetOptions& p = rf.CurPart->SheetOptions;
         EXPECT_EQ(p.FreezeColsCount, 2);
         EXPECT_TRUE(p.PrintTitleColsGiven);
         EXPECT_EQ(p.PrintTitleColsText, "$A:$D");
         // Columns given as $A:$D are stored only as text, so the column names stay empty.
         EXPECT_TRUE(p.PrintTitleColsFirst.isEmpty());
       }},
      {"-OPTIONS THROUGHROWS HText1:HHead,2 FREEZECOLS A.NAME THROUGHCOLS A.ID:A.NAME",
       [](TRF& rf) {
         const TSheetOptions& s = rf.Output.SheetOptions;
         // A range of area names stores areas and levels instead of text or row numbers, and the
         // area without a level gets -1.
         EXPECT_TRUE(s.PrintTitleRowsText.isEmpty());
         EXPECT_EQ(s.PrintTitleFirstArea, 0);
         EXPECT_EQ(s.PrintTitleFirstLevel, -1);
         EXPECT_EQ(s.PrintTitleLastArea, 1);
         EXPECT_EQ(s.PrintTitleLastLevel, 2);
         EXPECT_EQ(s.PrintTitleFirstRow, 0);
         EXPECT_EQ(s.PrintTitleLastRow, 0);
         const TSheetOptions& p = rf.CurPart->SheetOptions;
         EXPECT_EQ(p.FreezeColsText, "A.NAME");
         // A column name instead of a number leaves the count at -1 and keeps the name.
         EXPECT_EQ(p.FreezeColsCount, -1);
         EXPECT_EQ(p.PrintTitleColsFirst, "A.ID");
         EXPECT_EQ(p.PrintTitleColsLast, "A.NAME");
         EXPECT_TRUE(p.PrintTitleColsText.isEmpty());
       }},
      {"-OPTIONS FREEZECOLS \"\" THROUGHCOLS A.ID THROUGHROWS $x",
       [](TRF& rf) {
         const TSheetOptions& p = rf.CurPart->SheetOptions;
         // An empty FREEZECOLS gives a count of 0, and one column name for THROUGHCOLS is both the
         // first and the last.
         EXPECT_EQ(p.FreezeColsCount, 0);
         EXPECT_EQ(p.PrintTitleColsFirst, "A.ID");
         EXPECT_EQ(p.PrintTitleColsLast, "A.ID");
         EXPECT_EQ(rf.Output.SheetOptions.PrintTitleFirstRow, 0);
         // A row text that is not a row number is still kept, and its row stays 0.
         EXPECT_EQ(rf.Output.SheetOptions.PrintTitleRowsText, "$x");
       }},
      {"-OPTIONS THROUGHCOLS \"\"",
       [](TRF& rf) { EXPECT_FALSE(rf.CurPart->SheetOptions.PrintTitleColsGiven); }},
  });
}

TEST_F(KeysTest, BadNumbersStopTheRun) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"-PAGE MARG 1x", R"(Ошибка: "1x" is an invalid float)"},
      {"-PAGE WIDTH wide", R"(Ошибка: "wide" is an invalid float)"},
      {"-PAGE HEADER a SPACE 1.5",
       R"(Ошибка: Неправильно задан ключ -Page Header Space "1.5": нужно целое число )"
       R"(миллиметров (строка 1))"},
      {"-CONSTRAINT MAXCOLS many Wrap", R"(Ошибка: "many" is an invalid integer)"},
      {"-CONSTRAINT MAXMASKCOLS 2.5 Wrap", R"(Ошибка: "2.5" is an invalid integer)"},
      {"-CHARWIDTH Wide", R"(Ошибка: "Wide" is an invalid float)"},
      {"-CHARWIDTH 0", R"(Ошибка: "0" mm is no character width)"},
      {"-OPTIONS FIT 1 x", R"(Ошибка: "x" is an invalid integer)"},
      {"-OPTIONS PRINTSCALE 80%", R"(Ошибка: "80%" is an invalid integer)"},
      {"-OPTIONS ZOOM big", R"(Ошибка: "big" is an invalid integer)"},
      {"-OPTIONS FREEZEROWS HHead,one", R"(Ошибка: "one" is an invalid integer)"},
      {"-OPTIONS THROUGHROWS HText1:HHead,x", R"(Ошибка: "x" is an invalid integer)"},
  };
  // Each bad value is checked with the trailing marker key, so the run must stop at the bad key
  // itself.
  for (const auto& c : cases) ExpectRefused(c.script, QString::fromUtf8(c.error));
}

// The same settings written as one key with parameters or as keys of their own, in any
// order, record the same values.
TEST_F(KeysTest, EquivalentSpellingsAgree) {
  using Seen = std::tuple<Sides16, bool, qint32, qint32, qint32, bool>;
  // One tuple of recorded values is added for each finished run, in the order of the runs.
  std::vector<Seen> seen;
  onFinish = [&](TRF& rf) {
    // Records the border widths, orientation, left margin, column limit, fit height and grid flag
    // of each run.
    seen.emplace_back(L(rf, 0).NumColsProps.BorderWidths, P(rf).Landscape, P(rf).MarginLeft,
                      rf.Output.PageSettings.MaxCols, rf.Output.SheetOptions.FitHeight,
                      rf.Output.SheetOptions.ShowGrid);
  };
  // Border 1 on four named sides, margins in points and a named paper.
  ASSERT_TRUE(
      Run("-HEAD NUMCOLS NCBORDER 1 LEFT TOP RIGHT BOTTOM -PAGE PAPER A4 LANDSCAPE On "
          "MARG 20pt -CONSTRAINT MAXCOLS 4 Wrap -OPTIONS FIT 1 3 GRID Hide"));
  // The same settings as border 20tw, margins in twips, sizes in millimetres, keys in another
  // order and " 4" with a leading space.
  ASSERT_TRUE(
      Run("-OPTIONS GRID hide -OPTIONS FIT 1 3 -CONSTRAINT MAXCOLS \" 4\" wrap "
          "-PAGE LANDSCAPE Yes PAPERWIDTH 297 PAPERHEIGHT 210 MARG 400tw -HEAD "
          "NUMCOLS NCBORDER 20tw"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  // Both runs give 20 twips on every side, landscape, a 400-twip margin, 4 columns, a fit height
  // of 3 and no grid.
  EXPECT_EQ(seen[0], Seen(Sides16{20, 20, 20, 20}, true, 400, 4, 3, false));
}
