// What the data grid shows beside the values: column widths measured from the fields and
// their captions, hints and text styles from the list's descriptions, and the screen row the
// current record keeps after the data changed.
#include "dbgrid_fixture.h"

#include "controls/text_styles.h"
#include "db/data_source.h"
#include "db/metadata_registry.h"
#include "db/list_dataset.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/graphics.h"

namespace {

// Measures with the fixed 7-pixel font, so widths are exact.
template <class G = TFDBGrid>
class TFixedMetric : public G {
 public:
  using G::G;

 protected:
  TCanvas* MeasureCanvas() override { return &canvas_; }

 private:
  TRecordingCanvas canvas_;
};
using TFixedMetricGrid = TFixedMetric<>;

TEST(GridWidths, FromDisplayWidthAndCaptionInCharacters) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->FieldDefs().Add("NOTE", ftString, 20);
  ds->CreateDataSet();
  ds->FieldByName("ID")->SetDisplayWidth(6);
  ds->FieldByName("NAME")->SetDisplayWidth(10);
  ds->FieldByName("NAME")->SetDisplayLabel(QStringLiteral("Полное наименование организации"));
  ds->FieldByName("NOTE")->SetDisplayWidth(12);
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  auto* grid = dbgridtest::GridOver<TFixedMetricGrid>(&owner, source);
  // A character is "0" + 1 = 8 pixels; the caption counts when it is the longer.
  struct Case {
    const char* field;
    int width;
  };
  const Case cases[] = {{"ID", 6 * 8}, {"NAME", 31 * 8}, {"NOTE", 12 * 8}};
  ASSERT_EQ(grid->Columns()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].field);
    EXPECT_EQ(grid->Column(i)->FieldName(), cases[i].field);
    EXPECT_EQ(grid->Column(i)->Width(), cases[i].width);
    EXPECT_EQ(grid->ColWidths(grid->VectorToGrid(i)), cases[i].width) << "the grid column too";
  }
  // A width set by hand stays through a new layout.
  grid->Column(2)->SetWidth(150);
  grid->RelayoutColumns();
  EXPECT_EQ(grid->Column(2)->Width(), 150);
  EXPECT_EQ(grid->Column(0)->Width(), 6 * 8);
}

class THintAnswer : public TObject {
 public:
  void Answer(int x, int, QString& text) { text = QStringLiteral("x=%1").arg(x); }
};

class GridLookDemo : public dbgridtest::DemoList {
 protected:
  int ColumnOf(TOrvCustomDBGrid* g, const char* field) {
    for (int i = 0; i < g->Columns()->Count(); ++i)
      if (g->Column(i)->FieldName() == field) return i;
    return -1;
  }
  // The middle of a data cell of the column in the first data row.
  TPoint CellPoint(TOrvCustomDBGrid* g, int column) {
    const TRect r = g->CellRect(g->VectorToGrid(column), g->GetFixedRows());
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

// A text line of the fixed font is 13 + 5 pixels high, plus the row line when rows are lined.
TEST(GridRowHeights, LinesPerRecordAndTitleLinesMultiplyTheLine) {
  struct Case {
    int rowLines, titleLines;
    bool rowLined;
    int row, title;
  } cases[] = {
      {1, 1, true, 19, 18},  {3, 1, true, 57, 18}, {1, 2, true, 19, 36},
      {2, 3, false, 36, 54}, {0, 0, true, 19, 18},  // nothing below one line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowLines << "/" << c.titleLines << "/" << c.rowLined);
    TComponent owner(nullptr);
    auto* grid = new TFixedMetricGrid(&owner);
    grid->AfterConstruction();
    grid->SetViewportSize(640, 400);
    TOrvDBGridOptions options = grid->Options();
    if (!c.rowLined) options -= TOrvDBGridOptions{dgRowLines};
    grid->SetOptions(options);
    grid->SetRowLines(c.rowLines);
    grid->SetTitleLines(c.titleLines);
    grid->RebuildVectors();
    EXPECT_EQ(grid->DefaultRowHeight(), c.row);
    ASSERT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->RowHeights(0), c.title);
    EXPECT_EQ(grid->RowHeights(1), c.row);
  }
  // The record grid: a field row is as many lines high.
  TComponent owner(nullptr);
  auto* card = new TFixedMetric<TOrvDBRecGrid>(&owner);
  card->AfterConstruction();
  card->SetRowLines(3);
  card->RebuildVectors();
  EXPECT_EQ(card->DefaultRowHeight(), 57);
}

// The title row grows with the tallest title font of the columns; without titles no row is
// reserved for them.
TEST(GridRowHeights, TheTallestTitleFontSetsTheTitleRow) {
  TComponent owner(nullptr);
  auto* grid = new TFDBGrid(&owner);
  grid->AfterConstruction();
  grid->SetViewportSize(640, 400);
  grid->Columns()->SetCustomized(true);
  for (const char* name : {"A", "B"})
    grid->Columns()->Add()->SetFieldName(QString::fromLatin1(name));
  grid->RebuildVectors();
  const int plain = grid->RowHeights(0);
  grid->Column(1)->Title()->Font()->SetSize(grid->TitleFont()->Size() * 3);
  grid->RebuildVectors();
  EXPECT_GT(grid->RowHeights(0), plain + plain / 2);
  EXPECT_EQ(grid->RowHeights(1), grid->DefaultRowHeight()) << "data rows keep the grid font";
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgTitles});
  EXPECT_EQ(grid->FixedRows(), 0);
  EXPECT_EQ(grid->RowHeights(0), grid->DefaultRowHeight());
}

TEST_F(GridLookDemo, HintsComeFromTheDescriptionUnlessARequestAnswers) {
  Open(QStringLiteral("справочник_организации"));
  TPropDesc* inn = orvdblists::FieldPropDesc(list->FieldByName("INN"));
  ASSERT_NE(inn, nullptr);
  inn->SetFieldHint(QStringLiteral("ИНН организации, 10 или 12 цифр"));
  const int innCol = ColumnOf(grid, "INN"), nameCol = ColumnOf(grid, "NAME");
  ASSERT_GE(innCol, 0);
  ASSERT_GE(nameCol, 0);
  const TPoint atInn = CellPoint(grid, innCol), atName = CellPoint(grid, nameCol);

  grid->DoMouseMove({}, atInn.X, atInn.Y);
  EXPECT_TRUE(grid->ShowHint());
  EXPECT_EQ(grid->Hint(), "ИНН организации, 10 или 12 цифр");
  // A hint no different from the caption says nothing: no hint at all.
  grid->DoMouseMove({}, atName.X, atName.Y);
  EXPECT_FALSE(grid->ShowHint());
  // The hint is the column's, on every row of it.
  const TRect lower = grid->CellRect(grid->VectorToGrid(innCol), grid->GetFixedRows() + 3);
  grid->DoMouseMove({}, lower.Left + 2, lower.Top + 2);
  EXPECT_TRUE(grid->ShowHint());
  EXPECT_EQ(grid->Hint(), "ИНН организации, 10 или 12 цифр");

  // A handler of HintRequest answers for every cell.
  THintAnswer answer;
  grid->HintRequest.Bind<&THintAnswer::Answer>(&answer);
  grid->DoMouseMove({}, atName.X, atName.Y);
  EXPECT_EQ(grid->Hint(), QStringLiteral("x=%1").arg(atName.X));
}

TEST_F(GridLookDemo, ColumnStylesFromTheDescriptionPerGridKind) {
  Open(QStringLiteral("справочник_организации"));
  TPropDesc* name = orvdblists::FieldPropDesc(list->FieldByName("NAME"));
  ASSERT_NE(name, nullptr);
  // First word for record grids, second for ordinary ones; an unknown name keeps the default.
  name->StyleNames[0] = QStringLiteral("Tree1;GroupFixedFormat");
  name->StyleNames[1] = QStringLiteral("Tree1;GroupFormat");
  name->StyleNames[2] = QStringLiteral(";НетТакогоСтиля");
  TFDBGrid* g = dbgridtest::GridOver(owner.get(), source);
  TOrvDBVector* column = g->Column(ColumnOf(g, "NAME"));
  TOrvDBVector* other = g->Column(ColumnOf(g, "INN"));
  TTextStyles* styles = TextStyles();
  EXPECT_EQ(column->GetKindFormat(0), styles->FindStyle("GroupFixedFormat")->Format());
  EXPECT_EQ(column->GetKindFormat(1), styles->FindStyle("GroupFormat")->Format());
  EXPECT_EQ(column->GetKindFormat(2), other->GetKindFormat(2)) << "unknown style: the default";
  EXPECT_NE(other->GetKindFormat(1), column->GetKindFormat(1)) << "no style named: the default";
  EXPECT_EQ(column->GetKindFormat(1)->Font()->Color(), 0x000080);
}

// The screen row of the current record after a delete in a long list.
TEST(GridKeepRow, AfterADeleteTheNextRecordStandsOnTheSameRow) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->CreateDataSet();
  for (int i = 1; i <= 200; ++i) ds->AppendRecord({Variant(i)});
  ds->First();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  grid->SetOptions(grid->Options() - TOrvDBGridOptions{dgConfirmDelete});
  const int visible = grid->VisibleRowCount();
  ASSERT_GT(visible, 8);
  const auto screenRow = [&] { return grid->GetRow() - grid->GetFixedRows() + 1; };
  struct Case {
    int recNo;  // placed on screen row `row` by moves up from the end of the window
    int row;
  };
  const Case cases[] = {{120, 3}, {150, visible - 2}, {100, 1}, {60, visible / 2}, {40, visible}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recNo);
    ds->First();  // a jump forward leaves the record on the last row
    ds->SetRecNo(c.recNo + (visible - c.row));
    grid->MoveByDistance(-(visible - c.row));
    grid->EndFastScroll();
    ASSERT_EQ(ds->RecNo(), c.recNo);
    ASSERT_EQ(screenRow(), c.row);
    const int next = ds->FieldByName("ID")->AsInteger() + 1;
    quint16 key = VK_DELETE;
    grid->SendKeyDown(key, {ssCtrl});
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), next);
    EXPECT_EQ(screenRow(), c.row);
    EXPECT_EQ(grid->RememberedRow(), 0);
  }
}

}  // namespace

namespace {

// Texts painted into the data cells of a grid (the recording canvas's 7-pixel font).
QStringList PaintedTexts(TFDBGrid* grid, QStringList* fills = nullptr) {
  TRecordingCanvas canvas;
  grid->PaintTo(canvas);
  QStringList texts;
  for (const QString& call : canvas.Calls) {
    if (call.startsWith(QLatin1String("TextRect "))) {
      const qsizetype from = call.indexOf(QLatin1Char('\''));
      texts << call.mid(from + 1, call.size() - from - 2);
    }
    if (fills != nullptr && call.startsWith(QLatin1String("FillRect "))) *fills << call;
  }
  return texts;
}

// A text wider than its column is cut at the end and ends in "..."; a column wide enough
// shows it whole. A text style changed at run time is the look of the grids' data cells.
TEST(GridCellLook, LongTextsEndInDotsAndChangedStylesPaintNewGrids) {
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add("NAME", ftString, 60);
  ds->CreateDataSet();
  const QString name = QStringLiteral("Общество с ограниченной ответственностью «Ёлка»");
  ds->AppendRecord({Variant(name)});
  ds->First();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  TFDBGrid* grid = dbgridtest::GridOver(&owner, source);
  const int column = grid->VectorToGrid(0);

  grid->SetColWidths(column, 120);
  QStringList texts = PaintedTexts(grid).filter(QStringLiteral("..."));
  ASSERT_EQ(texts.size(), 1) << PaintedTexts(grid).join('|').toStdString();
  const QString cut = texts.first();
  EXPECT_TRUE(name.startsWith(cut.chopped(3))) << cut.toStdString();
  EXPECT_LE(cut.size() * TRecordingCanvas::CharWidth, 120) << cut.toStdString();
  EXPECT_GT(cut.size(), 8) << "as much of the text as fits";
  grid->SetColWidths(column, 12);
  texts = PaintedTexts(grid);
  EXPECT_FALSE(texts.contains(name));
  grid->SetColWidths(column, name.size() * TRecordingCanvas::CharWidth + 20);
  EXPECT_TRUE(PaintedTexts(grid).contains(name));

  // The data cells' colour comes from the style "BaseFormat" (found whatever the letter case):
  // changed at run time, it paints the grids made afterwards and those already there.
  TTextFormat* base = TextStyles()->FindStyle(QStringLiteral("baseformat"))->Format();
  const TColor was = base->Color();
  base->SetColor(0x00123456);
  TFDBGrid* after = dbgridtest::GridOver(&owner, source);
  QStringList fills, oldFills;
  PaintedTexts(after, &fills);
  PaintedTexts(grid, &oldFills);
  base->SetColor(was);
  EXPECT_FALSE(fills.filter(QStringLiteral("brush=$00123456")).isEmpty()) << fills.join('\n').toStdString();
  EXPECT_FALSE(oldFills.filter(QStringLiteral("brush=$00123456")).isEmpty())
      << "data cells take the style itself: a grid made before paints it too";
}

}  // namespace
