// The tree browser on the demo's large set (bench/tree_browser/run: 1,000,000 documents, a
// branch of 10,000 children), offscreen, logged in as orv:
// - from the key press that moves the tree onto a node whose panel lists the documents to
//   the grid's first painted rows, alternating with psql fetching the first page of the same
//   list through a cursor (its whole process); the same for a node with a short list, with
//   the memory each opening added, so that the two can be compared;
// - expanding the branch of 10,000 children until the tree is painted again, beside psql
//   reading the children's list.
// Medians of five alternating rounds, with each round's ratio. Targets: the documents' first
// rows within 1.5 times psql's first page, memory independent of the list size.
//
//   PGPASSWORD=... bench_tree_browser --host H --db NAME
#include "app/start_list.h"
#include "controls/db_tree_view.h"
#include "controls/data_grid.h"
#include "platform/data/dataset.h"
#include "platform/ui/messages.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/main_data.h"
#include "screens/screens.h"
#include "support/bench_memory.h"
#include "support/demo_bench.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <QtCore/QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDocumentsFolder = 200;  // its first child, "Счета", lists the invoices from 2024
constexpr int kBooksFolder = 100;      // its third child, "Единицы измерения", a short list
constexpr int kBigBranch = 400;

void Drain() {
  for (int i = 0; i < 1000; ++i) {
    QApplication::processEvents();
    if (DeliverPendingMessages() == 0) break;
  }
}

// The first data grid among the components under owner (the panel places it in a grid frame).
TOrvCustomDBGrid* FirstGrid(TComponent* owner) {
  for (int i = 0; owner != nullptr && i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (auto* grid = dynamic_cast<TOrvCustomDBGrid*>(c)) return grid;
    if (TOrvCustomDBGrid* grid = FirstGrid(c)) return grid;
  }
  return nullptr;
}

// The list's grid: the one in the panel's grid frame (the parameter frame has a grid too).
TOrvCustomDBGrid* PanelGrid(TCustomBrowFrame* frame) {
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  TComponent* gridFrame =
      host != nullptr ? host->FindComponent(QStringLiteral("GridFrame")) : nullptr;
  return FirstGrid(gridFrame != nullptr ? gridFrame : host);
}

struct TOpening {
  double seconds = 1e9;
  qint64 rows = 0, kb = 0;
  QString count;  // how the list's record count came, and the count
};

// Goes to the folder (not timed), then presses Down count times: the first key moves onto
// the folder's first child, each further one to the next child. Timed from the last key to
// the grid's rows painted; then waits (untimed) for the record count the caption shows.
TOpening OpenByKey(TCustomBrowFrame* frame, int folder, int downs) {
  frame->DBTreeView->SelectById(Variant(folder));
  Drain();
  TTreeNode* node = frame->DBTreeView->Selected();
  if (node != nullptr) node->Expand(false);
  QWidget* tree = frame->DBTreeView->Widget();
  tree->setFocus();
  for (int i = 0; i < downs - 1; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(tree, &press);
    Drain();
  }
  const qint64 before = ProcStatusKb("VmRSS:");
  ResetPeak();
  const double t0 = BenchNow();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(tree, &press);
  Drain();
  TOrvCustomDBGrid* grid = PanelGrid(frame);
  if (grid == nullptr || grid->DataSet() == nullptr || !grid->DataSet()->Active()) {
    std::fprintf(stderr, "bench_tree_browser: no list under item %d\n", folder);
    std::exit(1);
  }
  (void)grid->Widget()->grab();  // the rows painted
  TOpening opening;
  opening.seconds = BenchNow() - t0;
  opening.kb = ProcStatusKb("VmHWM:") - before;
  TDataSet* ds = grid->DataSet();
  opening.rows = ds->ViewCount();
  opening.count = ds->IsSequenced() ? QStringLiteral("counted at once")
                                    : QStringLiteral("counted behind the first rows");
  for (int i = 0; i < 1000 && !ds->IsSequenced(); ++i) {
    QThread::msleep(10);
    Drain();
  }
  opening.count += QStringLiteral(", %1 records").arg(ds->RecordCount());
  return opening;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  DemoBenchArgs a;
  if (!a.Parse(QCoreApplication::arguments(), "bench_tree_browser")) return 2;
  TApplication app(nullptr);
  orvapp::Startup();
  orvscreens::Initialize();
  orvmainf::SetConnectionTemplate(
      QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;"
                     "HostName=%1;Initial Catalog=%2")
          .arg(a.host, a.db));
  CreateComponentOfClass(TOrvMainDM::StaticClass(), &app);
  CreateComponentOfClass(TMainDM::StaticClass(), &app);
  auto* form = static_cast<TBrowForm*>(app.CreateForm(TBrowForm::StaticClass()));
  app.SetMainForm(form);
  form->SetBounds(0, 0, 1000, 700);
  form->Show();
  form->UserNameComboBox->SetText(QStringLiteral("orv"));
  form->PasswordEdit->SetText(qEnvironmentVariable("PGPASSWORD"));
  form->OKBtn->Click();
  Drain();
  auto* frame = dynamic_cast<TCustomBrowFrame*>(form->ClientWindow(0));
  if (frame == nullptr) {
    std::fprintf(stderr, "bench_tree_browser: no tab after login\n");
    return 1;
  }

  // Five rounds, each ours then psql's, the big list and the short one.
  constexpr int kRounds = 5;
  std::vector<double> bigTimes, smallTimes, psqlPages, psqlSmalls, ratios;
  TOpening big, small;
  (void)OpenByKey(frame, kDocumentsFolder, 1);  // warm-up: the panel's classes and forms
  for (int round = 0; round < kRounds; ++round) {
    small = OpenByKey(frame, kBooksFolder, 3);
    big = OpenByKey(frame, kDocumentsFolder, 1);
    // The same rows as the register: its kind and period start as the list's call parameters.
    const double page = PsqlSeconds(
        a, {QStringLiteral("BEGIN; DECLARE c NO SCROLL CURSOR FOR SELECT * FROM "
                           "документы(NULL, NULL, NULL, 1, '2024-01-01', NULL); "
                           "FETCH 30 FROM c; COMMIT")});
    const double shortList =
        PsqlSeconds(a, {QStringLiteral("SELECT * FROM справочник_единицы(NULL, NULL, NULL)")});
    bigTimes.push_back(big.seconds);
    smallTimes.push_back(small.seconds);
    psqlPages.push_back(page);
    psqlSmalls.push_back(shortList);
    ratios.push_back(big.seconds / page);
  }

  // The branch of 10,000 children, expanded and painted; collapsed and forgotten between runs.
  double expand = 1e9, psqlChildren = 1e9;
  int children = 0;
  for (int round = 0; round < 3; ++round) {
    // Collapsed, then the tree built again: the branch's children are not loaded.
    if (TTreeNode* branch = frame->DBTreeView->FindNodeById(Variant(kBigBranch)))
      branch->Collapse(false);
    frame->TreeReCreateMIClick(nullptr);
    Drain();
    TTreeNode* branch = frame->DBTreeView->FindNodeById(Variant(kBigBranch));
    if (branch == nullptr) {
      std::fprintf(stderr, "bench_tree_browser: no item %d (load the large set with tree=1)\n",
                   kBigBranch);
      return 1;
    }
    const double t0 = BenchNow();
    branch->Expand(false);
    (void)frame->DBTreeView->Widget()->grab();
    expand = std::min(expand, BenchNow() - t0);
    children = branch->Count();
    psqlChildren = std::min(psqlChildren, PsqlSeconds(a, {QStringLiteral(
                                                             "SELECT * FROM дерево_потомки(400)")}));
  }

  PrintBenchLoadAverage();
  std::printf("key press to first painted rows, medians of %d alternating rounds:\n", kRounds);
  std::printf("  documents:  %7.1f ms, %lld rows read, memory +%lld kB (%s)\n",
              Median(bigTimes) * 1000, static_cast<long long>(big.rows),
              static_cast<long long>(big.kb), qPrintable(big.count));
  std::printf("  short list: %7.1f ms, %lld rows read, memory +%lld kB\n",
              Median(smallTimes) * 1000, static_cast<long long>(small.rows),
              static_cast<long long>(small.kb));
  std::printf("psql, first page of the documents through a cursor: %7.1f ms\n",
              Median(psqlPages) * 1000);
  std::printf("psql, the short list:                               %7.1f ms\n",
              Median(psqlSmalls) * 1000);
  std::printf("documents against psql's first page, round by round:");
  for (double r : ratios) std::printf(" %.2f", r);
  std::printf("; median %.2f\n", Median(ratios));
  std::printf("expand %d children and paint: %7.1f ms; psql, the children's list: %7.1f ms\n",
              children, expand * 1000, psqlChildren * 1000);
  return 0;
}
