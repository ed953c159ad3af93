// orvreps as a process: exit codes, messages, definitions, time-out and SIGTERM.
#include "run_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "platform/rtl/codepage.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace {

class Orvreps : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no PostgreSQL cluster";
    db = std::make_unique<PgSchema>();
    db->conn.ExecuteDirect("create table t(v text)");
    conninfo =
        QStringLiteral("host=%1 user=%2 dbname=%3 options='-csearch_path=%4'")
            .arg(testsupport::PgHost(), testsupport::PgUser(), testsupport::PgDatabase(), db->name);
  }
  QString Script(const QString& text) {
    const QString name = testsupport::TempFolder() + "/s.rep";
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(text));
    return name;
  }
  int Start(QProcess& p, QStringList args) {
    p.start(QStringLiteral(ORVREPS_BIN), args);
    EXPECT_TRUE(p.waitForStarted());
    return 0;
  }
  int Exec(QStringList args) {
    QProcess p;
    Start(p, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    out = QString::fromUtf8(p.readAllStandardOutput());
    err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  std::unique_ptr<PgSchema> db;
  QString conninfo, out, err;
};

}  // namespace

TEST_F(Orvreps, ExitCodesAndOutputs) {
  const QString ok = Script(S("-EXEC \"insert into t values ('%X')\" "
                              "-REPQ \"select v from t\" -FILE \"") +
                            testsupport::TempFolder() + "/r?.txt\" -REPBUILD");
  EXPECT_EQ(Exec({ok, "--db", conninfo, "--def", S("X=привет")}), 0) << err.toStdString();
  EXPECT_EQ(db->Scalar("select v from t"), S("привет"));
  EXPECT_EQ(err, QString());

  const QString unknown = Script("-NOSUCHKEY");
  EXPECT_EQ(Exec({unknown, "--db", conninfo}), 1);
  EXPECT_EQ(err, S("Неизвестный ключ \"-NOSUCHKEY\"\norvreps: the run failed at line 1 of ") +
                     unknown + "\n");
  // A quote left open fails the run before any key runs, naming its line.
  EXPECT_EQ(Exec({Script("-EXEC \"insert into t values ('x')\"\n-MES \"open"), "--db", conninfo}),
            1);
  EXPECT_TRUE(err.contains(S("не закрыта кавычка (строка 2)"))) << err.toStdString();
  EXPECT_EQ(db->Scalar("select count(*) from t where v = 'x'"), "0");

  EXPECT_EQ(Exec({}), 2);
  EXPECT_EQ(Exec({ok, "--timeout", "x"}), 2);
  EXPECT_EQ(Exec({ok, "--def", "novalue"}), 2);
  EXPECT_EQ(Exec({"/nonexistent.rep"}), 2);
  EXPECT_EQ(Exec({ok, "--db", "host=/nonexistent-socket-dir"}), 2);
  EXPECT_TRUE(err.contains("no database")) << err.toStdString();
}

// A union past the last column, a mark condition that does not compile and a pack of a field
// that does not exist: the key and its line on stderr, exit code 1, no report file.
TEST_F(Orvreps, BadKeyArgumentsFailInRussianWithTheirLine) {
  const struct {
    const char* key;
    const char* message;
  } cases[] = {
      {"-COLSPAN \"Num:1,Num:5\" X", "Неправильно задан ключ -ColSpan Num:1,Num:5 (строка 3)"},
      {"-MARK \"ColVal('V' >\" CASE 1 V COLOR Red", "-Mark (строка 3)"},
      {"-PACK NOSUCH BETWEEN 1 \",\"", "-Pack: не найдено поле \"NOSUCH\" (строка 3)"},
      {"-PAGE HEADER \"Шапка\" SPACE 5mm",
       "Неправильно задан ключ -Page Header Space \"5mm\": нужно целое число миллиметров "
       "(строка 3)"},
      {"-PAGE FOOTER \"Низ\"\n  SPACE 1.5",
       "Неправильно задан ключ -Page Footer Space \"1.5\": нужно целое число миллиметров "
       "(строка 4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const QString file = testsupport::TempFolder() + "/bad.htm";
    const QString script =
        Script(QStringLiteral("-REPFORMAT HTML -FILE \"%1\"\n"
                              "-REPQ \"\" FIELDS \"K, V i\" VALS \"a,1\" VALS \"b,2\"\n%2\n-REPBUILD")
                   .arg(file, S(c.key)));
    EXPECT_EQ(Exec({script, "--db", conninfo}), 1);
    EXPECT_TRUE(err.contains(S(c.message))) << err.toStdString();
    EXPECT_FALSE(err.contains("invalid")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList(QDir::Files).isEmpty());
  }
}

// A failed run says where: the line of the key that failed, in the file that holds it.
TEST_F(Orvreps, AFailedRunNamesTheLineOfItsKey) {
  const QString inc = testsupport::TempFolder() + "/inc.rep";
  QFile f(inc);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("-MES x\n\n-SET y \"StrToInt('q')\"\n");
  f.close();
  const struct {
    QString text, file;
    int line;
  } cases[] = {
      {"-MES a\n-MES b\n\n-SET x \"1 +* 2\"\n-MES c", "", 4},
      {"-MES a\n-PARAMFILE \"" + inc + "\"\n-MES c", inc, 3},
      {"-MES a\n-REPQ \"select 1/0 as v\"\n-REPBUILD", "", 2},
      // A width read when the report is built fails there.
      {"-REPQ \"select 1 as v\"\n-WIDTH v abc\n-REPBUILD", "", 3},
      // A statement fails in the step after the key's words: the key's line all the same,
      // also when nothing follows it.
      {"-MES a\n-EXEC \"select * from no_such_table\"\n-MES c", "", 2},
      {"-MES a\n-EXEC \"select * from no_such_table\"", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QString script = Script(c.text);
    EXPECT_EQ(Exec({script, "--db", conninfo}), 1);
    EXPECT_TRUE(err.endsWith(QStringLiteral("orvreps: the run failed at line %1 of %2\n")
                                 .arg(c.line)
                                 .arg(c.file.isEmpty() ? script : c.file)))
        << err.toStdString();
  }
  // A quote left open names its line in its own message and has no key to point at.
  EXPECT_EQ(Exec({Script("-MES a\n-MES \"open"), "--db", conninfo}), 1);
  EXPECT_FALSE(err.contains("the run failed at")) << err.toStdString();
}

// The paths printed are the results that remain: not those REPDEL deleted.
TEST_F(Orvreps, DeletedReportsAreNotListed) {
  const QString dir = testsupport::TempFolder();
  const QString script = Script(
      QStringLiteral("-REPFORMAT TEXT -FILE \"%1/d1.txt\" -REPQ \"\" FIELDS V VALS a -REPBUILD "
                     "-REPNEW -FILE \"%1/d2.txt\" -REPQ \"\" FIELDS V VALS b -REPBUILD -REPDEL 1")
          .arg(dir));
  EXPECT_EQ(Exec({script, "--db", conninfo}), 0) << err.toStdString();
  EXPECT_FALSE(QFile::exists(dir + "/d1.txt"));
  EXPECT_EQ(out, dir + "/d2.txt\n");
}

TEST_F(Orvreps, StoppedRunsExitWithThree) {
  const QString slow =
      Script("-EXEC \"select pg_sleep(30)\" -EXEC \"insert into t values ('late')\"");
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(Exec({slow, "--db", conninfo, "--timeout", "1"}), 3);
  EXPECT_EQ(db->Scalar("select count(*) from t"), "0");
  // The running statement is cancelled rather than waited for.
  EXPECT_LT(t.elapsed(), 15000);

  QProcess p;
  Start(p, {slow, "--db", conninfo});
  // Signal once the statement runs: a fixed delay raced the program's start-up under load.
  QElapsedTimer wait;
  wait.start();
  while (db->Scalar("select count(*) from pg_stat_activity where query like 'select pg_sleep(30)%'") ==
             "0" &&
         wait.elapsed() < 15000)
    QThread::msleep(20);
  ::kill(pid_t(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(15000));
  EXPECT_EQ(p.exitCode(), 3);
  EXPECT_EQ(db->Scalar("select count(*) from t"), "0");
}

// A stop that comes at any moment of the start-up (before the handler is in place the default
// ends the process; after it, before or while the statement is sent) never lets the statement
// run out.
TEST_F(Orvreps, AStopAtAnyMomentOfTheStartEndsTheRun) {
  const QString slow =
      Script("-EXEC \"select pg_sleep(30)\" -EXEC \"insert into t values ('late')\"");
  for (int delay = 100; delay <= 1500; delay += 100) {
    SCOPED_TRACE(delay);
    QProcess p;
    Start(p, {slow, "--db", conninfo});
    QThread::msleep(static_cast<unsigned long>(delay));
    ::kill(pid_t(p.processId()), SIGTERM);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_LT(t.elapsed(), 10000);
    if (p.exitStatus() == QProcess::NormalExit) {
      EXPECT_EQ(p.exitCode(), 3);
    }
  }
  EXPECT_EQ(db->Scalar("select count(*) from t"), "0");
}

// A report killed while it writes its file (here by the file size limit, which the kernel
// enforces with SIGXFSZ) leaves the previous file as it was and nothing beside it; a run that
// ends normally leaves nothing but its file.
TEST_F(Orvreps, AKilledWriteKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("report.txt");
  const QString script =
      Script("-REPFORMAT TEXT -FILE \"%OUT/report.txt\" "
             "-REPQ \"select g from generate_series(1, %N) g\" -REPBUILD");
  const auto run = [&](const char* rows, bool limited) {
    QProcess p;
    if (limited)
      p.setChildProcessModifier([] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
      });
    Start(p, {script, "--db", conninfo, "--def", "OUT=" + dir.path(), "--def",
              QStringLiteral("N=%1").arg(QLatin1String(rows))});
    EXPECT_TRUE(p.waitForFinished(30000));
    err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  const auto names = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };

  ASSERT_EQ(run("3", false), 0) << err.toStdString();
  EXPECT_EQ(names(), QStringList{"report.txt"});
  const QByteArray previous = ReadBytes(file);
  ASSERT_TRUE(previous.contains("3\r\n")) << previous.toStdString();

  // About 26 kB: above the limit, below the size the report spools to a temporary folder.
  EXPECT_EQ(run("2000", true), -1) << err.toStdString();
  EXPECT_EQ(ReadBytes(file), previous);
  // The kill came while the new file was being written: no part of it stays.
  EXPECT_EQ(names(), QStringList{"report.txt"});

  ASSERT_EQ(run("2000", false), 0) << err.toStdString();
  EXPECT_EQ(names(), QStringList{"report.txt"});
  EXPECT_TRUE(ReadBytes(file).contains("2000\r\n"));
}

// What goes wrong outside the script is told in the user's words, with its cause: a session
// the server ends, a disk that fills up while the result is written, a full device as the
// message file.
TEST_F(Orvreps, ALostSessionAndAFailedWriteSayWhy) {
  QProcess p;
  Start(p, {Script("-EXEC \"select pg_sleep(30)\""), "--db", conninfo});
  QElapsedTimer wait;
  wait.start();
  const QString sleeping = "from pg_stat_activity where query like 'select pg_sleep(30)%'";
  while (db->Scalar("select count(*) " + sleeping) == "0" && wait.elapsed() < 15000)
    QThread::msleep(20);
  db->Scalar("select count(pg_terminate_backend(pid)) " + sleeping);
  ASSERT_TRUE(p.waitForFinished(15000));
  EXPECT_EQ(p.exitCode(), 1);
  err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(err.contains(S("Соединение прервано администратором сервера БД")))
      << err.toStdString();
  EXPECT_FALSE(err.contains("terminating connection")) << err.toStdString();

  // A result cut short by the file size limit, as by a full disk: the system's words.
  QTemporaryDir dir;
  const QString big = Script("-REPFORMAT TEXT -FILE \"" + dir.path() +
                             "/report.txt\" -REPQ \"select g from generate_series(1, 2000) g\" "
                             "-REPBUILD");
  QProcess limited;
  limited.setChildProcessModifier([] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  Start(limited, {big, "--db", conninfo});
  ASSERT_TRUE(limited.waitForFinished(30000));
  EXPECT_EQ(limited.exitCode(), 1);
  err = QString::fromUtf8(limited.readAllStandardError());
  const auto os = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
  EXPECT_TRUE(err.contains(S("ошибка записи в файл ") + dir.path() + "/report.txt: " + os(EFBIG)))
      << err.toStdString();

  EXPECT_EQ(Exec({Script("-OUT /dev/full -MES \"строка\""), "--db", conninfo}), 1);
  EXPECT_TRUE(err.contains(S("Не удалось записать файл сообщений /dev/full: ") + os(ENOSPC)))
      << err.toStdString();
}

// The build's progress goes to stderr only when a person watches it there: on a terminal one
// line rewritten in place, to a pipe or a file nothing but the messages.
TEST_F(Orvreps, ProgressOnlyOnATerminal) {
  const QString script =
      Script("-PROGRESS 0 -FILE \"" + testsupport::TempFolder() +
             "/progress.txt\" -REPQ \"select n from (select 1 as n, pg_sleep(1.5)) s\" -REPBUILD");
  ASSERT_EQ(Exec({script, "--db", conninfo}), 0) << err.toStdString();
  EXPECT_FALSE(err.contains(QLatin1Char('\r'))) << err.toStdString();
  EXPECT_FALSE(err.contains(QStringLiteral("отчета"))) << err.toStdString();

  // script(1) runs the tool on a terminal of its own and copies what it writes.
  auto quoted = [](QString s) {
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("'\\''")) +
           QLatin1Char('\'');
  };
  const auto onTerminal = [&](const QString& script) {
    const QString command =
        quoted(ORVREPS_BIN) + ' ' + quoted(script) + " --db " + quoted(conninfo);
    QProcess p;
    p.start(QStringLiteral("script"), {"-qefc", command, "/dev/null"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  // A part read forward has no count before its end: no share and no time left are shown.
  const QString forward = onTerminal(Script(
      "-PROGRESS 0 -FILE \"" + testsupport::TempFolder() +
      "/forward.txt\" -REPQ \"select n from generate_series(1, 20000) n\" -REPBUILD"));
  EXPECT_TRUE(forward.contains(S("Построение отчета, прошло"))) << forward.toStdString();
  EXPECT_FALSE(forward.contains(S("Построение отчета:"))) << forward.toStdString();
  EXPECT_FALSE(forward.contains(S("осталось"))) << forward.toStdString();
  const QString shown = onTerminal(script);
  EXPECT_TRUE(shown.contains(S("Подготовка к построению отчета: 0%"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(S("прошло"))) << shown.toStdString();
  // Rewritten in place, no flood, and cleared at the end.
  const int draws = int(shown.count(QStringLiteral("\x1b[K")));
  EXPECT_GE(draws, 2);
  EXPECT_LE(draws, 12);
  EXPECT_FALSE(shown.mid(shown.lastIndexOf(QStringLiteral("\r\x1b[K"))).contains(S("прошло")))
      << shown.toStdString();
}
