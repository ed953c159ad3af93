// Report frames that bring their own style definitions: two frames of one report that use
// the same names keep their own looks in the written file, as a browser, LibreOffice Writer
// and LibreOffice Calc show them.
#include "../run/run_fixture.h"
#include "support/lo_reader.h"

#include "platform/rtl/codepage.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

namespace {

// Two groups: the head frame ONE stands before each, the tail frame TWO after each.
const char* const kGroups =
    "-REPQ \"\" FIELDS \"G, V i\" VALS \"a,1\" VALS \"b,2\" "
    "-GROUPBY G HEAD FRAMES ONE \"\" TAIL FRAMES TWO \"\" ";

class FrameStyles : public ReportFileTest {
 protected:
  QString OutDir(const char* name) {
    const QString d = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(d);
    return d;
  }
  // What LibreOffice makes of the file as HTML: the one file it wrote.
  QString Converted(const QString& file, const char* filter, const char* name) {
    QString why;
    const QStringList made = lotest::Convert(file, QString::fromLatin1(filter), OutDir(name), &why);
    EXPECT_EQ(made.size(), 1) << why.toStdString();
    return made.isEmpty() ? QString() : QString::fromUtf8(ReadBytes(made[0]));
  }
};

// The body of the class rule that the cell showing text refers to; "?" when there is none.
QString RuleOfCell(const QString& html, const QString& text) {
  const QRegularExpression cell(QStringLiteral("<td class=(\\w+)[^>]*>") +
                                QRegularExpression::escape(text) + QLatin1Char('<'));
  const QRegularExpressionMatch m = cell.match(html);
  if (!m.hasMatch()) return QStringLiteral("?");
  const QRegularExpression rule(QStringLiteral("\\.") + m.captured(1) +
                                QStringLiteral("\\{([^}]*)\\}"));
  const QRegularExpressionMatch r = rule.match(html);
  return r.hasMatch() ? r.captured(1) : QStringLiteral("?");
}

// The CSS of the span LibreOffice writes around text.
QString SpanStyle(const QString& html, const QString& text) {
  const QRegularExpression span(QStringLiteral("<span class=\"(\\w+)\">") +
                                QRegularExpression::escape(text));
  const QRegularExpressionMatch m = span.match(html);
  if (!m.hasMatch()) return QStringLiteral("?");
  const QRegularExpression rule(QStringLiteral("\\.") + m.captured(1) +
                                QStringLiteral(" \\{([^}]*)\\}"));
  const QRegularExpressionMatch r = rule.match(html);
  return r.hasMatch() ? r.captured(1).trimmed() : QStringLiteral("?");
}

}  // namespace

// CSS rules come in under fresh class names: the same class of two frames stays two looks,
// and a parent named after its child is found.
TEST_F(FrameStyles, HtmlFramesKeepTheirOwnClasses) {
  const QString keys =
      S(kGroups) +
      S("-FRAMENO ONE \"W:100,50 .x{color:red}\" \"<tr><td class=x colspan=2>Один</td></tr>\" "
        "-FRAMENO TWO \".x{color:blue} .b{mso-style-parent:a;font-style:italic} "
        ".a{font-weight:700}\" \"<tr><td class=x>Два</td><td class=b>Б</td><td "
        "class=zz>В</td></tr>\"");
  for (const char* format : {"HTML", "HEXCEL"}) {
    SCOPED_TRACE(format);
    const QString html =
        FromCodePage(BuildWellFormed(QString::fromLatin1(format), keys), TCodePage::Cp1251);
    EXPECT_EQ(html.count(S(">Один<")), 2);
    EXPECT_EQ(RuleOfCell(html, S("Один")), "color:red");
    EXPECT_EQ(RuleOfCell(html, S("Два")), "color:blue");
    EXPECT_EQ(RuleOfCell(html, S("Б")), "font-weight:700;font-style:italic");
    // A class no definition names stays as written.
    EXPECT_TRUE(html.contains(S("<td class=zz>В</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("class=x"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral(".x{"))) << html.toStdString();
  }
}

// FRAME and FRAMECOVER make a frame command of the definition: a rule of several properties
// keeps all of them, and a definition held in a variable is read when the frame is written.
TEST_F(FrameStyles, FrameKeysTakeRulesOfSeveralProperties) {
  const QString keys =
      S("-REPQ \"\" FIELDS \"G, V i\" VALS \"a,1\" VALS \"b,2\" "
        "-FRAME ONE \".x{color:red;font-weight:700}\" "
        "\"<tr><td class=x colspan=2>Группа [*G]</td></tr>\" "
        "-FRAMECOVER TWO \".y{color:blue;font-style:italic}\" "
        "\"<tr><td class=y colspan=2>Конец [*V]</td></tr>\" "
        "-LET ST \".z{color:green;text-decoration:underline}\" "
        "-FRAME THREE \"[=ST]\" \"<tr><td class=z colspan=2>Всё</td></tr>\" "
        "-TAIL FRAMES THREE \"\" "
        "-GROUPBY G HEAD FRAMES ONE \"\" TAIL FRAMES TWO \"\"");
  for (const char* format : {"HTML", "HEXCEL"}) {
    SCOPED_TRACE(format);
    const QString html =
        FromCodePage(BuildWellFormed(QString::fromLatin1(format), keys), TCodePage::Cp1251);
    EXPECT_EQ(RuleOfCell(html, S("Группа a")), "color:red;font-weight:700");
    EXPECT_EQ(RuleOfCell(html, S("Группа b")), "color:red;font-weight:700");
    EXPECT_EQ(RuleOfCell(html, S("Конец 2")), "color:blue;font-style:italic");
    EXPECT_EQ(RuleOfCell(html, S("Всё")), "color:green;text-decoration:underline");
    EXPECT_FALSE(html.contains(QStringLiteral("};"))) << html.toStdString();
  }
}

// RTF frames bring colours and fonts: their numbers in the frame's text are renumbered into
// the document's tables, so Writer shows each text in its frame's colour and font.
TEST_F(FrameStyles, RtfFramesShowTheirOwnColoursAndFonts) {
  // ONE's blue and Courier New enter the tables first; TWO's own colour 0 (green) and font 0
  // (Arial) get other numbers in the document.
  const QString file = dir.filePath(QStringLiteral("frames.rtf"));
  BuildReport(
      QStringLiteral("RTF"),
      S(kGroups) + S("-FRAMENO ONE \"$FF0000 'Courier New'\" \"{\\pard\\cf0\\f0 Синий\\par}\" "
                     "-FRAMENO TWO \"$00FF000000FF 'Arial,Courier New'\" "
                     "\"{\\pard\\cf0\\f0\\fs28 Зелёный \\cf1\\f1 Красный\\par}\""),
      QStringLiteral("frames.rtf"));
  const QByteArray bytes = ReadBytes(file);
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_TRUE(bytes.contains("\\fs28 ")) << "a size word is no font number";
  const QString html = Converted(file, "html:XHTML Writer File:UTF8", "rtf");
  const struct {
    const char* text;
    const char* colour;
    const char* font;
  } runs[] = {
      {"Синий", "#0000ff", "'Courier New'"},
      {"Зелёный", "#00ff00", "Arial"},
      {"Красный", "#ff0000", "'Courier New'"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.text);
    const QString style = SpanStyle(html, S(r.text));
    EXPECT_TRUE(style.contains(QStringLiteral("color:") + QLatin1String(r.colour)))
        << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("font-family:") + QLatin1String(r.font)))
        << style.toStdString();
  }
}

// Only colour words with a number are renumbered in an RTF frame's text: ZERO's blue takes
// number 0, so ONE's green (its 0) becomes 1 and its red (its 1) 2.
TEST_F(FrameStyles, RtfColourWordsOfAFrameAreFoundByTheirSpelling) {
  const struct {
    const char* written;
    const char* expected;
  } cases[] = {
      {"{\\cf1 A}", "{\\cf2 A}"},
      {"{\\cfpat1\\b B}", "{\\cfpat2\\b B}"},  // the word ends at its digit
      {"{\\fs24\\cf1 C}", "{\\fs24\\cf2 C}"},  // a word not listed is passed over
      {"{\\clcbpatraw0\\chcbpat1 D}", "{\\clcbpatraw1\\chcbpat2 D}"},
      {"{\\CF1 E}", "{\\CF1 E}"},                  // not lower case
      {"{\\cf*1 F}", "{\\cf*1 F}"},                // no number after the word
      {"{\\'cf1 G}", "{\\'cf1 G}"},                // a hex escape and text
      {"{\\highlight-1 H}", "{\\highlight-1 H}"},  // no colour of the list
      {"{\\cf5 I}", "{\\cf5 I}"},                  // beyond the frame's two colours
  };
  QString written, expected;
  for (const auto& c : cases) {
    written += QLatin1String(c.written);
    expected += QLatin1String(c.expected);
  }
  const QByteArray file = BuildReport(
      QStringLiteral("RTF"),
      S("-REPQ \"\" FIELDS \"G, V i\" VALS \"a,1\" -FRAMENO ZERO \"$FF0000\" \"{\\cf0 Z}\" "
        "-FRAMENO ONE \"$00FF000000FF\" \"%1\" -HEAD FRAMES ZERO \"\" "
        "-GROUPBY G HEAD FRAMES ONE \"\"")
          .arg(written));
  EXPECT_TRUE(
      file.startsWith("{\\rtf1\\ansi\\ansicpg1251 {\\colortbl\\red0\\green0\\blue255;"
                      "\\red0\\green255\\blue0;\\red255\\green0\\blue0;}"))
      << file.toStdString();
  EXPECT_TRUE(file.contains("{\\cf0 Z}")) << file.toStdString();
  EXPECT_TRUE(file.contains(expected.toLatin1())) << file.toStdString();
}

// ODS style elements come in renamed, with the references between them and from the cells;
// Calc shows each cell in its own frame's style.
TEST_F(FrameStyles, OdsFramesKeepTheirOwnStyles) {
  const QString file = dir.filePath(QStringLiteral("frames.fods"));
  BuildReport(
      QStringLiteral("FLATODS"),
      S(kGroups) +
          S("-FRAMENO ONE \"<style:style style:name=#034x#034 style:family=#034table-cell#034>"
            "<style:table-cell-properties fo:background-color=#034#ffff00#034/>"
            "<style:text-properties fo:color=#034#ff0000#034 "
            "style:font-name=#034Courier New#034/></style:style>\" "
            "\"<table:table-row><table:table-cell table:style-name=#034x#034 "
            "office:value-type=#034string#034><text:p>Один</text:p></table:table-cell>"
            "</table:table-row>\" "
            "-FRAMENO TWO \"<style:style style:name=#034x#034 style:family=#034table-cell#034>"
            "<style:text-properties fo:color=#034##0000ff#034/></style:style>"
            "<style:style style:name=#034y#034 style:family=#034table-cell#034 "
            "style:parent-style-name=#034Default#034 style:data-style-name=#034x#034/>\" "
            "\"<table:table-row><table:table-cell table:style-name=#034x#034 "
            "office:value-type=#034string#034><text:p>Два</text:p></table:table-cell>"
            "<table:table-cell table:style-name=#034y#034/></table:table-row>\""),
      QStringLiteral("frames.fods"));
  EXPECT_EQ(testsupport::XmllintComplaints(file, false), QString());
  const QString fods = QString::fromUtf8(ReadBytes(file));
  EXPECT_FALSE(fods.contains(QStringLiteral("style:name=\"x\""))) << fods.toStdString();
  EXPECT_FALSE(fods.contains(QStringLiteral("style-name=\"x\""))) << fods.toStdString();
  // The font a frame names is declared.
  EXPECT_TRUE(fods.contains(QStringLiteral("<style:font-face style:name=\"Courier New\"")));
  // y refers to TWO's x, not to ONE's.
  const QRegularExpression two(QStringLiteral(
      "style:name=\"(f[0-9A-F]+)\" style:family=\"table-cell\"><style:text-properties "
      "fo:color=\"#0000ff\""));
  const QRegularExpressionMatch m = two.match(fods);
  ASSERT_TRUE(m.hasMatch()) << fods.toStdString();
  EXPECT_TRUE(fods.contains(QStringLiteral("style:data-style-name=\"%1\"").arg(m.captured(1))));

  const QString html = Converted(file, "html:HTML (StarCalc)", "ods");
  EXPECT_EQ(html.count(S("bgcolor=\"#FFFF00\"><font face=\"Courier New\" color=\"#FF0000\">Один<")),
            2)
      << html.toStdString();
  EXPECT_EQ(html.count(S("<font color=\"#0000FF\">Два<")), 2) << html.toStdString();
}
