// A cross-tab report of 1,000,000 rows into 12 month columns x 50 groups, written as HTML
// through RunRepsCore with the report's own writers, next to psql running the equivalent
// GROUP BY with one FILTER clause per month into /dev/null. Prints both times and their
// ratio (target <= 3), and the peak memory of the report over 100,000 and over 1,000,000
// rows (target: flat). psql's COPY of the report's own sorted rows into /dev/null runs in the
// same rounds: the least any client that reads the rows pays, so its ratio to the GROUP BY
// bounds the report's from below.
//
// Uses the cluster named by ORV_PG_HOST, or starts a private one under /tmp.
#include "app/start_list.h"
#include "platform/data/zconnection.h"
#include "reports/run/report_steps.h"
#include "reports/run/queries.h"
#include "reports/run/runner.h"
#include "support/bench_cluster.h"
#include "support/bench_env.h"
#include "support/bench_memory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct Cluster : BenchCluster {
  Cluster() : BenchCluster("crosstab") {}
};

QString GroupBy(int rows) {
  QString sql = QStringLiteral("select grp");
  for (int m = 1; m <= 12; ++m)
    sql += QStringLiteral(", sum(amount) filter (where mon = %1)").arg(m);
  return sql + QStringLiteral(" from bench_cross where id <= %1 group by grp order by grp")
                   .arg(rows);
}

QString ReportSelect(int rows) {
  return QStringLiteral(
             "select 'Группа ' || grp as g, mon, amount from bench_cross where id <= %1 "
             "order by grp")
      .arg(rows);
}

double ThroughPsql(const QString& host, const QString& sql) {
  QProcess psql;
  psql.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  psql.start(QStringLiteral("psql"), BenchPsqlArgs(host, QStringLiteral("orv_test"))
                                         << QStringLiteral("-c") << sql);
  psql.waitForFinished(-1);
  return t.nsecsElapsed() / 1e9;
}

struct ReportRun {
  double seconds = 0;
  qint64 peakGrowthKb = 0, bytes = 0;
  bool ok = false;
};

ReportRun RunReport(int rows) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("cross.htm"));
  TReportSteps steps;
  orvReps_Run::TRunSetup& setup = orvReps_Run::RunSetup();
  setup.NonInteractive = true;
  // The start-up gives each run a step set of its own; these rounds count with theirs.
  setup.NewSteps = nullptr;
  setup.Steps = &steps;
  ResetPeak();
  const qint64 rssBefore = ProcStatusKb("VmRSS:");
  ReportRun run;
  QElapsedTimer t;
  t.start();
  std::unique_ptr<TReports> reports;
  run.ok = orvReps_Run::RunRepsCore(
      QStringLiteral("-REPFORMAT HTML -FILE \"%1\" "
                     "-REPQ \"%2\" "
                     "-KEYFIELDS G -CROSS A.MON A.AMOUNT -TOTAL A.AMOUNT Sum -HEAD -TAIL "
                     "-REPBUILD")
          .arg(file, ReportSelect(rows)),
      reports, [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
  run.seconds = t.nsecsElapsed() / 1e9;
  run.peakGrowthKb = ProcStatusKb("VmHWM:") - rssBefore;
  run.bytes = QFileInfo(file).size();
  setup = {};
  return run;
}

void BM_CrossTabVersusGroupBy(benchmark::State& state) {
  static Cluster cluster;
  orvapp::Startup();
  TZConnection conn(nullptr);
  conn.SetHostName(cluster.host);
  conn.SetUser(BenchPgUser());
  conn.SetDatabase(QStringLiteral("orv_test"));
  conn.Connect();
  conn.ExecuteDirect(QStringLiteral(
      "create table if not exists bench_cross as select i as id, i % 50 as grp,"
      " i % 12 + 1 as mon, (i % 1000) / 10.0 as amount from generate_series(1, 1000000) i"));
  TRepsConnDataSets factory(conn);
  for (auto _ : state) {
    // Alternate the two and keep the better time of each, so load from other processes
    // weighs the same on both.
    double groupBy = 1e9, copy = 1e9;
    ReportRun best;
    best.seconds = 1e9;
    for (int round = 0; round < 3; ++round) {
      groupBy = std::min(groupBy, ThroughPsql(cluster.host, GroupBy(1000000)));
      copy = std::min(copy, ThroughPsql(cluster.host, QStringLiteral("COPY (%1) TO STDOUT")
                                                          .arg(ReportSelect(1000000))));
      ReportRun run = RunReport(1000000);
      if (!run.ok || run.bytes == 0) {
        std::fprintf(stderr, "the cross-tab report failed\n");
        std::exit(1);
      }
      if (run.seconds < best.seconds) best = run;
    }
    const ReportRun small = RunReport(100000);
    state.SetIterationTime(best.seconds);
    const double ratio = best.seconds / groupBy;
    PrintBenchLoadAverage();
    std::printf("psql GROUP BY with FILTER:  %.3f s\n", groupBy);
    std::printf("cross-tab report (HTML):    %.3f s, %lld bytes\n", best.seconds, best.bytes);
    std::printf("ratio:                      %.2f (target <= 3)\n", ratio);
    std::printf("psql COPY of the report's rows: %.3f s (%.2f times the GROUP BY)\n", copy,
                copy / groupBy);
    std::printf("peak memory growth 100k/1M: %.1f MB / %.1f MB (target: flat)\n",
                small.peakGrowthKb / 1024.0, best.peakGrowthKb / 1024.0);
    state.counters["ratio"] = ratio;
    state.counters["copy_ratio"] = copy / groupBy;
  }
  orvenv::Shutdown();
}
BENCHMARK(BM_CrossTabVersusGroupBy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
