// Timers of the client while a report's statement waits for the server: the wait lets the
// windows' events through (the progress window's stop must work), so a timer may fire then;
// what it would do with the database waits until the statement is done.
#include "platform/data/dbdriver.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "reports/run/runner.h"
#include "screens/main_window_browser.h"
#include "screens/options_form.h"
#include "screens/report_run_window.h"
#include "script/application.h"
#include "run_trace.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using uidriver::TClient;

namespace {

class BusyConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(client.Login(QStringLiteral("orv"), QStringLiteral("orv")));
    client.Drain();
    op = orvopf::OpForm();
    ASSERT_NE(op, nullptr);
  }
  void TearDown() override {
    if (op != nullptr) {
      op->LoadOptions();
      op->ApplyOptions();
    }
    if (TRepsRunForm* f = orvrepsrunf::LastRunForm()) f->Free();
  }
  // A connection of the test's own to the cluster.
  static void ConnectToCluster(TZConnection& conn) {
    conn.SetHostName(testsupport::PgHost());
    conn.SetDatabase(testsupport::PgDatabase());
    conn.SetUser(testsupport::PgUser());
    conn.Connect();
  }
  TClient client{uidriver::DemoTemplate()};
  TOpForm* op = nullptr;
};

TEST_F(BusyConnection, AnAutosaveDueDuringAReportStatementWaitsForIt) {
  // Autosave with its question, every 100 ms while the statement sleeps.
  op->AutosaveConfirmCB->SetChecked(true);
  op->AutosaveTimer->SetInterval(100);
  op->AutosaveTimer->SetEnabled(true);
  QStringList duringWait;
  bool waited = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (waited) return;
    waited = true;
    duringWait = client.BoxTexts();
    op->AutosaveTimer->SetInterval(60000);  // no tick of its own after the statement
  });
  watch.start(450);
  EXPECT_TRUE(orvReps_Run::RunReps(S("-PROGRESS 0 -REPQ \"select pg_sleep(1)\" -REPBUILD")))
      << RunTrace(client);
  watch.stop();
  ASSERT_TRUE(waited);
  EXPECT_EQ(duringWait, QStringList());
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) client.Drain();
  // Once the statement is done the save asks its question, and only once for the ticks missed.
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Сохранить изменения?")});
}

// A form of a script whose timer's handler runs the query its owner holds.
const char* const kTickerScript =
    "!Ticker:TForm\n"
    "Tag = -999\n"
    "object Clock: TTimer\n"
    "  Enabled = False\n"
    "  Interval = 50\n"
    "  OnTimer = ClockTimer\n"
    "end\n"
    ":\n"
    "procedure T.ClockTimer(Sender: TObject);\n"
    "var Q: TDataSet;\n"
    "begin\n"
    "  Q := Owner.FindComponent('Q');\n"
    "  Q.Close;\n"
    "  Q.Open;\n"
    "  Caption := Caption + Q.FieldByName('N').AsString;\n"
    "end;\n"
    "begin end;\n"
    ":";

TEST_F(BusyConnection, AScriptTimerDueDuringAStatementRunsOnceAfterIt) {
  auto* scripts = new TMemDataSet(nullptr);
  scripts->FieldDefs().Add(QStringLiteral("ROOTID"), ftString, 64);
  scripts->FieldDefs().Add(QStringLiteral("SCRIPT"), ftMemo);
  scripts->CreateDataSet();
  scripts->AppendRecord({QStringLiteral("TICKER"), QString::fromUtf8(kTickerScript)});
  scripts->Close();
  orvlib99::FindOrvApp()->AddScriptDataSet(scripts);
  auto* owner = new TComponent(nullptr);
  orvlib99::FindOrvApp()->RunScript(owner, QStringLiteral("TICKER"));
  ASSERT_EQ(client.BoxTexts(), QStringList());
  auto* form = dynamic_cast<TForm*>(owner->FindComponent(QStringLiteral("Ticker")));
  ASSERT_NE(form, nullptr);
  auto* clock = dynamic_cast<TTimer*>(form->FindComponent(QStringLiteral("Clock")));
  ASSERT_NE(clock, nullptr);

  // The handler's query and the long statement share one connection.
  TZConnection conn(nullptr);
  ConnectToCluster(conn);
  auto* q = new TZReadOnlyQuery(owner);
  q->SetName(QStringLiteral("Q"));
  q->SetConnection(&conn);
  q->SetSQLText(QStringLiteral("select 5 as n"));
  form->SetCaption(QString());
  clock->SetEnabled(true);

  // What a report's wait does: the windows' events run while the server works.
  DbSetWaitHook([] { QCoreApplication::processEvents(); });
  int watchTicks = 0;
  QString captionDuringWait;
  QStringList boxesDuringWait;
  QTimer watch;  // a timer outside the rule keeps ticking through the wait
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (++watchTicks != 3) return;
    captionDuringWait = form->Caption();
    boxesDuringWait = client.BoxTexts();
    clock->SetInterval(60000);  // no tick of its own after the statement
  });
  watch.start(50);
  TZReadOnlyQuery slow(nullptr);
  slow.SetConnection(&conn);
  slow.SetSQLText(QStringLiteral("select n from generate_series(1, 4) n, pg_sleep(0.8)"));
  slow.Open();
  DbSetWaitHook(nullptr);
  const int ticksInWait = watchTicks;
  watch.stop();

  EXPECT_GE(ticksInWait, 3);
  EXPECT_EQ(captionDuringWait, QString());
  EXPECT_EQ(boxesDuringWait, QStringList());
  QStringList rows;
  for (slow.First(); !slow.Eof(); slow.Next()) rows << slow.Fields()[0]->AsString();
  EXPECT_EQ(rows, (QStringList{"1", "2", "3", "4"}));
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 300) client.Drain();
  // The ticks missed made one run of the handler, and it found the connection free.
  EXPECT_EQ(form->Caption(), QStringLiteral("5"));
  EXPECT_EQ(client.BoxTexts(), QStringList());
  owner->Free();
}

TEST_F(BusyConnection, TheStatusBarClockKeepsTickingThroughAWait) {
  TBrowForm* w = client.Window();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->ClockTimer, nullptr);
  w->ClockTimer->SetInterval(50);
  TStatusPanel* time = w->StatusBar->Panels()->Items(1);
  time->SetText(QString());
  QString duringWait;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (duringWait.isEmpty()) duringWait = time->Text() + QLatin1Char('.');
  });
  watch.start(400);
  TZConnection conn(nullptr);
  ConnectToCluster(conn);
  DbSetWaitHook([] { QCoreApplication::processEvents(); });
  TZReadOnlyQuery slow(nullptr);
  slow.SetConnection(&conn);
  slow.SetSQLText(QStringLiteral("select pg_sleep(0.8)"));
  slow.Open();
  DbSetWaitHook(nullptr);
  watch.stop();
  w->ClockTimer->SetInterval(1000);
  // The clock never touches a connection: it showed the time while the statement waited.
  EXPECT_EQ(duringWait.size(), 9) << duringWait.toStdString();
}

// A message posted while a statement waits (the windows' events run then) reaches its handler
// once the statement is done, in the order posted: the handler may need that connection.
TEST_F(BusyConnection, AMessagePostedDuringAWaitIsHandledAfterIt) {
  TBrowForm* w = client.Window();
  ASSERT_NE(w, nullptr);
  TZConnection conn(nullptr);
  ConnectToCluster(conn);
  TZReadOnlyQuery q(nullptr);
  q.SetConnection(&conn);
  q.SetSQLText(QStringLiteral("select 5 as n"));
  constexpr quint32 kAsk = WM_USER + 0x3A7;
  QStringList handled;
  RegisterMessageHandler(w->ClassType(), kAsk, [&](TObject*, TMessage& m) {
    q.Close();
    q.Open();
    handled << QStringLiteral("%1:%2%3")
                   .arg(m.WParam)
                   .arg(q.Fields()[0]->AsString())
                   .arg(DbStatementWaiting() ? "!" : "");
  });
  int posted = 0;
  QTimer post;
  QObject::connect(&post, &QTimer::timeout, [&] {
    if (DbStatementWaiting() && posted < 2) PostMessageTo(w, kAsk, ++posted);
  });
  post.start(100);
  TZReadOnlyQuery slow(nullptr);
  slow.SetConnection(&conn);
  slow.SetSQLText(QStringLiteral("select pg_sleep(0.8)"));
  slow.Open();
  post.stop();
  const QStringList duringWait = handled;
  client.Drain();
  RegisterMessageHandler(w->ClassType(), kAsk, [](TObject*, TMessage&) {});
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(duringWait, QStringList());
  EXPECT_EQ(handled, (QStringList{"1:5", "2:5"}));
  EXPECT_EQ(client.BoxTexts(), QStringList());
}


// A paint that waits for the server (a lookup column asking its list on a slow server) lets no
// events run meanwhile: they would paint the window again from within its paint.
TEST_F(BusyConnection, APaintWaitingForTheServerIsNotPaintedAgainFromWithin) {
  TZConnection conn(nullptr);
  ConnectToCluster(conn);
  struct TSlowControl : TCustomControl {
    using TCustomControl::TCustomControl;
    TZConnection* conn = nullptr;
    int depth = 0, deepest = 0, slow = 0;
    void Paint() override {
      deepest = std::max(deepest, ++depth);
      if (slow > 0 && --slow == 0) {
        TZReadOnlyQuery q(nullptr);
        q.SetConnection(conn);
        q.SetSQLText(QStringLiteral("select pg_sleep(0.5)"));
        q.Open();
      }
      --depth;
    }
  };
  TForm* w = client.Window();
  auto* control = new TSlowControl(w);
  control->conn = &conn;
  control->SetParent(w);
  control->SetBounds(0, 0, 200, 100);
  client.Drain();
  int ticks = 0;
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, [&] {
    ++ticks;
    control->Widget()->update();
  });
  again.start(50);
  control->slow = 1;
  control->Widget()->repaint();
  again.stop();
  EXPECT_EQ(control->slow, 0) << "the slow paint ran";
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(control->deepest, 1);
  control->Free();
}

}  // namespace
