// The tree browser on the demo's large set (bench/tree_browser/run: 100,000 documents, a
// branch of 10,000 children), offscreen, logged in as orv:
// - from the key press that moves the tree onto a node whose panel lists the documents to
//   the grid's first painted rows, beside psql fetching the first page of the same list
//   through a cursor; the same for a node with a short list, with the memory each opening
//   added, so that the two can be compared;
// - expanding the branch of 10,000 children until the tree is painted again, beside psql
//   reading the children's list.
// Best of three runs each. Targets: <= 0.3 s to the first rows at any list size, memory
// independent of the list size.
//
//   PGPASSWORD=... bench_tree_browser --host H --db NAME
#include "app/startlist.h"
#include "controls/dbtreeview.h"
#include "controls/orvdbgrid.h"
#include "platform/data/dataset.h"
#include "platform/ui/messages.h"
#include "screens/orvbrowf.h"
#include "screens/orvbrowfr.h"
#include "screens/orvmdm.h"
#include "screens/screens.h"
#include "support/bench_memory.h"
#include "support/demo_bench.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kDocumentsFolder = 200;  // its first child, "Счета", lists every document
constexpr int kBooksFolder = 100;      // its third child, "Единицы измерения", a short list
constexpr int kBigBranch = 400;

void Drain() {
  for (int i = 0; i < 1000; ++i) {
    QApplication::processEvents();
    if (DeliverPendingMessages() == 0) break;
  }
}

TOrvCustomDBGrid* PanelGrid(TCustomBrowFrame* frame) {
  TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
  return host != nullptr
             ? dynamic_cast<TOrvCustomDBGrid*>(host->FindComponent(QStringLiteral("Grid")))
             : nullptr;
}

struct TOpening {
  double seconds = 1e9;
  qint64 rows = 0, kb = 0;
};

// Goes to the folder (not timed), then presses Down count times: the first key moves onto
// the folder's first child, each further one to the next child. Timed from the last key to
// the grid's rows painted.
TOpening OpenByKey(TCustomBrowFrame* frame, int folder, int downs) {
  TOpening best;
  for (int round = 0; round < 3; ++round) {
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
    const double t = BenchNow() - t0;
    if (t < best.seconds) {
      best.seconds = t;
      best.kb = ProcStatusKb("VmHWM:") - before;
      best.rows = grid->DataSet()->RecordCount();
    }
  }
  return best;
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

  const TOpening small = OpenByKey(frame, kBooksFolder, 3);
  const TOpening big = OpenByKey(frame, kDocumentsFolder, 1);
  double psqlPage = 1e9, psqlSmall = 1e9;
  for (int round = 0; round < 3; ++round) {
    psqlPage = std::min(psqlPage, PsqlSeconds(a, {QStringLiteral(
                                                     "BEGIN; DECLARE c NO SCROLL CURSOR FOR "
                                                     "SELECT * FROM документы(NULL, NULL, NULL); "
                                                     "FETCH 30 FROM c; COMMIT")}));
    psqlSmall = std::min(psqlSmall, PsqlSeconds(a, {QStringLiteral(
                                                       "SELECT * FROM справочник_единицы(NULL, "
                                                       "NULL, NULL)")}));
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
  std::printf("key press to first painted rows (best of 3):\n");
  std::printf("  %7lld rows: %7.1f ms, memory +%lld kB\n", static_cast<long long>(big.rows),
              big.seconds * 1000, static_cast<long long>(big.kb));
  std::printf("  %7lld rows: %7.1f ms, memory +%lld kB\n", static_cast<long long>(small.rows),
              small.seconds * 1000, static_cast<long long>(small.kb));
  std::printf("psql, first page of the documents through a cursor: %7.1f ms\n", psqlPage * 1000);
  std::printf("psql, the short list:                               %7.1f ms\n", psqlSmall * 1000);
  std::printf("expand %d children and paint: %7.1f ms; psql, the children's list: %7.1f ms\n",
              children, expand * 1000, psqlChildren * 1000);
  return 0;
}
