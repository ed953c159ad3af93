// The storekeeper in the cells of the waybills: an organisation typed by its name, and the
// keys that follow a click on a date.
#include "workday.h"

#include <QtWidgets/QLineEdit>

namespace {

TEST_F(Workday, TheStorekeeperTypesInTheWaybillsCells) {
  TGridFrame* list = OpenList(QStringLiteral("sklad"), {200, 220});
  ASSERT_NE(list, nullptr);
  TOrvDBGrid* grid = list->DBGrid;
  TDataSet* docs = grid->DataSet();
  ASSERT_TRUE(docs != nullptr && docs->Active());

  // The organisation typed into its cell: the letters pick an organisation of the whole list
  // whose name starts with them (the waybill's own is another); Escape gives the old one back.
  ClickAt(grid, Cell(grid, "ORG", 2));
  const int before = docs->FieldByName("ORGID")->AsInteger();
  const QString typed = S("ПАО «Се");
  ASSERT_NE(Sql(QStringLiteral("SELECT count(*) FROM orgs WHERE name LIKE 'ПАО «Се%' AND id <> %1")
                    .arg(before)),
            "0");
  TypeText(Area(grid), typed);
  const int picked = docs->FieldByName("ORGID")->AsInteger();
  EXPECT_NE(picked, before);
  const QString name = Sql(QStringLiteral("SELECT name FROM orgs WHERE id = %1").arg(picked));
  EXPECT_TRUE(name.startsWith(typed)) << name.toStdString();
  EXPECT_EQ(docs->FieldByName("ORG")->DisplayText(), name);
  Shot(QStringLiteral("sklad-cells-1-org-typed.png"));
  QTest::keyClick(Area(grid), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(docs->FieldByName("ORGID")->AsInteger(), before);
  EXPECT_EQ(docs->State(), dsBrowse);

  // A name typed without the kind of the firm that begins it, in small letters: the first
  // organisation whose name holds it.
  QTest::qWait(2100);  // a new search
  TypeText(Area(grid), S("северный г"));
  const QString held =
      Sql(QStringLiteral("SELECT name FROM orgs WHERE id = %1")
              .arg(docs->FieldByName("ORGID")->AsInteger()));
  EXPECT_TRUE(held.contains(S("Северный Г"))) << held.toStdString();
  Shot(QStringLiteral("sklad-cells-1-org-held.png"));
  QTest::keyClick(Area(grid), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(docs->FieldByName("ORGID")->AsInteger(), before);

  // A click on a date, then Right: the number beside it is current, then the type.
  for (int row : {1, 3}) {
    SCOPED_TRACE(row);
    ClickAt(grid, Cell(grid, "DOCDATE", row));
    ASSERT_EQ(grid->SelectedField(), docs->FieldByName("DOCDATE"));
    QTest::keyClick(Area(grid), Qt::Key_Right);
    Settle();
    EXPECT_EQ(grid->SelectedField(), docs->FieldByName("NUM"));
    QTest::keyClick(Area(grid), Qt::Key_Right);
    Settle();
    EXPECT_EQ(grid->SelectedField(), docs->FieldByName("TYPENAME"));
  }
  Shot(QStringLiteral("sklad-cells-2-after-right.png"));

  // The state's name is shown only (its list gives it no edit format): neither F2 nor typing
  // opens an editor, so no state is typed only to be lost when the row is left.
  ClickAt(grid, Cell(grid, "DOCDATE", 2));
  for (int i = 0; i < 10 && grid->SelectedField() != docs->FieldByName("STATENAME"); ++i) {
    QTest::keyClick(Area(grid), Qt::Key_Right);
    Settle();
  }
  ASSERT_EQ(grid->SelectedField(), docs->FieldByName("STATENAME"));
  const QString state = docs->FieldByName("STATENAME")->AsString();
  QTest::keyClick(Area(grid), Qt::Key_F2);
  QTest::keyClicks(Area(grid), QStringLiteral("x"));
  Settle();
  auto* editor = Area(grid)->viewport()->findChild<QLineEdit*>();
  EXPECT_FALSE(editor != nullptr && editor->isVisible());
  EXPECT_EQ(docs->State(), dsBrowse);
  EXPECT_EQ(docs->FieldByName("STATENAME")->AsString(), state);
  EXPECT_EQ(client().BoxTexts(), QStringList());
}

}  // namespace
