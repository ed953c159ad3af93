// A report run over a 1,000,000-row table (-REPQ with a SKIPRECORDS formula on every record,
// then -REPBUILD with writer steps that write nothing) through RunRepsCore, next to the same
// select sent by COPY ... TO STDOUT through psql into /dev/null. Prints both times, their
// ratio, the peak memory against the raw text and the resident memory at 10 % and 100 % of
// the record loop. Targets: ratio <= 3; resident memory at 100 % within 5 % of that at 10 %.
//
// Uses the cluster named by ORV_PG_HOST, or starts a private one under /tmp.
#include "app/start_list.h"
#include "platform/data/zconnection.h"
#include "reports/run/queries.h"
#include "reports/run/runner.h"
#include "support/bench_cluster.h"
#include "support/bench_env.h"
#include "support/bench_memory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kSelect = "select id, name, qty, d from bench_reps order by id";

struct Cluster : BenchCluster {
  Cluster() : BenchCluster("reps") {}
};

QStringList PsqlArgs(const QString& host, const QString& sql) {
  return BenchPsqlArgs(host, QStringLiteral("orv_test")) << QStringLiteral("-c") << sql;
}

double CopyThroughPsql(const QString& host) {
  QProcess psql;
  psql.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  psql.start(QStringLiteral("psql"),
             PsqlArgs(host, QStringLiteral("COPY (%1) TO STDOUT").arg(QLatin1String(kSelect))));
  psql.waitForFinished(-1);
  return t.nsecsElapsed() / 1e9;
}

qint64 RawBytes(const QString& host) {
  QProcess psql;
  psql.start(QStringLiteral("psql"),
             PsqlArgs(host, QStringLiteral("COPY (%1) TO STDOUT").arg(QLatin1String(kSelect))));
  qint64 n = 0;
  while (psql.waitForReadyRead(-1)) n += psql.readAllStandardOutput().size();
  psql.waitForFinished(-1);
  return n + psql.readAllStandardOutput().size();
}

// Writes nothing; counts the rows and samples the resident memory.
class NullSteps : public IRepsBuildSteps {
 public:
  qint64 rows = 0, total = 0, rssAt10Kb = 0, rssAt100Kb = 0;
  void RefreshAtPassStart(TRF& rf) override {
    total = rf.CurPart->Datas.GetItem(0)->RecordCount();
    IRepsBuildSteps::RefreshAtPassStart(rf);
  }
  void WriteBodyRow(TRF&) override {
    ++rows;
    if (rows == total / 10) rssAt10Kb = ProcStatusKb("VmRSS:");
  }
  void CloseTables(TRF&) override { rssAt100Kb = ProcStatusKb("VmRSS:"); }
};

struct ReportRun {
  double seconds = 0;
  qint64 rows = 0, peakGrowthKb = 0, rssAt10Kb = 0, rssAt100Kb = 0;
  bool ok = false;
};

ReportRun RunReport(TZConnection& conn) {
  TRepsConnDataSets factory(conn);
  NullSteps steps;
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
      QStringLiteral("-REPQ \"%1\" SKIPRECORDS \"FieldVal('ID') < 0\" -REPBUILD")
          .arg(QLatin1String(kSelect)),
      reports, [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
  run.seconds = t.nsecsElapsed() / 1e9;
  run.peakGrowthKb = ProcStatusKb("VmHWM:") - rssBefore;
  run.rows = steps.rows;
  run.rssAt10Kb = steps.rssAt10Kb;
  run.rssAt100Kb = steps.rssAt100Kb;
  setup = {};
  return run;
}

void BM_ReportRunVersusCopy(benchmark::State& state) {
  static Cluster cluster;
  orvapp::Startup();
  TZConnection conn(nullptr);
  conn.SetHostName(cluster.host);
  conn.SetUser(BenchPgUser());
  conn.SetDatabase(QStringLiteral("orv_test"));
  conn.Connect();
  conn.ExecuteDirect(QStringLiteral(
      "create table if not exists bench_reps as select i as id, 'name ' || i as name,"
      " i * 7 as qty, date '2020-01-01' + i % 3000 as d from generate_series(1, 1000000) i"));
  const qint64 raw = RawBytes(cluster.host);
  for (auto _ : state) {
    // Alternate the two and keep the better time of each, so load from other processes
    // weighs the same on both.
    double copy = 1e9;
    ReportRun best;
    best.seconds = 1e9;
    qint64 firstPeakKb = 0;
    for (int round = 0; round < 3; ++round) {
      copy = std::min(copy, CopyThroughPsql(cluster.host));
      ReportRun run = RunReport(conn);
      if (!run.ok || run.rows != 1000000) {
        std::fprintf(stderr, "the report run failed or missed rows (%lld)\n", run.rows);
        std::exit(1);
      }
      if (round == 0) firstPeakKb = run.peakGrowthKb;
      if (run.seconds < best.seconds) best = run;
    }
    state.SetIterationTime(best.seconds);
    const double ratio = best.seconds / copy;
    PrintBenchLoadAverage();
    std::printf("psql COPY to /dev/null:   %.3f s\n", copy);
    std::printf("report run (RunRepsCore): %.3f s, %lld rows\n", best.seconds, best.rows);
    std::printf("ratio:                    %.2f (target <= 3)\n", ratio);
    std::printf("raw text:                 %.1f MB\n", raw / 1e6);
    std::printf("peak memory growth:       %.1f MB = %.2f x raw\n", firstPeakKb * 1024 / 1e6,
                double(firstPeakKb) * 1024 / double(raw));
    std::printf("resident at 10 %% / 100 %%: %.1f MB / %.1f MB (%+.2f %%, target within 5 %%)\n",
                best.rssAt10Kb / 1024.0, best.rssAt100Kb / 1024.0,
                100.0 * (best.rssAt100Kb - best.rssAt10Kb) / double(best.rssAt10Kb));
    state.counters["ratio"] = ratio;
  }
  orvenv::Shutdown();
}
BENCHMARK(BM_ReportRunVersusCopy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
