// What the storekeeper types into a list is not lost when another item of the tree is opened.
#include "workday.h"

#include "controls/db_tree_nodes.h"
#include "platform/classes/actions.h"
#include "platform/ui/buttons.h"
#include "screens/search_form.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeView>

namespace {

class Edits : public Workday {
 protected:
  // Logged in as the storekeeper, the goods opened and the price on the screen row clicked:
  // the grid (nullptr, with the failure told, when a step fails), the good's id in id.
  TOrvDBGrid* ClickPrice(int row, int& id) {
    if (!LogIn(QStringLiteral("sklad"))) {
      ADD_FAILURE() << "login: " << client().BoxTexts().join("|").toStdString();
      return nullptr;
    }
    Reach({100, 120});
    auto* list = Panel<TGridFrame>("GridFrame");
    if (list == nullptr) {
      ADD_FAILURE() << "the goods list";
      return nullptr;
    }
    TOrvDBGrid* grid = list->DBGrid;
    ClickAt(grid, Cell(grid, "PRICE", row));
    id = grid->DataSet()->FieldByName("ID")->AsInteger();
    return grid;
  }
  static QString StoredPrice(int id) {
    return Sql(QStringLiteral("SELECT price FROM goods WHERE id = %1").arg(id));
  }
};

// A price typed into the goods list, its editor still open, then the waybills clicked in the
// tree: the price is saved first. A price the server refuses keeps the goods shown with the
// server's reason and the row still edited; Escape twice gives it up and the waybills open.
TEST_F(Edits, APriceTypedBeforeAnotherItemIsOpenedIsSaved) {
  int id = 0;
  TOrvDBGrid* grid = ClickPrice(2, id);
  ASSERT_NE(grid, nullptr);
  auto* list = Panel<TGridFrame>("GridFrame");
  TypeText(Area(grid), QStringLiteral("104.5"));
  QStringList asked;
  AnswerYes(&asked);
  Reach({200, 220});
  Answered();
  EXPECT_EQ(asked, QStringList());
  EXPECT_EQ(StoredPrice(id), "104.50");
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->DBGrid->DataSet()->FindField(QStringLiteral("PRICE")), nullptr)
      << "the waybills are shown";

  Reach({100, 120});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  grid = list->DBGrid;
  TDataSet* goods = grid->DataSet();
  ASSERT_TRUE(ClickRowWith(grid, QStringLiteral("ID"), Variant(id)));
  ClickAt(grid, Cell(grid, "PRICE", grid->GetCurrentRecord() + 1));
  TypeText(Area(grid), QStringLiteral("-5"));
  AnswerYes(&asked);
  ClickNode(Frame()->DBTreeView, 220);
  Answered();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("goods_price_check"))) << asked[0].toStdString();
  EXPECT_EQ(Panel<TGridFrame>("GridFrame"), list) << "the goods stay";
  EXPECT_EQ(goods->State(), dsEdit);
  EXPECT_EQ(goods->FieldByName("PRICE")->AsFloat(), -5);
  EXPECT_EQ(GetTreeNodeId(Frame()->DBTreeView->Selected()), Variant(120));
  QTreeView* view = nullptr;
  QRect goodsRow;
  ShowNode(Frame()->DBTreeView, 120, view, goodsRow);
  ASSERT_NE(view, nullptr);
  const QModelIndexList shown = view->selectionModel()->selectedIndexes();
  ASSERT_EQ(shown.size(), 1) << "the tree shows the goods selected";
  EXPECT_EQ(view->visualRect(shown[0]), goodsRow);
  asked.clear();
  Shot(QStringLiteral("sklad-edits-refused.png"));
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  QTest::keyClick(editor != nullptr && editor->isVisible() ? static_cast<QWidget*>(editor)
                                                           : Area(grid)->viewport(),
                  Qt::Key_Escape);
  Settle();
  QTest::keyClick(Area(grid), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(goods->State(), dsBrowse);
  ClickNode(Frame()->DBTreeView, 220);
  EXPECT_EQ(GetTreeNodeId(Frame()->DBTreeView->Selected()), Variant(220));
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->DBGrid->DataSet()->FindField(QStringLiteral("PRICE")), nullptr)
      << "the waybills open";
  EXPECT_EQ(StoredPrice(id), "104.50");
  EXPECT_EQ(client().BoxTexts().size(), 1);
}

// A price typed, then the tab closed by its button: the price is saved as the tab goes. One the
// server refuses keeps the tab open with the reason.
TEST_F(Edits, APriceTypedBeforeTheTabIsClosedIsSaved) {
  int id = 0;
  TOrvDBGrid* grid = ClickPrice(3, id);
  ASSERT_NE(grid, nullptr);
  auto* list = Panel<TGridFrame>("GridFrame");
  auto* tabs = client().Window()->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  const int count = tabs->count();
  const auto closeTab = [&] {
    auto* button =
        qobject_cast<QAbstractButton*>(tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide));
    ASSERT_NE(button, nullptr) << "the tab's close button";
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
  };

  TypeText(Area(grid), QStringLiteral("-5"));
  QStringList asked;
  AnswerYes(&asked);
  closeTab();
  Answered();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("goods_price_check"))) << asked[0].toStdString();
  ASSERT_EQ(tabs->count(), count) << "the tab stays";
  ASSERT_EQ(Panel<TGridFrame>("GridFrame"), list);

  ClickAt(grid, Cell(grid, "PRICE", 3));
  TypeText(Area(grid), QStringLiteral("106.5"));
  asked.clear();
  AnswerYes(&asked);
  closeTab();
  Answered();
  EXPECT_EQ(asked, QStringList());
  EXPECT_EQ(tabs->count(), count - 1);
  EXPECT_EQ(StoredPrice(id), "106.50");
}

// A price typed, then the main window closed: the price is saved as the window goes. One the
// server refuses keeps the window open with the reason.
TEST_F(Edits, APriceTypedBeforeTheWindowIsClosedIsSaved) {
  int id = 0;
  TOrvDBGrid* grid = ClickPrice(4, id);
  ASSERT_NE(grid, nullptr);
  auto* list = Panel<TGridFrame>("GridFrame");
  const qint64 window = client().Window()->ObjectHandle();

  TypeText(Area(grid), QStringLiteral("-5"));
  QStringList asked;
  AnswerYes(&asked);
  client().Window()->Widget()->close();
  Settle();
  Answered();
  ASSERT_TRUE(TObject::IsLiveHandle(window)) << "the window stays";
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("goods_price_check"))) << asked[0].toStdString();
  ASSERT_EQ(Panel<TGridFrame>("GridFrame"), list);

  ClickAt(grid, Cell(grid, "PRICE", 4));
  TypeText(Area(grid), QStringLiteral("107.5"));
  asked.clear();
  AnswerYes(&asked);
  client().Window()->Widget()->close();
  Settle();
  Answered();
  EXPECT_EQ(asked, QStringList());
  EXPECT_EQ(StoredPrice(id), "107.50");
}

// A price typed with a decimal comma, as a Russian keyboard gives it, is saved as the same price
// typed with a point; neither asks anything.
TEST_F(Edits, APriceTypedWithADecimalCommaIsSaved) {
  int id = 0;
  TOrvDBGrid* grid = ClickPrice(7, id);
  ASSERT_NE(grid, nullptr);
  int other = 0;
  for (const auto& [row, text] : {std::pair{7, "77,5"}, {8, "77.5"}}) {
    SCOPED_TRACE(text);
    ClickAt(grid, Cell(grid, "PRICE", row));
    (row == 7 ? id : other) = grid->DataSet()->FieldByName("ID")->AsInteger();
    TypeText(Area(grid), QString::fromLatin1(text));
    auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor != nullptr && editor->isVisible());
    EXPECT_EQ(editor->text(), QString::fromLatin1(text));
    AnswerYes();
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    Settle();
    Answered();
  }
  EXPECT_EQ(client().BoxTexts(), QStringList());
  EXPECT_EQ(StoredPrice(id), "77.50");
  EXPECT_EQ(StoredPrice(other), "77.50");
  EXPECT_NE(id, other);
}

class Search : public Edits {
 protected:
  // "Отбор" pressed and its dialog closed with OK; the boxes shown meanwhile.
  QStringList SearchWithOk() {
    TToolButton* button =
        ButtonOf(Frame()->ToolBar,
                 static_cast<TBasicAction*>(client().Window()->FindComponent("SearchAction")));
    EXPECT_NE(button, nullptr);
    if (button == nullptr) return {};
    QStringList asked;
    AnswerYes(&asked);
    OnModal([&](TCustomForm* f) {
      auto* form = dynamic_cast<TSearchForm*>(f);
      ASSERT_NE(form, nullptr);
      QTest::mouseClick(form->OkBtn->Widget(), Qt::LeftButton);
      client().Drain();
    });
    Press(button);
    Application->SetModalDriver(nullptr);
    Answered();
    return asked;
  }
};

// A price typed, then "Отбор" and OK: the price is saved before the list is read anew.
TEST_F(Search, APriceTypedBeforeASearchIsSaved) {
  int id = 0;
  TOrvDBGrid* grid = ClickPrice(5, id);
  ASSERT_NE(grid, nullptr);
  TypeText(Area(grid), QStringLiteral("301.5"));
  EXPECT_EQ(SearchWithOk(), QStringList());
  EXPECT_EQ(StoredPrice(id), "301.50");
}

// "Отбор" on a price of thousands, then OK: the search takes the price the cell holds (no digit
// groups, which no number reads back) and finds its goods.
TEST_F(Search, TheSearchTakesAPriceOfThousands) {
  int id = 0;
  TOrvDBGrid* grid = ClickPrice(6, id);
  ASSERT_NE(grid, nullptr);
  TDataSet* goods = grid->DataSet();
  const double price = goods->FieldByName("PRICE")->AsFloat();
  ASSERT_GE(price, 1000) << "a price shown with digit groups";
  EXPECT_EQ(SearchWithOk(), QStringList());
  goods = Panel<TGridFrame>("GridFrame")->DBGrid->DataSet();
  ASSERT_GE(goods->RecordCount(), 1);
  for (goods->First(); !goods->Eof(); goods->Next())
    EXPECT_EQ(goods->FieldByName("PRICE")->AsFloat(), price);
}

}  // namespace
