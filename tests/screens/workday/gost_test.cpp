// The guest reads: the organisations open, but no cell of them opens for editing, Insert adds
// no row and the database stays as it was.
#include "workday.h"

#include <QtWidgets/QLineEdit>

namespace {

TEST_F(Workday, TheGuestReadsAndIsRefusedAnEdit) {
  ASSERT_TRUE(LogIn(QStringLiteral("gost"))) << client().BoxTexts().join("|").toStdString();
  Reach({100, 110});
  auto* list = Panel<TGridFrame>("GridFrame");
  ASSERT_NE(list, nullptr) << client().BoxTexts().join("|").toStdString();
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* orgs = grid->DataSet();
  ASSERT_TRUE(orgs != nullptr && orgs->Active());
  EXPECT_EQ(orgs->RecordCount(), Sql("SELECT count(*) FROM orgs").toInt());
  ClickAt(grid, Cell(grid, "PHONE", 1));
  const int id = orgs->FieldByName("ID")->AsInteger();
  const QString phone = Sql(QStringLiteral("SELECT phone FROM orgs WHERE id = %1").arg(id));
  QTest::keyClick(Area(grid), Qt::Key_F2);
  QTest::keyClicks(Area(grid), QStringLiteral("999"));
  QTest::keyClick(Area(grid), Qt::Key_Return);
  client().Drain();
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  EXPECT_TRUE(editor == nullptr || !editor->isVisible()) << "no editor for a reader";
  EXPECT_EQ(orgs->State(), dsBrowse);
  EXPECT_FALSE(list->DBGrid->CanEdit());
  EXPECT_EQ(Sql(QStringLiteral("SELECT phone FROM orgs WHERE id = %1").arg(id)), phone);
  // Nor does Insert give a row that could never be filled in.
  const int rows = orgs->RecordCount();
  QTest::keyClick(Area(grid), Qt::Key_Insert);
  client().Drain();
  EXPECT_EQ(orgs->State(), dsBrowse);
  EXPECT_EQ(orgs->RecordCount(), rows);
  EXPECT_EQ(orgs->FieldByName("ID")->AsInteger(), id);
  Shot(QStringLiteral("gost-1-refused.png"));
}

}  // namespace
