// The build progress: when its window is due, what it says, and a stop that cancels the
// statement the run waits for on the server.
#include "run_fixture.h"

#include "platform/data/dbdriver.h"
#include "reports/run/progress.h"

#include <QtCore/QElapsedTimer>

namespace {

struct RecordingHost : IRepsRunHost {
  std::vector<TProgressView> shown;
  int closed = 0;
  std::function<void(TRF&)> onIdle;
  void ShowProgress(TRF&, const TProgressView& v) override { shown.push_back(v); }
  void CloseProgress(TRF&) override { ++closed; }
  void Idle(TRF& rf) override {
    if (onIdle) onIdle(rf);
  }
};

class Progress : public ReportFileTest {
 protected:
  Progress() { orvReps_Progress::SetRunHost(&host); }
  ~Progress() override { orvReps_Progress::SetRunHost(nullptr); }
  RecordingHost host;
};

// A build on a clock of the test's own: records of 10 ms each.
struct ClockedBuild {
  explicit ClockedBuild(qint64 records) {
    rf.Log.Clock = [this] { return now; };
    orvReps_Progress::StartPart(rf, records, false);
    orvReps_Progress::SetProgressStage(rf, 2);
  }
  void Records(int n) {
    for (int i = 0; i < n; ++i) {
      now += 10;
      orvReps_Progress::CountRecord(rf);
    }
  }
  TRF rf;
  qint64 now = 0;
};

TEST_F(Progress, TheWindowComesAfterTheDelayAtMostOnceASecondAndGoesAtTheEnd) {
  {
    ClockedBuild b(3000);
    b.Records(900);  // 9 s: shorter than the delay
    EXPECT_TRUE(host.shown.empty());
    b.Records(2100);  // 21 s more
    ASSERT_FALSE(host.shown.empty());
    EXPECT_LE(host.shown.size(), size_t(21 + 1));
    EXPECT_GE(host.shown.size(), size_t(10));
    EXPECT_EQ(host.shown.front().Stage, S("Построение отчета"));
    const TProgressView& last = host.shown.back();
    EXPECT_GE(last.Percent, 95);
    EXPECT_EQ(last.RecordsTotal, 3000);
    orvReps_Progress::SetProgressStage(b.rf, 3);
    EXPECT_EQ(host.closed, 1);
  }
  // A build shorter than the delay never shows the window, nor closes one.
  host = {};
  {
    ClockedBuild b(500);
    b.Records(500);
    orvReps_Progress::SetProgressStage(b.rf, 3);
  }
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(host.closed, 0);
  // PROGRESS with a negative delay switches the window off.
  {
    ClockedBuild b(5000);
    b.rf.Log.ProgressEnabled = false;
    b.Records(5000);
  }
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(Progress, AVisibleWindowShowsAStageChangeAtOnce) {
  ClockedBuild b(4000);
  b.Records(1100);
  const size_t before = host.shown.size();
  ASSERT_GT(before, 0u);
  b.now += 1;  // well within the second since the last refresh
  orvReps_Progress::SetProgressStage(b.rf, 1);
  ASSERT_EQ(host.shown.size(), before + 1);
  EXPECT_EQ(host.shown.back().Stage, S("Предварительный просмотр отчета"));
}

TEST_F(Progress, WhatTheWindowSays) {
  TRF rf;
  TRunProgress& p = rf.Progress;
  // Percent rounds halves to even; no records at all is 100%.
  struct {
    qint64 done, total;
    int percent;
  } const rows[] = {{1, 8, 12}, {3, 8, 38}, {0, 0, 100}, {5, 4, 100}};
  rf.Log.ProgressStage = 2;
  for (const auto& r : rows) {
    p.RecordsDone = r.done;
    p.RecordsTotal = r.total;
    EXPECT_EQ(orvReps_Progress::View(rf, 0).Percent, r.percent) << r.done << "/" << r.total;
  }
  // Waiting for the server before any build: nothing measures the share, nor the time left.
  p.RecordsDone = p.RecordsTotal = 0;
  rf.Log.ProgressStage = 3;
  const TProgressView waiting = orvReps_Progress::View(rf, 0);
  EXPECT_FALSE(waiting.Measured);
  EXPECT_EQ(waiting.Percent, 0);
  EXPECT_EQ(waiting.Remaining, QString());
  rf.Log.ProgressStage = 2;
  EXPECT_TRUE(orvReps_Progress::View(rf, 0).Measured);
  // A quarter of the part's records in 30 s of this stage leaves 90 s.
  p = {};
  p.PartsRecords = p.PartRecords = p.RecordsTotal = 400;
  p.RecordsDone = 100;
  p.StageStartTick = p.BuildStartTick = 1000;
  rf.Log.ProgressStage = 2;
  const TProgressView v = orvReps_Progress::View(rf, 31000);
  EXPECT_EQ(v.Elapsed, S("30 сек"));
  EXPECT_EQ(v.Remaining, S("1 мин 30 сек"));
  EXPECT_EQ(v.Stage, S("Построение отчета"));
  // Nothing left: "0 сек", never an empty text.
  p.RecordsDone = 400;
  EXPECT_EQ(orvReps_Progress::View(rf, 1500).Remaining, S("0 сек"));
  // The part number shows when the report has several parts.
  rf.CurPart->Build.LastPart = false;
  EXPECT_EQ(orvReps_Progress::View(rf, 0).Stage, S("Построение отчета (часть 1)"));
  rf.SelectPart(&rf.Parts.Add());
  rf.CurPart->Build.LastPart = true;
  rf.Log.ProgressStage = 0;
  EXPECT_EQ(orvReps_Progress::View(rf, 0).Stage, S("Подготовка к построению отчета (часть 2)"));
}

TEST_F(Progress, AWholeRunShowsItsBuildAndClosesTheWindow) {
  if (!UseDb()) return;
  db->conn.ExecuteDirect("create table t as select g as n from generate_series(1, 300) g");
  const QString file = dir.filePath("p.txt");
  ASSERT_TRUE(Run("-PROGRESS 0 -FILE \"" + file + "\" -REPQ \"select n from t\" -REPBUILD"))
      << messages.join('|').toStdString();
  ASSERT_FALSE(host.shown.empty());
  QStringList stages;
  for (const TProgressView& v : host.shown) stages << v.Stage;
  EXPECT_TRUE(stages.contains(S("Построение отчета"))) << stages.join('|').toStdString();
  EXPECT_EQ(host.closed, 1);
  // The default delay of ten seconds: a short run shows nothing.
  host = {};
  ASSERT_TRUE(Run("-FILE \"" + file + "\" -REPQ \"select n from t\" -REPBUILD"));
  EXPECT_TRUE(host.shown.empty());
}

// The stop of the window ends the statement the run waits for: the server no longer runs it.
TEST_F(Progress, StopCancelsTheRunningStatementOnTheServer) {
  if (!UseDb()) return;
  PgSchema watcher;
  // The run's queries go to the session of db->conn.
  const QString sleeping =
      QStringLiteral("select count(*) from pg_stat_activity where state = 'active' and pid = %1")
          .arg(db->Scalar("select pg_backend_pid()"));
  bool seenRunning = false;
  host.onIdle = [&](TRF& rf) {
    if (rf.Progress.Stopped) return;
    seenRunning = watcher.Scalar(sleeping) == QLatin1String("1");
    if (seenRunning) orvReps_Progress::RequestStop(rf.Progress);  // the window's button
  };
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(Run("-PROGRESS 0 -REPQ \"select pg_sleep(60)\" -REPBUILD"));
  EXPECT_LT(t.elapsed(), 20000);
  EXPECT_TRUE(seenRunning);
  EXPECT_FALSE(host.shown.empty());
  EXPECT_EQ(watcher.Scalar(sleeping), QStringLiteral("0"));
  // The stop is told in the report's own words, not as the server's cancel of the statement.
  EXPECT_TRUE(messages.contains(S("Отчёт прерван: выполнение остановлено")))
      << messages.join('|').toStdString();
  EXPECT_FALSE(messages.join('|').contains(QStringLiteral("cancel"), Qt::CaseInsensitive));
  // The stop belongs to that run: the next one runs.
  host.onIdle = nullptr;
  EXPECT_TRUE(Run("-REPQ \"select 1 as n\" -REPBUILD")) << messages.join('|').toStdString();
}

// Between records the build offers the user the window at each refresh: a stop ends the
// record loop at the next row.
TEST_F(Progress, StopEndsTheBuildAtTheNextRow) {
  if (!UseDb()) return;
  db->conn.ExecuteDirect("create table t as select g as n from generate_series(1, 20000) g");
  qint64 now = 0;
  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) { rf.Log.Clock = [&] { return now += 50; }; };
  qint64 stoppedAt = -1, finalDone = -1;
  onFinish = [&](TRF& rf) { finalDone = rf.Progress.RecordsDone; };
  host.onIdle = [&](TRF& rf) {
    // Inside the record loop, not at the stage's start.
    const TRunProgress& p = rf.Progress;
    if (rf.Log.ProgressStage != 2 || p.Stopped || p.RecordsDone == p.StageStartRecords) return;
    stoppedAt = p.RecordsDone;
    orvReps_Progress::RequestStop(rf.Progress);
  };
  const QString file = dir.filePath("stopped.txt");
  EXPECT_FALSE(Run("-PROGRESS 0 -FILE \"" + file + "\" -REPQ \"select n from t\" -REPBUILD"));
  ASSERT_GE(stoppedAt, 0);
  EXPECT_LE(finalDone - stoppedAt, 1);
  EXPECT_EQ(host.closed, 1);
  // The file is cut short: the log says the run was stopped.
  EXPECT_TRUE(messages.contains(S("Отчёт прерван: выполнение остановлено")))
      << messages.join('|').toStdString();
  // The source was read forward: its statement is over and the session serves the next.
  EXPECT_EQ(db->Scalar("select count(*) from t"), QStringLiteral("20000"));
}

// A part read forward has no count before its end: the window shows no share done and no
// time left. Staged (RecordCount named in the script), it is counted at the start.
TEST_F(Progress, APartReadForwardShowsNoShareBeforeItsEnd) {
  if (!UseDb()) return;
  db->conn.ExecuteDirect("create table t as select g as n from generate_series(1, 20000) g");
  qint64 now = 0;
  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) { rf.Log.Clock = [&] { return now += 50; }; };
  const QString script = "-PROGRESS 0 -FILE \"" + dir.filePath("forward.txt") +
                         "\" -REPQ \"select n from t\" -REPBUILD";
  for (const bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "forward");
    host = {};
    ASSERT_TRUE(Run(script + (staged ? " /* RecordCount */" : "")))
        << messages.join('|').toStdString();
    int building = 0;
    for (const TProgressView& v : host.shown) {
      if (v.Stage != S("Построение отчета")) continue;
      ++building;
      EXPECT_EQ(v.Measured, staged);
      EXPECT_EQ(v.RecordsTotal, staged ? 20000 : 0);
      if (!staged) {
        EXPECT_EQ(v.Remaining, QString());
      }
    }
    EXPECT_GT(building, 0);
  }
}

// A run started from a formula serves its own waits for the server and gives the wait hook
// back: the outer run's later waits are the outer run's again, and none is left at the end.
TEST_F(Progress, EachWaitServesTheRunThatWaits) {
  if (!UseDb()) return;
  const QString inner = dir.filePath("inner.rep");
  QFile f(inner);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("-REPQ \"select pg_sleep(0.3)\" -REPBUILD");
  f.close();
  std::vector<const TRF*> created, served;
  orvReps_Run::RunSetup().OnCreate = [&](TRF& rf) { created.push_back(&rf); };
  host.onIdle = [&](TRF& rf) {
    if (served.empty() || served.back() != &rf) served.push_back(&rf);
  };
  const QString sleep = QStringLiteral("-REPQ \"select pg_sleep(0.3)\" -REPBUILD ");
  ASSERT_TRUE(Run(sleep + "-SET X \"Reps('-PARAMFILE #034" + inner + "#034')\" " + sleep))
      << messages.join('|').toStdString();
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(served, (std::vector<const TRF*>{created[0], created[1], created[0]}));
  EXPECT_FALSE(DbWaitHook());
}

}  // namespace
