// The first logins of a process, as a user types them into the login window: a refused user
// first, then a right login in the same window; and a server whose sessions are all taken.
// The boxes are the program's real ones (Qt's message box), closed with Return.
#include "db/connections.h"
#include "db/settings_load.h"
#include "platform/ui/qtdialogs.h"
#include "screens/main_window_browser.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

using uidriver::TClient;

namespace {

// Qt's boxes in place of the test driver's recorder: each box's text is kept and the box is
// answered with Return, as a user closes it; a box that Return leaves open fails the run.
class RealBoxes {
 public:
  RealBoxes() {
    SetDialogDriver([this](QDialog* dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) Texts << box->text();
      QTest::keyClick(dialog, Qt::Key_Return);
    });
  }
  ~RealBoxes() { SetDialogDriver(nullptr); }
  QStringList Texts;

 private:
  TQtDialogs qt_;
  TDialogServiceScope scope_{&qt_};
};

// Types the user over the filled one and the password, and presses Return where the keys go.
void TypeLogin(TClient& client, const QString& user, const QString& password) {
  TBrowForm* w = client.Window();
  QApplication::setActiveWindow(w->Widget());
  w->UserNameComboBox->SetFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), user);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w->PasswordEdit->Widget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), password);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  client.Drain();
}

}  // namespace

// A refused user once made every later login of the window fail (": The statement returns no
// rows"): the settings were read in the refused user's session before its check, and the
// aliases, read once per process, stayed as that session saw them.
TEST(FirstLogin, ARefusedUserReadsNothingAndTheNextLoginWorks) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  ASSERT_FALSE(orvsetup::SettingsLoaded()) << "this must be the process's first login";
  TClient client(uidriver::DemoTemplate());
  RealBoxes boxes;
  TBrowForm* w = client.Window();

  TypeLogin(client, S("uvolen"), S("uvolen"));
  EXPECT_TRUE(w->LoginShown());
  EXPECT_EQ(boxes.Texts, QStringList{S("Пользователь или пароль не определен!")});
  EXPECT_FALSE(orvsetup::SettingsLoaded());
  EXPECT_FALSE(orvdb::GetAliasList()->IsLoaded());

  TypeLogin(client, S("buh"), S("buh"));
  ASSERT_FALSE(w->LoginShown()) << boxes.Texts.join("|").toStdString();
  EXPECT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join("|").toStdString();
  EXPECT_EQ(Application->Title(), S("buh@ORV"));
  EXPECT_EQ(w->ClientWindowCount(), 1);
}

namespace {

// A cluster of its own with three sessions, one of them kept for the superuser.
class SmallCluster {
 public:
  SmallCluster() : dir_(QStringLiteral("/tmp/orv-pg-small-%1").arg(::getpid())) {
    QProcess p;
    p.start(QStringLiteral(ORV_PGCLUSTER),
            {QStringLiteral("start"), dir_, QStringLiteral("max_connections=3"),
             QStringLiteral("superuser_reserved_connections=1")});
    started_ = p.waitForFinished(120000) && p.exitCode() == 0;
    if (!started_) error_ = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
  }
  ~SmallCluster() {
    for (PGconn* c : held_) PQfinish(c);
    QProcess::execute(QStringLiteral(ORV_PGCLUSTER), {QStringLiteral("stop"), dir_});
    QDir(dir_).removeRecursively();
    QFile::remove(dir_ + QStringLiteral(".initdb.log"));
  }
  bool Started() const { return started_; }
  QString Error() const { return error_; }
  QString Dir() const { return dir_; }
  // Opens a session and keeps it; false when the server still refuses it after a few seconds
  // (the server counts a refused session until its process has ended, which on a busy machine
  // is a moment after the refusal).
  bool Hold(const char* user, const char* password) {
    const QByteArray info = QStringLiteral("host=%1 dbname=orv_test user=%2 password=%3")
                                .arg(dir_, QString::fromUtf8(user), QString::fromUtf8(password))
                                .toUtf8();
    QDeadlineTimer deadline(10000);
    for (;;) {
      PGconn* c = PQconnectdb(info.constData());
      if (PQstatus(c) == CONNECTION_OK) {
        held_.push_back(c);
        return true;
      }
      PQfinish(c);
      if (deadline.hasExpired()) return false;
      QThread::msleep(100);
    }
  }

 private:
  QString dir_;
  bool started_ = false;
  QString error_;
  std::vector<PGconn*> held_;
};

}  // namespace

// With every session of the server taken, the login says so in the user's language: first
// only the superuser's reserve is left, then nothing at all.
TEST(FirstLogin, AServerWithoutFreeSessionsIsNamedInRussian) {
  SmallCluster cluster;
  ASSERT_TRUE(cluster.Started()) << cluster.Error().toStdString();
  ASSERT_TRUE(cluster.Hold("postgres", ""));
  PGconn* su = PQconnectdb(QStringLiteral("host=%1 dbname=orv_test user=postgres")
                               .arg(cluster.Dir())
                               .toUtf8()
                               .constData());
  PQclear(PQexec(su, "create role buh login password 'buh'"));
  PQfinish(su);
  ASSERT_TRUE(cluster.Hold("buh", "buh"));
  TClient client(QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;User "
                                "ID=;HostName=%1;Initial Catalog=orv_test")
                     .arg(cluster.Dir()));
  RealBoxes boxes;
  const QString none =
      S("Сервер БД: Нет свободных подключений: все заняты другими сеансами. Повторите попытку "
        "позже или обратитесь к системному администратору");
  TypeLogin(client, S("buh"), S("buh"));  // the last slot is the superuser's
  ASSERT_TRUE(cluster.Hold("postgres", ""));
  TypeLogin(client, S("buh"), S("buh"));  // none left
  EXPECT_TRUE(client.Window()->LoginShown());
  EXPECT_EQ(boxes.Texts, (QStringList{none, none}));
}
