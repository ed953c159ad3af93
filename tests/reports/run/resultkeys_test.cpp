// Produced reports and programs: REPDEL over three reports, REPOPEN and OPENBYEXT through a
// recording opener, DO through a recording stub program.
#include "reports/run/keys.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include "run_fixture.h"

namespace {

// A program that writes its folder and its arguments, one a line, into `record`.
void WriteStub(const QString& name, const QString& record) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The shell writes to a .tmp file and renames it only when done, so the record appears whole at
  // once; WaitForRecord polls only for existence and would otherwise read a half-written file. The
  // first line is the working folder, then each argument in brackets, so an argument with spaces
  // stays on one line.
  f.write(("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '" + record +
           "'.tmp && mv '" + record + "'.tmp '" + record + "'\n")
              .toLocal8Bit());
  f.close();
  // Owner execute is needed because the opener and DO start the script by its path, through its #!
  // line.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The record of a detached program, once it has been written.
QStringList WaitForRecord(const QString& name) {
  // Polls at most 200 times, 25 ms apart, so a program that never writes costs about five seconds
  // before the read below fails.
  for (int i = 0; i < 200 && !QFile::exists(name); ++i) QThread::msleep(25);
  QFile f(name);
  // A missing record yields a one-item list that fails the comparison with a readable value.
  if (!f.open(QIODevice::ReadOnly)) return {"<none>"};
  QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
  // The newline after the last echo leaves an empty last piece after split; dropping it makes the
  // list match line for line.
  if (lines.last().isEmpty()) lines.removeLast();
  f.close();
  // Deleting the record means the next wait in the same test sees only what the next program
  // writes.
  f.remove();
  return lines;
}

// Pass-start step that gives each report a files folder and a result file holding real bytes, so
// REPDEL has a file and a folder to delete; the base step still runs afterwards.
struct WriterSteps : IRepsBuildSteps {
  void RefreshAtPassStart(TRF& rf) override {
    if (rf.Output.FilesDir.isEmpty()) rf.CreateFilesDir();
    rf.EnsureResultFile();
    QFile f(rf.Output.ResultFile);
    if (f.open(QIODevice::WriteOnly)) f.write("report");
    IRepsBuildSteps::RefreshAtPassStart(rf);
  }
};

}  // namespace

class ResultKeysTest : public RunTest {
 protected:
  ResultKeysTest() : dir(testsupport::TempFolder() + "/rk") {
    // The folder is emptied first so a record left by an earlier run cannot satisfy a wait.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    WriteStub(dir + "/stub.sh", dir + "/record.txt");
    // A copy whose path holds a space, for the quoted program name in the DO test.
    WriteStub(dir + "/my stub.sh", dir + "/record.txt");
    static WriterSteps steps;
    orvReps_Run::RunSetup().Steps = &steps;
  }
  bool RunHere(const QString& script) {
    QString s = script;
    // Copied first because QString::replace changes the string in place; $D expands to the test
    // folder.
    return Run(s.replace("$D", dir));
  }
  QString Three(const QString& tail) {
    // Builds reports a, b and c in turn and appends the tail after the third build, so c is the
    // current report when the tail runs.
    return "-FILE \"$D/a.txt\" -REPBUILD -REPNEW -FILE \"$D/b.txt\" -REPBUILD -REPNEW -FILE "
           "\"$D/c.txt\" "
           "-REPBUILD " +
           tail;
  }
  QString dir;
};

TEST_F(ResultKeysTest, RepDelChoosesReports) {
  struct Case {
    const char* word;
    const char* kept;  // the result files left, in order
  } cases[] = {{"AllBefore", "c"}, {"Current", "ab"}, {"All", ""}, {"2", "ac"},
               {"0", "abc"},       {"4", "abc"},      {"x", "abc"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(RunHere(Three(QStringLiteral("-REPDEL ") + S(c.word))))
        << c.word << messages.join('|').toStdString();
    // Deleting keeps every entry in the list: a deleted report keeps its place with State 2 and
    // loses its file and folder, while a kept one stays at 0.
    ASSERT_EQ(reports->Count(), 3);
    QString kept;
    for (int i = 0; i < 3; ++i) {
      const TReport& r = reports->GetItem(i);
      const bool exists = QFile::exists(r.Files.value(0));
      EXPECT_EQ(r.State, exists ? 0 : 2) << c.word << i;
      EXPECT_EQ(QDir(r.FilesDir).exists(), exists) << c.word << i;
      if (exists) kept += QChar('a' + i);
    }
    EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.word;
    // The result files go before the next case so every case starts by rebuilding all three.
    for (const char* n : {"a", "b", "c"}) QFile::remove(dir + "/" + n + ".txt");
  }
}

TEST_F(ResultKeysTest, OpenRunsTheOpenerAndWaits) {
  std::vector<bool> opened;
  QStringList hooked;
  bool allow = true;
  // Applies to every run made after it, so each TRF gets the stub as opener and a hook that
  // records the file and may forbid opening.
  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) {
    rf.Produced.Opener = dir + "/stub.sh";
    rf.Produced.OpenHook = [&](const QString& file, bool& mayOpen) {
      hooked << file;
      mayOpen = allow;
    };
  };
  auto openedFlags = [&] {
    opened.clear();
    for (int i = 0; reports && i < reports->Count(); ++i)
      opened.push_back(reports->GetItem(i).Opened);
    return opened;
  };
  ASSERT_TRUE(RunHere("-FILE \"$D/a.txt\" -REPBUILD -REPOPEN")) << messages.join('|').toStdString();
  // The opener has ended before the run goes on: its record is already there.
  EXPECT_TRUE(QFile::exists(dir + "/record.txt"));
  // mid(1) drops the working-folder line; the built file arrives as the opener's single argument.
  EXPECT_EQ(WaitForRecord(dir + "/record.txt").mid(1), QStringList{"[" + dir + "/a.txt]"});
  EXPECT_EQ(hooked, QStringList{dir + "/a.txt"});
  EXPECT_EQ(openedFlags(), std::vector<bool>{true});

  allow = false;
  QFile::remove(dir + "/a.txt");
  // With the hook refusing, the opener never runs: no record appears and the report's Opened flag
  // stays false.
  ASSERT_TRUE(RunHere("-FILE \"$D/a.txt\" -REPBUILD -REPOPEN"));
  EXPECT_FALSE(QFile::exists(dir + "/record.txt"));
  EXPECT_EQ(openedFlags(), std::vector<bool>{false});

  // Only the existing file reaches the opener; since each opening is waited for, a run for the
  // missing file would have left its own record last.
  ASSERT_TRUE(RunHere("-OPENBYEXT \"$D/stub.sh\" -OPENBYEXT \"$D/missing.txt\""));
  EXPECT_EQ(WaitForRecord(dir + "/record.txt").mid(1), QStringList{"[" + dir + "/stub.sh]"});

  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) { rf.Produced.Opener = dir + "/none"; };
  // An opener that cannot start fails the run with one message, and the -LET after it is never
  // reached.
  EXPECT_FALSE(RunHere("-OPENBYEXT \"$D/stub.sh\" -LET Y 1"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(S("Ошибка: Failed to execute \"\"") + dir + "/none\" " + dir +
                                     "/stub.sh\", error code: 2"))
      << messages[0].toStdString();
  EXPECT_TRUE(Var("Y").isEmpty());

  // A non-interactive run names no opener of its own: opening does nothing.
  orvReps_Run::RunSetup().OnCreate = nullptr;
  ASSERT_TRUE(RunHere("-OPENBYEXT \"$D/stub.sh\""));
}

// A run without a window waits for its opener and keeps in its log what the user was told:
// the code and error output of one that refused the file, the signal that ended another.
// The run goes on after either.
TEST_F(ResultKeysTest, AWindowlessRunLogsWhatItsOpenerDid) {
  const struct {
    const char* script;
    const char* why;
  } cases[] = {
      {"echo 'нет программы для файла' >&2; exit 3",
       "завершилась с кодом 3:\nнет программы для файла"},
      {"kill -TERM $$", "прервана сигналом 15 (SIGTERM)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    QFile f(dir + "/opener.sh");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) { rf.Produced.Opener = dir + "/opener.sh"; };
    // The run must succeed and reach -LET whatever the opener did.
    ASSERT_TRUE(RunHere("-OPENBYEXT \"$D/stub.sh\" -LET Y 1")) << messages.join('|').toStdString();
    EXPECT_EQ(Var("Y"), "1");
    EXPECT_TRUE(messages.join('|').contains(S(c.why))) << messages.join('|').toStdString();
  }
  orvReps_Run::RunSetup().OnCreate = nullptr;
}

TEST_F(ResultKeysTest, DoStartsProgramsDetached) {
  // #034 stands for a double quote inside the argument text, so it splits into a, "b c" and d; DIR
  // sets the working folder, which becomes the record's first line.
  ASSERT_TRUE(RunHere("-DO \"$D/stub.sh\" \"a #034b c#034  d\" DIR /tmp Hide NOWAIT -LET X done"))
      << messages.join('|').toStdString();
  EXPECT_EQ(WaitForRecord(dir + "/record.txt"), QStringList({"/tmp", "[a]", "[b c]", "[d]"}));
  EXPECT_EQ(Var("X"), "done");

  // With an empty program the second text carries the quoted program path, space included,
  // followed by its arguments.
  ASSERT_TRUE(RunHere("-DO \"\" \"#034$D/my stub.sh#034 -a\" OPER print"));
  EXPECT_EQ(WaitForRecord(dir + "/record.txt").mid(1), QStringList{"[-a]"});

  // DOS hands the whole line to a shell, so the redirection creates dos.txt.
  ASSERT_TRUE(RunHere("-DO echo \"hi > '$D/dos.txt'\" DOS"));
  EXPECT_EQ(WaitForRecord(dir + "/dos.txt"), QStringList{"hi"});

  // A program that does not exist fails the run with a single error message before -LET runs.
  EXPECT_FALSE(RunHere("-DO \"$D/none\" \"\" -LET Y 1"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(S("Ошибка: "))) << messages[0].toStdString();
  EXPECT_TRUE(Var("Y").isEmpty());
}
