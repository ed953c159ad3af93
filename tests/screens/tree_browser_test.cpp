// The tree browser as buh meets it on the demo: the tree on the left, the node's contents on
// the right, opening nodes by keys, the node-change state machine and moving nodes.
#include "controls/dbtreeview.h"
#include "screens/orvbrowf.h"
#include "screens/orvbrowfr.h"
#include "screens/orvtreedm.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class TreeBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    client = std::make_unique<TClient>(uidriver::DemoTemplate());
  }
  TCustomBrowFrame* LogIn(const char* user) {
    if (!client->Login(QString::fromUtf8(user), QString::fromUtf8(user))) return nullptr;
    client->Drain();
    return dynamic_cast<TCustomBrowFrame*>(client->Window()->ClientWindow(0));
  }
  std::unique_ptr<TClient> client;
};

TEST_F(TreeBrowser, TheFirstTabGoesToTheFavouritesAndShowsTheTree) {
  TCustomBrowFrame* frame = LogIn("buh");
  ASSERT_NE(frame, nullptr) << client->BoxTexts().join("|").toStdString();
  EXPECT_EQ(client->BoxTexts(), QStringList());
  ASSERT_NE(frame->TreeDM(), nullptr);
  TTreeNode* selected = frame->DBTreeView->Selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Text(), S("Избранное"));
  EXPECT_EQ(frame->GetItemID(), TCustomBrowFrame::kFirstItem);
  EXPECT_EQ(frame->Tab()->Caption(), S("Избранное"));
  EXPECT_EQ(frame->ChangeState(), TCustomBrowFrame::csIdle);
}

}  // namespace
