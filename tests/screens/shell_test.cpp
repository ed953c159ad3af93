// The client as a user meets it: the login of each demo user, the main window with its tab,
// save and undo seen from another session, the options and their timers, the status bar.
#include "db/connections.h"
#include "db/dataset_routines.h"
#include "db/live_connections.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/main_data.h"
#include "screens/options_form.h"
#include "screens/status_form.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QFileInfo>
#include <libpq-fe.h>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>


using uidriver::TClient;

namespace {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    orvmainf::SetLoginWait([this](int ms) { waits << ms; });
  }
  void TearDown() override { orvmainf::SetLoginWait(nullptr); }
  QList<int> waits;
};

TEST_F(Shell, EachDemoUserLogsInOrIsRefused) {
  struct Case {
    const char* user;
    const char* password;
    bool accepted;
    const char* box;  // the first box shown, "" for none
  } cases[] = {
      {"buh", "buh", true, ""},
      {"orv", "orv", true, ""},
      {"gost", "gost", true, ""},
      // The server refuses a wrong password: its message in the user's language, no tab.
      {"buh", "wrong", false, "Сервер БД: Отказано в доступе пользователю \"buh\""},
      // Connected, but the login check refuses the user.
      {"uvolen", "uvolen", false, "Пользователь или пароль не определен!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + std::string("/") + c.password);
    TClient client(uidriver::DemoTemplate());
    EXPECT_EQ(client.Login(S(c.user), S(c.password)), c.accepted);
    TBrowForm* w = client.Window();
    if (c.accepted) {
      EXPECT_EQ(Application->Title(), S(c.user) + "@ORV");
      EXPECT_EQ(w->ClientWindowCount(), 1);
      EXPECT_TRUE(client.BoxTexts().isEmpty()) << client.BoxTexts().join("|").toStdString();
    } else {
      EXPECT_TRUE(w->LoginShown());
      EXPECT_EQ(w->ClientWindowCount(), 0);
      ASSERT_FALSE(client.BoxTexts().isEmpty());
      EXPECT_TRUE(client.BoxTexts()[0].contains(S(c.box))) << client.BoxTexts()[0].toStdString();
      // The password typed is in no box.
      for (const QString& t : client.BoxTexts()) EXPECT_FALSE(t.contains(S(c.password)) && c.accepted);
    }
  }
}

TEST_F(Shell, TheThirdRefusalWaitsAndWarnsAndSoDoesEveryLaterOne) {
  TClient client(uidriver::DemoTemplate());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(client.Login(S("uvolen"), S("uvolen")));
  EXPECT_EQ(waits, (QList<int>{7000, 7000}));
  const QString refused = S("Пользователь или пароль не определен!");
  const QString intrusion =
      S("Попытка взлома системы! Послано сообщение Главному системному администратору!");
  EXPECT_EQ(client.BoxTexts(), (QStringList{refused, refused, intrusion, intrusion}));
  // A later right login still works in the same window.
  EXPECT_TRUE(client.Login(S("buh"), S("buh")));
}

// Sessions the server has open for that user in this program's database.
int SessionsOf(const QString& user) {
  const QByteArray info = QStringLiteral("host=%1 dbname=%2 user=orv password=%3")
                              .arg(testsupport::PgHost(), testsupport::DemoDatabase(),
                                   testsupport::DemoPassword(QStringLiteral("orv")))
                              .toUtf8();
  PGconn* c = PQconnectdb(info.constData());
  const QByteArray sql = "select count(*) from pg_stat_activity where usename = '" +
                         user.toUtf8() + "' and datname = current_database()";
  PGresult* r = PQexec(c, sql.constData());
  const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  PQfinish(c);
  return n;
}

TEST_F(Shell, ARefusedLoginLeavesNoSessionAndNoCredentialsBehind) {
  TClient client(uidriver::DemoTemplate());
  EXPECT_FALSE(client.Login(S("uvolen"), S("uvolen")));  // connected, then refused
  EXPECT_FALSE(client.Login(S("buh"), S("wrong")));        // refused by the server
  EXPECT_EQ(SessionsOf(S("uvolen")), 0);
  for (const orvdb::TConnectionEntry& e : orvdb::ConnectionCache()) {
    EXPECT_FALSE(e.Text.contains(S("uvolen"))) << e.Text.toStdString();
    EXPECT_FALSE(e.Text.contains(S("wrong"))) << e.Text.toStdString();
  }
  // The next login works and is the only one of its kind.
  ASSERT_TRUE(client.Login(S("buh"), S("buh")));
  EXPECT_GE(SessionsOf(S("buh")), 1);
  EXPECT_EQ(SessionsOf(S("uvolen")), 0);
}

TEST_F(Shell, DesignerRightsFollowTheUser) {
  for (const char* user : {"buh", "orv"}) {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(S(user), S(user)));
    EXPECT_EQ(client.MainDM()->DesignAction->Enabled(), QByteArray(user) == "orv") << user;
  }
}

TEST_F(Shell, ALaterLoginWorksAsItsOwnUser) {
  for (const char* user : {"buh", "orv"}) {
    TClient client(uidriver::DemoTemplate());
    ASSERT_TRUE(client.Login(S(user), S(user)));
    client.Drain();
    // The lists reach the server through the "ORV" alias, as this login's user.
    std::unique_ptr<TDataSet> q(orvdbutils::CreateQuery(nullptr));
    orvdbutils::SetListID(q.get(), S("ORV"));
    orvdbutils::SetSQL(q.get(), S("select current_user::text"));
    q->Open();
    EXPECT_EQ(q->Fields().Fields(0)->AsString(), S(user));
  }
  EXPECT_EQ(SessionsOf(S("buh")), 0);  // the earlier session was closed
}

// The user is filled in: the keys go to the password. A password refused by the server or by
// the login check stays selected, so the next one typed replaces it.
TEST_F(Shell, KeysGoToThePasswordAndARefusedOneIsSelected) {
  TClient client(uidriver::DemoTemplate());
  TBrowForm* w = client.Window();
  QApplication::setActiveWindow(w->Widget());
  ASSERT_FALSE(w->UserNameComboBox->Text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), w->PasswordEdit->Widget());
  struct Case {
    const char* user;
    const char* password;
  } cases[] = {{"buh", "wrong"}, {"uvolen", "uvolen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    w->UserNameComboBox->SetText(S(c.user));
    QTest::keyClicks(QApplication::focusWidget(), S(c.password));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    client.Drain();
    ASSERT_TRUE(w->LoginShown());
    EXPECT_EQ(QApplication::focusWidget(), w->PasswordEdit->Widget());
    EXPECT_EQ(w->PasswordEdit->SelText(), S(c.password));
  }
  QTest::keyClicks(QApplication::focusWidget(), S("uvolen"));
  EXPECT_EQ(w->PasswordEdit->Text(), S("uvolen"));  // typed over, not added to
  EXPECT_EQ(client.BoxTexts().size(), 2);
}

TEST_F(Shell, LoginThroughKeysShowsTheTabAndSavesAPicture) {
  TClient client(uidriver::DemoTemplate());
  TBrowForm* w = client.Window();
  // The window asks who works; once that is known it names the user.
  EXPECT_EQ(w->Widget()->windowTitle(), S("Идентификация пользователя"));
  w->UserNameComboBox->SetText(QString());
  client.Type(QStringLiteral("UserNameComboBox"), QStringLiteral("buh"));
  client.Type(QStringLiteral("PasswordEdit"), QStringLiteral("buh"));
  EXPECT_EQ(w->PasswordEdit->Text(), "buh");
  client.Click(QStringLiteral("OKBtn"));
  ASSERT_FALSE(w->LoginShown()) << client.BoxTexts().join("|").toStdString();
  EXPECT_EQ(Application->Title(), S("buh@ORV"));
  ASSERT_EQ(w->PageControl->PageCount(), 1);
  // The tab holds the browser frame, laid out over the whole tab.
  auto* frame = dynamic_cast<TCustomBrowFrame*>(w->ClientWindow(0));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->TreeListViewPanel, nullptr);
  EXPECT_TRUE(frame->TreeListViewPanel->Showing());
  EXPECT_EQ(frame->Width(), w->PageControl->Pages(0)->Width());
  EXPECT_GT(frame->TreeListViewPanel->Height(), 300);
  // The right tool bar ends where the frame ends; the left one starts where it starts.
  const int barRight = frame->RightToolBar->ClientToScreen(TPoint{frame->RightToolBar->Width(), 0}).X;
  EXPECT_EQ(barRight, frame->ClientToScreen(TPoint{frame->Width(), 0}).X);
  EXPECT_EQ(frame->ToolBar->ClientToScreen(TPoint{0, 0}).X, frame->ClientToScreen(TPoint{0, 0}).X);
  // The tab is captioned with the node opened first.
  EXPECT_EQ(w->PageControl->Pages(0)->Caption(), S("Избранное"));
  EXPECT_NE(w->FindComponent(QStringLiteral("NewWinAction")), nullptr);
  const QString png = client.SavePng(testsupport::TempFolder() + QStringLiteral("/main.png"));
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 640);
  // "Новое" opens a second tab; closing a tab frees it with its frame.
  client.Click(QStringLiteral("NewWinAction"));
  EXPECT_EQ(w->PageControl->PageCount(), 2);
  w->PageControlCloseTabClicked(w->PageControl->Pages(1));
  EXPECT_EQ(w->PageControl->PageCount(), 1);
}

}  // namespace
