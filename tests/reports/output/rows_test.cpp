// Virtual rows written by the text, HTML and spreadsheet-HTML writers, and document pieces.
#include "output_fixture.h"
#include "platform/rtl/codepage.h"
#include "reports/output/document_writers.h"
#include "reports/output/ods_document.h"
#include "reports/output/sheet_html_writer.h"
#include "reports/output/virtual_rows.h"

namespace {

// A row over sub-columns of the given widths whose cells show fixed texts.
struct RowFixture {
  // Each width becomes one visible mask sub-column at outline level 0, so a cell's FirstCol and
  // LastCol index these widths. multi is false only in the first text test, where the row comes
  // out on a single line.
  explicit RowFixture(TRepType type, std::initializer_list<int> widths, bool multi = true) {
    for (int w : widths) mask.AddMask(w, true, 0);
    row = std::make_unique<TVirRow>(type, &styles, &mask, QString(), QString(), multi);
  }
  // Adds a cell over columns firstCol..lastCol and sub-rows firstSub..lastSub, with a one-wide "|"
  // separator on each side. AddCell's pointer is dereferenced without a check; every call here
  // passes a column of 0 or more, unlike the FirstCol -1 spec that AddCell refuses.
  TVirCell& Add(int firstCol, int lastCol, const QString& text, int firstSub = 0, int lastSub = 0,
                int kind = 0) {
    // Each text lives in its own heap QString, so the pointer kept in TextRef stays valid when the
    // vector grows, and a test can rewrite a text through f.texts between writes.
    texts.push_back(std::make_unique<QString>(text));
    TVirCellSpec s;
    s.FirstCol = firstCol, s.LastCol = lastCol;
    s.FirstSubRow = firstSub, s.LastSubRow = lastSub, s.Kind = kind;
    s.TextRef = texts.back().get();
    // PropsRef points at propsRef, which points at props, so every cell added here reads one
    // shared record. A change such as f.props.Wrap = 1 made after the cells are added still
    // reaches them at Prepare.
    s.PropsRef = &propsRef;
    s.LeftSep = s.RightSep = QStringLiteral("|");
    s.LeftSepWidth = s.RightSepWidth = 1;
    return *row->AddCell(s);
  }
  QString Write() {
    QString t;
    row->Write(t);
    return t;
  }
  TRepStyles styles{0};
  TMaskSubCols mask;
  TCellProp props;
  const TCellProp* propsRef = &props;
  std::vector<std::unique_ptr<QString>> texts;
  std::unique_ptr<TVirRow> row;
};

}  // namespace

TEST(VirRows, AddCellRulesAndSubRows) {
  RowFixture f(rtText, {7, 7, 7});
  TVirCellSpec none;
  none.FirstCol = -1;
  EXPECT_EQ(f.row->AddCell(none), nullptr);
  TVirCellSpec s;
  s.LeftSep = s.RightSep = QStringLiteral("|");
  s.LeftSepWidth = s.RightSepWidth = 1;
  s.Overline = QStringLiteral("|=");
  s.Underline = QStringLiteral("-");
  // Width 7 less the two one-wide separators leaves 5. The two-character overline puts its first
  // character at the separators and repeats the second over the 5 inside (1 + 5 + 1 = 7); the
  // one-character underline fills all 7.
  TVirCell& c = *f.row->AddCell(s);
  EXPECT_EQ(c.Width, 5);
  EXPECT_EQ(c.OverlineText, QStringLiteral("|=====|"));
  EXPECT_EQ(c.UnderlineText, QStringLiteral("-------"));
  // A kind-2 cell over sub-rows 1..2 raises SubRowCount to 2; the kind-1 cell over 1..3 that
  // follows leaves it there.
  f.Add(1, 1, "x", 1, 2, 2);
  EXPECT_EQ(f.row->SubRowCount, 2);
  f.Add(2, 2, "y", 1, 3, 1);
  EXPECT_EQ(f.row->SubRowCount, 2) << "only kind 2 reaches its last sub-row";
  EXPECT_EQ(orvReps_VirRows::RenderCellRule(QStringLiteral("|"), "[", 3, "]"), "[   ]");
}

TEST(VirRows, TextRowsLayOutLinesRulesAndAlignment) {
  {
    // With multi false the row writes one line, and the 9-character text passes its 2-wide inside
    // untouched, neither cut nor wrapped.
    RowFixture f(rtText, {4, 4}, false);
    f.Add(0, 0, "ab");
    f.Add(1, 1, "long text");
    f.row->Prepare();
    EXPECT_EQ(f.Write(), QStringLiteral("|ab||long text|")) << "one line, nothing added";
  }
  // Two text lines with over- and underline: height 4; middle of 6 leaves one blank line.
  RowFixture f(rtText, {5, 3});
  TVirCellSpec s;
  s.LastCol = 0;
  QString two = QStringLiteral("aaa bbb");
  s.TextRef = &two;
  // This cell has its own wrapped record with VAlign 3, while the other cell reads the shared
  // props. Inside width 5 - 2 = 3, "aaa bbb" wraps to two lines, and the overline and underline
  // bring the cell to 4.
  TCellProp middle;
  middle.VAlign = 3;
  middle.Wrap = 1;
  const TCellProp* mid = &middle;
  s.PropsRef = &mid;
  s.LeftSep = s.RightSep = QStringLiteral("|");
  s.LeftSepWidth = s.RightSepWidth = 1;
  s.Overline = QStringLiteral("=");
  s.Underline = QStringLiteral("-");
  s.Kind = 3;
  f.row->AddCell(s);
  // MaxLines -1 lets all six wrapped lines of the 1-wide cell show, so the row is 6 lines high.
  f.Add(1, 1, "1 2 3 4 5 6").MaxLines = -1;
  f.props.Wrap = 1;
  f.row->Prepare();
  EXPECT_EQ(f.Write(), QStringLiteral("=====|1|\r\n"
                                      "|   ||2|\r\n"
                                      "|aaa||3|\r\n"
                                      "|bbb||4|\r\n"
                                      "|   ||5|\r\n"
                                      "-----|6|"));
}

TEST(VirRows, TextKindTwoSpreadsItsShortfall) {
  // Column 0 holds one single-line kind-1 cell per sub-row, and the kind-2 cell in column 1 wraps
  // to seven lines across sub-rows 0..2. The heights must add up to 7: the expected 2, 2, 3 puts
  // the odd extra line on the last sub-row.
  RowFixture f(rtText, {3, 3});
  f.Add(0, 0, "a", 0, 0, 1);
  f.Add(0, 0, "b", 1, 1, 1);
  f.Add(0, 0, "c", 2, 2, 1);
  f.Add(1, 1, "1 2 3 4 5 6 7", 0, 2, 2);
  f.props.Wrap = 1;
  f.row->Prepare();
  f.Write();
  EXPECT_EQ(f.row->SubRowHeights, (std::vector<qint32>{2, 2, 3}));
}

TEST(VirRows, HtmlRowsOpenersSpans) {
  RowFixture f(rtHTML, {1, 1, 1, 1, 1});
  // A kind-2 cell over sub-rows 0..1 gives RowSpan=2, the cell over columns 1..3 gives ColSpan=3,
  // the empty text writes <BR>, and the cell on sub-row 1 opens the second <tr>.
  f.Add(0, 0, "a", 0, 1, 2);
  f.Add(1, 3, "b");
  f.Add(4, 4, "");
  f.Add(1, 1, "c", 1, 1);
  f.row->Prepare();
  EXPECT_EQ(f.Write(),
            QStringLiteral("<tr><td class=r0 RowSpan=2>a<td class=r0 ColSpan=3>b<td class=r0><BR>"
                           "<tr><td class=r0>c"));
  // With Outline {2, true} and one cell switched off, the opening tag hides the row and names
  // outline level 2; only its first 46 characters, that tag, are compared.
  f.row->Outline = {2, true};
  f.row->GetItem(3).Printed = false;
  EXPECT_EQ(f.Write().left(46), QStringLiteral("<tr style='display:none;mso-outline-level:2;'>"));
}

TEST(VirRows, SheetRowsSplitAtLineBreaks) {
  RowFixture f(rtHExcel, {1, 1, 1});
  f.Add(0, 0, "x");
  // SplitLines breaks the text at each <BR> into three sheet lines, and the unsplit neighbours get
  // RowSpan=3 on the first line so they cover all three.
  f.Add(1, 1, "p<BR>q<BR>r").SplitLines = true;
  f.Add(2, 2, "y");
  f.row->Prepare();
  EXPECT_EQ(f.Write(),
            QStringLiteral("<tr><td class=r0 RowSpan=3>x<td class=r0>p<td class=r0 RowSpan=3>y"
                           "<tr><td class=r0>q<tr><td class=r0>r"));
  // A switched-off cell is not taken by the collection-order pick.
  f.row->GetItem(0).Printed = false;
  EXPECT_EQ(f.Write(), QStringLiteral("<tr><td class=r0>p<td class=r0 RowSpan=3>y<tr><td class=r0>q"
                                      "<tr><td class=r0>r"));
  // With every cell off, nothing is written and LastLine falls to -1.
  for (int i = 0; i < 3; ++i) f.row->GetItem(i).Printed = false;
  EXPECT_EQ(f.Write(), QString());
  EXPECT_EQ(f.row->LastLine, -1);
}

// A row-span cell covers the sheet lines of all its rows (a split cell beside it adds lines)
// and is left out of the rows below it, in spreadsheet HTML and in flat ODS.
TEST(VirRows, SheetRowSpansCoverTheirLines) {
  RowFixture f(rtHExcel, {1, 1});
  TVirCell& span = f.Add(0, 0, "s");
  f.Add(1, 1, "p<BR>q").SplitLines = true;
  f.row->Prepare();
  // Set after Prepare: the cell starts at piece 0 and spans three sheet rows. The first write uses
  // two of them (p and q beside it), so Piece moves to 2.
  span.Piece = 0;
  span.SpanRows = 3;
  EXPECT_EQ(f.Write(), QStringLiteral("<tr><td class=r0 RowSpan=3>s<td class=r0>p<tr><td class=r0>q"));
  EXPECT_EQ(span.Piece, 2);
  *f.texts[1] = QStringLiteral("r");
  // The split text is now one line, so this write has only r, the span cell is left out, and Piece
  // reaches 3, its SpanRows.
  EXPECT_EQ(f.Write(), QStringLiteral("<tr><td class=r0>r"));
  EXPECT_EQ(span.Piece, 3);

  RowFixture o(rtFlatODS, {1, 1});
  // The ODS writer is reached through Out, so this row gets its own run and output. sheet carries
  // the span from the first WriteSheetRow call to the second, which writes a covered cell in place
  // of s.
  TRepsRun run(TRepsRunOptions{true});
  TRepsOutput out(run, std::make_unique<TFixedTextMetrics>());
  TOdsSheetState sheet;
  o.row->Out = &out;
  TVirCell& cell = o.Add(0, 0, "s");
  o.Add(1, 1, "t");
  o.row->Prepare();
  cell.Piece = 0;
  cell.SpanRows = 2;
  QString first, second;
  orvReps_VirRows::WriteSheetRow(*o.row, first, &sheet);
  orvReps_VirRows::WriteSheetRow(*o.row, second, &sheet);
  EXPECT_TRUE(first.contains(QStringLiteral("table:number-rows-spanned=\"2\"><text:p>s"))) << first.toStdString();
  EXPECT_TRUE(second.contains(QStringLiteral("<table:covered-table-cell />"))) << second.toStdString();
  EXPECT_FALSE(second.contains(QStringLiteral(">s<"))) << second.toStdString();
}

// Lines are encoded eight characters a step where they can be: a whole line must come out as
// its characters encoded one by one, wherever the runs of ASCII, Russian letters and the rest
// start and end.
TEST(DocWriters, LinesEncodeAsTheirCharacters) {
  using namespace orvReps_DocWriters;
  const char16_t alphabet[] = {u'a', u' ', u'~', 0x7F,   0x1F,   u'\t', 0x0C,   0x0410,
                               0x044F, 0x0401, 0x0451, 0x040F, 0x0450, 0x20AC, 0x4E2D};
  // A fixed-seed linear congruential generator that uses bits above the low 16 of its state, so
  // every run builds the same 400 lines.
  quint32 seed = 12345;
  const auto next = [&seed](quint32 bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int round = 0; round < 400; ++round) {
    QString line;
    const int length = int(next(41));
    // Long runs of one kind as well as mixtures: the step breaks off at any place.
    const quint32 kinds = round % 3 == 0 ? 2 : round % 3 == 1 ? 9 : 15;
    // Rounds draw from the first 2, 9 or all 15 alphabet entries in turn, so some lines stay ASCII
    // and others mix every kind.
    for (int i = 0; i < length; ++i) line += QChar(alphabet[next(kinds)]);
    for (const bool markup : {true, false})
      for (const bool dos : {false, true}) {
        QByteArray oneByOne;
        // The reference is each character encoded on its own and joined; the whole-line encoding
        // must match it byte for byte under all four markup and dos combinations.
        for (const QChar c : line) oneByOne += EncodeLine(QString(c), markup, dos);
        EXPECT_EQ(EncodeLine(line, markup, dos), oneByOne)
            << line.toStdString() << " markup " << markup << " dos " << dos;
      }
  }
}

TEST(DocWriters, EncodingCaseAndSheetOptions) {
  using namespace orvReps_DocWriters;
  const struct {
    const char* text;
    bool markup, dos;
    QByteArray want;
  } enc[] = {
      {"a\tb\x01", true, false, "a\tb?"},  {"\xe4\xb8\xad", true, false, "&#20013;"},
      {"\xe4\xb8\xad", false, false, "?"}, {"\xf0\x9f\x98\x80", true, false, "&#128512;"},
      {"\xd0\xaf", false, false, "\xdf"},  {"\xd0\xaf", false, true, "\x9f"},
  };
  // Tab passes while 0x01 becomes ?. A character outside the code page becomes a decimal reference
  // with markup and ? without, the four-byte UTF-8 character is referenced as one code point, and
  // dos selects other bytes for the same letter.
  for (const auto& k : enc) EXPECT_EQ(EncodeLine(U(k.text), k.markup, k.dos), k.want) << k.text;
  const struct {
    TRepType type;
    int mode;
    const char* text;
    const char* want;
  } cases[] = {
      {rtHTML, 1, "<td class=r0>ab&amp;c</td>", "<td class=r0>AB&amp;C</td>"},
      {rtText, -1, "<Ab>", "<ab>"},
      // RTF keeps control words with their parameter and delimiter, hex and other control
      // symbols and braces; only the text between them changes.
      {rtRTF, 1, "{\\b0 ab\\par cd\\'e0\\~x}", "{\\b0 AB\\par CD\\'e0\\~X}"},
      {rtRTF, 1, "\\fs-20 \\\\ab\\{", "\\fs-20 \\\\AB\\{"},
      {rtRTF, -1, "\\PAR \xd0\xaf\\u1071?", "\\PAR \xd1\x8f\\u1071?"},
      {rtRTF, 1, "a\\", "A\\"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(MapCase(U(k.text), k.mode, k.type), U(k.want)) << k.text;

  TRepsRun run(TRepsRunOptions{true});
  TRepsOutput out(run, std::make_unique<TFixedTextMetrics>());
  THtmlDocSettings s;
  s.FreezeRows = 2;
  s.ViewKind = 1;
  s.Zoom = 75;
  s.Protect = (1u << 0) | (1u << 16) | (1u << 7) | (1u << 6);
  s.SheetName = U("A&B<");
  // FreezeRows 2 sets the horizontal split, the top row of the lower pane and the active pane.
  // ViewKind 1 gives page-break preview, whose zoom goes to PageBreakZoom, so no plain <x:Zoom> is
  // written. The sheet name is escaped.
  const QString head = HtmlHead(out, rtHExcel, s, nullptr);
  for (const char* want :
       {"<x:SplitHorizontal>2</x:SplitHorizontal><x:TopRowBottomPane>2</x:TopRowBottomPane>"
        "<x:ActivePane>2</x:ActivePane>",
        "<x:ShowPageBreakZoom/><x:PageBreakZoom>75</x:PageBreakZoom>",
        "<x:ProtectContents>True</x:ProtectContents><x:ProtectObjects>False",
        "<x:EnableSelection>NoSelection</x:EnableSelection><x:AllowSort/>",
        "<x:Name>A&amp;B&lt;</x:Name>"})
    EXPECT_TRUE(head.contains(U(want))) << want;
  EXPECT_FALSE(head.contains(U("<x:Zoom>")));
  // A hidden level-2 column with WidthSet writes display:none, its outline level and a user-set
  // width; a visible column of width -1 writes a bare <col>.
  TMaskSubCols cols;
  cols.AddMask(10, false, 2).WidthSet = true;
  cols.AddMask(-1, true, 0);
  EXPECT_EQ(HExcelColumns(cols),
            U("<col style='display:none;mso-outline-level:2;mso-width-source:userset;"
              "mso-width-alt:24.37587;'><col>"));
}
