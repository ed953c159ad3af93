// A working day through a server restart: the action that meets the lost session says so in
// the user's words, once, and the next action works on the session the client opens anew.
#include "workday.h"

#include "screens/job_frame.h"

#include <QtCore/QDeadlineTimer>

namespace {

class LostSession : public Workday {
 protected:
  // The server ends the user's sessions on this program's database (an administrator's kill,
  // a restart), waiting until they are gone; other programs' sessions on the cluster stay.
  static void EndSessions(const QString& user) {
    const QString mine = QStringLiteral(" FROM pg_stat_activity WHERE usename = '%1'"
                                        " AND datname = current_database()")
                             .arg(user);
    Sql(QStringLiteral("SELECT count(pg_terminate_backend(pid))") + mine);
    // A loaded machine may take a while to end them.
    const QDeadlineTimer deadline(30000);
    while (Sql(QStringLiteral("SELECT count(*)") + mine) != "0" && !deadline.hasExpired())
      QTest::qWait(10);
    ASSERT_EQ(Sql(QStringLiteral("SELECT count(*)") + mine), "0") << "the sessions never ended";
  }

  // The boxes shown since the count was taken.
  QStringList BoxesSince(qsizetype count) const { return client().BoxTexts().mid(count); }

  // One box, in the user's words: no driver text.
  static void ExpectOneRussianBox(const QStringList& boxes) {
    ASSERT_EQ(boxes.size(), 1) << boxes.join("|").toStdString();
    for (const char* phrase : {"server closed", "no connection", "terminating connection",
                               "could not", "Not connected", "SSL"})
      EXPECT_FALSE(boxes[0].contains(QLatin1String(phrase))) << boxes[0].toStdString();
  }
};

// A folder whose expand met the loss is not left an empty folder: its button stays, and the
// next click on it shows its items.
TEST_F(LostSession, AFolderOpenedIntoTheLossOpensAtTheNextClick) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  ASSERT_NE(Node(100), nullptr);
  ASSERT_EQ(Node(100)->Count(), 0) << "the folder is not read before it is opened";
  const qsizetype before = client().BoxTexts().size();
  EndSessions(QStringLiteral("buh"));
  ClickBranch(Frame()->DBTreeView, 100);
  ExpectOneRussianBox(BoxesSince(before));
  EXPECT_TRUE(Node(100)->HasChildren()) << "the folder lost its button";
  ClickBranch(Frame()->DBTreeView, 100);
  EXPECT_TRUE(Node(100)->Expanded());
  EXPECT_NE(Node(120), nullptr) << "\"Товары\" is not shown in its folder";
  EXPECT_EQ(client().BoxTexts().size(), before + 1) << client().BoxTexts().join("|").toStdString();
}

// An item whose opening met the loss shows no panel; a click on it, still selected, opens it.
TEST_F(LostSession, AnItemOpenedIntoTheLossOpensAtTheNextClick) {
  ASSERT_TRUE(LogIn(QStringLiteral("buh"))) << client().BoxTexts().join("|").toStdString();
  ClickBranch(Frame()->DBTreeView, 300);
  ClickBranch(Frame()->DBTreeView, 330);
  ASSERT_NE(Node(331), nullptr);
  const qsizetype before = client().BoxTexts().size();
  EndSessions(QStringLiteral("buh"));
  ClickNode(Frame()->DBTreeView, 331);
  ExpectOneRussianBox(BoxesSince(before));
  EXPECT_EQ(Frame()->DBTreeView->Selected(), Node(331));
  EXPECT_EQ(Panel<TJobFrame>("JobFrame"), nullptr);
  ClickNode(Frame()->DBTreeView, 331);
  Settle();
  EXPECT_NE(Panel<TJobFrame>("JobFrame"), nullptr) << "the item's job is not shown";
  EXPECT_EQ(client().BoxTexts().size(), before + 1) << client().BoxTexts().join("|").toStdString();
}

}  // namespace
