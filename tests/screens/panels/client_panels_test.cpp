// What an item's panel ids make of the screen, on items the demo lacks: a panel id with one
// point opens a client form on a tab of its own and leaves the item's panels alone; an item
// filed under the access elements (parent -300000) shows the access elements' list in their
// panel, whatever its own ids.
#include "controls/data_grid.h"
#include "controls/db_tree_view.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "screens/grid_frame.h"
#include "screens/main_window_browser.h"
#include "screens/main_window_login.h"
#include "script/application.h"
#include "screens/tree_browser_frame.h"
#include "screens/tree_data.h"
#include "demo_sql.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using uidriver::TClient;

namespace {

// The items and the panel script, there before the program's first client reads the scripts.
class ItemsOfTheirOwn : public ::testing::Environment {
 public:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) return;
    // The access elements' panel: a list panel, as the demo's lists have.
    DemoSql(
        S("INSERT INTO setup_scripts SELECT '..ЭлементыДоступа', script FROM setup_scripts "
          "WHERE rootid = '..Список'"));
    DemoSql(
        S("INSERT INTO items (id, parentid, typeid, name, ordno) "
          "VALUES (-300000, 100, 1, 'Элементы доступа', 8)"));
    // A register of documents by its own type, filed under the access elements.
    DemoSql(
        S("INSERT INTO items (id, parentid, typeid, name, ordno) "
          "VALUES (991, -300000, 3, 'Элемент доступа', 0)"));
    // A client form: a root of its own with a note in it.
    DemoSql(
        S("INSERT INTO setup_scripts VALUES ('.ФормаКлиента', "
          "E'.\\nobject ClientNote: TDataSource\\nend\\n')"));
    DemoSql(
        S("INSERT INTO items (id, parentid, typeid, name, ordno, objlistid, panelscriptid) "
          "VALUES (992, 100, 2, 'Форма клиента', 9, 'справочник_товары', '.ФормаКлиента')"));
  }
  void TearDown() override {
    if (testsupport::PgHost().isEmpty()) return;
    DemoSql(S("DELETE FROM items WHERE id IN (991, 992)"));
    DemoSql(S("DELETE FROM items WHERE id = -300000"));
    DemoSql(S("DELETE FROM setup_scripts WHERE rootid IN ('..ЭлементыДоступа', '.ФормаКлиента')"));
  }
};

const auto* const gItems = ::testing::AddGlobalTestEnvironment(new ItemsOfTheirOwn);

class ClientPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  void LogIn(const char* user) {
    ASSERT_TRUE(client.Login(S(user), S(user)));
    client.Drain();
    frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
    ASSERT_NE(frame, nullptr);
  }
  void Open(int id) {
    frame->DBTreeView->SelectById(Variant(id));
    client.Drain();
  }
  // The grid of the list panel the frame shows, or nullptr.
  TOrvCustomDBGrid* PanelGrid() {
    TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    auto* list = host != nullptr
                     ? dynamic_cast<TGridFrame*>(host->FindComponent(QStringLiteral("GridFrame")))
                     : nullptr;
    return list != nullptr ? list->DBGrid : nullptr;
  }
  TClient client{uidriver::DemoTemplate()};
  TCustomBrowFrame* frame = nullptr;
};

TEST_F(ClientPanels, APanelIdWithOnePointOpensAClientFormAndLeavesThePanelsAlone) {
  LogIn("buh");
  Open(110);
  TOrvCustomDBGrid* grid = PanelGrid();
  ASSERT_NE(grid, nullptr);
  const TClientPanelIdents before = frame->TreeDM()->AppliedIds();
  ASSERT_EQ(before.ObjListId, S("справочник_организации"));
  TOrvApp* app = orvlib99::FindOrvApp();
  ASSERT_NE(app, nullptr);
  const auto notes = [&] {
    int n = 0;
    for (int i = 0; i < app->ComponentCount(); ++i)
      if (auto* root = dynamic_cast<TOrvRoot*>(app->Components(i)))
        if (root->FindComponent(QStringLiteral("ClientNote")) != nullptr) {
          ++n;
          EXPECT_EQ(root->MasterListID(), S("справочник_товары"));
          EXPECT_EQ(root->MasterSender(), orvmainf::MainForm());
        }
    return n;
  };
  ASSERT_EQ(notes(), 0);
  Open(992);
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(notes(), 1);  // the form's script ran in a root of its own
  EXPECT_EQ(frame->GetItemID(), 992);
  // The item's own panels are left as they were.
  EXPECT_EQ(frame->TreeDM()->AppliedIds(), before);
  EXPECT_EQ(PanelGrid(), grid);
  EXPECT_TRUE(grid->Showing());
  Open(120);  // and the next item builds its panels as ever
  ASSERT_NE(PanelGrid(), nullptr);
  EXPECT_NE(PanelGrid()->DataSet()->FindField(QStringLiteral("ARTICLE")), nullptr);
  EXPECT_EQ(notes(), 1);
}

TEST_F(ClientPanels, AnItemUnderTheAccessElementsShowsTheirListWhateverItsOwnIds) {
  LogIn("orv");  // the item is filed where only the administrator reads
  Open(120);
  ASSERT_NE(PanelGrid(), nullptr);
  Open(991);
  EXPECT_EQ(client.BoxTexts(), QStringList());
  TDataSet* item = frame->TreeDM()->ObjTable();
  ASSERT_EQ(item->FieldByName(QStringLiteral("ID"))->AsInteger(), 991);
  ASSERT_EQ(item->FieldByName(QStringLiteral("OBJLISTID"))->AsString(), S("документы"));
  const TClientPanelIdents applied = frame->TreeDM()->AppliedIds();
  EXPECT_EQ(applied.ObjListId, S("фп_справочник"));
  EXPECT_EQ(applied.PanelScriptId, S("..ЭлементыДоступа"));
  EXPECT_EQ(applied.ScriptId, QString());
  TOrvCustomDBGrid* grid = PanelGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->DataSet(), nullptr);
  ASSERT_TRUE(grid->DataSet()->Active());
  EXPECT_TRUE(grid->Showing());
  EXPECT_EQ(
      grid->DataSet()->RecordCount(),
      DemoSql(S("SELECT count(*) FROM items WHERE typeid BETWEEN -300999 AND -300000")).toInt());
  EXPECT_NE(grid->DataSet()->FindField(QStringLiteral("TYPEID")), nullptr);
  EXPECT_EQ(grid->DataSet()->FindField(QStringLiteral("DOCDATE")), nullptr);  // not the documents
}

}  // namespace
