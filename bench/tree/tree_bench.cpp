// Expanding one node of 100,000 children in the data-aware tree (children not known to be
// unique, so every row is merged by id), next to opening and walking the same query in a
// TZReadOnlyQuery and reading the same fields. Prints both times, their ratio and the memory
// per node. Target: ratio <= 1.5.
//
// Uses the cluster named by ORV_PG_HOST, or starts a private one under /tmp.
#include "controls/db_tree_view.h"

#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "support/bench_cluster.h"
#include "support/bench_env.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Must equal the upper bound of generate_series in kChildrenQuery. ExpandInTree exits when the
// root's child count differs, and divides the resident growth by this number.
constexpr int kChildren = 100000;
// Every row has parentid 1, so all 100,000 rows are children of the root row in kRootQuery. Rows
// come back only when the parameter Ident is 1, and OpenAndWalk sets that explicitly. Every 50th
// row is disabled, and count cycles through 0, 1 and 2.
const char* const kChildrenQuery =
    "select i as id, 1 as parentid, 'Элемент ' || i as name, i % 50 <> 0 as enabled,"
    " i % 7 as imageindex, i % 7 as selectedindex, 0 as stateindex, (i % 3)::int as count"
    " from generate_series(1, 100000) i where cast(:Ident as int) = 1 order by i";
// The single root row has id 1 and a null parentid, which matches the parentid of the children.
const char* const kRootQuery =
    "select 1 as id, null::int as parentid, 'Корень' as name, true as enabled, 0 as imageindex,"
    " 0 as selectedindex, 0 as stateindex, 1 as count";

struct Cluster : BenchCluster {
  Cluster() : BenchCluster("tree") {}
};

// Skips the six characters of "VmRSS:" and keeps the first word of the rest. For example, "VmRSS:
// 123456 kB" gives 123456. Returns 0 when the file cannot be opened or has no such line.
qint64 RssKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

void Connect(TZConnection& conn, const QString& host) {
  conn.SetHostName(host);
  conn.SetUser(BenchPgUser());
  conn.SetDatabase(QStringLiteral("orv_test"));
  conn.Connect();
}

// The timer starts only after connecting, so connection setup is not counted. It covers the open,
// the field lookups and the walk over all rows. Adding each value's VType to checksum makes every
// one of the 7 × 100,000 field reads count as a use.
double OpenAndWalk(const QString& host, qint64& checksum) {
  TZConnection conn(nullptr);
  Connect(conn, host);
  QElapsedTimer t;
  t.start();
  TZReadOnlyQuery q(nullptr);
  q.SetConnection(&conn);
  q.SetSQLText(QString::fromUtf8(kChildrenQuery));
  q.ParamByName(QStringLiteral("Ident"))->SetValue(1);
  q.Open();
  std::vector<TField*> fields;
  for (const char* name :
       {"ID", "NAME", "ENABLED", "IMAGEINDEX", "SELECTEDINDEX", "STATEINDEX", "COUNT"})
    fields.push_back(q.FieldByName(QLatin1String(name)));
  for (q.First(); !q.Eof(); q.Next())
    for (TField* f : fields) checksum += f->Value().VType();
  return t.nsecsElapsed() / 1e9;
}

// The connection, the queries, the data sources and SelectById(0) are set up before the RSS
// snapshot and the timer, so only the root's Expand is measured. With unique false, each child row
// is merged by id.
double ExpandInTree(const QString& host, qint64& nodeBytes, bool unique = false) {
  TZConnection conn(nullptr);
  Connect(conn, host);
  TZReadOnlyQuery roots(nullptr), children(nullptr);
  for (auto* q : {&roots, &children}) q->SetConnection(&conn);
  roots.SetSQLText(QString::fromUtf8(kRootQuery));
  children.SetSQLText(QString::fromUtf8(kChildrenQuery));
  TDataSource rootsSource(nullptr), childrenSource(nullptr);
  rootsSource.SetDataSet(&roots);
  childrenSource.SetDataSet(&children);
  TDBTreeView tree(nullptr);
  tree.SetRootSource(&rootsSource);
  tree.SetNodeDataSource(&childrenSource);
  tree.SetUniqueChilds(unique);
  tree.SelectById(0);
  const qint64 before = RssKb();
  QElapsedTimer t;
  t.start();
  // The roots query returns one row, so the first node is the root with id 1.
  TTreeNode* root = tree.Items()->GetFirstNode();
  root->Expand(false);
  const double seconds = t.nsecsElapsed() / 1e9;
  // A wrong child count would make both the time and the per-node memory meaningless, so the run
  // ends with exit code 1.
  if (root->Count() != kChildren) {
    std::fprintf(stderr, "expected %d children, got %d\n", kChildren, root->Count());
    std::exit(1);
  }
  // The growth is in kB. For example, a growth of 40,000 kB gives 40,960,000 / 100,000 = 409 bytes
  // per node, with integer division. When the status file is unreadable, both readings are 0 and
  // so is the result.
  nodeBytes = (RssKb() - before) * 1024 / kChildren;
  return seconds;
}

// The offscreen platform must be set before QApplication is constructed. The application and the
// cluster are function statics, so they are made on the first call and kept until exit.
void BM_TreeExpandVersusQuery(benchmark::State& state) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "bench_tree";
  static char* argv[] = {arg0, nullptr};
  static QApplication app(argc, argv);
  static Cluster cluster;
  for (auto _ : state) {
    // Alternate and keep the better time of each, so outside load weighs the same on both.
    double query = 1e9, tree = 1e9;
    qint64 checksum = 0, nodeBytes = 0;
    // Each round runs the query first and the tree second, and each keeps its minimum. The
    // per-node memory is taken from the first round only.
    for (int round = 0; round < 2; ++round) {
      query = std::min(query, OpenAndWalk(cluster.host, checksum));
      qint64 bytes = 0;
      tree = std::min(tree, ExpandInTree(cluster.host, bytes));
      if (round == 0) nodeBytes = bytes;
    }
    qint64 ignored = 0;
    // Runs once, outside the alternation. It is only printed and is not part of the ratio.
    const double unique = ExpandInTree(cluster.host, ignored, true);
    // With UseManualTime, the benchmark reports the tree's best expand time rather than the loop's
    // wall time.
    state.SetIterationTime(tree);
    PrintBenchLoadAverage();
    std::printf("query open + walk:  %.3f s\n", query);
    std::printf("tree node expand:   %.3f s\n", tree);
    // For example, a tree time of 0.60 s and a query time of 0.50 s give a ratio of 1.20, which is
    // within the target.
    std::printf("ratio:              %.2f (target <= 1.5)\n", tree / query);
    std::printf("same, UniqueChilds: %.3f s (no merging)\n", unique);
    std::printf("memory per node:    %lld bytes (resident growth / %d)\n", (long long)nodeBytes,
                kChildren);
    state.counters["ratio"] = tree / query;
    state.counters["bytes_per_node"] = double(nodeBytes);
    benchmark::DoNotOptimize(checksum);
  }
}
BENCHMARK(BM_TreeExpandVersusQuery)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
