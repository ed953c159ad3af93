// Per-user grid setups over the demo's documents list: each user sees the columns of the
// setup stored for them, chosen by its conditions, and a stored setup that names fields the
// list lacks or widths that are no widths is applied for the rest.
#include "dbgrid_fixture.h"

#include "controls/data_grid_setups.h"
#include "core/root_environment.h"
#include "db/access_registry.h"
#include "db/data_source.h"
#include "db/metadata_registry.h"
#include "db/list_dataset.h"
#include "platform/data/field.h"
#include "platform/ui/forms.h"
#include "platform/ui/graphics.h"
#include "support/test_support.h"

#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>

namespace {

// A client form showing an item of the tree.
class TSetupClientForm : public TComponent, public IXOrvClientForm {
  ORV_CLASS(TSetupClientForm, TComponent)
  using TComponent::TComponent;
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }
  int GetItemID() override { return ItemID; }
  QString GetPanelScriptId() override { return PanelScript; }
  int ItemID = 0;
  QString PanelScript;
};

ORV_DESCRIBE(TSetupClientForm) { c.Implements<IXOrvClientForm>(); }

class GridSetups : public dbgridtest::DemoList {
 protected:
  static void SetUpTestSuite() {
    if (testsupport::PgHost().isEmpty()) return;
    auto admin = dbgridtest::Observer();
    // sklad's own setup: three columns in its own order, one field the list lost and a
    // width that is no width; and a setup for the warehouse panel script only.
    // Ids below the demo's own put these first in the list of setups.
    for (const char* sql : {
             "DELETE FROM gridsetups WHERE id IN (-900001, -900002)",
             "INSERT INTO gridsetups (id, uid, rootid, name, userflag) VALUES "
             "  (-900002, 3, 'документы', 'Склад', 1), (-900001, 3, 'документы', 'Панель', 1)",
             "INSERT INTO gridsetupitemcs VALUES (-900002, -45150, '1'), (-900001, -45130, 'СКЛАД')",
             "INSERT INTO gridsetupfields VALUES"
             "  (-900002, 'NUM', 0, 1, 1, -5), (-900002, 'STATENAME', 1, 1, 1, 12),"
             "  (-900002, 'GONE', 2, 1, 1, 20), (-900002, 'ORGNAME', 3, 1, 1, 99999),"
             "  (-900001, 'SUMMA', 0, 1, 1, 10)"})
      admin->Execute(sql, {});
  }
  void SetUp() override {
    DemoList::SetUp();
    orvgridsetups::ForgetLoaded();
  }
  void TearDown() override {
    orvgridsetups::ForgetLoaded();
    DemoList::TearDown();
  }
  // The columns of a grid over the documents list on a form of that item, after the access
  // walk chose its setup.
  QStringList ColumnsAs(const QString& user, int itemID, const QString& panelScript = {}) {
    Login(user);
    Open(QStringLiteral("документы"));
    auto* form = new TSetupClientForm(owner.get());
    form->ItemID = itemID;
    form->PanelScript = panelScript;
    g = dbgridtest::GridOver(form, source);
    dbgridtest::TNoAccessEntries access;
    g->ApplyAccess();
    QStringList names;
    for (int i = 0; i < g->Columns()->Count(); ++i) names << g->Column(i)->FieldName();
    return names;
  }
  TFDBGrid* g = nullptr;
};

TEST_F(GridSetups, EachUserSeesTheLayoutStoredForThem) {
  const QStringList buh = ColumnsAs("buh", 210);
  EXPECT_EQ(buh, (QStringList{"NUM", "DOCDATE", "ORG", "SUMMA"})) << "NOTE is hidden";
  ASSERT_NE(g->View(), nullptr);
  EXPECT_EQ(g->View()->SetupID, 1);

  EXPECT_EQ(ColumnsAs("sklad", 210), (QStringList{"NUM", "STATENAME", "ORGNAME"}))
      << "the lost field is passed over";
  EXPECT_EQ(g->View()->SetupID, -900002);
  // The width that is no width keeps the field's own; the stored one is used.
  TOrvDBVector* num = g->Column(0);
  TOrvDBVector* state = g->Column(1);
  EXPECT_LT(num->Width(), 400);
  EXPECT_LT(g->Column(2)->Width(), 2000);
  EXPECT_GE(state->Width(), 12 * 2) << "twelve characters";

  // Another form: buh's setup asks for item 210, so the one for every user applies; it names
  // no field, so the list's own layout stays.
  const QStringList other = ColumnsAs("buh", 777);
  EXPECT_EQ(g->View(), nullptr);
  EXPECT_TRUE(other.contains("TYPENAME"));
  EXPECT_TRUE(other.contains("NOTE"));
}

TEST_F(GridSetups, AFreedSetupLeavesTheGridOnTheListsOwnLayout) {
  ColumnsAs("sklad", 210);
  TGridSetup* view = g->View();
  ASSERT_NE(view, nullptr);
  delete view;  // the list's setups are dropped, e.g. when the descriptions are reloaded
  EXPECT_EQ(g->View(), nullptr);
  list->Close();  // the grid lays its columns out again, asking the view what is visible
  list->Open();
  QStringList names;
  for (int i = 0; i < g->Columns()->Count(); ++i) names << g->Column(i)->FieldName();
  EXPECT_TRUE(names.contains("TYPENAME")) << names.join(',').toStdString();
}

TEST_F(GridSetups, ConditionsAreComparedExactlyAndTheFirstMatchWins) {
  // Both of sklad's setups match; the one listed first wins.
  ColumnsAs("sklad", 0, "СКЛАД");
  EXPECT_EQ(g->View()->SetupID, -900002);
  // Without the grid-setup list in the metadata nothing is chosen.
  Login("sklad");
  Open(QStringLiteral("документы"));
  orvdblists::GetDescList()->HasGridSetups = false;
  dbgridtest::TNoAccessEntries access;
  grid->ApplyAccess();
  EXPECT_EQ(grid->View(), nullptr);
  // The choice itself, for a record grid: only setups with a user condition count.
  orvdblists::GetDescList()->HasGridSetups = true;
  TGridSetup* chosen = orvgridsetups::ChooseSetup(source, grid, 0, true);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->SetupID, -900002);
}

// A click on a title orders the list on the server; the list is read again, and the
// columns stay those of the user's setup.
TEST_F(GridSetups, ATitleClickKeepsTheUsersLayout) {
  const QStringList before = ColumnsAs("buh", 210);
  ASSERT_EQ(before, (QStringList{"NUM", "DOCDATE", "ORG", "SUMMA"}));
  TForm form(nullptr);
  g->SetParent(&form);
  g->SetBounds(0, 0, 600, 300);
  form.SetBounds(0, 0, 640, 360);
  form.Show();
  QThread::msleep(110);  // past the end of a column drag
  const TRect r = g->CellRect(g->VectorToGrid(3), g->GetFixedRows() - 1);
  QWidget* vp = static_cast<QAbstractScrollArea*>(g->Widget())->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, {},
                    QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ASSERT_EQ(g->CurrentOrder(), " SUMMA ");
  QStringList after;
  for (int i = 0; i < g->Columns()->Count(); ++i) after << g->Column(i)->FieldName();
  EXPECT_EQ(after, before);
  ASSERT_NE(g->View(), nullptr);
  EXPECT_EQ(g->View()->SetupID, 1);
  g->SetParent(nullptr);
}

TEST(GridSetupNames, AListNameIsQuotedAsALiteral) {
  EXPECT_EQ(orvgridsetups::QuotedListName("документы"), "'документы'");
  EXPECT_EQ(orvgridsetups::QuotedListName("o'neil'); drop table x;--"),
            "'o''neil''); drop table x;--'");
}

}  // namespace
