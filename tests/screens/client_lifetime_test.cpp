// What a client's window leaves in the process when it goes: nothing of its login. Its
// script roots with the tree module (the "last" pointers that frames and card modules read),
// the login's rights, designer flags and title, and its server session all go with it.
#include "core/admin_mode.h"
#include "core/root_environment.h"
#include "db/access_registry.h"
#include "platform/ui/application.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/detail_data.h"
#include "screens/tree_data.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

class ClientLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  static TOrvApp* App() { return orvlib99::FindOrvApp(); }
  static int RootCount() {
    int n = 0;
    while (App() != nullptr && App()->GetRoot(n) != nullptr) ++n;
    return n;
  }
  static TCustomBrowFrame* FirstTab(TClient& client) {
    return dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
  }
  static QString Sessions(const char* user) {
    return testsupport::Observe(
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' AND "
                       "datname = current_database()")
            .arg(QString::fromUtf8(user)));
  }
};

TEST_F(ClientLifetime, AClosedClientLeavesNoTreeRootRightsOrSessionBehind) {
  qint64 tree = 0, root = 0;
  QString title;
  {
    TClient client(uidriver::DemoTemplate());
    title = Application->Title();
    ASSERT_TRUE(client.Login(QStringLiteral("orv"), QStringLiteral("orv")));
    EXPECT_EQ(Application->Title(), QStringLiteral("orv@ORV"));
    client.Drain();
    TCustomBrowFrame* frame = FirstTab(client);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->TreeDM(), nullptr);
    // While the window lives, the "last" pointers lead to its own tree and root.
    EXPECT_EQ(TTreeDM::LastTreeDM(), frame->TreeDM());
    ASSERT_NE(App()->GetLastRoot(), nullptr);
    EXPECT_NE(TCompDM::RootObjectSource(), nullptr);
    EXPECT_TRUE(orvcls::SystemUser && orvcls::DesignerAllowed && orvcls::AdminMode);
    EXPECT_EQ(Sessions("orv"), QStringLiteral("1"));
    tree = frame->TreeDM()->ObjectHandle();
    root = App()->GetLastRoot()->ObjectHandle();
  }
  EXPECT_EQ(TObject::FromHandle(tree), nullptr);
  EXPECT_EQ(TObject::FromHandle(root), nullptr);
  EXPECT_EQ(RootCount(), 0);
  EXPECT_FALSE(orvcls::SystemUser || orvcls::DesignerAllowed || orvcls::AdminMode);
  EXPECT_EQ(App()->AccessObjects()->Count(), 0);
  EXPECT_EQ(Application->Title(), title);
  EXPECT_EQ(Sessions("orv"), QStringLiteral("0"));

  // A new client that never logged in finds nothing of the earlier one to take.
  TClient fresh(uidriver::DemoTemplate());
  EXPECT_TRUE(fresh.Window()->LoginShown());
  EXPECT_EQ(TTreeDM::LastTreeDM(), nullptr);
  EXPECT_EQ(App()->GetLastRoot(), nullptr);
  EXPECT_EQ(TCompDM::RootObjectSource(), nullptr);
}

TEST_F(ClientLifetime, ASecondLoginSeesOnlyItsOwnTree) {
  qint64 earlier = 0;
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
    client.Drain();
    ASSERT_NE(TTreeDM::LastTreeDM(), nullptr);
    earlier = TTreeDM::LastTreeDM()->ObjectHandle();
  }
  TClient client(uidriver::DemoTemplate());
  ASSERT_TRUE(client.Login(QStringLiteral("gost"), QStringLiteral("gost")));
  client.Drain();
  TCustomBrowFrame* frame = FirstTab(client);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(TObject::FromHandle(earlier), nullptr);
  ASSERT_NE(frame->TreeDM(), nullptr);
  EXPECT_EQ(frame->TreeDM(), TTreeDM::LastTreeDM());
  EXPECT_EQ(RootCount(), 1);
  EXPECT_EQ(Sessions("buh"), QStringLiteral("0"));
  EXPECT_FALSE(orvcls::SystemUser || orvcls::DesignerAllowed);
}

}  // namespace
