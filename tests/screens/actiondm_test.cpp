// Data modules offer their actions to the browser frame that hosts them and their action list
// to the window, share one status line and pass object scripts to their runner components.
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/data_modules.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(ActionDM, OffersItsActionsToTheHostingFrameOnce) {
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  auto* frame = static_cast<TBrowFrame*>(CreateComponentOfClass(TBrowFrame::StaticClass(), nullptr));
  auto* dm = static_cast<TActionDM*>(CreateComponentOfClass(TActionDM::StaticClass(), frame));
  ASSERT_NE(dm->ActionList, nullptr);
  ASSERT_NE(dm->Refs()->ActionBar(), nullptr);
  const int own = frame->RightToolBar->ButtonCount();  // the frame's menu buttons
  auto* a = new TAction(dm);
  a->SetCategory(S("*\\Справка"));
  a->SetCaption(S("Сводка"));
  a->SetActionList(dm->ActionList);
  dm->Refs()->RegisterActionLists(dm->ActionList);
  dm->Refs()->RegisterActionLists(dm->ActionList);  // Loaded offers again
  EXPECT_EQ(dm->Refs()->CreatedCount(), 2);           // the menu item and the button
  EXPECT_EQ(frame->RightToolBar->ButtonCount(), own + 1);
  EXPECT_EQ(frame->MainToolMenu->Items()->Items(0)->Items(0)->Caption(), S("Сводка"));
  // What was made goes with the module.
  dm->Free();
  EXPECT_EQ(frame->RightToolBar->ButtonCount(), own);
  EXPECT_EQ(frame->MainToolMenu->Items()->Items(0)->Count(), 0);
  // A frame that goes first takes its items; the module then frees nothing twice.
  auto* dm2 = static_cast<TActionDM*>(CreateComponentOfClass(TActionDM::StaticClass(), frame));
  auto* b = new TAction(dm2);
  b->SetCategory(S("1"));
  b->SetActionList(dm2->ActionList);
  dm2->Refs()->RegisterActionLists(dm2->ActionList);
  EXPECT_EQ(frame->RightToolBar->ButtonCount(), own + 1);
  frame->Free();
}

TEST(ActionDM, ItsListJoinsTheWindowsActionListsWhileItLives) {
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  TBrowForm* w = client.Window();
  auto* frame = static_cast<TBrowFrame*>(CreateComponentOfClass(TBrowFrame::StaticClass(), w));
  const int lists = w->ActionListCount();
  auto* dm = static_cast<TActionDM*>(CreateComponentOfClass(TActionDM::StaticClass(), frame));
  EXPECT_EQ(dm->Refs()->Form(), w);
  EXPECT_EQ(dm->Refs()->ClientForm(), static_cast<IXOrvClientForm*>(frame));
  EXPECT_EQ(w->ActionListCount(), lists + 1);
  dm->Free();
  EXPECT_EQ(w->ActionListCount(), lists);
  frame->Free();
  // Without a form among its owners a module keeps its list to itself.
  auto* alone = static_cast<TActionDM*>(CreateComponentOfClass(TActionDM::StaticClass(), nullptr));
  EXPECT_EQ(alone->Refs()->Form(), nullptr);
  EXPECT_EQ(alone->Refs()->ActionLists(), nullptr);
  alone->Free();
}

TEST(ActionDM, StatusLineIsSharedAndNoRunnerLeavesTheResultUnassigned) {
  uidriver::TClient client{QStringLiteral("HostName=/nonexistent;User ID=;Password=;")};
  auto* dm1 = static_cast<TActionDM*>(CreateComponentOfClass(TActionDM::StaticClass(), nullptr));
  auto* dm2 = static_cast<TOrvDataModule*>(CreateComponentOfClass(TOrvDataModule::StaticClass(), nullptr));
  dm1->SetStatusText(S("Открытие узла"));
  EXPECT_EQ(dm2->StatusText(), S("Открытие узла"));
  EXPECT_TRUE(dm1->RunObjScript(nullptr, S(".Дерево"), S("дерево_элемент"), nullptr).IsEmpty());
  dm1->Free();
  dm2->Free();
}

}  // namespace
