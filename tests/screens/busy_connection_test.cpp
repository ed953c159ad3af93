// Timers of the client while a report's statement waits for the server: the wait lets the
// windows' events through (the progress window's stop must work), so a timer may fire then;
// what it would do with the database waits until the statement is done.
#include "platform/ui/extctrls.h"
#include "reports/run/orvReps_Runner.h"
#include "screens/orvopf.h"
#include "screens/orvrepsrunf.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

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
    op->AutosaveTimer->SetEnabled(false);
  });
  watch.start(450);
  EXPECT_TRUE(orvReps_Run::RunReps(S("-PROGRESS 0 -REPQ \"select pg_sleep(1)\" -REPBUILD")))
      << client.BoxTexts().join("|").toStdString();
  watch.stop();
  ASSERT_TRUE(waited);
  EXPECT_EQ(duringWait, QStringList());
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) client.Drain();
  // Once the statement is done the save asks its question, and only once for the ticks missed.
  EXPECT_EQ(client.BoxTexts(), QStringList{S("Сохранить изменения?")});
}

}  // namespace
