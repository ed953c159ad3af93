// Escaping, cells, font runs, RTF pieces, measures, the RTF scanner, colour tables, sheet
// names and queries.
#include "output_fixture.h"

#include "platform/rtl/exceptions.h"
#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/char_copy.h"
#include "reports/output/document_writers.h"
#include "reports/output/rtf_colour_scan.h"

#include <algorithm>

namespace {

using namespace orvReps_CellWriters;

// Tests on this fixture use its `out` and set `out.RepType` or other fields where the result
// depends on them.
class WritersTest : public OutputTest {};

TEST(RtfScan, FindsColourWordsWithNumbers) {
  const struct {
    const char* text;
    int index;
    const char* param;
    int pos;
  } cases[] = {
      {"{\\cf12 x}", 1, "12", 6},
      {"\\cf12", -1, "", 0},
      {"\\cfpat3\\b", 4, "3", 7},
      {"\\CF12 ", -1, "", 0},
      {"\\cf*12 ", -1, "", 0},
      {"\\'cf12 ", -1, "", 0},
      {"\\highlight-1 ", 11, "-1", 12},
      {"\\fs24 \\cb3 ", 0, "3", 10},
      {"\\\\cf1 \\clcfpatraw7;", 13, "7", 18},
  };
  // Each scan starts at pos 1. On a hit, param holds the number, including a minus sign, and pos
  // has moved to the end of the parameter. The returned index differs by colour word.
  for (const auto& c : cases) {
    QString param;
    int pos = 1;
    const QString text = QString::fromLatin1(c.text);
    // An upper-case word, a word without a delimiter at the end of the text, a word broken by '*',
    // and a word after \' or an escaped backslash are not matched.
    EXPECT_EQ(orvReps_RtfScan::NextColorParam(param, text, pos, 0), c.index) << c.text;
    if (c.index >= 0) {
      EXPECT_EQ(param, QLatin1String(c.param)) << c.text;
      EXPECT_EQ(pos, c.pos) << c.text;
    }
  }
  EXPECT_EQ(orvReps_RtfScan::FindKeyword(QStringLiteral("xacfx"), 2, 4), 2);
  EXPECT_EQ(orvReps_RtfScan::FindKeyword(QStringLiteral("c"), 1, 1), -1);
  QString param;
  int pos = 10;
  // A start position past the end of the text finds nothing.
  EXPECT_EQ(orvReps_RtfScan::NextColorParam(param, QStringLiteral("\\cf1 "), pos, 0), -1);
}

TEST(RepClasses, ColourTableBordersAndSheetNames) {
  TRepColors colors;
  QString t;
  // Each reference names the colour's index in the table, so a repeated colour reuses \cf0.
  // clNoColor is never stored and gives -1.
  colors.AddRtfColorRef(t, 0x0000FF);
  colors.AddRtfColorRef(t, 0x00FF00);
  colors.AddRtfColorRef(t, 0x0000FF);
  EXPECT_EQ(t, QStringLiteral("\\cf0\\cf1\\cf0"));
  EXPECT_EQ(colors.FindOrAdd(clNoColor), -1);
  colors.WriteRtfColorTable(t);
  // The low byte is written as red: 0x0000FF comes out as \red255.
  EXPECT_EQ(t, QStringLiteral("{\\colortbl\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"));
  TCellProp p;
  p.BorderWidths = {15, 0, -1, 20};
  p.BorderStyles = {8, 0, 0, 19};
  p.BorderColors = {0xFF0000, 0x00FF00, clNoColor, clNoColor};
  t.clear();
  // Sides with width 0 or -1 write nothing. Style 8 is written as \brdrdb and style 19 as
  // \brdrengrave. The new colour 0xFF0000 is added as entry 2, making Count 3.
  colors.WriteRtfCellBorders(t, p);
  EXPECT_EQ(t, QStringLiteral("\\clbrdrl\\brdrdb\\brdrw15\\brdrcf2\\brdrcf1"
                              "\\clbrdrb\\brdrengrave\\brdrw20 "));
  EXPECT_EQ(colors.Count(), 3);

  // With no list the next sheet number is 1. For a list it is the name count plus one: four names
  // give 5.
  EXPECT_EQ(TSheetNames::GetSheetNum(nullptr), 1);
  TSheetNames names;
  QString used;
  names.AddUnique(used, QStringLiteral("Data"));
  names.AddUnique(used, QStringLiteral("Data"));
  // A taken name gets the next free "(n)" suffix.
  EXPECT_EQ(used, QStringLiteral("Data(2)"));
  TSheetNames copy;
  copy.AddUnique(used, QStringLiteral("Data"));
  copy.AddUnique(used, QStringLiteral("Data(2)"));
  copy.AddUnique(used, QStringLiteral("data"));
  // Names compare case-insensitively, Cyrillic included, and a suffix already taken is skipped:
  // "data" gets "(3)" because "Data" and "Data(2)" exist in this separate list.
  EXPECT_EQ(used, QStringLiteral("data(3)"));
  names.AddUnique(used, U("Лист"));
  names.AddUnique(used, U("лист"));
  EXPECT_EQ(used, U("лист(2)"));
  EXPECT_EQ(TSheetNames::GetSheetNum(&names), 5);
}

TEST(Escaping, HtmlRtfOdsAndRepair) {
  QString t = QStringLiteral("a < b & c");
  // With the last argument true, blanks become &nbsp;. CR LF, a lone CR and a lone LF each become
  // one break tag, '>' becomes &gt; and '"' stays. An empty break tag drops line breaks.
  HtmlEscape(t, QStringLiteral("<br/>"), true);
  EXPECT_EQ(t, QStringLiteral("a&nbsp;&lt;&nbsp;b&nbsp;&amp;&nbsp;c"));
  t = QStringLiteral("x\r\ny\rz\nw>\"");
  HtmlEscape(t, QStringLiteral("<br/>"), false);
  EXPECT_EQ(t, QStringLiteral("x<br/>y<br/>z<br/>w&gt;\""));
  t = QStringLiteral("x\r\ny");
  HtmlEscape(t, QString(), false);
  EXPECT_EQ(t, QStringLiteral("xy"));
  t = QStringLiteral("{a\\b}\r\nc\rd");
  // Braces and backslashes get a backslash, and each line break becomes "\par ".
  RtfEscape(t);
  EXPECT_EQ(t, QStringLiteral("\\{a\\\\b\\}\\par c\\par d"));
  t = QStringLiteral("a\x01\x1f\tb<br>c&");
  // Control characters become '?' and the tab stays. A <br> tag in any case becomes a paragraph
  // break, while line breaks become the given break text, as the "|" cases below show.
  OdsEscape(t, QStringLiteral("</text:p><text:p>"));
  EXPECT_EQ(t, QStringLiteral("a??\tb</text:p><text:p>c&amp;"));
  const struct {
    const char16_t* in;
    const char16_t* out;
  } ods[] = {{u"<<Br>>", u"&lt;</text:p><text:p>&gt;"},
             {u"x\r<bR>\ny", u"x|</text:p><text:p>|y"},
             {u"Имя <7> & Co\r\n<BR", u"Имя &lt;7&gt; &amp; Co|&lt;BR"},
             {u"<BR><br>", u"</text:p><text:p></text:p><text:p>"},
             {u"\xFFFE<b>", u"?&lt;b&gt;"},
             {u"\xFFFD\xFFFF-=>", u"\xFFFD?-=&gt;"}};
  // Escaped into a buffer that held a longer text before, as a column's text is row by row.
  QString reused = QStringLiteral("a longer text of an earlier row & more");
  for (const auto& c : ods) {
    QString o = QStringView(c.in).toString();
    OdsEscape(o, QStringLiteral("|"));
    EXPECT_EQ(o, QStringView(c.out).toString()) << qPrintable(o);
    const QString in = QStringView(c.in).toString();
    OdsEscapeInto(reused, in, QStringLiteral("|"));
    EXPECT_EQ(reused, QStringView(c.out).toString());
    EXPECT_EQ(in, QStringView(c.in).toString());
  }
  t = QStringLiteral("a&<\"b");
  XmlAttrEscape(t);
  EXPECT_EQ(t, QStringLiteral("a&amp;&lt;&quot;b"));
  const struct {
    const char* in;
    const char* out;
  } repairs[] = {{"1&nb", "1&nbsp;"}, {"1&q", "1"},     {"1&amp;", "1&amp;"}, {"12345&", "12345"},
                 {"ab&a", "ab&amp;"}, {"x&l", "x&lt;"}, {"abcdef", "abcdef"}};
  for (const auto& r : repairs) {
    QString s = QLatin1String(r.in);
    RepairHtmlEntityEnd(s);
    EXPECT_EQ(s, QLatin1String(r.out)) << r.in;
  }
}

// Escaping into a column's reused text gives what escaping the text in place gives, for short
// texts (one pass into room for the worst case) and long ones (measured first) alike, with
// line-break tags longer than any entity.
TEST(Escaping, HtmlIntoAReusedBufferMatchesInPlace) {
  // The lengths around 256 (spaces, 256 and 257 line feeds, 300 and more characters) reach both
  // the one-pass path and the measured one. Each result must equal in-place escaping, into a
  // reused buffer and into an empty one alike.
  const QString texts[] = {QString(),
                           S("plain"),
                           S("Имя <12345> & Co"),
                           S("\r\n\r\n\n\r"),
                           QString(256, QLatin1Char(' ')),
                           QString(256, QLatin1Char('\n')),
                           QString(257, QLatin1Char('\n')),
                           QString(300, QLatin1Char('x')),
                           S("a b&c") + QString(400, QChar(0x0416)) + S("\r\n<>"),
                           QString(1000, QLatin1Char('&'))};
  const QString breaks[] = {QString(), S("<br/>"), S("<br class=long-break/>")};
  QString reused = S("a text of an earlier row");
  for (const QString& text : texts)
    for (const QString& br : breaks)
      for (const bool nbsp : {false, true}) {
        QString expected = text;
        HtmlEscape(expected, br, nbsp);
        HtmlEscapeInto(reused, text, br, nbsp);
        EXPECT_EQ(reused, expected) << text.size() << " " << br.toStdString() << " " << nbsp;
        QString fresh;
        HtmlEscapeInto(fresh, text, br, nbsp);
        EXPECT_EQ(fresh, expected);
      }
}

// Flat-ODS texts at and beyond the length escaped in one pass: every piece at its longest
// (a long paragraph break for each line break, "&amp;", a paragraph for each "<BR>").
TEST(Escaping, OdsShortAndLongTextsInAReusedBuffer) {
  const QString br = S("</text:p><text:p>");
  const struct {
    QString unit, escaped;
  } units[] = {{S("\n"), br},
               {S("\r\n"), br},
               {S("&"), S("&amp;")},
               {S("<Br>"), br},
               {S("\x01>"), S("?&gt;")},
               {S("Ж "), S("Ж ")}};
  QString reused = S("a text of an earlier row");
  for (const auto& u : units)
    for (const int count : {1, 256 / int(u.unit.size()), 256 / int(u.unit.size()) + 1, 300}) {
      const QString text = u.unit.repeated(count);
      OdsEscapeInto(reused, text, br);
      EXPECT_EQ(reused, u.escaped.repeated(count)) << text.size();
    }
}

// Flat-ODS lines reach the file as UTF-8 with the characters XML refuses turned to "?": the
// same bytes as Qt's own encoder for every text it encodes faithfully.
TEST(Escaping, XmlLinesInUtf8) {
  const QString texts[] = {QString(), S("plain ascii <&>"), S("Ёлка и ёж, €5"),
                           S("x中y 😀 z"), QString(2000, QChar(0x0416))};
  for (const QString& t : texts) {
    QByteArray got("head:");
    // The bytes are appended after what the array already holds, so "head:" must stay in front.
    orvReps_DocWriters::AppendXmlLine(got, t);
    EXPECT_EQ(got, "head:" + t.toUtf8()) << t.toStdString();
  }
  QByteArray got;
  // \x01 and \x1f become '?'. Tab, CR, LF and 0x7F pass through, and U+0416 is encoded as D0 96.
  orvReps_DocWriters::AppendXmlLine(got, QString::fromUtf16(u"a\x01\t\r\n\x1f\x7f\u0416"));
  EXPECT_EQ(got, QByteArray("a?\t\r\n?\x7f\xd0\x96"));
}

TEST_F(WritersTest, EscapeOutTextByOutputType) {
  const struct {
    TRepType type;
    const char* out;
  } cases[] = {{rtText, "a<b\r\n{"},
               {rtHTML, "a&lt;b<br/>{"},
               {rtRTF, "a<b\\par \\{"},
               {rtFlatODS, "a&lt;b</text:p><text:p>{"}};
  // Plain text passes through unchanged. HTML, RTF and flat ODS each escape '<' or '{' and turn
  // the CR LF into their own break.
  for (const auto& c : cases) {
    out.RepType = c.type;
    QString t = QStringLiteral("a<b\r\n{");
    out.EscapeOutText(t);
    EXPECT_EQ(t, QLatin1String(c.out)) << c.type;
    // Body cells escape into the column's own text instead: the same result.
    QString into = QStringLiteral("an earlier row's longer text");
    out.EscapeOutTextInto(into, QStringLiteral("a<b\r\n{"));
    EXPECT_EQ(into, QLatin1String(c.out)) << c.type;
  }
}

TEST_F(WritersTest, Cells) {
  TRepStyles styles;
  TCellProp p;
  QString o;
  // A blank cell writes <BR> as its content. The record is new to the list, so it gets style r0.
  HtmlCell(o, QStringLiteral("  "), QString(), p, styles);
  EXPECT_EQ(o, QStringLiteral("<td class=r0><BR>"));
  o.clear();
  // An empty text writes no <BR>, and the extra attributes follow the class.
  HtmlExcelCell(o, QString(), QStringLiteral("colspan=2"), p, styles);
  EXPECT_EQ(o, QStringLiteral("<td class=r0 colspan=2>"));
  styles.AddStyle(QStringLiteral("td"), QString(), false);
  p.FontSize = 7;
  // Index 0 is r0 from the first cell and index 1 is "td". Giving "td" this record makes the
  // lookup find it, and that style name writes a bare <td>.
  styles.GetItem(1).Props = p;  // a style named "td" writes no class
  o.clear();
  HtmlCell(o, QStringLiteral("x"), QString(), p, styles);
  EXPECT_EQ(o, QStringLiteral("<td>x"));

  TRepStyles ods;
  TCellProp p0;
  TOdsValue v;
  v.Type = 6;
  v.Text = QStringLiteral("1.5");
  o.clear();
  // v.Type 6 writes a float value from v.Text. The argument 2 adds a covered cell repeated twice
  // after the cell, and 0 adds none before it.
  OdsCell(out, o, QStringLiteral("1.5"), QString(), 2, p0, ods, 0, v);
  EXPECT_EQ(o,
            QStringLiteral("<table:table-cell table:style-name=\"r0\" office:value-type=\"float\" "
                           "office:value=\"1.5\"><text:p>1.5</text:p></table:table-cell>"
                           "<table:covered-table-cell table:number-columns-repeated=\"2\"/>"));
  o.clear();
  out.NoTypedValues = true;
  v.Type = 11;
  // With NoTypedValues no value type is written. <BR> splits the text into two paragraphs, and a
  // count of 1 writes a single covered cell without a repeat attribute.
  OdsCell(out, o, QStringLiteral("a<BR>b"), QStringLiteral("x=\"1\""), 1, p0, ods, 1, v);
  EXPECT_EQ(o, QStringLiteral("<table:covered-table-cell /><table:table-cell "
                              "table:style-name=\"r0\" x=\"1\"><text:p>a</text:p><text:p>b"
                              "</text:p></table:table-cell><table:covered-table-cell/>"));
  out.NoTypedValues = false;
  v.Type = 5;
  v.Text.clear();
  o.clear();
  // v.Type 5 writes a boolean type. An empty text writes no paragraph, and 3 covered cells come
  // before the cell.
  OdsCell(out, o, QString(), QString(), 0, p0, ods, 3, v);
  EXPECT_EQ(o, QStringLiteral("<table:covered-table-cell table:number-columns-repeated=\"3\"/>"
                              "<table:table-cell table:style-name=\"r0\" "
                              "office:value-type=\"boolean\"></table:table-cell>"));
}

TEST_F(WritersTest, FontRuns) {
  TCellProp p;
  QString style;
  // A quoted name may hold blanks. Size 12 becomes 24 half points, "BI" gives bits 1 and 2 (3),
  // and a $ colour is read as hex.
  EXPECT_TRUE(ParseFontRunSpec(out, out.Canvas.get(), p,
                               QStringLiteral("'Arial Narrow' 12 BI $0000FF"), false, nullptr,
                               nullptr, rtHTML, style));
  EXPECT_EQ(p.FontName, QStringLiteral("Arial Narrow"));
  EXPECT_EQ(p.FontSize, 24);
  EXPECT_EQ(p.FontStyle, 3);
  EXPECT_EQ(p.Color, 255);
  // A blank spec returns false.
  EXPECT_FALSE(ParseFontRunSpec(out, out.Canvas.get(), p, QStringLiteral("   "), false, nullptr,
                                nullptr, rtHTML, style));
  // The style is replaced, not added to: "u" turns 3 into 8. "green" gives 32768 and 10.5 gives
  // 21.
  ParseFontRunSpec(out, out.Canvas.get(), p, QStringLiteral("10.5 green u"), false, nullptr,
                   nullptr, rtHTML, style);
  EXPECT_EQ(p.FontSize, 21);
  EXPECT_EQ(p.Color, 32768);
  EXPECT_EQ(p.FontStyle, 8);

  QString r;
  for (TRepType t : {rtHTML, rtHExcel, rtFlatODS}) {
    // With an empty spec the text comes back unchanged for every type tried.
    FontRunMarkup(out, out.Canvas.get(), r, QString(), QStringLiteral("same"), true, nullptr,
                  nullptr, t);
    EXPECT_EQ(r, QStringLiteral("same"));
  }
  FontRunMarkup(out, out.Canvas.get(), r, QStringLiteral("BIU 'Arial' 9"), QStringLiteral("Hi"),
                false, nullptr, nullptr, rtHTML);
  EXPECT_EQ(r, QStringLiteral("<span style=\"font-family:Arial;font-size:9pt;\"><b><i><u>Hi"
                              "</u></i></b></span>"));

  out.RepType = rtRTF;
  // Times is registered first as font 0, so Courier becomes \f1. Size 10 is written as \fs20, and
  // $FF is added to out.RepColors as entry 0 before \cf0 refers to it.
  out.TextSizes.FindOrAdd(out.Canvas.get(), QStringLiteral("Times"), 20, 0, false, false);
  FontRunRtf(out, out.Canvas.get(), r, QStringLiteral("'Courier' 10 B $FF"), QStringLiteral("a{b"),
             true);
  EXPECT_EQ(r, QStringLiteral("{\\b\\f1\\fs20\\cf0 a\\{b}"));
  EXPECT_EQ(out.RepColors.GetItem(0), 255) << "added before the reference";

  TRepColors colors;
  colors.FindOrAdd(0xFF);
  qint32 newColor;
  QString newFont;
  // The local table already holds 0xFF, so 0xFF00 is added as entry 1. The run's colour and font
  // are reported through newColor and newFont.
  FontRunRtfLocal(out, out.Canvas.get(), r, QStringLiteral("'Arial' $FF00"), QStringLiteral("x"),
                  colors, {QString()}, newColor, newFont, nullptr, rtRTF);
  EXPECT_EQ(r, QStringLiteral("{\\f1\\cf1 x}"));
  EXPECT_EQ(newColor, 0xFF00);
  EXPECT_EQ(newFont, QStringLiteral("Arial"));
  QString open, close;
  out.RepType = rtFlatODS;
  // For flat ODS the run becomes a text:span with style "t0". For plain text both parts stay
  // empty.
  FontRunParts(out, out.Canvas.get(), QStringLiteral("I"), open, close, false, nullptr, nullptr,
               newColor, newFont);
  EXPECT_EQ(open + close, QStringLiteral("<text:span text:style-name=\"t0\"></text:span>"));
  out.RepType = rtText;
  FontRunParts(out, out.Canvas.get(), QStringLiteral("I"), open, close, false, nullptr, nullptr,
               newColor, newFont);
  EXPECT_EQ(open + close, QString());
}

TEST(Pieces, RtfAndHtml) {
  QString o;
  // Zero and -1 margins write nothing: only index 0 (\li) and index 3 (\sa) appear, and all zeros
  // write nothing at all.
  RtfMargins(o, {10, 0, -1, 30});
  EXPECT_EQ(o, QStringLiteral("\\li10\\sa30 "));
  o.clear();
  RtfMargins(o, {0, 0, 0, 0});
  EXPECT_EQ(o, QString());
  RtfPageMargin(o, QLatin1Char('l'), 720);
  // -1 writes no page margin. A -1 header distance with empty text writes no footer.
  RtfPageMargin(o, QLatin1Char('t'), -1);
  RtfHeaderFooter(o, QStringLiteral("header"), 360, QStringLiteral("Page"));
  RtfHeaderFooter(o, QStringLiteral("footer"), -1, QString());
  EXPECT_EQ(o, QStringLiteral("\\margl720\\headery360{\\header Page\\par}"));
  o.clear();
  // "r" gives Right and any other non-empty word gives Left. An empty word writes nothing.
  for (const char* w : {"center", "r", "x", ""}) HtmlAlignTag(o, QLatin1String(w));
  EXPECT_EQ(o, QStringLiteral("<Center><p Align=Right><p Align=Left>"));
  o.clear();
  // Words match in either case ("J"), and an empty word writes nothing.
  for (const char* w : {"c", "J", "r", "left", ""}) RtfAlignWord(o, QLatin1String(w));
  EXPECT_EQ(o, QStringLiteral("\\qc \\qj \\qr \\ql "));
  // The top byte is dropped and the low and high colour bytes swap.
  EXPECT_EQ(SwapRedBlue(0x7F123456), 0x563412);
  o.clear();
  TFixedTextMetrics canvas;
  TTextSizes sizes(&canvas);
  sizes.FindByName(&canvas, QStringLiteral("Arial"));
  // Style 3 writes \b\i. Arial is font 0, and the size 24 is written as given.
  RtfFontPrefix(sizes, o, QStringLiteral("Arial"), 24, 3);
  EXPECT_EQ(o, QStringLiteral("\\b\\i\\f0\\fs24"));
}

// Pieces of every length land whole, and nothing beside them is touched.
TEST(Pieces, CopiesOfEveryLength) {
  char16_t src[48];
  for (int i = 0; i < 48; ++i) src[i] = char16_t(u'A' + i);
  for (int n = 0; n <= 40; ++n) {
    char16_t dst[48];
    std::fill(std::begin(dst), std::end(dst), u'#');
    // Copying to offset 1 from offset 3 for lengths 0 to 40. The '#' fill around the target would
    // show a write before or after the piece.
    orvReps_CharCopy::CopyChars(dst + 1, src + 3, n);
    EXPECT_EQ(dst[0], u'#') << n;
    for (int i = 0; i < n; ++i) ASSERT_EQ(dst[1 + i], src[3 + i]) << n << " at " << i;
    for (int i = n + 1; i < 48; ++i) ASSERT_EQ(dst[i], u'#') << n << " at " << i;
  }
}

// Integer cells are written as their digits: the same text the float and number forms give.
TEST(Pieces, IntegerTextsAreTheNumbersDigits) {
  QString reused = QStringLiteral("a long text before");
  for (const qint64 v :
       {qint64(0), qint64(7), qint64(-7), qint64(10), qint64(INT_MAX), qint64(INT_MIN),
        qint64(999999999999999), qint64(-999999999999999), qint64(LLONG_MIN), qint64(LLONG_MAX)}) {
    orvReps_CharCopy::SetIntegerText(reused, v);
    EXPECT_EQ(reused, QString::number(v));
    // Inside ±10^15 a double holds each value exactly, so the float form must give the same
    // digits.
    if (v > -1000000000000000 && v < 1000000000000000) {
      EXPECT_EQ(reused, orvReps_Lib::FloatToStrDot(double(v)));
    }
  }
  // A text that shares its characters with another is not written into.
  const QString kept = QString::number(12345);  // on the heap, shared by the copy
  QString copy = kept;
  // The text shares its characters with kept, so writing must give copy its own storage and leave
  // kept as it was.
  orvReps_CharCopy::SetIntegerText(copy, 42);
  EXPECT_EQ(copy, QStringLiteral("42"));
  EXPECT_EQ(kept, QStringLiteral("12345"));
}

TEST_F(WritersTest, Measures) {
  const struct {
    const char* text;
    TMeasUnit def;
    TMeasUnit target;
    int charWidth;
    double value;
  } cases[] = {
      {"2", muPoint, muTwip, 0, 40},
      {"1IN", muPoint, muTwip, 0, 1440},
      {"10mm", muPoint, muTwip, 0, 14400 / 25.4},
      {"3CH", muPoint, muTwip, 120, 360},
      {"5", muMM, muMM, 0, 5},
      {"1cm", muChar, muMM, 0, 10},
      {"720tw", muChar, muChar, 120, 6},
      {"1.5pt", muChar, muInch, 0, 1.5 / 72},
  };
  // The first unit is the default for a number without suffix, the second the target. Suffixes
  // match in either case; "ch" uses the character width, 120 here.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ParseMeasure(QLatin1String(c.text), c.def, c.target, c.charWidth), c.value)
        << c.text;
  EXPECT_DOUBLE_EQ(ConvertMeasure(1440, muTwip, muInch, 0), 1);
  EXPECT_DOUBLE_EQ(ConvertMeasure(200, muTwip, muChar, 100), 2);
  EXPECT_DOUBLE_EQ(ConvertMeasure(3, muChar, muChar, 0), 3);
  // Converting twips to characters with a character width of 0 throws, while characters to
  // characters needs no width.
  EXPECT_THROW(ConvertMeasure(200, muTwip, muChar, 0), EConvertError);
  EXPECT_THROW(ParseMeasure(QStringLiteral("xPT"), muChar, muTwip, 1), EConvertError);
  QString t;
  AddMeasure(t, 2000, muTwip, muMM, 0);
  // 2000 twips is 2000 / 1440 * 25.4 mm, written with 15 significant digits, and 30 twips is 1.5
  // points. Units are appended in capitals.
  AddMeasure(t, 30, muTwip, muPoint, 0);
  EXPECT_EQ(t, QStringLiteral("35.2777777777778MM1.5PT"));
  EXPECT_EQ(GetVersionText(), QStringLiteral("4.01.01"));
  for (TRepType type : {rtNone, rtText, rtHTML, rtFlatODS}) {
    out.RepType = type;
    SetMeasureUnits(out);
    EXPECT_EQ(out.InputUnit, muChar);
    // For these four types the input unit is characters. The output unit is characters for none
    // and plain text and twips for the rest.
    EXPECT_EQ(out.MeasUnit, type == rtNone || type == rtText ? muChar : muTwip);
  }
}

class FakeQuery : public IRepQuery {
 public:
  // Logs every call. The optional setters log and succeed only when full is true and otherwise
  // return false.
  explicit FakeQuery(QStringList& log, bool full) : log_(log), full_(full) {}
  TDataSet* DataSet() override { return nullptr; }
  void SetActive(bool a) override { log_ << QStringLiteral("active=%1").arg(a); }
  void SetAutoCalcFields(bool a) override { log_ << QStringLiteral("calc=%1").arg(a); }
  bool SetListId(const QString& id) override { return Offer(QStringLiteral("list=") + id); }
  bool SetTimeout(int s) override { return Offer(QStringLiteral("timeout=%1").arg(s)); }
  bool SetProcName(const QString& n) override { return Offer(QStringLiteral("proc=") + n); }

 private:
  bool Offer(const QString& entry) {
    if (full_) log_ << entry;
    return full_;
  }
  QStringList& log_;
  bool full_;
};

class FakeFactory : public IRepQueryFactory {
 public:
  // Logs the kind asked for. Only kind 3 gets a query that accepts the optional settings.
  std::unique_ptr<IRepQuery> Create(int kind) override {
    log << QStringLiteral("kind=%1").arg(kind);
    return std::make_unique<FakeQuery>(log, kind == 3);
  }
  QStringList log;
};

TEST_F(WritersTest, QueriesComeFromTheFactorySetUpForTheRun) {
  // Without a factory on `out`, asking for a query throws.
  EXPECT_THROW(NewRepQuery(out), Exception);
  FakeFactory factory;
  out.QueryFactory = &factory;
  out.ReportTimeout = 60;
  EXPECT_NE(NewRepQuery(out), nullptr);
  EXPECT_NE(NewRepCommand(out, QStringLiteral("P")), nullptr);
  // The query asks for kind 3, switches it off, turns off calculated fields, and sets list "ORV"
  // and the run's timeout. The command asks for kind 1, whose query refuses the optional settings,
  // so only the first two calls are logged.
  EXPECT_EQ(factory.log.join(QLatin1Char(' ')),
            QStringLiteral("kind=3 active=0 calc=0 list=ORV timeout=60 kind=1 active=0 calc=0"));
}

}  // namespace
