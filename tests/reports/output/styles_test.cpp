// Cell properties, style lists, font metrics and text widths.
#include "output_fixture.h"

#include "platform/rtl/exceptions.h"
#include "reports/output/cell_writers.h"

namespace {

using namespace orvReps_Styles;
using namespace orvReps_CellWriters;

// A complete record, as preparation leaves one.
TCellProp Complete() {
  // Every field a merge can take from the base is given, so each test can tell which values came
  // from the base and which from the override.
  TCellProp p;
  p.Color = p.BgColor = clNoColor;
  p.FontName = QStringLiteral("Arial");
  p.FontSize = 20;
  p.FontStyleSet = true;
  p.BorderWidths = {0, 0, 0, 0};
  // Four distinct margins make each rotation's shuffle readable: with 90 the test expects {40, 10,
  // 20, 30}, with -90 {20, 30, 40, 10}.
  p.Margins = {10, 20, 30, 40};
  p.HAlign = 2;
  p.VAlign = 4;
  p.Rotation = 0;
  p.SplitMode = 1;
  p.SplitLimit = 100;
  p.Wrap = 2;
  return p;
}

// Tests on this fixture use its `out` and set `out.RepType` before any call whose result depends
// on the output type.
class StylesTest : public OutputTest {};

TEST_F(StylesTest, AutomaticStylesAreNamedByTheListCountInHex) {
  TRepStyles list;
  // Three named styles take indexes 0 to 2, so the first record FindCellStyle cannot find is added
  // at index 3 and named "r3".
  for (int i = 0; i < 3; ++i) list.AddStyle(QStringLiteral("n%1").arg(i), QString(), false);
  TCellProp p;
  EXPECT_EQ(list.FindCellStyle(p).Name, QStringLiteral("r3"));
  // Eleven more fill indexes 4 to 14, so the next new record lands at index 15, hex F, and the one
  // after at 16, hex 10.
  for (int i = 4; i < 15; ++i) list.AddStyle(QStringLiteral("n%1").arg(i), QString(), false);
  p.FontSize = 1;
  EXPECT_EQ(list.FindCellStyle(p).Name, QStringLiteral("rF")) << "the sixteenth style";
  p.FontSize = 2;
  EXPECT_EQ(list.FindCellStyle(p).Name, QStringLiteral("r10"));
  p.FontSize = 1;
  EXPECT_EQ(list.FindCellStyle(p).Name, QStringLiteral("rF")) << "equal records, one style";
  // Cells that differ only in formula share a style.
  p.Formula = QStringLiteral("=A1");
  EXPECT_EQ(list.FindCellStyle(p).Name, QStringLiteral("rF"));
  // IndexOfName matches case-sensitively: "RF" is not found and gives -1.
  EXPECT_EQ(list.IndexOfName(QStringLiteral("rF")), 15);
  EXPECT_EQ(list.IndexOfName(QStringLiteral("RF")), -1);
  // A file break keeps only the frame styles; the lookup forgets the rest.
  list.AddFrameStyle(QStringLiteral("f0"), QStringLiteral("x"), true);
  // After KeepFrameStyles only "f0" is left (Count 1), so p is no longer found and is added again
  // at index 1 as "r1".
  list.KeepFrameStyles();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.FindCellStyle(p).Name, QStringLiteral("r1"));
}

// With both FontStyleSet flags false, differing FontStyle values still compare equal. Once both
// are true the bits count.
TEST_F(StylesTest, SameCellPropComparesStyleBitsOnlyWhenGiven) {
  TCellProp a, b;
  a.FontStyle = 1;
  EXPECT_TRUE(SameCellProp(a, b));
  a.FontStyleSet = b.FontStyleSet = true;
  EXPECT_FALSE(SameCellProp(a, b));
  b.FontStyle = 1;
  EXPECT_TRUE(SameCellProp(a, b));
  // Font names compare case-sensitively: "arial" and "Arial" differ.
  b.FontName = QStringLiteral("arial");
  a.FontName = QStringLiteral("Arial");
  EXPECT_FALSE(SameCellProp(a, b));
  // Texts of their own (not shared), equal or differing anywhere.
  const struct {
    const char* x;
    const char* y;
    bool same;
  } names[] = {{"Times New Roman", "Times New Roman", true},
               {"Times New Roman", "Times New Romam", false},
               {"Times New Roman", "Times Mew Roman", false},
               {"Arial", "Arial", true},
               {"Arial", "Arian", false},
               {"0.00", "0.0", false},
               {"", "", true}};
  for (const auto& n : names) {
    a.FontName = QString::fromLatin1(n.x);
    b.FontName = QString::fromLatin1(n.y);
    a.NumFormat = b.NumFormat = QString();
    EXPECT_EQ(SameCellProp(a, b), n.same) << n.x << " / " << n.y;
    a.FontName = b.FontName;
    a.NumFormat = QString::fromLatin1(n.x);
    b.NumFormat = QString::fromLatin1(n.y);
    EXPECT_EQ(SameCellProp(a, b), n.same) << n.x << " / " << n.y;
  }
}

TEST_F(StylesTest, FindNameByTextIgnoresStyleNames) {
  TRepStyles list;
  list.AddStyle(QStringLiteral("N1"),
                QStringLiteral("<number:number-style style:name=\"N1\"><x/></number:number-style>"),
                false);
  // The stored text and the query differ only in the style:name attribute, written in another case
  // and with another value, so the stored style "N1" is returned.
  EXPECT_EQ(list.FindNameByText(QStringLiteral(
                "<number:number-style STYLE:NAME=\"N7\"><x/></number:number-style>")),
            QStringLiteral("N1"));
  // No stored text matches, so the result is an empty QString.
  EXPECT_EQ(list.FindNameByText(QStringLiteral("<y/>")), QString());
  QString t = QStringLiteral("<a style:name=\"x\" b=\"1\" style:apply-style-name=\"y");
  // Both style:name and style:apply-style-name are cut out. The blanks around them stay, and the
  // unclosed last value is cut to the end of the text.
  StripStyleNameAttrs(t);
  EXPECT_EQ(t, QStringLiteral("<a  b=\"1\" "));
}

// An override field left at its default, such as FontSize 0 or FontStyle without FontStyleSet,
// takes the base's value. Margins and border styles are merged element by element: only Margins[1]
// = 5 and BorderStyles[2] = 8 come from over.
TEST_F(StylesTest, MergeLaysGivenFieldsOverTheBase) {
  out.RepType = rtHTML;
  const TCellProp base = Complete();
  TCellProp over;
  over.FontSize = 0;
  over.FontStyle = 1;  // not given: no bold
  over.Color = 0xFF;
  over.Margins[1] = 5;
  over.BorderStyles[2] = 8;
  over.HAlign = 3;
  over.SplitLimit = 7;
  TCellProp r;
  // Formula is not one of the merged fields, so r's own value survives the merge.
  r.Formula = QStringLiteral("kept");
  MergeCellProp(out, out.Canvas.get(), r, base, over);
  EXPECT_EQ(r.FontSize, 20);
  EXPECT_EQ(r.FontStyle, 0);
  EXPECT_EQ(r.Color, 0xFF);
  EXPECT_EQ(r.BgColor, clNoColor);
  EXPECT_EQ(r.Margins, (std::array<qint16, 4>{10, 5, 30, 40}));
  EXPECT_EQ(r.BorderStyles, (std::array<qint32, 4>{0, 0, 8, 0}));
  EXPECT_EQ(r.HAlign, 3);
  EXPECT_EQ(r.VAlign, 4);
  EXPECT_EQ(r.SplitMode, 1);
  EXPECT_EQ(r.SplitLimit, 7);
  EXPECT_EQ(r.Formula, QStringLiteral("kept"));
  // The merge also attaches the measured text-size entry for the merged font, here Arial at 20.
  ASSERT_NE(r.TextSize, nullptr);
  EXPECT_EQ(r.TextSize->Font.Name, QStringLiteral("Arial"));
  EXPECT_EQ(r.TextSize->Font.Size, 20);
}

// In RTF the override's margins and alignments are turned by the base's rotation. With the base at
// 90, over's Margins[0] = 5 lands at index 1 and over's HAlign 4 becomes VAlign 4.
TEST_F(StylesTest, RtfMergeTurnsMarginsAndAlignmentsWithTheRotation) {
  out.RepType = rtRTF;
  TCellProp base = Complete();
  base.Rotation = 90;
  TCellProp over;
  over.Margins[0] = 5;
  over.HAlign = 4;
  TCellProp r;
  r.SplitMode = 9;
  MergeCellProp(out, out.Canvas.get(), r, base, over);
  EXPECT_EQ(r.Rotation, 90);
  EXPECT_EQ(r.Margins, (std::array<qint16, 4>{10, 5, 30, 40}));
  EXPECT_EQ(r.VAlign, 4) << "over's horizontal alignment, turned";
  // The HTML merge above took the base's SplitMode 1. In RTF, r keeps the 9 it held before.
  EXPECT_EQ(r.SplitMode, 9) << "RTF leaves splitting alone";

  // r is reused. Its earlier margins do not show through, because every merged value comes from
  // base or turn.
  base.Rotation = 0;
  TCellProp turn;
  turn.Rotation = 90;
  // With the override turning by 90, base margins {10, 20, 30, 40} move one place up, the last
  // wrapping to the front. Base VAlign 4 becomes HAlign 2, and base HAlign 2 becomes VAlign 2.
  MergeCellProp(out, out.Canvas.get(), r, base, turn);
  EXPECT_EQ(r.Rotation, 90);
  EXPECT_EQ(r.Margins, (std::array<qint16, 4>{40, 10, 20, 30}));
  EXPECT_EQ(r.HAlign, 2) << "the mirror of the base's vertical alignment";
  EXPECT_EQ(r.VAlign, 2) << "the base's horizontal alignment";

  turn.Rotation = -90;
  // At -90 the margins move one place down instead. Base VAlign 4 becomes HAlign 4, and base
  // HAlign 2 becomes VAlign 4.
  MergeCellProp(out, out.Canvas.get(), r, base, turn);
  EXPECT_EQ(r.Margins, (std::array<qint16, 4>{20, 30, 40, 10}));
  EXPECT_EQ(r.HAlign, 4);
  EXPECT_EQ(r.VAlign, 4);
}

TEST_F(StylesTest, RotateCellMarginsTurnsWithTheText) {
  TCellProp p = Complete();
  p.Rotation = -90;
  p.HAlign = 2;
  p.VAlign = 3;
  // p is turned in place. At -90 margins {10, 20, 30, 40} become {20, 30, 40, 10}, HAlign 2 gives
  // VAlign 4, and VAlign 3 gives HAlign 3.
  RotateCellMargins(p);
  EXPECT_EQ(p.VAlign, 4);
  EXPECT_EQ(p.HAlign, 3);
  EXPECT_EQ(p.Margins, (std::array<qint16, 4>{20, 30, 40, 10}));
  p.Rotation = 90;
  p.HAlign = 4;
  p.VAlign = 2;
  // Turning the -90 result by 90 gives back the original margins, so the two rotations undo each
  // other's shuffle.
  RotateCellMargins(p);
  EXPECT_EQ(p.VAlign, 4);
  EXPECT_EQ(p.HAlign, 4);
  EXPECT_EQ(p.Margins, (std::array<qint16, 4>{10, 20, 30, 40}));
}

TEST_F(StylesTest, SettersOfKeys) {
  TCellProp p;
  // The third argument selects sides by bit: 15 sets all four, 2 only index 1, 8 only index 3. A
  // bare "1" becomes 20 and "1.5MM" becomes 85 (1.5 * 1440 / 25.4 ≈ 85.04).
  SetCellBorderWidths(p, QStringLiteral("1"), 15, 120);
  EXPECT_EQ(p.BorderWidths, (std::array<qint16, 4>{20, 20, 20, 20}));
  SetCellBorderWidths(p, QStringLiteral("1.5MM"), 2, 120);
  EXPECT_EQ(p.BorderWidths, (std::array<qint16, 4>{20, 85, 20, 20}));
  SetCellMargins(p, QStringLiteral("100000"), 8, 120);
  // 100000 does not fit a qint16, so it is clamped to 32767.
  EXPECT_EQ(p.Margins[3], 32767) << "clamped, not wrapped to not-given";
  SetCellMargins(p, QStringLiteral("2ch"), 1, 120);
  // "2ch" with a character width of 120 gives 2 * 120 = 240.
  EXPECT_EQ(p.Margins[0], 240);
  // A "ch" unit cannot be converted when the character width is 0, and text with no number cannot
  // be parsed. Both throw EConvertError.
  EXPECT_THROW(SetCellMargins(p, QStringLiteral("2ch"), 1, 0), EConvertError);
  EXPECT_THROW(SetCellMargins(p, QStringLiteral("wide"), 1, 120), EConvertError);
  const struct {
    const char* text;
    int halfPoints;
  } sizes[] = {{"10.5", 21}, {"10.25", 20}, {"10.75", 22}, {"8", 16}};
  for (const auto& s : sizes) {
    SetCellFontSize(p, QLatin1String(s.text));
    EXPECT_EQ(p.FontSize, s.halfPoints) << s.text;
  }
  SetCellColor(out, p, QStringLiteral("red"));
  SetCellBgColor(out, p, QStringLiteral("$FF00"));
  SetCellBorderColors(out, p, QStringLiteral("nocolour"), 4);
  SetCellBorderStyles(p, QStringLiteral("double"), 5);
  EXPECT_EQ(p.Color, 255);
  EXPECT_EQ(p.BgColor, 0xFF00);
  EXPECT_EQ(p.BorderColors[2], clNoColor);
  // Mask 5 sets sides 0 and 2 to the "double" style 8, and mask 4 gives side 2 clNoColor.
  EXPECT_EQ(p.BorderStyles, (std::array<qint32, 4>{8, 0, 8, 0}));
  // B and U are taken as bits 1 and 8, giving 9. The unknown 'x' adds nothing, and FontStyleSet is
  // raised.
  SetFontStyleText(p, QStringLiteral("BxU"));
  EXPECT_TRUE(p.FontStyleSet);
  EXPECT_EQ(p.FontStyle, 9);
}

// Counts the queries for characters outside code page 1251.
class CountingMetrics : public TFixedTextMetrics {
 public:
  using TFixedTextMetrics::TFixedTextMetrics;
  // Counts each width query for U+0142 or U+4E2D before passing the query on, so the test can see
  // whether widths of such characters are cached.
  bool CharWidth(QChar c, int& w) override {
    if (c == QChar(0x142) || c == QChar(0x4E2D)) ++wideQueries;
    return TFixedTextMetrics::CharWidth(c, w);
  }
  int wideQueries = 0;
};

TEST(TextSizes, EntriesAreMeasuredOnceAndNumberedForRtf) {
  CountingMetrics canvas;
  canvas.Font = {QStringLiteral("Canvas"), 9, 2};
  // The canvas font is set to a name of its own, so a later check can see it restored after
  // measuring.
  TTextSizes sizes(&canvas);
  EXPECT_TRUE(sizes.CanMeasure);
  TTextSize& times = sizes.FindOrAdd(&canvas, QStringLiteral("Times"), 20, 0, false, false);
  // Asking again with the same name, size and style returns the same entry, not a new one.
  EXPECT_EQ(&sizes.FindOrAdd(&canvas, QStringLiteral("Times"), 20, 0, false, false), &times);
  EXPECT_EQ(times.CharWidths[int('A')], 120);
  EXPECT_EQ(times.LineHeight, 13);
  EXPECT_EQ(canvas.Font.Name, QStringLiteral("Canvas")) << "the canvas font is restored";
  // A second entry under an existing name is flagged Duplicate and measured at its own size and
  // style.
  TTextSize& bold = sizes.FindOrAdd(&canvas, QStringLiteral("Times"), 24, 1, false, false);
  EXPECT_TRUE(bold.Duplicate);
  EXPECT_EQ(bold.CharWidths[int('A')], (7 + 1) * 20);
  // FindByName adds an entry without measuring it, so its widths stay 0.
  TTextSize& arial = sizes.FindByName(&canvas, QStringLiteral("Arial"));
  EXPECT_FALSE(arial.Duplicate);
  EXPECT_EQ(arial.CharWidths[int('A')], 0);
  // RTF numbers go by name: the bold Times entry shares Times's number 0, Arial gets 1, and an
  // unknown name gives an empty text.
  EXPECT_EQ(sizes.FontNumber(bold), 0);
  EXPECT_EQ(sizes.FontNumber(arial), 1);
  EXPECT_EQ(sizes.FontNumberText(QStringLiteral("Arial")), QStringLiteral("1"));
  EXPECT_EQ(sizes.FontNumberText(QStringLiteral("None")), QString());
  QString table;
  // The table lists each name once, in number order.
  sizes.WriteRtfFontTable(table);
  EXPECT_EQ(table, QStringLiteral("{\\fonttbl\\f0 Times;\\f1 Arial;}"));
  // The run's default font, registered at the front, is font 0.
  sizes.FindOrAdd(&canvas, QStringLiteral("Courier"), 20, 0, false, true);
  EXPECT_EQ(sizes.FontNumberText(QStringLiteral("Courier")), QStringLiteral("0"));
  EXPECT_EQ(sizes.FontNumberText(QStringLiteral("Times")), QStringLiteral("1"));
  // A duplicate put in front is passed over: the name keeps its first number.
  sizes.FindOrAdd(&canvas, QStringLiteral("Times"), 30, 0, false, true);
  EXPECT_EQ(sizes.FontNumberText(QStringLiteral("Times")), QStringLiteral("1"));
  // A character outside code page 1251 is measured once.
  const QString wide = QStringLiteral("ł中中中");
  // Four characters from position 1, each 120 wide. The second call reads the cache, so each of
  // the two distinct wide characters is queried once (wideQueries 2).
  EXPECT_EQ(times.TextWidth(wide, 1, 4), 4 * 120);
  EXPECT_EQ(times.TextWidth(wide, 1, 4), 4 * 120);
  EXPECT_EQ(canvas.wideQueries, 2);
}

TEST(TextSizes, AFailingIntegerQueryFallsBackToTheOther) {
  // With the metrics built with false, CanMeasure is false, yet widths still come out as 120.
  TFixedTextMetrics canvas(false);
  TTextSizes sizes(&canvas);
  EXPECT_FALSE(sizes.CanMeasure);
  EXPECT_EQ(sizes.FindOrAdd(&canvas, QStringLiteral("X"), 20, 0, false, false).CharWidths[65], 120);
}

TEST(TextSizes, WidthsOfRtfAndHtmlFragments) {
  TFixedTextMetrics canvas;
  TTextSizes sizes(&canvas);
  const TTextSize& e = sizes.FindOrAdd(&canvas, QStringLiteral("T"), 20, 0, false, false);
  // Widths are in twips. For rotations of ±90 the width is the number of lines times the line
  // height 13 times 20; each case with three lines gives 780.
  const struct {
    bool rtf;
    int rotation;
    const char* text;
    int twips;
  } cases[] = {
      {true, 0, "\\b Total\\par 12\\par ", 600},
      {true, 90, "\\b Total\\par 12\\par ", 3 * 13 * 20},
      {true, 0, "", 0},
      {true, 0, "\\b\\i  ab  ", 360},  // "\\b\\i" is one run; the blank after it stays
      {true, 0, "x\\\\y", 480},
      {false, 0, "<b>A</b><BR>BB", 600},
      {false, -90, "a<br>b<BR>c", 3 * 13 * 20},
      {false, 0, "<a href=\"x>y\">ab<br/>c", 120 * 8},
      {false, 0, "<b></b>", 0},
  };
  // RTF cases go to RtfTextWidth and HTML cases to HtmlTextWidth. Control words and tags add no
  // width, as the empty "<b></b>" shows.
  for (const auto& c : cases) {
    const QString t = QString::fromUtf8(c.text);
    EXPECT_EQ(c.rtf ? RtfTextWidth(e, c.rotation, t) : HtmlTextWidth(e, c.rotation, t), c.twips)
        << c.text;
  }
}

}  // namespace
