// A 1,000,000-row, 10-column result opened into a dataset and walked field by field, next
// to the same rows sent by COPY ... TO STDOUT through psql into /dev/null. Prints both times,
// their ratio, and the dataset's memory against the raw text size.
// Targets: ratio <= 1.0, memory <= 2x the raw text.
//
// Uses the cluster named by ORV_PG_HOST, or starts a private one under /tmp.
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "support/bench_cluster.h"
#include "support/bench_env.h"
#include "support/bench_memory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kQuery =
    "select i as id, i * 7 as qty, 'name ' || i as name, date '2020-01-01' + i % 3000 as d,"
    " (i * 1.25)::numeric(12,2) as amount, timestamp '2021-01-01' + i * interval '1 second' as ts,"
    " i / 3.0::float8 as ratio, i % 2 = 0 as flag, md5(i::text) as code, i % 1000 as grp"
    " from generate_series(1, 1000000) i";

struct Cluster : BenchCluster {
  Cluster() : BenchCluster("data") {}
};

double CopyThroughPsql(const QString& host) {
  QProcess psql;
  psql.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  psql.start(QStringLiteral("psql"),
             BenchPsqlArgs(host, QStringLiteral("orv_test"))
                 << QStringLiteral("-c") << QStringLiteral("COPY (%1) TO STDOUT").arg(QLatin1String(kQuery)));
  psql.waitForFinished(-1);
  return t.nsecsElapsed() / 1e9;
}

// Exposes the rowset, for the raw size and the bytes it holds.
class BenchQuery : public TZReadOnlyQuery {
 public:
  using TZReadOnlyQuery::TZReadOnlyQuery;
  using TDataSet::Rows;
};

struct DataSetRun {
  double seconds = 0;
  double openSeconds = 0;
  qint64 rowsetBytes = 0;
  qint64 rawBytes = 0;  // the rows as COPY text
  qint64 peakGrowthKb = 0;
  qint64 checksum = 0;
};

DataSetRun OpenAndWalk(const QString& host) {
  TZConnection conn(nullptr);
  conn.SetHostName(host);
  conn.SetUser(BenchPgUser());
  conn.SetDatabase(QStringLiteral("orv_test"));
  conn.Connect();
  ResetPeak();
  const qint64 rssBefore = ProcStatusKb("VmRSS:");
  DataSetRun run;
  QElapsedTimer t;
  t.start();
  {
    BenchQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQLText(QLatin1String(kQuery));
    q.Open();
    run.openSeconds = t.nsecsElapsed() / 1e9;
    const int n = q.FieldCount();
    std::vector<TField*> fields;
    for (int i = 0; i < n; ++i) fields.push_back(q.Fields().Fields(i));
    for (q.First(); !q.Eof(); q.Next()) {
      for (TField* f : fields) {
        const Variant v = f->Value();  // every value converted to its Variant
        run.checksum += v.VType();
      }
    }
    run.seconds = t.nsecsElapsed() / 1e9;
    run.peakGrowthKb = ProcStatusKb("VmHWM:") - rssBefore;
    // The COPY text of the rows: the cells, a tab or line end after each, "\\N" for Null.
    const Rowset& rows = *q.Rows();
    for (int r = 0; r < rows.RowCount(); ++r)
      for (int c = 0; c < rows.ColumnCount(); ++c)
        run.rawBytes += (rows.IsNull(r, c) ? 2 : rows.Cell(r, c).size()) + 1;
    run.rowsetBytes = rows.BytesUsed();
  }
  return run;
}

void BM_DataSetVersusCopy(benchmark::State& state) {
  static Cluster cluster;
  for (auto _ : state) {
    // Alternate the two and keep the better time of each, so load from other processes
    // weighs the same on both.
    double copy = 1e9;
    DataSetRun best;
    best.seconds = 1e9;
    qint64 firstPeakKb = 0;  // later rounds start on memory the allocator kept
    for (int round = 0; round < 2; ++round) {
      copy = std::min(copy, CopyThroughPsql(cluster.host));
      DataSetRun run = OpenAndWalk(cluster.host);
      if (round == 0) firstPeakKb = run.peakGrowthKb;
      if (run.seconds < best.seconds) best = run;
    }
    best.peakGrowthKb = firstPeakKb;
    state.SetIterationTime(best.seconds);
    const double ratio = best.seconds / copy;
    const double memory = double(best.peakGrowthKb) * 1024 / double(best.rawBytes);
    PrintBenchLoadAverage();
    std::printf("psql COPY to /dev/null: %.3f s\n", copy);
    std::printf("dataset open + walk:    %.3f s (open %.3f s)\n", best.seconds, best.openSeconds);
    std::printf("ratio:                  %.2f (target <= 1.0)\n", ratio);
    std::printf("raw text:               %.1f MB\n", best.rawBytes / 1e6);
    std::printf("peak memory growth:     %.1f MB = %.2f x raw (target <= 2); rowset %.1f MB\n",
                best.peakGrowthKb * 1024 / 1e6, memory, best.rowsetBytes / 1e6);
    state.counters["ratio"] = ratio;
    state.counters["memory_x_raw"] = memory;
    benchmark::DoNotOptimize(best.checksum);
  }
}
BENCHMARK(BM_DataSetVersusCopy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
