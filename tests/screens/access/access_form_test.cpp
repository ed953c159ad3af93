// "Настройка доступа" as the administrator uses it: a right denied to the trainee on a tab of
// the directories panel, saved, and the tab gone at the trainee's next login; the form's
// grant and deny rules on the operations list.
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/buttons.h"
#include "platform/ui/extctrls.h"
#include "screens/access_form.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/form_access_data.h"
#include "db/dataset_routines.h"
#include "screens/main_data.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class AccessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  // Logs in as orv and opens the window from the main window's menu action.
  TAccessForm* Open(TClient& client) {
    if (!client.Login(S("orv"), S("orv"))) return nullptr;
    client.Click(QStringLiteral("MainDM.AccessFormAction"));
    return client.Find<TAccessForm>(QStringLiteral("MainDM.AccessForm"));
  }
  // Selects the tree item and the user, and puts the operations on the view operation.
  static void OnViewOf(TClient& client, TAccessForm* form, int item, int user) {
    form->DBTreeView->SelectById(Variant(item));
    client.Drain();
    ASSERT_TRUE(form->UserTable()->Locate(QStringLiteral("UID"), Variant(user), 0));
    client.Drain();
    ASSERT_TRUE(form->OperTable()->Locate(QStringLiteral("TYPEID"), Variant(-9997521), 0));
  }
  static bool Flag(TDataSet* ds, const char* name) {
    return ds->FieldByName(S(name))->AsBoolean();
  }
  static void Commit(TClient& client) { client.CommitAnsweringYes(); }
};

// The window laid out at the screen's corner and wider than a small screen opens wholly on
// it, title bar included.
TEST_F(AccessWindow, OpensWhollyOnTheScreen) {
  TClient client(uidriver::DemoTemplate());
  TAccessForm* form = Open(client);
  ASSERT_NE(form, nullptr) << client.BoxTexts().join("|").toStdString();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect window = form->Widget()->frameGeometry();
  EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " "
                                       << window.width() << "x" << window.height();
  EXPECT_TRUE(form->DBTreeView->Showing());
}

// "Права установлены для" shows where the chosen operation's setting comes from as soon as an
// object, a user and an operation are chosen: its columns and the rights over them.
TEST_F(AccessWindow, TheSettingsPaneFollowsTheChosenOperation) {
  TClient client(uidriver::DemoTemplate());
  TAccessForm* form = Open(client);
  ASSERT_NE(form, nullptr) << client.BoxTexts().join("|").toStdString();
  OnViewOf(client, form, 1601, 5);  // the tab "Организации" of item 160, denied to the trainee
  client.Drain();
  TDataSet* from = form->OneOperTable();
  ASSERT_TRUE(from != nullptr && from->Active());
  QStringList columns;
  for (int i = 0; i < form->AccessUsersDBGrid->Columns()->Count(); ++i)
    columns << form->AccessUsersDBGrid->Column(i)->FieldName();
  EXPECT_TRUE(columns.contains(QStringLiteral("NAME"))) << columns.join(',').toStdString();
  EXPECT_TRUE(columns.contains(QStringLiteral("ITEMNAME"))) << columns.join(',').toStdString();
  EXPECT_FALSE(columns.contains(QStringLiteral("SENDER"))) << "the user shows by name alone";
  ASSERT_EQ(from->RecordCount(), 1);
  EXPECT_EQ(from->FieldByName(QStringLiteral("SENDER"))->AsInteger(), 5);
  EXPECT_EQ(from->FieldByName(QStringLiteral("ITEMNAME"))->AsString(), S("Организации"));
  // Another operation of the same object: nobody has a setting of it.
  ASSERT_TRUE(form->OperTable()->Locate(QStringLiteral("TYPEID"), Variant(-9997526), 0));
  client.Drain();
  EXPECT_EQ(from->RecordCount(), 0);
}

TEST_F(AccessWindow, ADenialSetForTheTraineeHidesTheTabAtItsNextLogin) {
  {
    TClient client(uidriver::DemoTemplate());
    TAccessForm* form = Open(client);
    ASSERT_NE(form, nullptr) << client.BoxTexts().join("|").toStdString();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), S("Настройка доступа"));
    OnViewOf(client, form, 1603, 5);  // the tab "Справка" of item 160, the trainee
    TDataSet* opers = form->OperTable();
    // A control's operations are those of its form, restricted to the control.
    EXPECT_EQ(opers->FieldByName(QStringLiteral("ITEMID"))->AsInteger(), 1603);
    EXPECT_EQ(opers->FieldByName(QStringLiteral("OWNERID"))->AsInteger(), 160);
    EXPECT_FALSE(form->ChildPanel->Visible());  // rights of a control stay on it
    EXPECT_FALSE(Flag(opers, "DENIED"));
    // A click on the column, as the user does it.
    TOrvDBVector* denied = nullptr;
    for (int i = 0; i < form->TypeAccessDBGrid->Columns()->Count(); ++i)
      if (form->TypeAccessDBGrid->Column(i)->FieldName() == QLatin1String("DENIED"))
        denied = form->TypeAccessDBGrid->Column(i);
    ASSERT_NE(denied, nullptr);
    form->GridFrameTypeAccessDBGridCellClick(denied);
    EXPECT_TRUE(Flag(opers, "DENIED"));
    EXPECT_FALSE(Flag(opers, "GRANTED"));
    // Where the setting comes from: the trainee's denial on the tab.
    TDataSet* from = form->OneOperTable();
    from->Close();
    from->Open();
    ASSERT_TRUE(from->Active());
    EXPECT_EQ(from->RecordCount(), 1);
    EXPECT_EQ(from->FieldByName(QStringLiteral("SENDER"))->AsInteger(), 5);
    form->RenderToPng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) +
                      "/access-form.png");
    Commit(client);
  }
  TClient trainee(uidriver::DemoTemplate());
  ASSERT_TRUE(trainee.Login(S("stazher"), S("stazher")));
  trainee.Drain();
  auto* frame = dynamic_cast<TCustomBrowFrame*>(trainee.Window()->ClientWindow(0));
  ASSERT_NE(frame, nullptr);
  frame->DBTreeView->SelectById(Variant(160));
  trainee.Drain();
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  ASSERT_NE(host, nullptr);
  auto* pages = dynamic_cast<TPageControl*>(host->FindComponent(QStringLiteral("Pages")));
  ASSERT_NE(pages, nullptr);
  QStringList tabs;
  for (int i = 0; i < pages->PageCount(); ++i)
    if (pages->Pages(i)->TabVisible()) tabs << pages->Pages(i)->Caption();
  EXPECT_EQ(tabs, QStringList{S("Склады")});
}

TEST_F(AccessWindow, GrantAndDenyExcludeEachOtherAndSpreadingOperationsCannotBeDenied) {
  TClient client(uidriver::DemoTemplate());
  TAccessForm* form = Open(client);
  ASSERT_NE(form, nullptr);
  OnViewOf(client, form, 110, 4);  // Организации, the guest
  TDataSet* opers = form->OperTable();
  EXPECT_TRUE(form->ChildPanel->Visible());
  form->ToggleRight(QStringLiteral("GRANTED"));
  EXPECT_TRUE(Flag(opers, "GRANTED"));
  form->ToggleRight(QStringLiteral("DENIED"));
  EXPECT_TRUE(Flag(opers, "DENIED"));
  EXPECT_FALSE(Flag(opers, "GRANTED"));
  form->ToggleRight(QStringLiteral("DENIED"));  // off again: no setting at all
  EXPECT_FALSE(Flag(opers, "DENIED") || Flag(opers, "GRANTED"));
  ASSERT_TRUE(opers->Locate(QStringLiteral("TYPEID"), Variant(-311001), 0));
  EXPECT_TRUE(form->ChildCheckBox->Visible());
  form->ToggleRight(QStringLiteral("GRANTED"));
  form->ToggleRight(QStringLiteral("DENIED"));  // only clears the grant
  EXPECT_FALSE(Flag(opers, "DENIED"));
  EXPECT_FALSE(Flag(opers, "GRANTED"));
}

TEST_F(AccessWindow, TheModuleOfAClientFormAsksForNoUserUntilOneIsChosen) {
  TClient client(uidriver::DemoTemplate());
  ASSERT_TRUE(client.Login(S("orv"), S("orv")));
  std::unique_ptr<TCompAccessDM> dm(
      static_cast<TCompAccessDM*>(CreateComponentOfClass(TCompAccessDM::StaticClass(), nullptr)));
  TDataSet* opers = dm->OperTable();
  ASSERT_NE(opers, nullptr);
  EXPECT_EQ(orvdbutils::GetParamValueByName(opers, QStringLiteral("UID")).ToInt(),
            TCompAccessDM::kNoUser);
  opers->Open();
  EXPECT_EQ(opers->RecordCount(), 4);  // every operation, none set for nobody
  for (opers->First(); !opers->Eof(); opers->Next())
    EXPECT_FALSE(opers->FieldByName(QStringLiteral("SET"))->AsBoolean());
  EXPECT_FALSE(dm->OperDA->Enabled());
  EXPECT_TRUE(dm->OperEA->Enabled());
  EXPECT_FALSE(dm->OperIA->Enabled());
}

}  // namespace
