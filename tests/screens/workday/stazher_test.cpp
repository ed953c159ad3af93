// The trainee: reads the directories, sees no documents, and finds items of the tree.
#include "workday.h"

#include "controls/search_grid.h"
#include "screens/search_form.h"
#include "screens/grid_frame.h"

#include <QtWidgets/QMenuBar>

namespace {

class Trainee : public Workday {
 protected:
  // A group of the main menu opened by a click on its title, then its item clicked.
  void MainMenu(const QString& group, const QString& item) {
    auto* bar = client().Window()->Widget()->findChild<QMenuBar*>(QString(),
                                                                 Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
      if (a->text().remove(QLatin1Char('&')) == group) title = a;
    ASSERT_NE(title, nullptr) << group.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    client().Drain();
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr) << group.toStdString();
    ASSERT_TRUE(ClickMenuItem(menu, item)) << MenuCaptions(menu).join("|").toStdString();
    Settle();
  }
  // Logged in, a directory of "Справочники" opened: its grid, nullptr (the failure told) when not.
  TOrvDBGrid* Directory(int item) {
    if (!LogIn(QStringLiteral("stazher"))) {
      ADD_FAILURE() << "login: " << client().BoxTexts().join("|").toStdString();
      return nullptr;
    }
    Reach({100, item});
    auto* list = Panel<TGridFrame>("GridFrame");
    EXPECT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
    return list != nullptr ? list->DBGrid : nullptr;
  }
  QString Selected() const {
    TTreeNode* node = Frame()->DBTreeView->Selected();
    return node != nullptr ? node->Text() : QString();
  }
};

// "Поиск" / "Найти элемент" asks for the items' names in the search form and goes to the first
// match in tree order; "Следующий" and "Предыдущий" walk the matches.
TEST_F(Trainee, FindsItemsOfTheTreeFromTheMainMenu) {
  ASSERT_TRUE(LogIn(QStringLiteral("stazher"))) << client().BoxTexts().join("|").toStdString();
  bool asked = false;
  OnModal([&](TCustomForm* f) {
    auto* search = dynamic_cast<TSearchForm*>(f);
    ASSERT_NE(search, nullptr);
    asked = true;
    const int row = search->SearchGrid->RowOfProperty(QStringLiteral("NAME"));
    ASSERT_GE(row, 0);
    search->SearchGrid->SetCriterion(0, row, QStringLiteral("Склады;Товары"));
    QTest::mouseClick(search->OkBtn->Widget(), Qt::LeftButton);
  });
  MainMenu(QStringLiteral("Поиск"), QStringLiteral("Найти элемент"));
  EXPECT_TRUE(asked) << "no search form";
  EXPECT_EQ(client().BoxTexts(), QStringList());
  EXPECT_EQ(Selected(), QStringLiteral("Товары"));
  MainMenu(QStringLiteral("Поиск"), QStringLiteral("Следующий"));
  EXPECT_EQ(Selected(), QStringLiteral("Склады"));
  // Past the last match: told so, and still on it.
  MainMenu(QStringLiteral("Поиск"), QStringLiteral("Следующий"));
  EXPECT_EQ(client().BoxTexts(), QStringList{QStringLiteral("Элемент не найден!")});
  EXPECT_EQ(Selected(), QStringLiteral("Склады"));
  MainMenu(QStringLiteral("Поиск"), QStringLiteral("Предыдущий"));
  EXPECT_EQ(Selected(), QStringLiteral("Товары"));
  Shot(QStringLiteral("stazher-1-found.png"));
}

// "Отбор" twice in a row: the search form closed, the grid keeps the focus, so the button
// still searches it (taking the other windows' focus for the form lost it).
TEST_F(Trainee, SearchesTheSameListAgain) {
  TOrvDBGrid* grid = Directory(140);
  ASSERT_NE(grid, nullptr);
  ClickAt(grid, Cell(grid, grid->Column(0)->FieldName(), 1));
  auto* search = static_cast<TBasicAction*>(client().Window()->FindComponent("SearchAction"));
  TToolButton* button = ButtonOf(Frame()->ToolBar, search);
  ASSERT_NE(button, nullptr);
  const int all = grid->DataSet()->RecordCount();
  QStringList criteria{QStringLiteral("Склад «Урал»"), QString()};
  int shown = 0;
  OnModal([&](TCustomForm* f) {
    auto* form = dynamic_cast<TSearchForm*>(f);
    ASSERT_NE(form, nullptr);
    const int row = form->SearchGrid->RowOfProperty(QStringLiteral("NAME"));
    ASSERT_GE(row, 0);
    form->SearchGrid->SetCriterion(0, row, criteria[shown++ % 2]);
    QTest::mouseClick(form->OkBtn->Widget(), Qt::LeftButton);
  });
  Press(button);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(grid->DataSet()->RecordCount(), 1);
  EXPECT_EQ(QApplication::focusWidget(), grid->Widget());
  Press(button);
  EXPECT_EQ(shown, 2) << "the second \"Отбор\" opened no search form";
  EXPECT_EQ(grid->DataSet()->RecordCount(), all);
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

// The window made larger (maximised) shows as many more organisations as fit, and smaller
// again as many fewer; the grid is filled to its bottom either way.
TEST_F(Trainee, AGridGrownTallerShowsMoreRows) {
  TOrvDBGrid* grid = Directory(110);
  ASSERT_NE(grid, nullptr);
  const int before = grid->DataLink()->RecordCount();
  ASSERT_GT(before, 1);
  ASSERT_LT(before, grid->DataSet()->RecordCount());
  for (const auto& [height, more] : {std::pair{1000, true}, std::pair{800, false}}) {
    client().Window()->SetBounds(0, 0, 1600, height);
    Settle();
    const int shown = grid->DataLink()->RecordCount();
    EXPECT_EQ(more ? shown > before : shown == before, true) << height << ": " << shown;
    // No room left for another row under the last one.
    const TRect last = grid->CellRect(0, grid->RowCount() - 1);
    EXPECT_GT(last.Bottom + grid->DefaultRowHeight(), Area(grid)->viewport()->height()) << height;
  }
  Shot(QStringLiteral("stazher-2-taller.png"));
}

}  // namespace
