// Message boxes, the daily log file, the debug trace and database error texts.
#include "platform/ui/dialogservice.h"
#include "core/messages.h"
#include "platform/data/dbdriver.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvmsg;

namespace {

// A pinned clock, a fresh log folder and a headless dialog service for each test.
class MsgFixture : public ::testing::Test {
 protected:
  // Pins the clock so that time stamps and the day-numbered log name are fixed. The log is pointed
  // at a fresh folder, and any trace hook left over is cleared.
  void SetUp() override {
    folder_ = testsupport::TempFolder();
    SetNow(EncodeDateTime(2024, 3, 7, 10, 15, 2, 123));
    ResetLog(folder_);
    SetDebugTraceHook(nullptr);
  }
  void TearDown() override {
    // Restores the real clock, the default log place and no hook, so whatever runs after this
    // fixture starts from the defaults.
    SetClock(nullptr);
    ResetLog();
    SetDebugTraceHook(nullptr);
  }
  void SetNow(TDateTime now) {
    SetClock([now] { return now; });
  }
  // The two digits in the name are the pinned clock's day of the month.
  QString LogPath() const { return folder_ + "/OrvLog07.Log"; }
  // Reads the log back through FromAnsi and splits it on '\n'. The empty piece after the final
  // newline is dropped. A missing file gives an empty list instead of a failure.
  QStringList LogLines() const {
    QFile f(LogPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = FromAnsi(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  // Builds the expected line prefix: process id, the pinned time with milliseconds, then " : ".
  QString Line(const QString& rest) const {
    return QStringLiteral("#%1. 07.03.2024 10:15:02.123 : ").arg(::getpid()) + rest;
  }

  QString folder_;
  THeadlessDialogs dialogs_;
  // Declared after dialogs_, so the scope is built once the service exists and is destroyed before
  // it. While the scope lives, message boxes go to the headless service.
  TDialogServiceScope scope_{&dialogs_};
};

}  // namespace

TEST_F(MsgFixture, BoxesShowCaptionsAndFlagsAndLogTheAnswer) {
  // The responder answers by the box text: cancel for "cancel?", no for "no?", and otherwise the
  // default button of the box's flags.
  dialogs_.SetResponder([](const TDialogRequest& r) {
    TDialogAnswer a;
    a.Button = r.Text == "cancel?" ? idCancel : r.Text == "no?" ? idNo : DefaultButton(r.Flags);
    return a;
  });
  EXPECT_EQ(AskYesNoCancel("cancel?"), idCancel);
  EXPECT_EQ(AskYesNo("no?"), idNo);
  EXPECT_EQ(ShowAttention("Пользователь или пароль не определен!"), idOK);
  EXPECT_EQ(ShowWarning("warn"), idOK);
  EXPECT_EQ(MsgBox(QString(), "Own", 0x41), idOK);

  // One request per call, kept in call order.
  ASSERT_EQ(dialogs_.Requests.size(), 5u);
  const std::pair<const char*, int> shown[] = {{"Вопрос пользователю", 35},
                                               {"Вопрос пользователю", 36},
                                               {"Внимание!", 48},
                                               {"Предупреждение пользователю", 48},
                                               {"Own", 0x41}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(dialogs_.Requests[i].Caption, QString::fromUtf8(shown[i].first));
    EXPECT_EQ(dialogs_.Requests[i].Flags, shown[i].second);
  }
  // Each line holds the caption, the text, then the flags and the returned button id in
  // parentheses, so idCancel shows as 2. The box with a null text leaves two blanks before the
  // parenthesis, and 0x41 is written as 65.
  EXPECT_EQ(LogLines(), QStringList({
                            Line("Вопрос пользователю : cancel? (35 -> 2)"),
                            Line("Вопрос пользователю : no? (36 -> 7)"),
                            Line("Внимание! : Пользователь или пароль не определен! (48 -> 1)"),
                            Line("Предупреждение пользователю : warn (48 -> 1)"),
                            Line("Own :  (65 -> 1)"),
                        }));
}

TEST_F(MsgFixture, LogFileIsNamedByDayWrittenIn1251AndPrivate) {
  // The text is logged as given, with the %1 and %s markers left untouched. The two numbers end
  // the line as "(3 -> 4)".
  WriteLog("Привет %1 %s", "Cap", 3, 4);
  EXPECT_EQ(LogFileName(), LogPath());
  QFile f(LogPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // On disk the text appears in the encoding ToAnsi produces, not as UTF-8.
  EXPECT_TRUE(bytes.contains(ToAnsi("Привет %1 %s")));
  EXPECT_TRUE(bytes.endsWith("(3 -> 4)\n"));
  struct stat st {};
  ASSERT_EQ(::stat(LogPath().toLocal8Bit().constData(), &st), 0);
  // Mode 0600 means only the owner can read or write the log.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The file chosen by the first write is kept when the day changes.
  SetNow(EncodeDateTime(2024, 3, 8, 0, 0, 1, 0));
  DebugLog("after midnight");
  EXPECT_EQ(LogFileName(), LogPath());
  // Both lines land in the file the first write chose, even though the clock has passed into the
  // next day.
  EXPECT_EQ(LogLines().size(), 2);
  EXPECT_TRUE(LogLines().back().endsWith(" : Debug : after midnight (0 -> 0)"));
}

TEST_F(MsgFixture, OldFileOfTheSameDayNumberIsStartedAfresh) {
  struct Case {
    double ageDays;
    bool kept;
  };
  // Age of the existing file in days. Below 5 the old line is kept and the new one is appended;
  // from 5 on the file is started over. 4.99 and 5 mark the bound.
  for (const Case c : {Case{4, true}, Case{4.99, true}, Case{5, false}, Case{31, false}}) {
    {
      QFile f(LogPath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("old line\n");
    }
    ::chmod(LogPath().toLocal8Bit().constData(), 0644);
    // Moves the file's date back by ageDays, counted in days from Now().
    ASSERT_TRUE(FileSetDate(LogPath(), Now() - c.ageDays));
    // Forgets the chosen file, so the next write opens the file and judges its age again.
    ResetLog(folder_);
    WriteLog("new", "C", 0, 0);
    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front() == "old line", c.kept) << c.ageDays;
    EXPECT_EQ(lines.size(), c.kept ? 2 : 1) << c.ageDays;
    struct stat st {};
    ::stat(LogPath().toLocal8Bit().constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.ageDays;
  }
}

// The log lies in a folder of the user's own inside TEMP: another user's file or link there
// must neither take the lines nor leave this user without a log.
TEST_F(MsgFixture, TheLogLiesInTheUsersOwnFolderOfTheTemporaryFolder) {
  // TEMP is saved here and restored at the end, including when it was unset, because ResetLog()
  // with no folder places the log under TEMP.
  const QByteArray oldTemp = qgetenv("TEMP");
  qputenv("TEMP", folder_.toLocal8Bit());
  // The user's own folder is named by the effective user id.
  const QString own = folder_ + QStringLiteral("/OrvLog-%1").arg(::geteuid());
  // A separate folder, used as the target of the planted link. It must stay empty whatever
  // happens.
  const QString elsewhere = testsupport::TempFolder();
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool logged;
  } cases[] = {
      {"missing", [] {}, true},
      {"own, readable by others",
       [&] {
         QDir().mkdir(own);
         ::chmod(own.toLocal8Bit(), 0755);
       },
       true},
      {"writable by others",
       [&] {
         QDir().mkdir(own);
         ::chmod(own.toLocal8Bit(), 0777);
       },
       false},
      {"a link", [&] { QFile::link(elsewhere, own); }, false},
      {"a file",
       [&] {
         QFile f(own);
         f.open(QIODevice::WriteOnly);
       },
       false},
  };
  for (const Case& c : cases) {
    // Together these two removals clear whatever the previous case left at that path.
    QDir(own).removeRecursively();
    QFile::remove(own);
    c.plant();
    // ResetLog with no argument uses the default place inside TEMP.
    ResetLog();
    EXPECT_NO_THROW(WriteLog("x", "y", 0, 0)) << c.name;
    // A rejected folder leaves logging off, with an empty file name. An accepted one holds
    // OrvLog07.Log.
    EXPECT_EQ(LogFileName(), c.logged ? own + "/OrvLog07.Log" : QString()) << c.name;
    EXPECT_EQ(QFile::exists(own + "/OrvLog07.Log"), c.logged) << c.name;
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << c.name;
    struct stat st {};
    if (c.logged) {
      ::lstat(own.toLocal8Bit().constData(), &st);
      // An accepted folder ends up as 0700, including the one planted as 0755. lstat reads the
      // path itself rather than following it.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    }
    QFile::remove(own);
  }
  if (oldTemp.isNull())
    qunsetenv("TEMP");
  else
    qputenv("TEMP", oldTemp);
}

TEST_F(MsgFixture, UnwritableLogNeverBreaksTheCaller) {
  // A folder where the file should be: every open fails, even for root.
  ASSERT_TRUE(QDir(folder_).mkdir("OrvLog07.Log"));
  // The failed open is swallowed. Boxes are still shown and answered, and logging stops, so
  // LogFileName comes back empty.
  EXPECT_NO_THROW(WriteLog("lost", "C", 0, 0));
  EXPECT_EQ(ShowAttention("still shown"), idOK);
  EXPECT_EQ(dialogs_.Requests.size(), 1u);
  Exception e("boom");
  EXPECT_EQ(ShowException("Ошибка сохранения", &e), idOK);
  EXPECT_EQ(LogFileName(), "");  // logging stopped

  // A log folder that does not exist is swallowed the same way.
  ResetLog(folder_ + "/missing/folder");
  EXPECT_NO_THROW(DebugLog("lost too"));
}

TEST_F(MsgFixture, DebugTraceSwitchesOnWithErrorBoxesOnly) {
  // Before any error box, DebugTrace writes nothing and the trace is off.
  DebugTrace("before start");
  EXPECT_TRUE(LogLines().isEmpty());
  EXPECT_FALSE(DebugTraceEnabled());

  // With a null exception or an empty database text, no box is shown, 0 is returned and the trace
  // stays off.
  EXPECT_EQ(ShowException("m", nullptr), 0);
  EXPECT_EQ(ShowDBError("m", ""), 0);
  EXPECT_TRUE(dialogs_.Requests.empty());
  EXPECT_FALSE(DebugTraceEnabled());

  // A hook of its own hears the trace without switching the log on.
  SetDebugTraceHook([](const QString&) {});
  // DebugTraceHeard is true while a hook is set, whereas DebugTraceEnabled stays false until an
  // error box switches the trace on.
  EXPECT_TRUE(DebugTraceHeard());
  EXPECT_FALSE(DebugTraceEnabled());
  SetDebugTraceHook(nullptr);
  EXPECT_FALSE(DebugTraceHeard());

  // A real database error shows a box and switches the trace on. Its text is translated and joined
  // to the message after CR LF.
  EXPECT_EQ(ShowDBError("Ошибка", "Timeout expired"), idOK);
  EXPECT_TRUE(DebugTraceEnabled());
  EXPECT_TRUE(DebugTraceHeard());
  EXPECT_EQ(dialogs_.Requests.back().Caption, "Внимание!");
  EXPECT_EQ(dialogs_.Requests.back().Text,
            "Ошибка\r\nВремя ожидания истекло\r(возможно, задан слишком сложный запрос)");
  // Once the trace is on, DebugTrace writes log lines with the caption "Debug" and zeros.
  DebugTrace("before Q.ExecSQL: select 1");
  EXPECT_TRUE(LogLines().back().endsWith(" : Debug : before Q.ExecSQL: select 1 (0 -> 0)"));

  SetDebugTraceHook(nullptr);
  // An exception of the standard library is shown by its own text. The trace stays on after the
  // hook is cleared.
  const std::runtime_error foreign("std error");
  EXPECT_EQ(ShowException("", &foreign), idOK);
  EXPECT_EQ(dialogs_.Requests.back().Text, "std error");
  EXPECT_TRUE(DebugTraceEnabled());
}

TEST_F(MsgFixture, FatalStartupErrorGivesNonZeroExitCode) {
  // Shows the error's message in one box and returns a non-zero value for use as the exit code.
  EXPECT_NE(ReportFatalError(EDatabaseError("no server")), 0);
  ASSERT_EQ(dialogs_.Requests.size(), 1u);
  EXPECT_EQ(dialogs_.Requests[0].Text, "no server");
}

// A database error's box is chosen by its code and fault, whatever language libpq and the
// server spoke (here libpq's Russian and the server's English).
TEST_F(MsgFixture, DatabaseErrorsAreToldByTheirCodesNotTheirWords) {
  // The connection-failure prefix in libpq's Russian wording. Rows with no code are told apart
  // only by the fault given to the error.
  const QString socket =
      "подключиться к серверу через сокет \"/tmp/orv-1/.s.PGSQL.5432\" не удалось: ";
  const QString link = "Ошибка связи, обратитесь к системному администратору";
  struct Case {
    QString message;
    EDbError error;
    QString box;
  };
  // Builds an EDbError whose diagnostics hold only the code, with the given fault (statement by
  // default) and the user "buh", which the access-refused box names.
  auto login = [](QString text, const char* state, EDbError::TFault fault = EDbError::fStatement) {
    EDbError e(std::move(text), DbDiag{QString::fromLatin1(state), {}, {}}, fault);
    e.User = "buh";
    return e;
  };
  // Codes with words of the program's own get those words. A refused login with no such words
  // keeps the server's text after "Сервер БД: ". A lost link with no code gets the general link
  // text. A unique-key code names the constraint and table taken from the diagnostics.
  const Case cases[] = {
      {"", login("password authentication failed for user \"buh\"", "28P01"),
       "Сервер БД: Отказано в доступе пользователю \"buh\""},
      {"", login("sorry, too many clients already", "53300"),
       "Сервер БД: Нет свободных подключений: все заняты другими сеансами. Повторите попытку "
       "позже или обратитесь к системному администратору"},
      {"", login(socket + "fe_sendauth: пароль не указан", "", EDbError::fNoPassword),
       "Сервер БД: Отказано в доступе: пароль не указан"},
      {"", login(socket + "Нет такого файла или каталога", "", EDbError::fNoServer),
       "Сервер БД недоступен: нет связи с сервером, обратитесь к системному администратору"},
      // A refusal without words of the program's own: the server's message.
      {"", login("database \"x\" does not exist", "3D000"),
       "Сервер БД: database \"x\" does not exist"},
      {"Ошибка сохранения: x",
       EDbError("terminating connection due to administrator command", DbDiag{"57P01", {}, {}},
                EDbError::fLinkLost),
       "Ошибка сохранения:  Соединение прервано администратором сервера БД\r" + link},
      {"", EDbError("сервер неожиданно закрыл соединение", DbDiag{}, EDbError::fLinkLost), link},
      {"",
       EDbError("duplicate key value violates unique constraint \"orgs_pkey\"",
                DbDiag{"23505", "orgs_pkey", "orgs"}),
       "Такая запись уже есть: её сохранили раньше, возможно, другой пользователь в это же время. "
       "Изменения не сохранены (ограничение orgs_pkey таблицы orgs)"},
      {"", EDbError("deadlock detected", DbDiag{"40P01", {}, {}}),
       "Время ожидания истекло\r(возможно, другой пользователь измененяет те же данные, что и Вы)"},
      // A statement's error without words here keeps the server's.
      {"", EDbError("ошибка синтаксиса (примерное положение: \"selec\")", DbDiag{"42601", {}, {}}),
       "ошибка синтаксиса (примерное положение: \"selec\")"},
  };
  for (const Case& c : cases) {
    // Names the failing row by the error's own message.
    SCOPED_TRACE(c.error.Message().toStdString());
    EXPECT_EQ(ShowException(c.message, &c.error), idOK);
    EXPECT_EQ(dialogs_.Requests.back().Text, c.box);
  }
}

// With both texts present they are joined by CR LF, or by one blank after a message ending in a
// colon. Known phrases are replaced by their Russian text, and bracketed driver prefixes are
// dropped.
TEST(TranslateDBError, CombinesAndTranslates) {
  const QString cr = "\r";
  const QString timeout =
      "Время ожидания истекло" + cr + "(возможно, задан слишком сложный запрос)";
  const QString lock = "Время ожидания истекло" + cr +
                       "(возможно, другой пользователь измененяет те же данные, что и Вы)";
  struct Case {
    QString message, db, expected;
  };
  const Case cases[] = {
      {"Ошибка сохранения", "[Microsoft][ODBC SQL Server Driver][SQL Server]Timeout expired",
       "Ошибка сохранения\r\nСервер БД: " + timeout},
      {"", "[Microsoft][ODBC SQL Server Driver]Login failed for user 'x'.",
       "Сервер БД: Отказано в доступе пользователю 'x'."},
      {"x", "[DBNETLIB]ConnectionWrite (send()).",
       "x\r\nОшибка связи, обратитесь к системному администратору."},
      // Only the first occurrence of a phrase is replaced.
      {"", "Timeout expired; Timeout expired", timeout + "; Timeout expired"},
      // Without a database text the message comes back as it is.
      {"Timeout expired", "", "Timeout expired"},
      {"", "plain", "plain"},
      {"Ошибка:", "текст", "Ошибка: текст"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateDBError(c.message, c.db), c.expected) << c.db.toStdString();
  // PostgreSQL's texts for the same situations, as the driver gives them.
  const QString link = "Ошибка связи, обратитесь к системному администратору";
  // One text covers all three wordings for a server whose sessions are all taken.
  const QString full =
      "Нет свободных подключений: все заняты другими сеансами. Повторите попытку позже или "
      "обратитесь к системному администратору";
  // A connection-failure prefix ahead of "FATAL:" becomes "Сервер БД: ", while the same text
  // without the prefix, as in the "Вход" row, gets no such prefix. A key violation's detail line
  // is rewritten too, with the key and value carried over. The figure in temp_file_limit is copied
  // as written.
  const Case server[] = {
      {"",
       "connection to server on socket \"/tmp/orv-demo-1a2b/.s.PGSQL.5432\" failed: FATAL:  "
       "password authentication failed for user \"buh\"",
       "Сервер БД: Отказано в доступе пользователю \"buh\""},
      {"",
       "connection to server at \"db.local\" (10.0.0.5), port 5432 failed: FATAL:  password "
       "authentication failed for user \"buh\"",
       "Сервер БД: Отказано в доступе пользователю \"buh\""},
      {"",
       "connection to server on socket \"/tmp/orv-demo-1a2b/.s.PGSQL.5432\" failed: "
       "fe_sendauth: no password supplied",
       "Сервер БД: Отказано в доступе: пароль не указан"},
      {"Ошибка сохранения: x",
       "terminating connection due to administrator command\nserver closed the connection "
       "unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore or while "
       "processing the request.",
       "Ошибка сохранения:  Соединение прервано администратором сервера БД\r" + link},
      // All of the server's sessions taken: the reserve of the superuser, then none at all
      // (the newer servers name the reserve differently).
      {"",
       "connection to server on socket \"/tmp/orv-demo-1a2b/.s.PGSQL.5432\" failed: FATAL:  "
       "remaining connection slots are reserved for non-replication superuser connections",
       "Сервер БД: " + full},
      {"",
       "connection to server on socket \"/tmp/orv-demo-1a2b/.s.PGSQL.5432\" failed: FATAL:  "
       "sorry, too many clients already",
       "Сервер БД: " + full},
      {"Вход", "remaining connection slots are reserved for roles with the SUPERUSER attribute",
       "Вход\r\n" + full},
      // A user's own share of sessions, and the bounds of a statement.
      {"",
       "connection to server on socket \"/tmp/orv-demo-1a2b/.s.PGSQL.5432\" failed: FATAL:  "
       "too many connections for role \"uvolen\"",
       "Сервер БД: Пользователь uvolen уже занял все свои подключения к серверу БД: закройте "
       "лишние окна программы или повторите попытку позже"},
      {"", "canceling statement due to statement timeout",
       "Запрос выполнялся слишком долго и прерван сервером БД: сузьте условия отбора"},
      {"", "temporary file size exceeds temp_file_limit (1048576kB)",
       "Запросу не хватило временного места на сервере БД (предел 1048576 КБ), он прерван: "
       "сузьте условия отбора"},
      {"", "no connection to the server", link},
      {"", "could not receive data from server: Connection reset by peer", link},
      {"",
       "duplicate key value violates unique constraint \"orgs_pkey\"\nKey (id)=(1) already exists.",
       "Такая запись уже есть (ограничение уникальности orgs_pkey)\nЗначение (1) поля (id) уже "
       "занято."},
      {"",
       "insert or update on table \"lines\" violates foreign key constraint "
       "\"lines_docid_fkey\"\nKey (docid)=(999) is not present in table \"documents\".",
       "Запись таблицы lines ссылается на несуществующую (ограничение lines_docid_fkey)\nВ "
       "таблице documents нет записи с (docid) = (999)."},
      {"",
       "update or delete on table \"orgs\" violates foreign key constraint "
       "\"documents_orgid_fkey\" "
       "on table \"documents\"\nKey (id)=(1) is still referenced from table \"documents\".",
       "Запись таблицы orgs используется в таблице documents и не может быть удалена или изменена "
       "(ограничение documents_orgid_fkey)\nНа запись (id) = (1) ссылается таблица documents."},
      {"",
       "null value in column \"name\" of relation \"orgs\" violates not-null constraint\nFailing "
       "row contains (5, null).",
       "Не заполнено обязательное поле name (таблица orgs)\nЗапись (5, null)."},
      {"", "new row for relation \"outbox\" violates check constraint \"outbox_recipient_check\"",
       "Значение не прошло проверку outbox_recipient_check (таблица outbox)"},
      {"Ошибка сохранения", "canceling statement due to lock timeout",
       "Ошибка сохранения\r\n" + lock},
      {"",
       "deadlock detected\nProcess 10591 waits for ShareLock on transaction 815; blocked by "
       "process 10601.\nProcess 10601 waits for ShareLock on transaction 814; blocked by process "
       "10591.\nSee server log for query details.",
       lock},
      // The driver's own texts.
      {"Ошибка сохранения", "The transaction had failed and was rolled back; nothing was committed",
       "Ошибка сохранения\r\nТранзакция прервана ошибкой и отменена: изменения не сохранены"},
      {"", "The server rolled the transaction back instead of committing it",
       "Сервер БД отменил транзакцию вместо её завершения: изменения не сохранены"},
      {"", "A cursor of its own needs a session outside transactions",
       "Список нельзя читать частями внутри незавершённой транзакции"},
      // A value that looks like a part marker stays as it is.
      {"",
       "duplicate key value violates unique constraint \"u\"\nKey (name)=(%1 и %3) already "
       "exists.",
       "Такая запись уже есть (ограничение уникальности u)\nЗначение (%1 и %3) поля (name) уже "
       "занято."},
  };
  // Each row is checked on its own, with the database text streamed on failure.
  for (const Case& c : server)
    EXPECT_EQ(TranslateDBError(c.message, c.db), c.expected) << c.db.toStdString();
  // Through the colon and the character after it, then one blank: further words go.
  EXPECT_EQ(TranslateDBError("Ошибка: подробности ниже", "Lock request time out period exceeded"),
            "Ошибка:  " + lock);
}
