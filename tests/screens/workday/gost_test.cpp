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

// The other screens with lists: Insert adds no row and a typed key changes nothing, for the
// grids there are for reading (the tabs of directories, the memo's registers and cards) and for
// a list its item does not let the guest change.
TEST_F(Workday, TheGuestAddsNothingOnTheListScreens) {
  ASSERT_TRUE(LogIn(QStringLiteral("gost"))) << client().BoxTexts().join("|").toStdString();
  auto refused = [&](TOrvCustomDBGrid* grid, const char* field) {
    ASSERT_NE(grid, nullptr);
    TDataSet* ds = grid->DataSet();
    ASSERT_TRUE(ds != nullptr && ds->Active());
    ClickAt(grid, Cell(grid, QString::fromUtf8(field), 1));
    const int rows = ds->RecordCount();
    QTest::keyClick(Area(grid), Qt::Key_Insert);
    QTest::keyClicks(Area(grid), QStringLiteral("9"));
    client().Drain();
    EXPECT_EQ(ds->State(), dsBrowse) << grid->Name().toStdString();
    EXPECT_EQ(ds->RecordCount(), rows) << grid->Name().toStdString();
  };
  Reach({700, 710});
  auto* orgs = Panel<TGridFrame>("OrgsFrame");
  ASSERT_NE(orgs, nullptr);
  refused(orgs->DBGrid, "INN");
  Reach({160});
  refused(Panel<TOrvCustomDBGrid>("OrgGrid"), "INN");
  Reach({700, 740});
  auto* cards = Panel<TGridFrame>("RegCardFrame");
  ASSERT_NE(cards, nullptr);
  refused(cards->DBGrid, "NUM");
  refused(dynamic_cast<TOrvCustomDBGrid*>(cards->FindComponent("RegDBGrid")), "NAME");
  Shot(QStringLiteral("gost-2-registers.png"));
}

}  // namespace
