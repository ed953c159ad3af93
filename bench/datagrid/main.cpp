// The data grid over a live list dataset against QTableView over a QSqlQueryModel (QPSQL),
// the same query of ROWS rows x 10 columns, same size, row height and column width, offscreen:
//   - time to first paint: open the data (ours: the list dataset, which reads its first rows
//     and leaves the others on the server; Qt: setQuery) and paint once into a QImage; beside
//     them psql fetching the first page of the same query through a cursor (its whole
//     process). Five rounds, ours, Qt's and psql's in turn; medians and each round's ratios;
//   - 1,000 page-downs, each followed by a paint, the same rows a page on both sides (ours
//     through the grid's bar, which moves the dataset and reads on as it goes; Qt's view a
//     page of the grid's rows through its bar, fetching more rows as it goes); both show the
//     same rows after every step and end on the same top row;
//   - memory: what the grid adds over its open dataset for 1,000 rows and for ROWS rows, and
//     what the dataset itself takes at opening (resident size, /proc/self/statm).
// --mode title-sort: a click on the NAME title of the list "бенч_строки" (ROWS rows), which
//   orders the list on the server, until the grid has painted, against psql running the same
//   ORDER BY (psql shows its first row once the whole result is in).
// --mode title-sort-once: opens the list, clicks the title once, paints and exits (a whole
//   process, to time against psql running the two statements).
// --mode paging: the page-downs alone (for a profiler), --pages N of them (default 1,000).
// --mode setup-restore: the stored setup of the 60-column list "бенч_60" read and applied to
//   its grid (three procedure calls, 60 columns laid out again) and painted.
// The tables and lists are made by bench/datagrid/run in a demo database.
// Targets: first paint <= 1.5x psql's first page and <= 1.0x the Qt pair, page-downs <= 0.75x
// the Qt pair; memory at opening independent of ROWS; title sort <= 1.5x psql; setup restore
// <= 20 ms.
//
//   bench_datagrid --host H --db NAME [--user U] [--rows N] [--mode M] [--pages N]
#include "controls/data_grid.h"
#include "controls/data_grid_setups.h"
#include "db/data_source.h"
#include "db/metadata_registry.h"
#include "db/list_dataset.h"
#include "db/live_connections.h"
#include "platform/classes/rtlclasses.h"
#include "platform/data/datasource.h"
#include "platform/data/zconnection.h"
#include "support/demo_bench.h"
#include "support/demo_registry.h"

#include <QtGui/QImage>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQueryModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <QtCore/QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 1000, kHeight = 700, kRowHeight = 20, kColWidth = 90;

long ResidentKb() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  return resident * 4;
}

QString Query(int rows) {
  return QStringLiteral("SELECT * FROM bench_grid_rows WHERE id <= %1 ORDER BY id").arg(rows);
}

struct TOurs {
  TComponent owner{nullptr};
  TOrvZeosSPList* list = nullptr;
  TDataSource* source = nullptr;
  TFDBGrid* grid = nullptr;
  QWidget* widget = nullptr;

  void Open(TZConnection* connection, int rows) {
    list = new TOrvZeosSPList(&owner);
    list->SetConnection(connection);
    list->SetSQLText(Query(rows));
    list->Open();
  }
  void Show() {
    source = new TDataSource(&owner);
    source->SetDataSet(list);
    grid = new TFDBGrid(&owner);
    grid->AfterConstruction();
    grid->SetDefaultRowHeight(kRowHeight - 1);
    grid->SetDefaultColWidth(kColWidth - 1);
    grid->SetBounds(0, 0, kWidth, kHeight);
    grid->SetDataSource(source);
    widget = grid->Widget();
    widget->resize(kWidth, kHeight);
    widget->show();
    QApplication::processEvents();
    auto* area = static_cast<QAbstractScrollArea*>(widget);
    grid->SetViewportSize(area->viewport()->width(), area->viewport()->height());
    // Qt's view shows every column at its default width: so does the grid.
    grid->Columns()->BeginUpdate();
    for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Column(i)->SetWidth(kColWidth - 1);
    grid->Columns()->EndUpdate();
  }
};

struct TQt {
  QSqlQueryModel* model = nullptr;
  QTableView* view = nullptr;
  void Open(int rows) {
    model = new QSqlQueryModel;
    model->setQuery(Query(rows), QSqlDatabase::database());
    if (model->lastError().isValid()) {
      std::fprintf(stderr, "QPSQL: %s\n", qPrintable(model->lastError().text()));
      std::exit(1);
    }
  }
  void Show() {
    view = new QTableView;
    view->setModel(model);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setDefaultSectionSize(kColWidth);
    view->resize(kWidth, kHeight);
    view->show();
    QApplication::processEvents();
  }
  ~TQt() {
    delete view;
    delete model;
  }
};

template <class F>
double Seconds(F&& f) {
  const double t0 = BenchNow();
  f();
  return BenchNow() - t0;
}

// The process's processor seconds, every thread's (Qt's raster engine fills on a pool).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A list of the demo registry in a grid of the benchmark's size, painted once.
struct TListGrid {
  TComponent owner{nullptr};
  TOrvZeosSPList* list = nullptr;
  TFDBGrid* grid = nullptr;
  QWidget* widget = nullptr;
  QImage image{kWidth, kHeight, QImage::Format_RGB32};

  TListGrid(TZConnection* connection, const QString& listId, int width) {
    list = new TOrvZeosSPList(&owner);
    demoregistry::BindList(*list, connection, listId);
    auto* source = new TOrvDataSource(&owner);
    source->SetDataSet(list);
    list->Open();
    grid = new TFDBGrid(&owner);
    grid->AfterConstruction();
    grid->SetBounds(0, 0, width, kHeight);
    grid->SetDataSource(source);
    widget = grid->Widget();
    widget->resize(width, kHeight);
    widget->show();
    QApplication::processEvents();
    auto* area = static_cast<QAbstractScrollArea*>(widget);
    grid->SetViewportSize(area->viewport()->width(), area->viewport()->height());
    image = QImage(width, kHeight, QImage::Format_RGB32);
    Paint();
  }
  void Paint() { widget->render(&image); }
  TOrvDBVector* Column(const QString& name) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Column(i)->FieldName() == name) return grid->Column(i);
    return nullptr;
  }
  // A title click as the user makes it: not right after a layout (that is a drag's end).
  double ClickTitle(const QString& name) {
    while (grid->SinceLayout() < 150) QThread::msleep(20);
    return Seconds([&] {
      grid->DoTitleClick(Column(name));
      Paint();
    });
  }
};

// The registry as a login reads it, on the connection of the arguments.
TZConnection* Login(const DemoBenchArgs& args) {
  const QString text = demoregistry::ConnectionText(args.host, args.db, args.user);
  TZConnection* connection = orvzeosdb::GetConnection(text);
  demoregistry::LoadAliases(connection);
  demoregistry::LoadSetupTables(connection);
  demoregistry::SetAliasConnectionText(text);
  return connection;
}

int TitleSort(const DemoBenchArgs& args, int rows, bool once) {
  TZConnection* connection = Login(args);
  TListGrid g(connection, QStringLiteral("бенч_строки"), kWidth);
  if (once) {
    g.ClickTitle(QStringLiteral("NAME"));
    return 0;
  }
  // Each round: ascending, descending, and back to the list's own order.
  std::vector<double> asc, desc, none;
  for (int r = 0; r < 5; ++r) {
    asc.push_back(g.ClickTitle(QStringLiteral("NAME")));
    desc.push_back(g.ClickTitle(QStringLiteral("NAME")));
    none.push_back(g.ClickTitle(QStringLiteral("NAME")));
  }
  std::vector<double> psqlAsc, psqlDesc;
  for (int r = 0; r < 5; ++r) {
    psqlAsc.push_back(PsqlSeconds(args, {QStringLiteral("SELECT * FROM bench_grid_rows ORDER BY name")}));
    psqlDesc.push_back(
        PsqlSeconds(args, {QStringLiteral("SELECT * FROM bench_grid_rows ORDER BY name DESC")}));
  }
  PrintBenchLoadAverage();
  std::printf("title sort, %d rows, medians of 5\n", rows);
  std::printf("NAME ascending    click to paint %8.1f ms  psql ORDER BY %8.1f ms  ratio %.2f\n",
              Median(asc) * 1000, Median(psqlAsc) * 1000, Median(asc) / Median(psqlAsc));
  std::printf("NAME descending   click to paint %8.1f ms  psql ORDER BY %8.1f ms  ratio %.2f\n",
              Median(desc) * 1000, Median(psqlDesc) * 1000, Median(desc) / Median(psqlDesc));
  std::printf("order removed     click to paint %8.1f ms\n", Median(none) * 1000);
  return 0;
}

int SetupRestore(const DemoBenchArgs& args) {
  TZConnection* connection = Login(args);
  TListGrid g(connection, QStringLiteral("бенч_60"), 1600);
  std::vector<double> choose, all;
  int columns = 0, setup = 0;
  for (int r = 0; r < 21; ++r) {
    orvgridsetups::ForgetLoaded();
    g.grid->SetView(nullptr);
    g.Paint();
    const double t0 = BenchNow();
    g.grid->ChooseView();
    const double t1 = BenchNow();
    g.Paint();
    const double t2 = BenchNow();
    choose.push_back(t1 - t0);
    all.push_back(t2 - t0);
    columns = g.grid->Columns()->Count();
    setup = g.grid->View() != nullptr ? g.grid->View()->SetupID : 0;
  }
  PrintBenchLoadAverage();
  std::printf("setup restore, %d columns, setup %d, medians of 21\n", columns, setup);
  std::printf("read and applied  %8.2f ms (min %.2f)\n", Median(choose) * 1000,
              *std::min_element(choose.begin(), choose.end()) * 1000);
  std::printf("with the paint    %8.2f ms (min %.2f)\n", Median(all) * 1000,
              *std::min_element(all.begin(), all.end()) * 1000);
  return setup == -60 && columns == 60 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DescribeRuntimeClasses();
  orvdbgrid::RegisterGridClasses();
  DemoBenchArgs args;
  if (!args.Parse(app.arguments(), "bench_datagrid")) return 2;
  int rows = 1000000, pages = 1000;
  const QStringList a = app.arguments();
  QString mode = QStringLiteral("grid");
  for (int i = 1; i + 1 < a.size(); ++i) {
    if (a[i] == QLatin1String("--rows")) rows = a[i + 1].toInt();
    if (a[i] == QLatin1String("--mode")) mode = a[i + 1];
    if (a[i] == QLatin1String("--pages")) pages = a[i + 1].toInt();
  }
  const bool pagingOnly = mode == QLatin1String("paging");
  if (mode == QLatin1String("title-sort") || mode == QLatin1String("title-sort-once"))
    return TitleSort(args, rows, mode.endsWith(QLatin1String("once")));
  if (mode == QLatin1String("setup-restore")) return SetupRestore(args);
  TZConnection* connection =
      orvzeosdb::GetConnection(demoregistry::ConnectionText(args.host, args.db, args.user));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
  db.setHostName(args.host);
  db.setDatabaseName(args.db);
  db.setUserName(args.user);
  if (!db.open()) {
    std::fprintf(stderr, "QPSQL: %s\n", qPrintable(db.lastError().text()));
    return 1;
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);

  // Warm-up: fonts, styles and the drivers' first statements are paid once for both.
  {
    TOurs o;
    o.Open(connection, 10);
    o.Show();
    o.widget->render(&image);
    TQt q;
    q.Open(10);
    q.Show();
    q.view->render(&image);
  }

  // Memory first, before the timed runs leave freed pages behind: the dataset's own, and
  // what the grid adds over it, for 1,000 and ROWS rows.
  auto memory = [&](int n, long& dataset, long& grid) {
    const long m0 = ResidentKb();
    auto* o = new TOurs;
    o->Open(connection, n);
    const long m1 = ResidentKb();
    o->Show();
    o->widget->render(&image);
    QApplication::processEvents();
    const long m2 = ResidentKb();
    dataset = m1 - m0;
    grid = m2 - m1;
    delete o;
  };
  long dsSmall = 0, gridSmall = 0, dsLarge = 0, gridLarge = 0;
  if (!pagingOnly) {
    memory(1000, dsSmall, gridSmall);
    memory(rows, dsLarge, gridLarge);
  }

  // Time to first paint: rounds of ours, Qt's and psql's first page through a cursor.
  std::vector<double> oursFirst, qtFirst, psqlFirst, toPsql, toQt;
  for (int r = 0; r < (pagingOnly ? 0 : 5); ++r) {
    oursFirst.push_back(Seconds([&] {
      TOurs o;
      o.Open(connection, rows);
      o.Show();
      o.widget->render(&image);
    }));
    qtFirst.push_back(Seconds([&] {
      TQt q;
      q.Open(rows);
      q.Show();
      q.view->render(&image);
    }));
    psqlFirst.push_back(PsqlSeconds(
        args, {QStringLiteral("BEGIN; DECLARE c NO SCROLL CURSOR FOR %1; FETCH 30 FROM c; COMMIT")
                   .arg(Query(rows))}));
    toPsql.push_back(oursFirst.back() / psqlFirst.back());
    toQt.push_back(oursFirst.back() / qtFirst.back());
  }

  // 1,000 page-downs with a paint each. Both sides move the grid's page of rows: Qt's view
  // would move the rows its viewport shows in part as well, one more a page. The top rows
  // are compared: the grid's current record stands on its last whole row. Both start with
  // their query done: Qt's model has read every row, and the list has its count, which
  // the server sends once it has passed over the whole result (the list's first read
  // beyond its first rows waits for that; the wait is shown on its own).
  double oursPages = 0, qtPages = 0, oursCpu = 0, qtCpu = 0, oursCount = 0;
  int oursRecNo = 0, oursTop = 0, qtTop = 0, page = 0;
  {
    TOurs o;
    o.Open(connection, rows);
    o.Show();
    page = o.grid->VisibleRowCount();
    oursCount = Seconds([&] { o.list->RecordCount(); });
    oursCpu = CpuSeconds();
    oursPages = Seconds([&] {
      for (int i = 0; i < pages; ++i) {
        o.grid->ScrollAction(SB_VERT, SB_PAGEDOWN, 0);
        o.widget->render(&image);
      }
    });
    oursCpu = CpuSeconds() - oursCpu;
    oursRecNo = o.list->RecNo();
    oursTop = oursRecNo - o.grid->DataLink()->ActiveRecord();
    TQt q;
    q.Open(rows);
    q.Show();
    QScrollBar* bar = q.view->verticalScrollBar();
    bar->setPageStep(page);
    qtCpu = CpuSeconds();
    qtPages = Seconds([&] {
      for (int i = 0; i < pages; ++i) {
        bar->setPageStep(page);  // the view sets its own again when it fetches more rows
        // The grid's first page-down takes its current record from the top row to the
        // bottom one, which moves its rows by one: Qt's view moves one too, then pages.
        bar->triggerAction(i == 0 ? QAbstractSlider::SliderSingleStepAdd
                                  : QAbstractSlider::SliderPageStepAdd);
        q.view->render(&image);
      }
    });
    qtCpu = CpuSeconds() - qtCpu;
    qtTop = q.view->rowAt(0) + 1;
  }

  PrintBenchLoadAverage();
  std::printf("rows %d, 10 columns, %dx%d, row height %d\n", rows, kWidth, kHeight, kRowHeight);
  if (!pagingOnly) {
    std::printf(
        "first paint (medians of 5 rounds)  grid %8.1f ms  QTableView/QSqlQueryModel %8.1f ms"
        "  psql first page through a cursor %8.1f ms\n",
        Median(oursFirst) * 1000, Median(qtFirst) * 1000, Median(psqlFirst) * 1000);
    std::printf("  grid / psql first page, round by round:");
    for (double r : toPsql) std::printf(" %.2f", r);
    std::printf("; median %.2f\n  grid / Qt, round by round:", Median(toPsql));
    for (double r : toQt) std::printf(" %.2f", r);
    std::printf("; median %.2f\n", Median(toQt));
  }
  std::printf(
      "%d page-downs of %d rows  grid %8.1f ms  QTableView/QSqlQueryModel %8.1f ms"
      "  ratio %.2f\n",
      pages, page, oursPages * 1000, qtPages * 1000, oursPages / qtPages);
  std::printf("  the list's count in after its first paint: %.1f ms, before the page-downs\n",
              oursCount * 1000);
  std::printf("  processor time    grid %8.1f ms  QTableView/QSqlQueryModel %8.1f ms  ratio %.2f\n",
              oursCpu * 1000, qtCpu * 1000, oursCpu / qtCpu);
  std::printf("after paging      grid record %d (top row %d), QTableView top row %d\n",
              oursRecNo, oursTop, qtTop);
  if (!pagingOnly) {
    std::printf("memory            dataset %ld KiB (1,000 rows) %ld KiB (%d rows)\n", dsSmall,
                dsLarge, rows);
    std::printf("                  grid over it %ld KiB (1,000 rows) %ld KiB (%d rows)\n",
                gridSmall, gridLarge, rows);
  }
  if (oursTop != qtTop) {
    std::fprintf(stderr, "bench_datagrid: the two sides paged to different rows\n");
    return 1;
  }
  return 0;
}
