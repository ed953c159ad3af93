// Each format's writer over the same rows: the style sheet, the table opening and the rows of
// text, HTML and spreadsheet HTML against golden files; the formats whose writers have no
// rows yet.
#include "output_fixture.h"
#include "reports/output/format_writer.h"
#include "reports/output/styles.h"
#include "reports/output/virtual_rows.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Three rows over three sub-columns: a title across the table, a body row with a centred
// wrapping cell and a red right-aligned amount, and a hidden row one outline level down.
class WriterRows {
 public:
  explicit WriterRows(TRepType type) : type_(type) {
    for (int w : {6, 8, 10}) mask_.AddMask(w, true, 0);
    title_.HAlign = 3;
    title_.FontStyleSet = true;
    title_.FontStyle = 1;
    wrap_.Wrap = 1;
    wrap_.VAlign = 3;
    amount_.HAlign = 4;
    amount_.Color = 0x0000FF;
    for (TCellProp* p : {&title_, &wrap_, &amount_, &plain_}) {
      p->FontName = QStringLiteral("Arial");
      p->FontSize = 20;
      p->BorderWidths = {10, 10, 10, 10};
      p->Margins = {0, 0, 0, 0};
    }
    AddRow({{0, 2, "Итоги &lt;года&gt;", &titleRef_}});
    AddRow({{0, 0, "Север", &plainRef_},
            {1, 1, "long words wrap here", &wrapRef_},
            {2, 2, "-12.50", &amountRef_}});
    AddRow({{0, 1, "hidden", &plainRef_}, {2, 2, "7", &amountRef_}});
    rows_.back()->Outline.Level = 1;
    rows_.back()->Outline.Hidden = true;
  }

  // The style sheet after the rows, as the document head writes it, then the table.
  QString Document() {
    const TFormatWriter& w = *FormatWriter(type_);
    QString body;
    if (type_ != rtText) body = w.TableOpen(QStringLiteral("border=0"), &mask_) + kCrLf;
    QString line;
    for (auto& row : rows_) {
      row->Write(line);
      body += line + kCrLf;
    }
    if (type_ != rtText) body += QStringLiteral("</table>") + kCrLf;
    QString css;
    w.WriteStyleSheet(styles_, css, *out_, &mask_, nullptr, nullptr);
    return type_ == rtText
               ? body
               : QStringLiteral("<HTML><HEAD>") + css + QStringLiteral("</HEAD><BODY>") + kCrLf +
                     body + QStringLiteral("</BODY></HTML>") + kCrLf;
  }

  TRepsOutput* out_ = nullptr;

 private:
  struct Cell {
    int first, last;
    const char* text;
    const TCellProp* const* props;
  };
  void AddRow(std::initializer_list<Cell> cells) {
    rows_.push_back(
        std::make_unique<TVirRow>(type_, &styles_, &mask_, QString(), QString(), type_ == rtText));
    for (const Cell& c : cells) {
      texts_.push_back(std::make_unique<QString>(QString::fromUtf8(c.text)));
      TVirCellSpec s;
      s.FirstCol = c.first, s.LastCol = c.last;
      s.TextRef = texts_.back().get();
      s.PropsRef = c.props;
      s.LeftSep = s.RightSep = QStringLiteral("|");
      s.LeftSepWidth = s.RightSepWidth = 1;
      rows_.back()->AddCell(s);
    }
    rows_.back()->Prepare();
  }

  const QString kCrLf = QStringLiteral("\r\n");
  TRepType type_;
  TRepStyles styles_{0};
  TMaskSubCols mask_;
  TCellProp title_, wrap_, amount_, plain_;
  const TCellProp* titleRef_ = &title_;
  const TCellProp* wrapRef_ = &wrap_;
  const TCellProp* amountRef_ = &amount_;
  const TCellProp* plainRef_ = &plain_;
  std::vector<std::unique_ptr<QString>> texts_;
  std::vector<std::unique_ptr<TVirRow>> rows_;
};

class FormatWriters : public OutputTest {};

}  // namespace

TEST_F(FormatWriters, EachWriterMatchesItsGoldenFile) {
  const struct {
    TRepType type;
    const char* golden;
  } cases[] = {
      {rtText, "writer_text.txt"}, {rtHTML, "writer_html.htm"}, {rtHExcel, "writer_sheet.xls"}};
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    WriterRows rows(c.type);
    rows.out_ = &out;
    const QByteArray got = rows.Document().toUtf8();
    const QString golden = testsupport::GoldenFile(QString::fromLatin1(c.golden));
    QFile g(golden);
    if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN")) {
      ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
      g.write(got);
      continue;
    }
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(got, g.readAll());
    if (c.type == rtText) continue;
    const QString file = dir.filePath(QString::fromLatin1(c.golden));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(got);
    f.close();
    EXPECT_EQ(testsupport::XmllintComplaints(file, true), QString());
  }
}

// A flat-ODS or RTF row needs the run it is written for (the sheet, the colour and font
// tables); both formats break pages, sheets and files. The other report types write no
// document at all.
TEST_F(FormatWriters, FormatsWithoutRowsWriteNothing) {
  for (TRepType t : {rtFlatODS, rtRTF}) {
    const TFormatWriter* w = FormatWriter(t);
    ASSERT_NE(w, nullptr);
    TRepStyles styles{0};
    TMaskSubCols mask;
    mask.AddMask(5, true, 0);
    TVirRow row(t, &styles, &mask, QString(), QString(), false);
    const QString text = QStringLiteral("cell");
    TVirCellSpec s;
    s.TextRef = &text;
    row.AddCell(s);
    QString line = QStringLiteral("left over");
    row.Write(line);
    EXPECT_EQ(line, QString());
    for (int kind : {1, 2, 3})
      EXPECT_NE(w->BreakProc(kind, true), nullptr) << kind;
  }
  for (TRepType t : {rtNone, rtExcel, rtReps}) EXPECT_EQ(FormatWriter(t), nullptr);
}
