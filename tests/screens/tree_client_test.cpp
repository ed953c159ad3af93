// The browse frame's list of the node's children and its styles, finding items through the
// client frame, and the component module under a root's object module.
#include "controls/db_tree_list_view.h"
#include "controls/db_tree_view.h"
#include "controls/search_grid.h"
#include "db/data_source.h"
#include "db/interfaces.h"
#include "db/dataset_routines.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/ui/application.h"
#include "platform/ui/menus.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/detail_data.h"
#include "screens/main_window_login.h"
#include "screens/search_form.h"
#include "screens/setup_panel.h"
#include "screens/tree_data.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class ClientFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  void TearDown() override { Application->SetModalDriver(nullptr); }
  TCustomBrowFrame* LogIn(const char* user) {
    if (!client.Login(QString::fromUtf8(user), QString::fromUtf8(user))) return nullptr;
    client.Drain();
    frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
    return frame;
  }
  void Open(int id) {
    frame->DBTreeView->SelectById(Variant(id));
    client.Drain();
  }
  QStringList ListCaptions(TDBTreeListView* list) {
    QStringList out;
    for (int i = 0; i < list->Items()->Count(); ++i) out << list->Items()->Item(i)->Caption();
    return out;
  }
  TClient client{uidriver::DemoTemplate()};
  TCustomBrowFrame* frame = nullptr;
};

TEST_F(ClientFrame, TheListShowsTheNodesChildrenInTheChosenStyle) {
  ASSERT_NE(LogIn("buh"), nullptr);
  auto* brow = dynamic_cast<TBrowFrame*>(frame);
  ASSERT_NE(brow, nullptr);
  ASSERT_NE(brow->DBTreeListView, nullptr);
  EXPECT_EQ(brow->DBTreeView->ListView(), brow->DBTreeListView);
  EXPECT_EQ(brow->TreeListViewGroupBox->Caption(), S("Элементы дерева"));
  Open(100);
  EXPECT_EQ(ListCaptions(brow->DBTreeListView),
            (QStringList{S("Организации"), S("Товары"), S("Единицы измерения"), S("Склады")}));
  EXPECT_TRUE(brow->DBTreeListView->Showing());  // a folder has no panel over it
  EXPECT_EQ(brow->DBTreeListView->ViewStyle(), vsList);
  EXPECT_TRUE(brow->SimpleListAction->Checked());
  struct Case {
    TAction* action;
    TViewStyle style;
    int image;
  } cases[] = {{brow->SmallIconAction, vsSmallIcon, 21},
               {brow->IconListAction, vsIcon, 20},
               {brow->SimpleListAction, vsList, 22}};
  for (const Case& c : cases) {
    c.action->Execute();
    EXPECT_EQ(brow->DBTreeListView->ViewStyle(), c.style) << c.action->Name().toStdString();
    EXPECT_EQ(brow->ListViewAction->ImageIndex(), c.image);
    EXPECT_TRUE(c.action->Checked());
  }
  brow->SmallIconAction->Execute();
  brow->ListViewAction->Execute();  // lays the items out again in the same style
  EXPECT_EQ(brow->DBTreeListView->ViewStyle(), vsSmallIcon);
  EXPECT_EQ(brow->DBTreeListView->Items()->Count(), 4);
  // The style actions are offered in the frame's menu under "Вид".
  auto* view = dynamic_cast<TMenuItem*>(brow->FindComponent(QStringLiteral("ViewMI")));
  ASSERT_NE(view, nullptr);
  QStringList captions;
  for (int i = 0; i < view->Count(); ++i) captions << view->Items(i)->Caption();
  EXPECT_TRUE(captions.contains(S("Мелкие значки"))) << captions.join("|").toStdString();
  client.Window()->SetBounds(0, 0, 900, 560);
  client.SavePng(testsupport::TempFolder() + QStringLiteral("/tree-list.png"));
}

// The client frame finds over the tree module the browser already uses.
class FindInTree : public ClientFrame {
 protected:
  void SetUp() override {
    ClientFrame::SetUp();
    if (IsSkipped()) return;
    ASSERT_NE(LogIn("orv"), nullptr);
    finder =
        static_cast<TClientFrame*>(CreateComponentOfClass(TClientFrame::StaticClass(), nullptr));
    for (const char* name : {"FindNextAction", "FindPrevAction"}) {
      auto* a = new TAction(finder);
      a->SetName(QString::fromUtf8(name));
      a->SetEnabled(false);
    }
    ASSERT_TRUE(finder->EnsureTreeDM());
    table = finder->TreeDM()->ObjTable();
  }
  void TearDown() override {
    if (finder != nullptr) finder->Free();
    ClientFrame::TearDown();
  }
  // Answers the search form with one criterion on a property.
  void Criterion(const char* property, const char* text) {
    Application->SetModalDriver([this, property, text](TCustomForm* f) {
      auto* s = static_cast<TSearchForm*>(f);
      const int row = s->SearchGrid->RowOfProperty(QString::fromUtf8(property));
      ASSERT_GE(row, 0);
      s->SearchGrid->SetCriterion(0, row, QString::fromUtf8(text));
      s->OkBtn->Click();
      if (f->ModalResult() == 0) {
        ADD_FAILURE() << "search refused " << text << " "
                      << client.BoxTexts().join("|").toStdString();
        s->CancelBtn->Click();
      }
    });
  }
  int Item() { return table->FieldByName(QStringLiteral("ID"))->AsInteger(); }
  Variant Param(const char* name) {
    return orvdbutils::GetParamValueByName(table, QString::fromUtf8(name));
  }
  TClientFrame* finder = nullptr;
  TDataSet* table = nullptr;
};

TEST_F(FindInTree, FirstNextAndPreviousWalkTheMatchesInTreeOrder) {
  Open(300);
  // The reference books, found in the order the tree shows them.
  Criterion("NAME", "Склады;Товары;Организации;Единицы измерения");
  finder->FindFirstActionExecute(nullptr);
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(Item(), 110);
  EXPECT_TRUE(finder->FindNextAction()->Enabled());
  EXPECT_TRUE(finder->FindPrevAction()->Enabled());
  EXPECT_FALSE(finder->StatusText().trimmed().isEmpty());
  // The search over, the list holds the found item by its id.
  EXPECT_EQ(Param("Ident").ToInt(), 110);
  EXPECT_TRUE(Param("FILTER").IsNull() || Param("FILTER").IsEmpty());
  for (int expected : {120, 130, 140}) {
    finder->FindNextActionExecute(nullptr);
    EXPECT_EQ(Item(), expected);
  }
  // Past the last match: the box, TOP cleared, and still on the last match.
  finder->FindNextActionExecute(nullptr);
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Элемент не найден!")});
  EXPECT_EQ(Item(), 140);
  EXPECT_TRUE(Param("TOP").IsNull() || Param("TOP").IsEmpty());
  finder->FindPrevActionExecute(nullptr);
  EXPECT_EQ(Item(), 130);
  EXPECT_EQ(frame->DBTreeView->Selected(), frame->DBTreeView->FindNodeById(Variant(130)));
}

TEST_F(FindInTree, AConditionFindsWhatTheNamesFindAndNothingFoundComesBack) {
  Open(120);
  // The same items written as a condition.
  Criterion("NAME", "\\in ('Организации', 'Товары', 'Единицы измерения', 'Склады')");
  finder->FindFirstActionExecute(nullptr);
  EXPECT_EQ(client.BoxTexts(), QStringList());
  EXPECT_EQ(Item(), 110);
  finder->FindNextActionExecute(nullptr);
  EXPECT_EQ(Item(), 120);
  Criterion("NAME", "Нет такого");
  finder->FindFirstActionExecute(nullptr);
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Элемент не найден!")});
  EXPECT_FALSE(finder->FindNextAction()->Enabled());
  EXPECT_EQ(Item(), 120);  // back where the search started
  EXPECT_TRUE(Param("FILTER").IsNull() || Param("FILTER").IsEmpty());
}

TEST_F(ClientFrame, TheComponentModuleFollowsTheRootsObjectModule) {
  ASSERT_NE(LogIn("orv"), nullptr);
  TOrvApp* app = orvlib99::FindOrvApp();
  // The tree's root: its tree module is the object module a component module follows.
  auto* underTree = static_cast<TCompDM*>(CreateComponentOfClass(TCompDM::StaticClass(), nullptr));
  ASSERT_NE(underTree->ObjTable(), nullptr);
  EXPECT_EQ(orvdbintf::GetMasterDataSource(underTree->ObjTable()), frame->TreeDM()->ObjDS);
  EXPECT_EQ(orvdbutils::GetListID(underTree->ObjTable()), S("фп_элементы"));
  EXPECT_EQ(orvdbutils::GetSPParams(underTree->ObjTable()), S(":ID, NULL, :FILTER, :ORDER"));
  underTree->Free();
  // A root without an object module: no master.
  auto* bare = new TOrvRoot(nullptr);
  app->SetLastRoot(bare);
  auto* alone = static_cast<TCompDM*>(CreateComponentOfClass(TCompDM::StaticClass(), nullptr));
  EXPECT_EQ(orvdbintf::GetMasterDataSource(alone->ObjTable()), nullptr);
  alone->Free();
  // A root whose object module shows a record being inserted.
  auto* objdm = static_cast<TObjDM*>(CreateComponentOfClass(TObjDM::StaticClass(), bare));
  auto* master = new TMemDataSet(objdm);
  master->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  master->CreateDataSet();
  objdm->ObjDS->SetDataSet(master);
  auto* comp = static_cast<TCompDM*>(CreateComponentOfClass(TCompDM::StaticClass(), nullptr));
  EXPECT_EQ(orvdbintf::GetMasterDataSource(comp->ObjTable()), objdm->ObjDS);
  master->Insert();
  master->FieldByName(QStringLiteral("ID"))->SetValue(Variant(7));
  comp->ObjTableBeforeInsert(comp->ObjTable());  // a detail row first posts its master
  EXPECT_EQ(master->State(), dsBrowse);
  EXPECT_EQ(master->RecordCount(), 1);
  comp->Free();
  bare->Free();
}

}  // namespace
