// The access-aware tab sheets and speed buttons: what the registry filled at login hides for
// the demo's trainee, and how the controls answer a registry the test fills itself.
#include "controls/db_tree_view.h"
#include "controls/access_aware_controls.h"
#include "controls/group_boxes.h"
#include "db/access_registry.h"
#include "screens/frames/panel_fixture.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "script/application.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

namespace {

// The directories-on-tabs panel of the demo (item 160) as the user sees it.
class TabsPanel : public DemoPanels {
 protected:
  TPageControl* OpenTabs(const char* user) {
    if (!LogIn(user)) return nullptr;
    frame->DBTreeView->SelectById(Variant(160));
    client.Drain();
    return Panel<TPageControl>("Pages");
  }
  static QStringList Tabs(TPageControl* pages) {
    QStringList out;
    for (int i = 0; i < pages->PageCount(); ++i)
      if (pages->Pages(i)->TabVisible()) out << pages->Pages(i)->Caption();
    return out;
  }
};

TEST_F(TabsPanel, TheTraineeNeverSeesTheDeniedActiveTab) {
  TPageControl* pages = OpenTabs("stazher");
  ASSERT_NE(pages, nullptr) << client.BoxTexts().join("|").toStdString();
  auto* orgs = dynamic_cast<TOrvTabSheet*>(pages->Pages(0));
  ASSERT_NE(orgs, nullptr);
  EXPECT_EQ(Tabs(pages), (QStringList{S("Склады"), S("Справка")}));
  // The first page was the active one: its content went with its tab.
  ASSERT_NE(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->ActivePage()->Caption(), S("Склады"));
  EXPECT_FALSE(orgs->Visible());
  EXPECT_TRUE(pages->ActivePage()->Showing());
  client.SavePng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) + "/stazher-tabs.png");
}

TEST_F(TabsPanel, AnotherUserSeesEveryTab) {
  TPageControl* pages = OpenTabs("buh");
  ASSERT_NE(pages, nullptr) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Tabs(pages), (QStringList{S("Организации"), S("Склады"), S("Справка")}));
  EXPECT_EQ(pages->ActivePage(), pages->Pages(0));
}

// A client form of the test's own making with an item id of its choosing.
class TTestClientForm : public TPanel, public IXOrvClientForm {
  ORV_CLASS(TTestClientForm, TPanel)
  using TPanel::TPanel;
  IInterface* QueryInterface(const TGUID& iid) override { return TComponent::QueryInterface(iid); }
  int GetItemID() override { return 77; }
};

ORV_DESCRIBE(TTestClientForm) { c.Implements<IXOrvClientForm>(); }

class AccessControls : public ::testing::Test {
 protected:
  void SetUp() override {
    orvaccessctrls::Initialize();
    registry = orvlib99::OrvApp()->AccessObjects();
    registry->ClearEntries();
    form = std::make_unique<TTestClientForm>(nullptr);
    pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    for (const char* caption : {"Первая", "Вторая", "Третья"}) {
      auto* sheet = new TOrvTabSheet(form.get());
      sheet->SetPageControl(pages);
      sheet->SetCaption(S(caption));
    }
    box = new TOrvGroupBox(form.get());
    box->SetParent(form.get());
    box->SetCaption(S("&Действия"));
    button = new TOrvSpeedButton(form.get());
    button->SetParent(box);
    button->SetCaption(S("Провести"));
    pages->SetActivePageIndex(0);
  }
  void TearDown() override { registry->ClearEntries(); }
  TOrvTabSheet* Sheet(int i) { return static_cast<TOrvTabSheet*>(pages->Pages(i)); }
  TOrvAccessObjects* registry = nullptr;
  std::unique_ptr<TTestClientForm> form;
  TPageControl* pages = nullptr;
  TOrvGroupBox* box = nullptr;
  TOrvSpeedButton* button = nullptr;
};

TEST_F(AccessControls, WithoutEntriesEverythingStaysAndActiveMovesOnWrapping) {
  orvaccessutils::ApplyAccess(form.get());
  EXPECT_TRUE(Sheet(0)->TabVisible() && Sheet(1)->TabVisible() && Sheet(2)->TabVisible());
  EXPECT_TRUE(button->Enabled());
  EXPECT_FALSE(Sheet(1)->Active());  // reads False whatever the page
  Sheet(2)->SetActive(true);
  EXPECT_EQ(pages->ActivePage(), Sheet(2));
  Sheet(1)->SetActive(false);  // not the active one: nothing moves
  EXPECT_EQ(pages->ActivePage(), Sheet(2));
  Sheet(2)->SetActive(false);  // the last one wraps to the first
  EXPECT_EQ(pages->ActivePage(), Sheet(0));
  TOrvTabSheet loose(nullptr);
  loose.SetActive(true);  // no page control: nothing happens
}

TEST_F(AccessControls, DeniedEntriesHideTheTabAndDisableTheButton) {
  // The tab by its caption; the button below its group box's entry.
  registry->AddEntry(77, orvaccess::opView, false, 1, 0, TOrvTabSheet::AccessID, S("Втор"));
  registry->AddEntry(77, orvaccess::opEdit, true, 2, 0, TOrvSpeedButton::AccessID, S("Действия"));
  registry->AddEntry(77, orvaccess::opView, false, 3, 2, 0, S("Провести"));
  registry->AddEntry(78, orvaccess::opView, false, 4, 0, TOrvTabSheet::AccessID, S("Первая"));
  pages->SetActivePageIndex(1);
  orvaccessutils::ApplyAccess(form.get());
  EXPECT_TRUE(Sheet(0)->TabVisible());  // denied in another form only
  EXPECT_FALSE(Sheet(1)->TabVisible());
  EXPECT_EQ(pages->ActivePage(), Sheet(2));
  EXPECT_FALSE(Sheet(1)->Visible());
  EXPECT_FALSE(button->Enabled());
  // The rights come back: the tab returns, the button is enabled again.
  registry->ClearEntries();
  orvaccessutils::ApplyAccess(form.get());
  EXPECT_TRUE(Sheet(1)->TabVisible());
  EXPECT_TRUE(button->Enabled());
}

TEST_F(AccessControls, TheOnlyTabDeniedShowsNoPageAtAll) {
  delete Sheet(2);
  delete Sheet(1);
  registry->AddEntry(77, orvaccess::opView, false, 1, 0, TOrvTabSheet::AccessID, S("Первая"));
  orvaccessutils::ApplyAccess(form.get());
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_FALSE(Sheet(0)->Visible());
}

}  // namespace
