// Our simple grid against QTableView over the same store of rows x 10 columns (values
// formatted on access), same size, font and row height, offscreen: one full paint into a
// QImage, then 1,000 page-downs each followed by a full paint. Also the memory each grid
// adds over the store for 1,000 and for 1,000,000 rows (resident size, /proc/self/statm).
// Usage: bench_grids [rows]   (default 1000000)
#include "controls/simple_grid.h"
#include "platform/classes/rtlclasses.h"
#include "support/bench_env.h"

#include <QtCore/QAbstractTableModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kCols = 10;
constexpr int kWidth = 1000, kHeight = 700, kRowHeight = 20, kColWidth = 90;

// The store: one number per cell, formatted when read.
struct TStore {
  std::vector<double> Values;
  int Rows = 0;
  // The store is laid out row by row: cell (r, c) sits at r * kCols + c, so row 2, column 3 is
  // index 23. The size is multiplied in size_t, so the row count is widened before it is
  // multiplied by the column count.
  explicit TStore(int rows) : Values(size_t(rows) * kCols), Rows(rows) {
    // Each cell holds its index times 1.25, so index 23 holds 28.75. Both grids read the same
    // numbers.
    for (size_t i = 0; i < Values.size(); ++i) Values[i] = double(i) * 1.25;
  }
  // Formats on every read with two decimals: index 23 gives "28.75". Neither grid is handed
  // ready-made strings, so each pays for formatting in its paint.
  QString Text(int row, int col) const {
    return QString::number(Values[size_t(row) * kCols + size_t(col)], 'f', 2);
  }
};

class TStoreGrid;

// One vector per column. Its display text comes from the row that the owning grid last stored in
// Cursor.
class TStoreVector : public TGridVector {
 public:
  using TGridVector::TGridVector;
  QString GetDisplayText() const override;
};

class TStoreGrid : public TSimpleGrid {
 public:
  // Keeps only a reference to the store, so the store must outlive the grid. It adds the ten
  // column vectors first, then the logical sizes.
  TStoreGrid(const TStore& store) : TSimpleGrid(nullptr), Store(store) {
    AfterConstruction();
    for (int c = 0; c < kCols; ++c) {
      auto* v = new TStoreVector(Vectors());
      v->AfterConstruction();
      v->Title()->SetCaption(QStringLiteral("Column %1").arg(c));
    }
    // Our sizes leave the one-pixel grid line out; QTableView's include it.
    SetDefaultColWidth(kColWidth - 1);
    SetDefaultRowHeight(kRowHeight - 1);
    SetFixedVectors(1);
    SetLogicalVectorCount(kCols);
    // The record count is taken from the store's row count. No per-row objects are made here,
    // whatever the size.
    SetLogicalRecordCount(store.Rows);
  }
  const TStore& Store;
  // MoveToRecord writes this and GetDisplayText reads it. A vector's text is therefore that of the
  // last record moved to.
  int Cursor = 0;
  bool DataActive() override { return true; }
  int GetCurrentRecord() override { return GetRecordIndex(); }
  void MoveToRecord(int r) override { Cursor = r; }
  int GetIndicatorGlyph() override { return 2; }
};

// The cast holds because every TStoreVector is created inside a TStoreGrid's constructor. Index()
// picks the column.
QString TStoreVector::GetDisplayText() const {
  auto* g = static_cast<TStoreGrid*>(Grid());
  return g->Store.Text(g->Cursor, Index());
}

class TStoreModel : public QAbstractTableModel {
 public:
  explicit TStoreModel(const TStore& store) : store_(store) {}
  // A valid parent gets no rows, so the model stays a flat table.
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : store_.Rows; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : kCols; }
  QVariant data(const QModelIndex& i, int role) const override {
    // Only the display role carries data. Every other role returns an empty QVariant.
    if (role != Qt::DisplayRole) return QVariant();
    return store_.Text(i.row(), i.column());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    // Vertical sections get an empty QVariant. Row headers therefore carry no text instead of the
    // base class's row numbers.
    return o == Qt::Horizontal ? QVariant(QStringLiteral("Column %1").arg(section)) : QVariant();
  }

 private:
  // A reference like the grid's: the store must outlive the model.
  const TStore& store_;
};

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Times f over runs calls and returns the middle of the sorted times. With 21 runs that is index
// 10, the 11th fastest. runs must be at least 1, or t[0] is read from an empty vector.
template <class F>
double Median(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto s = std::chrono::steady_clock::now();
    f();
    t.push_back(Ms(std::chrono::steady_clock::now() - s));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

long ResidentKb() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  // The second field of statm is the resident page count. Multiplying by 4 turns pages into KiB.
  return resident * 4;  // 4 KiB pages
}

QTableView* MakeView(TStoreModel* model) {
  auto* v = new QTableView;
  v->setModel(model);
  v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  v->verticalHeader()->setDefaultSectionSize(kRowHeight);
  // The row header's width is pinned to kColWidth. It then stays the same width whatever the row
  // count.
  v->verticalHeader()->setFixedWidth(kColWidth);
  v->horizontalHeader()->setDefaultSectionSize(kColWidth);
  v->resize(kWidth, kHeight);
  v->show();
  return v;
}

TStoreGrid* MakeGrid(const TStore& store) {
  auto* g = new TStoreGrid(store);
  g->SetBounds(0, 0, kWidth, kHeight);
  QWidget* w = g->Widget();
  w->resize(kWidth, kHeight);
  w->show();
  // Lets the show take effect so the viewport has its real size before the grid is told it.
  QApplication::processEvents();
  auto* area = static_cast<QAbstractScrollArea*>(w);
  g->SetViewportSize(area->viewport()->width(), area->viewport()->height());
  return g;
}

// Memory a grid adds over the store, in KiB, after showing and painting it once.
template <class Make, class Paint>
long Growth(Make&& make, Paint&& paint) {
  // Resident size is read before the widget is made and again after one paint and event
  // processing. The difference is credited to that grid. The widget is not deleted, so it is still
  // resident at the second reading.
  const long before = ResidentKb();
  auto* obj = make();
  paint(obj);
  QApplication::processEvents();
  return ResidentKb() - before;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DescribeRuntimeClasses();
  // Rows come from the first argument, one million if none is given.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);

  // Memory first; one grid and one view made beforehand pay the one-time costs (fonts,
  // styles, glyphs, Qt's style objects), so the figures are what another grid adds.
  TStore tiny(10);
  // A 10-row grid and view are painted first. The later memory figures then leave out the one-time
  // setup both kinds pay.
  MakeGrid(tiny)->Widget()->render(&image);
  MakeView(new TStoreModel(tiny))->render(&image);
  QApplication::processEvents();
  TStore small(1000);
  // Measured in order: grid then view at 1,000 rows, then grid then view at the full row count.
  const long gridSmall =
      Growth([&] { return MakeGrid(small); }, [&](TStoreGrid* g) { g->Widget()->render(&image); });
  const long viewSmall = Growth([&] { return MakeView(new TStoreModel(small)); },
                                [&](QTableView* v) { v->render(&image); });
  TStore store(rows);
  const long gridLarge =
      Growth([&] { return MakeGrid(store); }, [&](TStoreGrid* g) { g->Widget()->render(&image); });
  const long viewLarge = Growth([&] { return MakeView(new TStoreModel(store)); },
                                [&](QTableView* v) { v->render(&image); });

  TStoreGrid* grid = MakeGrid(store);
  QTableView* view = MakeView(new TStoreModel(store));
  QApplication::processEvents();
  QWidget* gw = grid->Widget();
  auto* gbar = static_cast<QAbstractScrollArea*>(gw)->verticalScrollBar();

  // Median of 21 renders each, taken after both widgets are shown.
  const double gridPaint = Median(21, [&] { gw->render(&image); });
  const double viewPaint = Median(21, [&] { view->render(&image); });

  // Presses page-down 1,000 times through the widget's own scroll bar, rendering after each press.
  // Returns the total milliseconds.
  auto pages = [&](QWidget* w, QScrollBar* bar) {
    const auto s = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      w->render(&image);
    }
    return Ms(std::chrono::steady_clock::now() - s);
  };
  std::vector<double> gp, vp;
  // Each of the three rounds first returns both widgets to the top. Every round therefore pages
  // over the same rows.
  for (int r = 0; r < 3; ++r) {
    grid->ScrollAction(SB_VERT, SB_TOP, 0);
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    gp.push_back(pages(gw, gbar));
    vp.push_back(pages(view, view->verticalScrollBar()));
  }
  // With three sorted times, index 1 is the median used in the printout.
  std::sort(gp.begin(), gp.end());
  std::sort(vp.begin(), vp.end());
  // The top rows left after the last round are printed side by side, to check that both widgets
  // paged the same distance.
  const int gridTop = grid->TopRow();
  const int viewTop = view->rowAt(0);

  PrintBenchLoadAverage();
  std::printf("rows %d, %d columns, %dx%d, row height %d\n", rows, kCols, kWidth, kHeight,
              kRowHeight);
  std::printf("full paint        grid %8.3f ms  QTableView %8.3f ms  ratio %.2f\n", gridPaint,
              viewPaint, gridPaint / viewPaint);
  std::printf("1000 page-downs   grid %8.1f ms  QTableView %8.1f ms  ratio %.2f (medians of 3)\n",
              gp[1], vp[1], gp[1] / vp[1]);
  std::printf("after paging      grid top row %d, QTableView top row %d\n", gridTop, viewTop);
  // The +KiB figure is large minus small. It shows how much a widget's memory grows with the row
  // count.
  std::printf("memory over store grid %ld KiB (1,000 rows) %ld KiB (%d rows): +%ld KiB\n",
              gridSmall, gridLarge, rows, gridLarge - gridSmall);
  std::printf("                  QTableView %ld KiB (1,000 rows) %ld KiB (%d rows): +%ld KiB\n",
              viewSmall, viewLarge, rows, viewLarge - viewSmall);
  return 0;
}
