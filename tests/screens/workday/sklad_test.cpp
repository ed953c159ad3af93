// The storekeeper's day: the documents folder without payment orders, the waybills of the
// item's warehouse, and a price changed in the goods, saved and seen by another session.
#include "workday.h"

#include "platform/classes/actions.h"
#include "platform/ui/dialogservice.h"

#include <QtWidgets/QLineEdit>

namespace {

TEST_F(Workday, TheStorekeepersDay) {
  ASSERT_TRUE(LogIn(QStringLiteral("sklad"))) << client().BoxTexts().join("|").toStdString();

  // Payment orders are not there for the storekeeper; the waybills of its warehouse are.
  Reach({200, 220});
  EXPECT_EQ(Node(230), nullptr) << "payment orders are hidden";
  EXPECT_NE(Node(210), nullptr);
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  TDataSet* docs = list->DBGrid->DataSet();
  ASSERT_TRUE(docs != nullptr && docs->Active()) << client().BoxTexts().join("|").toStdString();
  EXPECT_EQ(docs->RecordCount(),
            Sql("SELECT count(*) FROM documents WHERE typeid = 2 AND warehouseid = 1").toInt());
  Shot(QStringLiteral("sklad-1-waybills.png"));

  // A price typed into the goods list and saved.
  Reach({100, 120});
  list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* goods = grid->DataSet();
  ASSERT_TRUE(goods != nullptr && goods->Active());
  ClickAt(grid, Cell(grid, "PRICE", 2));
  const int id = goods->FieldByName("ID")->AsInteger();
  ASSERT_EQ(grid->SelectedField(), goods->FieldByName("PRICE"));
  // Typing on the cell opens its editor with what is typed; Ctrl+S saves.
  TypeText(Area(grid), QStringLiteral("1234.5"));
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor != nullptr && editor->isVisible()) << "the goods may be changed";
  Shot(QStringLiteral("sklad-2-price.png"));
  client().Dialogs().SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = idYes;
    return a;
  });
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  Settle();
  client().Dialogs().SetResponder(nullptr);
  EXPECT_EQ(Sql(QStringLiteral("SELECT price FROM goods WHERE id = %1").arg(id)), "1234.50")
      << client().BoxTexts().join("|").toStdString();
}

}  // namespace
