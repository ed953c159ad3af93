// Multi-level titles from group descriptors: which titles stand on which level over how many
// columns, with the look their names give.
#include "dbgrid_fixture.h"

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

}  // namespace
