// The search dialog's two costs on the demo's large set (bench/search/run: 1,000,000
// documents). First a criteria row, a one-month period on the documents' date, applied by the
// search grid to the documents list (FILTER set, the list read again) until its first page
// (30 rows) can be drawn, beside psql running the same FILTERed call into /dev/null; the better
// of three runs of each. Then "Выбор значения" over 100,000 distinct values: the documents
// narrowed to 100,000 by ID, the numbers' value list collected, sorted, given to the form and
// the form shown.
// Both are measured with a Release build (bench/search/run); a Dev build is -O0.
// Targets: ratio <= 1.2; the value form open in <= 0.5 s.
//
//   bench_search --host H --db NAME [--user U]
#include "app/start_list.h"
#include "controls/search_grid.h"
#include "core/root_environment.h"
#include "db/connections.h"
#include "db/metadata_registry.h"
#include "db/live_connections.h"
#include "db/list_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/zconnection.h"
#include "platform/ui/application.h"
#include "platform/ui/listboxes.h"
#include "screens/search_form.h"
#include "screens/search_value_form.h"
#include "screens/screens.h"
#include "support/demo_bench.h"
#include "support/demo_registry.h"

#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>

namespace {

const char* const kList = "документы";
const char* const kPeriod = "01.03.2024..31.03.2024";
constexpr int kPage = 30;

double ApplyAndShowFirstPage(TOrvSearchGrid* grid, TOrvZeosSPList* list, int& rows) {
  grid->ClearCriteria();
  grid->ApplyFilter();  // back to every row, not timed
  grid->SetCriterion(0, grid->RowOfProperty(QStringLiteral("DOCDATE")), QString::fromUtf8(kPeriod));
  const double start = BenchNow();
  grid->ApplyFilter();
  qint64 sink = 0;
  int n = 0;
  for (list->First(); !list->Eof() && n < kPage; list->Next(), ++n)
    sink += list->Fields().Fields(0)->AsInteger();
  const double t = BenchNow() - start;
  rows = list->RecordCount();
  if (sink == 42) std::printf(" ");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  DemoBenchArgs args;
  if (!args.Parse(app.arguments(), "bench_search")) return 2;
  orvapp::Startup();
  orvscreens::Initialize();
  if (Application == nullptr) new TApplication(nullptr);
  qputenv("ORV_REGISTRY_FILE", "/dev/null/none");  // nothing saved between runs
  TZConnection* connection =
      orvzeosdb::GetConnection(demoregistry::ConnectionText(args.host, args.db, args.user));
  demoregistry::LoadAliases(connection);
  demoregistry::LoadSetupTables(connection);
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* list = new TOrvZeosSPList(owner.get());
  demoregistry::BindList(*list, connection, QString::fromUtf8(kList));
  list->Open();
  auto* combo = new TComboBox(owner.get());
  auto* grid = new TOrvSearchGrid(owner.get());
  grid->AfterConstruction();
  grid->SetComboBox(combo);
  grid->SetDataSet(list);

  double ours = 1e9;
  double psql = 1e9;
  int rows = 0;
  QString filter;
  for (int round = 0; round < 3; ++round) {
    ours = std::min(ours, ApplyAndShowFirstPage(grid, list, rows));
    filter = list->ParamByName(QStringLiteral("FILTER"))->AsString();
    QString quoted = filter;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    psql = std::min(psql, PsqlSeconds(args, {QStringLiteral("SELECT * FROM %1(NULL, '%2', NULL)")
                                                 .arg(QString::fromUtf8(kList), quoted)}));
  }

  // The value list of the numbers of 100,000 documents.
  grid->ClearCriteria();
  // Written by hand after "\\": the documents' key is no search row.
  grid->SetCriterion(0, grid->RowOfProperty(QStringLiteral("NUM")),
                     QStringLiteral("\\IS NOT NULL and \"ID\" > 100000 and \"ID\" <= 200000"));
  grid->ApplyFilter();
  auto form = std::unique_ptr<TSearchForm>(static_cast<TSearchForm*>(
      CreateComponentOfClass(TSearchForm::StaticClass(), nullptr)));
  form->SearchGrid->SetDataSet(list);
  form->SearchGrid->FocusCell(1, form->SearchGrid->RowOfProperty(QStringLiteral("NUM")), true);
  double valueForm = 1e9;
  int values = 0;
  for (int round = 0; round < 3; ++round) {
    const double t0 = BenchNow();
    const QStringList items = form->ValueList();
    auto select = std::unique_ptr<TSearchSelectForm>(static_cast<TSearchSelectForm*>(
        CreateComponentOfClass(TSearchSelectForm::StaticClass(), nullptr)));
    select->SetItems(items);
    select->SelectText(items.value(items.size() / 2));
    select->Show();
    QApplication::processEvents();
    valueForm = std::min(valueForm, BenchNow() - t0);
    values = int(items.size()) - 1;
    select->Hide();
  }

  PrintBenchLoadAverage();
  std::printf("list %s, criterion DOCDATE %s: %d rows\nfilter %s\n", kList, kPeriod, rows,
              qPrintable(filter));
  std::printf("ours, first page (better of 3):  %8.1f ms\n", ours * 1000);
  std::printf("psql, whole call (better of 3):  %8.1f ms\n", psql * 1000);
  std::printf("ratio ours / psql:               %8.2f\n", ours / psql);
  std::printf("value form, %d values (better of 3): %8.1f ms\n", values, valueForm * 1000);
  owner.reset();
  orvdblists::FreeDescList();
  orvdb::ResetState();
  return 0;
}
