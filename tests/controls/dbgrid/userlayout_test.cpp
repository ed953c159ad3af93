// The user's own layout of the demo's goods list: columns moved and resized by the user are
// stored as that user's setup, seen again at the next login of the same user only, and
// dropped for the list's own layout; fixed data columns stay at the left.
#include "dbgrid_fixture.h"

#include "controls/data_grid_setups.h"
#include "db/data_source.h"
#include "db/metadata_registry.h"
#include "db/list_dataset.h"
#include "support/test_support.h"

namespace {

const QString kGoods = QStringLiteral("справочник_товары");

class GridUserLayout : public dbgridtest::DemoList {
 protected:
  void SetUp() override {
    DemoList::SetUp();
    if (IsSkipped()) return;
    observer = dbgridtest::Observer();
    observer->Execute("DELETE FROM gridsetups WHERE rootid = 'справочник_товары'", {});
    orvgridsetups::ForgetLoaded();
  }
  void TearDown() override {
    if (observer) observer->Execute("DELETE FROM gridsetups WHERE rootid = 'справочник_товары'", {});
    orvgridsetups::ForgetLoaded();
    DemoList::TearDown();
  }
  // The goods grid of a fresh login of the user, after the access walk chose its setup.
  QStringList ColumnsAs(const QString& user) {
    Login(user);
    Open(kGoods);
    dbgridtest::TNoAccessEntries access;
    grid->ApplyAccess();
    return Columns();
  }
  QStringList Columns() {
    QStringList names;
    for (int i = 0; i < grid->Columns()->Count(); ++i) names << grid->Column(i)->FieldName();
    return names;
  }
  int Place(const QString& name) { return int(Columns().indexOf(name)); }
  // The fields of the user's stored setups of the goods, as a second session sees them.
  QString Stored(int uid) {
    return dbgridtest::Scalar(
        *observer, QStringLiteral("SELECT string_agg(f.rootid || '/' || f.fieldvisible, ' ' "
                                  "ORDER BY f.fieldindex) FROM gridsetupfields f JOIN gridsetups s "
                                  "ON s.id = f.setupid WHERE s.rootid = 'справочник_товары' AND "
                                  "s.uid = %1")
                       .arg(uid));
  }
  std::unique_ptr<DbConnection> observer;
};

TEST_F(GridUserLayout, EachUserKeepsTheirOwnLayoutOfTheList) {
  const QStringList own = ColumnsAs("buh");
  ASSERT_TRUE(own.contains("PRICE")) << own.join(',').toStdString();
  EXPECT_EQ(grid->View(), nullptr) << "no setup is stored for the goods";

  // buh drags PRICE to the front (its group comes along) and widens NAME by hand.
  grid->MoveColumn(grid->VectorToGrid(Place("PRICE")), grid->VectorToGrid(0));
  ASSERT_NE(grid->View(), nullptr) << "a moved column gives the grid the user's own view";
  EXPECT_EQ(grid->View()->SetupID, 0) << "not stored yet";
  const QStringList moved = Columns();
  EXPECT_EQ(moved.indexOf("PRICE"), 0);
  const int name = grid->VectorToGrid(Place("NAME"));
  grid->SetColWidths(name, 333);
  grid->ColWidthsChanged();
  EXPECT_EQ(grid->Column(Place("NAME"))->Width(), 333);
  EXPECT_EQ(Stored(2), "<null>");

  ASSERT_TRUE(grid->SaveSetup());
  EXPECT_GT(grid->View()->SetupID, 0);
  const QString stored = Stored(2);
  EXPECT_TRUE(stored.startsWith("PRICE/1 ")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("ID/0")) << "the hidden key is stored hidden";
  EXPECT_FALSE(stored.contains("-")) << "group titles are the list's, not the user's";

  // sklad sees the list's own layout; buh, at the next login, the stored one.
  EXPECT_EQ(ColumnsAs("sklad"), own);
  EXPECT_EQ(grid->View(), nullptr);
  EXPECT_EQ(ColumnsAs("buh"), moved);
  ASSERT_NE(grid->View(), nullptr);
  const int charWidth = grid->Column(Place("NAME"))->Width() / grid->ColumnCharacters(Place("NAME"));
  EXPECT_NEAR(grid->Column(Place("NAME"))->Width(), 333, charWidth) << "kept in characters";

  // sklad stores a layout of its own: each of them sees their own.
  ColumnsAs("sklad");
  grid->MoveColumn(grid->VectorToGrid(Place("ARTICLE")), grid->VectorToGrid(Place("NAME")));
  ASSERT_TRUE(grid->SaveSetup());
  const QStringList sklad = Columns();
  EXPECT_EQ(sklad.indexOf("ARTICLE") + 1, sklad.indexOf("NAME"));
  EXPECT_EQ(ColumnsAs("buh"), moved);
  EXPECT_EQ(ColumnsAs("sklad"), sklad);
  ColumnsAs("buh");

  // Saving again changes the same setup.
  const int id = grid->View()->SetupID;
  grid->MoveColumn(grid->VectorToGrid(Place("NAME")), grid->VectorToGrid(0));
  ASSERT_TRUE(grid->SaveSetup());
  EXPECT_EQ(grid->View()->SetupID, id);
  EXPECT_TRUE(Stored(2).startsWith("NAME/1 ")) << Stored(2).toStdString();
  EXPECT_EQ(dbgridtest::Scalar(*observer, "SELECT count(*) FROM gridsetups WHERE rootid = "
                                          "'справочник_товары' AND uid = 2"),
            "1");

  // The defaults again: the stored setup is gone and the list's own layout shows.
  grid->RestoreDefaultSetup();
  EXPECT_EQ(Columns(), own);
  EXPECT_EQ(grid->View(), nullptr);
  EXPECT_EQ(Stored(2), "<null>");
  EXPECT_NE(Stored(3), "<null>") << "sklad's own stays";
  EXPECT_EQ(ColumnsAs("buh"), own);
  EXPECT_EQ(ColumnsAs("sklad"), sklad);
}

TEST_F(GridUserLayout, AResizedColumnGivesTheGridTheUsersViewAndNothingIsStoredUnasked) {
  const QStringList own = ColumnsAs("sklad");
  const int article = Place("ARTICLE");
  grid->SetColWidths(grid->VectorToGrid(article), 150);
  grid->ColWidthsChanged();
  ASSERT_NE(grid->View(), nullptr);
  EXPECT_EQ(Columns(), own) << "the order stays";
  EXPECT_EQ(grid->Column(article)->Width(), 150);
  EXPECT_EQ(grid->ColWidths(grid->VectorToGrid(article)), 150);
  EXPECT_EQ(Stored(3), "<null>");
  // Another user's own setup is never dropped by this one.
  observer->Execute("INSERT INTO gridsetups (id, uid, rootid, name, userflag) VALUES "
                    "(-800001, 2, 'справочник_товары', 'buh', 1)",
                    {});
  grid->View()->SetupID = -800001;
  grid->View()->UserFlag = true;
  grid->RestoreDefaultSetup();
  EXPECT_EQ(dbgridtest::Scalar(*observer, "SELECT count(*) FROM gridsetups WHERE id = -800001"),
            "1");
  EXPECT_EQ(Columns(), own);
}

TEST_F(GridUserLayout, FixedDataColumnsStayBesideTheIndicator) {
  ColumnsAs("orv");
  ASSERT_GE(grid->Columns()->Count(), 4);
  grid->SetFixedDataVecsSetting(2);
  EXPECT_EQ(grid->FixedCols(), 3) << "the indicator and two data columns";
  EXPECT_EQ(grid->VectorToGrid(0), 1);
  EXPECT_EQ(grid->VectorToGrid(2), 3);
  // Scrolled to the right end, the fixed columns are still drawn at the left.
  grid->SetLeftCol(grid->ColCount() - 1);
  EXPECT_FALSE(grid->CellRect(grid->VectorToGrid(1), grid->GetFixedRows()).IsEmpty());
  // A closed list has no fixed data columns; opened again, they come back.
  list->Close();
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_FALSE(grid->FixedApplied());
  list->Open();
  EXPECT_EQ(grid->FixedCols(), 3);
}

}  // namespace
