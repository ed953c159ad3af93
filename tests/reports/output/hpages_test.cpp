// Horizontal pages: the split under the three limits, growth, column masks, the output
// operation, joining pages and writing the result file, with and without spilling to disk.
#include "output_fixture.h"
#include "platform/rtl/codepage.h"
#include "reports/output/document_blocks.h"
#include "reports/output/horizontal_pages.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <csignal>
#include <sys/resource.h>

namespace {

// Columns written as "name:width[+allowance][^max][*span][T|F|N]": T through, F first and N
// next column of a TOGETHER range; a name starting with "-" is invisible.
void MakeCols(TCols& cols, const QStringList& specs) {
  // The spec is taken by value because its marks are cut from it in place: the leading "-" first,
  // then one trailing T, F or N, leaving "name:rest" to split at the colon. Every spec must
  // contain a colon, since the part after it is read without a check.
  for (QString s : specs) {
    TCol& c = cols.Add();
    if (s.startsWith(QLatin1Char('-'))) {
      c.Visible = false;
      s.remove(0, 1);
    }
    // Only the last character is tested, so a spec carries at most one of T, F and N: "t:2T"
    // becomes a through column "t:2", "c:2F" starts a range and "d:2N" continues it.
    if (s.endsWith(QLatin1Char('T'))) c.OnAllPages = true;
    if (s.endsWith(QLatin1Char('F'))) c.Together = 1;
    if (s.endsWith(QLatin1Char('N'))) c.Together = 2;
    if (c.OnAllPages || c.Together) s.chop(1);
    const QStringList nameRest = s.split(QLatin1Char(':'));
    c.FieldName = nameRest[0].toUpper();
    QString rest = nameRest[1];
    // Reads the digits after the mark into the given field and cuts mark and digits out of the
    // rest, so only the width is left; an absent mark leaves the field as it was. For "5+5^7", '+'
    // gives AddWidth 5 and rest "5^7", '^' gives MaxWidth 7 and rest "5", so Width is 5.
    const auto take = [&](QChar mark, qint32& into) {
      const int at = rest.indexOf(mark);
      if (at < 0) return;
      int end = at + 1;
      while (end < rest.size() && rest[end].isDigit()) ++end;
      into = rest.mid(at + 1, end - at - 1).toInt();
      rest.remove(at, end - at);
    };
    take(QLatin1Char('+'), c.AddWidth);
    take(QLatin1Char('^'), c.MaxWidth);
    take(QLatin1Char('*'), c.CurMaskSpan);
    c.Width = rest.toInt();
  }
}

// Each visible non-through column's page, as "a0 b0 c1".
QString Pages(const TCols& cols) {
  // Writes name, page index and width per column, as "a0w5"; through and invisible columns are
  // skipped because no single page holds them.
  QStringList out;
  for (int i = 0; i < cols.Count(); ++i) {
    const TCol& c = cols.GetItem(i);
    if (c.Visible && !c.OnAllPages)
      out << c.FieldName.toLower() + QString::number(c.HPage) + QLatin1Char('w') +
                 QString::number(c.Width);
  }
  return out.join(QLatin1Char(' '));
}

QString TableWidths(const THPageSlots& pageSlots) {
  QStringList out;
  for (const THPageSlot& s : pageSlots) out << QString::number(s.TableWidth);
  return out.join(QLatin1Char(','));
}

// A file that cannot be opened yields a marker instead of empty bytes, so a missing output never
// matches an expected empty file.
QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class HPagesTest : public OutputTest {
 protected:
  HPagesTest() : pages(&run) {}
  // SpoolThreshold is static and tests lower it to force spooling to disk; putting it back keeps
  // later tests on the default.
  ~HPagesTest() override { TRepLines::SpoolThreshold = kThreshold; }

  // Writes page 1 to a fresh file and returns its bytes.
  QByteArray Written() {
    // The old file is removed first, so bytes left by an earlier call cannot pass for this one's.
    const QString name = testsupport::TempFolder() + QStringLiteral("/page1.out");
    QFile::remove(name);
    pages.WriteFirstPage(name, false);
    return ReadAll(name);
  }

  static inline const qint64 kThreshold = TRepLines::SpoolThreshold;
  THRepsPages pages;
  TCols cols;
  THPageSlots pageSlots;
};

}  // namespace

// In "three columns with a through one" the through column t takes one of the three places on
// every page, so pages hold a,b then c,d then e, with widths 2+1+1=4, 4 and 2+1=3. In "a together
// range moves whole" a and b fill 7 of 10; the range c,d,e needs 6 more, so all three move to page
// 1 and f joins them there for 7. A limit of -1, and a column count of 0 in the first case, splits
// nothing.
TEST_F(HPagesTest, SplitUnderTheLimits) {
  struct Case {
    const char* name;
    QStringList cols;
    qint32 maxWidth, maxCols, maxMaskCols;
    const char* pages;
    const char* widths;
  } cases[] = {
      {"no limit: one page", {"a:5", "b:50", "c:500"}, -1, 0, -1, "a0w5 b0w50 c0w500", "555"},
      {"three columns with a through one",
       {"t:2T", "a:1", "b:1", "c:1", "d:1", "e:1"},
       -1,
       3,
       -1,
       "a0w1 b0w1 c1w1 d1w1 e2w1",
       "4,4,3"},
      {"the through column counts on every page",
       {"a:4", "t:3T", "b:4", "c:4"},
       10,
       -1,
       -1,
       "a0w4 b1w4 c2w4",
       "7,7,7"},
      {"filled exactly to the limit", {"a:5", "b:5", "c:1"}, 10, -1, -1, "a0w5 b0w5 c1w1", "10,1"},
      {"too wide: a page of its own, the one before keeps only the through column",
       {"t:2T", "a:20", "b:3"},
       10,
       -1,
       -1,
       "a1w20 b2w3",
       "2,22,5"},
      {"a together range moves whole",
       {"a:4", "b:3", "c:2F", "d:2N", "e:2N", "f:1"},
       10,
       -1,
       -1,
       "a0w4 b0w3 c1w2 d1w2 e1w2 f1w1",
       "7,7"},
      {"a range wider than a page stays together",
       {"a:4", "b:5F", "c:5N", "d:5N", "e:1"},
       10,
       -1,
       -1,
       "a0w4 b1w5 c1w5 d1w5 e2w1",
       "4,15,1"},
      {"mask columns",
       {"a:1*2", "b:1*2", "c:1*1", "d:1*2"},
       -1,
       -1,
       5,
       "a0w1 b0w1 c0w1 d1w1",
       "3,1"},
      {"invisible columns take no room", {"a:5", "-x:5", "b:5"}, 10, -1, -1, "a0w5 b0w5", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THRepsPages p(&run);
    TCols cs;
    THPageSlots ss;
    MakeCols(cs, c.cols);
    p.MaxWidth = c.maxWidth, p.MaxCols = c.maxCols, p.MaxMaskCols = c.maxMaskCols;
    // Empty part settings, so growth is off and allowances are ignored.
    p.Build(cs, ss, {});
    EXPECT_EQ(Pages(cs), QString::fromLatin1(c.pages));
    EXPECT_EQ(TableWidths(ss), QString::fromLatin1(c.widths));
    EXPECT_EQ(p.Count(), static_cast<int>(ss.size()));
  }
}

// With three columns a page, page 0 holds t, a and b and page 1 holds t and c; the invisible x
// takes no place. Offsets count mask sub-columns from the page's left edge, -1 where the column is
// absent: b starts at 3 on page 0 after t's span 2 and a's span 1, c at 2 on page 1 after t alone.
TEST_F(HPagesTest, VisibleNumbersAndMaskOffsets) {
  MakeCols(cols, {"t:1*2T", "a:1", "-x:1", "b:1*3", "c:1"});
  pages.MaxCols = 3;
  pages.Build(cols, pageSlots, {});
  // Index 3, because the invisible x still occupies index 2; visible numbers count only visible
  // columns from 1.
  const TCol& b = cols.GetItem(3);
  EXPECT_EQ(b.VisibleNo, 3);
  EXPECT_EQ(cols.GetItem(4).VisibleNo, 4);
  ASSERT_EQ(pages.Count(), 2);
  EXPECT_EQ(cols.GetItem(0).HPageOffsets, (std::vector<qint32>{0, 0}));
  EXPECT_EQ(b.HPageOffsets, (std::vector<qint32>{3, -1}));
  EXPECT_EQ(cols.GetItem(4).HPageOffsets, (std::vector<qint32>{-1, 2}));
}

// For "a failing trial keeps the accepted pages": growth 2 makes a 6, so a and b fill 10 and c,d
// make 7 on page 1; growth 3 makes a 7, pushing b to page 1, where b, c and d would need 11 and d
// would start a third page, so the result stays at growth 2.
TEST_F(HPagesTest, GrowthTakesTheLastTrialThatFits) {
  struct Case {
    const char* name;
    QStringList cols;
    qint32 maxWidth;
    const char* pages;
    const char* widths;
  } cases[] = {
      {"room for three of five", {"a:5+5", "b:5"}, 13, "a0w8 b0w5", "13"},
      {"no room", {"a:5+5", "b:5"}, 10, "a0w5 b0w5", "10"},
      {"capped at the maximum width", {"a:5+5^7", "b:5"}, 13, "a0w7 b0w5", "12"},
      {"no limit: the whole allowance", {"a:5+5", "b:5+2"}, -1, "a0w10 b0w7", "17"},
      // Widening a pushes c to page 2; c follows the trial although it does not grow, and
      // page 1 stays within its limit.
      {"a column that does not grow follows the trial",
       {"a:4+2", "b:4", "c:2", "d:5"},
       10,
       "a0w6 b0w4 c1w2 d1w5",
       "10,7"},
      // Growth 3 would need a third page at d; b and c keep the pages of growth 2.
      {"a failing trial keeps the accepted pages",
       {"a:4+5", "b:4", "c:2", "d:5"},
       10,
       "a0w6 b0w4 c1w2 d1w5",
       "10,7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THRepsPages p(&run);
    TCols cs;
    THPageSlots ss;
    MakeCols(cs, c.cols);
    p.MaxWidth = c.maxWidth;
    THPagesPartSettings part;
    part.Growth = true;
    p.Build(cs, ss, part);
    EXPECT_EQ(Pages(cs), QString::fromLatin1(c.pages));
    EXPECT_EQ(TableWidths(ss), QString::fromLatin1(c.widths));
  }
  // Without ADDWIDTH the allowance is ignored.
  MakeCols(cols, {"a:5+5", "b:5"});
  pages.Build(cols, pageSlots, {});
  EXPECT_EQ(Pages(cols), QStringLiteral("a0w5 b0w5"));
}

// With unit 5, a is 7 wide plus a left separator of 1, 8 in all, which rounds up to two units, 10,
// so its width becomes 10 - 1 = 9; b at 10 is already two units. c has no AutoMaskSpan and keeps
// 3.
TEST_F(HPagesTest, RoundingToMaskColumns) {
  MakeCols(cols, {"a:7", "b:10", "c:3"});
  cols.GetItem(0).AutoMaskSpan = cols.GetItem(1).AutoMaskSpan = true;
  cols.GetItem(0).LeftSepWidth = 1;
  THPagesPartSettings part;
  part.RoundToMask = true;
  part.MaskUnit = 5;
  pages.Build(cols, pageSlots, part);
  EXPECT_EQ(cols.GetItem(0).CurMaskSpan, 2);
  EXPECT_EQ(cols.GetItem(0).Width, 9) << "two units less its separator";
  EXPECT_EQ(cols.GetItem(1).CurMaskSpan, 2);
  EXPECT_EQ(cols.GetItem(1).Width, 10);
  EXPECT_EQ(cols.GetItem(2).Width, 3) << "no rounding flag";
}

// Through masks match "alias.field" or a bare field name regardless of case: "B.Name" matches NAME
// with alias B and "id" matches ID. EmptyFields pairs with EmptyValues by position: sum takes
// "0,NULL", and the "*" entry gives "x" to each column it does not exclude.
TEST_F(HPagesTest, ColumnMasksMarkThroughColumnsAndEmptyValues) {
  MakeCols(cols, {"id:1", "name:1", "sum:1"});
  cols.GetItem(1).Alias = QStringLiteral("B");
  cols.GetItem(2).ValueType = 3;
  cols.GetItem(2).OnAllPages = true;
  pages.ThroughMasks = QStringList{QStringLiteral("B.Name"), QStringLiteral("id")};
  pages.EmptyFields = QStringList{QStringLiteral("sum"), QStringLiteral("*,-B.NAME")};
  // Excludes sum from the wildcard entry as well, so sum holds only the two values of its own
  // entry.
  pages.EmptyFields[1] += QStringLiteral(",-SUM");
  pages.EmptyValues = QStringList{QStringLiteral("0,NULL"), QStringLiteral("x")};
  pages.ApplyColumnMasks(cols);
  EXPECT_TRUE(cols.GetItem(0).OnAllPages);
  EXPECT_TRUE(cols.GetItem(1).OnAllPages);
  EXPECT_FALSE(cols.GetItem(2).OnAllPages) << "cleared and not matched again";
  const auto& e = cols.GetItem(2).EmptyValues;
  ASSERT_EQ(e.size(), 2u);
  // With value type 3 on sum, "0" reads back as the number 0 and "NULL" as a null value.
  EXPECT_EQ(e[0].ToInt64(), 0) << "typed as the column";
  EXPECT_TRUE(e[1].IsNull());
  EXPECT_TRUE(cols.GetItem(1).EmptyValues.empty()) << "excluded";
  ASSERT_EQ(cols.GetItem(0).EmptyValues.size(), 1u);
  EXPECT_EQ(cols.GetItem(0).EmptyValues[0].ToString(), QStringLiteral("x"));
}

// Mask columns: a spans A:B, b is C, c is D:F and d is G; with three columns a page, a, b and c
// are on page 1 and d alone on page 2. Freezing counts page 1's mask columns: up to c gives 2+1+3
// = 6, two columns give a and b, 3, and nine are capped at page 1's six. A title range that is
// reversed or ends on page 2 gives no text, and a count of 0 no freeze.
TEST_F(HPagesTest, SheetColumnsFreezeAndPrintTitles) {
  MakeCols(cols, {"a:1*2", "b:1", "c:1*3", "d:1"});
  pages.RepType = rtHExcel;
  pages.MaxCols = 3;
  struct Case {
    const char* name;
    QString freezeText;  // FREEZECOLS as the key records it: the text and the count
    qint32 freezeCount;
    QString first, last, text;
    qint32 freeze;
    const char* titles;
  } cases[] = {
      {"by name", "c", -1, "b", "c", "", 6, "$C:$F"},
      {"by number", "2", 2, "a", "a", "", 3, "$A:$B"},
      {"more than there are", "9", 9, "c", "b", "", 6, "" /* reversed */},
      {"a column on page 2 only", "d", -1, "a", "d", "", -1, ""},
      {"explicit text", "", 0, "", "", "$A:$Z", -1, "$A:$Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, because Build leaves a freeze already set for the sheet untouched.
    pages.FreezeCols = pages.DefFreezeCols = -1;
    pages.PrintTitleCols.clear();
    THPagesPartSettings part;
    part.FreezeColsText = c.freezeText;
    part.FreezeColsCount = c.freezeCount;
    part.PrintTitleColsFirst = c.first;
    part.PrintTitleColsLast = c.last;
    part.PrintTitleColsText = c.text;
    pages.Build(cols, pageSlots, part);
    EXPECT_EQ(pages.FreezeCols, c.freeze);
    EXPECT_EQ(pages.DefFreezeCols, c.freeze);
    EXPECT_EQ(pages.PrintTitleCols, QString::fromLatin1(c.titles));
    // Joins the pages Build made so the next case starts from one page again.
    pages.JoinPages({}, false);
  }
  // A value already set for the sheet stays; the default for the next sheet follows the part.
  pages.FreezeCols = 1;
  THPagesPartSettings part;
  part.FreezeColsCount = 1;
  pages.Build(cols, pageSlots, part);
  EXPECT_EQ(pages.FreezeCols, 1);
  EXPECT_EQ(pages.DefFreezeCols, 2);
}

// Kind 2 is a line of output; in the RTF case kind 4 carries the page break, and a paragraph mark
// precedes the next line. Under STICK TAIL only a tail's first text joins the line before it. Case
// mapping leaves HTML tags and entities as written but maps a whole text line.
TEST_F(HPagesTest, AddOutputMapsSticksAndEncodes) {
  struct Step {
    int kind;
    const char* text;
    bool inTail = false;
  };
  struct Case {
    const char* name;
    TRepType type;
    qint32 caseMode;
    TStickMode stick;
    bool dos;
    std::vector<Step> steps;
    QByteArray bytes;
  } cases[] = {
      {"lines", rtText, 0, smLines, false, {{2, "a"}, {2, "b"}}, "a\r\nb\r\n"},
      {"STICK ALL: one line, no break at the end",
       rtText,
       0,
       smAll,
       false,
       {{2, "a"}, {2, "b"}, {3, "c"}},
       "abc"},
      {"STICK TAIL joins the tail's first text",
       rtText,
       0,
       smTail,
       false,
       {{2, "row"}, {2, "t1", true}, {2, "t2", true}, {2, "next"}, {2, "t3", true}},
       "rowt1\r\nt2\r\nnextt3\r\n"},
      {"UPPER maps whole text lines",
       rtText,
       1,
       smLines,
       false,
       {{2, "<b>abc&x;</b>"}},
       "<B>ABC&X;</B>\r\n"},
      {"UPPER leaves markup alone",
       rtHTML,
       1,
       smLines,
       false,
       {{2, "<td class=s0>ab&nbsp;\xd1\x8f</td>"}},
       "<td class=s0>AB&nbsp;\xdf</td>\r\n"},
      {"LOWER", rtHExcel, -1, smLines, false, {{2, "<TD>AB</TD>"}}, "<TD>ab</TD>\r\n"},
      {"ASCII writes code page 866", rtText, 0, smLines, true, {{2, "\xd0\x96"}}, "\x86\r\n"},
      {"a character without a code",
       rtHTML,
       0,
       smLines,
       false,
       {{2, "\xe2\x82\xac\xe2\x88\x9e"}},
       "\x88&#8734;\r\n"},
      {"the same in text", rtText, 0, smLines, false, {{2, "\xe2\x88\x9e\x01"}}, "??\r\n"},
      {"RTF: a paragraph after a page break",
       rtRTF,
       0,
       smLines,
       false,
       {{2, "x"}, {4, "\\page"}, {2, "y"}, {2, "z"}},
       "x\r\n\\page\r\n\\par\r\ny\r\nz\r\n"},
  };
  // Lines copied, or taken from the writer's buffer as body rows are: the same file.
  for (const bool take : {false, true}) {
    // Every case must give the same bytes whether lines are copied or taken, and under the default
    // threshold or one of 3 bytes that spools almost every line to disk.
    for (const qint64 threshold : {kThreshold, qint64(3)}) {
      TRepLines::SpoolThreshold = threshold;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " threshold " + std::to_string(threshold) +
                     (take ? " taken" : " copied"));
        THRepsPages p(&run);
        p.RepType = c.type;
        p.CaseMode = c.caseMode;
        p.Stick = c.stick;
        p.Dos = c.dos;
        p.AddPage();
        QString buffer;
        for (const Step& s : c.steps) {
          p.InTail = s.inTail;
          buffer.resize(0);  // the writer's buffer, filled again for every line
          buffer.append(QString::fromUtf8(s.text));
          if (take)
            p.TakeOutput(0, buffer, s.kind);
          else
            p.AddOutput(0, buffer, s.kind);
        }
        const QString name = testsupport::TempFolder() + QStringLiteral("/out.txt");
        p.WriteFirstPage(name, false);
        EXPECT_EQ(ReadAll(name), c.bytes);
      }
    }
  }
}

// The capture list collects what goes to page index 0, copied or taken, and nothing written to the
// second page.
TEST_F(HPagesTest, LastOutputKindAndCapture) {
  pages.AddPage();
  pages.AddPage();
  QStringList captured;
  pages.Capture = &captured;
  pages.AddOutput(0, QStringLiteral("a"), 1);
  EXPECT_EQ(pages.LastOutKind, 1);
  pages.AddOutput(0, QStringLiteral("</table>"), 3);
  EXPECT_EQ(pages.LastOutKind, 1) << "frame and table closes leave the kind";
  pages.AddOutput(1, QStringLiteral("b"), 4);
  EXPECT_EQ(pages.LastOutKind, 1) << "only page 1 counts";
  pages.AddOutput(0, QStringLiteral("c"), 2);
  EXPECT_EQ(pages.LastOutKind, 2);
  QString row = QStringLiteral("d");
  pages.TakeOutput(0, row, 2);
  EXPECT_EQ(captured, (QStringList{"a", "</table>", "c", "d"}));
}

// A threshold of 2 bytes puts the lines into a spool file. Each head line goes in at HeadPos,
// which then moves past it, so h1 and h2 keep their order; setting HeadPos back to 0 puts h0
// before them, and all head lines come before the body.
TEST_F(HPagesTest, HeadLinesComeFirstInTheirOrder) {
  TRepLines::SpoolThreshold = 2;
  pages.AddPage();
  pages.AddOutput(0, QStringLiteral("body1"), 2);
  pages.AddOutput(0, QStringLiteral("body2"), 2);
  TRepLines& lines = pages.GetItem(0).Lines;
  lines.InsertHeadLine(QStringLiteral("h1"));
  lines.InsertHeadLine(QStringLiteral("h2"));
  lines.HeadPos = 0;
  lines.InsertHeadLine(QStringLiteral("h0"));
  EXPECT_EQ(Written(), QByteArray("h0\r\nh1\r\nh2\r\nbody1\r\nbody2\r\n"));
  EXPECT_FALSE(lines.SpoolName().isEmpty());
  EXPECT_EQ(
      QFile(lines.SpoolName()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther),
      QFileDevice::Permissions())
      << "the spool is the owner's only";
  // After ClearAll the page still writes a file, empty, which ReadAll returns as empty bytes
  // rather than its marker.
  lines.ClearAll();
  EXPECT_TRUE(lines.IsEmpty());
  EXPECT_EQ(Written(), QByteArray());
}

// The callback gets whether a deferred open or a first close is replayed and the page's zero-based
// index, and its output lands on page 0 ahead of that page's lines: open1 before p2a, close2
// before p3. Row counts add, 2 + 3 = 5, and 5 page lines plus 2 callback lines make 7; page 4 made
// no table call and gets none.
TEST_F(HPagesTest, JoinPagesReplaysDeferredTableCalls) {
  for (const qint64 threshold : {kThreshold, qint64(4)}) {
    SCOPED_TRACE(threshold);
    TRepLines::SpoolThreshold = threshold;
    THRepsPages p(&run);
    THPageSlots s;
    // Attached slots grow with each AddPage and shrink to one when the pages join.
    p.AttachSlots(s);
    for (int i = 0; i < 4; ++i) p.AddPage();
    EXPECT_EQ(s.size(), 4u);
    EXPECT_FALSE(p.GetItem(0).DeferFirstTableCall);
    p.AddOutput(0, QStringLiteral("p1"), 2);
    p.GetItem(0).RowCount = 2;
    // Page 2 opened its table; page 3 first closed one; page 4 made no table call.
    p.GetItem(1).DeferFirstTableCall = false;
    p.GetItem(1).DeferredTableOpen = true;
    p.AddOutput(1, QStringLiteral("p2a"), 2);
    p.AddOutput(1, QStringLiteral("p2b"), 2);
    p.GetItem(1).RowCount = 3;
    p.GetItem(2).DeferFirstTableCall = false;
    p.AddOutput(2, QStringLiteral("p3"), 2);
    p.GetItem(2).TableOpen = true;
    p.AddOutput(3, QStringLiteral("p4"), 2);
    QStringList calls;
    bool finished = false;
    p.JoinPages(
        [&](bool open, int page) {
          calls << (open ? QStringLiteral("open") : QStringLiteral("close")) +
                       QString::number(page);
          p.AddOutput(0, open ? QStringLiteral("<t>") : QStringLiteral("</t>"), 2);
        },
        true, [&] { finished = true; });
    EXPECT_EQ(calls, (QStringList{"open1", "close2"}));
    EXPECT_TRUE(finished);
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(p.GetItem(0).RowCount, 5);
    EXPECT_FALSE(p.GetItem(0).TableOpen) << "the last page's state";
    EXPECT_EQ(p.GetItem(0).Lines.Count(), 7);
    const QString name = testsupport::TempFolder() + QStringLiteral("/joined.txt");
    p.WriteFirstPage(name, false);
    EXPECT_EQ(ReadAll(name), QByteArray("p1\r\n<t>\r\np2a\r\np2b\r\n</t>\r\np3\r\np4\r\n"));
    p.DetachSlots(s);
  }
}

// A spool whose buffered bytes cannot reach the disk must not be read back short when pages
// join: the run ends naming the file instead of writing a page that lost lines.
TEST_F(HPagesTest, JoinFailsWhenASpoolCannotBeFlushed) {
  // The low threshold makes page 2 spool; its first table call is not deferred, so joining only
  // has its lines to read back.
  TRepLines::SpoolThreshold = 4;
  THRepsPages p(&run);
  p.AddPage();
  p.AddPage();
  p.GetItem(1).DeferFirstTableCall = false;
  p.AddOutput(0, QStringLiteral("p1"), 2);
  // Files may not grow beyond 64 bytes while page 2 spools (the writes stay buffered).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that passing the size limit fails the write instead of ending the test
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int i = 0; i < 40; ++i) p.AddOutput(1, QStringLiteral("line %1 of page two").arg(i), 2);
  const QString spool = p.GetItem(1).Lines.SpoolName();
  errors.clear();
  EXPECT_THROW(p.JoinPages({}, false), ERepsAbort);
  // Limit and handler are restored before the assertions, since a failing ASSERT returns at once
  // and would leave them in place.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(spool)) << errors[0].toStdString();
  // Checked so the contains test above cannot pass on an empty spool name.
  EXPECT_FALSE(spool.isEmpty());
}

// Append keeps the old bytes; without it the file is replaced. The failure cases open a path in a
// folder that does not exist and a directory itself; the message carries the errno of the failed
// open and the file name.
TEST_F(HPagesTest, ResultFileAppendsOrFailsWithTheSystemError) {
  const QString name = testsupport::TempFolder() + QStringLiteral("/result.txt");
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("old\r\n");
  }
  pages.AddPage();
  pages.AddOutput(0, QStringLiteral("new"), 2);
  pages.WriteFirstPage(name, true);
  EXPECT_EQ(ReadAll(name), QByteArray("old\r\nnew\r\n"));
  pages.WriteFirstPage(name, false);
  EXPECT_EQ(ReadAll(name), QByteArray("new\r\n"));

  struct Case {
    QString file;
    int err;
  } cases[] = {
      {testsupport::TempFolder() + QStringLiteral("/no/such/folder/r.txt"), ENOENT},
      {testsupport::TempFolder(), EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    errors.clear();
    EXPECT_THROW(pages.WriteFirstPage(c.file, false), ERepsAbort);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], U("Ошибка номер ") + QString::number(c.err) + U(" открытия файла: ") +
                             c.file + U("\r\nВозможно файл заблокирован другой программой."));
  }
  EXPECT_TRUE(QDir(testsupport::TempFolder()).exists());
}

// Each page's piece of the table stands in a table of its own; in a spreadsheet each table
// shows its own page's columns, also the one replayed on page 1 when the pages join.
TEST_F(HPagesTest, BodyRowsOnTwoPagesJoinAsTwoTables) {
  // Columns a and b take page 1 and c page 2, two columns a page. Rows are written to each page
  // and the tables closed; on joining the callback closes page 1's table and opens one for the
  // joined page, so the output holds two tables.
  for (const TRepType type : {rtHTML, rtHExcel})
    for (const qint64 threshold : {kThreshold, qint64(3)}) {
      SCOPED_TRACE(std::to_string(type) + " threshold " + std::to_string(threshold));
      TRepLines::SpoolThreshold = threshold;
      THRepsPages p(&run);
      p.RepType = type;
      TRepStyles styles{0};
      TCols cs;
      TGroupBys groups;
      THPageSlots ss;
      MakeCols(cs, {"a:4", "b:4", "c:9"});
      p.MaxCols = 2;
      p.Build(cs, ss, {});
      TPageRowsPart part;
      part.RepType = type;
      part.Styles = &styles;
      part.Cols = &cs;
      part.Groups = &groups;
      orvReps_LevelRows::BuildPageRows(part, ss);
      TDocRun doc;
      doc.Pages = &p;
      doc.Part = &part;
      doc.IsGraphic = true;
      doc.TableTag = QStringLiteral("t");
      int row = 0;
      // A cell's text is its column's lower-case name and the row number, as "a1", showing which
      // row and column wrote it.
      doc.SetValueText = [&](TCol& c) { c.Text = c.FieldName.toLower() + QString::number(row); };
      for (row = 1; row <= 2; ++row) orvReps_DocWriters::WriteBodyRow(doc, false);
      orvReps_DocWriters::CloseTables(doc);
      p.JoinPages(
          [&](bool open, int page) {
            orvReps_DocWriters::TableClose(doc, 0);
            if (open) orvReps_DocWriters::TableOpen(doc, 0, page);
          },
          false);
      const QString name = testsupport::TempFolder() + QStringLiteral("/two.htm");
      p.WriteFirstPage(name, false);
      const QByteArray bytes = ReadAll(name);
      // Splitting at '\n' leaves an empty ninth piece after the last line break, hence 9 lines for
      // 8 expected.
      QList<QByteArray> lines = bytes.split('\n');
      // The column elements follow each table opening in a spreadsheet.
      QList<QByteArray> cols;
      for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("<col")) cols << lines.takeAt(i--);
      ASSERT_EQ(lines.size(), 9) << bytes.toStdString();
      // Page 1's table with a and b, then page 2's with c, closed and opened between them.
      const char* const want[] = {"<table t>", "a1", "a2", "</table>",
                                  "<table t>", "c1", "c2", "</table>"};
      for (int i = 0; i < 8; ++i) EXPECT_TRUE(lines[i].contains(want[i])) << i << lines[i].data();
      EXPECT_TRUE(lines[1].contains("b1") && !lines[1].contains("c1"));
      // The first table's column elements are for a and b, the second's for c; c's width 9 differs
      // from a's 4, so the second list must not equal the start of the first.
      if (type == rtHExcel) {
        ASSERT_EQ(cols.size(), 2);
        EXPECT_EQ(cols[0].count("<col"), 2);
        EXPECT_EQ(cols[1].count("<col"), 1);
        EXPECT_NE(cols[1], cols[0].mid(0, cols[1].size()));
      }
      EXPECT_EQ(testsupport::XmllintComplaints(name, true), QString());
    }
}
