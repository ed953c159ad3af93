// What a client's window leaves in the process when it goes: nothing of its login. Its
// script roots with the tree module (the "last" pointers that frames and card modules read),
// the login's rights, designer flags and title, and its server session all go with it.
#include "core/admin_mode.h"
#include "core/root_environment.h"
#include "db/live_connections.h"
#include "platform/data/dbdriver.h"
#include "platform/data/zconnection.h"
#include "db/access_registry.h"
#include "platform/ui/application.h"
#include "screens/main_window_browser.h"
#include "screens/main_window_login.h"
#include "screens/tree_browser_frame.h"
#include "screens/detail_data.h"
#include "screens/tree_data.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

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
  // The server session of the logged-in client: other test programs log in as the same
  // users at the same time, so the session is told by its process.
  static QString OwnSessionPid(const QString& user) {
    TZConnection* c = orvzeosdb::GetConnection(
        orvmainf::FillCredentials(orvmainf::ConnectionTemplate(), user, user));
    return QString::fromUtf8(c->Driver().Execute("select pg_backend_pid()", {}).rows->Cell(0, 0));
  }
  // Whether that session is still there; a closed one ends on the server a moment later.
  static bool SessionLives(const QString& pid) {
    const QString sql =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid);
    for (int i = 0; i < 100 && testsupport::Observe(sql) != QStringLiteral("0"); ++i)
      QThread::msleep(50);
    return testsupport::Observe(sql) != QStringLiteral("0");
  }
};

TEST_F(ClientLifetime, AClosedClientLeavesNoTreeRootRightsOrSessionBehind) {
  qint64 tree = 0, root = 0;
  QString title, session;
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
    session = OwnSessionPid(QStringLiteral("orv"));
    EXPECT_EQ(testsupport::Observe(
                  QStringLiteral("SELECT usename FROM pg_stat_activity WHERE pid = %1").arg(session)),
              QStringLiteral("orv"));
    tree = frame->TreeDM()->ObjectHandle();
    root = App()->GetLastRoot()->ObjectHandle();
  }
  EXPECT_EQ(TObject::FromHandle(tree), nullptr);
  EXPECT_EQ(TObject::FromHandle(root), nullptr);
  EXPECT_EQ(RootCount(), 0);
  EXPECT_FALSE(orvcls::SystemUser || orvcls::DesignerAllowed || orvcls::AdminMode);
  EXPECT_EQ(App()->AccessObjects()->Count(), 0);
  EXPECT_EQ(Application->Title(), title);
  EXPECT_FALSE(SessionLives(session));

  // A new client that never logged in finds nothing of the earlier one to take.
  TClient fresh(uidriver::DemoTemplate());
  EXPECT_TRUE(fresh.Window()->LoginShown());
  EXPECT_EQ(TTreeDM::LastTreeDM(), nullptr);
  EXPECT_EQ(App()->GetLastRoot(), nullptr);
  EXPECT_EQ(TCompDM::RootObjectSource(), nullptr);
}

TEST_F(ClientLifetime, ASecondLoginSeesOnlyItsOwnTree) {
  qint64 earlier = 0;
  QString session;
  {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(QStringLiteral("buh"), QStringLiteral("buh")));
    client.Drain();
    ASSERT_NE(TTreeDM::LastTreeDM(), nullptr);
    earlier = TTreeDM::LastTreeDM()->ObjectHandle();
    session = OwnSessionPid(QStringLiteral("buh"));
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
  EXPECT_FALSE(SessionLives(session));
  EXPECT_FALSE(orvcls::SystemUser || orvcls::DesignerAllowed);
}

}  // namespace
