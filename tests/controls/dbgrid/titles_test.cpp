// Multi-level titles from group descriptors: which titles stand on which level over how many
// columns, with the look their names give.
#include "dbgrid_fixture.h"

#include "db/list_dataset.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

using orvdbgrid::TTitleSource;

// "level:caption/span" per title, in the order they were added.
QStringList Shape(const orvdbgrid::TTitleLayout& layout) {
  QStringList out;
  for (const orvdbgrid::TPlacedTitle& t : layout.Titles)
    out << QStringLiteral("%1:%2/%3").arg(t.Level).arg(t.Title.Caption).arg(t.Title.Span);
  return out;
}

TTitleSource Field(const char* name, bool column = true, bool visible = true) {
  return {name, name, visible, column};
}
TTitleSource Group(const char* name, const char* label) { return {name, label, true, false}; }

TEST(GridGroupTitles, DescriptorsStackIntoLevels) {
  struct Case {
    const char* what;
    std::vector<TTitleSource> props;
    int levels;
    QStringList shape;
  };
  const Case cases[] = {
      {"two groups under one",
       {Field("A"), Field("B"), Group("-G1", "Группа 1"), Field("C"), Group("-G2", "Группа 2"),
        Group("-TOP", "Всё")},
       2,
       {"0:Группа 1/2", "0:Группа 2/1", "1:Всё/-1"}},
      {"a field after the last group gets an empty title per level",
       {Field("A"), Group("-G1", "Г"), Field("D")},
       1,
       {"0:Г/1", "0:/1"}},
      {"fields without columns before a group: no title",
       {Field("A"), Group("-G1", "Г1"), Field("X", false), Group("-G2", "Г2")},
       1,
       {"0:Г1/1"}},
      {"no group descriptors, no levels", {Field("A"), Field("B")}, 0, {}},
      {"a group over hidden fields only adds nothing",
       {Field("A", true, false), Group("-G", "Г")},
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const orvdbgrid::TTitleLayout layout = orvdbgrid::BuildGroupTitles(c.props, "", false, 8);
    EXPECT_EQ(layout.Levels, c.levels);
    EXPECT_EQ(Shape(layout), c.shape);
  }
}

TEST(GridGroupTitles, TheNameEndGivesTheLook) {
  const auto look = [](const char* name) {
    const auto layout =
        orvdbgrid::BuildGroupTitles({Field("A"), Group(name, "Итого")}, "", false, 8);
    return layout.Titles.at(0).Title;
  };
  const TExtendedTitle big = look("-ИТОГОCB14");
  EXPECT_EQ(big.Alignment, taCenter);
  EXPECT_EQ(big.FontStyle, TFontStyles{fsBold});
  EXPECT_EQ(big.FontSize, 14);
  const TExtendedTitle plain = look("-10CB");
  EXPECT_EQ(plain.Alignment, taCenter);
  EXPECT_EQ(plain.FontStyle, TFontStyles{fsBold});
  EXPECT_EQ(plain.FontSize, 8) << "the digits before the letters are not read";
  EXPECT_EQ(look("-СУММАRIU").Alignment, taRightJustify);
  EXPECT_EQ(look("-СУММАRIU").FontStyle, (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(look("-ГРУППА").Alignment, taLeftJustify);
}

// The demo's goods list carries group descriptors: two levels of merged titles over its
// columns, each merged cell as wide as the columns under it.
using GridTitlesDemo = dbgridtest::DemoList;

TEST_F(GridTitlesDemo, TheGoodsShowTwoLevelsOfMergedTitles) {
  Open(QStringLiteral("справочник_товары"));
  grid->SetViewportSize(1600, 400);  // every column in sight
  TExtendedTitles* titles = grid->ExtendedTitles();
  ASSERT_EQ(titles->LevelCount(), 2);
  EXPECT_EQ(grid->GetFixedRows(), 3) << "two group levels and the column titles";
  const auto column = [&](int vector) { return grid->Column(vector)->FieldName(); };
  struct Cell {
    int level;
    const char* caption;
    const char* first;
    const char* last;
  };
  const Cell cells[] = {
      {1, "Номенклатура", "NAME", "UNIT"},
      {1, "", "PRICE", "VATRATE"},
      {0, "Товар", "NAME", "ARTICLE"},
      // The unit shows by its name alone (a lookup on its hidden id): a group of one column.
      {0, "Единица измерения", "UNIT", "UNIT"},
      {0, "Цена и налог", "PRICE", "VATRATE"},
  };
  int index[2] = {0, 0};
  const int columnRow = grid->GetFixedRows() - 1;
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.caption);
    const int i = index[c.level]++;
    ASSERT_LT(i, titles->TitleCount(c.level));
    const TExtendedTitle& t = titles->Title(c.level, i);
    EXPECT_EQ(t.Caption, QString::fromUtf8(c.caption));
    const int first = titles->FirstVector(c.level, i), last = titles->FieldIndex(c.level, i);
    EXPECT_EQ(column(first), c.first);
    EXPECT_EQ(column(last), c.last);
    // The merged cell: from the first column's left edge to the last one's right edge, in the
    // level's own row, which is tall enough for the caption's font.
    const int row = grid->GetFixedRows() - c.level - 2;
    const TRect left = grid->CellRect(grid->VectorToGrid(first), row);
    const TRect right = grid->CellRect(grid->VectorToGrid(last), row);
    EXPECT_EQ(left.Left, grid->CellRect(grid->VectorToGrid(first), columnRow).Left);
    EXPECT_EQ(right.Right, grid->CellRect(grid->VectorToGrid(last), columnRow).Right);
    if (first != last) {
      EXPECT_GT(right.Right - left.Left, grid->ColWidths(grid->VectorToGrid(first)));
    }
    EXPECT_EQ(titles->LevelHeight(c.level), grid->RowHeights(row));
    if (t.Caption.isEmpty()) continue;
    EXPECT_EQ(t.Alignment, taCenter);
    TFont font;
    font.Assign(grid->FixedFormat()->Font());
    if (t.FontSize > 0) font.SetSize(t.FontSize);
    EXPECT_GE(grid->RowHeights(row), QFontMetrics(font.ToQFont()).height());
  }
  EXPECT_EQ(index[0], titles->TitleCount(0));
  EXPECT_EQ(index[1], titles->TitleCount(1));
  EXPECT_EQ(titles->Title(1, 0).FontStyle, TFontStyles{fsBold});

  // Drawn, a group title is one cell: the line between the columns under it does not cross
  // it, while the same line runs through the data rows.
  QImage image(1600, 400, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    TCanvas canvas;
    canvas.SetPainter(&painter);
    grid->PaintTo(canvas);
    canvas.SetPainter(nullptr);
  }
  const int nameCol = grid->VectorToGrid(0);
  const int lineX = grid->CellRect(nameCol, 1).Right;  // the line right of NAME
  const TRect goods = grid->CellRect(nameCol, 1);         // level 0, under "Товар"
  const TRect data = grid->CellRect(nameCol, grid->GetFixedRows());
  EXPECT_EQ(image.pixel(lineX, goods.Top + 2), image.pixel(goods.Left + 2, goods.Top + 2));
  EXPECT_NE(image.pixel(lineX, data.Top + 2), image.pixel(data.Left + 2, data.Top + 2));

  // A column dragged onto another group moves its whole group: the titles keep covering
  // their own columns.
  QStringList order;
  for (int i = 0; i < grid->Columns()->Count(); ++i) order << column(i);
  grid->MoveColumn(grid->VectorToGrid(int(order.indexOf("PRICE"))), grid->VectorToGrid(0));
  order.clear();
  for (int i = 0; i < grid->Columns()->Count(); ++i) order << column(i);
  EXPECT_EQ(order.mid(0, 3), (QStringList{"PRICE", "VATRATE", "NAME"}));
  EXPECT_EQ(titles->Title(0, 0).Caption, "Цена и налог");
  EXPECT_EQ(column(titles->FieldIndex(0, 0)), "VATRATE");
  EXPECT_EQ(titles->Title(1, 1).Caption, "Номенклатура");
  EXPECT_EQ(column(titles->FirstVector(1, 1)), "NAME");
  // Laid out again (the list reopened), the moved titles stay as the user left them.
  list->Close();
  list->Open();
  EXPECT_EQ(titles->Title(0, 0).Caption, "Цена и налог");
  EXPECT_EQ(column(0), "PRICE");
}

}  // namespace
