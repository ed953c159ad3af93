// The orv program from outside: a start that cannot reach its server says so once and fails.
#include "support/demo_db.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

// Result of one run of the program: the exit code, which stays -1 unless the process ended
// normally; the lines the program prefixed with "orv: "; and the whole error output, kept for
// failure messages.
struct TOrvRun {
  int code = -1;
  QString err;  // the program's own lines
  QString all;  // everything on its error output, shown when a check fails
};

// Starts ORV_BIN with the arguments and feeds the input on standard input. It then waits up to a
// minute and splits the error output into the program's own lines and everything else.
TOrvRun Orv(const QStringList& args, const QByteArray& input) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the windowed program run and render without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ORV_BIN), args);
  p.write(input);
  // Closing the write channel after the input gives the program end of file once it has read the
  // lines it was sent, here the two lines "buh".
  p.closeWriteChannel();
  p.waitForFinished(60000);
  TOrvRun r;
  // A crash or a killed process gives -1, so no check that expects 0, 1 or 2 can pass by accident.
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  // The exit status, code and process error are appended, so a failed check also shows a timeout
  // or a start that never happened.
  r.all = QString::fromUtf8(p.readAllStandardError()) +
          QStringLiteral("[exit status %1, code %2, error %3]")
              .arg(int(p.exitStatus()))
              .arg(p.exitCode())
              .arg(p.errorString());
  // Only lines beginning "orv: " are kept, each with its newline, so counting '\n' in err counts
  // the program's messages. Other output on the stream is ignored.
  for (const QString& line : r.all.split('\n'))
    if (line.startsWith(QLatin1String("orv: "))) r.err += line + '\n';
  return r;
}

TEST(Program, AServerThatIsNotThereGivesOneMessageAndAFailure) {
  const QString png = testsupport::TempFolder() + "/none.png";
  // A host given as a socket path that does not exist, so the connection must fail.
  const TOrvRun r = Orv({QStringLiteral("host=/nonexistent-orv-socket dbname=orvdemo"),
                     QStringLiteral("--shot"), png},
                    "buh\nbuh\n");
  EXPECT_EQ(r.code, 1) << r.all.toStdString();
  // Exactly one message; it names the host, never echoes the input lines, and no picture is
  // written.
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("nonexistent-orv-socket")) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("buh\n"));
  EXPECT_FALSE(QFile::exists(png));
}

TEST(Program, LogsInAsBuhAndSavesTheMainWindow) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  const QString png = testsupport::TempFolder() + "/main.png";
  // The same installation named two ways: a connection text and a libpq string.
  for (const QString& where :
       {QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;"
                       "HostName=%1;Initial Catalog=%2")
            .arg(testsupport::PgHost(), testsupport::DemoDatabase()),
        QStringLiteral("host=%1 dbname=%2").arg(testsupport::PgHost(), testsupport::DemoDatabase())}) {
    // Removing the picture first makes each pass prove that its own run wrote it.
    QFile::remove(png);
    const TOrvRun r = Orv({where, QStringLiteral("buh/"), QStringLiteral("--shot"), png}, "buh\nbuh\n");
    EXPECT_EQ(r.code, 0) << r.all.toStdString();
    EXPECT_FALSE(QImage(png).isNull()) << where.toStdString();
  }
}

// The register of invoices opened before the picture: the picture is another than the first
// tab's; an item the tree does not have is named and fails.
TEST(Program, OpensATreeItemBeforeThePicture) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  const QString where =
      QStringLiteral("host=%1 dbname=%2").arg(testsupport::PgHost(), testsupport::DemoDatabase());
  const QString first = testsupport::TempFolder() + "/first.png";
  const QString invoices = testsupport::TempFolder() + "/invoices.png";
  // A picture without --open is taken first, as the reference the --open 210 picture must differ
  // from.
  TOrvRun r = Orv({where, QStringLiteral("--shot"), first}, "buh\nbuh\n");
  ASSERT_EQ(r.code, 0) << r.all.toStdString();
  r = Orv({where, QStringLiteral("--shot"), invoices, QStringLiteral("--open"), QStringLiteral("210")},
          "buh\nbuh\n");
  ASSERT_EQ(r.code, 0) << r.all.toStdString();
  // Empty err: opening the item printed no "orv: " line.
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  const QImage a(first), b(invoices);
  ASSERT_FALSE(a.isNull() || b.isNull());
  EXPECT_NE(a, b);
  const QString none = testsupport::TempFolder() + "/none.png";
  // An id the tree lacks ends with code 1, the one exact message, and no picture.
  r = Orv({where, QStringLiteral("--shot"), none, QStringLiteral("--open"), QStringLiteral("987654")},
          "buh\nbuh\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, S("orv: the tree has no item 987654\n"));
  EXPECT_FALSE(QFile::exists(none));
}

}  // namespace

namespace {

// A copy of the demo without the object script of the first tab.
QString DemoWithoutTreeScript() {
  // The process id in the name keeps copies made by test programs running at once apart.
  const QString name = QStringLiteral("orvdemo_notree_%1").arg(QCoreApplication::applicationPid());
  const QString admin = QStringLiteral("host=%1 user=%2 dbname=postgres")
                            .arg(testsupport::PgHost(), testsupport::PgUser());
  auto psql = [&](const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                                     testsupport::PgHost(), QStringLiteral("-U"), testsupport::PgUser(),
                                     QStringLiteral("-d"), db, QStringLiteral("-c"), sql});
    p.waitForFinished(60000);
    return p.exitCode() == 0;
  };
  // A copy left by an earlier run with the same name is dropped first.
  psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
  // Other programs clone the template at the same moment: try again.
  for (int i = 0; i < 50; ++i) {
    // The clone is tried up to 50 times, 200 ms apart, about ten seconds in all. If every try
    // fails the loop just ends and the name is returned anyway.
    if (psql(QStringLiteral("postgres"),
             QStringLiteral("CREATE DATABASE %1 TEMPLATE orvdemo").arg(name)))
      break;
    QThread::msleep(200);
  }
  // Only the copy loses the '.Дерево' script; the shared demo keeps it.
  psql(name, QStringLiteral("DELETE FROM setup_scripts WHERE rootid = '.Дерево'"));
  return name;
}

TEST(Program, AMissingTreeScriptIsNamedAndTheLoginStillSucceeds) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  const QString db = DemoWithoutTreeScript();
  const QString png = testsupport::TempFolder() + "/notree.png";
  const TOrvRun r = Orv({QStringLiteral("host=%1 dbname=%2").arg(testsupport::PgHost(), db),
                         QStringLiteral("--shot"), png},
                        "buh\nbuh\n");
  // The login works, but with no tab the shot fails with code 1 and the one exact warning.
  EXPECT_EQ(r.code, 1);  // no tab to picture
  EXPECT_EQ(r.err, S("orv: Внимание!: Дерево не открыто: в базе нет сценария \".Дерево\".\n"));
  // The checks above are EXPECTs and do not stop the test, so the copy is always dropped here.
  QProcess drop;
  drop.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                                      testsupport::PgHost(), QStringLiteral("-U"), testsupport::PgUser(),
                                      QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                                      QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db)});
  drop.waitForFinished(60000);
}

}  // namespace

namespace {

// --help exits 0 with usage on standard output. Each of the four bad argument lists must exit with
// 2 and an "orv: " message on the error output.
TEST(Program, HelpAndUnknownOptions) {
  QProcess p;
  p.start(QStringLiteral(ORV_BIN), {QStringLiteral("--help")});
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().startsWith("usage: orv"));
  for (const QStringList& args :
       {QStringList{QStringLiteral("--nonsense")}, QStringList{QStringLiteral("--shot")},
        QStringList{QStringLiteral("--open"), QStringLiteral("210")},
        QStringList{QStringLiteral("--shot"), QStringLiteral("x.png"), QStringLiteral("--open"),
                    QStringLiteral("Счета")}}) {
    // The same QProcess is reused; each start follows the previous run's finish.
    p.start(QStringLiteral(ORV_BIN), args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
    EXPECT_TRUE(p.readAllStandardError().startsWith("orv: ")) << args.join(' ').toStdString();
  }
}

}  // namespace
